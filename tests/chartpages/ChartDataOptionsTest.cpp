// The chart data options window by scripted keys: its menus, the move
// steps and the edge tone, the selection, the sizes offered, closing, a
// page closed under it, and the data view's callbacks.

#include <gtest/gtest.h>

#include <vector>

#include "chartpages/WndChartDataOptions.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManagerMessages.h"
#include "groups/MenuServer.h"
#include "plotter/overlays/OverlayFixture.h"
#include "settings/WndDataView.h"
#include "support/Translations.h"
#include "windows/DropDown.h"
#include "windows/ListView.h"
#include "windows/TreeView.h"
#include "windows/WindowTestSupport.h"

namespace {

// Scripts the window without drawing it: a test publishes a page's box array, opens the window
// over it and sends key or menu commands. What comes of them is read in three places: the shared
// array the window edits, the set loaded back from the store, and the messages counted in the
// inbox. A page has to be published before the window opens, since a window that finds none edits
// the stored set instead.
class ChartDataOptionsTest : public OverlayTest {
protected:
  void SetUp() override {
    OverlayTest::SetUp();
    Restart();  // a running store: commits reach the file
  }
  void TearDown() override {
    // The popup and the published array are reached through static calls and would carry over into
    // the next test. The window is let go here because a member is otherwise destroyed only after
    // the base TearDown has run.
    tMenuServer::ClearPopup();
    PublishEditedDataOverlays(nullptr);
    window_ = nullptr;
    inbox_.Clear();
    OverlayTest::TearDown();
  }

  // A page showing these boxes publishes its array.
  static tRef<tDataBoxOptionsArray> Page(const std::vector<tDataBoxOptions>& boxes) {
    tRef<tDataBoxOptionsArray> page = tRef<tDataBoxOptionsArray>::New();
    for (const tDataBoxOptions& box : boxes) page->Append(box);
    // The same array is published and returned, not a copy, so a test sees the window's edits
    // directly in its own reference.
    PublishEditedDataOverlays(page);
    return page;
  }
  // A box of type 30 and size 2, 60 by 30 pixels, which the edge tests count with. The flags are
  // added to those that Box sets, not put in their place.
  static tDataBoxOptions At(int16_t x, int16_t y, uint16_t flags = 0) {
    tDataBoxOptions box = Box(30, 2);
    box.X = x;
    box.Y = y;
    box.Width = 60;
    box.Height = 30;
    box.Flags |= flags;
    return box;
  }
  // The new window replaces the one in window_, so a reference from an earlier call must not be
  // used after another Open.
  tWndChartDataOptions& Open() {
    tWindowCreationRecord record = tProbeWindow::Record(kChartDataOptionsWindow, &lock_);
    window_ = tRef<tWndChartDataOptions>::New(record);
    window_->HandleCommand(kCommandOpen, 0, 0);
    return *window_;
  }
  // A key's release command is its press command plus one. Both halves are sent because some
  // actions wait for the release, and because a press without one counts as a held key.
  static void Press(tWindow& window, int32_t command) {
    window.HandleCommand(command, 0, 0);
    window.HandleCommand(command + 1, 0, 0);
  }
  // Builds the menu afresh, so the result follows the window's present state. Separators stay in
  // the list as kDataOptionsNoCommand, which lets a test check their places too.
  static std::vector<int32_t> MenuCommands(tWndChartDataOptions& window) {
    window.ShowContextMenu();
    std::vector<int32_t> commands;
    for (int32_t i = 0; i < window.MenuEntryCount; ++i) commands.push_back(window.MenuEntries[i].Value);
    return commands;
  }
  // The position of the first entry with this command, or -1 when the menu does not offer it. The
  // menu stays built, so the index is good for an OnMenuCommand that follows.
  static int32_t MenuIndex(tWndChartDataOptions& window, int32_t command) {
    window.ShowContextMenu();
    for (int32_t i = 0; i < window.MenuEntryCount; ++i)
      if (window.MenuEntries[i].Value == command) return i;
    return -1;
  }
  // OnMenuCommand takes a position in the menu, and positions shift with the window's state, so
  // the command is looked up at each call. A missing command fails the test but returns from this
  // helper alone; the test's next lines still run.
  static void Choose(tWndChartDataOptions& window, int32_t command) {
    const int32_t index = MenuIndex(window, command);
    ASSERT_GE(index, 0) << command;
    window.OnMenuCommand(index, 0);
  }
  int32_t Tones() { return inbox_.Count(kMsgGMKeyFlutter); }
  // Reads the store, not the window's array, so it shows what was saved. A missing box gives
  // -9999, which fails the comparison instead of indexing past the end.
  static int16_t StoredX(int32_t box) {
    tDataBoxOptionsArray stored;
    LoadDataOverlays(stored, 0);
    return box < stored.Count ? stored[box].X : int16_t(-9999);
  }

