// What the chart page's cursor finds on a card chart, from the card to the
// text: a chart set written with the demo lake and a station file of our
// own (the port laid over a channel buoy), set up as the card scan sets it
// up, one frame drawn over the harbour, then the database's own cursor
// query at the port, buoys and open water; the information the windows
// then ask for comes from the features the queries made. A second fixture
// takes the demo set as the writer makes it, for the tide and current
// stations under the cursor and in Find.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "OrvaneCardFixture.h"
#include "TreePaths.h"
#include "chartlib/NavDraw.h"
#include "chartlib/NavSettings.h"
#include "database/DatabaseMessages.h"
#include "database/MapFeatures.h"
#include "database/OrvaneHelpers.h"
#include "database/OrvanePort.h"
#include "gps/GPSState.h"
#include "gps/Positions.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/DateTime.h"
#include "kernel/KernelLock.h"
#include "kernel/LatLon.h"
#include "kernel/MessagingFixture.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "kernel/UnitFactors.h"
#include "kernel/UnitOptions.h"
#include "orvane/OrvaneDemo.h"
#include "orvane/OrvaneStations.h"
#include "plotter/da5/MapDrawJob.h"
#include "search/SearchRecords.h"

namespace {

using library_scan::tOrvaneCardTest;

std::string PlainText(const tString& text) { return text.ToUtf8().Get(); }

// The demo lake's harbour, in the unit's Mercator metres (the chart's
// writer lays the lake out around it).
constexpr int32_t kHarbourX = -10633420, kHarbourY = 4306726;
// The safe water buoy west of the channel; the port lies on it.
constexpr tMercatorPoint kChannelBuoy{kHarbourY, kHarbourX - 2600};
// A cardinal buoy north-west of the channel, alone within the query's reach.
constexpr tMercatorPoint kNorthBuoy{kHarbourY + 600, kHarbourX - 2200};
// Open water south-west of the channel: only its depth area.
constexpr tMercatorPoint kOpenWater{kHarbourY - 2000, kHarbourX - 3000};
// Far east of every chart.
constexpr tMercatorPoint kOffTheCharts{kHarbourY, kHarbourX + 2000000};

constexpr float kMetresPerPixel = 20.0f;
constexpr int32_t kPixelRadius = 4;  // 80 m each way

class OrvaneCursorObjectsTest : public tOrvaneCardTest {
protected:
  void SetUp() override {
    tOrvaneCardTest::SetUp();
    Orvane::NavGeoPoint port;
    ToOrvanePosition(kChannelBuoy, port);
    portX_ = port.X, portY_ = port.Y;
    WriteCharts();
    GetFlashStore().Start();
    SetChartSource(4);
    database.LoadChartOptions();
    ASSERT_TRUE(database.SetupMaps());
    DrawFrame();
  }
  // The demo lake with a station file of our own: the port on the safe
  // water buoy.
  virtual void WriteCharts() {
    for (const orvane::tDemoFile& file : orvane::MakeDemoSet())
      if (file.Name == orvane::kDemoSetFile) Write(file.Name, file.Bytes);
    Write(orvane::kDemoStationFile, orvane::WriteStationFile(orvane::DemoStations(portX_, portY_)));
  }

  // One frame of slot 0 over the harbour, as the drawing task runs it: the
  // item lists the cursor searches are the last drawn view's.
  void DrawFrame(float metresPerPixel = kMetresPerPixel) {
    const int32_t halfX = int32_t(400 * metresPerPixel), halfY = int32_t(240 * metresPerPixel);
    job_.ViewSlot = 0;
    job_.LayerJobNumber = 1;
    job_.Viewport = tViewport(kHarbourY - halfY, kHarbourX - halfX, kHarbourY + halfY, kHarbourX + halfX,
                              uint32_t(800) | uint32_t(480) << 16, 0, kHarbourY, kHarbourX, 1.0f, false, {});
    job_.Viewport.groundMetresPerPixel = metresPerPixel;
    int32_t mode = 0;
    ASSERT_EQ(tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, job_.Canvas), 0);
    tLockScope slot(database.ViewSlotLocks[0]);
    job_.PrepareView();
    for (int32_t draw : {Orvane::kNavDrawSea, Orvane::kNavDrawLinesAndAreas, Orvane::kNavDrawPoints})
      database.DrawOrvaneMaps(job_, draw);
  }

