// Both zoom keys (man overboard), the navigation question's answers and the
// page-layout divider moves, on a fresh store.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "WindowTestSupport.h"
#include "device/ModelTable.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "plotter/MapSettings.h"
#include "sonarpages/SonarPageOptions.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/store/StoreTestSupport.h"
#include "storage/values/DataIdent.h"
#include "windows/NavigationCommands.h"
#include "windows/PackageWindowFactory.h"
#include "windows/WindowFactory.h"
#include "windows/WndPopupBox.h"

namespace {

// What the navigation state was asked, and the fix it reports.
struct tNavigationLog {
  // With no fix as the default, a test that needs one has to ask for it. The position is reported
  // either way, so code under test must look at the valid flag.
  bool FixValid = false;
  tMercatorPoint Fix{1000, 2000};
  // Returned as it is by both route commands, where true means that the route could not be
  // activated.
  bool ActivationFails = false;
  std::vector<std::string> Calls;
};
// The command lambdas capture nothing and write to this one object, so SetUp replaces it to keep
// calls from leaking between tests.
tNavigationLog Navigation;

tNavigationCommands RecordingCommands() {
  tNavigationCommands c;
  c.GotoWaypoint = [](int16_t slot) { Navigation.Calls.push_back("Goto " + std::to_string(slot)); };
  c.GotoWaypointFlagged = [](int16_t slot) { Navigation.Calls.push_back("Flagged " + std::to_string(slot)); };
  c.GotoPositionNamed = [](const tMercatorPoint& p, const tString& name) {
    // y is logged before x, the order in which the point is initialised: tMercatorPoint{5, 6}
    // appears as "Position 5,6".
    Navigation.Calls.push_back("Position " + std::to_string(p.y) + "," + std::to_string(p.x) + " " +
                               std::string(name.ToUtf8().Get()));
  };
  c.GotoMapFeature = [](const tResourceID&) { Navigation.Calls.push_back("Feature"); };
  c.ActivateRoute = [](int16_t slot) {
    Navigation.Calls.push_back("Route " + std::to_string(slot));
    return Navigation.ActivationFails;
  };
  c.ActivateRouteWithFlag = [](int16_t slot) {
    Navigation.Calls.push_back("RouteFlagged " + std::to_string(slot));
    return Navigation.ActivationFails;
  };
  c.ReadVesselFix = [](bool& valid, tMercatorPoint& position, int32_t& altitude) {
    valid = Navigation.FixValid;
    position = Navigation.Fix;
    // The mark's Elevation is checked against this 12.
    altitude = 12;
  };
  return c;
}

// Records the results that reach the window's own OnDialogResult. Answers to a pending navigation
// question do not arrive here, which lets the tests tell the two paths apart.
class tAskingWindow : public tWindow {
public:
  using tWindow::tWindow;
  void OnDialogResult(int32_t result) override { Results.push_back(result); }
  std::vector<int32_t> Results;
};

class NavigationKeysTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    Restart();
    tWindowFactory::Global().ResetForTest();
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    Navigation = tNavigationLog();
    SetNavigationCommands(RecordingCommands());
  }
  void TearDown() override {
    // The commands are process-wide, so the recording ones are replaced by an empty set. The inbox
    // is cleared while the store still exists, because its messages hold the pop-up boxes.
    SetNavigationCommands(tNavigationCommands());
    inbox_.Clear();
    StoreTest::TearDown();
  }
  // The record is built from id_ and the address of lock_, both fixture members, so they outlive
  // the local page of a test.
  tRef<tAskingWindow> Page() {
    id_ = tInt32Pair{0, 3002};
    return tRef<tAskingWindow>::New(tProbeWindow::Record(id_, &lock_));
  }
  // The pop-up boxes handed to the group manager, in order.
  std::vector<tWndPopupBox*> Boxes() {
    std::vector<tWndPopupBox*> boxes;
    // Add-window messages may carry other kinds of window, and the cast skips those. The pointers
    // are borrowed from the messages and are good only while the inbox keeps them.
    for (const tMessageRef& message : inbox_.Messages())
      if (message->number == kMsgGMAddWindow)
        if (auto* box = dynamic_cast<tWndPopupBox*>(MessageAs<tMsgGMAddWindow>(message)->Key.Window.Object()))
          boxes.push_back(box);
    return boxes;
  }
  // Only the message number is compared, so T must be the type that belongs to that number. The
  // returned pointers borrow from the inbox.
  template <class T>
  std::vector<const T*> Posted(int16_t number) {
    std::vector<const T*> found;
    for (const tMessageRef& message : inbox_.Messages())
      if (message->number == number) found.push_back(MessageAs<T>(message));
    return found;
  }
  static std::string Text(const tString& text) { return std::string(text.ToUtf8().Get()); }
  int16_t WaypointCount() {
    int16_t count = 0;
    tInterfaceDataStorage().GetWaypointCount(count);
    return count;
  }

  tInt32Pair id_;
  tCriticalSection lock_{4702, "ComponentServer"};
  tGroupManagerInbox inbox_;
};

