// The list box: its item store, sorted insertion, selection and scrolling
// rules, held-key acceleration, auto-size and edit restore.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/ListBox.h"

namespace {

// A list of n items whose rows are 20 pixels high; rows visible rows fit.
struct tList {
  // The height is 20 pixels a row plus 4, so the default of 6 rows gives 124. Layout runs last, so
  // the visible rows and the bar are settled for the final item count.
  explicit tList(int32_t n, int32_t rows = 6)
      : box(PackPoint(10, 10), PackPoint(300, int16_t(4 + 20 * rows)), tRef<tPackageGraphics>(), false, 8) {
    box.SetRowHeight(20);
    for (int32_t i = 0; i < n; ++i) box.AddItem(tString(("Item " + std::to_string(i)).c_str()), true, false);
    box.Layout();
  }
  tListBox box;
};

std::string ListBoxText(const tString& s) { return std::string(s.ToUtf8().Get()); }

TEST(ListBoxTest, TheStoreGrowsItsBlockTableByHalfAgain) {
  // A block holds 128 items, and a full table grows to size + size / 2 + 1: 0, 1, 2, 4, 7. Item
  // 257 needs a third block, so the table goes from 2 to 4; item 513 needs a fifth, so it goes
  // from 4 to 7.
  tListItemStore store;
  // {items, block table size}
  const int32_t cases[][2] = {{1, 1}, {128, 1}, {129, 2}, {257, 4}, {513, 7}};
  // One store is filled further by each case, so the item counts must rise from case to case.
  for (const auto& c : cases) {
    while (store.Count() < c[0]) {
      tListItem item;
      item.Text = tString(std::to_string(store.Count()).c_str());
      store.Insert(store.Count(), item);
    }
    EXPECT_EQ(store.BlockTableSize(), c[1]) << c[0];
  }
  tListItem first;
  first.Text = tString("first");
  // Inserting at the front shifts the 513 stored items by one, so the last, \"512\", moves from
  // index 512 to 513.
  store.Insert(0, first);
  EXPECT_EQ(ListBoxText(store.At(0).Text), "first");
  EXPECT_EQ(ListBoxText(store.At(129).Text), "128");  // moved across a block edge
  EXPECT_EQ(ListBoxText(store.At(513).Text), "512");
}

TEST(ListBoxTest, SortedInsertionIsNaturalAndStable) {
  for (bool unsortedFirst : {false, true}) {
    tListBox box(PackPoint(0, 0), PackPoint(200, 200), tRef<tPackageGraphics>(), false, 8);
    // An unsorted append first makes the sorted insert search item by item.
    if (unsortedFirst) box.AddItem(tString("Zulu"), true, false);
    // Digits compare as numbers: \"Wpt 9\" comes before \"Wpt 10\", which a plain character
    // comparison would reverse.
    for (const char* name : {"Wpt 10", "Wpt 9", "Wpt 1", "Anchor"}) box.AddItem(tString(name), true, true);
    // The first texts are equal, so the second text is what tells the two entries apart
    // afterwards.
    box.InsertItem(tString("Wpt 9"), tString("second"), tString(), true, true);
    std::vector<std::string> order;
    for (int16_t i = 0; i < box.GetItemCount(); ++i) order.push_back(ListBoxText(box.GetItemText(i)));
    std::vector<std::string> expected = {"Anchor", "Wpt 1", "Wpt 9", "Wpt 9", "Wpt 10"};
    if (unsortedFirst) expected.push_back("Zulu");
    EXPECT_EQ(order, expected);
    // The equal text went after the first one.
    box.SetSelectedIndex(3, false);
    EXPECT_EQ(ListBoxText(box.GetSelectedSecondText()), "second");
    box.SetSelectedIndex(2, false);
    EXPECT_EQ(ListBoxText(box.GetSelectedSecondText()), "");
  }
}

TEST(ListBoxTest, HelpLinesFollowTheirItems) {
  tListBox box(PackPoint(0, 0), PackPoint(200, 200), tRef<tPackageGraphics>(), false, 8);
  box.SetHelpText(tString("list help"));
  box.AddItemWithHelp(tString("b"), tString("help b"), true, true);
  // Sorting puts \"a\" in front and moves \"b\" from index 0 to 1; its help line has to move with
  // it.
  box.AddItemWithHelp(tString("a"), tString(""), true, true);
  box.SetSelectedIndex(1, false);
  EXPECT_EQ(ListBoxText(box.GetHelpLine()), "list help");  // not editing
  box.BeginEdit(true);
  EXPECT_EQ(ListBoxText(box.GetHelpLine()), "help b");
  box.SetSelectedIndex(0, false);
  EXPECT_EQ(ListBoxText(box.GetHelpLine()), "list help");  // an empty help line
}

TEST(ListBoxTest, SetSelectedIndexScrollsByTheRules) {
  struct tCase {
    // Without Centre the list scrolls just far enough: index 10 from first row 0 gives 10 - 6 + 1
    // = 5, index 3 from first row 5 gives 3, and index 8 is already in view. Centre puts the index
    // three rows down, 7 - 3 = 4. With Wrap and no Centre, an index on the top row scrolls back
    // one more, 5 to 4, while one on the bottom row, 10, stays. Results are held between 0 and 20
    // - 6 = 14.
    bool Centre, Wrap;
    int16_t First, Index, ExpectedFirst;
  };
  // 20 items, 6 rows visible.
  const tCase cases[] = {
      {false, false, 0, 10, 5}, {false, false, 0, 19, 14}, {false, false, 5, 3, 3},
      {false, false, 5, 0, 0},  {false, false, 5, 8, 5},   {true, false, 0, 7, 4},
      {true, false, 9, 1, 0},   {true, false, 0, 18, 14},  {true, true, 0, 1, 0},
      {true, true, 0, 9, 6},    {false, true, 5, 5, 4},    {false, true, 5, 7, 5},
      {false, true, 5, 10, 5},  {false, true, 5, 12, 7},   {false, false, 0, 40, 14},
      {false, false, 3, -4, 0},
  };
  for (const tCase& c : cases) {
    tList list(20);
    // The expected first rows are worked out for six visible rows, so another layout would make
    // the table meaningless.
    ASSERT_EQ(list.box.VisibleRows(), 6);
    list.box.Wrap = c.Wrap ? 1 : 0;
    // Set directly, so a case can start from a scroll position that does not follow from the
    // selection.
    list.box.FirstVisible = c.First;
    list.box.SetSelectedIndex(c.Index, c.Centre);
    EXPECT_EQ(list.box.FirstVisible, c.ExpectedFirst)
        << "centre " << c.Centre << " wrap " << c.Wrap << " first " << c.First << " index " << c.Index;
    // An index outside the list selects the nearest end: 40 becomes 19 and -4 becomes 0.
    EXPECT_EQ(list.box.GetSelectedIndex(), std::clamp<int16_t>(c.Index, 0, 19));
  }
}

TEST(ListBoxTest, AShortListNeverScrolls) {
  tList list(3, 5);
  EXPECT_FALSE(list.box.VerticalBar.Visible);
  for (int16_t i : {2, 1, 0, 2}) {
    // The middle item is asked for centred, which would put the first row below 0 if it were not
    // held there.
    list.box.SetSelectedIndex(i, i == 1);
    EXPECT_EQ(list.box.FirstVisible, 0);
  }
  tList longer(6, 5);
  EXPECT_TRUE(longer.box.VerticalBar.Visible);
}

TEST(ListBoxTest, HeldKeysAccelerateAndReleaseResets) {
  tList list(100);
  std::vector<int32_t> steps;
  for (int32_t i = 0; i < 10; ++i) {
    const int16_t before = list.box.GetSelectedIndex();
    EXPECT_FALSE(list.box.OnDownKey(true));
    steps.push_back(list.box.GetSelectedIndex() - before);
  }
  // Five presses move by one, then the step grows by one a press until it stops at 5. The ten
  // presses add up to 24 rows.
  EXPECT_EQ(steps, (std::vector<int32_t>{1, 1, 1, 1, 1, 2, 3, 4, 5, 5}));
  // The release ends the run, so the UP below moves by 1 again, from 24 to 23, and not by 5.
  EXPECT_FALSE(list.box.OnDownKey(false));
  const int16_t at = list.box.GetSelectedIndex();
  list.box.OnUpKey(true);
  EXPECT_EQ(list.box.GetSelectedIndex(), at - 1);
  // The selection stays in view.
  EXPECT_LE(list.box.FirstVisible, list.box.GetSelectedIndex());
  EXPECT_GT(list.box.FirstVisible + list.box.VisibleRows(), list.box.GetSelectedIndex());
}

TEST(ListBoxTest, TheEndsWrapOrHandTheKeyBack) {
  tList list(10);
  list.box.SetSelectedIndex(9, false);
  // True hands the key back because the selection cannot move; false means the list used it.
  EXPECT_TRUE(list.box.OnDownKey(true));
  EXPECT_EQ(list.box.GetSelectedIndex(), 9);
  list.box.OnDownKey(false);
  list.box.SetSelectedIndex(0, false);
  EXPECT_TRUE(list.box.OnUpKey(true));
  EXPECT_EQ(list.box.GetSelectedIndex(), 0);
  list.box.OnUpKey(false);

  list.box.Wrap = 1;
  // With Wrap set the same press goes round to the last item, so the key is used and not handed
  // back.
  EXPECT_FALSE(list.box.OnUpKey(true));
  EXPECT_EQ(list.box.GetSelectedIndex(), 9);
  list.box.OnUpKey(false);
  EXPECT_FALSE(list.box.OnDownKey(true));
  EXPECT_EQ(list.box.GetSelectedIndex(), 0);
}

TEST(ListBoxTest, AnEmptyListIgnoresKeysAndScrolling) {
  tListBox box(PackPoint(0, 0), PackPoint(200, 100), tRef<tPackageGraphics>(), false, 8);
  // Wrapping is on because going round an empty list would otherwise aim at count - 1, which is
  // -1.
  box.Wrap = 1;
  EXPECT_TRUE(box.OnDownKey(true));
  EXPECT_TRUE(box.OnUpKey(true));
  EXPECT_TRUE(box.OnLeftKey(true));
  EXPECT_TRUE(box.OnRightKey(true));
  box.ScrollTo(5);
  box.ScrollToPixel(300);
  box.SetSelectedIndex(3, true);
  EXPECT_EQ(box.FirstVisible, 0);
  // Index 0 is reported even with no items, so it does not prove that an item exists; the texts
  // come back empty.
  EXPECT_EQ(box.GetSelectedIndex(), 0);
  EXPECT_EQ(ListBoxText(box.GetSelectedText()), "");
  EXPECT_EQ(ListBoxText(box.GetSelectedSecondText()), "");
}

TEST(ListBoxTest, EndEditRestoresTheSelection) {
  tList list(30);
  list.box.SetSelectedIndex(4, false);
  list.box.BeginEdit(true);
  // The key stays held, so the steps grow. At the rates seen in the acceleration test, eight
  // presses add 14 rows, taking 4 to 18, short of the last row.
  for (int32_t i = 0; i < 8; ++i) list.box.OnDownKey(true);
  EXPECT_NE(list.box.GetSelectedIndex(), 4);
  list.box.EndEdit();
  EXPECT_EQ(list.box.GetSelectedIndex(), 4);
  EXPECT_EQ(list.box.Editing, 0);
}

TEST(ListBoxTest, AutoSizeFitsTheContentAndStopsAtTheScreenBottom) {
  tListBox box(PackPoint(300, 400), PackPoint(100, 10), tRef<tPackageGraphics>(), false, 8);
  box.SetRowHeight(20);
  box.SetAutoSize(true);
  box.AddItem(tString("One"), true, false);
  EXPECT_EQ(box.Y2, 400 + 20 + 3);
  EXPECT_EQ(box.Height, 24);
  EXPECT_EQ(box.Width, box.ContentWidth);
  EXPECT_EQ(box.X2, 399);
  for (int32_t i = 0; i < 5; ++i) box.AddItem(tString("More"), true, false);
  // Six rows would end at 400 + 120 + 3 = 523, so the bottom edge is held at 479.
  EXPECT_EQ(box.Y2, 479);
}

TEST(ListBoxTest, InsertRefusesItemsPastTheCounterRange) {
  tListBox box(PackPoint(0, 0), PackPoint(200, 100), tRef<tPackageGraphics>(), false, 8);
  // A successful append answers the new item's index; a refused one answers -1 and leaves the
  // count alone.
  for (int32_t i = 0; i < tListBox::kMaxItems; ++i) ASSERT_EQ(box.AddItem(tString("x"), true, false), i);
  EXPECT_EQ(box.AddItem(tString("x"), true, false), -1);
  // The sorted path has to refuse as well, although \"a\" would belong in front of the stored
  // items.
  EXPECT_EQ(box.AddItem(tString("a"), true, true), -1);
  EXPECT_EQ(box.GetItemCount(), tListBox::kMaxItems);
  box.SetSelectedIndex(tListBox::kMaxItems - 1, false);
  EXPECT_EQ(box.GetSelectedIndex(), tListBox::kMaxItems - 1);
  EXPECT_TRUE(box.OnDownKey(true));
}

TEST(ListBoxTest, GridKeysMoveByCellsAndRows) {
  // Sized for three columns of 120 pixels and two rows of 40.
  tListBox box(PackPoint(0, 0), PackPoint(4 + 3 * 120 + 4, 4 + 2 * 40), tRef<tPackageGraphics>(), false, 8);
  box.GridMode = 1;
  box.SetRowHeight(40);
  for (int32_t i = 0; i < 20; ++i) box.AddItem(tString("c"), true, false);
  box.Layout();
  ASSERT_EQ(box.Columns, 3);
  EXPECT_TRUE(box.OnLeftKey(true));  // the first cell
  EXPECT_FALSE(box.OnRightKey(true));
  EXPECT_EQ(box.GetSelectedIndex(), 1);
  box.OnDownKey(true);
  // DOWN moves by a whole row of cells: 1 + 3 columns = 4.
  EXPECT_EQ(box.GetSelectedIndex(), 4);
  // Twenty cells fill six rows and leave 18 and 19 in the seventh, so the last cell is not at the
  // right edge, yet RIGHT is still handed back.
  box.SetSelectedIndex(19, false);
  EXPECT_TRUE(box.OnRightKey(true));
  EXPECT_EQ(box.FirstVisible % 3, 0);  // whole rows
}

}  // namespace
