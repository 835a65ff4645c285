// The simulated ping parameters of each slot, the period rule and the rate
// stepper.

#include <algorithm>

#include "sonar/SonarChartFixture.h"
#include "sonar/log/SimulatedColumns.h"

namespace {

using SimulatedColumnsTest = SonarChartTest;

TEST_F(SimulatedColumnsTest, ARangeOf60AtDepth25GivesTheTablesRow) {
  WriteChart(0.0f, 60.0f);
  tSonarChartSettings chart;
  tPackageSonar().ReadSetting7(0, chart);
  chart.ChartSpeedFloat = 0.0f;  // level 2
  tPackageSonar().WriteSetting7(0, chart, false);
  Sonar().SetCurrentSlotForTest(3);  // the next slot is 0
  Sonar().SetSlotDepthForTest(0, 25.0f);
  Sonar().GenerateSimulatedColumn();
  const tSonarSlot slot = Sonar().SlotValues(0);
  EXPECT_EQ(Sonar().CurrentSlot(), 0);
  EXPECT_EQ(slot.SimValueA, 100);
  EXPECT_EQ(slot.SimCodeB, 12);
  EXPECT_FLOAT_EQ(slot.SimRange, 30.0f);
  EXPECT_EQ(slot.DepthBand, 3);
  EXPECT_EQ(slot.PingPeriod, 100);
  EXPECT_EQ(slot.SimValueB, 50);
}

TEST_F(SimulatedColumnsTest, TheChartSpeedFloatPicksTheLevelAndImagingSlotsUseLevelZero) {
  WriteChart(0.0f, 60.0f);
  const struct {
    float speed;
    int32_t slot;
    int32_t valueA;  // row 2 (key 30) at the level
  } cases[] = {
      {1.0f, 0, 60},    // level 0, raised to 1 outside page modes 3 and 4
      {-1.0f, 0, 250},  // level 4
      {0.5f, 0, 60},    // level 1
      {9.0f, 0, 100},   // outside -1..1: taken as 0, level 2
      {-1.0f, 2, 35},   // imaging slots: level 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    tSonarChartSettings chart;
    tPackageSonar().ReadSetting7(0, chart);
    chart.ChartSpeedFloat = c.speed;
    tPackageSonar().WriteSetting7(0, chart, false);
    Sonar().SetCurrentSlotForTest((c.slot + 3) % 4);
    Sonar().SetSlotDepthForTest(c.slot, 25.0f);
    Sonar().GenerateSimulatedColumn();
    EXPECT_EQ(Sonar().SlotValues(c.slot).SimValueA, c.valueA);
  }
}

// While a log records, the ping interval is held to what the log's frames
// at its rate cap allow; the log's date plays no part (taken as the frame
// count it raised the interval to days, and the time left to "99:99:99").
TEST_F(SimulatedColumnsTest, ALogRecordingHoldsThePingIntervalToItsRateCap) {
  WriteChart(0.0f, 60.0f);
  tSonarChartSettings chart;
  tPackageSonar().ReadSetting7(0, chart);
  chart.ChartSpeedFloat = 0.0f;  // level 2: 100 ms at depth 25
  tPackageSonar().WriteSetting7(0, chart, false);
  const int32_t speedSteps = 9 - chart.ChartSpeed;
  const struct {
    int32_t frameSize;
    int32_t interval;
  } cases[] = {
      {1970, 100},                                 // 1970 bytes at 60000 a second: 32 ms, below the table's
      {30000, 30000 * 1000 / 60000 / speedSteps},  // a frame of 30000 bytes needs 500 ms
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frameSize);
    tSonarLoggingOptions logging;
    logging.On = 1;
    logging.StartTime = 850521600;  // 2026-12-14
    logging.FrameSize = c.frameSize;
    logging.RateCap = 60000;
    tPackageSonar().SetLoggingOptions(logging);
    Sonar().SetCurrentSlotForTest(3);
    Sonar().SetSlotDepthForTest(0, 25.0f);
    Sonar().GenerateSimulatedColumn();
    EXPECT_EQ(Sonar().SlotValues(0).SimValueA, std::max(100, c.interval));
  }
  tPackageSonar().SetLoggingOptions(tSonarLoggingOptions());
}

TEST(SimulatedPingTableTest, BandsRowsAndThePeriodRule) {
  const struct {
    int32_t value, band;
  } bands[] = {{0, 0}, {10, 0}, {11, 1}, {25, 3}, {60, 3}, {61, 4}, {5000, 7}, {5001, 8}};
  for (const auto& b : bands) EXPECT_EQ(SimulatedDepthBand(b.value), b.band) << b.value;
  const struct {
    int32_t selector, band, channel, period, valueB, codeA;
  } rows[] = {
      {0, 0, 0, 25, 15, 0},    {1, 0, 0, 25, 15, 1}, {2, 0, 0, 25, 15, 2},  {3, 0, 0, 50, 25, 2},
      {4, 0, 0, 50, 25, 3},    {5, 0, 0, 50, 25, 3}, {0, 3, 0, 100, 50, 0}, {0, 4, 1, 400, 300, 0},
      {0, 8, 2, 1400, 700, 0}, {0, 2, 3, 30, 15, 0}, {0, 8, 4, 120, 60, 0},
  };
  for (const auto& r : rows) {
    const tSimulatedPingRow row = SimulatedPingRow(r.selector, r.band, r.channel);
    EXPECT_EQ(row.Period, r.period) << r.selector << " " << r.band << " " << r.channel;
    EXPECT_EQ(row.ValueB, r.valueB);
    EXPECT_EQ(row.CodeA, r.codeA);
  }
  int32_t period = 1000, valueB = 500;
  ApplySimulatedPeriodRule(50, period, valueB);  // 50 x 1000 / 1000 < 100
  EXPECT_EQ(period, 500);
  EXPECT_EQ(valueB, 250);
  period = 100;
  ApplySimulatedPeriodRule(50, period, valueB);  // 500 a second: kept
  EXPECT_EQ(period, 100);
}

TEST(StepRateTest, TheStepGrowsWhileTheDirectionHolds) {
  tStepRate rate;
  const struct {
    float x;
    int32_t value;
  } steps[] = {{0.1f, 199}, {0.1f, 197}, {0.1f, 194}, {0.25f, 194}, {0.1f, 192}, {0.5f, 193}, {0.5f, 195}};
  for (const auto& s : steps) EXPECT_EQ(rate.Step(s.x), s.value);
  for (int32_t i = 0; i < 200; ++i) rate.Step(0.9f);
  EXPECT_EQ(rate.Value(), 660);
  for (int32_t i = 0; i < 200; ++i) rate.Step(0.0f);
  EXPECT_EQ(rate.Value(), 100);
}

}  // namespace
