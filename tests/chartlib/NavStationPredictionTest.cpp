/*
 * Checks tide and tidal-stream prediction from station records through to curves and daily event
 * lists. Tests build a station component in memory with Open, read an entry into a station object,
 * then ask for a day's curve and events and compare them with exact sums, direct engine calls or
 * hand-worked corrections. Entries are reached by record number or, for later entries, by finding
 * the table id and reading at the entry's offset. Two clocks are in play: requests and results use
 * the caller's packed date and time, whereas the exact sums and the engine take station time in
 * seconds, which StationTimeOf supplies. The last test draws six panels into a raster and compares
 * them with a golden image.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "PredictorTestSupport.h"
#include "RasterTestSupport.h"
#include "StationFixture.h"
#include "chartlib/core/NavPackedDate.h"
#include "chartlib/core/NavRasterContext.h"
#include "chartlib/core/NavStationReaders.h"
#include "graphics/GoldenImage.h"

namespace {

using namespace Orvane;
using namespace station_test;
using predictor_test::ExactExtremes;
using predictor_test::ExactHeight;
using predictor_test::ExactSum;
using predictor_test::RowOf;

// Success is a non-zero status, so results must be compared with this value and not tested for
// zero. The engine functions called directly below report success with kNavPredictionOk instead.
constexpr uint32_t kPredictionResultOk = 0x80000000u;
// Dates are packed in decimal as day, month and two-digit year, and a leading zero vanishes: 10200
// is the first of February of year 00.
constexpr int32_t kDate = 150324;  // 15 March 2024
// In seconds. It differs from the 3600 and 0 used as station zones here, so mixing up the caller's
// clock and the station's shifts events by an hour or more, far outside the 60 s tolerance.
constexpr int32_t kCallerOffset = 7200;

// Pairs at the rows of the constituents named, zero elsewhere.
std::vector<orvane::tPair> Pairs(const std::vector<std::pair<const char*, orvane::tPair>>& named) {
  std::vector<orvane::tPair> pairs;
  for (const auto& n : named) {
    const int32_t row = RowOf(n.first);
    // The list grows only as far as the highest row named. The filler pairs have amplitude 0, and
    // the reader drops them: kFourTerms yields a set of 4 however many rows lie between its terms.
    if (int32_t(pairs.size()) <= row) pairs.resize(size_t(row) + 1);
    pairs[size_t(row)] = n.second;
  }
  return pairs;
}

const std::vector<orvane::tPair> kFourTerms =
    Pairs({{"M2", {1.6f, 120}}, {"S2", {0.55f, 160}}, {"K1", {0.3f, 40}}, {"O1", {0.2f, 300}}});

// A component whose record 2 is tide entry 1 and record 3 stream entry 1.
struct Stations {
  // The context is opened on these bytes, so both are kept in one object with the same lifetime.
  std::vector<uint8_t> Bytes;
  NavStationContext Context;
};

std::unique_ptr<Stations> Open(const std::vector<orvane::tPrediction>& tides,
                               const std::vector<orvane::tPrediction>& streams) {
  orvane::tStationComponent component = SmallComponent();
  component.Tides = tides;
  component.Streams = streams;
  // Held on the heap so that the context and its bytes keep their addresses when the result is
  // handed to the test.
  auto s = std::make_unique<Stations>();
  s->Bytes = orvane::WriteStationComponent(component);
  EXPECT_EQ(OpenStations(s->Context, s->Bytes), kPredictionResultOk);
  s->Context.CallerOffset = kCallerOffset;
  // A list must be selected before records are read by number; with another list selected, the
  // same record can be refused as kNavOtherClass.
  NavCoreSelectStationList(s->Context, kNavListAll);
  return s;
}

int64_t UtcOf(int32_t date, int32_t time) {
  int64_t s = 0;
  NavPackedToSeconds(kCallerOffset, date, time, s);
  return s;
}

// Converts a caller's packed date and time to the engine's clock: seconds since kNavEngineEpoch,
// shifted by the station's zone. The zone is in seconds, so a record built with 60 minutes needs
// 3600 here.
int64_t StationTimeOf(int32_t date, int32_t time, int32_t zone) {
  return UtcOf(date, time) - kNavEngineEpoch + zone;
}

// Events of a day against expected turning points (station times).
void ExpectEventsAmong(const NavTideEvent* events, int32_t n,
                       const std::vector<predictor_test::ExactEvent>& expected, int64_t midnight,
                       const char* what) {
  // Counts the events examined, whether or not each finds a partner.
  int32_t matched = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (events[i].Kind == kNavTideNone) continue;
    // Event times are on the caller's clock and midnight is the caller's 00:00 in station time, so
    // adding the seconds of the day gives the event in station time.
    const int64_t t = midnight + NavPackedTimeToSeconds(events[i].Time);
    bool found = false;
    for (const auto& e : expected)
      if (e.Kind == events[i].Kind && std::llabs(int64_t(e.Time) - t) <= 60) found = true;
    // The check runs one way: each reported event needs an exact partner of the same kind within
    // 60 s, but an expected turning point with no event goes unnoticed here.
    EXPECT_TRUE(found) << what << " event " << i << " at " << events[i].Time;
    ++matched;
  }
  // Keeps an empty or nearly empty list from passing. A mainly semidiurnal tide turns about every
  // 6.2 hours, so a day holds at least three turning points.
  EXPECT_GE(matched, 3) << what;
}

// The exact search runs an hour beyond the day on both sides, so an event close to midnight still
// finds its partner when the exact time falls just across the boundary.
template <typename F>
void ExpectEventsNear(const NavTideEvent* events, int32_t n, F exact, int64_t midnight, const char* what) {
  ExpectEventsAmong(events, n,
                    ExactExtremes(exact, uint32_t(midnight - 3600), uint32_t(midnight + 86400 + 3600)),
                    midnight, what);
}

TEST(NavStationPredictionTest, HarmonicTideCurveAndDayMatchTheExactSum) {
  const float levels[4] = {3, 2, 1, 0};
  auto s = Open({{0, 0, 0, orvane::HarmonicTideRecord(60, 2.5f, kFourTerms, levels)}}, {});
  NavTideStation station;
  ASSERT_EQ(NavReadTideStation(s->Context, 2, station), kPredictionResultOk);
  EXPECT_EQ(station.Family, kNavFamilyHarmonic);
  EXPECT_EQ(station.Set.Count, 4);
  // The set holds whole millimetres, so the record's mean level of 2.5 m is read as 2500.
  EXPECT_EQ(station.Set.Z0, 2500);
  EXPECT_FLOAT_EQ(station.Levels[0], 3.0f);
  std::vector<NavTideSample> curve(480);
  int32_t count = 0;
  ASSERT_EQ(NavTideCurve(s->Context, station, kDate, 0, 24, 1, curve.data(), 480, count),
            kPredictionResultOk);
  ASSERT_EQ(count, 480);
  // The record's zone is 60 minutes, hence 3600. The same instant serves as the start of the curve
  // and as the midnight of the day's events.
  const int64_t t0 = StationTimeOf(kDate, 0, 3600);
  for (int32_t i = 0; i < count; ++i) {
    // One step is 3 minutes, so sample i lies 180 * i seconds after the start and 480 samples fill
    // 24 hours. The exact sum is in millimetres and the curve in metres.
    const double exact = ExactHeight(station.Set, uint32_t(t0 + 180 * i)) * 0.001;
    ASSERT_NEAR(curve[size_t(i)].Height, exact, 0.002) << i;
    // The sample's kind follows the sign of the height: 2 at or above zero, 3 below. The four
    // amplitudes add up to 2.65 m against a mean level of 2.5 m, so low waters can come close to
    // zero or pass it.
    EXPECT_EQ(curve[size_t(i)].Kind, exact >= 0 ? 2 : 3);
  }
  // Times are packed as hours, minutes and seconds: sample 1 is 00:03:00, and sample 479 is 1437
  // minutes into the day, or 23:57:00.
  EXPECT_EQ(curve[1].Time, 300);
  EXPECT_EQ(curve[479].Time, 235700);
  NavTideEvent day[kNavTideDayEvents];
  ASSERT_EQ(NavTideDay(s->Context, station, kDate, day), kPredictionResultOk);
  ExpectEventsNear(
      day, kNavTideDayEvents, [&](uint32_t t) { return ExactHeight(station.Set, t); }, t0, "harmonic");
  // The height now is the curve's.
  float now = 0;
  ASSERT_EQ(NavTideHeightAt(s->Context, station, kDate, 0, now), kPredictionResultOk);
  EXPECT_NEAR(now, curve[0].Height, 1e-6);
}

TEST(NavStationPredictionTest, ReaderAndRequestRefusals) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Record;
    uint32_t Expected;
  };
  // One more than the 150 pairs that a record may hold; the 140 pairs of the next list pass the
  // count check and fail only for want of a usable pair.
  std::vector<orvane::tPair> many(151, orvane::tPair{0.1f, 10});
  std::vector<orvane::tPair> past(140, orvane::tPair{0, 0});
  past[139] = {0.5f, 10};  // only a pair beyond the table's last row
  std::vector<orvane::tPair> nan = kFourTerms;
  for (auto& p : nan) p.Amplitude = std::nanf("");
  // A record whose pairs are all unusable is refused like one with no pairs. In the first case 40
  // m is 40000 mm, which exceeds the 16-bit limit of 32767, and leaves nothing else to predict
  // from.
  const Case cases[] = {
      {"every amplitude above 32767 mm", orvane::HarmonicTideRecord(0, 0, Pairs({{"M2", {40.0f, 0}}})),
       kNavValueMissing},
      {"no constituents", orvane::HarmonicTideRecord(0, 0, {}), kNavValueMissing},
      {"151 constituents", orvane::HarmonicTideRecord(0, 0, many), kNavTooManyConstituents},
      {"a pair past row 132", orvane::HarmonicTideRecord(0, 0, past), kNavValueMissing},
      {"NaN amplitudes", orvane::HarmonicTideRecord(0, 0, nan), kNavValueMissing},
      {"family 0x30", {}, kNavFamilyUnhandled},
  };
  for (const Case& c : cases) {
    // An empty byte list marks the family case. It gets a valid harmonic record under family 0x30,
    // so the family is the only ground for refusal.
    const bool family = c.Record.empty();
    auto s = Open({{uint16_t(family ? 0x30 : 0), 0, 0,
                    family ? orvane::HarmonicTideRecord(0, 0, kFourTerms) : c.Record}},
                  {});
    NavTideStation station;
    EXPECT_EQ(NavReadTideStation(s->Context, 2, station), c.Expected) << c.Name;
  }
  // 140 pairs with one real pair among the first 133: the rest are dropped.
  past[5] = {0.5f, 10};
  auto s = Open({{0, 0, 0, orvane::HarmonicTideRecord(0, 0, past)}}, {});
  NavTideStation station;
  ASSERT_EQ(NavReadTideStation(s->Context, 2, station), kPredictionResultOk);
  EXPECT_EQ(station.Set.Count, 1);
  // Dates, steps and capacities.
  NavTideSample curve[40];
  int32_t count = 0;
  // The first accepted date lies between these two calls: 31 January of year 00 is refused, and
  // the next day is accepted.
  EXPECT_EQ(NavTideCurve(s->Context, station, 310100, 0, 1, 1, curve, 40, count), kNavDateBeforeTables);
  EXPECT_EQ(NavTideCurve(s->Context, station, 10200, 0, 1, 1, curve, 40, count), kPredictionResultOk);
  // A step of 0 is refused. So is a request larger than the buffer: 3 hours at 3 minutes need 60
  // samples against a capacity of 40, whereas the 1-hour requests need only 20.
  EXPECT_EQ(NavTideCurve(s->Context, station, kDate, 0, 1, 0, curve, 40, count), kNavBadStep);
  EXPECT_EQ(NavTideCurve(s->Context, station, kDate, 0, 3, 1, curve, 40, count), kNavBadStep);
  // Day 32 does not exist, so the refusal comes from the date conversion and not from the range of
  // the tables.
  EXPECT_EQ(NavTideCurve(s->Context, station, 320324, 0, 1, 1, curve, 40, count), kNavDateConversionFailed);
  // Other objects: a port has no tide entry; an object past the table.
  EXPECT_EQ(NavReadTideStation(s->Context, 1, station), kNavValueMissing);
  EXPECT_EQ(NavReadTideStation(s->Context, 40, station), kNavEntryOutside);
  // Changes the selection held in the context, so it must follow the reads above; record 2 was
  // readable until now.
  NavCoreSelectStationList(s->Context, 6);
  EXPECT_EQ(NavReadTideStation(s->Context, 2, station), kNavOtherClass);
}

TEST(NavStationPredictionTest, SecondaryTideFollowsItsReference) {
  // High water first, then low water, each as minutes, factor and metres. The second array has NaN
  // for the low water's time difference, which leaves the highs correctable and the lows not.
  const float complete[6] = {30, 1.1f, 0.2f, -20, 0.9f, -0.1f};
  const float highOnly[6] = {30, 1.1f, 0.2f, std::nanf(""), 0.9f, -0.1f};
  for (int pass = 0; pass < 2; ++pass) {
    auto s = Open({{0, 0, 0, orvane::HarmonicTideRecord(60, 2.5f, kFourTerms)},
                   {0, 0, 1, orvane::SecondaryTideRecord(60, pass == 0 ? complete : highOnly)}},
                  {});
    // Record 2 is moved to entry 2, the secondary.
    NavStationEntry entry;
    uint32_t id = 0;
    ASSERT_EQ(NavFindTableId(s->Context, kNavTideTable, id), kPredictionResultOk);
    ASSERT_EQ(NavReadStationEntry(s->Context, id, orvane::EntryOffset(2), entry), kPredictionResultOk);
    NavTideStation station;
    ASSERT_EQ(NavReadHarmonicTide(s->Context, id, entry, station), kPredictionResultOk);
    EXPECT_EQ(station.Family, kNavFamilySecondaryHarmonic);
    // Corrections are stored in seconds and millimetres: 30 minutes become 1800 and 0.2 m becomes
    // 200.
    EXPECT_EQ(station.Corrections.HighTimeDifference, 1800);
    EXPECT_EQ(station.Corrections.HighHeightDifference, 200);
    std::vector<NavTideSample> curve(480);
    int32_t count = 0;
    NavTideEvent day[kNavTideDayEvents];
    const int64_t t0 = StationTimeOf(kDate, 0, 3600);
    if (pass == 0) {
      ASSERT_EQ(NavTideCurve(s->Context, station, kDate, 0, 24, 1, curve.data(), 480, count),
                kPredictionResultOk);
      // The chain asks in blocks of at most 256 samples.
      std::vector<int32_t> direct(480);
      // The direct calls use the same split as the curve, 256 samples and then the remaining 224,
      // the second starting 256 * 180 = 46080 s later. The tolerance of 1e-6 therefore asks for
      // the same values and not merely close ones.
      ASSERT_EQ(NavSecondaryTideSamples(station.Corrections, uint32_t(t0), 180, 256, direct.data()),
                kNavPredictionOk);
      ASSERT_EQ(NavSecondaryTideSamples(station.Corrections, uint32_t(t0 + 256 * 180), 180, 224,
                                        direct.data() + 256),
                kNavPredictionOk);
      for (int32_t i = 0; i < 480; ++i) ASSERT_NEAR(curve[size_t(i)].Height, direct[size_t(i)] * 0.001, 1e-6);
      ASSERT_EQ(NavTideDay(s->Context, station, kDate, day), kPredictionResultOk);
      int32_t highs = 0;
      for (const NavTideEvent& e : day) highs += e.Kind == kNavTideHigh;
      EXPECT_GE(highs, 1);
    } else {
      // A continuous curve needs both sets of corrections, so one missing value refuses the whole
      // curve. The day's list is still produced, with high waters alone.
      EXPECT_EQ(NavTideCurve(s->Context, station, kDate, 0, 24, 1, curve.data(), 480, count),
                kNavValueMissing);
      // Highs take their corrections; lows lack one and are none.
      ASSERT_EQ(NavTideDay(s->Context, station, kDate, day), kPredictionResultOk);
      // The secondary's highs come 30 minutes after the reference's, so the matching reference
      // highs begin up to 30 minutes before midnight. The hour before covers them, and no extra
      // hour is needed after the day.
      const auto exact = ExactExtremes([&](uint32_t t) { return ExactHeight(station.Set, t); },
                                       uint32_t(t0 - 3600), uint32_t(t0 + 86400));
      int32_t highs = 0;
      for (const NavTideEvent& e : day) {
        EXPECT_NE(e.Kind, kNavTideLow);
        if (e.Kind != kNavTideHigh) continue;
        ++highs;
        // Taking off the 1800 s difference gives the reference's own time, at which the
        // uncorrected height is evaluated.
        const int64_t t = t0 + NavPackedTimeToSeconds(e.Time) - 1800;
        bool found = false;
        for (const auto& x : exact)
          if (x.Kind == 0 && std::llabs(int64_t(x.Time) - t) <= 60) {
            found = true;
            // The factor is applied before the difference: a reference high of 4.0 m becomes 4.0 *
            // 1.1 + 0.2 = 4.6 m.
            EXPECT_NEAR(e.Height, ExactHeight(station.Set, x.Time) * 0.001 * 1.1 + 0.2, 0.01);
          }
        EXPECT_TRUE(found) << e.Time;
      }
      EXPECT_GE(highs, 1);
    }
  }
}

TEST(NavStationPredictionTest, HarmonicStreamsSingleAxisAndRotary) {
  const auto stream =
      orvane::HarmonicStreamRecord(0, 45, 225, 0.0f, Pairs({{"M2", {2.0f, 30}}, {"S2", {0.6f, 70}}}));
  const std::vector<orvane::tPair> second = Pairs({{"M2", {0.8f, 120}}, {"S2", {0.2f, 160}}});
  const auto rotary = orvane::HarmonicStreamRecord(
      0, 10, 190, 0.0f, Pairs({{"M2", {2.0f, 30}}, {"S2", {0.6f, 70}}}), 0.0f, &second);
  // The 8 in the second entry goes with the record that carries a second set of pairs, and that
  // entry must read back as rotary. The first entry has one axis, with flood towards 45 and ebb
  // towards 225.
  auto s = Open({}, {{0, 0, 0, stream}, {8, 0, 0, rotary}});
  NavStreamStation station;
  ASSERT_EQ(NavReadStreamStation(s->Context, 3, station), kPredictionResultOk);
  EXPECT_FALSE(station.Rotary);
  std::vector<NavStreamSample> curve(480);
  int32_t count = 0;
  ASSERT_EQ(NavStreamCurve(s->Context, station, kDate, 0, 24, 1, curve.data(), 480, count),
            kPredictionResultOk);
  const int64_t t0 = StationTimeOf(kDate, 0, 0);
  int32_t slow = 0;
  for (int32_t i = 0; i < count; ++i) {
    const double exact = ExactSum(station.Set, uint32_t(t0 + 180 * i)) * 0.001;
    const NavStreamSample& c = curve[size_t(i)];
    ASSERT_NEAR(c.Speed, exact, 0.002) << i;
    // The state follows the sign even when the stream is too weak to be given a direction.
    EXPECT_EQ(c.State, exact >= 0 ? kNavStateFlood : kNavStateEbb) << i;
    // Streams under 0.1 report direction 0. The limit is 0.0995 because, in thousandths, that is
    // where a speed rounds up to 0.100.
    if (std::fabs(exact) < 0.0995) {
      EXPECT_EQ(c.Direction, 0) << i;
      ++slow;
    } else {
      EXPECT_EQ(c.Direction, exact >= 0 ? 45 : 225) << i;
    }
  }
  // Makes sure that the weak-stream branch was reached at least once.
  EXPECT_GT(slow, 0);
  NavStreamEvent day[kNavStreamDayEvents];
  ASSERT_EQ(NavStreamDay(s->Context, station, kDate, day), kPredictionResultOk);
  const auto maxima = ExactExtremes([&](uint32_t t) { return ExactSum(station.Set, t); }, uint32_t(t0 - 3600),
                                    uint32_t(t0 + 86400 + 3600));
  int32_t checked = 0;
  for (const NavStreamEvent& e : day) {
    if (e.Kind != kNavStreamMaxFlood && e.Kind != kNavStreamMaxEbb) continue;
    // An event's speed is a magnitude and its kind tells flood from ebb, unlike the curve, where
    // ebb is negative.
    EXPECT_GE(e.Speed, 0);
    const int64_t t = t0 + NavPackedTimeToSeconds(e.Time);
    bool found = false;
    for (const auto& m : maxima)
      if (m.Kind == e.Kind && std::llabs(int64_t(m.Time) - t) <= 60) found = true;
    EXPECT_TRUE(found) << int(e.Kind) << " at " << e.Time;
    ++checked;
  }
  EXPECT_GE(checked, 3);

  // The rotary station: samples match the engine's values.
  NavStationEntry entry;
  uint32_t id = 0;
  ASSERT_EQ(NavFindTableId(s->Context, kNavStreamTable, id), kPredictionResultOk);
  // The rotary station is stream entry 2, so it is read by offset into the same station object,
  // whose rotary flag was false until now.
  ASSERT_EQ(NavReadStationEntry(s->Context, id, orvane::EntryOffset(2), entry), kPredictionResultOk);
  ASSERT_EQ(NavReadHarmonicStream(s->Context, id, entry, station), kPredictionResultOk);
  ASSERT_TRUE(station.Rotary);
  ASSERT_EQ(NavStreamCurve(s->Context, station, kDate, 0, 24, 4, curve.data(), 480, count),
            kPredictionResultOk);
  // Step 4 is 4 * 3 = 12 minutes, which gives 120 samples in 24 hours, 720 s apart.
  ASSERT_EQ(count, 120);
  for (int32_t i = 0; i < count; ++i) {
    int32_t direction = 0, speed = 0;
    NavRotaryValueAt(station.RotaryStation, uint32_t(t0 + 720 * i), direction, speed);
    // Only the magnitude is compared: the curve's speed carries a sign, so its absolute value is
    // set against the engine's speed in thousandths.
    EXPECT_NEAR(std::fabs(curve[size_t(i)].Speed), speed * 0.001, 0.002) << i;
  }
  ASSERT_EQ(NavStreamDay(s->Context, station, kDate, day), kPredictionResultOk);
  EXPECT_NE(day[0].Kind, kNavStreamNone);
}

// The zone of 60 minutes here must agree with the 3600 that the port test passes to StationTimeOf.
// Fields not set keep their defaults, and the height corrections checked below rely on the default
// levels of 5.0 and 0.5.
orvane::tStandardPort StandardPort() {
  orvane::tStandardPort port;
  port.ZoneMinutes = 60;
  port.Shallow[0] = 40, port.Shallow[1] = 0.02f;
  return port;
}

TEST(NavStationPredictionTest, StandardPortCurveAndDayFollowTheModel) {
  auto s = Open({{0x80, 0, 0, orvane::StandardPortRecord(StandardPort())}}, {});
  NavTideStation station;
  ASSERT_EQ(NavReadTideStation(s->Context, 2, station), kPredictionResultOk);
  ASSERT_EQ(station.Family, kNavFamilyStandardPort);
  std::vector<NavTideSample> curve(480);
  int32_t count = 0;
  ASSERT_EQ(NavTideCurve(s->Context, station, kDate, 0, 24, 1, curve.data(), 480, count),
            kPredictionResultOk);
  const int64_t t0 = StationTimeOf(kDate, 0, 3600);
  // Checks every seventh sample, 69 of the 480, against the model evaluated directly at the same
  // instant.
  for (int32_t i = 0; i < count; i += 7)
    ASSERT_NEAR(curve[size_t(i)].Height, NavPortHeight(station.Model, uint32_t(t0 + 180 * i)) * 0.001, 0.002);
  NavTideEvent day[kNavTideDayEvents];
  ASSERT_EQ(NavTideDay(s->Context, station, kDate, day), kPredictionResultOk);
  NavPortEvent chained[8];
  // Starts two hours before the day so that an event near midnight is in the list; eight turning
  // points then reach well past the day's end.
  const int32_t found = NavPortEvents(station.Model, uint32_t(t0 - 7200), 8, chained);
  std::vector<predictor_test::ExactEvent> expected;
  for (int32_t i = 0; i < found; ++i) expected.push_back({chained[i].Kind, chained[i].Time});
  ExpectEventsAmong(day, kNavTideDayEvents, expected, t0, "standard port");
  // With monthly mean-level corrections the record is longer and still reads.
  orvane::tStandardPort monthly = StandardPort();
  monthly.Monthly.assign(12, 0.1f);
  auto m = Open({{0x80, 0, 0, orvane::StandardPortRecord(monthly)}}, {});
  ASSERT_EQ(NavReadTideStation(m->Context, 2, station), kPredictionResultOk);
  // Bit 13 of the mask reports that the monthly corrections were found in the longer record.
  EXPECT_TRUE(station.Port.VariationMask & (1u << 13));
}

TEST(NavStationPredictionTest, SecondaryPortCorrectsTheStandardPort) {
  const float times[8] = {20, 20, 0, 0, -10, -10, 0, 0};
  const float nan = std::nanf("");
  // Corrections at the four levels, from mean high water springs down to mean low water springs.
  // With both neap values NaN, only the first and last can define the correction line.
  const float springOnly[4] = {0.5f, nan, nan, -0.2f};
  auto s = Open({{0x80, 0, 0, orvane::StandardPortRecord(StandardPort())},
                 {0x20, 0, 1, orvane::SecondaryPortRecord(times, springOnly)}},
                {});
  NavStationEntry entry;
  uint32_t id = 0;
  ASSERT_EQ(NavFindTableId(s->Context, kNavTideTable, id), kPredictionResultOk);
  ASSERT_EQ(NavReadStationEntry(s->Context, id, orvane::EntryOffset(2), entry), kPredictionResultOk);
  NavTideStation station;
  ASSERT_EQ(NavReadPortTide(s->Context, id, entry, station), kPredictionResultOk);
  ASSERT_EQ(station.Family, kNavFamilySecondaryPort);
  // Only MHWS and MLWS: one line through (5.0, 0.5) and (0.5, -0.2) for both sides.
  float h = 0;
  ASSERT_EQ(NavPortCorrectHeight(station, true, 4.0f, h), kPredictionResultOk);
  // The line's slope is (0.5 + 0.2) / (5.0 - 0.5) = 0.7 / 4.5, about 0.156. A high of 4.0 m lies 1
  // m below the upper point, so its correction is 0.5 - 0.156 = 0.344 and the result 4.344 m.
  EXPECT_NEAR(h, 4.0f + 0.5f - 0.7f / 4.5f, 1e-4);
  ASSERT_EQ(NavPortCorrectHeight(station, false, 1.0f, h), kPredictionResultOk);
  // A low of 1.0 m lies 0.5 m above the lower point: -0.2 + 0.078 = -0.122, which gives 0.878 m.
  EXPECT_NEAR(h, 1.0f - 0.2f + 0.5f * 0.7f / 4.5f, 1e-4);
  // Equal event heights: the corrected height, no division by 0.
  EXPECT_FLOAT_EQ(NavPortHeightBetween(2.0f, 2.0f, 2.0f, 2.5f, 2.7f), 2.7f);
  // A height of 3.0 is halfway between the events at 4.0 and 2.0, so the result is halfway between
  // their corrected heights: 4.5 - 1.35 = 3.15.
  EXPECT_FLOAT_EQ(NavPortHeightBetween(3.0f, 4.0f, 2.0f, 4.5f, 1.8f), 4.5f - (4.5f - 1.8f) / 2);
  NavTideEvent day[kNavTideDayEvents], standardDay[kNavTideDayEvents];
  ASSERT_EQ(NavTideDay(s->Context, station, kDate, day), kPredictionResultOk);
  NavTideStation standard;
  // Record 2 is still tide entry 1, the standard port, so both lists come from the same context
  // and date.
  ASSERT_EQ(NavReadTideStation(s->Context, 2, standard), kPredictionResultOk);
  ASSERT_EQ(NavTideDay(s->Context, standard, kDate, standardDay), kPredictionResultOk);
  // Each high water is 20 min later, each low 10 min earlier than the standard's.
  int32_t compared = 0;
  for (const NavTideEvent& e : day) {
    if (e.Kind == kNavTideNone) continue;
    for (const NavTideEvent& f : standardDay) {
      if (f.Kind != e.Kind) continue;
      const int32_t d = NavPackedTimeToSeconds(e.Time) - NavPackedTimeToSeconds(f.Time);
      // Each event is tried against every standard event of its kind. Pairs from different tides
      // are hours apart and do not count; only differences of about 20 * 60 = 1200 s for highs or
      // -600 s for lows do.
      if (std::abs(d - (e.Kind == kNavTideHigh ? 1200 : -600)) <= 60) ++compared;
    }
  }
  EXPECT_GE(compared, 3);
  std::vector<NavTideSample> curve(480);
  int32_t count = 0;
  ASSERT_EQ(NavTideCurve(s->Context, station, kDate, 0, 24, 1, curve.data(), 480, count),
            kPredictionResultOk);
  // The curve passes through the corrected events.
  for (const NavTideEvent& e : day) {
    if (e.Kind == kNavTideNone) continue;
    // Picks the last sample at or before the event, at most 3 minutes early: 06:10:30 is 22230 s,
    // which gives sample 123 at 06:09:00. Height changes slowly around a turning point, so 0.05 m
    // covers the gap.
    const int32_t i = NavPackedTimeToSeconds(e.Time) / 180;
    EXPECT_NEAR(curve[size_t(i)].Height, e.Height, 0.05) << e.Time;
  }
  // Equal levels on the side used: refused.
  station.Levels[0] = station.Levels[3];
  EXPECT_EQ(NavPortCorrectHeight(station, true, 4.0f, h), kNavStreamKindUnhandled);
}

void StreamRows(orvane::tStreamRow rows[13]) {
  // Flood sets 350-10 from hour -5 to 0, ebb 170-190 from +1 to +5.
  const int16_t directions[13] = {350, 350, 355, 0, 5, 10, 10, 170, 175, 180, 185, 190, 190};
  const float rates[13] = {0.1f, 0.8f, 1.5f, 2.0f, 1.6f, 0.9f, 0.2f, 0.9f, 1.7f, 2.2f, 1.8f, 1.0f, 0.3f};
  // Index i stands for hour i - 6. The second rate is half the first, which makes it easy to tell
  // spring rates from neap rates in the checks.
  for (int i = 0; i < 13; ++i) rows[i] = {directions[i], rates[i], rates[i] * 0.5f};
}

// The extreme hours of a tidal-stream table whose flood turns early (slack
// at hour -2, flood strongest at +1, slack before the ebb at +4): the ebb
// runs on past hour +6 into the next cycle and is strongest at its hour -5,
// before that cycle's slack, rather than at the table's last row.
TEST(NavStationPredictionTest, AnEbbThatRunsPastTheTablesEndIsFoundInTheNextCycle) {
  const float rates[13] = {1.6f, 2.0f, 1.5f, 0.8f, 0.1f, 0.9f, 1.6f, 2.2f, 1.7f, 0.9f, 0.2f, 0.9f, 1.5f};
  NavStreamStation station;
  // The rows are filled in directly, without a record or a reader, because the search for the
  // extreme hours works on the table alone.
  for (int i = 0; i < 13; ++i) station.Rows[i] = {i < 7 ? 10 : 190, rates[i], rates[i] * 0.5f};
  NavStreamHours hours;
  EXPECT_EQ(NavStreamExtremeHours(station, kNavFullMoon, 0.0f, hours), kPredictionResultOk);
  // With index i as hour i - 6, the slacks are the rates 0.1 at index 4 and 0.2 at index 10, and
  // the flood maximum is 2.2 at index 7. After the second slack the table ends at 1.5, but the
  // next cycle rises to 2.0 at index 1, which is hour -5.
  EXPECT_EQ(hours.SlackFlood, -2);
  EXPECT_EQ(hours.MaxFlood, 1);
  EXPECT_EQ(hours.SlackEbb, 4);
  EXPECT_EQ(hours.MaxEbb, -5);
}

TEST(NavStationPredictionTest, StreamTablesAgainstTheirStandardPort) {
  orvane::tStreamRow rows[13];
  StreamRows(rows);
  auto s = Open({{0x80, 0, 0, orvane::StandardPortRecord(StandardPort())}},
                {{0x20, 13, 1, orvane::StreamTableRecord(60, rows)}});
  NavStreamStation station;
  ASSERT_EQ(NavReadStreamStation(s->Context, 3, station), kPredictionResultOk);
  ASSERT_EQ(station.Family, kNavFamilyStreamTable);
  NavStreamHours hours;
  EXPECT_EQ(NavStreamExtremeHours(station, kNavFullMoon, 1.0f, hours), kPredictionResultOk);
  // These are the hours of the smallest and largest rates in StreamRows: 0.1 at index 0, 2.0 at
  // index 3, 0.2 at index 6 and 2.2 at index 9.
  EXPECT_EQ(hours.SlackFlood, -6);
  EXPECT_EQ(hours.MaxFlood, -3);
  EXPECT_EQ(hours.SlackEbb, 0);
  EXPECT_EQ(hours.MaxEbb, 3);
  // Springs at new and full moon take rate A, neaps at the quarters rate B.
  EXPECT_FLOAT_EQ(NavStreamRow(station, 3, kNavFullMoon, 0.0f).RateA, 2.2f);
  EXPECT_FLOAT_EQ(NavStreamRow(station, 3, kNavFirstQuarter, 0.0f).RateA, 1.1f);
  // The last argument blends from one rate to the other: at 0 full moon gives the spring rate 2.2,
  // and at 1 it has moved all the way to the neap rate 1.1.
  EXPECT_FLOAT_EQ(NavStreamRow(station, 3, kNavFullMoon, 1.0f).RateA, 1.1f);
  // 350° and 10° meet through north.
  EXPECT_NEAR(NavBlendDirection(350, 10, 0.5f), 0, 1e-4);
  // The blend takes the shorter way round. From 10 to 350 that is 20 degrees back, so a quarter of
  // it gives 5; a plain average of the numbers would swing through south.
  EXPECT_NEAR(NavBlendDirection(10, 350, 0.25f), 5, 1e-4);
  EXPECT_NEAR(NavBlendDirection(170, 190, 0.5f), 180, 1e-4);
  std::vector<NavStreamSample> curve(480);
  int32_t count = 0;
  ASSERT_EQ(NavStreamCurve(s->Context, station, kDate, 0, 24, 1, curve.data(), 480, count),
            kPredictionResultOk);
  int32_t flood = 0, ebb = 0;
  for (int32_t i = 0; i < count; ++i) {
    const NavStreamSample& c = curve[size_t(i)];
    (c.State == kNavStateFlood ? flood : ebb) += 1;
    // The sign of the speed and the state must agree: negative exactly when the stream is an ebb.
    EXPECT_EQ(c.Speed < 0, c.State == kNavStateEbb);
    if (std::fabs(c.Speed) > 1.2f && c.State == kNavStateFlood) {
      EXPECT_TRUE(c.Direction < 15 || c.Direction > 345) << c.Direction;
    }
    if (std::fabs(c.Speed) > 1.2f && c.State == kNavStateEbb) {
      EXPECT_TRUE(c.Direction > 165 && c.Direction < 195) << c.Direction;
    }
  }
  EXPECT_GT(flood, 100);
  EXPECT_GT(ebb, 100);
  // Both streams reach their table's strength (at least the neap rates).
  float strongestFlood = 0, strongestEbb = 0;
  for (int32_t i = 0; i < count; ++i) {
    strongestFlood = std::max(strongestFlood, curve[size_t(i)].Speed);
    strongestEbb = std::min(strongestEbb, curve[size_t(i)].Speed);
  }
  // The neap maxima are half the spring ones, 1.0 for the flood and 1.1 for the ebb. Each limit
  // leaves 0.05 for samples that miss the peak.
  EXPECT_GT(strongestFlood, 0.95f);
  EXPECT_LT(strongestEbb, -1.05f);
  NavStreamEvent day[kNavStreamDayEvents];
  ASSERT_EQ(NavStreamDay(s->Context, station, kDate, day), kPredictionResultOk);
  EXPECT_NE(day[0].Kind, kNavStreamNone);
  // Used events are packed at the front and end at the first empty one. Neighbours must differ in
  // kind and increase in time, and packed times can be compared directly because the hours are the
  // leading digits.
  for (int32_t i = 1; i < kNavStreamDayEvents && day[i].Kind != kNavStreamNone; ++i) {
    EXPECT_NE(day[i].Kind, day[i - 1].Kind);
    EXPECT_GT(day[i].Time, day[i - 1].Time);
  }
  // Refusals: all rate A equal; a negative direction.
  orvane::tStreamRow flat[13];
  StreamRows(flat);
  for (auto& r : flat) r.RateA = 1;
  auto f = Open({{0x80, 0, 0, orvane::StandardPortRecord(StandardPort())}},
                {{0x20, 13, 1, orvane::StreamTableRecord(60, flat)}});
  EXPECT_EQ(NavReadStreamStation(f->Context, 3, station), kNavRatesAllEqual);
  // Refills the table first so that the negative direction is its only fault; otherwise the equal
  // rates would still be there.
  StreamRows(flat);
  flat[4].Direction = -1;
  auto g = Open({{0x80, 0, 0, orvane::StandardPortRecord(StandardPort())}},
                {{0x20, 13, 1, orvane::StreamTableRecord(60, flat)}});
  EXPECT_EQ(NavReadStreamStation(g->Context, 3, station), kNavValueMissing);
}

// One panel a family: a day's curve (navy), the zero line (grey) and the
// day's events (red high water or flood maximum, blue low water or ebb
// maximum, green slack). Six panels of 360 × 64, the tides 0.5 m and the
// streams 0.1 kn to a pixel.
TEST(NavStationPredictionTest, DaysOfEveryFamilyGolden) {
  constexpr int32_t kWidth = 360, kPanel = 64;
  // One column wider than the plot, because the zero line is drawn to x = kWidth itself.
  raster_test::Raster r(kWidth + 1, kPanel * 6, 0xEF5B);
  NavRasterContext& g = r.c;
  const float complete[6] = {30, 1.1f, 0.2f, -20, 0.9f, -0.1f};
  const float times[8] = {20, 20, 0, 0, -10, -10, 0, 0};
  const float heights[4] = {0.5f, 0.3f, 0.1f, -0.2f};
  orvane::tStreamRow rows[13];
  StreamRows(rows);
  // Entry order matters: tide entries 1 to 4 become panels 0 to 3 and stream entries 1 and 2
  // become panels 4 and 5. The secondary tide refers to entry 1, while the secondary port and the
  // stream table refer to the standard port at entry 3.
  auto s =
      Open({{0, 0, 0, orvane::HarmonicTideRecord(60, 2.5f, kFourTerms)},
            {0, 0, 1, orvane::SecondaryTideRecord(60, complete)},
            {0x80, 0, 0, orvane::StandardPortRecord(StandardPort())},
            {0x20, 0, 3, orvane::SecondaryPortRecord(times, heights)}},
           {{0, 0, 0,
             orvane::HarmonicStreamRecord(0, 45, 225, 0.0f, Pairs({{"M2", {2.0f, 30}}, {"S2", {0.6f, 70}}}))},
            {0x20, 13, 3, orvane::StreamTableRecord(60, rows)}});
  // Each panel is centred on its zero line and panel 0 has the largest y. For panel 1, a value of
  // 1.0 at scale 8 gives 4 * 64 + 32 + 8 = 296.
  auto panelY = [&](int32_t panel, double value, double scale) {
    return int32_t(std::lround((5 - panel) * kPanel + kPanel / 2 + value * scale));
  };
  auto marker = [&](int32_t panel, int32_t x, double value, double scale, uint16_t colour) {
    NavRasterSetForeground(g, colour);
    NavRasterFillRect(g, x - 2, panelY(panel, value, scale) - 2, 5, 5);
  };
  uint32_t id = 0;
  ASSERT_EQ(NavFindTableId(s->Context, kNavTideTable, id), kPredictionResultOk);
  for (int32_t panel = 0; panel < 4; ++panel) {
    NavStationEntry entry;
    ASSERT_EQ(NavReadStationEntry(s->Context, id, orvane::EntryOffset(uint32_t(panel) + 1), entry),
              kPredictionResultOk);
    NavTideStation station;
    // The first two entries are harmonic families and the next two port families, and each pair
    // has its own reader.
    const uint32_t read = panel < 2 ? NavReadHarmonicTide(s->Context, id, entry, station)
                                    : NavReadPortTide(s->Context, id, entry, station);
    ASSERT_EQ(read, kPredictionResultOk) << panel;
    NavTideSample curve[480];
    int32_t count = 0;
    ASSERT_EQ(NavTideCurve(s->Context, station, kDate, 0, 24, 1, curve, 480, count), kPredictionResultOk)
        << panel;
    const double scale = 8;  // pixels a metre
    NavRasterSetForeground(g, 0x8410);
    NavRasterMoveTo(g, 0, panelY(panel, 0, scale));
    NavRasterLineTo(g, kWidth, panelY(panel, 0, scale));
    NavRasterSetForeground(g, 0x0010);
    // Heights are drawn relative to 2.5 m so that the tide swings about the grey line. At scale 8
    // a panel spans 4 m to either side.
    NavRasterMoveTo(g, 0, panelY(panel, curve[0].Height - 2.5, scale));
    for (int32_t i = 1; i < count; ++i)
      NavRasterLineTo(g, i * kWidth / count, panelY(panel, curve[i].Height - 2.5, scale));
    NavTideEvent day[kNavTideDayEvents];
    ASSERT_EQ(NavTideDay(s->Context, station, kDate, day), kPredictionResultOk) << panel;
    for (const NavTideEvent& e : day) {
      if (e.Kind == kNavTideNone) continue;
      // One pixel is 240 s, so noon falls at x = 180. The product is at most about 31 million and
      // fits in 32 bits.
      const int32_t x = NavPackedTimeToSeconds(e.Time) * kWidth / 86400;
      marker(panel, x, e.Height - 2.5, scale, e.Kind == kNavTideHigh ? 0xF800 : 0x001F);
    }
  }
  ASSERT_EQ(NavFindTableId(s->Context, kNavStreamTable, id), kPredictionResultOk);
  for (int32_t panel = 4; panel < 6; ++panel) {
    NavStationEntry entry;
    ASSERT_EQ(NavReadStationEntry(s->Context, id, orvane::EntryOffset(uint32_t(panel) - 3), entry),
              kPredictionResultOk);
    NavStreamStation station;
    // The stream table's reader takes no table id, unlike the harmonic one.
    const uint32_t read = panel == 4 ? NavReadHarmonicStream(s->Context, id, entry, station)
                                     : NavReadStreamTable(s->Context, entry, station);
    ASSERT_EQ(read, kPredictionResultOk) << panel;
    NavStreamSample curve[480];
    int32_t count = 0;
    ASSERT_EQ(NavStreamCurve(s->Context, station, kDate, 0, 24, 1, curve, 480, count), kPredictionResultOk);
    const double scale = 10;  // pixels a knot
    NavRasterSetForeground(g, 0x8410);
    NavRasterMoveTo(g, 0, panelY(panel, 0, scale));
    NavRasterLineTo(g, kWidth, panelY(panel, 0, scale));
    NavRasterSetForeground(g, 0x0010);
    NavRasterMoveTo(g, 0, panelY(panel, curve[0].Speed, scale));
    for (int32_t i = 1; i < count; ++i)
      NavRasterLineTo(g, i * kWidth / count, panelY(panel, curve[i].Speed, scale));
    NavStreamEvent day[kNavStreamDayEvents];
    ASSERT_EQ(NavStreamDay(s->Context, station, kDate, day), kPredictionResultOk);
    for (const NavStreamEvent& e : day) {
      if (e.Kind == kNavStreamNone) continue;
      const int32_t x = NavPackedTimeToSeconds(e.Time) * kWidth / 86400;
      // Event speeds are magnitudes, so an ebb is negated to land on the curve, where ebb is
      // negative. Slack is marked on the zero line.
      const double v = e.Kind == kNavStreamMaxEbb ? -e.Speed : e.Kind == kNavStreamMaxFlood ? e.Speed : 0;
      marker(panel, x, v, scale,
             e.Kind == kNavStreamMaxFlood ? 0xF800
             : e.Kind == kNavStreamMaxEbb ? 0x001F
                                          : 0x07E0);
    }
  }
  // Markers reach 2 pixels to either side of their event, so one near midnight extends past the
  // left edge; the guards are checked after the last drawing call.
  EXPECT_TRUE(r.GuardsIntact());
  std::vector<uint8_t> rgb;
  for (int32_t row = 0; row < g.height; ++row)
    for (int32_t x = 0; x < g.width; ++x) {
      const uint16_t p = r.At(x, row);
      const uint8_t red = p >> 11, green = (p >> 5) & 63, blue = p & 31;
      // Widens 5-6-5 pixels to 8 bits by repeating the top bits at the bottom, so that full
      // intensity stays full: 31 becomes 248 | 7 = 255, and 0 stays 0. A plain shift would stop at
      // 248.
      rgb.insert(rgb.end(), {uint8_t(red << 3 | red >> 2), uint8_t(green << 2 | green >> 4),
                             uint8_t(blue << 3 | blue >> 2)});
    }
  golden::ExpectRgbMatchesGolden(rgb, g.width, g.height, "orvane_tide_days");
}

}  // namespace