TEST_F(NavigationKeysTest, ManOverboardWithAFixMarksNavigatesAndTells) {
  ResetProductForTest("Quillonex7");
  Navigation.FixValid = true;
  tSonarPageOptions sonar;
  // Both flags start as true so that the end of the test can show that only FullRangeOnly is
  // cleared. The charts likewise start in mode 5 to make their return to mode 0 visible.
  sonar.FullRangeOnly = true;
  sonar.Options[3] = true;
  WriteSonarPageOptions(0, sonar);
  tMapSettings inMode;
  inMode.mode = 5;
  for (int32_t view = 0; view < kChartViewInstances; ++view) PutMapSettings(view, inMode);

  tRef<tAskingWindow> page = Page();
  page->HandleCommand(25, 0, 0);
  // Command 25 alone does the work, as the tests below show. Command 26 after it must not repeat
  // it: there is still one waypoint, one navigation call and one box.
  page->HandleCommand(26, 0, 0);

  ASSERT_EQ(WaypointCount(), 1);
  int16_t slot = -1;
  tInterfaceDataStorage().GetWaypointSlot(0, slot);
  tWaypointRecord mark;
  ASSERT_EQ(tInterfaceDataStorage().GetWaypoint(slot, mark), 0);
  EXPECT_EQ(Text(mark.Name), "MOB");
  EXPECT_EQ(mark.Symbol, 10019);
  EXPECT_EQ(mark.Kind, 0);
  EXPECT_TRUE(mark.Position.Equals(Navigation.Fix));
  EXPECT_EQ(mark.Elevation, 12);
  EXPECT_EQ(mark.Depth, 99999.0f);  // no valid sonar depth
  // The call names the slot of the mark just read back, so the mark has to be stored before
  // navigation to it starts.
  EXPECT_EQ(Navigation.Calls, (std::vector<std::string>{"Flagged " + std::to_string(slot)}));

  const auto pages = Posted<tMsgGMOpenGroup>(kMsgGMOpenGroup);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->Mode, 13);
  EXPECT_EQ(inbox_.Count(kMsgGMCloseAllWindows), 1);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Text(boxes[0]->Title), "Information");
  EXPECT_EQ(Text(boxes[0]->Message), "Man overboard! Navigating back to the position.");
  EXPECT_EQ(boxes[0]->Icon, 72);
  // The information box closes by itself after this timeout, while the error box of the next test
  // has a timeout of 0 and waits for its button.
  EXPECT_EQ(boxes[0]->Timeout, 3000);
  EXPECT_EQ(boxes[0]->Escapable, 1);

  ReadSonarPageOptions(0, sonar);
  EXPECT_FALSE(sonar.FullRangeOnly);
  EXPECT_TRUE(sonar.Options[3]);
  for (int32_t view = 0; view < kChartViewInstances; ++view) {
    tMapSettings chart;
    GetMapSettings(view, chart);
    EXPECT_EQ(chart.mode, 0);
  }
}