  struct tAnswer {
    bool found = false;
    std::string text;
    tResourceID feature;
    int32_t kind = 0;
  };
  tAnswer Query(const tMercatorPoint& at) {
    tAnswer answer;
    tString text;
    uint8_t found = 9;
    answer.found = database.GetOrvaneObjectInfo(job_, kPixelRadius, at, text, answer.feature, found);
    EXPECT_EQ(found, answer.found ? 1 : 0);
    EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
    answer.text = PlainText(text);
    if (const tRef<tDBMapFeature> feature = MapFeatureOf(answer.feature)) answer.kind = feature->Kind;
    return answer;
  }

  tMapDrawJob job_;
  int32_t portX_ = 0, portY_ = 0;
};

TEST_F(OrvaneCursorObjectsTest, APortOverABuoyIsThePortAndItsWindowGetsItsServices) {
  const tAnswer answer = Query(kChannelBuoy);
  ASSERT_TRUE(answer.found);
  // The stations and ports of the item lists come before the chart's own
  // objects: the port decides, the buoy under it is not named.
  EXPECT_EQ(answer.text, "Harbour...");
  ASSERT_EQ(answer.kind, int32_t(eMapFeatureKind::kOrvanePort));

  tOrvanePortInformation information;
  ASSERT_EQ(database.GetOrvanePortInformation(answer.feature, information), kInformationFilled);
  EXPECT_EQ(PlainText(information.Name), "Harbour");
  ASSERT_GE(information.SectionCount, 1);
  EXPECT_EQ(PlainText(information.Sections[0].Title), "Marina");
  // The point information request on a port answers that it has none.
  tRef<tOrvanePointInformation> entries;
  int32_t count = 0;
  EXPECT_EQ(database.GetOrvanePointInformation(answer.feature, entries, count), kInformationMissing);
}

TEST_F(OrvaneCursorObjectsTest, ChartObjectsGiveTheirNameAndTheLinesTheirWindowShows) {
  struct tCase {
    const char* what;
    tMercatorPoint at;
  };
  const tCase cases[] = {{"the north cardinal buoy", kNorthBuoy}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const tAnswer answer = Query(c.at);
    ASSERT_TRUE(answer.found);
    ASSERT_EQ(answer.kind, int32_t(eMapFeatureKind::kOrvanePoint));
    ASSERT_GE(answer.text.size(), 3u);
    EXPECT_EQ(answer.text.substr(answer.text.size() - 3), "...");

    tRef<tOrvanePointInformation> entries;
    int32_t count = 0;
    ASSERT_EQ(database.GetOrvanePointInformation(answer.feature, entries, count), kInformationFilled);
    ASSERT_GE(count, 1);
    // The cursor text names the window's first entry; every entry has its
    // section, and the buoy's shows its attribute lines (the depth area
    // under it has none).
    EXPECT_NE(answer.text.find(PlainText(entries[0].Name)), std::string::npos);
    int32_t buoys = 0;
    for (int32_t i = 0; i < count; ++i) {
      ASSERT_EQ(entries[i].SectionCount, 1) << "entry " << i;
      if (PlainText(entries[i].Name) != "Buoy, cardinal") continue;
      ++buoys;
      EXPECT_GT(entries[i].Sections[0].LineCount, 0) << "entry " << i;
      EXPECT_NE(entries[i].Position, (tMercatorPoint{0, 0}));
    }
    EXPECT_EQ(buoys, 1);
  }
}

TEST_F(OrvaneCursorObjectsTest, OpenWaterNamesItsDepthAreaAndOffTheChartsFindsNothing) {
  const tAnswer water = Query(kOpenWater);
  EXPECT_TRUE(water.found);
  EXPECT_EQ(water.text, "Depth area...");
  EXPECT_EQ(water.kind, int32_t(eMapFeatureKind::kOrvanePoint));
  const tAnswer answer = Query(kOffTheCharts);
  EXPECT_FALSE(answer.found);
  EXPECT_EQ(answer.text, "");
  EXPECT_FALSE(MapFeatureOf(answer.feature));
}

