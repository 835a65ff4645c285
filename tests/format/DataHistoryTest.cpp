/*
 * Checks tLogDataList, a ring of samples for one item that also keeps the minimum, maximum and
 * average of the valid ones. Samples arrive either directly through AddSample or through Poll,
 * which reads the live value once the interval has passed on the test clock. The constructor takes
 * the interval in milliseconds, the item type and whether the item is an angle. Samples are stored
 * raw; unit conversions are applied when they are read.
 */
#include "format/DataHistory.h"

#include <gtest/gtest.h>

#include "storage/values/DataValueFixture.h"

namespace {

using DataHistoryTest = DataValueTest;

TEST_F(DataHistoryTest, TheRingKeepsTheLast300Samples) {
  tLogDataList history(1000, 33, false);
  // Adds 0 to 300, one more than fits, so the 0 is pushed out. The statistics follow the ring: the
  // minimum becomes 1 and the average (1 + 300) / 2 = 150.5.
  for (int32_t i = 0; i < 301; ++i) history.AddSample(static_cast<float>(i), true);
  EXPECT_EQ(history.GetCount(), 300);
  float sample = -1.0f;
  EXPECT_EQ(history.GetSample(0, sample), 1);
  EXPECT_EQ(sample, 1.0f);  // the second sample added
  EXPECT_EQ(history.GetSample(299, sample), 1);
  EXPECT_EQ(sample, 300.0f);
  // A marker value: an index outside the ring returns 0 and leaves the output as it was.
  sample = -1.0f;
  EXPECT_EQ(history.GetSample(300, sample), 0);
  EXPECT_EQ(sample, -1.0f);
  EXPECT_EQ(history.GetSample(-1, sample), 0);
  EXPECT_EQ(history.GetMin(), 1.0f);
  EXPECT_EQ(history.GetMax(), 300.0f);
  EXPECT_FLOAT_EQ(history.GetAverage(), 150.5f);
  EXPECT_EQ(history.GetUnwrappedSample(0, sample), 0);  // not an angle

  history.Clear();
  EXPECT_EQ(history.GetCount(), 0);
  EXPECT_EQ(history.GetMax(), 300.0f);  // the statistics wait for the next sample
}

TEST_F(DataHistoryTest, StatisticsSkipInvalidSamples) {
  tLogDataList history(1000, 33, false);
  // With no valid sample at all the statistics read 0, not 5 or 7.
  history.AddSample(5.0f, false);
  history.AddSample(7.0f, false);
  EXPECT_EQ(history.GetMin(), 0.0f);
  EXPECT_EQ(history.GetMax(), 0.0f);
  EXPECT_EQ(history.GetAverage(), 0.0f);
  history.AddSample(-2.0f, true);
  history.AddSample(4.0f, true);
  EXPECT_EQ(history.GetMin(), -2.0f);
  EXPECT_EQ(history.GetMax(), 4.0f);
  // (-2 + 4) / 2 = 1: the divisor counts the valid samples, not all four.
  EXPECT_EQ(history.GetAverage(), 1.0f);
  float sample = 0.0f;
  // Unlike a bad index, an invalid sample is still written to the output; the return value is what
  // marks it as invalid.
  EXPECT_EQ(history.GetSample(0, sample), 0);
  EXPECT_EQ(sample, 5.0f);
}

TEST_F(DataHistoryTest, AnglesAreUnwrappedAcrossPi) {
  tLogDataList history(1000, 5, true);
  history.AddSample(3.0f, true);
  history.AddSample(-3.0f, true);
  history.AddSample(0.0f, false);
  float sample = 0.0f;
  EXPECT_EQ(history.GetUnwrappedSample(0, sample), 1);
  EXPECT_FLOAT_EQ(sample, 3.0f);
  EXPECT_EQ(history.GetUnwrappedSample(1, sample), 1);
  // -3 + 2π = 3.2831853, a step of 0.28 from 3 instead of a jump of -6. The minimum and maximum
  // below use these unwrapped values.
  EXPECT_FLOAT_EQ(sample, 3.2831855f);
  EXPECT_EQ(history.GetUnwrappedSample(2, sample), 0);
  EXPECT_FLOAT_EQ(history.GetMax(), 3.2831855f);
  EXPECT_FLOAT_EQ(history.GetMin(), 3.0f);
  EXPECT_EQ(history.GetSample(1, sample), 1);
  EXPECT_FLOAT_EQ(sample, -3.0f);  // the raw samples stay as they came
}

TEST_F(DataHistoryTest, ConversionsOnTheWayOut) {
  tLogDataList history(1000, 31, false);
  history.AddSample(100.0f, true);
  history.SetFahrenheit();
  float sample = 0.0f;
  history.GetSample(0, sample);
  EXPECT_FLOAT_EQ(sample, 212.0f);
  EXPECT_FLOAT_EQ(history.GetMax(), 212.0f);
  // The scale replaces the Fahrenheit conversion and does not add to it: 100 × 0.5 = 50, where
  // scaling the converted value would give 106.
  history.SetScale(0.5f);
  history.GetSample(0, sample);
  EXPECT_FLOAT_EQ(sample, 50.0f);
  EXPECT_FLOAT_EQ(history.GetAverage(), 50.0f);
}

TEST_F(DataHistoryTest, PollSamplesOnceTheIntervalHasPassed) {
  WithCore([](tEventGeneratorCore& core) { core.DistanceLog = 42.0; });
  tLogDataList history(2000, 33, false);
  history.AddSample(1.0f, true);
  TestClockNow = 1400;  // 1400 + 500 is not above 0 + 2000
  // Poll returns true even when it is too early to take a sample, so its result does not say that
  // one was added.
  EXPECT_TRUE(history.Poll(33));
  EXPECT_EQ(history.GetCount(), 1);

  TestClockNow = 1600;  // up to 500 ms early still samples; a new type empties the ring first
  // 1600 + 500 = 2100 is past 2000, so a sample is taken. The count stays 1 because the sample of
  // type 33 was dropped first.
  EXPECT_TRUE(history.Poll(20));
  ASSERT_EQ(history.GetCount(), 1);
  float sample = 0.0f;
  EXPECT_EQ(history.GetSample(0, sample), 1);
  EXPECT_EQ(sample, 42.0f);  // the calculated odometer, in internal units

  // The last sample was at 1600, so the next is due above 3600: 3000 + 500 falls short, and 3200 +
  // 500 = 3700 below is enough.
  TestClockNow = 3000;
  history.Poll(20);
  EXPECT_EQ(history.GetCount(), 1);
  TestClockNow = 3200;
  history.Poll(33);  // depth with no source: an invalid sample
  ASSERT_EQ(history.GetCount(), 1);
  EXPECT_EQ(history.GetSample(0, sample), 0);
}

TEST_F(DataHistoryTest, PollKeepsSamplingAcrossTheClockWrap) {
  tLogDataList history(1000, 20, false);
  TestClockNow = 0xFFFFFF00u;
  history.Poll(20);
  EXPECT_EQ(history.GetCount(), 1);
  // In 32 bits the clock reads 744 here. The unsigned difference is still 1000, whereas comparing
  // the raw times would make the new one look earlier and stall the sampling.
  TestClockNow = 0xFFFFFF00u + 1000u;  // wrapped past 0
  history.Poll(20);
  EXPECT_EQ(history.GetCount(), 2);
}

}  // namespace
