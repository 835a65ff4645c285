// The menu line: captions, the keys by line kind, pop-up lines reporting to
// their owner, the lines' availability and the value labels.

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>

#include "GroupTestSupport.h"
#include "TreePaths.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "graphics/PackageGraphics.h"
#include "groups/MenuAvailability.h"
#include "groups/MenuServer.h"
#include "groups/WndMenuItem.h"
#include "kernel/CriticalSection.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/UnitOptions.h"
#include "windows/Button.h"
#include "windows/DropDown.h"
#include "windows/Label.h"
#include "windows/Slider.h"

namespace {

// The owner of a pop-up menu: records the choice and the menu depth then.
class tPopupOwner : public tWindow {
public:
  using tWindow::tWindow;
  // The depth is taken inside the call because the order matters: read after the key handler
  // returned, it could not tell whether the menu closed before or after the report.
  void OnMenuCommand(int32_t item, int32_t action) override {
    Item = item;
    Action = action;
    DepthThen = tMenuServer::GetDepth();
  }
  // Gives a slider the range 0 to 10 and the value 5, so a step either way has room and shows as 4
  // or 6. Other controls fail the cast and stay as they are.
  void OnControlHook7(tRef<tControl> control, int32_t index) override {
    if (auto* slider = dynamic_cast<tSlider*>(control.Get())) {
      slider->SetRange(0, 10);
      slider->SetValue(5);
    }
  }
  // -1 means that no report came; 0 would not do for the depth, since it is the value expected
  // once the pop-up has closed.
  int32_t Item = -1, Action = -1, DepthThen = -1;
};

class MenuLineTest : public GroupManagerTest {
protected:
  void SetUp() override {
    GroupManagerTest::SetUp();
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    tMenuServer::ResetForTest();
    tMenuServer::OpenMenu(2);
    // The second menu makes the depth 2, which the tests count from: one step back gives 1, two
    // give 0.
    tMenuServer::OpenMenu(15);
  }
  // Undoes SetUp in reverse, the menus before the base fixture they were opened on.
  void TearDown() override {
    tMenuServer::ResetForTest();
    GroupManagerTest::TearDown();
  }

  // The record keeps a pointer to its id pair, so the pairs live in a deque: push_back there
  // leaves earlier elements in place, while a growing vector would move them and leave the older
  // records' pointers dangling.
  tWindowCreationRecord Record(int32_t group, int32_t id) {
    pairs_.push_back({group, id});
    tWindowCreationRecord record;
    record.ResourceId = &pairs_.back();
    record.X = 2;
    record.Y = 34;
    record.Width = 250;
    record.Height = 32;
    record.WindowLock = &lock_;
    return record;
  }
  // A line built and opened as the menu window does.
  tRef<tWndMenuItem> Line(int32_t id) {
    tRef<tWndMenuItem> line = tRef<tWndMenuItem>::New(Record(4, id));
    line->HandleCommand(kCommandOpen, 0, 0);
    return line;
  }
  // A full key stroke. The release command is the press command plus one, and tests that need just
  // one half send it themselves.
  static void Press(tWndMenuItem& line, int32_t pressCommand) {
    line.HandleCommand(pressCommand, 0, 0);
    line.HandleCommand(pressCommand + 1, 0, 0);
  }
  // Loads the stored record anew on each call, so a check sees what the line has saved and not an
  // earlier copy.
  static tNavigationAlarmSettings NavigationAlarms() {
    tNavigationAlarmSettings record;
    tPackageEventGenerator().LoadNavigationAlarms(record);
    return record;
  }
  static tString Phrase(int32_t id) { return tString(GetPhrase(id, 0)); }