TEST_F(NavigationKeysTest, ManOverboardWithoutAFixShowsTheErrorBoxThatEnterCloses) {
  ResetProductForTest("Quillonex7");
  tRef<tAskingWindow> page = Page();
  page->HandleCommand(25, 0, 0);
  // The fix is checked before anything is changed: no mark, no navigation call and no page change,
  // only the box.
  EXPECT_EQ(WaypointCount(), 0);
  EXPECT_TRUE(Navigation.Calls.empty());
  EXPECT_EQ(inbox_.Count(kMsgGMOpenGroup), 0);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  tWndPopupBox& box = *boxes[0];
  EXPECT_EQ(Text(box.Title), "Error");
  EXPECT_EQ(Text(box.Message), "No position fix.");
  EXPECT_EQ(box.Icon, 73);
  EXPECT_EQ(box.Timeout, 0);
  // Command 0 goes to the box before its button is looked at. Commands 9 and 10 then press that
  // button, and together they must close the box once.
  box.HandleCommand(0, 0, 0);
  ASSERT_EQ(box.ControlCount, 1);
  EXPECT_EQ(Text(box.Buttons[0].Text), "OK");
  box.HandleCommand(9, 0, 0);
  box.HandleCommand(10, 0, 0);
  const auto closed = Posted<tMsgGMCloseWindow>(kMsgGMCloseWindow);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0]->WindowId, kPopupBoxId.Second);
  // Its one button is an answer like any other.
  EXPECT_EQ(page->Results, (std::vector<int32_t>{1}));
}

TEST_F(NavigationKeysTest, ManOverboardOnASonarFirstUnitOnlyFlutters) {
  ResetProductForTest("Quillonex7");
  tWindowFactorySettings settings;
  settings.SonarFirst = 1;
  tPackageWindowFactory::SaveSettings(settings);
  // The fix is valid here, so the refusal can only come from the saved setting and not from a
  // missing position. A single message in the inbox shows that neither a box nor a page was posted
  // beside the flutter.
  Navigation.FixValid = true;
  tRef<tAskingWindow> page = Page();
  page->HandleCommand(25, 0, 0);
  EXPECT_EQ(inbox_.Count(kMsgGMKeyFlutter), 1);
  EXPECT_EQ(inbox_.Messages().size(), 1u);
  EXPECT_EQ(WaypointCount(), 0);
}

TEST_F(NavigationKeysTest, ManOverboardOnASonarOnlyUnitOnlyFlutters) {
  // No setting is saved this time, so the product alone decides.
  ResetProductForTest("Velto-7x-ZQM");
  Navigation.FixValid = true;
  tRef<tAskingWindow> page = Page();
  page->HandleCommand(25, 0, 0);
  EXPECT_EQ(inbox_.Count(kMsgGMKeyFlutter), 1);
  EXPECT_EQ(inbox_.Messages().size(), 1u);
}

