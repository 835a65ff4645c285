// Tide and current information of a chart's own stations: the station
// objects loaded from written charts against the core's prediction called
// directly on the same stations, the entry points' results, the date
// conversion, and Seattle's published constants predicted by a DA5 station
// and by a chart station.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChartSetSupport.h"
#include "PredictorTestSupport.h"
#include "StationFixture.h"
#include "chartlib/NavChartCache.h"
#include "chartlib/NavDateTime.h"
#include "chartlib/NavFeatureInfo.h"
#include "chartlib/NavSettings.h"
#include "chartlib/NavTideInfo.h"
#include "chartlib/NavURL.h"
#include "chartlib/core/NavMoonPhases.h"
#include "chartlib/core/NavPackedDate.h"
#include "chartlib/core/NavStationContext.h"
#include "chartlib/core/NavStationReaders.h"
#include "chartlib/core/NavTideSearch.h"
#include "orvane/OrvaneStations.h"
#include "storage/flash/FlashStore.h"

namespace {

using namespace Orvane;

// Success is this non-zero value, so results are compared with it as a whole and never tested as
// true or false.
constexpr uint32_t kOk = 0x80000000u;
// The demo stations: 2 harmonic, 3 secondary harmonic, 4 standard port,
// 7 secondary port (type 0x20) tides; 5 rotary, 6 stream-table currents.
constexpr int32_t kHarmonic = 2, kSecondary = 3, kStandardPort = 4, kSecondaryPort = 7;
constexpr int32_t kRotary = 5, kStreamTable = 6;
// The origin handed to the demo stations, which lie at offsets from it: station 2 is at +800,
// -400.
constexpr int32_t kPlaceX = -545000, kPlaceY = 6450000;

// Takes year, month, day, the reverse of the order SetDate wants.
NavDateTime Utc(int32_t year, int32_t month, int32_t day, int32_t hours = 0, int32_t minutes = 0) {
  NavDateTime t;
  t.SetDate(day, month, year);
  t.SetTime(hours, minutes, 0);
  return t;
}

// A component with a single tide station, whose code is 1. Its one reference points at entry 1 of
// the tide table, which is the prediction passed in.
orvane::tStationComponent OneTide(const orvane::tPrediction& prediction) {
  orvane::tStationComponent c;
  orvane::tStationRecord r;
  r.TypeWord = orvane::kClassTide | 0x1F;
  r.Name = "Lone Rock";
  r.References = {{orvane::kTideTableId, orvane::EntryOffset(1)}};
  c.Records = {r};
  c.Tides = {prediction};
  return c;
}

// Puts each pair at the row its constituent has in the predictor's table, because a harmonic
// record finds constituents by position. Rows not named keep a default pair, and the list ends at
// the highest row named: a single name at row 5 gives six pairs.
std::vector<orvane::tPair> PairsNamed(const std::vector<std::pair<const char*, orvane::tPair>>& named) {
  std::vector<orvane::tPair> pairs;
  for (const auto& [name, pair] : named) {
    const int32_t row = predictor_test::RowOf(name);
    // Only grows the list; a name with a lower row than an earlier one must not cut off what is
    // already placed.
    if (int32_t(pairs.size()) <= row) pairs.resize(size_t(row) + 1);
    pairs[size_t(row)] = pair;
  }
  return pairs;
}

// The core's own answers for a station, its context opened directly on the
// component's bytes with the caller's clock offsetMinutes ahead of UTC.
struct tDirect {
  // Declared before the context, so the bytes it was opened on are destroyed after it.
  std::vector<uint8_t> Bytes;
  NavStationContext Context;

