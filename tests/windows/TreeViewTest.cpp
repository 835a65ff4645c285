// The tree view: pre-order rows, expanding and collapsing, the three mark
// modes, removal, and its scrolling.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowText.h"
#include "windows/TreeView.h"

namespace {

std::vector<std::string> RowTexts(const tTreeView& tree) {
  std::vector<std::string> texts;
  for (const tTreeItem* item : tree.Rows()) texts.push_back(Text(item->Text));
  return texts;
}

// Engine (0, expanded) { Port 10 (1), Port 9 (2, sorted first) }, GPS (3,
// collapsed) { Fix (4) }, Depth (5).
struct tTree {
  tTree() : tree(PackPoint(0, 0), PackPoint(300, 4 + 6 * 25), tRef<tPackageGraphics>(), false, 8) {
    tree.RowHeight = 25;
    tree.AddItem(tString("Engine"), 0, true, 0, 0, true, false);
    tree.AddItem(tString("Port 10"), 0, false, 0, 0, false, true);
    tree.AddItem(tString("Port 9"), 0, false, 0, 0, false, true);
    tree.AddItem(tString("GPS"), 0, true, 0, 0, false, false);
    tree.AddItem(tString("Fix"), 3, false, 7, 0, false, false);
    tree.AddItem(tString("Depth"), 0, true, 0, 0, false, false);
  }
  tTreeView tree;
};

TEST(TreeViewTest, RowsArePreOrderThroughExpandedParents) {
  tTree t;
  EXPECT_EQ(RowTexts(t.tree), (std::vector<std::string>{"Engine", "Port 9", "Port 10", "GPS", "Depth"}));
  EXPECT_EQ(t.tree.ShownCount, 5);
  EXPECT_EQ(t.tree.AddItem(tString("orphan"), 99, false, 0, 0, false, false), -1);
  int32_t parent = -1;
  EXPECT_TRUE(t.tree.GetParentId(4, parent));
  EXPECT_EQ(parent, 3);
  EXPECT_FALSE(t.tree.GetParentId(0, parent));
  EXPECT_EQ(t.tree.GetItemValue(4), 7);
  EXPECT_EQ(t.tree.GetChildCount(0, false), 2);
  t.tree.SelectItem(4, false);
  EXPECT_EQ(RowTexts(t.tree),
            (std::vector<std::string>{"Engine", "Port 9", "Port 10", "GPS", "Fix", "Depth"}));
  EXPECT_EQ(t.tree.GetSelectedItemId(), 4);
}

TEST(TreeViewTest, RightExpandsAndLeftCollapses) {
  tTree t;
  t.tree.ScrollToRow(3, false);  // GPS, collapsed
  EXPECT_FALSE(t.tree.OnRightKey(true));
  EXPECT_TRUE(t.tree.IsSelectedItemExpanded());
  EXPECT_EQ(t.tree.ShownCount, 6);
  EXPECT_FALSE(t.tree.OnDownKey(true));  // Fix
  EXPECT_TRUE(t.tree.OnRightKey(true));  // a leaf
  EXPECT_FALSE(t.tree.OnLeftKey(true));  // collapses GPS and selects it
  EXPECT_EQ(t.tree.GetSelectedItemId(), 3);
  EXPECT_EQ(t.tree.ShownCount, 5);
  EXPECT_TRUE(t.tree.OnLeftKey(true));  // a collapsed root
  t.tree.ScrollToRow(0, false);
  EXPECT_FALSE(t.tree.OnLeftKey(true));  // an expanded parent collapses
  EXPECT_EQ(t.tree.ShownCount, 3);
  EXPECT_TRUE(t.tree.EnterSelects());
}

TEST(TreeViewTest, RadioMarksOneLeaf) {
  tTree t;
  t.tree.SetCheckMode(tTreeView::kRadio);
  t.tree.SetCheckLimit(1);
  t.tree.ScrollToRow(1, false);
  EXPECT_TRUE(t.tree.Select(true));  // the press does nothing
  EXPECT_EQ(t.tree.GetSelectedItemState(), 0);
  t.tree.Select(false);
  EXPECT_EQ(t.tree.GetSelectedItemState(), 1);
  t.tree.ScrollToRow(2, false);
  t.tree.Select(false);
  EXPECT_EQ(t.tree.GetSelectedItemState(), 1);
  t.tree.ScrollToRow(1, false);
  EXPECT_EQ(t.tree.GetSelectedItemState(), 0);  // the first lost its mark
}

TEST(TreeViewTest, CheckMarksStopAtTheLimit) {
  tTree t;
  t.tree.SetCheckMode(tTreeView::kCheckMarks);
  t.tree.SetItemState(2, 1);  // Port 9 marked by the owner, not counted
  t.tree.ScrollToRow(1, false);
  t.tree.Select(false);  // limit 0: unmarking is allowed
  EXPECT_EQ(t.tree.GetSelectedItemState(), 0);
  t.tree.Select(false);  // marking is not
  EXPECT_EQ(t.tree.GetSelectedItemState(), 0);
  EXPECT_EQ(Text(t.tree.MarkedText), "");

  t.tree.SetCheckLimit(1);
  t.tree.Select(false);
  EXPECT_EQ(t.tree.MarkedCount, 1);
  EXPECT_EQ(Text(t.tree.MarkedText), "Port 9");
  t.tree.ScrollToRow(2, false);
  t.tree.Select(false);  // the limit is reached
  EXPECT_EQ(t.tree.GetSelectedItemState(), 0);
  t.tree.ScrollToRow(1, false);
  t.tree.Select(false);
  EXPECT_EQ(t.tree.MarkedCount, 0);
  // ENTER on a parent toggles it.
  t.tree.ScrollToRow(0, false);
  t.tree.Select(false);
  EXPECT_EQ(t.tree.ShownCount, 3);
}

TEST(TreeViewTest, RemovingAParentKeepsItsSiblingsAndLiftsItsChildren) {
  tTree t;
  t.tree.RemoveItem(0);  // Engine, a root with two children
  EXPECT_EQ(RowTexts(t.tree), (std::vector<std::string>{"Port 9", "Port 10", "GPS", "Depth"}));
  int32_t parent = -1;
  EXPECT_FALSE(t.tree.GetParentId(1, parent));
  EXPECT_EQ(t.tree.ItemCount, 5);
  t.tree.SelectItem(4, false);
  t.tree.RemoveItem(3);  // GPS: Fix takes its place among the roots
  EXPECT_EQ(RowTexts(t.tree), (std::vector<std::string>{"Port 9", "Port 10", "Fix", "Depth"}));
  EXPECT_EQ(t.tree.ShownCount, 4);
  t.tree.RemoveItem(42);  // unknown: nothing
  EXPECT_EQ(t.tree.ItemCount, 4);
}

TEST(TreeViewTest, ScrollingKeepsTheSelectionInView) {
  tTreeView tree(PackPoint(0, 0), PackPoint(300, 4 + 4 * 25), tRef<tPackageGraphics>(), false, 8);
  tree.RowHeight = 25;
  for (int32_t i = 0; i < 3; ++i) tree.AddItem(tString("few"), 0, true, 0, 0, false, false);
  EXPECT_FALSE(tree.VerticalBar.Visible);
  tree.ScrollToRow(2, false);
  EXPECT_EQ(tree.FirstRow, 0);
  for (int32_t i = 0; i < 17; ++i) tree.AddItem(tString("more"), 0, true, 0, 0, false, false);
  EXPECT_TRUE(tree.VerticalBar.Visible);
  std::vector<int32_t> steps;
  tree.ScrollToRow(0, false);
  for (int32_t i = 0; i < 9; ++i) {
    const int32_t before = tree.SelectedRow;
    tree.OnDownKey(true);
    steps.push_back(tree.SelectedRow - before);
  }
  EXPECT_EQ(steps, (std::vector<int32_t>{1, 1, 1, 1, 1, 2, 3, 4, 5}));
  EXPECT_GE(tree.SelectedRow, tree.FirstRow);
  EXPECT_LT(tree.SelectedRow, tree.FirstRow + tree.GetVisibleRowCount());
  // Upward, a row above the window becomes the second visible row.
  tree.ScrollToRow(5, false);
  EXPECT_EQ(tree.FirstRow, 4);
}

}  // namespace