TEST_F(NavigationKeysTest, AnswersToTheNavigationQuestion) {
  tRef<tAskingWindow> page = Page();
  // No question pending: the window's own dialog result.
  page->OnPopupResult(2);
  // Without a pending question the answer goes on to OnDialogResult. That is why QuestionPending
  // is set again before each answer below.
  EXPECT_EQ(page->Results, (std::vector<int32_t>{2}));
  // A dismissal only ends the question.
  page->QuestionPending = 1;
  page->OnPopupResult(0);
  EXPECT_EQ(page->QuestionPending, 0);
  EXPECT_TRUE(Navigation.Calls.empty());

  // A route leg to a named position: a temporary route point.
  page->Target.Position = tMercatorPoint{300, 400};
  page->Target.Name = tString("Harbour");
  page->QuestionPending = 1;
  // Zero means that the leg was activated. With no waypoint in the target, a point is first stored
  // from its name and position with Kind 1, unlike the man-overboard mark's 0, and the route is
  // then activated with that point's slot.
  EXPECT_EQ(page->OnPopupResult(2), 0);
  ASSERT_EQ(WaypointCount(), 1);
  int16_t slot = -1;
  tInterfaceDataStorage().GetWaypointSlot(0, slot);
  tWaypointRecord point;
  tInterfaceDataStorage().GetWaypoint(slot, point);
  EXPECT_EQ(Text(point.Name), "Harbour");
  EXPECT_EQ(point.Kind, 1);
  EXPECT_EQ(point.Symbol, 10000);
  EXPECT_EQ(point.Depth, 99999.0f);
  EXPECT_TRUE(point.Position.Equals(tMercatorPoint{300, 400}));
  EXPECT_GT(point.CreationTime, 0);
  EXPECT_EQ(Navigation.Calls.back(), "Route " + std::to_string(slot));

  // A waypoint target is used as it is; answer 1 is the flagged leg.
  page->Target.WaypointSlot = 42;
  page->QuestionPending = 1;
  page->OnPopupResult(1);
  EXPECT_EQ(Navigation.Calls.back(), "RouteFlagged 42");
  // Still the one point from the step before: a target that already has a slot needs no temporary
  // copy.
  EXPECT_EQ(WaypointCount(), 1);

  // Answer 3 navigates directly.
  page->QuestionPending = 1;
  page->OnPopupResult(3);
  EXPECT_EQ(Navigation.Calls.back(), "Goto 42");
  // Setting a position navigates at once, without a question. It also resets the slot from 42 to
  // -1, so the old waypoint no longer counts as the target.
  page->SetTargetPosition(tMercatorPoint{5, 6}, tString("Buoy"));
  EXPECT_EQ(Navigation.Calls.back(), "Position 5,6 Buoy");
  EXPECT_EQ(page->Target.WaypointSlot, -1);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(NavigationKeysTest, AFailedRouteLegShowsTheErrorBox) {
  tRef<tAskingWindow> page = Page();
  Navigation.ActivationFails = true;
  page->QuestionPending = 1;
  // The failure is returned as 1 and shown to the user as well.
  EXPECT_EQ(page->OnPopupResult(2), 1);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Text(boxes[0]->Title), "Error");
  EXPECT_EQ(Text(boxes[0]->Message),
            "Unable to create temporary route leg. The memory for waypoints, routes and trails is full.");
  EXPECT_EQ(boxes[0]->Icon, 73);
}

// The divider moves of the page-layout edit mode.
class LayoutEditTest : public NavigationKeysTest {
protected:
  struct tWindowRect {
    int16_t X, Y, Width, Height;
    bool operator==(const tWindowRect&) const = default;
  };
  // Stores a page with one entry and the given windows, numbered from 1000 upwards, and makes it
  // the current page, since MoveDivider takes no page and works on the current one. It hides the
  // base class's Page(), which then has to be called by its qualified name.
  void Page(int32_t mode, std::vector<tWindowRect> windows) {
    mode_ = mode;
    tInterfaceDataStorage storage;
    int32_t entry = 0;
    storage.SetMode(mode, tString("Mode"), 0, 0, 0);
    storage.SetModeEntry(mode, entry, tString("Split"), 3, 1, 0, 1);
    int32_t id = 1000;
    for (const tWindowRect& w : windows) {
      int16_t index = 0;
      storage.AddModeEntryWindow(mode, entry, tInt32Pair{0, id++}, {w.X, w.Y}, {w.Width, w.Height},
                                 tDeviceDataIdent(kNoDataType, 0, true), index);
    }
    tInterfaceGroupManager::SetCurrentPage(mode, 0);
  }
  std::vector<tWindowRect> Stored() {
    tInterfaceDataStorage storage;
    int32_t entry = 0;
    int16_t count = 0;
    storage.GetModeEntryWindowCount(mode_, entry, count);
    std::vector<tWindowRect> windows;
    for (int32_t w = 0; w < count; ++w) {
      tInt32Pair id;
      tShortPair position, size;
      tDeviceDataIdent source;
      storage.GetModeEntryWindow(mode_, entry, w, id, position, size, source);
      // A divider move may change the rectangles but not the identity or order of the windows.
      EXPECT_EQ(id.Second, 1000 + w);
      windows.push_back({position.first, position.second, size.first, size.second});
    }
    return windows;
  }
  // Counts the requests to reopen this page with the given flutter value: 0 after a full move, 1
  // after one that was cut short. The inbox is not emptied in between, so the counts add up over a
  // test.
  int32_t Reopened(uint8_t flutter) {
    int32_t n = 0;
    for (const auto* open : Posted<tMsgGMOpenGroupFlutterSpecified>(kMsgGMOpenGroupFlutterSpecified))
      n += open->Mode == mode_ && open->Entry == 0 && open->Parameter == flutter;
    return n;
  }
  int32_t mode_ = 0;
};

