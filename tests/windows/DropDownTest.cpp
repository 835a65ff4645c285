// The drop-downs: where the open list goes, the edit that EXIT undoes, and
// the symbol grid's keys and search.

#include <gtest/gtest.h>

#include <string>

#include "windows/DropDown.h"

namespace {

std::string DropDownText(const tString& s) { return std::string(s.ToUtf8().Get()); }

void Fill(tDropDownBox& box, int32_t n) {
  for (int32_t i = 0; i < n; ++i) box.AddItem(tString(("Choice " + std::to_string(i)).c_str()), tString());
}

TEST(DropDownTest, TheOpenListGoesBelowAboveOrIntoTheLargerSpace) {
  struct tCase {
    int16_t X, Y, Width;
    int32_t Items;
    int16_t ListX1, ListY1, ListY2;
  };
  // Rows are 20 high on an 800 x 480 screen; a 30-pixel-high box.
  const tCase cases[] = {
      {100, 100, 200, 3, 100, 129, 192},  // below, right-aligned with the box
      {100, 420, 200, 3, 100, 356, 419},  // above
      {100, 300, 200, 3, 100, 329, 392},  // below still fits
      {100, 200, 200, 20, 85, 229, 332},  // five rows + 4, a bar, 15 wider
  };
  for (const tCase& c : cases) {
    tDropDownBox box(PackPoint(c.X, c.Y), PackPoint(c.Width, 30), tRef<tPackageGraphics>(), 0);
    box.List.SetRowHeight(20);
    Fill(box, c.Items);
    EXPECT_EQ(box.List.X1, c.ListX1) << c.Y << " " << c.Items;
    EXPECT_EQ(box.List.Y1, c.ListY1) << c.Y << " " << c.Items;
    EXPECT_EQ(box.List.Y2, c.ListY2) << c.Y << " " << c.Items;
    EXPECT_EQ(box.List.X2, c.X + c.Width - 1);
  }
  // Twenty items: 5 rows + 4 high, with its bar, widened 15 to the left.
  tDropDownBox box(PackPoint(100, 200), PackPoint(200, 30), tRef<tPackageGraphics>(), 0);
  box.List.SetRowHeight(20);
  Fill(box, 20);
  EXPECT_EQ(box.List.Height, 5 * 20 + 4);
  EXPECT_EQ(box.List.Width, 200 + 15);
  EXPECT_TRUE(box.List.VerticalBar.Visible);
}

TEST(DropDownTest, AListTallerThanBothSpacesTakesTheLargerOne) {
  tDropDownBox box(PackPoint(100, 60), PackPoint(200, 30), tRef<tPackageGraphics>(), 0);
  box.List.SetRowHeight(120);  // 5 rows + 4 = 604 fits neither space
  Fill(box, 10);
  EXPECT_EQ(box.List.Y1, 89);
  EXPECT_EQ(box.List.Y2, 89 + (480 - 89 - 1) - 1);
  tDropDownBox high(PackPoint(100, 400), PackPoint(200, 30), tRef<tPackageGraphics>(), 0);
  high.List.SetRowHeight(120);
  Fill(high, 10);
  EXPECT_EQ(high.List.Y1, 0);
  EXPECT_EQ(high.List.Y2, 398);
}

TEST(DropDownTest, AListWiderThanTheBoxMovesToTheScreenEdge) {
  // Narrow box at the left edge whose list is wider than x2 + 1 and reaches
  // the right edge: the list opens at x 0.
  tDropDownBox box(PackPoint(5, 100), PackPoint(40, 30), tRef<tPackageGraphics>(), 0);
  box.List.SetRowHeight(20);
  box.List.ContentWidth = 796;
  box.LayoutList();
  EXPECT_EQ(box.List.X1, 0);
  // Not reaching the right edge: the list starts at the value column.
  box.List.ContentWidth = 300;
  box.LayoutList();
  EXPECT_EQ(box.List.X1, 5);
  // With a caption column the list starts at that column.
  tDropDownBox captioned(PackPoint(100, 100), PackPoint(200, 30), tRef<tPackageGraphics>(), 0);
  captioned.SetCaptionWidthPercent(50);
  Fill(captioned, 2);
  EXPECT_EQ(captioned.List.X1, 200);
  EXPECT_EQ(captioned.List.X2, 299);
}

TEST(DropDownTest, ExitRestoresTheValueAndTheClosedBoxShowsTheSavedItem) {
  tDropDownBox box(PackPoint(100, 100), PackPoint(200, 30), tRef<tPackageGraphics>(), 0);
  EXPECT_EQ(DropDownText(box.GetSelectedText()), "");  // no items: an empty value
  box.AddItemEx(tString("Metres"), tString("m"), tString("Depth in metres"));
  box.AddItemEx(tString("Feet"), tString("ft"), tString("Depth in feet"));
  box.AddItemEx(tString("Fathoms"), tString("fa"), tString());
  box.SetHelpText(tString("Depth unit"));
  box.SelectItem(1);
  EXPECT_EQ(DropDownText(box.GetHelpLine()), "Depth unit");
  box.BeginEdit(true);
  EXPECT_FALSE(box.OnDownKey(true));
  box.OnDownKey(false);
  EXPECT_EQ(box.GetSelectedIndex(), 2);
  EXPECT_EQ(DropDownText(box.GetHelpLine()), "Depth unit");  // the item has none
  box.OnUpKey(true);
  EXPECT_EQ(DropDownText(box.GetHelpLine()), "Depth in feet");
  box.OnUpKey(false);
  box.OnUpKey(true);
  EXPECT_EQ(DropDownText(box.GetSelectedSecondText()), "m");
  EXPECT_FALSE(box.OnLeftKey(true));
  EXPECT_FALSE(box.OnRightKey(true));
  box.EndEdit();
  EXPECT_EQ(box.GetSelectedIndex(), 1);
  EXPECT_EQ(DropDownText(box.GetSelectedText()), "Feet");
  // The window's own commit keeps the new value.
  box.BeginEdit(true);
  box.OnUpKey(true);
  box.BeginEdit(false);
  box.EndEdit();
  EXPECT_EQ(box.GetSelectedIndex(), 0);
  box.Clear();
  EXPECT_EQ(box.GetItemCount(), 0);
}

TEST(DropDownTest, SymbolKeysWrapAndSearchFallsBackToTheFirstCell) {
  tDropDownSymbols symbols(PackPoint(100, 100), PackPoint(80, 30), tRef<tPackageGraphics>(), 3, 2, 0, 16, 16);
  for (int16_t row = 0; row < 2; ++row)
    for (int16_t column = 0; column < 3; ++column) symbols.SetSymbol(column, row, 300 + row * 3 + column);
  EXPECT_EQ(symbols.GetSymbolAt(3, 0), tDropDownSymbols::kNoSymbol);
  symbols.SelectSymbol(304);
  EXPECT_EQ(symbols.SelectedColumn, 1);
  EXPECT_EQ(symbols.SelectedRow, 1);
  // {key: 0 down, 1 up, 2 left, 3 right; column, row, symbol after}
  const int32_t moves[][4] = {{0, 1, 0, 301}, {1, 1, 1, 304}, {1, 1, 0, 301}, {2, 0, 0, 300},
                              {2, 2, 0, 302}, {3, 0, 0, 300}, {1, 0, 1, 303}};
  for (const auto& m : moves) {
    bool used = true;
    switch (m[0]) {
      case 0: used = symbols.OnDownKey(true); break;
      case 1: used = symbols.OnUpKey(true); break;
      case 2: used = symbols.OnLeftKey(true); break;
      default: used = symbols.OnRightKey(true); break;
    }
    EXPECT_FALSE(used);
    EXPECT_EQ(symbols.SelectedColumn, m[1]);
    EXPECT_EQ(symbols.SelectedRow, m[2]);
    EXPECT_EQ(symbols.GetSelectedSymbol(), m[3]);
  }
  symbols.SelectSymbol(999);
  EXPECT_EQ(symbols.SelectedColumn, 0);
  EXPECT_EQ(symbols.SelectedRow, 0);
  EXPECT_EQ(symbols.GetSelectedSymbol(), tDropDownSymbols::kSymbolNotFound);

  symbols.SelectSymbol(302);
  symbols.BeginEdit(true);
  symbols.OnDownKey(true);
  EXPECT_EQ(symbols.GetSelectedSymbol(), 305);
  symbols.EndEdit();
  EXPECT_EQ(symbols.GetSelectedSymbol(), 302);
}

TEST(DropDownTest, AnEmptySymbolGridIgnoresKeys) {
  tDropDownSymbols symbols(PackPoint(100, 100), PackPoint(80, 30), tRef<tPackageGraphics>(), 0, 0, 0, 16, 16);
  EXPECT_FALSE(symbols.OnDownKey(true));
  EXPECT_FALSE(symbols.OnLeftKey(true));
  EXPECT_EQ(symbols.GetSelectedSymbol(), tDropDownSymbols::kNoSymbol);
  symbols.SetSymbol(0, 0, 5);
  EXPECT_EQ(symbols.GetSymbolAt(0, 0), tDropDownSymbols::kNoSymbol);
}

TEST(DropDownTest, TheSymbolGridOpensWhereItFits) {
  struct tCase {
    int16_t X, Y;
    int16_t GridX, GridY;
  };
  // 3 x 2 cells of 16: a grid 68 wide and 48 high; the box is 80 x 30.
  const tCase cases[] = {
      {100, 100, 112, 130},  // below
      {100, 440, 112, 392},  // above
      {720, 100, 732, 130},  // still fits right of x1
      {740, 100, 752, 52},   // past the right edge: above first
  };
  for (const tCase& c : cases) {
    tDropDownSymbols symbols(PackPoint(c.X, c.Y), PackPoint(80, 30), tRef<tPackageGraphics>(), 3, 2, 0, 16,
                             16);
    EXPECT_EQ(symbols.GridX, c.GridX) << c.X << "," << c.Y;
    EXPECT_EQ(symbols.GridY, c.GridY) << c.X << "," << c.Y;
    EXPECT_EQ(symbols.GridWidth, 68);
  }
  // A grid fitting nowhere is all zero.
  tDropDownSymbols huge(PackPoint(100, 200), PackPoint(80, 30), tRef<tPackageGraphics>(), 3, 20, 0, 16, 16);
  EXPECT_EQ(huge.GridWidth, 0);
  EXPECT_EQ(huge.GridHeight, 0);
}

}  // namespace
