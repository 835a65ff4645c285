// What the chart page's cursor finds on a card chart, from the card to the
// text: a chart set written with the demo lake and a station file of our
// own (the port laid over a channel buoy), set up as the card scan sets it
// up, one frame drawn over the harbour, then the database's own cursor
// query at the port, buoys and open water; the information the windows
// then ask for comes from the features the queries made.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LibraryScanSupport.h"
#include "chartlib/NavDraw.h"
#include "database/DatabaseMessages.h"
#include "database/MapFeatures.h"
#include "database/OrvaneHelpers.h"
#include "database/OrvanePort.h"
#include "gps/Positions.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/KernelLock.h"
#include "kernel/LatLon.h"
#include "kernel/MessagingFixture.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "orvane/OrvaneDemo.h"
#include "orvane/OrvaneStations.h"
#include "plotter/da5/MapDrawJob.h"
#include "search/SearchRecords.h"

namespace {

using library_scan::tScanTest;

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

class OrvaneCursorObjectsTest : public tScanTest {
protected:
  void SetUp() override {
    tScanTest::SetUp();
    ResetClaim();
    OrvaneDemoChartFlag.store(0);
    tOrvaneFileScan& scan = OrvaneFileScan();
    sleep_ = scan.Sleep;
    setUp_ = scan.SetUp;
    if (scan.Pending()) {  // a trigger left by an earlier case
      scan.Sleep = nullptr;
      scan.SetUp = nullptr;
      scan.RunOnce();
    }
    scan.Sleep = sleep_;
    scan.SetUp = setUp_;

    Orvane::NavGeoPoint port;
    ToOrvanePosition(kChannelBuoy, port);
    portX_ = port.X, portY_ = port.Y;
    for (const orvane::tDemoFile& file : orvane::MakeDemoSet())
      if (file.Name == orvane::kDemoSetFile) Write(file.Name, file.Bytes);
    Write(orvane::kDemoStationFile, orvane::WriteStationFile(orvane::DemoStations(portX_, portY_)));
    GetFlashStore().Start();
    SetChartSource(4);
    database.LoadChartOptions();
    ASSERT_TRUE(database.SetupMaps());
    DrawFrame();
  }
  void TearDown() override {
    OrvaneFileScan().Sleep = sleep_;
    OrvaneFileScan().SetUp = setUp_;
    for (int16_t slot = 0; slot < kViewSlotCount; ++slot) database.ViewFlags[slot].OrvaneInUse.store(0);
    ResetClaim();
    tScanTest::TearDown();
  }
  void ResetClaim() {
    {
      tLockScope lock(database.DrawingLock);
      database.OrvaneClaim = kOrvaneFree;
      database.DeferredClose = 0;
    }
    database.CloseOrvaneObjects();
  }

  // One frame of slot 0 over the harbour, as the drawing task runs it: the
  // item lists the cursor searches are the last drawn view's.
  void DrawFrame() {
    const int32_t halfX = int32_t(400 * kMetresPerPixel), halfY = int32_t(240 * kMetresPerPixel);
    job_.ViewSlot = 0;
    job_.LayerJobNumber = 1;
    job_.Viewport = tViewport(kHarbourY - halfY, kHarbourX - halfX, kHarbourY + halfY, kHarbourX + halfX,
                              uint32_t(800) | uint32_t(480) << 16, 0, kHarbourY, kHarbourX, 1.0f, false, {});
    job_.Viewport.groundMetresPerPixel = kMetresPerPixel;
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
  std::function<void(uint32_t)> sleep_;
  std::function<void()> setUp_;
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

}  // namespace