// The channel's marks and the harbour light lie only in the harbour cell,
// which the view chooses from 10 m a pixel in; at 20 m a pixel the lake
// cell alone is drawn and the query, which searches the drawn cells, finds
// the depth area under them. The north cardinal and safe water buoys are in
// both cells.
TEST_F(OrvaneCursorObjectsTest, TheHarbourCellsMarksAreFoundOnceTheHarbourIsDrawn) {
  struct tCase {
    const char* what;
    int32_t east, north;  // from the harbour, metres
    const char* entry;    // an entry the window lists
  };
  const tCase cases[] = {
      {"red lateral buoy, outer", -1500, -90, "Buoy, lateral"},
      {"green lateral buoy, outer", -1500, 90, "Buoy, lateral"},
      {"red lateral buoy, second", -1000, -90, "Buoy, lateral"},
      {"green lateral buoy, inner", 0, 90, "Buoy, lateral"},
      {"south cardinal buoy", -2200, -600, "Buoy, cardinal"},
      {"north cardinal buoy", -2200, 600, "Buoy, cardinal"},
      {"harbour light's sectors", 2716, 400, "Light"},
  };
  const auto entriesAt = [&](const tCase& c) {
    const tAnswer answer = Query(tMercatorPoint{kHarbourY + c.north, kHarbourX + c.east});
    std::set<std::string> names;
    tRef<tOrvanePointInformation> entries;
    int32_t count = 0;
    if (database.GetOrvanePointInformation(answer.feature, entries, count) == kInformationFilled)
      for (int32_t i = 0; i < count; ++i) names.insert(PlainText(entries[i].Name));
    return names;
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const bool bothCells = std::string(c.what) == "north cardinal buoy";
    EXPECT_EQ(entriesAt(c).count(c.entry), bothCells ? 1u : 0u) << "at 20 m a pixel";
  }
  DrawFrame(10.0f);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(entriesAt(c).count(c.entry), 1u) << "at 10 m a pixel";
  }
}

// The texts of an object under the cursor begin with what the chart
// library says it is, in the library's language, which the unit's
// language setting feeds: the lit lateral buoy at the channel's mouth and
// the harbour light in each of the five languages, and in English for the
// unit's other languages the library has a code for but no texts.
TEST_F(OrvaneCursorObjectsTest, ALightIsDescribedInTheChartLibrarysLanguage) {
  DrawFrame(10.0f);
  struct tLanguage {
    const char* code;
    const char* buoy;
    const char* light;
  } languages[] = {
      {"EN", "green lateral buoy (can, i.e. cylindrical shape) having light.", "light having light."},
      {"FR", "bou\u00e9e lat\u00e9rale (cylindrique) verte ayant un feu.", "un feu ayant un feu."},
      {"ES", "boya lateral (cil\u00edndrica) verde habiente una luz fija.",
       "una luz fija habiente una luz fija."},
      {"DE", "gr\u00fcne Lateraltonne (Stumpftonne) mit Feuer.", "Feuer mit Feuer."},
      {"IT", "boa laterale (cilindrica) verde con luce.", "luce con luce."},
      {"DA", "green lateral buoy (can, i.e. cylindrical shape) having light.", "light having light."},
      {"SV", "green lateral buoy (can, i.e. cylindrical shape) having light.", "light having light."},
      {"NL", "green lateral buoy (can, i.e. cylindrical shape) having light.", "light having light."},
      {"FI", "green lateral buoy (can, i.e. cylindrical shape) having light.", "light having light."},
      {"NO", "green lateral buoy (can, i.e. cylindrical shape) having light.", "light having light."},
      {"PT", "green lateral buoy (can, i.e. cylindrical shape) having light.", "light having light."},
  };
  struct tObject {
    const char* entry;
    int32_t east, north;  // from the harbour, metres
    const char* tLanguage::*text;
  } objects[] = {{"Buoy, lateral", -1500, -90, &tLanguage::buoy}, {"Light", 2716, 400, &tLanguage::light}};
  for (const tLanguage& language : languages) {
    GetOrvaneSettings().SetLanguageCode(language.code);
    for (const tObject& object : objects) {
      SCOPED_TRACE(std::string(language.code) + ", " + object.entry);
      const tAnswer answer = Query(tMercatorPoint{kHarbourY + object.north, kHarbourX + object.east});
      tRef<tOrvanePointInformation> entries;
      int32_t count = 0;
      ASSERT_EQ(database.GetOrvanePointInformation(answer.feature, entries, count), kInformationFilled);
      std::string first;
      for (int32_t i = 0; i < count; ++i)
        if (PlainText(entries[i].Name) == object.entry && entries[i].Sections[0].LineCount > 0)
          first = PlainText(entries[i].Sections[0].Lines[0]);
      EXPECT_EQ(first, language.*object.text);
    }
  }
  GetOrvaneSettings().SetLanguageCode("EN");
}