  // The window is created with this lock's address. Members are destroyed in reverse order, so the
  // lock must stay declared before window_ to outlive it.
  tCriticalSection lock_{4702, "ComponentServer"};
  tGroupManagerInbox inbox_;
  tRef<tWndChartDataOptions> window_;
};

TEST_F(ChartDataOptionsTest, TheMenuOffersWhatTheListAllows) {
  // Without a box there is nothing to move, size or remove, so those three lines are absent.
  const std::vector<int32_t> emptySet = {kDataOptionsAdd, kDataOptionsNoCommand, kDataOptionsSources,
                                         kDataOptionsNoCommand, kDataOptionsClose};
  Page({});
  EXPECT_EQ(MenuCommands(Open()), emptySet);
  EXPECT_EQ(window_->MenuEntries[1].Kind, 6);  // a separator

  Page({Box(30), Box(33)});
  tWndChartDataOptions& window = Open();
  ASSERT_EQ(window.List->GetRowCount(), 2);
  EXPECT_EQ(window.Title, tString(GetPhrase(934, 0)));
  // Opening made the list the edited control: ENTER on it opens the menu.
  window.MenuEntryCount = 0;
  // The count was set to zero just before, so a count above zero shows that this key built the
  // menu again.
  Press(window, kCommandEnterPress);
  EXPECT_GT(window.MenuEntryCount, 0);
  EXPECT_EQ(MenuCommands(window),
            (std::vector<int32_t>{kDataOptionsMove, kDataOptionsSize, kDataOptionsAdd, kDataOptionsRemove,
                                  kDataOptionsNoCommand, kDataOptionsSources, kDataOptionsNoCommand,
                                  kDataOptionsClose}));
  // In move mode the menu shrinks to the size and the way out; adding, removing and closing come
  // back once moving stops.
  Choose(window, kDataOptionsMove);
  EXPECT_EQ(MenuCommands(window),
            (std::vector<int32_t>{kDataOptionsSize, kDataOptionsNoCommand, kDataOptionsStopMoving}));
  Choose(window, kDataOptionsStopMoving);
  EXPECT_EQ(window.Moving, 0);
  EXPECT_FALSE(DataOverlaysEditing());
}

TEST_F(ChartDataOptionsTest, ArrowsMoveTheBoxTwentyFiveThenFiftyPixels) {
  tRef<tDataBoxOptionsArray> page = Page({At(300, 200)});
  tWndChartDataOptions& window = Open();
  Choose(window, kDataOptionsMove);
  EXPECT_EQ(window.Moving, 1);
  EXPECT_TRUE(DataOverlaysEditing());
  EXPECT_TRUE(page->operator[](0).Flags & kBoxSelected);
  // From 300 the first press steps 25 to 275, and the held key's repeats step 50 to 225 and 175.
  // After the release a press steps 25 again, to 150. Then right gives 175 and, held, 225.
  std::vector<int32_t> xs;
  const int32_t left = kCommandLeftPress, right = kCommandRightPress;
  for (int32_t command : {left, left, left, left + 1, left, left + 1, right, right}) {
    window.HandleCommand(command, 0, 0);
    // Press commands are odd and releases even, so x is noted after the six presses and not after
    // the two releases.
    if (command & 1) xs.push_back((*page)[0].X);
  }
  EXPECT_EQ(xs, (std::vector<int32_t>{275, 225, 175, 150, 175, 225}));
  // Ends the held right key. The presses after it are each released, so they step 25: y goes from
  // 200 to 175, back to 200 and on to 225.
  window.HandleCommand(kCommandRightPress + 1, 0, 0);
  Press(window, kCommandUpPress);
  Press(window, kCommandDownPress);
  Press(window, kCommandDownPress);
  EXPECT_EQ((*page)[0].Y, 225);
  // The moved box is the user's, drawn even when hidden, and stored.
  EXPECT_EQ((*page)[0].Flags & (kBoxPlacedByUser | kBoxSelected), kBoxPlacedByUser | kBoxSelected);
  EXPECT_EQ(page->DrawCount, 0);
  EXPECT_EQ(StoredX(0), 225);
  EXPECT_EQ(Tones(), 0);
}

TEST_F(ChartDataOptionsTest, ABoxAtTheEdgeStaysOnItAndTheToneSoundsOncePerPress) {
  // The page's window on the current layout is the area: its right half.
  tInterfaceDataStorage storage;
  int32_t mode = 2, entry = 0;
  int16_t slot = 0;
  storage.SetMode(mode, tString("Chart"), 0, 0, 0);
  storage.SetModeEntry(mode, entry, tString("Split"), 0, 0, 0, 0);
  // Origin 400 and width 400 give the columns 400 to 799, and height 480 the rows 0 to 479; the
  // area's far edges are inclusive.
  storage.AddModeEntryWindow(mode, entry, tInt32Pair{0, 3002}, {400, 0}, {400, 480},
                             tDeviceDataIdent(kNoDataType, 0, true), slot);
  storage.SetModeCurrentEntry(mode, entry);
  storage.SetCurrentMode(mode);
  struct tCase {
    uint16_t Flags;
    int16_t X, Y;
    int32_t Key;
    int32_t WantX, WantY;
  };
  // Each box starts less than one 25 pixel step from its edge, so the first press is cut short.
  // From 410 a full step left would reach 385, so x stops at 400. With kBoxRightEdge the 60 pixel
  // box at 470 begins at 410, and x stops at 460. Downwards, 440 plus 30 is 470, and y stops at
  // 449, where the bottom is 479.
  const tCase cases[] = {
      {0, 410, 100, kCommandLeftPress, 400, 100},              // left edge on the area's left
      {kBoxRightEdge, 470, 100, kCommandLeftPress, 460, 100},  // x is the right edge
      {0, 730, 100, kCommandRightPress, 739, 100},             // right edge on 799
      {0, 500, 10, kCommandUpPress, 500, 0},                   //
      {kBoxBottomEdge, 500, 40, kCommandUpPress, 500, 30},     //
      {0, 500, 440, kCommandDownPress, 500, 449},              // bottom edge on 479
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(int(&c - cases));
    // The counts below are totals since the last clear, so the tones of the case before must go.
    inbox_.Clear();
    tRef<tDataBoxOptionsArray> page = Page({At(c.X, c.Y, c.Flags)});
    tWndChartDataOptions& window = Open();
    ASSERT_EQ(page->Area, (tRect{400, 0, 799, 479}));
    Choose(window, kDataOptionsMove);
    window.HandleCommand(c.Key, 0, 0);
    EXPECT_EQ((*page)[0].X, c.WantX);
    EXPECT_EQ((*page)[0].Y, c.WantY);
    EXPECT_EQ(Tones(), 1);
    window.HandleCommand(c.Key, 0, 0);  // the held key repeats: no second tone
    EXPECT_EQ(Tones(), 1);
    // The release is what lets the tone sound again; the box is already on the edge, so the next
    // press moves nothing and still sounds.
    window.HandleCommand(c.Key + 1, 0, 0);
    Press(window, c.Key);  // a new press: one more
    EXPECT_EQ(Tones(), 2);
    EXPECT_EQ((*page)[0].X, c.WantX);
    EXPECT_EQ((*page)[0].Y, c.WantY);
  }
}

TEST_F(ChartDataOptionsTest, UpAndDownChooseTheRowOnRelease) {
  Page({Box(30), Box(33), Box(31)});
  tWndChartDataOptions& window = Open();
  // Outside move mode the press alone changes nothing, unlike the arrows in move mode, which act
  // on the press and its repeats.
  window.HandleCommand(kCommandDownPress, 0, 0);
  EXPECT_EQ(window.SelectedRow, 0);
  window.HandleCommand(kCommandDownPress + 1, 0, 0);
  EXPECT_EQ(window.SelectedRow, 1);
  EXPECT_EQ(window.Edited.Ident.Data.DataType, 33);
  Press(window, kCommandDownPress);
  Press(window, kCommandUpPress);
  EXPECT_EQ(window.SelectedRow, 1);
  // Left and right have no use outside move mode: one tone per press.
  window.HandleCommand(kCommandLeftPress, 0, 0);
  EXPECT_EQ(Tones(), 0);
  // The tone too waits for the release: none after the press above, one here and one for the right
  // key.
  window.HandleCommand(kCommandLeftPress + 1, 0, 0);
  Press(window, kCommandRightPress);
  EXPECT_EQ(Tones(), 2);
}

TEST_F(ChartDataOptionsTest, RemovingTheSelectedLastRowMovesTheSelectionUp) {
  tRef<tDataBoxOptionsArray> page = Page({Box(30), Box(33), Box(31)});
  tWndChartDataOptions& window = Open();
  Press(window, kCommandDownPress);
  Press(window, kCommandDownPress);
  ASSERT_EQ(window.SelectedRow, 2);
  // Row 2 was the last, so the selection falls to row 1, and the edited box must follow it to type
  // 33 or the next command would act on a box that is gone.
  Choose(window, kDataOptionsRemove);
  EXPECT_EQ(Types(*page), (std::vector<int32_t>{30, 33}));
  EXPECT_EQ(window.SelectedRow, 1);
  EXPECT_EQ(window.Edited.Ident.Data.DataType, 33);
  EXPECT_EQ(window.List->GetRowCount(), 2);
  // The removal is in the store at once, without closing the window.
  tDataBoxOptionsArray stored;
  LoadDataOverlays(stored, 0);
  EXPECT_EQ(Types(stored), (std::vector<int32_t>{30, 33}));
  EXPECT_EQ(inbox_.Count(kMsgGMOptionsChanged), 1);
  // The last box goes too; the menu is the empty set's again.
  Choose(window, kDataOptionsRemove);
  Choose(window, kDataOptionsRemove);
  EXPECT_EQ(page->Count, 0);
  EXPECT_EQ(MenuCommands(window).front(), kDataOptionsAdd);
}

TEST_F(ChartDataOptionsTest, TheLargestSizeIsNotOfferedForTheDestinationOrTheSteeringArrow) {
  struct tCase {
    int32_t Type;
    int16_t Sizes;
  };
  // A size is an index from 0, so types 10 and 12, with four entries, end at 3 where type 30 goes
  // up to 4.
  for (const tCase& c : {tCase{30, 5}, tCase{10, 4}, tCase{12, 4}}) {
    SCOPED_TRACE(c.Type);
    tRef<tDataBoxOptionsArray> page = Page({Box(c.Type, 2)});
    tWndChartDataOptions& window = Open();
    tRef<tDropDownBox> sizes =
        tRef<tDropDownBox>::New(PackPoint(0, 0), PackPoint(200, 30), window.Graphics, 0);
    const int32_t line = MenuIndex(window, kDataOptionsSize);
    // Fills the list with the sizes the box's type allows and selects its present one, here 2.
    // This has to come before a choice is made in the list.
    window.OnDropDownSelected(tRef<tControl>(sizes), line);
    EXPECT_EQ(sizes->GetItemCount(), c.Sizes);
    EXPECT_EQ(sizes->GetSelectedIndex(), 2);
    sizes->SelectItem(1);
    // The call passes the menu line, not a size; the size comes from the list filled above. The
    // row count then shows that the box was changed in place and not added again.
    window.OnMenuCommand(line, 0);
    EXPECT_EQ((*page)[0].Size, 1);
    EXPECT_EQ(window.List->GetRowCount(), 1);
  }
}

TEST_F(ChartDataOptionsTest, ClosingCommitsTheRecordsEvenWhenNothingChanged) {
  // Stored but not committed by the test, so this record survives the restart below only if
  // closing the window commits it.
  StoreRecord(kDisplaySettingsRecord, 0, {1, 0, 10, 0, 10, 0});
  Page({Box(30), Box(33)});
  tWndChartDataOptions& window = Open();
  // Starts move mode, which marks the box as selected, but no arrow follows, so no box changes its
  // place.
  Choose(window, kDataOptionsMove);
  Press(window, kCommandExitPress);
  EXPECT_EQ(inbox_.Count(kMsgGMCloseWindow), 1);
  EXPECT_EQ(inbox_.Count(kMsgGMOptionsChanged), 1);
  // Move mode ends with the window.
  EXPECT_FALSE(DataOverlaysEditing());
  Restart();  // only what was committed comes back
  tDataBoxOptionsArray stored;
  LoadDataOverlays(stored, 0);
  EXPECT_EQ(Types(stored), (std::vector<int32_t>{30, 33}));
  // The selection mark belongs to the editing and must not be saved with the box.
  EXPECT_EQ(stored[0].Flags & kBoxSelected, 0);
  EXPECT_EQ(StoredRecord(kDisplaySettingsRecord, 0).size(), 6u);
}

TEST_F(ChartDataOptionsTest, APageClosedUnderTheWindowLeavesItEditingTheBoxesAlone) {
  tRef<tDataBoxOptionsArray> page = Page({At(300, 200), At(300, 300)});
  // A plain pointer, kept to recognise the array: it adds no handle, so the count of 1 below means
  // that the window alone keeps the array alive.
  const tDataBoxOptionsArray* shown = page.Get();
  tWndChartDataOptions& window = Open();
  Choose(window, kDataOptionsMove);
  // The page goes: it withdraws its array and lets go of it.
  WithdrawEditedDataOverlays(shown);
  page = nullptr;
  ASSERT_EQ(window.EditedArray.Get(), shown);
  EXPECT_EQ(HandleCountOf(shown), 1);
  // One step of 25 from 300. The window still edits and saves although no page shows the boxes.
  Press(window, kCommandLeftPress);
  EXPECT_EQ(window.Boxes()[0].X, 275);
  EXPECT_EQ(window.Boxes().Count, 2);
  EXPECT_EQ(StoredX(0), 275);
  // A window opened with no page showing boxes edits the stored set.
  tWndChartDataOptions& alone = Open();
  EXPECT_NE(alone.EditedArray.Get(), shown);
  // Both boxes come from the store, the first with the 275 that the earlier window saved.
  EXPECT_EQ(alone.Boxes().Count, 2);
  EXPECT_EQ(alone.Boxes()[0].X, 275);
}

TEST_F(ChartDataOptionsTest, TheDataViewsCallbacksChangeTheBoxes) {
  tRef<tDataBoxOptionsArray> page = Page({Box(30), Box(33)});
  tWndChartDataOptions& window = Open();
  // The picker starts from a copy of the boxes and the window's callbacks.
  const tRef<tWindow> picker = window.OpenDataView();
  const auto* view = dynamic_cast<const tWndDataView*>(picker.Get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ListMode, tWndDataView::kChartDataMode);
  EXPECT_EQ(Types(view->Link.Boxes), (std::vector<int32_t>{30, 33}));
  // The picker's boxes lie in storage of their own, so a change to its copy cannot reach the page;
  // changes go through the callbacks.
  EXPECT_NE(view->Link.Boxes.Boxes.Get(), page->Boxes.Get());
  EXPECT_EQ(view->Link.Add.Owner.Get(), window_.Get());
  // The callbacks are static and find the window through the handle they are given, the same owner
  // that the picker's link holds.
  const tRef<tWindow> handle(window_);
  tWndChartDataOptions::AddCallback(handle, Box(31));
  EXPECT_EQ(Types(*page), (std::vector<int32_t>{30, 33, 31}));
  // The box passed is a new one, so the box to remove is found by what it shows and not by
  // identity or position.
  tWndChartDataOptions::RemoveCallback(handle, Box(33));
  EXPECT_EQ(Types(*page), (std::vector<int32_t>{30, 31}));
  // Type 11 is not on the page; it takes the place of the first box, type 30, with its own size,
  // and the order stays.
  tWndChartDataOptions::UpdateCallback(handle, Box(11, 4));
  EXPECT_EQ(Types(*page), (std::vector<int32_t>{11, 31}));
  EXPECT_EQ((*page)[0].Size, 4);
  tDataBoxOptionsArray stored;
  LoadDataOverlays(stored, 0);
  EXPECT_EQ(Types(stored), (std::vector<int32_t>{11, 31}));
  // A page holds at most 99 boxes: the 100th is refused with a tone.
  while (page->Count < kMaxDataBoxes) page->Append(Box(30));
  inbox_.Clear();
  EXPECT_FALSE(window.AddDataBox(Box(31)));
  EXPECT_EQ(page->Count, kMaxDataBoxes);
  EXPECT_EQ(Tones(), 1);
  // The filling boxes were appended to the array directly, past the window, so the store still has
  // two. A save by the refused add would have written 99.
  LoadDataOverlays(stored, 0);
  EXPECT_EQ(stored.Count, 2);  // nothing was saved
}

TEST_F(ChartDataOptionsTest, ThePickersEnterAddsAndRemovesABoxOfThePage) {
  tRef<tDataBoxOptionsArray> page = Page({Box(30)});
  tWndChartDataOptions& window = Open();
  const tRef<tWindow> picker = window.OpenDataView();
  auto* view = dynamic_cast<tWndDataView*>(picker.Get());
  ASSERT_NE(view, nullptr);
  // The entries read below are there once the picker has had its open command.
  view->HandleCommand(kCommandOpen, 0, 0);
  // The first listed item the page has no box of (the unit's own list).
  int32_t id = -1;
  for (size_t i = 0; i < view->Entries.size() && id < 0; ++i) {
    const int32_t type = view->Entries[i].Ident.Data.DataType;
    if (type != kNoDataType && type != 30) id = int32_t(i);
  }
  ASSERT_GE(id, 0);
  const int32_t type = view->Entries[size_t(id)].Ident.Data.DataType;
  // The entry's index serves as the tree item's id, so the search's result selects the item
  // directly.
  view->Tree()->SelectItem(id, false);
  // ENTER works as a switch: the picker calls the window's callback, which changes the page's
  // array and saves it. The item's state is 1 while the page has the box and 0 after the second
  // ENTER removes it.
  Press(*view, kCommandEnterPress);
  EXPECT_EQ(Types(*page), (std::vector<int32_t>{30, type}));
  EXPECT_EQ(view->Tree()->GetSelectedItemState(), 1);
  tDataBoxOptionsArray stored;
  LoadDataOverlays(stored, 0);
  EXPECT_EQ(Types(stored), (std::vector<int32_t>{30, type}));
  Press(*view, kCommandEnterPress);
  EXPECT_EQ(Types(*page), (std::vector<int32_t>{30}));
  EXPECT_EQ(view->Tree()->GetSelectedItemState(), 0);
}

// The list's font.
constexpr int32_t kOptionsListFont = 15;

// Runs the same fixture once for each shipped language, which the test takes as its parameter.
class ChartDataOptionsLanguageTest : public ChartDataOptionsTest,
                                     public testing::WithParamInterface<tShippedLanguage> {};

// In every shipped language the list's item column holds the whole caption,
// long and short, of each speed, temperature, pressure, tank and humidity
// that a modifier names or numbers.
TEST_P(ChartDataOptionsLanguageTest, EachCaptionNamedByItsModifierFitsTheItemColumn) {
  UseShippedLanguage(GetParam());
  tFitReport report(GetParam());
  std::vector<tDataBoxOptions> boxes;
  // The last modifier is included, so type 30 gives 12 boxes, and the six kinds give 12 + 39 + 14
  // + 7 + 7 + 3 = 82.
  const struct {
    int32_t type, lastModifier;
  } kinds[] = {{30, 11}, {31, 38}, {32, 13}, {43, 6}, {44, 6}, {82, 2}};
  for (const auto& kind : kinds)
    for (int32_t m = 0; m <= kind.lastModifier; ++m) boxes.push_back(Box(kind.type, 2, uint8_t(m)));
  for (const tDataBoxOptions& box : boxes) {
    // One box to a page keeps the caption under test in the list's first row.
    Page({box});
    // Open is not used here because the record must have its language before the window is created
    // from it.
    tWindowCreationRecord record = tProbeWindow::Record(kChartDataOptionsWindow, &lock_);
    record.Language = GetParam().Index;
    window_ = tRef<tWndChartDataOptions>::New(record);
    window_->HandleCommand(kCommandOpen, 0, 0);
    tString caption;
    ASSERT_TRUE(window_->List->GetCellText(0, 0, caption));
    tShortPair size{0, 0};
    GetTextWidth(kOptionsListFont, caption, true, size);
    // A caption that measured as zero would fit any column and hide a failure.
    ASSERT_GT(size.first, 0) << ShownText(caption);
    // The item column is three quarters of the list's width. Multiplying before dividing keeps the
    // whole-number division from losing more than a pixel.
    report.Check("the chart data options' item column: " + std::to_string(box.Ident.Data.DataType) + "/" +
                     std::to_string(box.Ident.Data.Modifier),
                 caption, size.first, window_->List->Width * 3 / 4);
    window_ = nullptr;
  }
  // Guards against a loop that passes by checking too little: the report must have seen every box
  // made above.
  EXPECT_EQ(report.Checked(), int32_t(boxes.size()));
}

INSTANTIATE_TEST_SUITE_P(Translations, ChartDataOptionsLanguageTest, testing::ValuesIn(ShippedLanguages()),
                         ShippedLanguageName);

}  // namespace