TEST_F(LayoutEditTest, StackedPanesMoveTheirSharedEdgeAndKeepTheMinimum) {
  Page(6, {{0, 0, 800, 240}, {0, 240, 800, 240}});
  EXPECT_FALSE(tWindow::MoveDivider(5, 200, 120, true));  // sideways: not this page's divider
  EXPECT_EQ(Reopened(0) + Reopened(1), 0);
  EXPECT_TRUE(tWindow::MoveDivider(5, 200, 120, false));
  // The panes share 480 lines: the upper one grows from 240 to 245 and the lower one starts there
  // with the remaining 235.
  EXPECT_EQ(Stored(), (std::vector<tWindowRect>{{0, 0, 800, 245}, {0, 245, 800, 235}}));
  // The mark sits at the middle of the width, 800 / 2 - 1 = 399, and on the last line of the upper
  // pane, 245 - 1 = 244.
  EXPECT_EQ(LayoutEdit.VerticalDivider, (tShortPair{399, 244}));
  EXPECT_EQ(Reopened(0), 1);
  // Too far: cut to leave the lower pane exactly 120 high, and refused.
  EXPECT_FALSE(tWindow::MoveDivider(200, 200, 120, false));
  // 245 + 200 = 445 would leave 35 lines, so the edge stops at 480 - 120 = 360. False therefore
  // does not mean that nothing changed: the shortened move is stored and the page is reopened.
  EXPECT_EQ(Stored(), (std::vector<tWindowRect>{{0, 0, 800, 360}, {0, 360, 800, 120}}));
  EXPECT_EQ(Reopened(1), 1);
  // The entry keeps its name, type and flags.
  tString name;
  int16_t type = 0;
  uint8_t f1 = 0, f2 = 0, f3 = 0;
  int32_t entry = 0;
  tInterfaceDataStorage().GetModeEntry(mode_, entry, name, type, f1, f2, f3);
  EXPECT_EQ(Text(name), "Split");
  EXPECT_EQ(type, 3);
  EXPECT_EQ(f1, 1);
  EXPECT_EQ(f3, 1);
}

TEST_F(LayoutEditTest, SideBySidePanesMoveTheirSharedEdge) {
  Page(5, {{0, 0, 400, 480}, {400, 0, 400, 480}});
  EXPECT_FALSE(tWindow::MoveDivider(-5, 200, 120, false));
  EXPECT_TRUE(tWindow::MoveDivider(-5, 200, 120, true));
  EXPECT_EQ(Stored(), (std::vector<tWindowRect>{{0, 0, 395, 480}, {395, 0, 405, 480}}));
  // Here x is the first column of the right pane, not the last of the left one, and y is the
  // middle of the height, 480 / 2 - 1 = 239.
  EXPECT_EQ(LayoutEdit.HorizontalDivider, (tShortPair{395, 239}));
  // 395 - 300 = 95 is less than the minimum width of 200, so the edge stops at 200 and the move
  // reports false.
  EXPECT_FALSE(tWindow::MoveDivider(-300, 200, 120, true));
  EXPECT_EQ(Stored(), (std::vector<tWindowRect>{{0, 0, 200, 480}, {200, 0, 600, 480}}));
}