TEST_F(OrvaneCursorObjectsTest, AWindowKeepsItsObjectWhateverTheCursorFindsNext) {
  const tAnswer buoy = Query(kNorthBuoy);
  ASSERT_EQ(buoy.kind, int32_t(eMapFeatureKind::kOrvanePoint));
  tRef<tOrvanePointInformation> entries;
  int32_t count = 0;
  ASSERT_EQ(database.GetOrvanePointInformation(buoy.feature, entries, count), kInformationFilled);
  const std::string name = PlainText(entries[0].Name);
  // The cursor moves on to open water, to the port and off the charts.
  ASSERT_EQ(Query(kOpenWater).kind, int32_t(eMapFeatureKind::kOrvanePoint));
  ASSERT_EQ(Query(kChannelBuoy).kind, int32_t(eMapFeatureKind::kOrvanePort));
  Query(kOffTheCharts);
  ASSERT_EQ(database.GetOrvanePointInformation(buoy.feature, entries, count), kInformationFilled);
  EXPECT_EQ(PlainText(entries[0].Name), name);
  EXPECT_NE(PlainText(entries[0].Name), "Depth area");
}

// The cursor, a point information window, Find and the frames of the chart
// page at once, the kernel's locks live: each activity gets the chart
// objects through the claim, a window's lines are always those of the
// object its feature names, and at the end the claim is free and a frame
// and a query answer as before.
class OrvaneCursorThreadsTest : public OrvaneCursorObjectsTest {
protected:
  void SetUp() override {
    threadsStarted_ = ThreadsStarted.load();
    ThreadsStarted.store(1);
    OrvaneCursorObjectsTest::SetUp();
  }
  void TearDown() override {
    OrvaneCursorObjectsTest::TearDown();
    ThreadsStarted.store(threadsStarted_);
  }
  uint8_t threadsStarted_ = 0;
};

