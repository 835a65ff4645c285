/*
 * Checks the arithmetic and lookup tables behind the sonar set-up pages by plain calls, without a
 * window, a store or a card. Limits and slider values are taken both ways, from the stored feet to
 * what is shown and back, because the pages store what they show and a lossy step would drift. The
 * remaining tests pin the text of the recording time left, which log names are accepted and how
 * they become paths, and the order in which transducer ids are offered. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/UnitFactors.h"
#include "sonar/SonarRecords.h"
#include "sonarpages/SonarSetupMath.h"
#include "sonarpages/WndPickTransducerGraphically.h"

namespace {

std::string Utf8(const tString& text) { return std::string(text.ToUtf8().Get()); }

TEST(SonarLimitsMathTest, DefaultRecordShowsZeroToFiftyFeet) {
  const tSonarChartSettings record;
  const tShownSonarLimits shown = ShownSonarLimits(record, 1.0, 0.0, 5, 3000);
  EXPECT_EQ(shown.Upper, 0);
  EXPECT_EQ(shown.Lower, 50);
  // Metres: 50 ft is 15.24 m, shown as 15.
  const tShownSonarLimits metres = ShownSonarLimits(record, SonarDepthFactor(2), 0.0, 2, 300);
  EXPECT_EQ(metres.Lower, 15);
  EXPECT_EQ(MinimumSonarSpan(2), 2);
}

TEST(SonarLimitsMathTest, ApplyChecksSpanAndMaximum) {
  struct tCase {
    int16_t Upper, Lower, MinimumSpan, Maximum;
    double Offset, Factor;
    eSonarLimitsCheck Expected;
  };
  const tCase cases[] = {
      {10, 13, 5, 3000, 0.0, 1.0, eSonarLimitsCheck::kSpanTooSmall},
      {0, 3000, 5, 3000, 0.0, 1.0, eSonarLimitsCheck::kApply},
      {0, 3001, 5, 3000, 0.0, 1.0, eSonarLimitsCheck::kBeyondMaximum},
      {0, 50, 5, 3000, 0.0, 1.0, eSonarLimitsCheck::kUnchanged},
      {0, 1, 2, 300, 0.0, kMetresPerFoot, eSonarLimitsCheck::kSpanTooSmall},
      {0, 2, 2, 300, 0.0, kMetresPerFoot, eSonarLimitsCheck::kApply},
      // A limit above the offset is raised to it, then the offset comes off.
      {0, 52, 5, 3000, 2.0, 1.0, eSonarLimitsCheck::kUnchanged},
  };
  for (const tCase& c : cases) {
    // A fresh record for each case, so kUnchanged means equal to the default limits, shown as 0 to
    // 50 feet. In the last row both limits are measured against the offset of 2: 0 is raised to 2
    // and becomes 0, 52 becomes 50, which is the default again.
    tSonarChartSettings record;
    float lower480 = 0.0f;
    EXPECT_EQ(
        ApplySonarLimits(c.Upper, c.Lower, c.Offset, c.Factor, c.MinimumSpan, c.Maximum, record, lower480),
        c.Expected)
        << c.Upper << ".." << c.Lower;
  }
  tSonarChartSettings record;
  float lower480 = 0.0f;
  ASSERT_EQ(ApplySonarLimits(10, 110, 0.0, 1.0, 5, 3000, record, lower480), eSonarLimitsCheck::kApply);
  EXPECT_FLOAT_EQ(record.UpperLimit, 10.0f);
  // The shown span covers 471 of 480 rows, so 100 feet grow to 101.91 and lower480 is 111.91. The
  // record holds twice that span below the upper limit: 10 + 203.82 = 213.82. Showing it again
  // halves the span and takes 471/480 of it, which gives back 110.
  EXPECT_NEAR(lower480, 10.0f + 100.0f * 480.0f / 471.0f, 1e-3);
  EXPECT_NEAR(record.LowerLimit, 10.0f + 2.0f * (lower480 - 10.0f), 1e-3);
  // Shown again, the same limits come back.
  const tShownSonarLimits shown = ShownSonarLimits(record, 1.0, 0.0, 5, 3000);
  EXPECT_EQ(shown.Upper, 10);
  EXPECT_EQ(shown.Lower, 110);
}

TEST(SonarInstallationMathTest, SlidersFollowTheUnits) {
  EXPECT_EQ(DepthOffsetSliderValue(-0.5f, false), -6);
  tString feet;
  int32_t inches = 0;
  DepthOffsetFeetInches(-0.5f, feet, inches);
  // The sign travels in the feet text because the inches come back positive: -0.5 feet is "-0" and
  // 6, which a plain integer zero could not express.
  EXPECT_EQ(Utf8(feet), "-0");
  EXPECT_EQ(inches, 6);
  DepthOffsetFeetInches(1.25f, feet, inches);
  EXPECT_EQ(Utf8(feet), "1");
  EXPECT_EQ(inches, 3);
  EXPECT_EQ(DepthOffsetSliderLimit(true), 300);
  EXPECT_EQ(DepthOffsetSliderLimit(false), 120);
  // Metric steps are hundredths of a metre. One foot is 30.48 of them and the slider holds 30, so
  // the way back gives 30 / 30.48 = 0.984 feet and not 1.
  EXPECT_NEAR(DepthOffsetFromSlider(DepthOffsetSliderValue(1.0f, true), true), 30.0 / 30.48, 1e-5);
  EXPECT_EQ(TemperatureSliderLimit(0), 100);
  EXPECT_EQ(TemperatureSliderLimit(1), 55);
  EXPECT_EQ(TemperatureSliderLimit(2), 55);
  EXPECT_NEAR(TemperatureOffsetFromSlider(10, 1), 1.8f, 1e-5);
  EXPECT_EQ(TemperatureSliderValue(1.8f, 1), 10);
  // A stored offset shows the step it was stored from: opening the window
  // stores what the sliders show, so a step lost here would shrink the
  // offset at every opening.
  for (bool metres : {false, true})
    for (int16_t v = int16_t(-DepthOffsetSliderLimit(metres)); v <= DepthOffsetSliderLimit(metres); ++v)
      ASSERT_EQ(DepthOffsetSliderValue(DepthOffsetFromSlider(v, metres), metres), v) << metres;
  for (int32_t unit = 0; unit < 3; ++unit)
    for (int16_t v = int16_t(-TemperatureSliderLimit(unit)); v <= TemperatureSliderLimit(unit); ++v)
      ASSERT_EQ(TemperatureSliderValue(TemperatureOffsetFromSlider(v, unit), unit), v) << unit;
  // The live speed's number follows the same selector as its unit name.
  EXPECT_NEAR(KnotsToSpeedUnit(10.0, 2), 18.52, 1e-9);
  EXPECT_NEAR(KnotsToSpeedUnit(10.0, 0), 11.5077944802, 1e-9);
}

TEST(SonarLogMathTest, TimeLeftText) {
  EXPECT_EQ(Utf8(FormatSonarTimeLeft(0)), "0:00:00");
  EXPECT_EQ(Utf8(FormatSonarTimeLeft(3 * 3600 + 7 * 60 + 5)), "3:07:05");
  EXPECT_EQ(Utf8(FormatSonarTimeLeft(30 * 3600)), "30:00:00");  // days count as hours
  EXPECT_EQ(Utf8(FormatSonarTimeLeft(100 * 3600)), "99:99:99");
  // Beyond 32 bits of free space.
  const int64_t free = int64_t(8) << 30;
  // 8589934592 / 60000 is 143165 whole seconds: 39 hours take 140400, 46 minutes take 2760 and 5
  // seconds remain. The cast to 64 bits has to come before the shift, or the shift would overflow
  // a 32-bit int.
  EXPECT_EQ(Utf8(FormatSonarTimeLeft(free / 60000)), "39:46:05");
}

TEST(SonarLogMathTest, NamesStayInTheCardFolder) {
  struct tCase {
    const char* Name;
    bool Accepted;
  };
  const tCase cases[] = {{"Chart [1].sl2", true},
                         {"a/b.sl2", false},
                         {"a\\b.sl2", false},
                         {"..sl2", false},
                         {"../x", false},
                         {"", false},
                         {"123456789012345678901234567890", true},
                         {"Chart 12_14_2026 12:16:11 AM [0].sl2", true}};
  for (const tCase& c : cases) EXPECT_EQ(IsAcceptableSonarLogName(tString(c.Name)), c.Accepted) << c.Name;
  EXPECT_EQ(Utf8(SonarLogPath(tString("D:\\"), tString("Reef"))), "D:\\Reef.sl2");
  EXPECT_EQ(Utf8(SonarLogPath(tString("D:\\"), tString("Reef.SL2"))), "D:\\Reef.SL2");
  EXPECT_EQ(Utf8(SonarLogPath(tString("D:"), tString("Reef"))), "D:\\Reef.sl2");
}

TEST(TransducerPickerTableTest, ModelOrderOffersEveryIdButSix) {
  bool seen[42] = {};
  for (int32_t id : TransducerModelOrder) {
    // Must stop the test here, since the id indexes the 42 flags on the next lines. Together with
    // the duplicate check, the final loop proves that the table holds the ids 0 to 41 once each,
    // without 6.
    ASSERT_TRUE(id >= 0 && id < 42);
    EXPECT_FALSE(seen[id]) << id;
    seen[id] = true;
  }
  for (int32_t id = 0; id < 42; ++id) EXPECT_EQ(seen[id], id != 6) << id;
  EXPECT_EQ(TransducerModelOrder[1], 26);
  EXPECT_EQ(TransducerModelOrder[2], 27);
  EXPECT_EQ(kPicturedTransducers[0].Id, 27);
}

}  // namespace
