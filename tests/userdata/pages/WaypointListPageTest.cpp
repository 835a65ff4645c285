// The waypoint list: the sort orders, the rows after a deletion, a
// deletion that keeps a route whole, the find keys and the delete-all
// question that a dismissal must not answer.

#include <set>

#include "WaypointPagesFixture.h"
#include "events/EventListeners.h"
#include "userdata/WaypointDeletion.h"
#include "userdata/WaypointSortMode.h"
#include "userdata/pages/WndGPSEditWaypoint.h"
#include "userdata/pages/WndGPSWaypointData.h"
#include "windows/ListView.h"
#include "windows/WndPopupBox.h"

namespace waypointpagestest {
namespace {

const std::vector<tPlace> kHarbour = {
    {"Delta", 0.4}, {"alpha", 0.3}, {"Charlie", 0.1}, {"Bravo", 0.2}, {"Echo", 0.05}};

TEST_F(WaypointPagesTest, TheListSortsByDistanceOrByNameAndThePickerByNameAlways) {
  StoreAll(kHarbour);
  struct {
    int32_t StoredMode;
    int32_t Use;
    std::vector<std::string> Expected;
  } cases[] = {
      {kSortWaypointsByDistance, kWaypointListUse, {"Echo", "Charlie", "Bravo", "alpha", "Delta"}},
      {kSortWaypointsByName, kWaypointListUse, {"alpha", "Bravo", "Charlie", "Delta", "Echo"}},
      {kSortWaypointsByDistance, kWaypointPickerByNameUse, {"alpha", "Bravo", "Charlie", "Delta", "Echo"}},
      {kSortWaypointsByDistance, kWaypointPickerUse, {"Echo", "Charlie", "Bravo", "alpha", "Delta"}},
  };
  for (const auto& c : cases) {
    WriteWaypointSortMode(c.StoredMode);
    tRef<tWndGPSWaypoints> page = OpenList(c.Use);
    ASSERT_TRUE(page);
    EXPECT_EQ(Names(*page), c.Expected) << "mode " << c.StoredMode << ", use " << c.Use;
    page->Deactivate();
  }
}

// A sort answered while the page did not listen is taken with the next fix
// (event 12) or drawing; an older sort's list, still kept in the cache, is not.
TEST_F(WaypointPagesTest, AFixOrADrawingTakesOnlyTheNewestSortsAnswer) {
  StoreAll({{"Near", 0.1}, {"Far", 1.0}});
  tRef<tWndGPSWaypoints> old = OpenList();
  ASSERT_TRUE(old);
  ASSERT_EQ(old->RowCount(), 2);
  old->Deactivate();
  Store({"Third", 0.5});
  tRef<tWndGPSWaypoints> page = Keep(tRef<tWndGPSWaypoints>::New(
      Parent.Get(), kWaypointListId, tString("Waypoints"), true, kWaypointListUse));
  ASSERT_TRUE(page);
  page->HandleCommand(kCommandOpen, 0, 0);
  ASSERT_TRUE(page->SortOutstanding);
  tWindow::NotifyEvent(page.Get(), 12);
  EXPECT_TRUE(page->SortOutstanding) << "the kept list is the older sort's";
  EXPECT_EQ(page->List()->GetRowCount(), 0);
  // The answer arrives, its event is lost; the next fix takes it.
  AwaitSortAnswer();
  // A tab is drawn by its tabbed page: the first drawing takes the answer.
  page->DrawRegion(true, 1, -1, 0, true, 0, 60, true);
  EXPECT_FALSE(page->SortOutstanding);
  EXPECT_EQ(Names(*page), (std::vector<std::string>{"Near", "Third", "Far"}));
  page->Deactivate();
}

// The picker's first sort answered while it opened, between its asking
// (OnOpen) and its listening (Activate): the event went to no one and no
// fix comes; its drawing lists the rows instead of the sorting notice.
TEST_F(WaypointPagesTest, APickerWhoseSortIsAnsweredWhileItOpensListsTheWaypoints) {
  StoreAll({{"Near", 0.1}, {"Far", 1.0}});
  tRef<tWndGPSWaypoints> picker = Keep(tRef<tWndGPSWaypoints>::New(
      Parent.Get(), tWaypointPickRequest{}, tString("Pick"), false, kWaypointPickerUse));
  ASSERT_TRUE(picker);
  picker->CreateControls();
  picker->OnOpen();
  ASSERT_TRUE(picker->SortOutstanding);
  AwaitSortAnswer();
  picker->Activate();
  picker->Draw();
  EXPECT_FALSE(picker->SortOutstanding) << "the sorting notice stays";
  EXPECT_EQ(Names(*picker), (std::vector<std::string>{"Near", "Far"}));
  EXPECT_EQ(picker->List()->GetRowCount(), 2);
  picker->Deactivate();
}

TEST_F(WaypointPagesTest, TheDistancesOnScreenFollowTheVesselAboutOnceASecond) {
  StoreAll({{"Near", 0.1}, {"Far", 1.0}});
  tRef<tWndGPSWaypoints> page = OpenList();
  ASSERT_TRUE(page);
  tString cell;
  ASSERT_TRUE(page->List()->GetCellText(3, 1, cell));
  EXPECT_EQ(Text(cell), "69.0");  // statute miles
  SetVessel(0.0, 0.5, true);
  TestNow += 500;
  page->Draw();
  page->List()->GetCellText(3, 1, cell);
  EXPECT_EQ(Text(cell), "69.0") << "refreshed before a second passed";
  TestNow += 600;
  page->Draw();
  page->List()->GetCellText(3, 1, cell);
  EXPECT_EQ(Text(cell), "34.5");
}

TEST_F(WaypointPagesTest, DeletingARowSelectsTheRowAboveAndTheOnlyRowLeavesNothingRemembered) {
  StoreAll(kHarbour);
  tRef<tWndGPSWaypoints> page = OpenList();
  ASSERT_TRUE(page);
  for (int i = 0; i < 3; ++i) Press(*page, kCommandDownPress);
  ASSERT_EQ(page->SelectedRow(), 3);
  const int16_t above = page->Row(2).Slot;
  page->RunCommand(tWndGPSWaypoints::kDelete);
  ASSERT_TRUE(page->LastChild);
  EXPECT_EQ(
      Text(static_cast<tWndPopupBox*>(page->LastChild.Get())->Message).find("alpha") != std::string::npos,
      true);
  page->OnDialogResult(1);
  Settle(*page);
  EXPECT_EQ(page->RowCount(), 4);
  EXPECT_EQ(page->SelectedSlot(), above);
  EXPECT_EQ(Names(*page), (std::vector<std::string>{"Echo", "Charlie", "Bravo", "Delta"}));
  page->Deactivate();

  // A list of one.
  for (int32_t i = 0; i < 3; ++i) DeleteWaypoint(page->Row(i).Slot, false);
  page = OpenList();
  ASSERT_EQ(page->RowCount(), 1);
  page->RunCommand(tWndGPSWaypoints::kDelete);
  page->OnDialogResult(1);
  Settle(*page);
  EXPECT_EQ(page->List()->GetRowCount(), 0);
  EXPECT_EQ(tWndGPSWaypoints::RememberedWaypoint, -1);
  // Nothing to edit: ENTER is not used.
  const int32_t flutters = Posted(kMsgGMKeyFlutter);
  Press(*page, kCommandEnterPress);
  EXPECT_EQ(Posted(kMsgGMKeyFlutter), flutters + 1);
}

// A waypoint stored while the list is open (a WPL sentence stores it and
// announces event 49) is listed at once, the selection kept; while a
// question waits, the rows it named stay until it is answered.
TEST_F(WaypointPagesTest, AWaypointStoredElsewhereIsListedWhileTheListIsOpen) {
  StoreAll(kHarbour);
  tRef<tWndGPSWaypoints> page = OpenList();
  ASSERT_TRUE(page);
  for (int i = 0; i < 2; ++i) Press(*page, kCommandDownPress);
  const int16_t selected = int16_t(page->SelectedSlot());
  Store({"Foxtrot", 0.01});
  tEventListeners::NotifyEvent(waypointpages::kUserDataChanged);
  Settle(*page);
  EXPECT_EQ(Names(*page),
            (std::vector<std::string>{"Foxtrot", "Echo", "Charlie", "Bravo", "alpha", "Delta"}));
  EXPECT_EQ(page->SelectedSlot(), selected);

  page->RunCommand(tWndGPSWaypoints::kDelete);
  Store({"Golf", 2.0});
  tEventListeners::NotifyEvent(waypointpages::kUserDataChanged);
  EXPECT_FALSE(page->SortOutstanding) << "rebuilt under the question";
  EXPECT_EQ(page->RowCount(), 6);
  page->OnDialogResult(2);  // keep the waypoint
  page->Draw();
  Settle(*page);
  EXPECT_EQ(page->RowCount(), 7);
  EXPECT_EQ(page->SelectedSlot(), selected);
}

TEST_F(WaypointPagesTest, ADismissedDeleteAllDeletesNothingAndTheWaitBoxClosingDeletesAll) {
  StoreAll(kHarbour);
  tRef<tWndGPSWaypoints> page = OpenList();
  ASSERT_TRUE(page);
  page->RunCommand(tWndGPSWaypoints::kDeleteAllCommand);
  page->OnDialogResult(0);  // EXIT on the question
  EXPECT_EQ(WaypointCount(), 5);
  EXPECT_EQ(page->Pending, tWndGPSWaypoints::kNoQuestion);

  page->RunCommand(tWndGPSWaypoints::kDeleteAllCommand);
  page->OnDialogResult(1);  // the question's delete button: the wait box shows
  EXPECT_EQ(WaypointCount(), 5);
  page->OnDialogResult(0);  // the wait box closed
  EXPECT_EQ(WaypointCount(), 0);
  Settle(*page);
  EXPECT_EQ(page->List()->GetRowCount(), 0);
}

// "Delete every waypoint that no route uses?": the waypoints of a route stay
// in it under their own names, and only the free ones go.
TEST_F(WaypointPagesTest, DeleteAllDeletesOnlyTheWaypointsNoRouteUses) {
  const std::vector<int16_t> route =
      StoreAll({{"R1", 0.1}, {"R2", 0.2}, {"R3", 0.3}, {"R4", 0.4}, {"R5", 0.5}});
  StoreAll({{"Free1", 0.6}, {"Free2", 0.7}, {"Free3", 0.8}});
  tInterfaceDataStorage storage;
  int16_t slot = -1;
  ASSERT_EQ(storage.AddRoute(0, slot), 0);
  for (size_t i = 0; i < route.size(); ++i) ASSERT_EQ(storage.InsertRouteLeg(slot, int32_t(i), route[i]), 0);
  tRef<tWndGPSWaypoints> page = OpenList();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->RowCount(), 8);
  page->RunCommand(tWndGPSWaypoints::kDeleteAllCommand);
  page->OnDialogResult(1);
  page->OnDialogResult(0);  // the wait box closed
  Settle(*page);

