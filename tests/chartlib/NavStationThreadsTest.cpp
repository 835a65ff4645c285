/*
 * Runs the same station predictions alone and then on two threads at once, and requires exactly
 * equal results. Each run builds its own context, station objects and sample buffers, so the
 * threads share only the bytes of the written component, which neither changes. Any state kept
 * outside a context would show up as a difference.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "chartlib/core/NavStationReaders.h"
#include "orvane/OrvaneStations.h"

namespace {

using namespace Orvane;

// Everything one context predicts for the demo stations on one date.
struct StationDay {
  std::vector<float> Values;
  std::vector<int32_t> Times;
};

StationDay PredictAll(const std::vector<uint8_t>& bytes, int32_t date) {
  StationDay out;
  auto c = std::make_unique<NavStationContext>();
  NavCoreInitStationContext(*c);
  NavCoreSetIndexFormat(*c, 2, orvane::kStationBase);
  // A table that does not open gives an empty result, which the size check in the test turns into
  // a failure.
  if (NavCoreOpenStationTable(*c, 0, bytes.data(), uint32_t(bytes.size())) != 0x80000000u) return out;
  NavCoreSelectStationList(*c, kNavListAll);
  c->CallerOffset = 3600;
  auto tide = std::make_unique<NavTideStation>();
  auto stream = std::make_unique<NavStreamStation>();
  std::vector<NavTideSample> tides(240);
  std::vector<NavStreamSample> streams(240);
  for (uint32_t n = 1; n <= 7; ++n) {
    int32_t count = 0;
    // Each code is tried both as a tide and as a stream; a read that fails just skips that half.
    if (NavReadTideStation(*c, n, *tide) == 0x80000000u &&
        NavTideCurve(*c, *tide, date, 0, 24, 2, tides.data(), 240, count) == 0x80000000u) {
      for (int32_t i = 0; i < count; ++i) out.Values.push_back(tides[size_t(i)].Height);
      NavTideEvent day[kNavTideDayEvents];
      NavTideDay(*c, *tide, date, day);
      // Time and kind go into one number, so a change in either is seen: 1230 and kind 1 give
      // 9841.
      for (const NavTideEvent& e : day) out.Times.push_back(e.Time * 8 + e.Kind);
    }
    if (NavReadStreamStation(*c, n, *stream) == 0x80000000u &&
        NavStreamCurve(*c, *stream, date, 0, 24, 2, streams.data(), 240, count) == 0x80000000u) {
      for (int32_t i = 0; i < count; ++i) out.Values.push_back(streams[size_t(i)].Speed);
      NavStreamEvent day[kNavStreamDayEvents];
      NavStreamDay(*c, *stream, date, day);
      for (const NavStreamEvent& e : day) out.Times.push_back(e.Time * 16 + e.Kind);
    }
  }
  return out;
}

TEST(NavStationThreadsTest, TwoContextsPredictAtOnce) {
  const std::vector<uint8_t> bytes = orvane::WriteStationComponent(orvane::DemoStations());
  const int32_t dates[2] = {150324, 20825};
  StationDay alone[2] = {PredictAll(bytes, dates[0]), PredictAll(bytes, dates[1])};
  // Without this, two empty results would compare equal and prove nothing.
  ASSERT_GT(alone[0].Values.size(), 900u);  // six families' curves
  StationDay together[2];
  std::thread a([&] { together[0] = PredictAll(bytes, dates[0]); });
  std::thread b([&] { together[1] = PredictAll(bytes, dates[1]); });
  a.join();
  b.join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(together[i].Values, alone[i].Values) << i;
    EXPECT_EQ(together[i].Times, alone[i].Times) << i;
  }
}

}  // namespace
