// The simulator keys window: UP and DOWN step the simulated speed, LEFT and
// RIGHT the course, in steps that grow while a key of the pair is held (its
// presses counted until a release); the window sits in the top-right
// corner and shows course and speed as the simulator has them.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GPSPageFixture.h"
#include "chartpages/GPSPageValues.h"
#include "chartpages/WndGPSSimulatorKeys.h"
#include "format/Units.h"
#include "gps/PackageGPS.h"
#include "graphics/FontServices.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/UnitFactors.h"
#include "support/Translations.h"
#include "windows/MaskEdit.h"

namespace {

class GPSSimulatorKeysTest : public GPSPageTest {
public:
  void SetUp() override {
    GPSPageTest::SetUp();
    tUnitOptions units;
    LoadUnitOptions(units);
    units.S[kDistanceSelector] = 1;  // knots
    SaveUnitOptions(units);
  }
  tRef<tWndGPSSimulatorKeys> Open() {
    tRef<tWndGPSSimulatorKeys> window = tRef<tWndGPSSimulatorKeys>::New(Record(kSimulatorKeysWindow));
    window->HandleCommand(kCommandOpen, 0, 0);
    return window;
  }
  static void Simulate(double knots, double degrees) {
    tPackageGPS gps;
    tSimulatorSettings settings;
    gps.ReadSimulatorSettings(settings);
    settings.Speed = knots;
    settings.Course = degrees * kRadiansPerDegree;
    settings.Simulate = true;
    settings.FreeRun = false;
    gps.WriteSimulatorSettings(settings);
  }
  static tSimulatorSettings Simulator() {
    tSimulatorSettings settings;
    tPackageGPS().ReadSimulatorSettings(settings);
    return settings;
  }
  // The shown values after each of n presses of a key without a release.
  static std::vector<int32_t> Presses(tWndGPSSimulatorKeys& window, int32_t press, int32_t n, bool speed) {
    std::vector<int32_t> shown;
    for (int32_t i = 0; i < n; ++i) {
      window.HandleCommand(press, 0, 0);
      shown.push_back(speed ? window.ShownSpeed() : window.ShownCourse());
    }
    return shown;
  }
};

TEST_F(GPSSimulatorKeysTest, HeldUpStepsTheSpeedByOnesThenTensAndStopsAt999) {
  Simulate(5.0, 0.0);
  tRef<tWndGPSSimulatorKeys> window = Open();
  EXPECT_EQ(Presses(*window, kCommandUpPress, 6, true), (std::vector<int32_t>{6, 7, 8, 9, 10, 20}));
  EXPECT_TRUE(Simulator().FreeRun) << "the user steers";
  EXPECT_DOUBLE_EQ(Simulator().Speed, 20.0);
  // Ten presses counted: 50 a press from 998 stops at 999.
  Simulate(998.0, 0.0);
  EXPECT_EQ(Presses(*window, kCommandUpPress, 5, true), (std::vector<int32_t>{999, 999, 999, 999, 999}));
  // A release starts the steps again at 1.
  window->HandleCommand(kCommandUpPress + 1, 0, 0);
  EXPECT_EQ(window->SpeedPresses, 0);
  Simulate(7.0, 0.0);
  EXPECT_EQ(Presses(*window, kCommandDownPress, 1, true), (std::vector<int32_t>{6}));
}

TEST_F(GPSSimulatorKeysTest, DownGoesToTheNextMultipleOfTheStepBelow) {
  struct {
    double from;
    int32_t shown;
  } const cases[] = {{23.0, 20}, {20.0, 10}, {0.0, 0}, {5.0, 0}};
  tRef<tWndGPSSimulatorKeys> window = Open();
  for (const auto& c : cases) {
    window->HandleCommand(kCommandDownPress + 1, 0, 0);
    Simulate(c.from, 0.0);
    // Five presses bring the step to 10; the sixth is measured.
    for (int32_t i = 0; i < 5; ++i) window->HandleCommand(kCommandDownPress, 0, 0);
    Simulate(c.from, 0.0);
    window->HandleCommand(kCommandDownPress, 0, 0);
    EXPECT_EQ(window->ShownSpeed(), c.shown) << c.from;
  }
  EXPECT_EQ(SpeedDown(23, 10), 20);
  EXPECT_EQ(SpeedUp(998, 50), 999);
}

TEST_F(GPSSimulatorKeysTest, TheCourseTurnsInGrowingStepsAndWraps) {
  Simulate(4.0, 100.0);
  tRef<tWndGPSSimulatorKeys> window = Open();
  EXPECT_EQ(Presses(*window, kCommandRightPress, 11, false),
            (std::vector<int32_t>{101, 102, 103, 104, 105, 107, 109, 111, 113, 115, 120}));
  window->HandleCommand(kCommandRightPress + 1, 0, 0);
  Simulate(4.0, 359.0);
  EXPECT_EQ(Presses(*window, kCommandRightPress, 1, false), (std::vector<int32_t>{0}));
  window->HandleCommand(kCommandRightPress + 1, 0, 0);
  Simulate(4.0, 0.0);
  EXPECT_EQ(Presses(*window, kCommandLeftPress, 1, false), (std::vector<int32_t>{359}));
  // LEFT and RIGHT share one count; UP and DOWN do not touch it.
  EXPECT_EQ(window->CoursePresses, 1);
  window->HandleCommand(kCommandUpPress + 1, 0, 0);
  EXPECT_EQ(window->CoursePresses, 1);
  window->HandleCommand(kCommandRightPress + 1, 0, 0);
  EXPECT_EQ(window->CoursePresses, 0);
}

TEST_F(GPSSimulatorKeysTest, ShowsCourseAndSpeedInTheUsersUnitsAndReference) {
  tUnitOptions units;
  LoadUnitOptions(units);
  units.S[kDistanceSelector] = 2;          // metric: km/h
  units.S[kHeadingReferenceSelector] = 1;  // magnetic
  units.VariationAutomatic = false;
  units.Variation = 10.0f;  // 10 degrees east
  SaveUnitOptions(units);
  Simulate(10.0, 5.0);
  tRef<tWndGPSSimulatorKeys> window = Open();
  EXPECT_EQ(window->ShownSpeed(), 19);    // 18.52
  EXPECT_EQ(window->ShownCourse(), 355);  // 5 true less 10 east
  // The window's place: the screen's top-right corner.
  EXPECT_EQ(window->X, 601);
  EXPECT_EQ(window->Y, 0);
  EXPECT_EQ(window->Right, 799);
  EXPECT_EQ(window->Bottom, 73);
  EXPECT_EQ(window->CoversScreen, 0);
  // The arrows stand beside the values' black fields, not on them (where
  // the black arrows vanished): the course's left and right arrows from 75
  // on, the speed's up and down arrows from 177 on.
  ASSERT_NE(window->Edit(tWndGPSSimulatorKeys::kCourse), nullptr);
  ASSERT_NE(window->Edit(tWndGPSSimulatorKeys::kSpeed), nullptr);
  EXPECT_LT(window->Edit(tWndGPSSimulatorKeys::kCourse)->X2, window->X + 75);
  EXPECT_LT(window->Edit(tWndGPSSimulatorKeys::kSpeed)->X2, window->X + 177);
  // No focus: the arrows are the window's own.
  EXPECT_EQ(window->Focus, -1);
  EXPECT_EQ(window->Navigation, nullptr);
  // UP on metric: 19 km/h becomes 20, stored back in knots.
  window->HandleCommand(kCommandUpPress, 0, 0);
  EXPECT_NEAR(Simulator().Speed, 20.0 / UnitsPerKnot(2), 1e-9);
}

class GPSSimulatorKeysLanguageTest : public GPSSimulatorKeysTest,
                                     public testing::WithParamInterface<tShippedLanguage> {};

// The captions stand whole above the values' fields, on one line in the
// font the window asks for (a caption wider than the field is wrapped, and
// its second line hides behind the value), in the terms a boat owner of the
// language reads: German's own
// captions were cut to their first letters ("Strec", "Gesch"), Spanish's
// course caption ran past its field, and a language without captions of
// its own showed English ones.
TEST_P(GPSSimulatorKeysLanguageTest, TheCaptionsShowWholeAboveTheirFields) {
  constexpr int32_t kCaptionFont = 7;
  const std::map<std::string, std::pair<const char*, const char*>> words{
      {"English", {"Track", "Speed"}},
      {"German", {"Kurs", "Fahrt"}},
      {"Spanish", {"Rbo.", "Vel."}},
      {"Greek", {"\u03a0\u03bf\u03c1.", "\u03a4\u03b1\u03c7."}}};
  UseShippedLanguage(GetParam());
  tFitReport report(GetParam());
  tWindowCreationRecord record = Record(kSimulatorKeysWindow);
  record.Language = GetParam().Index;
  tRef<tWndGPSSimulatorKeys> window = tRef<tWndGPSSimulatorKeys>::New(record);
  window->HandleCommand(kCommandOpen, 0, 0);
  const auto known = words.find(GetParam().Name);
  const bool english = GetParam().Index <= 1;
  const std::pair<int16_t, const char*> captions[] = {
      {tWndGPSSimulatorKeys::kCourse, known != words.end() ? known->second.first : nullptr},
      {tWndGPSSimulatorKeys::kSpeed, known != words.end() ? known->second.second : nullptr}};
  for (const auto& [index, expected] : captions) {
    const tNumberEdit* edit = window->Edit(index);
    ASSERT_NE(edit, nullptr);
    const std::string shown = ShownText(edit->Caption);
    if (expected) {
      EXPECT_EQ(shown, expected);
    }
    if (!english) {
      EXPECT_NE(shown, index == tWndGPSSimulatorKeys::kCourse ? "Track" : "Speed") << "English";
    }
    EXPECT_EQ(edit->FontId, kCaptionFont) << shown << ": fitted into a smaller font";
    EXPECT_EQ(shown.find('\n'), std::string::npos) << shown << ": wrapped";
    tShortPair size{};
    GetTextWidth(edit->FontId, edit->Caption, false, size);
    report.Check("the simulator keys window: the caption above a value", edit->Caption, size.first,
                 edit->Width - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Translations, GPSSimulatorKeysLanguageTest, testing::ValuesIn(ShippedLanguages()),
                         ShippedLanguageName);

}  // namespace