  EXPECT_EQ(Names(*page), (std::vector<std::string>{"R1", "R2", "R3", "R4", "R5"}));
  EXPECT_EQ(WaypointCount(), 5) << "no route point was made";
  int16_t legs = 0;
  storage.GetRouteLegCount(slot, legs);
  ASSERT_EQ(legs, 5);
  for (int32_t i = 0; i < legs; ++i) {
    int16_t used = -1;
    storage.GetRouteLeg(slot, i, used);
    EXPECT_EQ(used, route[size_t(i)]);
    tWaypointRecord point;
    ASSERT_EQ(storage.GetWaypoint(used, point), 0);
    EXPECT_EQ(Text(point.Name), "R" + std::to_string(i + 1));
  }
}

TEST_F(WaypointPagesTest, AWaypointARouteUsesTwiceLeavesTwoHiddenRoutePointsInItsPlace) {
  const std::vector<int16_t> slots = StoreAll({{"Home", 0.0}, {"Buoy", 0.1}});
  tInterfaceDataStorage storage;
  int16_t route = -1;
  ASSERT_EQ(storage.AddRoute(0, route), 0);
  for (int16_t leg : {slots[0], slots[1], slots[0]}) {
    int16_t legs = 0;
    storage.GetRouteLegCount(route, legs);
    ASSERT_EQ(storage.InsertRouteLeg(route, legs, leg), 0);
  }
  tRef<tWndGPSWaypoints> page = OpenList();
  ASSERT_EQ(page->RowCount(), 2);
  ASSERT_EQ(Text(page->Row(0).Name), "Home");
  page->RunCommand(tWndGPSWaypoints::kDelete);
  page->OnDialogResult(1);
  Settle(*page);

  EXPECT_EQ(Names(*page), std::vector<std::string>{"Buoy"});
  int16_t legs = 0;
  storage.GetRouteLegCount(route, legs);
  ASSERT_EQ(legs, 3);
  std::vector<std::string> names;
  for (int32_t i : {0, 2}) {
    int16_t slot = -1;
    storage.GetRouteLeg(route, i, slot);
    EXPECT_NE(slot, slots[0]);
    tWaypointRecord point;
    ASSERT_EQ(storage.GetWaypoint(slot, point), 0);
    EXPECT_EQ(point.Kind, 1);
    EXPECT_EQ(point.Position, At(0.0));
    names.push_back(Text(point.Name));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"(1)", "(3)"}));
}

