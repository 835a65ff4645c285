// Demo mode: the tour on the injected tick, the pause after a key and the
// restart, entering and leaving with the user data they delete, and the
// demo sonar chart.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "NavigationFixture.h"
#include "SonarLogFixture.h"
#include "events/DemoMode.h"
#include "groups/KeyServer.h"
#include "kernel/UnitFactors.h"
#include "n2k/Vekt2kSimulator.h"
#include "plotter/MapSettings.h"
#include "plotter/PackagePlotter.h"
#include "plotter/PlotterOptions.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/log/SonarLogReplay.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/PackageFlash.h"

namespace {

int FactoryResets = 0;
void CountFactoryReset(bool) { ++FactoryResets; }

class DemoModeTest : public NavigationTest {
protected:
  void SetUp() override {
    NavigationTest::SetUp();
    FactoryResets = 0;
    SetFactoryResetHook(&CountFactoryReset);
    GetKeyServer().TakeKeyPressed();
  }
  void TearDown() override {
    SetFactoryResetHook(nullptr);
    NavigationTest::TearDown();
  }
  // One demo step: the countdown ran out on this tick.
  void Step() {
    Nav().DemoCountdown = 0;
    RunTicks(1);
  }
  // The {group, window} and page openings posted to the group manager since
  // the last call.
  struct tPosted {
    std::vector<int32_t> Pages;
    int32_t SlideViewers = 0;
  };
  tPosted Posted() {
    tPosted posted;
    for (const tMessageRef& message : Take(*groupManager)) {
      if (message->number == kMsgGMOpenGroup)
        posted.Pages.push_back(MessageAs<tMsgGMOpenGroup>(message)->Mode);
      if (message->number == kMsgGMOpenWindow) {
        const auto* open = MessageAs<tMsgGMOpenWindow>(message);
        posted.SlideViewers += open->Group == kSlideViewerGroup && open->WindowId == kSlideViewerId;
      }
    }
    return posted;
  }
  static int16_t Count(int32_t (tInterfaceDataStorage::*count)(int16_t&)) {
    int16_t n = 0;
    (tInterfaceDataStorage().*count)(n);
    return n;
  }
};

TEST_F(DemoModeTest, TheTourRunsFromRowOneAndShowsRowZeroAfterAFullWrap) {
  Generator().DemoModeFlag = 1;
  Take(*groupManager);
  std::vector<int32_t> indexes;
  for (int32_t i = 0; i < kDemoTourRows + 1; ++i) {
    Step();
    indexes.push_back(Nav().DemoTourIndex);
    const tDemoTourRow& row = kDemoTour[Nav().DemoTourIndex];
    const tPosted posted = Posted();
    SCOPED_TRACE(Nav().DemoTourIndex);
    EXPECT_EQ(posted.Pages, std::vector<int32_t>{row.Page});
    EXPECT_EQ(posted.SlideViewers, row.Slide[0] != '\0' ? 1 : 0);
    if (row.Slide[0] != '\0') {
      EXPECT_EQ(Nav().DemoSlide, tString(row.Slide));
    }
    tMapSettings view;
    ASSERT_TRUE(GetMapSettings(0, view));
    EXPECT_DOUBLE_EQ(view.range, row.RangeMiles * kMetresPerStatuteMile);
    EXPECT_EQ(view.cursorActive, row.Page == 2);
    EXPECT_EQ(view.cursorPosition, (tMercatorPoint{row.CentreY, row.CentreX}));
    tPlotterOptions32 options;
    tPackagePlotter().ReadOptions32(0, options);
    EXPECT_EQ(options.chartOption3, row.PlotterOption);
  }
  std::vector<int32_t> expected;
  for (int32_t i = 1; i < kDemoTourRows; ++i) expected.push_back(i);
  expected.push_back(0);
  expected.push_back(1);
  EXPECT_EQ(indexes, expected);
}

// The vessel sails the demo sonar log's track, at the lake: while a row
// shows the harbour chart, the track is moved to the harbour (a cursor box
// read 1168 mi from the vessel to the harbour), and back after it.
TEST_F(DemoModeTest, TheVesselIsAtTheHarbourWhileTheHarbourChartShows) {
  Generator().DemoModeFlag = 1;
  int32_t harbourRows = 0;
  for (int32_t i = 0; i < kDemoTourRows; ++i) {
    Step();
    const tDemoTourRow& row = kDemoTour[Nav().DemoTourIndex];
    SCOPED_TRACE(Nav().DemoTourIndex);
    const bool harbour = row.Page == 2;
    EXPECT_EQ(IsHarbourRow(row.CentreY, row.CentreX), harbour);
    EXPECT_EQ(Sonar().Replay().IsTrackMoved(), harbour);
    harbourRows += harbour;
  }
  EXPECT_EQ(harbourRows, 6);
  // Leaving demo mode at a harbour row takes the vessel back.
  while (!IsHarbourRow(kDemoTour[Nav().DemoTourIndex].CentreY, kDemoTour[Nav().DemoTourIndex].CentreX))
    Step();
  ASSERT_TRUE(Sonar().Replay().IsTrackMoved());
  Generator().SetDemoMode(false);
  EXPECT_FALSE(Sonar().Replay().IsTrackMoved());
}

TEST_F(DemoModeTest, EveryRowLiesAtAShownPlace) {
  for (const tDemoTourRow& row : kDemoTour) {
    EXPECT_NE(row.SubValue, 5);  // no row is ever skipped
    // Both places are well away from the poles (|northing| < 10,000 km).
    EXPECT_LT(std::abs(row.CentreY), 10000000);
  }
  EXPECT_EQ(kDemoTour[2].CentreY, kDemoTour[9].CentreY);
  EXPECT_EQ(kDemoTour[2].CentreX, kDemoTour[9].CentreX);
}

TEST_F(DemoModeTest, StepsComeEveryThousandTicksOnlyInDemoMode) {
  Nav().DemoCountdown = kDemoFirstCountdown;
  RunTicks(kDemoFirstCountdown + 1);
  EXPECT_EQ(Nav().DemoTourIndex, 0);  // not in demo mode
  Generator().DemoModeFlag = 1;
  Nav().DemoCountdown = 3;
  RunTicks(3);
  EXPECT_EQ(Nav().DemoTourIndex, 0);
  RunTicks(1);
  EXPECT_EQ(Nav().DemoTourIndex, 1);
  RunTicks(kDemoStepTicks - 1);
  EXPECT_EQ(Nav().DemoTourIndex, 1);
  RunTicks(1);
  EXPECT_EQ(Nav().DemoTourIndex, 2);
}

TEST_F(DemoModeTest, AKeyPausesTheTourForSixQuietStepsThenDemoModeStartsAgain) {
  Generator().DemoModeFlag = 1;
  Step();
  ASSERT_EQ(Nav().DemoTourIndex, 1);
  GetKeyServer().PublishKeyDown(3);
  Step();
  EXPECT_TRUE(Nav().DemoPaused);
  EXPECT_EQ(CountTrace("KeyWasPressed in demo mode tGPSKV"), 1);
  // Another key two steps later starts the count again.
  Step();
  Step();
  GetKeyServer().PublishKeyUp(3);
  Step();
  Take(*groupManager);
  for (int32_t i = 0; i < kDemoQuietSteps; ++i) {
    Step();
    EXPECT_TRUE(Nav().DemoPaused) << i;
  }
  EXPECT_EQ(Nav().DemoTourIndex, 1);
  EXPECT_EQ(FactoryResets, 0);
  Step();  // the sixth quiet step
  EXPECT_FALSE(Nav().DemoPaused);
  EXPECT_EQ(CountTrace("OPENING SLIDE VIEWER"), 1);
  EXPECT_EQ(FactoryResets, 1);
  EXPECT_EQ(Posted().SlideViewers, 1);
  EXPECT_EQ(Nav().DemoTourIndex, 1);  // the restart keeps the tour's place
  Step();
  EXPECT_EQ(Nav().DemoTourIndex, 2);
}

// The first start's demonstration question is answered Yes by a key (down,
// then up: the answer comes with the key going up), and the answer stores
// demo mode on and enters it; the stored flag may reach the tour before the
// entry is done. Either way that key is no key pressed in demo mode: the
// tour shows its next row at its next step instead of waiting six steps
// (30 s) on the page the question left.
TEST_F(DemoModeTest, TheKeyThatAnswersTheDemonstrationQuestionDoesNotPauseTheTour) {
  for (const bool stepBeforeTheEntry : {false, true}) {
    SCOPED_TRACE(stepBeforeTheEntry ? "a demo step between the stored flag and the entry"
                                    : "entered at once");
    Generator().DemoModeFlag = 0;
    Nav().DemoPaused = false;
    GetKeyServer().PublishKeyDown(kKeyEnter);
    GetKeyServer().PublishKeyUp(kKeyEnter);
    Generator().SetDemoMode(true);
    if (stepBeforeTheEntry) Step();
    Generator().EnterDemoMode();
    const int32_t shown = Nav().DemoTourIndex;
    Step();
    EXPECT_FALSE(Nav().DemoPaused);
    EXPECT_EQ(Nav().DemoTourIndex, (shown + 1) % kDemoTourRows);
    // A key pressed once the demonstration runs still pauses it.
    GetKeyServer().PublishKeyDown(kKeyEnter);
    Step();
    EXPECT_TRUE(Nav().DemoPaused);
  }
}

TEST_F(DemoModeTest, EnteringDeletesTheUserDataAndLeavingDeletesRoutesAndWaypoints) {
  auto makeUserData = [] {
    const int16_t a = AddWaypoint(25.7, -80.1, "A"), b = AddWaypoint(25.8, -80.2, "B");
    AddRoute({a, b});
    int16_t trail = -1;
    EXPECT_EQ(tInterfaceDataStorage().AddTrail(trail), 0);
  };
  makeUserData();
  Generator().EnterDemoMode();
  EXPECT_EQ(Generator().DemoModeFlag.load(), 1);
  EXPECT_EQ(Count(&tInterfaceDataStorage::GetWaypointCount), 0);
  EXPECT_EQ(Count(&tInterfaceDataStorage::GetRouteCount), 0);
  EXPECT_EQ(Count(&tInterfaceDataStorage::GetTrailCount), 0);
  EXPECT_EQ(FactoryResets, 1);
  EXPECT_TRUE(Vekt2kSimulatorSourceEnabled());

  makeUserData();
  int32_t id = 32;
  tInterfaceDataStorage().WriteObject(id, 0, tPackedOptions());
  tPackageSonar sonar;
  sonar.WriteSetting8(tSonarChartSource{true, 5, true});
  Generator().SetDemoMode(false);
  EXPECT_EQ(Generator().DemoModeFlag.load(), 0);
  EXPECT_EQ(Count(&tInterfaceDataStorage::GetWaypointCount), 0);
  EXPECT_EQ(Count(&tInterfaceDataStorage::GetRouteCount), 0);
  EXPECT_EQ(Count(&tInterfaceDataStorage::GetTrailCount), 1);  // trails stay
  EXPECT_EQ(FactoryResets, 2);
  tSonarChartSource source;
  sonar.ReadSetting8(source);
  EXPECT_FALSE(source.Replay);
  // The chart options were deleted and stored again at their defaults; the
  // layer flags were stored as they were.
  id = 32;
  tPackedOptions stored;
  ASSERT_EQ(tInterfaceDataStorage().ReadObject(id, 0, stored), 0);
  EXPECT_EQ(stored.Size(), 12);
  tPlotterOptions32 options;
  tPackagePlotter().ReadOptions32(0, options);
  EXPECT_EQ(options, tPlotterOptions32());
  id = 31;
  EXPECT_EQ(tInterfaceDataStorage().ReadObject(id, 0, stored), 0);
  // The chart window options are read and stored back as they were.
  id = 30;
  EXPECT_EQ(tInterfaceDataStorage().ReadObject(id, 0, stored), 0);
  EXPECT_EQ(stored.Size(), 24);

  // Leaving again while not in demo mode only stores the flag.
  makeUserData();
  Generator().SetDemoMode(false);
  EXPECT_EQ(Count(&tInterfaceDataStorage::GetWaypointCount), 2);
  EXPECT_EQ(FactoryResets, 2);
}

class DemoChartTest : public SonarLogTest {
protected:
  // The card goes out and comes back with these files.
  void CardWith(std::initializer_list<const char*> names) {
    std::filesystem::remove_all(card_);
    GetFlashStore().PingDevices();
    folder_.Folder("card");
    // A format-0 log of one 16-byte block, which the replay can open.
    std::string log(26, '\0');
    log[2] = 1;     // version
    log[4] = 0x10;  // block size
    for (const char* name : names) tFlashTestFolder::WriteFile(card_ + name, log);
    GetFlashStore().PingDevices();
  }
};

TEST_F(DemoChartTest, TheDemoChartIsFoundWhateverTheCaseOfItsName) {
  tPackageSonar sonar;
  tSonarChartSource before;
  sonar.ReadSetting8(before);
  CardWith({"Other Chart.blg"});
  EventGenerator().ChooseDemoSonarChart();
  tSonarChartSource source;
  sonar.ReadSetting8(source);
  EXPECT_EQ(source.Replay, before.Replay);  // no match: nothing changes

  CardWith({"Other Chart.blg", "DEMO Sonar CHART.blg"});
  EventGenerator().ChooseDemoSonarChart();
  sonar.ReadSetting8(source);
  EXPECT_TRUE(source.Replay);
  tFlashFileInfo info;
  ASSERT_EQ(tInterfaceFlash().GetFileInfoById(int32_t(source.ReplayFileId), info), 0);
  EXPECT_NE(std::string(info.Name.ToUtf8().Get()).find("DEMO Sonar CHART.blg"), std::string::npos);
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChartSettings chart;
  sonar.ReadSetting7(setup, chart);
  EXPECT_NEAR(chart.LowerLimit, chart.UpperLimit + 2.0f * (60.0f * 480.0f / 471.0f - chart.UpperLimit), 1e-3);
  EXPECT_FALSE(chart.AutoRange);
  EXPECT_FLOAT_EQ(chart.ChartSpeedFloat, 0.5f);
}

}  // namespace