  tDirect(const orvane::tStationComponent& component, int32_t offsetMinutes)
      : Bytes(orvane::WriteStationComponent(component)) {
    EXPECT_EQ(station_test::OpenStations(Context, Bytes), kOk);
    NavCoreSelectStationList(Context, kNavListAll);
    // The context counts its offset in seconds while the settings count in minutes: 60 becomes
    // 3600.
    Context.CallerOffset = offsetMinutes * 60;
  }
  // The date is a number read as day, month, two-digit year, so 20324 is 2 March 2024, and time is
  // hhmmss. Step 1 gives 20 samples an hour, three minutes apart, so n must be a multiple of 20:
  // 480 is a full day and 20 is one hour.
  std::vector<NavTideSample> TideCurve(int32_t code, int32_t dayMonthYear, int32_t time, int32_t n) {
    NavTideStation station;
    EXPECT_EQ(NavReadTideStation(Context, uint32_t(code), station), kOk);
    std::vector<NavTideSample> out(static_cast<size_t>(n));
    int32_t count = 0;
    EXPECT_EQ(NavTideCurve(Context, station, dayMonthYear, time, n / 20, 1, out.data(), n, count), kOk);
    return out;
  }
  // Returns every slot of the day, used or not; callers must skip those whose kind is
  // kNavTideNone.
  std::vector<NavTideEvent> TideDay(int32_t code, int32_t dayMonthYear) {
    NavTideStation station;
    EXPECT_EQ(NavReadTideStation(Context, uint32_t(code), station), kOk);
    std::vector<NavTideEvent> out(kNavTideDayEvents);
    EXPECT_EQ(NavTideDay(Context, station, dayMonthYear, out.data()), kOk);
    return out;
  }
  // Same date, time and sample count as TideCurve. The speeds keep their sign, so callers
  // comparing them with the magnitudes of an object's events or current value take the absolute
  // value first.
  std::vector<NavStreamSample> StreamCurve(int32_t code, int32_t dayMonthYear, int32_t time, int32_t n) {
    NavStreamStation station;
    EXPECT_EQ(NavReadStreamStation(Context, uint32_t(code), station), kOk);
    std::vector<NavStreamSample> out(static_cast<size_t>(n));
    int32_t count = 0;
    EXPECT_EQ(NavStreamCurve(Context, station, dayMonthYear, time, n / 20, 1, out.data(), n, count), kOk);
    return out;
  }
  // Unused slots come back with kind kNavStreamNone, as the tide slots do in TideDay.
  std::vector<NavStreamEvent> StreamDay(int32_t code, int32_t dayMonthYear) {
    NavStreamStation station;
    EXPECT_EQ(NavReadStreamStation(Context, uint32_t(code), station), kOk);
    std::vector<NavStreamEvent> out(kNavStreamDayEvents);
    EXPECT_EQ(NavStreamDay(Context, station, dayMonthYear, out.data()), kOk);
    return out;
  }
};

class NavTideInfoTest : public tChartSetTest {
protected:
  void SetUp() override {
    tChartSetTest::SetUp();
    GetFlashStore().ResetForTest();
  }
  // The offset lives in settings shared by the whole process, so one left behind would shift the
  // local day of later tests.
  void TearDown() override { GetOrvaneSettings().SetUtcOffset(0); }

  // Writes the component inside name.nv2 and answers the file's path.
  std::string WriteChart(const std::string& name, const orvane::tStationComponent& component) {
    orvane::tComponent cells;
    cells.Cells = {{0, 5000000, 100000, 5100000, 4, 4, 0, 0, 0}};
    const std::string path = Put(name + ".nv2", orvane::WriteChartWithStations(cells, component));
    List();
    return path;
  }
  // Uses the same origin as the components that tests hand to tDirect, so object and core are
  // asked about identical stations.
  std::string Demo() { return WriteChart("demo", orvane::DemoStations(kPlaceX, kPlaceY)); }