TEST_F(WaypointPagesTest, FindByNameOffersTheKeysThatLeadToANameAndFindsAccentedNames) {
  StoreAll({{"Bass", 0.1}, {"alpha", 0.2}, {"Ärö", 0.3}, {"Bay", 0.4}, {"Cove", 0.5}, {"bank", 0.6}});
  tRef<tWndGPSWaypoints> page = OpenList();
  ASSERT_TRUE(page);
  // Sorted by distance: the find turns the list to names, then offers keys.
  page->RunCommand(tWndGPSWaypoints::kFindByName);
  ASSERT_TRUE(page->FindKeyboardOpen);
  tRef<tWndKeyboard> keyboard = page->FindKeyboard;
  ASSERT_TRUE(keyboard);
  keyboard->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(Text(keyboard->Title), Text(tString(GetPhrase(478, 0))));
  EXPECT_EQ(Text(keyboard->GetEnteredText()).substr(0, 4), "Bass") << "the nearest name";
  Settle(*page);
  EXPECT_EQ(ReadWaypointSortMode(false), kSortWaypointsByName);
  // The cursor behind the whole name: only what follows "Bass" (nothing).
  EXPECT_EQ(page->FindCursor, 4);
  EXPECT_EQ(UsableKeys(*keyboard), "");

  // Cleared: the first characters in row order ("Ä" has no key).
  PressOn(*keyboard, tWndKeyboard::kClear);
  EXPECT_EQ(Text(page->FindKeys), std::string("a") + "\xC3\x84" + "bBC\n");
  EXPECT_EQ(UsableKeys(*keyboard), "ABC");

  // "BA": what may follow in "bank", "Bass" and "Bay"; the list is there.
  Type(*keyboard, "BA");
  EXPECT_EQ(page->FindCursor, 2);
  EXPECT_EQ(UsableKeys(*keyboard), "NSY");
  EXPECT_EQ(Text(page->Row(page->SelectedRow()).Name).substr(0, 2), "ba");
  Type(*keyboard, "Y");
  EXPECT_EQ(Text(page->Row(page->SelectedRow()).Name), "Bay");

  // Without its accent the name is still found, and its keys are offered
  // on the base letters; accepting keeps the row.
  PressOn(*keyboard, tWndKeyboard::kClear);
  Type(*keyboard, "A");
  EXPECT_EQ(UsableKeys(*keyboard), "LR");
  Type(*keyboard, "R");
  EXPECT_EQ(UsableKeys(*keyboard), "O");
  Type(*keyboard, "O");
  EXPECT_EQ(Text(page->Row(page->SelectedRow()).Name), "\xC3\x84r\xC3\xB6");
  PressOn(*keyboard, tWndKeyboard::kAccept);
  EXPECT_FALSE(page->FindKeyboardOpen);
  EXPECT_FALSE(page->FindKeyboard);
  EXPECT_EQ(Text(page->Row(page->SelectedRow()).Name), "\xC3\x84r\xC3\xB6");
  keyboard->Deactivate();
}

