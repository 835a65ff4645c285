// The window base: command dispatch, opening, closing and the posts a window
// makes to the group manager.

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/CriticalSection.h"

namespace {

// Sends command numbers to probe windows, or calls their methods directly, and checks three
// things: the operations the probe recorded in Calls, the window's own flags, and the messages
// that reached the group manager's inbox. Commands enter through HandleCommand; closing,
// redrawing, key repeat and the flutter go out as posted messages. GoogleTest builds a new fixture
// for each test, so the inbox starts empty, but within one test its counts add up over all the
// windows made there. Make gives its windows the id 7 and the group the test asks for, since much
// of the behaviour depends on the group.
class WindowCommandTest : public ::testing::Test {
protected:
  tRef<tProbeWindow> Make(int32_t group, int16_t width = 100, int16_t height = 80) {
    id_ = tInt32Pair{group, 7};
    return tRef<tProbeWindow>::New(tProbeWindow::Record(id_, &lock_, width, height));
  }
  tInt32Pair id_;
  tCriticalSection lock_{4702, "ComponentServer"};
  tGroupManagerInbox inbox_;
};

TEST_F(WindowCommandTest, KeyCommandsReachTheirOperationWithThePressFlag) {
  tRef<tProbeWindow> window = Make(1);
  // Among the key commands an odd number is the press and the following even one the release. 50
  // and 51 stand alone and carry no press flag.
  const struct {
    int32_t Command;
    const char* Call;
  } cases[] = {{1, "Up+"},
               {2, "Up-"},
               {3, "Down+"},
               {4, "Down-"},
               {5, "Left+"},
               {6, "Left-"},
               {7, "Right+"},
               {8, "Right-"},
               {9, "Enter+"},
               {10, "Enter-"},
               {11, "Exit+"},
               {12, "Exit-"},
               {15, "Pages+"},
               {16, "Pages-"},
               {17, "Menu+"},
               {18, "Menu-"},
               {19, "Aux+"},
               {20, "Aux-"},
               {21, "ZoomIn+"},
               {22, "ZoomIn-"},
               {23, "ZoomOut+"},
               {24, "ZoomOut-"},
               {25, "Both+"},
               {26, "Both-"},
               {27, "Power+"},
               {28, "Power-"},
               {50, "ShowContextMenu"},
               {51, "OnOptionsChanged"}};
  for (const auto& c : cases) {
    window->Calls.clear();
    window->HandleCommand(c.Command, 0, 0);
    // Exactly one call must be recorded, and the assertion also stops the test before Calls[0] is
    // read from an empty list.
    ASSERT_EQ(window->Calls.size(), 1u) << c.Command;
    EXPECT_EQ(window->Calls[0], c.Call) << c.Command;
  }
  // ENTER answers what the operation answered.
  EXPECT_EQ(window->HandleCommand(9, 0, 0), 1);
}

// An unhandled command comes back as the return value, even one outside the range such as -1, and
// leaves neither a recorded call nor a message.
TEST_F(WindowCommandTest, TheWaypointKeyAndCommands29To40DoNothing) {
  tRef<tProbeWindow> window = Make(1);
  for (int32_t command : {13, 14, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 52, -1}) {
    EXPECT_EQ(window->HandleCommand(command, 0, 0), command);
    EXPECT_TRUE(window->Calls.empty()) << command;
  }
  EXPECT_TRUE(inbox_.Messages().empty());
}

// Preparation needs group 1, flag 0 still clear and one of the commands 42, 43, 45, 46 or 48. The
// flag has to be tested before the command sets it: 42 turns it to 1 itself, yet prepares when it
// was 0.
TEST_F(WindowCommandTest, PreparePaintRunsForDialogsNotYetDrawnAsFocused) {
  // {group, flag [0] before, command, PreparePaint expected}
  const struct {
    int32_t Group;
    uint8_t FocusedBefore;
    int32_t Command;
    bool Prepares;
  } cases[] = {
      {1, 0, 42, true},  {1, 1, 42, false}, {0, 0, 42, false}, {2, 0, 42, false},
      {1, 0, 43, true},  {1, 0, 45, true},  {1, 0, 46, true},  {1, 0, 48, true},
      {1, 0, 47, false}, {1, 0, 41, false}, {1, 0, 44, false}, {1, 1, 48, false},
  };
  for (const auto& c : cases) {
    // Each row gets a fresh window, since a paint command changes the flag that the next row
    // depends on.
    tRef<tProbeWindow> window = Make(c.Group);
    window->PaintFlags[0] = c.FocusedBefore;
    // Preset so that the check below shows the paint clearing it.
    window->Marked = 1;
    window->HandleCommand(c.Command, 0, 0);
    EXPECT_EQ(window->Recorded("PreparePaint"), c.Prepares)
        << "group " << c.Group << " command " << c.Command;
    EXPECT_TRUE(window->Recorded("Paint"));
    EXPECT_EQ(window->Marked, 0);
  }
}

TEST_F(WindowCommandTest, PaintCommandsSetTheirFlags) {
  // {command, flags [0..3], variant, painting during the paint}
  const struct {
    int32_t Command;
    uint8_t Flags[4];
    uint8_t Variant;
  } cases[] = {{41, {0, 0, 0, 0}, 9}, {42, {1, 1, 0, 0}, 9}, {43, {1, 1, 0, 0}, 9}, {44, {0, 1, 0, 0}, 9},
               {45, {1, 1, 1, 0}, 9}, {46, {1, 1, 1, 0}, 9}, {47, {1, 1, 0, 1}, 1}, {48, {1, 1, 0, 1}, 0}};
  for (const auto& c : cases) {
    tRef<tProbeWindow> window = Make(0);
    // 9 is a value that no command in the table writes, so finding it afterwards proves the
    // variant untouched. 47 and 48 set the same four flags and differ in the variant: 1 and 0.
    window->PaintVariant = 9;
    window->Painting = 1;
    window->HandleCommand(c.Command, 0, 0);
    for (int32_t i = 0; i < 4; ++i)
      EXPECT_EQ(window->PaintFlags[i], c.Flags[i]) << c.Command << " flag " << i;
    EXPECT_EQ(window->PaintVariant, c.Variant) << c.Command;
    // 43, 45 and 46 end the painting; the others leave it.
    EXPECT_EQ(window->Painting, c.Command == 43 || c.Command == 45 || c.Command == 46 ? 0 : 1) << c.Command;
  }
  tRef<tProbeWindow> window = Make(0);
  window->HandleCommand(49, 0, 0);
  EXPECT_EQ(window->Marked, 1);
  window->HandleCommand(0, 0, 0);
  EXPECT_EQ(window->Marked, 0);
}

// Closing posts a request and leaves the window object in place, so further calls can follow.
// Whichever way they come in, the manager must be asked once.
TEST_F(WindowCommandTest, TwoClosesPostOneCloseRequest) {
  tRef<tProbeWindow> window = Make(1);
  window->Close();
  window->Close();
  window->CloseOrRequestClose(true);
  ASSERT_EQ(inbox_.Count(kMsgGMCloseWindow), 1);
  const auto* close = MessageAs<tMsgGMCloseWindow>(inbox_.Messages()[0]);
  EXPECT_EQ(close->Group, 1);
  EXPECT_EQ(close->WindowId, 7);
}

// The parent is passed to the constructor, and the child takes its language and lock from it. The
// request climbs that chain: the grandchild {4, 2}, then {1, 9}, then {1, 7}, three messages in
// all.
TEST_F(WindowCommandTest, ClosingAChildClosesItsDialogAncestors) {
  tRef<tProbeWindow> dialog = Make(1);
  tRef<tWindow> child = tRef<tWindow>::New(dialog.Get(), tInt32Pair{1, 9}, 0, 0, 10, 10, false, false);
  tRef<tWindow> grandchild = tRef<tWindow>::New(child.Get(), tInt32Pair{4, 2}, 0, 0, 10, 10, false, false);
  grandchild->CloseOrRequestClose(true);
  // The grandchild, then the dialogs above it; every one once.
  EXPECT_EQ(inbox_.Count(kMsgGMCloseWindow), 3);
  EXPECT_EQ(dialog->CloseRequested, 1);
  EXPECT_EQ(child->Language, dialog->Language);
  EXPECT_EQ(child->WindowLock, &lock_);
}

TEST_F(WindowCommandTest, OpenFocusesAndEditsTheOnlySelectableControl) {
  tRef<tProbeWindow> window = Make(1);
  tRef<tControl> controls[2] = {tRef<tControl>(tRef<tProbeControl>::New(0, 0, 10, 10, nullptr)),
                                tRef<tControl>(tRef<tProbeControl>::New(0, 10, 10, 10, nullptr))};
  // With the first control out of the count, just one selectable control is left, which is what
  // lets opening start the edit at once.
  controls[0]->Selectable = 0;
  window->Controls = controls;
  window->ControlCount = 2;
  window->Focus = 1;
  window->HandleCommand(0, 0, 0);
  const auto* focused = static_cast<tProbeControl*>(controls[1].Get());
  EXPECT_EQ(focused->Focused, 1);
  EXPECT_EQ(window->SingleEnterable, 1);
  EXPECT_EQ(focused->BeginEdits, 1);
  EXPECT_EQ(focused->Editing, 1);
  EXPECT_EQ(window->Editing, 1);
  EXPECT_EQ(window->Calls,
            (std::vector<std::string>{"CreateControls", "OnOpen", "ReloadOptions", "OnOptionsChanged"}));

  // Two selectable controls: no edit starts; suppressed drawing also keeps it.
  tRef<tProbeWindow> second = Make(1);
  controls[0]->Selectable = 1;
  // Clears what the first window's edit left in the shared control. BeginEdits is not reset, so
  // the 1 expected below means that no second edit began.
  static_cast<tProbeControl*>(controls[1].Get())->Editing = 0;
  second->Controls = controls;
  second->ControlCount = 2;
  second->Focus = 1;
  second->HandleCommand(0, 0, 0);
  EXPECT_EQ(second->SingleEnterable, 0);
  EXPECT_EQ(focused->BeginEdits, 1);
  // The array is declared after the first window and is therefore destroyed before it, so the
  // window must let go of the pointer first.
  window->Controls = second->Controls = nullptr;
}

// The table's contents do not matter here: one row of -1 entries is enough to get the four
// requests, one for each key code from 0 to 3.
TEST_F(WindowCommandTest, OpeningAsksForKeyRepeatOnlyWithANavigationTable) {
  tRef<tProbeWindow> plain = Make(1);
  plain->HandleCommand(0, 0, 0);
  EXPECT_EQ(inbox_.Count(kMsgGMSetKeyRepeat), 0);
  tRef<tProbeWindow> navigated = Make(1);
  int16_t table[1][4] = {{-1, -1, -1, -1}};
  navigated->Navigation = table;
  navigated->HandleCommand(0, 0, 0);
  ASSERT_EQ(inbox_.Count(kMsgGMSetKeyRepeat), 4);
  for (int32_t group = 0; group < 4; ++group) {
    // Messages are read from the start of the inbox, so neither opening may post anything ahead of
    // these four. The loop variable stands for the key code.
    const auto* repeat = MessageAs<tMsgGMSetKeyRepeat>(inbox_.Messages()[size_t(group)]);
    EXPECT_EQ(repeat->KeyCode, group);
    EXPECT_EQ(repeat->On, 1);
    EXPECT_EQ(repeat->IntervalMs, 200);
  }
}

TEST_F(WindowCommandTest, InterestedWindowsListenFromOpenUntilDeactivated) {
  static constexpr int32_t kEvents[] = {14};
  tRef<tProbeWindow> window = Make(0);
  window->InterestCount = 1;
  window->InterestList = kEvents;
  EXPECT_EQ(window->Active, 0);
  window->HandleCommand(0, 0, 0);
  EXPECT_EQ(window->Active, 1);
  // Deactivate takes back the interest count along with the active flag.
  window->Deactivate();
  EXPECT_EQ(window->Active, 0);
  EXPECT_EQ(window->InterestCount, 0);
  // A window without interest never becomes active.
  tRef<tProbeWindow> quiet = Make(0);
  quiet->HandleCommand(0, 0, 0);
  EXPECT_EQ(quiet->Active, 0);
}

// The first press posts a flutter and the repeat adds none. Command 22 is the release of the same
// key, after which the next press brings the total to 2.
TEST_F(WindowCommandTest, AKeyPressFluttersOnceAndItsReleaseRearms) {
  tRef<tProbeWindow> window = Make(0);
  window->HandleCommand(21, 0, 0);
  window->HandleCommand(21, 0, 0);  // the key repeats
  EXPECT_EQ(inbox_.Count(kMsgGMKeyFlutter), 1);
  window->HandleCommand(22, 0, 0);
  window->HandleCommand(21, 0, 0);
  EXPECT_EQ(inbox_.Count(kMsgGMKeyFlutter), 2);
}

TEST_F(WindowCommandTest, InLayoutEditModeArrowsMoveDividersAndEnterLeaves) {
  tRef<tProbeWindow> window = Make(0);
  // A non-zero divider turns the mode on. LayoutEdit is not part of the window, so the test has to
  // end with the mode off again.
  LayoutEdit.FirstDivider = 1;
  window->HandleCommand(1, 0, 0);  // no divider can move yet: one refusal
  window->HandleCommand(3, 0, 0);
  EXPECT_EQ(inbox_.Count(kMsgGMKeyFlutter), 1);
  // The release clears FlutterGiven, which had kept the second arrow press from posting another
  // refusal.
  window->HandleCommand(4, 0, 0);
  EXPECT_EQ(window->FlutterGiven, 0);
  window->HandleCommand(9, 0, 0);
  EXPECT_TRUE(LayoutEdit.On());
  // The mode ends on the release of ENTER, not on its press. Neither reaches the window's own
  // operation, as the empty Calls shows.
  window->HandleCommand(10, 0, 0);
  EXPECT_FALSE(LayoutEdit.On());
  EXPECT_TRUE(window->Calls.empty());
  LayoutEdit.SecondDivider = 1;
  // The menu key ends the mode on its press and, unlike ENTER, is still passed on to the window.
  window->HandleCommand(17, 0, 0);
  EXPECT_FALSE(LayoutEdit.On());
  EXPECT_TRUE(window->Recorded("Menu+"));
}

TEST_F(WindowCommandTest, AMenuOfTwoItemsClosesThroughTheBaseOrTheClass) {
  // The override counts and posts nothing, so a message in the inbox means that the base's Close
  // ran and a higher count that the class's did.
  struct tCountingClose : tWindow {
    using tWindow::tWindow;
    void Close() override { ++ClassCloses; }
    int32_t ClassCloses = 0;
  };
  const tInt32Pair id{1, 5};
  tRef<tCountingClose> window = tRef<tCountingClose>::New(tProbeWindow::Record(id, &lock_));
  window->PopupItemCount = 2;
  // With two items, item 0 goes to the base's Close and item 1 to the override. With three, item 1
  // closes nothing; with one, item 0 goes to the override.
  window->OnMenuCommand(0, 0);
  EXPECT_EQ(inbox_.Count(kMsgGMCloseWindow), 1);
  window->OnMenuCommand(1, 0);
  EXPECT_EQ(window->ClassCloses, 1);
  window->PopupItemCount = 3;
  window->OnMenuCommand(1, 0);
  EXPECT_EQ(window->ClassCloses, 1);
  window->PopupItemCount = 1;
  window->OnMenuCommand(0, 0);
  EXPECT_EQ(window->ClassCloses, 2);
  // The context menu of a dialog is the one-item window menu.
  window->HandleCommand(50, 0, 0);
  EXPECT_EQ(window->PopupItemCount, 1);
}

TEST_F(WindowCommandTest, CloseOrAcknowledgeDependsOnTheGroup) {
  tRef<tProbeWindow> page = Make(0);
  page->CloseOrAcknowledge();
  // Counted before the other two windows act, so this flutter is the page's refusal. The final
  // counts show that the alarm and the dialog add one close request between them and no flutter.
  EXPECT_EQ(inbox_.Count(kMsgGMKeyFlutter), 1);
  tRef<tProbeWindow> alarm = Make(2);
  alarm->CloseOrAcknowledge();
  tRef<tProbeWindow> dialog = Make(1);
  dialog->CloseOrAcknowledge();
  EXPECT_EQ(inbox_.Count(kMsgGMCloseWindow), 1);
  EXPECT_EQ(inbox_.Count(kMsgGMKeyFlutter), 1);
}

TEST_F(WindowCommandTest, RedrawPostsTheWindowsKeyAtLevelTwo) {
  tRef<tProbeWindow> window = Make(0);
  // The message names the window by factory address and sequence number, not by its group and id,
  // so both are set before Redraw.
  window->FactoryAddress = tMailAddress{3, 4};
  window->SequenceNumber = 17;
  window->Redraw();
  ASSERT_EQ(inbox_.Count(kMsgGMRedrawWindow), 1);
  const auto* redraw = MessageAs<tMsgGMRedrawWindow>(inbox_.Messages()[0]);
  EXPECT_EQ(redraw->Factory, (tMailAddress{3, 4}));
  EXPECT_EQ(redraw->Sequence, 17);
  EXPECT_EQ(redraw->Level, 2);
}

}  // namespace
