// The factory test page: the steps each model runs, one window per call and
// the wrap after the special modes page, card detection paused only around
// the sonar step, the known test state written at every open, and the
// built steps handing over to each other with EXIT.

#include <gtest/gtest.h>

#include "FactoryTestFixture.h"
#include "alarms/PackageAudio.h"
#include "alarms/SoundOptions.h"
#include "diagnostics/WndSoftwareInfo.h"
#include "diagnostics/WndSpecialModes.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "sonar/PackageSonar.h"

namespace {

using FactoryTestSequenceTest = FactoryTestPageTest;

// Opening the page runs the first step, and each RunNextTest call after it runs one more, so a
// list of n steps takes one open and n - 1 calls. The last call then checks the wrap back to step
// 0.
TEST_F(FactoryTestSequenceTest, EachModelRunsTheStepsItsFlagsAllow) {
  struct tCase {
    const char* Model;  // sonar, size class, chart
    std::vector<int16_t> Steps;
  };
  // Read across the rows, step 3 goes with sonar, step 6 with a size class above 0 and step 7 with
  // a chart. KappilVyd, with size class 1 alone, gets 6 but neither 3 nor 7.
  const tCase cases[] = {
      {"Velto-5m-HD", {0, 1, 2, 4, 5, 7, 8, 9}},       // none, 0, chart
      {"KappilVyd", {0, 1, 2, 4, 5, 6, 8, 9}},         // none, 1, none
      {"FennikColorS", {0, 1, 2, 3, 4, 5, 8, 9}},      // sonar, 0, none
      {"Quillonex7", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // sonar, 2, chart
  };
  // The recording builders return an empty window, yet the page counts such a step as opened. A
  // step is passed over for having no builder, not for returning no window.
  RecordEveryStep();
  for (const tCase& c : cases) {
    ResetProductForTest(c.Model);
    // The record is static and SetUp clears it once per test, so without this the steps of the
    // previous model would stay in front.
    Opened().clear();
    tRef<tWndTestPage> page = NewPage();
    page->HandleCommand(kCommandOpen, 0, 0);
    for (size_t i = 1; i < c.Steps.size(); ++i) page->RunNextTest();
    EXPECT_EQ(StepsOf(Opened()), c.Steps) << c.Model;
    // After the special modes page the sequence starts again.
    page->RunNextTest();
    EXPECT_EQ(Opened().back().Step, 0) << c.Model;
  }
}

TEST_F(FactoryTestSequenceTest, CardDetectionPausesOnlyWhileTheSonarTestRuns) {
  RecordEveryStep();
  tRef<tWndTestPage> page = NewPage();
  page->HandleCommand(kCommandOpen, 0, 0);
  // The fixture's model has sonar, so the open and four calls give steps 0 to 4, one beyond the
  // sonar step.
  for (int32_t i = 0; i < 4; ++i) page->RunNextTest();
  // The flag is read inside the builder. Detection must therefore be paused before step 3 is built
  // and resumed before step 4 is built.
  EXPECT_EQ(Opened(), (std::vector<tOpenedStep>{{0, false}, {1, false}, {2, false}, {3, true}, {4, false}}));
  EXPECT_EQ(GetFlashStore().PollingSuspended, 0);
}

TEST_F(FactoryTestSequenceTest, StepsWithoutAWindowAreSkippedAndNoneOpensNothing) {
  for (int16_t step = 0; step < kFactoryTestStepCount; ++step) SetFactoryTestBuilder(step, nullptr);
  tRef<tWndTestPage> page = NewPage();
  // With no builder at all the search must end by itself: LastStep stays -1 because nothing
  // opened, and Step is back at 0 after a single round.
  page->RunNextTest();
  EXPECT_EQ(page->LastStep, -1);
  EXPECT_EQ(page->Step, 0) << "one round and no more";

  SetFactoryTestBuilder(kStepSoftwareInfo, [](tWndTestPage& page) {
    Opened().push_back({page.LastStep, false});
    return tRef<tWindow>();
  });
  // The first call passes the empty steps 0 to 7 and opens 8. The second passes 9, wraps and comes
  // to 8 again.
  page->RunNextTest();
  page->RunNextTest();
  EXPECT_EQ(StepsOf(Opened()), (std::vector<int16_t>{8, 8}));
}

// The three steps built so far, handed on by their own EXIT: the display
// test, the software information, the special modes, then the display test
// again.
TEST_F(FactoryTestSequenceTest, TheBuiltStepsHandOverWithExit) {
  // Only these three: an earlier test's tear-down installs every real step.
  for (int16_t step = 0; step < kFactoryTestStepCount; ++step) SetFactoryTestBuilder(step, nullptr);
  SetFactoryTestBuilder(kStepDisplayTest, [](tWndTestPage& page) {
    // Keeping a reference here lets the test reach the window and send it keys, and the size of
    // the list tells how many steps were built.
    Windows().push_back(tRef<tWindow>(NewChildWindow<tWndDisplayTest>(page)));
    return Windows().back();
  });
  SetFactoryTestBuilder(kStepSoftwareInfo, [](tWndTestPage& page) {
    Windows().push_back(tRef<tWindow>(NewChildWindow<tWndSoftwareInfo>(page)));
    return Windows().back();
  });
  SetFactoryTestBuilder(kStepSpecialModes, [](tWndTestPage& page) {
    Windows().push_back(tRef<tWindow>(NewChildWindow<tWndSpecialModes>(page)));
    return Windows().back();
  });
  tRef<tWndTestPage> page = NewPage();
  page->HandleCommand(kCommandOpen, 0, 0);
  ASSERT_EQ(Windows().size(), 1u);
  auto* display = dynamic_cast<tWndDisplayTest*>(Windows()[0].Get());
  ASSERT_NE(display, nullptr);
  EXPECT_TRUE(display->InSequence);
  EXPECT_EQ(display->Pattern, 3);
  EXPECT_EQ(display->Parent, page.Get());

  display->OnExitKey(true);
  EXPECT_EQ(Windows().size(), 1u) << "tests act on the release";
  display->OnExitKey(false);
  ASSERT_EQ(Windows().size(), 2u);
  ASSERT_NE(dynamic_cast<tWndSoftwareInfo*>(Windows()[1].Get()), nullptr);
  // MENU leaves the software page open, while the release of PAGES moves on just as EXIT does.
  Windows()[1]->OnMenuKey(false);
  EXPECT_EQ(Windows().size(), 2u);
  Windows()[1]->OnPagesKey(true);
  Windows()[1]->OnPagesKey(false);
  ASSERT_EQ(Windows().size(), 3u);
  ASSERT_NE(dynamic_cast<tWndSpecialModes*>(Windows()[2].Get()), nullptr);
  Windows()[2]->OnExitKey(false);
  ASSERT_EQ(Windows().size(), 4u);
  EXPECT_NE(dynamic_cast<tWndDisplayTest*>(Windows()[3].Get()), nullptr);
  EXPECT_EQ(page->LastStep, 0);
  // The windows are closed while their parent page still exists. The list itself is cleared in
  // TearDown, after the local page reference has gone.
  for (tRef<tWindow>& window : Windows()) window->Close();
}

// Every open writes the known state again over whatever was changed.
TEST_F(FactoryTestSequenceTest, OpeningWritesTheTestStateEveryTime) {
  // No real step window is built, so the settings checked below are written by the page's own
  // opening.
  RecordEveryStep();
  tPackageSonar sonar;
  tPackageAudio audio;
  // Most values here differ from those the opening writes. The second level 77, the third test
  // value 0xAB and imaging channel 4 are markers for what it must leave alone.
  auto disturb = [&] {
    tSoundOptions sound;
    audio.LoadSoundOptions(sound);
    sound.KeySounds = false;
    sound.ToneStyle = 2;
    sound.VolumeLevel = 10;
    sound.SecondLevel = 77;
    audio.SaveSoundOptions(sound);
    tSonarChartSettings chart;
    chart.LowerLimit = 33.0f;
    chart.LastFlag = true;
    sonar.WriteSetting7(0, chart, false);
    tSonarTestOptions test;
    for (uint8_t& b : test.Bytes) b = 0xAB;
    sonar.WriteSetting16(test);
    tSonarChannelSelection channels;
    channels.Imaging.PrimaryChannel = 4;
    sonar.WriteSetting5(0, channels, false);
    tSonarPaletteChoice palettes{9, 9, 9, 9};
    sonar.WriteSetting12(0, palettes, false);
    tSonarInstallationSettings installation{2.5f, 7, 1.5f};
    tPackageEventGenerator().SaveSonarInstallation(installation);
    tUnitOptions units = GetDefaultUnitOptions(true);
    SaveUnitOptions(units);
  };
  // The second round disturbs the settings again and opens a new page, so a state written just
  // once per run would fail here.
  for (int32_t round = 0; round < 2; ++round) {
    disturb();
    tRef<tWndTestPage> page = NewPage();
    page->HandleCommand(kCommandOpen, 0, 0);

    tSoundOptions sound;
    audio.LoadSoundOptions(sound);
    EXPECT_TRUE(sound.KeySounds);
    EXPECT_TRUE(sound.AlarmSounds);
    EXPECT_EQ(sound.ToneStyle, 0);
    EXPECT_EQ(sound.VolumeLevel, 1024);
    EXPECT_EQ(sound.SecondLevel, 77) << "the second level is kept";

    tSonarChartSettings chart;
    sonar.ReadSetting7(0, chart);
    EXPECT_EQ(chart, (tSonarChartSettings{false, 8, 0.0f, 120.0f, false, 0.0f, true}));
    tSonarTestOptions test;
    sonar.ReadSetting16(test);
    // All bytes were 0xAB, so the zeros show the first two values being written and the third
    // shows the write stopping short of it.
    EXPECT_EQ(test.FirstValue(), 0);
    EXPECT_EQ(test.SecondValue(), 0);
    EXPECT_EQ(test.ThirdValue(), 0xAB) << "byte 6 is kept";
    tSonarChannelSelection channels;
    sonar.ReadSetting5(0, channels);
    EXPECT_EQ(channels.Conventional, (tSonarChannelBlock{false, 0, 1, false, false, false}));
    EXPECT_FALSE(channels.Imaging.AutoRange);
    EXPECT_EQ(channels.Imaging.PrimaryChannel, 4);
    tSonarPaletteChoice palettes;
    sonar.ReadSetting12(0, palettes);
    EXPECT_EQ(palettes, (tSonarPaletteChoice{3, 3, 4, 4}));
    tSonarInstallationSettings installation;
    tPackageEventGenerator().LoadSonarInstallation(installation);
    EXPECT_EQ(installation.KeelOffset, 0.0f);
    EXPECT_EQ(installation.SpeedCalibration, 0);
    EXPECT_EQ(installation.TemperatureOffset, 0.0f);
    tUnitOptions units;
    LoadUnitOptions(units);
    // The disturbed units came from the default set for true, so matching the set for false shows
    // that they were replaced.
    const tUnitOptions plain = GetDefaultUnitOptions(false);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(units.S[i], plain.S[i]) << i;
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(units.V[i], plain.V[i]) << i;
  }
}

}  // namespace