  // A station object built while the settings hold offsetMinutes, loaded.
  template <class tInfo>
  std::unique_ptr<tInfo> Station(const std::string& path, int32_t category, int32_t code,
                                 int32_t offsetMinutes = 0) {
    // The offset must be in place before the object is made, and it stays in the settings until
    // the next station is built or the test ends.
    GetOrvaneSettings().SetUtcOffset(offsetMinutes);
    // Makes sure the settings took the offset unchanged; a limited or rounded one would make the
    // later comparisons fail for the wrong reason.
    EXPECT_EQ(GetOrvaneSettings().GetUtcOffset(), offsetMinutes);
    auto info = std::make_unique<tInfo>();
    EXPECT_TRUE(info->Load(NavFeatureURL::NavFeatureURLFromValues(path, category, code, -1, -1).GetText()))
        << path << " " << code;
    return info;
  }
  std::unique_ptr<NavTideInfo> Tide(const std::string& path, int32_t code, int32_t offset = 0) {
    return Station<NavTideInfo>(path, kNavTideCategory, code, offset);
  }
  std::unique_ptr<NavCurrentInfo> Current(const std::string& path, int32_t code, int32_t offset = 0) {
    return Station<NavCurrentInfo>(path, kNavCurrentCategory, code, offset);
  }
};

// ---- Binding --------------------------------------------------------------

TEST_F(NavTideInfoTest, StationUrlsLoadAndTheSameFileKeepsItsChartOpen) {
  const std::string a = Demo();
  const std::string b =
      WriteChart("other", OneTide({0, 0, 0, orvane::HarmonicTideRecord(0, 1, {{0.5f, 10}})}));
  NavTideInfo tide;
  ASSERT_TRUE(tide.Load(NavFeatureURL::NavFeatureURLFromValues(a, kNavTideCategory, 2, -1, -1).GetText()));
  EXPECT_EQ(tide.GetName(), "Harbour Entrance");
  EXPECT_EQ(tide.GetX(), kPlaceX + 800);
  EXPECT_EQ(tide.GetY(), kPlaceY - 400);
  const int32_t chart = tide.ChartIndex();
  ASSERT_GE(chart, 0);

  // With the file gone, only a chart kept open can answer the next code.
  ASSERT_EQ(std::remove(a.c_str()), 0);
  ASSERT_TRUE(tide.Load(NavFeatureURL::NavFeatureURLFromValues(a, kNavTideCategory, 3, -1, -1).GetText()));
  EXPECT_EQ(tide.GetName(), "North Point");
  EXPECT_EQ(tide.ChartIndex(), chart);
  double height = 0;
  uint8_t rising = 0;
  // A height needs the station's prediction data as well as its name, so this shows the open chart
  // still serves both after the file is gone.
  EXPECT_TRUE(tide.HeightAt(Utc(2024, 3, 15), height, rising));

  // Moving to another file is the opposite case: the object lets go of its old chart, and the
  // cache no longer has a record of it.
  ASSERT_TRUE(tide.Load(NavFeatureURL::NavFeatureURLFromValues(b, kNavTideCategory, 1, -1, -1).GetText()));
  EXPECT_EQ(tide.GetName(), "Lone Rock");
  EXPECT_EQ(NavChartCache::Instance().FindRecord(a), nullptr) << "the first file was closed";
  EXPECT_NE(NavChartCache::Instance().FindRecord(b), nullptr);
}

TEST_F(NavTideInfoTest, UnboundObjectsAndAnExceptionAnswerFalseWithEmptyLists) {
  NavTideInfo unbound;
  // The lists and indices start with leftover values, so the checks show that a failed call clears
  // them and does not merely leave them alone.
  std::vector<NavTideEntry> curve{{1, 2}}, lows{{1, 2}}, highs{{1, 2}};
  int32_t minimum = 7, maximum = 7;
  EXPECT_FALSE(unbound.GetCurve(Utc(2024, 3, 15), curve, minimum, maximum));
  EXPECT_TRUE(curve.empty());
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 0);
  EXPECT_FALSE(unbound.GetEvents(Utc(2024, 3, 15), lows, highs));
  EXPECT_TRUE(lows.empty() && highs.empty());

  // The last moment the library holds, one hour ahead, leaves its range:
  // the chart is released and a sound request then fails too.
  const std::string path = Demo();
  auto tide = Tide(path, kHarmonic, 60);
  ASSERT_TRUE(tide->GetCurve(Utc(2024, 3, 15), curve, minimum, maximum));
  // One hour after 23:30 on 31 December 2100 is 00:30 on 1 January 2101, which the date type
  // cannot hold.
  EXPECT_FALSE(tide->GetCurve(Utc(2100, 12, 31, 23, 30), curve, minimum, maximum));
  EXPECT_TRUE(curve.empty());
  EXPECT_EQ(tide->ChartIndex(), -1);
  EXPECT_EQ(tide->StationContext(), nullptr);
  // The same request succeeded a few lines above; only the released chart makes it fail now.
  EXPECT_FALSE(tide->GetCurve(Utc(2024, 3, 15), curve, minimum, maximum));
  // A new object on the same file loads normally, so the failure before it was confined to the
  // first object. The current object then goes through the same loss.
  auto current = Current(path, kRotary, 60);
  double value[2] = {};
  EXPECT_FALSE(current->ValueAt(Utc(2100, 12, 31, 23, 30), value));
  EXPECT_FALSE(current->ValueAt(Utc(2024, 3, 15), value));
}

// ---- The edge cases of a station's day ------------------------------------