// Another keyboard's answer (the editor's name field over the list) is not
// the find's: the list keeps its selection.
TEST_F(WaypointPagesTest, AnotherKeyboardsAnswerLeavesTheListAlone) {
  StoreAll(kHarbour);
  tRef<tWndGPSWaypoints> page = OpenList();
  ASSERT_TRUE(page);
  Press(*page, kCommandDownPress);
  Press(*page, kCommandDownPress);
  tWindow::NotifyEvent(page.Get(), 79);
  tWindow::NotifyEvent(page.Get(), 80);
  EXPECT_EQ(page->SelectedRow(), 2);
}

TEST_F(WaypointPagesTest, EnterOpensTheEditorOrForAnInstantWaypointItsDataWindow) {
  StoreAll({{"Mark", 0.1}, {"Instant", 0.2, kInstantWaypointSymbol}});
  tRef<tWndGPSWaypoints> page = OpenList();
  ASSERT_TRUE(page);
  Press(*page, kCommandEnterPress);
  EXPECT_NE(dynamic_cast<tWndGPSEditWaypoint*>(page->LastChild.Get()), nullptr);
  page->ShowContextMenu();
  EXPECT_EQ(page->MenuCommands()[0], tWndGPSWaypoints::kEdit);

  Press(*page, kCommandDownPress);
  Press(*page, kCommandEnterPress);
  EXPECT_NE(dynamic_cast<tWndGPSWaypointData*>(page->LastChild.Get()), nullptr);
  page->ShowContextMenu();
  EXPECT_NE(page->MenuCommands()[0], tWndGPSWaypoints::kEdit);
}

}  // namespace
}  // namespace waypointpagestest