TEST_F(LayoutEditTest, ALargePaneBesideTwoStackedOnes) {
  Page(10, {{0, 0, 500, 480}, {500, 0, 300, 240}, {500, 240, 300, 240}});
  EXPECT_TRUE(tWindow::MoveDivider(-10, 200, 120, true));
  // Both stacked panes follow the large pane's edge: their X drops to 490 and their width grows to
  // 310, while their heights stay the same.
  EXPECT_EQ(Stored(), (std::vector<tWindowRect>{{0, 0, 490, 480}, {490, 0, 310, 240}, {490, 240, 310, 240}}));
  EXPECT_EQ(LayoutEdit.HorizontalDivider, (tShortPair{490, 239}));
}

TEST_F(LayoutEditTest, ThreeColumnsShareTheRestInTheirFirstRatio) {
  Page(9, {{0, 0, 400, 480}, {400, 0, 100, 480}, {500, 0, 300, 480}});
  LayoutEdit = tLayoutEditState{};
  // A move by 0 changes no edge but records how the two right columns, 100 and 300 wide, divide
  // their space. LayoutEdit is cleared first so that a ratio from an earlier page is not used.
  EXPECT_TRUE(tWindow::MoveDivider(0, 0, 0, true));  // takes the ratio 1:3
  EXPECT_TRUE(tWindow::MoveDivider(-40, 50, 120, true));
  // The first column shrinks to 360 and leaves 440, which splits 1:3 into 110 and 330. The third
  // column thus starts at 360 + 110 = 470.
  EXPECT_EQ(Stored(), (std::vector<tWindowRect>{{0, 0, 360, 480}, {360, 0, 110, 480}, {470, 0, 330, 480}}));
  // The second divider moves only the edge between the two right columns.
  LayoutEdit.SecondDivider = 1;
  EXPECT_TRUE(tWindow::MoveDivider(10, 50, 120, true));
  EXPECT_EQ(Stored(), (std::vector<tWindowRect>{{0, 0, 360, 480}, {360, 0, 120, 480}, {480, 0, 320, 480}}));
  // LayoutEdit is shared by the whole program, so the choice of the second divider must not reach
  // the next test.
  LayoutEdit = tLayoutEditState{};
}

TEST_F(LayoutEditTest, ArrowsInLayoutEditModeMoveTheDivider) {
  Page(6, {{0, 0, 800, 240}, {0, 240, 800, 240}});
  tWindow::SetLayoutEditMode(true, false);
  EXPECT_TRUE(LayoutEdit.On());
  // Entering the mode works out the divider's place from the stored panes, before any move: 240 -
  // 1 = 239.
  EXPECT_EQ(LayoutEdit.VerticalDivider, (tShortPair{399, 239}));
  tRef<tAskingWindow> page = NavigationKeysTest::Page();
  page->HandleCommand(1, 0, 0);
  // Command 1 moves the edge up by 5, from 240 to 235, and command 2 after it adds no second step.
  page->HandleCommand(2, 0, 0);
  EXPECT_EQ(Stored(), (std::vector<tWindowRect>{{0, 0, 800, 235}, {0, 235, 800, 245}}));
  EXPECT_EQ(inbox_.Count(kMsgGMKeyFlutter), 0);
  page->HandleCommand(7, 0, 0);  // sideways on a stacked page: refused
  EXPECT_EQ(inbox_.Count(kMsgGMKeyFlutter), 1);
  page->HandleCommand(12, 0, 0);
  EXPECT_FALSE(LayoutEdit.On());
}

}  // namespace