  // The pop-up's item records: a kind per index.
  tPopupMenuItem Items[4] = {
      {61, 62, 1, 0, 0, 0}, {61, 62, 4, 0, 0, 0}, {61, 62, 1, 0, 0, 0}, {61, 62, 6, 0, 0, 0}};

private:
  tCriticalSection lock_{4702, "ComponentServer"};
  std::deque<tInt32Pair> pairs_;
};

TEST_F(MenuLineTest, KindsZeroAndSevenShowAnEllipsisAndEmptyRecordsNothing) {
  EXPECT_EQ(Line(5)->Caption, Phrase(979) + tString("..."));     // kind 0
  EXPECT_EQ(Line(2022)->Caption, Phrase(710) + tString("..."));  // kind 7
  EXPECT_EQ(Line(2021)->Caption, Phrase(61));                    // kind 2
  EXPECT_EQ(Line(3)->Caption, Phrase(1092));                     // kind 3
  EXPECT_EQ(Line(54)->Caption.Length(), 0);
  // Guards the checks above: with no phrases loaded both sides of the comparisons would be equally
  // empty and the test would pass for nothing.
  EXPECT_NE(Phrase(979).Length(), 0);
}

TEST_F(MenuLineTest, RightOnTheArrivalAlarmTogglesTheBoxAndTheStoredFlag) {
  // The toggles below are counted from on, so a different stored start would turn every later
  // expectation round.
  ASSERT_TRUE(NavigationAlarms().ArrivalOn);
  tRef<tWndMenuItem> line = Line(2021);
  ASSERT_TRUE(line->CheckBox);
  EXPECT_EQ(line->CheckBox->Ticked, 1);
  line->HandleCommand(kCommandRightPress, 0, 0);  // the press does nothing
  EXPECT_TRUE(NavigationAlarms().ArrivalOn);
  line->HandleCommand(kCommandRightPress + 1, 0, 0);
  EXPECT_EQ(line->CheckBox->Ticked, 0);
  EXPECT_FALSE(NavigationAlarms().ArrivalOn);
  Press(*line, kCommandEnterPress);  // ENTER toggles as well
  EXPECT_EQ(line->CheckBox->Ticked, 1);
  EXPECT_TRUE(NavigationAlarms().ArrivalOn);
}

TEST_F(MenuLineTest, OnKindNineOnlyTheActionChangesTheState) {
  tRef<tWndMenuItem> line = Line(2021);
  // The kind is changed after opening, when the check box has already been built for the line's
  // own kind. From here the key runs the action, which changes the stored flag, and the box
  // catches up in OnOptionsChanged.
  line->Kind = kLineCheckBoxByAction;
  line->HandleCommand(kCommandRightPress + 1, 0, 0);
  EXPECT_FALSE(NavigationAlarms().ArrivalOn);
  EXPECT_EQ(line->CheckBox->Ticked, 1);  // until the options change
  line->OnOptionsChanged();
  EXPECT_EQ(line->CheckBox->Ticked, 0);
}

TEST_F(MenuLineTest, RightOpensAListAndASecondRightClosesItAndRunsTheAction) {
  tRef<tWndMenuItem> line = Line(45);
  ASSERT_TRUE(line->List);
  // With three entries there is room to step down from the first or second one; the checks for
  // before + 1 rely on the choice not being the last.
  ASSERT_EQ(line->List->GetItemCount(), 3);
  // An action that shows when it ran.
  line->Action = &tWndMenuItem::ToggleArrivalAlarm;
  // The first release just opens the list. The arrival flag is still on afterwards, which shows
  // that the action has not run.
  line->HandleCommand(kCommandRightPress + 1, 0, 0);
  EXPECT_EQ(line->List->Editing, 1);
  EXPECT_EQ(tMenuServer::IsEditing(), 1);
  EXPECT_TRUE(NavigationAlarms().ArrivalOn);
  const int16_t before = line->List->GetSelectedIndex();
  Press(*line, kCommandDownPress);  // the open list moves
  EXPECT_EQ(line->List->GetSelectedIndex(), before + 1);
  // The second release closes the list and runs the action, here turning the arrival flag from on
  // to off.
  line->HandleCommand(kCommandRightPress + 1, 0, 0);
  EXPECT_EQ(line->List->Editing, 0);
  EXPECT_EQ(tMenuServer::IsEditing(), 0);
  EXPECT_FALSE(NavigationAlarms().ArrivalOn);
  EXPECT_EQ(line->List->GetSelectedIndex(), before + 1) << "closing with RIGHT keeps the choice";
  // ENTER closes with the choice too; EXIT on an open list closes it
  // without the action and puts the value back.
  line->HandleCommand(kCommandRightPress + 1, 0, 0);
  // Moves back from before + 1 to before; ENTER then keeps that entry and runs the action again,
  // turning the flag back on.
  Press(*line, kCommandUpPress);
  Press(*line, kCommandEnterPress);
  EXPECT_EQ(line->List->GetSelectedIndex(), before);
  EXPECT_TRUE(NavigationAlarms().ArrivalOn) << "ENTER ran the action";
  line->HandleCommand(kCommandRightPress + 1, 0, 0);
  Press(*line, kCommandDownPress);
  // The depth stays 2 afterwards: while a list is open EXIT closes the list and not the menu.
  line->HandleCommand(kCommandExitPress + 1, 0, 0);
  EXPECT_EQ(line->List->GetSelectedIndex(), before);
  EXPECT_EQ(line->List->Editing, 0);
  EXPECT_EQ(tMenuServer::GetDepth(), 2);
  EXPECT_TRUE(NavigationAlarms().ArrivalOn) << "EXIT ran no action";
}

TEST_F(MenuLineTest, SinglePressesMoveAnOpenListOneEntryEachAndOnlyAHeldKeySpeedsUp) {
  tRef<tWndMenuItem> line = Line(45);
  ASSERT_TRUE(line->List);
  // The line's own three entries are too few for this test, which goes as far as entry 15, so they
  // are replaced by thirty.
  line->List->Clear();
  for (int32_t i = 0; i < 30; ++i) line->List->AddItem(tString(int16_t(i), false), tString());
  line->List->SelectItem(0);
  line->HandleCommand(kCommandRightPress + 1, 0, 0);
  ASSERT_EQ(line->List->Editing, 1);
  // Eight taps go past the five presses after which a held key speeds up. If the count survived a
  // release, the sixth tap would land on 7 instead of 6.
  for (int16_t tap = 1; tap <= 8; ++tap) {
    Press(*line, kCommandDownPress);
    EXPECT_EQ(line->List->GetSelectedIndex(), tap) << "tap " << tap;
  }
  for (int16_t tap = 1; tap <= 3; ++tap) {
    Press(*line, kCommandUpPress);
    EXPECT_EQ(line->List->GetSelectedIndex(), 8 - tap) << "up tap " << tap;
  }
  // Held: the press and its repeats, then one release. Five presses move
  // one entry each, every further one a step more.
  line->List->SelectItem(0);
  // The steps are 1 five times, then 2, 3 and 4: from 5 the choice goes to 7, 10 and 14.
  const int16_t held[] = {1, 2, 3, 4, 5, 7, 10, 14};
  for (int16_t want : held) {
    line->HandleCommand(kCommandDownPress, 0, 0);
    EXPECT_EQ(line->List->GetSelectedIndex(), want);
  }
  line->HandleCommand(kCommandDownPress + 1, 0, 0);
  EXPECT_EQ(line->List->GetSelectedIndex(), 14) << "the release moves nothing";
  // A fresh press steps by one again, 14 to 15; had the hold gone on, the step would have been 5
  // and the choice 19.
  Press(*line, kCommandDownPress);
  EXPECT_EQ(line->List->GetSelectedIndex(), 15) << "the release ended the hold";
  EXPECT_EQ(tMenuServer::IsEditing(), 1);
}

TEST_F(MenuLineTest, AnEmptyListIsNeverOpened) {
  tRef<tWndMenuItem> line = Line(45);
  // Emptied after the line was opened, so the list control exists and just its lack of entries
  // keeps the key from starting an edit.
  line->List->Clear();
  line->HandleCommand(kCommandRightPress + 1, 0, 0);
  EXPECT_EQ(tMenuServer::IsEditing(), 0);
}

TEST_F(MenuLineTest, LeftAndExitGoBackOneLevel) {
  tRef<tWndMenuItem> line = Line(2021);
  // LEFT acts on the press and EXIT on the release, so one command of each is enough: the depth
  // goes from 2 to 1 and then to 0.
  line->HandleCommand(kCommandLeftPress, 0, 0);
  EXPECT_EQ(tMenuServer::GetDepth(), 1);
  line->HandleCommand(kCommandExitPress + 1, 0, 0);
  EXPECT_EQ(tMenuServer::GetDepth(), 0);
}

TEST_F(MenuLineTest, MenuOnTheContextMenuWithTheNoteOpensTheMainMenu) {
  tMenuServer::ResetForTest();
  // Menu 0 alone gives depth 1. With the note set, MENU puts menu 1 in its place and the depth
  // stays 1, so the top menu has to be checked as well.
  tMenuServer::OpenMenu(0);
  tRef<tWndMenuItem> line = Line(2021);
  tMenuServer::SetContextText(1, tString());
  line->HandleCommand(kCommandMenuPress + 1, 0, 0);
  EXPECT_EQ(tMenuServer::GetDepth(), 1);
  EXPECT_EQ(tMenuServer::GetTopMenu(), 1);
  tMenuServer::SetContextText(0, tString());
  // With the note cleared and menu 1 on top, the same key closes the menu instead of opening
  // another.
  line->HandleCommand(kCommandMenuPress + 1, 0, 0);
  EXPECT_EQ(tMenuServer::GetDepth(), 0);
}

TEST_F(MenuLineTest, EnterOnPopupLine5002ReportsTwoAndSixAfterThePopupClosed) {
  tRef<tPopupOwner> owner = tRef<tPopupOwner>::New(Record(1, 7));
  tMenuServer::ResetForTest();
  tMenuServer::SetPopupOwner(Items, tRef<tWindow>(owner));
  tMenuServer::OpenMenu(20);
  tRef<tWndMenuItem> line = Line(5002);
  EXPECT_EQ(line->Caption, Phrase(61));
  // The press alone is enough; no release is sent before the report is checked.
  line->HandleCommand(kCommandEnterPress, 0, 0);
  EXPECT_EQ(owner->Item, 2);
  EXPECT_EQ(owner->Action, 6);
  EXPECT_EQ(owner->DepthThen, 0);
  // Closing the pop-up also lets go of the owner, so a later menu cannot report to it.
  EXPECT_FALSE(tMenuServer::PopupOwner());
}

TEST_F(MenuLineTest, APopupSliderEditsWithTheSideArrowsAndLeavesEditingUpOrDown) {
  tRef<tPopupOwner> owner = tRef<tPopupOwner>::New(Record(1, 7));
  tMenuServer::SetPopupOwner(Items, tRef<tWindow>(owner));
  tRef<tWndMenuItem> line = Line(5001);
  ASSERT_TRUE(line->Slider);
  // On a slider LEFT changes the value, 5 to 4, and starts editing, where on a check box line it
  // goes back a menu level.
  line->HandleCommand(kCommandLeftPress, 0, 0);
  EXPECT_EQ(line->Slider->Value, 4);
  EXPECT_EQ(tMenuServer::IsEditing(), 1);
  // Two presses without a release move two steps, 4 to 5 to 6.
  line->HandleCommand(kCommandRightPress, 0, 0);
  line->HandleCommand(kCommandRightPress, 0, 0);
  EXPECT_EQ(line->Slider->Value, 6);
  EXPECT_EQ(owner->Action, 3);  // a pop-up slider reports each step
  line->HandleCommand(kCommandUpPress, 0, 0);
  EXPECT_EQ(tMenuServer::IsEditing(), 0);
}

TEST_F(MenuLineTest, APopupLineWithoutAnOwnerBuildsNoControl) {
  tMenuServer::SetPopupOwner(Items, tRef<tWindow>());
  tRef<tWndMenuItem> line = Line(5001);
  EXPECT_FALSE(line->Slider);
  EXPECT_FALSE(line->Control);
}

TEST_F(MenuLineTest, ValueLabelsShowTheDistanceAndDepthInTheChosenUnits) {
  tUnitOptions units;
  // Loaded first so that saving changes just the two selectors below and keeps the other units.
  // The alarm records are handled the same way.
  LoadUnitOptions(units);
  units.S[kShortDistanceSelector] = 2;  // small distance: metres
  units.S[kDepthSelector] = 1;          // depth: fathoms
  SaveUnitOptions(units);
  tNavigationAlarmSettings alarms;
  tPackageEventGenerator events;
  events.LoadNavigationAlarms(alarms);
  // 0.1 nautical miles are 185.2 metres, shown as 185 without decimals.
  alarms.ArrivalRadius = 0.1;
  events.SaveNavigationAlarms(alarms);
  tSonarAlarmSettings sonar;
  events.LoadSonarAlarms(sonar);
  // 12 feet are 2 fathoms at six feet each, shown with one decimal as 2.0.
  sonar.ShallowDepth = 12.0f;
  events.SaveSonarAlarms(sonar);

  // Built after the settings are saved, since the label already holds its text once the line has
  // been opened.
  tRef<tWndMenuItem> arrival = Line(2022);
  ASSERT_TRUE(arrival->ValueLabel);
  EXPECT_EQ(arrival->ValueLabel->Caption, tString("185") + Phrase(148));
  EXPECT_EQ(arrival->RefillOnChange, 1);
  tRef<tWndMenuItem> shallow = Line(10331);
  ASSERT_TRUE(shallow->ValueLabel);
  EXPECT_EQ(shallow->ValueLabel->Caption, tString("2.0") + Phrase(176));
}

TEST_F(MenuLineTest, AvailabilityFollowsTheModelRowAndTheSettings) {
  // One model and its settings, with line ids that must be available and ids that must not. Ids in
  // neither list are not checked.
  struct tCase {
    const char* Name;
    tMenuAvailabilityInputs In;
    std::vector<int32_t> Shown, Hidden;
  };
  tMenuAvailabilityInputs chartOnly;
  chartOnly.Chart = true;
  tMenuAvailabilityInputs sonarOnly;
  sonarOnly.Sonar = true;
  sonarOnly.SonarChannels = 1;
  tMenuAvailabilityInputs both = chartOnly;
  both.Sonar = true;
  both.SonarChannels = 2;
  both.TransducerCapabilities = 2;
  tMenuAvailabilityInputs advanced = both;
  // Differs from the previous inputs in this one flag, which swaps lines: 45 is shown without it
  // and hidden with it, while 46 goes the other way.
  advanced.Advanced = true;
  tMenuAvailabilityInputs headingMagnetic = chartOnly;
  headingMagnetic.HeadingReference = 1;
  const tCase cases[] = {
      {"chart only",
       chartOnly,
       {2001, 2065, 10300, 10303, 45, 40},
       {10301, 10343, 46, 2018, 39, 54, 2031, 2038}},
      {"sonar only", sonarOnly, {10301, 10343, 45, 39, 55}, {2001, 2065, 6, 44, 10303, 10335, 10309, 54}},
      {"both", both, {2001, 10301, 10303, 10309, 39, 54}, {46, 2061, 47}},
      {"advanced", advanced, {46, 52, 2018, 2030, 2061, 47, 50}, {45, 10336}},
      {"heading magnetic", headingMagnetic, {2031}, {}},
  };
  for (const tCase& c : cases) {
    // Adds the row's name to a failure message; the ids streamed below tell which line of the row
    // was wrong.
    SCOPED_TRACE(c.Name);
    for (int32_t id : c.Shown) EXPECT_TRUE(IsMenuLineAvailable(id, c.In)) << id;
    for (int32_t id : c.Hidden) EXPECT_FALSE(IsMenuLineAvailable(id, c.In)) << id;
  }
}

}  // namespace