TEST_F(OrvaneCursorThreadsTest, CursorPointInformationFindAndFramesAtOnce) {
  tWatchdog watchdog{240};
  constexpr int32_t kRounds = 12;
  const tMercatorPoint stops[] = {kNorthBuoy, kChannelBuoy, kOpenWater, kOffTheCharts};
  const std::set<std::string> stationNames = {"Harbour Entrance", "North Point", "Kingsport",
                                              "Mill Bay",         "The Race",    "The Sound"};

  // The cursor's chart point features and the name each was made for,
  // handed to the window thread.
  std::mutex handed;
  std::vector<std::pair<tResourceID, std::string>> points;
  std::atomic<int32_t> running{3};
  std::atomic<bool> cursorDone{false};

  std::thread frames([&] {
    tMapDrawJob job;
    job.ViewSlot = 0;
    job.LayerJobNumber = 2;
    job.Viewport = job_.Viewport;
    int32_t mode = 0;
    EXPECT_EQ(tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, job.Canvas), 0);
    while (running.load() > 0) {
      tLockScope slot(database.ViewSlotLocks[0]);
      job.PrepareView();
      for (int32_t draw : {Orvane::kNavDrawSea, Orvane::kNavDrawLinesAndAreas, Orvane::kNavDrawPoints})
        database.DrawOrvaneMaps(job, draw);
      // The chart page waits for its next frame; the cursor's stops come
      // between frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::thread cursor([&] {
    // A stop during a frame is refused: the cursor goes on past its rounds
    // until one of its stops was answered with a chart point.
    bool answered = false;
    for (int32_t n = 0; n < kRounds * int32_t(std::size(stops)) || !answered; ++n) {
      tString text;
      tResourceID feature;
      uint8_t found = 0;
      database.GetOrvaneObjectInfo(job_, kPixelRadius, stops[size_t(n) % std::size(stops)], text, feature,
                                   found);
      const tRef<tDBMapFeature> object = MapFeatureOf(feature);
      if (found && object && object->Kind == int32_t(eMapFeatureKind::kOrvanePoint)) {
        std::lock_guard<std::mutex> lock(handed);
        points.emplace_back(feature, PlainText(object->Name));
        answered = true;
      }
    }
    cursorDone.store(true);
    running.fetch_sub(1);
  });
  std::thread window([&] {
    size_t read = 0;
    for (;;) {
      std::pair<tResourceID, std::string> point;
      bool taken = false;
      {
        std::lock_guard<std::mutex> lock(handed);
        if (read < points.size())
          point = points[read++], taken = true;
        else if (cursorDone.load())
          break;
      }
      if (!taken) {
        std::this_thread::yield();
        continue;
      }
      tRef<tOrvanePointInformation> entries;
      int32_t count = 0;
      EXPECT_EQ(database.GetOrvanePointInformation(point.first, entries, count), kInformationFilled);
      if (count >= 1) {
        EXPECT_EQ(PlainText(entries[0].Name), point.second);
      }
    }
    running.fetch_sub(1);
  });
  std::thread find([&] {
    const tLatLon boat = MercatorToLatLon(kChannelBuoy);
    for (int32_t n = 0; n < kRounds; ++n) {
      tRef<tNearestListItem> stations;
      const int16_t count = database.FindNearestOrvaneStations(true, true, boat, 20, stations);
      for (int16_t i = 0; i < count; ++i) EXPECT_EQ(stationNames.count(PlainText(stations[i].Name)), 1u);
    }
    running.fetch_sub(1);
  });
  for (std::thread* thread : {&cursor, &window, &find, &frames}) thread->join();

  {
    tLockScope lock(database.DrawingLock);
    EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
  }
  EXPECT_FALSE(points.empty()) << "no cursor stop found a chart point";
  DrawFrame();
  EXPECT_EQ(Query(kChannelBuoy).text, "Harbour...");
}

// The demo set as the writer makes it (the chart file's station table with
// the tide and current stations, the station file with the harbour's port),
// the unit's clock set: the cursor on a station gives its text and a
// feature that keeps what the station answered, and Find lists the stations
// of the last drawn view.
class OrvaneDemoStationsTest : public OrvaneCursorObjectsTest {
protected:
  void SetUp() override {
    std::memcpy(translations_, GlobalPathsConfig.Slots[7], sizeof translations_);
    std::strcpy(GlobalPathsConfig.Slots[7], (FwSourceDir() + "/data/demo/translations/").c_str());
    SetLanguage(0);
    units_ = GetUnitOptions();
    OrvaneCursorObjectsTest::SetUp();
    SetUtcClock(kMidday);
  }
  void TearDown() override {
    OrvaneCursorObjectsTest::TearDown();
    SetUnitOptions(units_);
    tGPSState::ResetForTest();
    std::memcpy(GlobalPathsConfig.Slots[7], translations_, sizeof translations_);
  }
  void WriteCharts() override {
    for (const orvane::tDemoFile& file : orvane::MakeDemoSet()) Write(file.Name, file.Bytes);
  }

