// The next ping's configuration: burst bounds, swept cycles, gain curves,
// the sweep, and the processing channel's bounds.

#include "sonar/module/PingProcessing.h"

#include <cmath>
#include <vector>

#include "kernel/Maths.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarRecords.h"
#include "sonar/SonarTables.h"
#include "sonar/module/LiveSonarSupport.h"

namespace {

// The base duration is cycles / rate in microseconds: 8 cycles at 200000 give 40, and 128 give
// 640, which times 1.25 is 800. For 4096 cycles at 28000 it would be about 146000, so the cap
// applies.
TEST(PingConfigurationTest, BurstStaysWithinItsBoundAndTheRateFigureAboveItsFloor) {
  struct tCase {
    int32_t Cycles, Rate;
    float Depth;
    int32_t Burst;
  };
  const tCase cases[] = {
      {8, 200000, 3.0f, 40},         // below 5 feet: one pass
      {8, 200000, 10.0f, 60},        // half way to twice
      {8, 200000, 40.0f, 80},        // twice
      {128, 200000, 40.0f, 800},     // 1.25 from 128 cycles on
      {4096, 28000, 900.0f, 25000},  // held at 25000
      {8, 0, 40.0f, 80},             // a rate below 1 counts as 200000
  };
  for (const tCase& c : cases) EXPECT_EQ(BurstDuration(c.Cycles, c.Rate, c.Depth), c.Burst) << c.Cycles;

  // Through the whole configuration, from the shallowest to the deepest.
  tPingProcessing processing;
  // Only bounds are checked here, not exact values, so that each slot can be run from very shallow
  // to very deep.
  for (int32_t slot : {0, 1, 2, 5, 6, 7, 9, 10}) {
    for (float depth : {1.0f, 30.0f, 3000.0f, 15000.0f}) {
      tSonarPingConfiguration current;
      // The range reaches 30 percent below the bottom, so the depth lies within it in every case.
      current.LowerLimit = depth * 1.3f;
      current.FixedMode = uint8_t(depth > 100.0f ? 0 : 1);
      tSonarPingConfiguration next;
      processing.NextConfiguration(slot, current, depth, 0, nullptr, 0, nullptr, 0, false, next);
      EXPECT_LE(next.BurstLen, kMaxBurstLength) << slot << " " << depth;
      EXPECT_GE(next.BurstRate, kMinimumBurstRate) << slot << " " << depth;
      EXPECT_GE(next.PulseCode, 2);
    }
  }
}

// A computed count goes down to the nearest one the slot offers: 23 becomes 20 in slot 7, and 17
// becomes 16 in slot 9. Large counts end at the slot's top, 80, 72 or 60 here, while 3 in slot 10
// is raised to 5. Slot 0 is not swept and keeps its 23.
TEST(PingConfigurationTest, SweptSlotsSendTheCyclesTheyCan) {
  struct tCase {
    int32_t Slot, Computed, Sent;
  };
  const tCase cases[] = {{7, 23, 20}, {7, 6, 5},   {7, 9, 7},  {7, 200, 80}, {9, 5, 4},    {9, 3, 2},
                         {9, 17, 16}, {9, 99, 72}, {10, 3, 5}, {10, 23, 20}, {12, 90, 60}, {0, 23, 23}};
  for (const tCase& c : cases)
    EXPECT_EQ(RoundSweptCycles(c.Slot, c.Computed), c.Sent) << c.Slot << " " << c.Computed;
}

// Slot 0 shows the shape: flat at 16 up to depth 5, rising to 19 at 7.5, and flat again at 120
// from 1000 to 5000. Slots 11 and 12 have a gain of 0 at the depth tried.
TEST(PingConfigurationTest, GainCurvePoints) {
  struct tCase {
    int32_t Slot;
    float Depth, Gain;
  };
  const tCase cases[] = {
      {0, 1.0f, 16.0f},     {0, 5.0f, 16.0f},   {0, 7.5f, 19.0f},     {0, 1000.0f, 120.0f},
      {0, 5000.0f, 120.0f}, {8, 35.0f, 47.5f},  {1, 1300.0f, 108.0f}, {9, 90.0f, 32.0f},
      {2, 200.0f, 51.0f},   {3, 500.0f, 50.0f}, {4, 2.0f, 50.0f},     {10, 10000.0f, 112.0f},
      {6, 15000.0f, 96.0f}, {6, 125.0f, 13.0f}, {11, 50.0f, 0.0f},    {12, 50.0f, 0.0f},
  };
  for (const tCase& c : cases)
    EXPECT_FLOAT_EQ(GainCurve(c.Slot, c.Depth), c.Gain) << c.Slot << " " << c.Depth;
}

TEST(PingConfigurationTest, TheSweepTurnsAtTheBandsEnds) {
  // Slot 7: 130..210 kHz in 5 positions of 16 kHz; up by 2 on even
  // positions, down on odd ones.
  tSweep sweep;
  std::vector<int32_t> rates;
  // Positions run 0, 2, 4, 3, 1 and then repeat. At the upper end 4 steps to 3, and at the lower
  // end 1 steps to 0, so five pings visit each position once.
  for (int32_t k = 0; k < 8; ++k) rates.push_back(sweep.Next(130000, 210000));
  EXPECT_EQ(rates, (std::vector<int32_t>{130000, 162000, 194000, 178000, 146000, 130000, 162000, 194000}));
  // A fixed slot keeps its frequency.
  tSweep fixed;
  // A band whose ends are equal has no width to divide into positions; the frequency must come
  // back unchanged each time.
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(fixed.Next(200000, 200000), 200000);
}

// The same next is filled by every call, so each expectation also relies on the call overwriting
// what the previous slot left there.
TEST(PingConfigurationTest, SweptSlotsUseFixedRatesUnlessAskedToSweep) {
  tPingProcessing processing;
  tSonarPingConfiguration current, next;
  current.LowerLimit = 40.0f;
  processing.NextConfiguration(7, current, 20.0f, 0, nullptr, 0, nullptr, 0, false, next);
  EXPECT_EQ(next.SampleRate, 167410);
  EXPECT_EQ(next.WideBand, 1);
  processing.NextConfiguration(9, current, 20.0f, 0, nullptr, 0, nullptr, 0, false, next);
  EXPECT_EQ(next.SampleRate, 50000);
  EXPECT_EQ(next.GainBoost, 0);
  // Asked to sweep, slot 7 begins at the band's lower end, so the earlier call with its fixed rate
  // did not advance the sweep. Slot 1 stays at 50000 even with the flag set.
  current.Sweep = 1;
  processing.NextConfiguration(7, current, 20.0f, 0, nullptr, 0, nullptr, 0, false, next);
  EXPECT_EQ(next.SampleRate, 130000);
  processing.NextConfiguration(1, current, 20.0f, 0, nullptr, 0, nullptr, 0, false, next);
  EXPECT_EQ(next.SampleRate, 50000);
  // Slots 9 and 1 share the rate 50000 but differ in boost, so the boost cannot be derived from
  // the rate alone.
  EXPECT_EQ(next.GainBoost, 1);
}

TEST(PingConfigurationTest, IntervalShortensWithConfidenceAndJittersWhenAsked) {
  tPingProcessing processing;
  // A constant in place of the random source makes the jitter predictable.
  processing.SetRandom([] { return 1000003; });
  tSonarPingConfiguration current, next;
  current.LowerLimit = 40.0f;
  current.BaseInterval = 30;
  processing.NextConfiguration(0, current, 20.0f, 0, nullptr, 0, nullptr, 0, false, next);
  EXPECT_EQ(next.PingRate, 170);  // max(4e, 170) at no confidence
  // The fourth argument is the confidence: at 42 the interval comes down to BaseInterval, 30.
  processing.NextConfiguration(0, current, 20.0f, 42, nullptr, 0, nullptr, 0, false, next);
  EXPECT_EQ(next.PingRate, 30);
  current.Jitter = 1;
  processing.NextConfiguration(0, current, 20.0f, 42, nullptr, 0, nullptr, 0, false, next);
  // The remainder is 3, so the interval is 33.
  EXPECT_EQ(next.PingRate, 30 + 1000003 % 16);
  processing.NextConfiguration(0, current, 20.0f, 0, nullptr, 0, nullptr, 0, false, next);
  // Without confidence the jitter's span grows with the interval: 170 / 8 is 21 in whole numbers,
  // plus 6 makes 27. The remainder is 4, so the interval is 174.
  EXPECT_EQ(next.PingRate, 170 + 1000003 % (170 / 8 + 6));
}

// Gain and GainLevel both drop when the depth goes from 20 to 0 with everything else equal, so the
// depth alone causes the change.
TEST(PingConfigurationTest, FixedGainFollowsTheCurveHalvedNearTheSurface) {
  tPingProcessing processing;
  tSonarPingConfiguration current, next;
  current.LowerLimit = 40.0f;
  processing.NextConfiguration(0, current, 20.0f, 0, nullptr, 0, nullptr, 0, false, next);
  EXPECT_EQ(next.Gain, 3900);
  EXPECT_EQ(next.GainLevel, 75);
  processing.NextConfiguration(0, current, 0.0f, 0, nullptr, 0, nullptr, 0, false, next);
  EXPECT_EQ(next.Gain, 800);
  EXPECT_EQ(next.GainLevel, 50);
}

TEST(RawSpectrumTest, APureToneGivesItsBin) {
  // 256 samples of a tone in bin 40 of 128: 40 x 180 / 128 degrees.
  std::vector<uint8_t> samples(512);
  for (int32_t i = 0; i < 256; ++i) {
    // Forty whole cycles fit into the 256 samples, so the tone falls on one bin and does not
    // spread to its neighbours.
    const int16_t v = int16_t(8000.0 * std::sin(kTwoPi * 40.0 * i / 256.0));
    samples[size_t(2 * i)] = uint8_t(v);
    // The low byte comes first. Going through uint16_t keeps the bit pattern of negative samples,
    // so the shift brings in no sign bits.
    samples[size_t(2 * i + 1)] = uint8_t(uint16_t(v) >> 8);
  }
  const tSpectrum s = RawSampleSpectrum(samples.data(), 256, 0, 10.8f, true);
  EXPECT_EQ(s.PeakBin, 40);
  // The 128 bins span 180 degrees, so bin 40 lies at 56.25.
  EXPECT_FLOAT_EQ(s.PeakAngle, 40.0f * 180.0f / 128.0f);
  EXPECT_GT(s.PeakLevel, s.MeanLevel);
  // Flat weights: the peak is the tone's amplitude x n / 2 x 1024 over 1024.
  const tSpectrum flat = RawSampleSpectrum(samples.data(), 256, 0, 10.8f, false);
  // That is 20 x log10(1024000), about 120.2; the tolerance leaves room for samples cut to whole
  // numbers.
  EXPECT_NEAR(flat.PeakLevel, 20.0f * std::log10(8000.0f * 128.0f), 0.2f);
}

// The hold is kept by the caller and changed by each call, so the steps build on one another and
// cannot be reordered: 0 becomes 100, then 100 - 400 = -300.
TEST(RingingHoldTest, RulesInOrder) {
  std::vector<uint8_t> column(400, 10);
  column[0] = 100;
  int32_t hold = 0;
  // Quiet below the start, the first cell far above the largest: +100.
  EXPECT_EQ(UpdateRingingHold(hold, column.data(), 400, 300, 100.0f), 100);
  // Ringing: cells near the first one's level early in the column: -400.
  for (int32_t i = 100; i < 120; ++i) column[size_t(i)] = 99;
  EXPECT_EQ(UpdateRingingHold(hold, column.data(), 400, 300, 100.0f), -300);
  // The bound holds the kept value, the answer is the one before it.
  hold = -39800;
  // The column still rings, so another 400 is taken off: -39800 - 400 = -40200 is answered, while
  // the stored value stops at -40000.
  EXPECT_EQ(UpdateRingingHold(hold, column.data(), 400, 300, 100.0f), -40200);
  EXPECT_EQ(hold, -40000);
}

// Adds nothing to the base; it only gives these tests a suite name of their own.
class PingProcessingTest : public LiveSonarTest {};

TEST_F(PingProcessingTest, TheChannelIsHeldWithinZeroToSix) {
  std::vector<uint8_t> cells(1920, 5), depthCells(2000, 5), raw(512, 0), imaging(1920, 5);
  // Values on both sides of the range and inside it: -3 becomes 0, 4 stays, 9 and 1000 become 6.
  for (int32_t channel : {-3, 0, 4, 6, 9, 1000}) {
    tReceivedSonarInformation sonar;
    sonar.UpperLimit = 0.0f;
    sonar.LowerLimit = 40.0f;
    sonar.RangeExtent = 60.0f;
    sonar.Cells = tRangeCellArray::Over(cells.data(), 1920);
    sonar.Cells2 = tRangeCellArray::Over(depthCells.data(), 2000);
    sonar.Cells3 = tRangeCellArray::Over(raw.data(), 512);
    tReceivedStructureInformation structure;
    structure.Cells = tRangeCellArray::Over(imaging.data(), 1920);
    tPingRecord record;
    record.Configuration.Channel = channel;
    record.Configuration.Frequency = 200000;
    // The record only points to these two locals, so they must live until ProcessPing has
    // returned.
    record.Sonar = &sonar;
    record.Structure = &structure;
    tSonarPingConfiguration next;
    EXPECT_TRUE(master->Processing().ProcessPing(record, next, true, true));
    EXPECT_EQ(next.Channel, std::clamp(channel, 0, 6)) << channel;
  }
}

TEST_F(PingProcessingTest, AStoppedModuleSkipsTheDepthFinderAndGivesNoColumn) {
  scene.Depth = 20.0f;
  // Enough pings for the finder to settle on the scene's depth; the assertion after the loop stops
  // the test if it has not.
  for (int32_t ping = 0; ping < 30; ++ping) Ping(ping);
  ASSERT_TRUE(Primary().DepthValid);
  const int32_t pings = Primary().Finder.PingCount();
  tSonarChartSettings chart;
  tPackageSonar().ReadSetting7(0, chart);
  // Scrolling has to be off in the stored settings before the server class change below, because
  // that is when the master is made to reconsider whether the module stops.
  chart.ScrollChart = false;
  tPackageSonar().WriteSetting7(0, chart, false);
  master->ServerClassChanged(kSonarServerConventional);  // as the package tells it
  // Read after the stop, so that a column produced on the way there is not counted against the
  // five pings that follow.
  const int32_t sequence = Sonar().ColumnBuffer(0).SequenceNumber;
  for (int32_t ping = 30; ping < 35; ++ping) Ping(ping);
  // The pings still reach the master, but the finder's count stands where it was before the stop.
  EXPECT_EQ(Primary().Finder.PingCount(), pings);
  EXPECT_TRUE(Primary().DepthValid);  // the last depth and flag are kept
  EXPECT_EQ(Sonar().ColumnBuffer(0).SequenceNumber, sequence);
  // The stop is also passed to the module, as the STOP_SNR flag in the settings the master asks
  // for.
  EXPECT_EQ(master->WorkingSettings().STOP_SNR, 1);
}

}  // namespace
