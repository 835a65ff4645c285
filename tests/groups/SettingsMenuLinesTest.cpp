// The settings menus' lines as the menu window builds them: a unit list
// acting on its chosen entry once the list is closed, the advanced-mode tick
// and the system information line's box; the chart menu's course line and
// its way to the main menu.

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>

#include "GroupTestSupport.h"
#include "TreePaths.h"
#include "device/ModelTable.h"
#include "format/Units.h"
#include "groups/ChartSources.h"
#include "groups/GroupManagerMessages.h"
#include "groups/MenuServer.h"
#include "groups/WndMenuItem.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/UnitOptions.h"
#include "plotter/MapSettings.h"
#include "windows/DropDown.h"
#include "windows/PackageWindowFactory.h"

namespace {

class SettingsMenuLinesTest : public GroupManagerTest {
protected:
  void SetUp() override {
    GroupManagerTest::SetUp();
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    ResetProductForTest("Velto-5");
    tMenuServer::ResetForTest();
    tMenuServer::OpenMenu(1);
    tMenuServer::OpenMenu(18);
  }
  void TearDown() override {
    tMenuServer::ResetForTest();
    GroupManagerTest::TearDown();
  }

  tRef<tWndMenuItem> Line(int32_t id) {
    pairs_.push_back({4, id});
    tWindowCreationRecord record;
    record.ResourceId = &pairs_.back();
    record.X = 2;
    record.Y = 34;
    record.Width = 250;
    record.Height = 32;
    record.WindowLock = &lock_;
    tRef<tWndMenuItem> line = tRef<tWndMenuItem>::New(record);
    line->HandleCommand(kCommandOpen, 0, 0);
    return line;
  }

  // The options-changed notices posted to the group manager since the last
  // call.
  int32_t OptionsChangedNotices() {
    int32_t notices = 0;
    for (tMessageRef message; Mailbox.Receive(&message) == 0 && message; message = tMessageRef())
      notices += message->number == kMsgGMOptionsChanged;
    return notices;
  }

  std::deque<tInt32Pair> pairs_;
  tCriticalSection lock_{4702, "ComponentServer"};
};

TEST_F(SettingsMenuLinesTest, AUnitListActsOnItsChosenEntryOnceClosed) {
  tRef<tWndMenuItem> line = Line(46);
  ASSERT_TRUE(line->List);
  line->List->SelectItem(2);
  line->List->Editing = 1;
  line->ApplyUnitChoice46(0);
  tUnitOptions options;
  LoadUnitOptions(options);
  EXPECT_FALSE(options.SecondFlag);  // still open: the key was the list's
  line->List->Editing = 0;
  line->ApplyUnitChoice46(0);
  LoadUnitOptions(options);
  EXPECT_EQ(options.S[kDistanceSelector], 2);
  EXPECT_EQ(options.S[kShortDistanceSelector], 2);
  EXPECT_TRUE(options.SecondFlag);
}

// The chosen course line length reaches the chart window's options, which
// the chart page draws the line from.
TEST_F(SettingsMenuLinesTest, TheCourseLineListStoresTheChosenLength) {
  tRef<tWndMenuItem> line = Line(2034);
  ASSERT_TRUE(line->List);
  OptionsChangedNotices();
  struct tCase {
    int16_t entry;
    float length;
  } cases[] = {{4, 10.0f}, {7, 100.0f}, {0, 0.0f}, {1, 1.0f}};
  for (const tCase& c : cases) {
    line->List->SelectItem(c.entry);
    line->List->Editing = 1;
    line->ApplyChartWindowOption2034(0);
    tChartWindowOptions before;
    GetChartWindowOptions(0, before);
    line->List->Editing = 0;
    line->ApplyChartWindowOption2034(0);
    tChartWindowOptions options;
    GetChartWindowOptions(0, options);
    EXPECT_NE(before.cogExtension, c.length) << "still open: the key was the list's";
    EXPECT_EQ(options.cogExtension, c.length) << c.entry;
    EXPECT_EQ(options.flag12, 1);
  }
  // Each choice, and only a choice, tells the open pages to reload their
  // options.
  EXPECT_EQ(OptionsChangedNotices(), 4);
  // Built again, the line shows the stored length as its choice.
  tRef<tWndMenuItem> again = Line(2034);
  ASSERT_TRUE(again->List);
  EXPECT_EQ(again->List->GetSelectedIndex(), 1);
}

TEST_F(SettingsMenuLinesTest, ThePageMenusLastLineReplacesItWithTheMainMenu) {
  tMenuServer::ResetForTest();
  tMenuServer::OpenMenu(kContextMenuNumber);
  tMenuServer::OpenMenu(18);  // a sub-menu opened from the page's menu
  tRef<tWndMenuItem> line = Line(38);
  line->HandleCommand(kCommandEnterPress, 0, 0);
  line->HandleCommand(kCommandEnterPress + 1, 0, 0);
  EXPECT_EQ(tMenuServer::GetDepth(), 1);
  EXPECT_EQ(tMenuServer::GetTopMenu(), kMainMenuNumber);
}

TEST_F(SettingsMenuLinesTest, TheAdvancedLineTicksWithTheFlag) {
  tRef<tWndMenuItem> line = Line(42);
  EXPECT_FALSE(line->IsAdvancedModeOn());
  line->ToggleAdvancedMode(0);
  EXPECT_TRUE(line->IsAdvancedModeOn());
  tWindowFactorySettings settings;
  tPackageWindowFactory::LoadSettings(settings);
  EXPECT_EQ(settings.Flag0, 1);
}

TEST_F(SettingsMenuLinesTest, TheSystemInformationLineOpensTheBox) {
  tRef<tWndMenuItem> line = Line(1);
  const std::string text(line->BuildSystemInformationText().ToUtf8().Get());
  EXPECT_EQ(text.rfind("Velto-5\n", 0), 0u) << text;
  line->ShowSystemInformation(0);
  int32_t added = 0;
  for (;;) {
    tMessageRef message;
    if (Mailbox.Receive(&message) != 0 || !message) break;
    added += message->number == kMsgGMAddWindow;
  }
  EXPECT_EQ(added, 1);
}

// The chart source list's entries are known by their captions: each
// caption of the list names its own source (the two built-in captions the
// same one), any other text none.
TEST_F(SettingsMenuLinesTest, AChartSourceEntryIsKnownByItsCaption) {
  const struct {
    int32_t phrase;
    int16_t source;
  } cases[] = {{1211, kBuiltInCharts},
               {1436, kBuiltInCharts},
               {1212, kOrvaneNv2Charts},
               {1213, kMixedCardFirst},
               {1214, 6},
               {1215, kMixedCardLast},
               {1216, kOrvaneNv3Charts},
               {640, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(ChartSourceOfCaption(tString(GetPhrase(c.phrase, 0)), 0), c.source) << c.phrase;
  EXPECT_EQ(ChartSourceOfCaption(tString("Lake charts (old)"), 0), -1);
}

}  // namespace