TEST_F(NavTideInfoTest, EdgeCasesOfTheStationsDay) {
  const std::string demo = Demo();
  const orvane::tStationComponent demoStations = orvane::DemoStations(kPlaceX, kPlaceY);
  // A 1-mm tide: its heights repeat, its extremes many times over.
  const std::string flat = WriteChart(
      "flat", OneTide({0, 0, 0, orvane::HarmonicTideRecord(0, 1, PairsNamed({{"M2", {0.001f, 0}}}))}));
  // The cases share these results. Each call overwrites what it fills, so no case depends on what
  // an earlier one left.
  std::vector<NavTideEntry> curve, lows, highs;
  std::vector<NavCurrentEntry> floods, ebbs, slacks, currentCurve;
  int32_t minimum = 0, maximum = 0;
  double height = 0, value[2] = {};
  uint8_t rising = 0;

  struct tCase {
    const char* Name;
    std::function<void()> Check;
  };
  const tCase cases[] = {
      {"before 1 February 2000 once the offset is added, every operation fails",
       [&] {
         // At -60 minutes, 00:30 on 1 February is 23:30 on 31 January 2000 locally, one day before
         // the first date the predictions accept. The limit is applied to the local date, not to
         // the UTC one.
         auto tide = Tide(demo, kHarmonic, -60);
         auto current = Current(demo, kRotary, -60);
         const NavDateTime t = Utc(2000, 2, 1, 0, 30);
         EXPECT_FALSE(tide->HeightAt(t, height, rising));
         EXPECT_FALSE(tide->GetCurve(t, curve, minimum, maximum));
         EXPECT_FALSE(tide->GetEvents(t, lows, highs));
         EXPECT_FALSE(current->ValueAt(t, value));
         EXPECT_FALSE(current->GetCurve(t, currentCurve, minimum, maximum));
         EXPECT_FALSE(current->GetEvents(t, floods, ebbs, slacks));
         // The other way round the same night is February already.
         auto later = Tide(demo, kHarmonic, 60);
         // 23:30 on 31 January with an hour added is 00:30 on 1 February, the first accepted day.
         EXPECT_TRUE(later->GetCurve(Utc(2000, 1, 31, 23, 30), curve, minimum, maximum));
       }},
      {"+60 minutes make a curve asked at 23:30 on 1 March the curve of 2 March",
       [&] {
         auto tide = Tide(demo, kHarmonic, 60);
         // The time of day only picks the local date; the curve then covers that whole day from
         // midnight.
         ASSERT_TRUE(tide->GetCurve(Utc(2024, 3, 1, 23, 30), curve, minimum, maximum));
         tDirect direct(demoStations, 60);
         const std::vector<NavTideSample> second = direct.TideCurve(kHarmonic, 20324, 0, 480);
         ASSERT_EQ(curve.size(), 480u);
         for (size_t i = 0; i < 480; ++i) ASSERT_EQ(curve[i].Height, double(second[i].Height)) << i;
         EXPECT_EQ(curve[0].Minutes, 0);
         // The last of 480 samples lies at 479 * 3 = 1437 minutes, so midnight of the next day is
         // not included.
         EXPECT_EQ(curve[479].Minutes, 1437);
       }},
      {"equal heights: the indices name the first sample of each extreme",
       [&] {
         auto tide = Tide(flat, 1);
         ASSERT_TRUE(tide->GetCurve(Utc(2024, 3, 15), curve, minimum, maximum));
         size_t lowCount = 0, highCount = 0, firstLow = curve.size(), firstHigh = curve.size();
         double low = 1e9, high = -1e9;
         // The extremes are found first and compared exactly afterwards, which works because they
         // are copies of the very heights in the curve.
         for (const NavTideEntry& e : curve) low = std::min(low, e.Height), high = std::max(high, e.Height);
         for (size_t i = 0; i < curve.size(); ++i) {
           if (curve[i].Height == low && lowCount++ == 0) firstLow = i;
           if (curve[i].Height == high && highCount++ == 0) firstHigh = i;
         }
         // If an extreme occurred only once, naming the first sample would be no different from
         // naming the last, and the check would prove nothing.
         ASSERT_GT(lowCount, 1u);
         ASSERT_GT(highCount, 1u);
         EXPECT_EQ(size_t(minimum), firstLow);
         EXPECT_EQ(size_t(maximum), firstHigh);
       }},
      {"a day of three events of five gives three entries",
       [&] {
         // The core is asked directly for a March day with exactly three used slots, so the test
         // does not rely on a fixed date. Day 15 makes the date 15 * 10000 + 324 = 150324.
         tDirect direct(demoStations, 0);
         int32_t found = 0;
         for (int32_t day = 1; day <= 31 && found == 0; ++day) {
           int32_t events = 0;
           for (const NavTideEvent& e : direct.TideDay(kHarmonic, day * 10000 + 324))
             events += e.Kind != kNavTideNone;
           if (events == 3) found = day;
         }
         ASSERT_NE(found, 0) << "no March day of three events";
         auto tide = Tide(demo, kHarmonic);
         ASSERT_TRUE(tide->GetEvents(Utc(2024, 3, found, 12), lows, highs));
         // The two empty slots must not turn up as entries, which would give five instead of
         // three.
         EXPECT_EQ(lows.size() + highs.size(), 3u);
       }},
      {"slack waters and ebbs carry no negative speed",
       [&] {
         for (int32_t code : {kRotary, kStreamTable}) {
           auto current = Current(demo, code);
           ASSERT_TRUE(current->GetEvents(Utc(2024, 3, 15), floods, ebbs, slacks));
           EXPECT_FALSE(slacks.empty()) << code;
           for (const auto* list : {&floods, &ebbs, &slacks})
             for (const NavCurrentEntry& e : *list) EXPECT_GE(e.Speed, 0) << code;
           ASSERT_TRUE(current->GetCurve(Utc(2024, 3, 15), currentCurve, minimum, maximum));
           // The curve tells the two directions of flow apart by sign, so its lowest speed is
           // below zero, although the event lists give magnitudes only.
           EXPECT_LT(currentCurve[size_t(minimum)].Speed, 0) << "the curve keeps the sign: " << code;
         }
       }},
      {"a step of 0 fails before the chart is looked at",
       [&] {
         // The context is initialised but has no station table. Getting kNavBadStep from it
         // therefore shows that the step is checked before the table.
         NavStationContext closed;
         NavCoreInitStationContext(closed);
         NavTideSample samples[20];
         NavStreamSample streams[20];
         EXPECT_EQ(NavCoreTideValue(closed, 2, 20240315, 0, 1, 0, samples), kNavBadStep);
         // The step has an upper limit as well, and 0x10000 is beyond it.
         EXPECT_EQ(NavCoreTideValue(closed, 2, 20240315, 0, 1, 0x10000, samples), kNavBadStep);
         EXPECT_EQ(NavCoreCurrentValues(closed, 2, 20240315, 0, 1, 0, streams, 20), kNavBadStep);
         EXPECT_EQ(NavCoreCurrentSamples(closed, 2, 20240315, 0, 1, 0, streams), kNavBadStep);
         // A valid step gets past that check and fails for another reason, so the results above do
         // come from the step.
         EXPECT_NE(NavCoreTideValue(closed, 2, 20240315, 0, 1, 1, samples), kNavBadStep);
       }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // An ASSERT inside a case returns only from its lambda, so the remaining cases still run.
    c.Check();
  }
}

// ---- The class layer against the core -------------------------------------

TEST_F(NavTideInfoTest, ObjectsAnswerWhatTheCoreAnswersOnTheLocalDay) {
  const std::string demo = Demo();
  const orvane::tStationComponent stations = orvane::DemoStations(kPlaceX, kPlaceY);
  // 04:00 UTC on 15 March: 05:00 on the 15th at +60, 23:00 on the 14th at
  // -300 (an offset added twice would read 18:00).
  const NavDateTime t = Utc(2024, 3, 15, 4);
  // The local date as day, month, year and the local time as hhmmss, so 50000 is 05:00:00. At -300
  // the date moves back a day as well, which shows that curve and events follow the local day.
  const struct { int32_t Offset, Date, Time; } clocks[] = {{60, 150324, 50000}, {-300, 140324, 230000}};
  for (const auto& clock : clocks) {
    SCOPED_TRACE("offset " + std::to_string(clock.Offset));
    tDirect direct(stations, clock.Offset);
    for (int32_t code : {kHarmonic, kSecondary, kStandardPort, kSecondaryPort}) {
      SCOPED_TRACE("tide " + std::to_string(code));
      auto tide = Tide(demo, code, clock.Offset);
      std::vector<NavTideEntry> curve, lows, highs;
      int32_t minimum = -1, maximum = -1;
      ASSERT_TRUE(tide->GetCurve(t, curve, minimum, maximum));
      const std::vector<NavTideSample> expected = direct.TideCurve(code, clock.Date, 0, 480);
      ASSERT_EQ(curve.size(), 480u);
      for (size_t i = 0; i < 480; ++i) {
        // Exact equality is right here: a float widens to double without loss, and both sides come
        // from the same prediction.
        ASSERT_EQ(curve[i].Height, double(expected[i].Height)) << i;
        ASSERT_EQ(curve[i].Minutes, int32_t(i) * 3) << i;
      }
      EXPECT_LE(curve[size_t(minimum)].Height, curve[size_t(maximum)].Height);
      ASSERT_TRUE(tide->GetEvents(t, lows, highs));
      // The core gives one list in time order and the object splits it by kind, so each list has
      // its own position. Low, high, low are checked against lows[0], highs[0] and lows[1].
      size_t low = 0, high = 0;
      for (const NavTideEvent& e : direct.TideDay(code, clock.Date)) {
        const NavTideEntry want{e.Height, PackedHhmmToMinutes(e.Time)};
        std::vector<NavTideEntry>& list = e.Kind == kNavTideLow ? lows : highs;
        size_t& at = e.Kind == kNavTideLow ? low : high;
        // An unused slot would otherwise count as a high, since the choice above knows only low
        // and not low.
        if (e.Kind == kNavTideNone) continue;
        ASSERT_LT(at, list.size());
        EXPECT_EQ(list[at].Height, want.Height);
        EXPECT_EQ(list[at].Minutes, want.Minutes);
        ++at;
      }
      // The loop only proves that each core event has its entry; these two show that the object
      // adds none of its own.
      EXPECT_EQ(low, lows.size());
      EXPECT_EQ(high, highs.size());
      EXPECT_GE(low + high, 3u);
      double height = 0;
      uint8_t rising = 0;
      ASSERT_TRUE(tide->HeightAt(t, height, rising));
      // One hour of samples starting at the clock time; only the first two are used.
      const std::vector<NavTideSample> now = direct.TideCurve(code, clock.Date, clock.Time, 20);
      EXPECT_EQ(height, double(now[0].Height));
      // Rising is judged against the sample three minutes later, and equal heights count as
      // rising.
      EXPECT_EQ(rising, now[0].Height <= now[1].Height ? 1 : 0);
    }
    for (int32_t code : {kRotary, kStreamTable}) {
      SCOPED_TRACE("current " + std::to_string(code));
      auto current = Current(demo, code, clock.Offset);
      std::vector<NavCurrentEntry> curve, floods, ebbs, slacks;
      int32_t minimum = -1, maximum = -1;
      ASSERT_TRUE(current->GetCurve(t, curve, minimum, maximum));
      const std::vector<NavStreamSample> expected = direct.StreamCurve(code, clock.Date, 0, 480);
      ASSERT_EQ(curve.size(), 480u);
      for (size_t i = 0; i < 480; ++i) {
        ASSERT_EQ(curve[i].Speed, double(expected[i].Speed)) << i;
        ASSERT_EQ(curve[i].Direction, double(expected[i].Direction)) << i;
      }
      ASSERT_TRUE(current->GetEvents(t, floods, ebbs, slacks));
      size_t counts[3] = {};
      for (const NavStreamEvent& e : direct.StreamDay(code, clock.Date)) {
        if (e.Kind == kNavStreamNone) continue;
        // Kind 0 is flood, 1 is ebb, and every higher kind still in use is a slack water. The
        // counter index folds those higher kinds into 2 in the same way.
        std::vector<NavCurrentEntry>& list = e.Kind == 0 ? floods : e.Kind == 1 ? ebbs : slacks;
        size_t& at = counts[std::min<int>(e.Kind, 2)];
        ASSERT_LT(at, list.size());
        EXPECT_EQ(list[at].Minutes, PackedHhmmToMinutes(e.Time));
        // Events carry the magnitude of the speed, because the list an entry is in already tells
        // its direction of flow.
        EXPECT_EQ(list[at].Speed, double(std::fabs(e.Speed)));
        ++at;
      }
      EXPECT_EQ(counts[0] + counts[1] + counts[2], floods.size() + ebbs.size() + slacks.size());
      EXPECT_GT(floods.size() + ebbs.size(), 0u);
      double value[2] = {};
      ASSERT_TRUE(current->ValueAt(t, value));
      const std::vector<NavStreamSample> now = direct.StreamCurve(code, clock.Date, clock.Time, 20);
      // The first value is the speed without its sign and the second the direction, unlike the
      // curve, where the sign is kept.
      EXPECT_EQ(value[0], double(std::fabs(now[0].Speed)));
      EXPECT_EQ(value[1], double(now[0].Direction));
    }
  }
}

// ---- Entry points ----------------------------------------------------------

TEST(NavTideEntryPointsTest, DatesConvertOnceToDayMonthYear) {
  // The input is year, month, day and the output day, month, two-digit year as a plain number, so
  // leading zeros vanish: 20360101 becomes 010136, which is 10136. Years 1970 to 2050 convert;
  // days and months that do not exist are refused.
  const struct {
    int32_t In;
    bool Converts;
    int32_t Out;
  } cases[] = {
      {20000229, true, 290200}, {20360101, true, 10136}, {20501231, true, 311250}, {20510101, false, 0},
      {20010229, false, 0},     {20241301, false, 0},    {19700101, true, 10170},  {19691231, false, 0},
  };
  for (const auto& c : cases) {
    int32_t out = 0;
    EXPECT_EQ(NavCoreConvertPackedDate(c.In, out), c.Converts) << c.In;
    // The output is looked at only on success, so nothing is promised about it after a refusal.
    if (c.Converts) {
      EXPECT_EQ(out, c.Out) << c.In;
    }
  }
}

TEST(NavTideEntryPointsTest, ResultsByStationTableListAndDate) {
  orvane::tStationComponent demo = orvane::DemoStations();
  orvane::tStationComponent noTides = demo;
  noTides.UnlistedTideTable = true;
  orvane::tStationComponent oddFamilies = demo;
  // The first tide record serves station 2 and the second stream record station 6, so exactly
  // those two get a family without a predictor.
  oddFamilies.Tides[0].TypeWord = 0x30;
  oddFamilies.Streams[1].TypeWord = 0x80;
  // All three components must open without error; the missing table and the odd families show only
  // when a station is asked for.
  tDirect stations(demo, 0), withoutTides(noTides, 0), odd(oddFamilies, 0);
  std::vector<NavTideSample> tides(480);
  std::vector<NavStreamSample> streams(480);
  // Five tide slots and eleven stream slots are what one day's events fill.
  NavTideEvent tideDay[5];
  NavStreamEvent streamDay[11];
  // The calls are kept as functions and made in the loop. A code past the records gives
  // kNavCodeNotInList for a tide but kNavTableMissing for a current. Dates before 1 February 2000
  // are told apart from those that cannot be converted, and 1969 counts as too early although it
  // does not convert either. An impossible time such as 25:00 gives the conversion result too.
  const struct {
    const char* Name;
    std::function<uint32_t()> Call;
    uint32_t Expected;
  } cases[] = {
      {"harmonic tide",
       [&] { return NavCoreTideValue(stations.Context, 2, 20240315, 0, 24, 1, tides.data()); }, kOk},
      {"reference-station tide (type 0x20)",
       [&] { return NavCoreTideValue(stations.Context, 7, 20240315, 0, 24, 1, tides.data()); }, kOk},
      {"reference-station day", [&] { return NavCoreTideEvents(stations.Context, 7, 20240315, tideDay); },
       kOk},
      {"stream table (type 0x20)",
       [&] { return NavCoreCurrentValues(stations.Context, 6, 20240315, 0, 24, 1, streams.data(), 480); },
       kOk},
      {"capacity below the count",
       [&] { return NavCoreCurrentValues(stations.Context, 6, 20240315, 0, 24, 1, streams.data(), 479); },
       kNavBadStep},
      {"a current asked as a tide",
       [&] { return NavCoreTideValue(stations.Context, 5, 20240315, 0, 1, 1, tides.data()); },
       kNavOtherClass},
      {"a tide asked as a current",
       [&] { return NavCoreCurrentEvents(stations.Context, 2, 20240315, streamDay); }, kNavOtherClass},
      {"a code past the records", [&] { return NavCoreTideEvents(stations.Context, 99, 20240315, tideDay); },
       kNavCodeNotInList},
      {"a current code past the records",
       [&] { return NavCoreCurrentEvents(stations.Context, 99, 20240315, streamDay); }, kNavTableMissing},
      {"no tide table",
       [&] { return NavCoreTideValue(withoutTides.Context, 2, 20240315, 0, 1, 1, tides.data()); },
       kNavNoTableKind},
      {"tide family 0x30", [&] { return NavCoreTideValue(odd.Context, 2, 20240315, 0, 1, 1, tides.data()); },
       kNavFamilyUnhandled},
      {"current family 0x80", [&] { return NavCoreCurrentEvents(odd.Context, 6, 20240315, streamDay); },
       kNavFamilyUnhandled},
      {"31 January 2000", [&] { return NavCoreTideEvents(stations.Context, 2, 20000131, tideDay); },
       kNavDateBeforeTables},
      {"1969", [&] { return NavCoreTideEvents(stations.Context, 2, 19690601, tideDay); },
       kNavDateBeforeTables},
      {"1 February 2000", [&] { return NavCoreTideEvents(stations.Context, 2, 20000201, tideDay); }, kOk},
      {"2051", [&] { return NavCoreTideEvents(stations.Context, 2, 20510101, tideDay); },
       kNavDateConversionFailed},
      {"30 February", [&] { return NavCoreTideEvents(stations.Context, 2, 20240230, tideDay); },
       kNavDateConversionFailed},
      {"25:00", [&] { return NavCoreTideValue(stations.Context, 2, 20240315, 250000, 1, 1, tides.data()); },
       kNavDateConversionFailed},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Call(), c.Expected) << c.Name;
  // A failed request leaves no stale events behind.
  EXPECT_EQ(NavCoreTideEvents(stations.Context, 99, 20240315, tideDay), kNavCodeNotInList);
  // The array was filled by earlier successful calls, so the slots are empty only if the failed
  // call reset them.
  for (const NavTideEvent& e : tideDay) EXPECT_EQ(e.Kind, kNavTideNone);
}

TEST(NavTideEntryPointsTest, TheDirectionOffsetTurnsOnlyDirectionsAboveZero) {
  tDirect plain(orvane::DemoStations(), 0), turned(orvane::DemoStations(), 0);
  // The two contexts differ in this one field, so any difference between their samples comes from
  // it.
  turned.Context.DirectionOffset = 30;
  for (int32_t code : {5, 6}) {
    SCOPED_TRACE(code);
    std::vector<NavStreamSample> a(480), b(480);
    ASSERT_EQ(NavCoreCurrentValues(plain.Context, code, 20240315, 0, 24, 1, a.data(), 480), kOk);
    ASSERT_EQ(NavCoreCurrentValues(turned.Context, code, 20240315, 0, 24, 1, b.data(), 480), kOk);
    int32_t moved = 0;
    for (size_t i = 0; i < 480; ++i) {
      // Turning the direction must leave the speed exactly as it was.
      ASSERT_EQ(a[i].Speed, b[i].Speed);
      // Turned directions wrap at 360, so 350 becomes 20. A direction of zero or below is passed
      // through, which keeps it from becoming a bearing of 30.
      if (a[i].Direction > 0) {
        ++moved;
        EXPECT_NEAR(b[i].Direction, std::fmod(a[i].Direction + 30.0, 360.0), 1e-3) << i;
      } else {
        EXPECT_EQ(b[i].Direction, a[i].Direction) << i;
      }
    }
    // Ensures that enough samples took the turning branch; a curve without positive directions
    // would pass with nothing turned.
    EXPECT_GT(moved, 100);
    NavStreamEvent da[11], db[11];
    ASSERT_EQ(NavCoreCurrentEvents(plain.Context, code, 20240315, da), kOk);
    ASSERT_EQ(NavCoreCurrentEvents(turned.Context, code, 20240315, db), kOk);
    for (int i = 0; i < 11; ++i) {
      if (da[i].Kind == kNavStreamNone) continue;
      // The day's events follow the same rule as the curve, so an event with direction zero stays
      // at zero.
      const float want = da[i].Direction > 0 ? std::fmod(da[i].Direction + 30.0f, 360.0f) : da[i].Direction;
      EXPECT_NEAR(db[i].Direction, want, 1e-3) << i;
    }
  }
}

}  // namespace
