// The list view: rows and cells, the scrolling rules, held keys with and
// without the selection bar, horizontal scrolling.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/ListView.h"

namespace {

std::string ListViewText(const tString& s) { return std::string(s.ToUtf8().Get()); }

// Two text columns, rows 20 high, visible rows visible.
struct tView {
  // The height is 20 pixels a row plus 5. The columns span 0 to 100 and 100 to 200, so they fit
  // the default width, and a test that wants horizontal scrolling passes a smaller one.
  explicit tView(int32_t rows, int32_t visible = 6, int16_t width = 300)
      : view(PackPoint(0, 0), PackPoint(width, int16_t(5 + 20 * visible)), tRef<tPackageGraphics>(), false,
             8) {
    view.AddColumn(0, 0, 100, 0);
    view.AddColumn(0, 100, 200, 0);
    view.RowHeight = 20;
    for (int32_t i = 0; i < rows; ++i) {
      view.AddCell(0, tString(("Row " + std::to_string(i)).c_str()), true, 0);
      view.AddCell(1, tString(std::to_string(i * 10).c_str()), true, 0);
    }
  }
  tListView view;
};

TEST(ListViewTest, CellsFormRowsCountedByTheFirstColumn) {
  tView v(3);
  EXPECT_EQ(v.view.GetRowCount(), 3);
  // Column 1 now has four cells and column 0 three, so the count stays at 3.
  v.view.AddCell(1, tString("orphan"), true, 0);
  EXPECT_EQ(v.view.GetRowCount(), 3);
  v.view.AddCell(7, tString("no column"), true, 0);  // refused
  tString text;
  // The column comes first, then the row. The return value says whether the cell exists, as the
  // row 3 lookup below shows.
  ASSERT_TRUE(v.view.GetCellText(0, 2, text));
  EXPECT_EQ(ListViewText(text), "Row 2");
  EXPECT_FALSE(v.view.GetCellText(0, 3, text));
  v.view.SetCellText(1, 1, tString("changed"));
  ASSERT_TRUE(v.view.GetCellText(1, 1, text));
  EXPECT_EQ(ListViewText(text), "changed");
  v.view.SetCellText(1, 9, tString("beyond"));  // no such row: nothing
  // ClearRows drops the cells and keeps the column layout for refilling; Clear removes the columns
  // too.
  v.view.ClearRows();
  EXPECT_EQ(v.view.GetRowCount(), 0);
  EXPECT_EQ(v.view.Columns.size(), 2u);
  v.view.Clear();
  EXPECT_EQ(v.view.Columns.size(), 0u);
}

TEST(ListViewTest, ScrollToRowFollowsTheRules) {
  struct tCase {
    // Centre puts the row three below the top, 7 - 3 = 4. Without it the view moves just enough:
    // row 7 from 0 gives 7 - 6 + 1 = 2, row 3 from 10 gives 3, and row 8 from 5 stays. The first
    // row is held between 0 and 20 - 6 = 14.
    bool Centre;
    int32_t First, Row, ExpectedFirst;
  };
  // 20 rows, 6 visible.
  const tCase cases[] = {
      {true, 0, 7, 4},    {true, 0, 2, 0},    {true, 0, 17, 14}, {true, 0, 19, 14},
      {false, 0, 7, 2},   {false, 10, 3, 3},  {false, 5, 0, 0},  {false, 5, 8, 5},
      {false, 0, 19, 14}, {false, 0, 99, 14}, {false, 4, -3, 0},
  };
  for (const tCase& c : cases) {
    tView v(20);
    ASSERT_EQ(v.view.GetVisibleRowCount(), 6);
    v.view.FirstVisibleRow = c.First;
    v.view.ScrollToRow(c.Row, c.Centre);
    EXPECT_EQ(v.view.FirstVisibleRow, c.ExpectedFirst) << c.Centre << " " << c.First << " " << c.Row;
    // ScrollToRow also selects the row, after limiting it to the list: 99 selects 19.
    EXPECT_EQ(v.view.SelectedRow, std::clamp(c.Row, 0, 19));
  }
  tView shortList(3, 5);
  EXPECT_FALSE(shortList.view.VerticalBar.Visible);
  shortList.view.ScrollToRow(2, false);
  EXPECT_EQ(shortList.view.FirstVisibleRow, 0);
  tView full(20);
  EXPECT_TRUE(full.view.VerticalBar.Visible);
  full.view.SetFirstVisibleRow(18);
  EXPECT_EQ(full.view.FirstVisibleRow, 14);
}

TEST(ListViewTest, HeldKeysAccelerateAndStopAtTheEnds) {
  tView v(100);
  std::vector<int32_t> steps;
  for (int32_t i = 0; i < 10; ++i) {
    const int32_t before = v.view.SelectedRow;
    EXPECT_FALSE(v.view.OnDownKey(true));
    steps.push_back(v.view.SelectedRow - before);
  }
  // The same growth as in the list box: five single steps, then one more a press up to 5.
  EXPECT_EQ(steps, (std::vector<int32_t>{1, 1, 1, 1, 1, 2, 3, 4, 5, 5}));
  EXPECT_FALSE(v.view.OnDownKey(false));
  EXPECT_EQ(v.view.Step, 1);
  // Scrolling to row 99 selects the last row, so the next DOWN has nowhere to go and is handed
  // back.
  v.view.ScrollToRow(99, false);
  EXPECT_TRUE(v.view.OnDownKey(true));
  EXPECT_EQ(v.view.SelectedRow, 99);
  v.view.ScrollToRow(0, false);
  EXPECT_TRUE(v.view.OnUpKey(true));

  tView empty(0);
  EXPECT_TRUE(empty.view.OnDownKey(true));
  EXPECT_TRUE(empty.view.OnUpKey(true));
}

TEST(ListViewTest, WithoutTheSelectionBarKeysPage) {
  tView v(20);
  v.view.SelectionBar = 0;
  EXPECT_FALSE(v.view.OnDownKey(true));
  // From the last visible row (5) one down: row 6 at the bottom.
  EXPECT_EQ(v.view.FirstVisibleRow, 1);
  v.view.OnDownKey(false);
  // The view is now at its last position, first row 14, so DOWN is handed back.
  v.view.ScrollToRow(19, false);
  EXPECT_TRUE(v.view.OnDownKey(true));
  v.view.OnDownKey(false);
  EXPECT_FALSE(v.view.OnUpKey(true));
  // UP counts from the top visible row, as DOWN does from the bottom one: 14 - 1 = 13.
  EXPECT_EQ(v.view.FirstVisibleRow, 13);
}

TEST(ListViewTest, LeftAndRightScrollOnlyWideColumns) {
  tView narrow(5);
  EXPECT_TRUE(narrow.view.OnRightKey(true));
  EXPECT_TRUE(narrow.view.OnLeftKey(true));
  // A release answers false even though the press before it was handed back.
  EXPECT_FALSE(narrow.view.OnRightKey(false));

  tView wide(5, 6, 150);  // 200 pixels of columns in 146
  ASSERT_TRUE(wide.view.HorizontalBar.Visible);
  // The furthest offset depends on this width, so it is read from the bar and not assumed to be
  // 146.
  const int32_t barWidth = wide.view.HorizontalBar.Width;
  EXPECT_TRUE(wide.view.OnLeftKey(true));
  std::vector<int32_t> offsets;
  while (!wide.view.OnRightKey(true)) offsets.push_back(wide.view.ScrollOffset);
  ASSERT_FALSE(offsets.empty());
  EXPECT_EQ(offsets.front(), 20);
  // Scrolling ends with the columns' right edge, 200, at the end of the visible width, even if
  // that cuts the last step of 20 short.
  EXPECT_EQ(offsets.back(), 200 - barWidth);
  // Less than one step of 20, so LEFT must stop at 0 and not go negative. It still moved, so the
  // key is used.
  wide.view.ScrollOffset = 15;
  EXPECT_FALSE(wide.view.OnLeftKey(true));
  EXPECT_EQ(wide.view.ScrollOffset, 0);
}

TEST(ListViewTest, EndEditReturnsToTheRowHeldAtBeginEdit) {
  tView v(30);
  v.view.ScrollToRow(12, false);
  v.view.BeginEdit(true);
  for (int32_t i = 0; i < 4; ++i) v.view.OnDownKey(true);
  v.view.EndEdit();
  EXPECT_EQ(v.view.SelectedRow, 12);
  // 12 - 3 = 9. The view stood at 12 - 6 + 1 = 7 before editing, so the row comes back but the old
  // scroll position does not.
  EXPECT_EQ(v.view.FirstVisibleRow, 9);  // centred
}

}  // namespace