  static int32_t SecondsOf(int16_t year, int16_t month, int16_t day, int16_t hour) {
    tDateTime t;
    t.Year = year, t.Month = month, t.Day = day, t.Hour = hour;
    return t.ToSeconds();
  }
  // The unit's clock at this UTC second, no zone.
  static void SetUtcClock(int32_t seconds) {
    tGPSState& gps = GetGPSState();
    gps.JumpClock(seconds);
    tDateTime local;
    local.FromSeconds(seconds);
    gps.SetClock(local);
  }
  static void SetUnits(int32_t depth, int32_t speed) {
    tUnitOptions units = GetUnitOptions();
    units.S[kDepthSelector] = depth;
    units.S[kSpeedSelector] = speed;
    SetUnitOptions(units);
  }
  // A station of the chart file's table, where the unit has it.
  static tMercatorPoint StationAt(const std::string& name) {
    for (const orvane::tStationRecord& r : orvane::DemoTideStations().Records)
      if (r.Name == name) {
        tMercatorPoint point;
        OrvaneToMercator(Orvane::NavGeoPoint{r.X, r.Y}, point);
        return point;
      }
    ADD_FAILURE() << "no station " << name;
    return {};
  }
  static std::string Phrase(int32_t id) { return PlainText(tString(GetPhrase(id, CurrentLanguageIndex()))); }
  // The number after "Name " and what follows it.
  static double NumberAfter(const std::string& text, const std::string& name, std::string& rest) {
    EXPECT_EQ(text.rfind(name + " ", 0), 0u) << text;
    const char* start = text.c_str() + std::min(text.size(), name.size() + 1);
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    rest = end;
    return value;
  }

  static const int32_t kMidday;
  char translations_[kPathsSlotSize] = {};
  tUnitOptions units_;
};
const int32_t OrvaneDemoStationsTest::kMidday = OrvaneDemoStationsTest::SecondsOf(2024, 6, 1, 12);

TEST_F(OrvaneDemoStationsTest, ATideStationNamesItsHeightAndArrowAndKeepsItsDay) {
  struct tCase {
    int32_t depthUnit;
    double perMetre;
    int32_t phrase;
  };
  const tCase cases[] = {{0, kFeetPerMetre, 1324}, {2, 1.0, 148}};  // feet, metres
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.phrase);
    SetUnits(c.depthUnit, 1);
    const tAnswer answer = Query(StationAt("Harbour Entrance"));
    ASSERT_TRUE(answer.found);
    ASSERT_EQ(answer.kind, int32_t(eMapFeatureKind::kTide));
    const tRef<tDBMapFeature> feature = MapFeatureOf(answer.feature);
    const tStationValues& station = static_cast<const tDBTideFeature&>(*feature).Station;
    ASSERT_TRUE(station.State == int32_t(eStationState::kRising) ||
                station.State == int32_t(eStationState::kFalling))
        << station.State;
    // The day has its low and high waters, and the height lies between.
    EXPECT_EQ(station.LowMark, kStationLowPresent);
    EXPECT_EQ(station.HighMark, kStationHighPresent);
    EXPECT_LT(station.Low, station.High);
    EXPECT_LE(station.Low, station.Height);
    EXPECT_LE(station.Height, station.High);
    // The text says the same height in the unit chosen, and the arrow the
    // state.
    std::string rest;
    const double shown = NumberAfter(answer.text, "Harbour Entrance", rest);
    EXPECT_NEAR(shown, station.Height * c.perMetre, 0.051);
    const bool rising = station.State == int32_t(eStationState::kRising);
    EXPECT_EQ(rest, Phrase(c.phrase) + (rising ? " (\u2191)..." : " (\u2193)..."));
  }
}

TEST_F(OrvaneDemoStationsTest, ACurrentStationNamesItsSpeedAndDirectionAndKeepsThem) {
  struct tCase {
    int32_t speedUnit;
    double perKnot;
    int32_t phrase;
  };
  const tCase cases[] = {{1, 1.0, 1293}, {2, UnitsPerKnot(2), 110}};  // knots, km/h
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.phrase);
    SetUnits(2, c.speedUnit);
    const tAnswer answer = Query(StationAt("The Race"));
    ASSERT_TRUE(answer.found);
    ASSERT_EQ(answer.kind, int32_t(eMapFeatureKind::kCurrent));
    const tRef<tDBMapFeature> feature = MapFeatureOf(answer.feature);
    const tStationValues& station = static_cast<const tDBCurrentFeature&>(*feature).Station;
    EXPECT_EQ(station.State, int32_t(eStationState::kCurrent));
    EXPECT_EQ(station.Time, kMidday);
    EXPECT_GT(station.Speed, 0.05);  // the demo's race runs at midday
    EXPECT_GE(station.Direction, 0.0);
    EXPECT_LT(station.Direction, 360.0);
    std::string rest;
    const double shown = NumberAfter(answer.text, "The Race", rest);
    EXPECT_NEAR(shown, station.Speed * c.perKnot, 0.051);
    const std::string unit = Phrase(c.phrase) + " ";
    ASSERT_EQ(rest.rfind(unit, 0), 0u) << rest;
    char* end = nullptr;
    const double degrees = std::strtod(rest.c_str() + unit.size(), &end);
    EXPECT_NEAR(degrees, station.Direction, 0.51);
    EXPECT_EQ(std::string(end), Phrase(1141) + "T ...");
  }
}

TEST_F(OrvaneDemoStationsTest, AStationWithoutDataForTheClocksDaySaysSoAndKeepsNoValues) {
  SetUtcClock(SecondsOf(2060, 1, 1, 0));  // past the prediction tables
  struct tCase {
    const char* station;
    eMapFeatureKind kind;
  };
  for (const tCase& c :
       {tCase{"Kingsport", eMapFeatureKind::kTide}, tCase{"The Sound", eMapFeatureKind::kCurrent}}) {
    SCOPED_TRACE(c.station);
    const tAnswer answer = Query(StationAt(c.station));
    ASSERT_EQ(answer.kind, int32_t(c.kind));
    EXPECT_EQ(answer.text, std::string(c.station) + " " + Phrase(1404));
    const tRef<tDBMapFeature> feature = MapFeatureOf(answer.feature);
    const tStationValues& station = c.kind == eMapFeatureKind::kTide
                                        ? static_cast<const tDBTideFeature&>(*feature).Station
                                        : static_cast<const tDBCurrentFeature&>(*feature).Station;
    EXPECT_EQ(station.State, int32_t(eStationState::kNone));
    EXPECT_EQ(station.LowMark + station.HighMark, 0);
  }
}

TEST_F(OrvaneDemoStationsTest, FindListsTheStationsOfTheLastDrawnView) {
  const std::set<std::string> tides = {"Harbour Entrance", "North Point", "Kingsport", "Mill Bay"};
  const std::set<std::string> currents = {"The Race", "The Sound"};
  std::set<std::string> all = tides;
  all.insert(currents.begin(), currents.end());
  struct tCase {
    float metresPerPixel;
    bool tides, currents;
    std::set<std::string> names;
  };
  const tCase cases[] = {
      {kMetresPerPixel, true, true, all},
      {kMetresPerPixel, true, false, tides},
      {kMetresPerPixel, false, true, currents},
      // The lists reach half the view's width past its edges; the other
      // stations lie farther out.
      {1.0f, true, true, {"Harbour Entrance"}},
  };
  const tLatLon boat = MercatorToLatLon(tMercatorPoint{kHarbourY, kHarbourX});
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.metresPerPixel << " m a pixel, tides " << c.tides << ", currents "
                                    << c.currents);
    DrawFrame(c.metresPerPixel);
    tRef<tNearestListItem> stations;
    const int16_t count = database.FindNearestOrvaneStations(c.tides, c.currents, boat, 20, stations);
    std::set<std::string> names;
    for (int16_t i = 0; i < count; ++i) {
      const tNearestListItem& item = stations[i];
      names.insert(PlainText(item.Name));
      const bool tide = tides.count(PlainText(item.Name)) == 1;
      EXPECT_EQ(item.Kind, 2);
      EXPECT_EQ(item.Category, tide ? kTideStationSymbol : kCurrentStationSymbol);
      // Each item's feature carries the station's values like the cursor's.
      const tRef<tDBMapFeature> feature = MapFeatureOf(item.Feature);
      ASSERT_TRUE(feature);
      const tStationValues& station = tide ? static_cast<const tDBTideFeature&>(*feature).Station
                                           : static_cast<const tDBCurrentFeature&>(*feature).Station;
      EXPECT_NE(station.State, int32_t(eStationState::kNone)) << PlainText(item.Name);
    }
    EXPECT_EQ(names, c.names);
  }
}

}  // namespace
