// The look of the list controls, compared with golden pictures: a list box
// focused, editing and scrolled, and in grid mode with images; the
// drop-downs closed and open; a list view with a header, scrolled; a tree
// view; a view box and a vertical slider.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "graphics/HelpTextBox.h"
#include "graphics/PackageGraphics.h"
#include "windows/DropDown.h"
#include "windows/ListBox.h"
#include "windows/ListView.h"
#include "windows/TreeView.h"
#include "windows/ViewBox.h"
#include "windows/WindowFactory.h"

namespace {

tRef<tPackageGraphics> GraphicsOn(tTestCanvas& canvas) {
  return tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
}

class ListsPictureTest : public ::testing::Test {
protected:
  void SetUp() override {
    fonttest::UseDemoFonts();
    tWindowFactory::Global().RegisterWindowImages();
  }
  // The help box remembers the last help text it showed.
  void TearDown() override { ResetHelpTextStateForTest(); }
  // The colours a window's canvas carries for its controls: those the group
  // manager sets on the screen before a page opens.
  static void WindowColours(tPackageGraphics& g) {
    g.SelectImageSet(0);
    for (auto [slot, colour] : {std::pair{1, 7}, {10, 9}, {11, 10}, {12, 13}, {13, 14}})
      g.SetColour(slot, colour);
  }
  static void DrawAt(tPackageGraphics& g, tControl& control, bool focused, const tRect& clip) {
    g.SetClipRect(clip);
    control.Draw(focused);
  }
};

std::string Name(const char* stem, int32_t i) { return std::string(stem) + " " + std::to_string(i); }

TEST_F(ListsPictureTest, ListBoxesAndDropDowns) {
  tTestCanvas canvas(640, 360);
  canvas->FillRect(0, 0, 639, 359, 0x6318);
  const tRef<tPackageGraphics> g = GraphicsOn(canvas);
  WindowColours(*g);
  const tRect all{0, 0, 639, 359};
  // Focused and editing, scrolled to the middle, with a caption line.
  tListBox editing(PackPoint(10, 10), PackPoint(180, 160), g, true, 26);
  editing.SetCaption(tString("Waypoints"), false);
  for (int32_t i = 1; i <= 40; ++i) editing.AddItem(tString(Name("Wpt", i).c_str()), i % 7 != 0, true);
  editing.SetFocus(true);
  editing.BeginEdit(true);
  editing.SetSelectedIndex(20, true);
  DrawAt(*g, editing, true, all);
  // Focused, not editing, short: no bars.
  tListBox plain(PackPoint(200, 10), PackPoint(140, 160), g, false, 26);
  for (const char* name : {"North", "East", "South"}) plain.AddItem(tString(name), true, false);
  plain.SetFocus(true);
  plain.SetSelectedIndex(1, false);
  DrawAt(*g, plain, true, all);
  // Grid mode with images and texts.
  tListBox grid(PackPoint(350, 10), PackPoint(280, 160), g, false, 26);
  grid.GridMode = 1;
  grid.SetColumnWidth(90);
  grid.SetRowHeight(60);
  for (int32_t i = 0; i < 8; ++i) {
    tListImageItem item;
    item.Text = tString(Name("Icon", i).c_str());
    item.ImageSet = 0;
    item.ImageNumber = i % 2 == 0 ? tListItem::kNoImage : tListItem::kFirstDrawnImage + i;
    grid.AddImageItem(item);
  }
  grid.SetFocus(true);
  grid.BeginEdit(true);
  grid.SetSelectedIndex(4, false);
  DrawAt(*g, grid, true, all);
  // A closed drop-down with a caption column, focused, and an open one
  // whose list drops over the page.
  tDropDownBox closed(PackPoint(10, 190), PackPoint(300, 30), g, 0);
  closed.SetCaption(tString("Units"), false);
  closed.SetCaptionWidthPercent(40);
  closed.AddItem(tString("Metres"), tString());
  closed.AddItem(tString("Feet"), tString());
  closed.SelectItem(1);
  closed.SetFocus(true);
  DrawAt(*g, closed, true, all);
  tDropDownBox open(PackPoint(330, 190), PackPoint(200, 30), g, 0);
  for (int32_t i = 0; i < 20; ++i) open.AddItem(tString(Name("Choice", i).c_str()), tString());
  open.SelectItem(3);
  open.SetFocus(true);
  open.BeginEdit(true);
  open.OnDownKey(true);
  DrawAt(*g, open, true, all);
  // A symbol drop-down open on its grid of arrows.
  tDropDownSymbols symbols(PackPoint(10, 240), PackPoint(120, 30), g, 3, 2, 0, -1, -1);
  const int32_t images[] = {14, 15, 16, 17, 484, 485};
  for (int16_t i = 0; i < 6; ++i) symbols.SetSymbol(int16_t(i % 3), int16_t(i / 3), images[i]);
  symbols.SelectSymbol(16);
  symbols.SetFocus(true);
  symbols.BeginEdit(true);
  symbols.OnDownKey(true);
  DrawAt(*g, symbols, true, all);
  EXPECT_TRUE(canvas.GuardsIntact());
  golden::ExpectMatchesGolden(canvas, "window_list_boxes", fonttest::DemoFontFingerprint());
}

// The waypoint editor's grid starts with symbol 10000, the number a failed
// search also answers: the closed box shows that symbol when the grid holds
// it, and nothing after a failed search in a grid without it.
TEST_F(ListsPictureTest, TheClosedSymbolBoxShowsTheFirstSymbolToo) {
  const std::vector<int32_t> waypointSymbols = {10000, 10035, 10033, 10010};
  const std::vector<int32_t> arrows = {14, 15, 16, 17};
  const struct {
    const char* What;
    const std::vector<int32_t>& Grid;
    int32_t Selected;
    bool Shown;
  } cases[] = {{"the first waypoint symbol", waypointSymbols, 10000, true},
               {"another waypoint symbol", waypointSymbols, 10035, true},
               {"a symbol the grid lacks", arrows, 10000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const auto draw = [&](tTestCanvas& canvas, bool select) {
      const tRef<tPackageGraphics> g = GraphicsOn(canvas);
      WindowColours(*g);
      tDropDownSymbols symbols(PackPoint(10, 10), PackPoint(120, 30), g, 2, 2, 0, -1, -1);
      for (int16_t i = 0; i < 4; ++i) symbols.SetSymbol(int16_t(i % 2), int16_t(i / 2), c.Grid[size_t(i)]);
      if (select) symbols.SelectSymbol(c.Selected);
      DrawAt(*g, symbols, false, {0, 0, 139, 59});
    };
    tTestCanvas empty(140, 60), chosen(140, 60);
    draw(empty, false);
    draw(chosen, true);
    EXPECT_EQ(!chosen.SameAs(empty), c.Shown);
  }
}

TEST_F(ListsPictureTest, AnEmptyDropDownOpensNoList) {
  tTestCanvas canvas(200, 120);
  const tRef<tPackageGraphics> g = GraphicsOn(canvas);
  WindowColours(*g);
  tDropDownBox box(PackPoint(10, 10), PackPoint(150, 30), g, 0);
  box.SetFocus(true);
  box.BeginEdit(true);
  DrawAt(*g, box, true, {0, 0, 199, 119});
  int32_t drawnBelow = 0;
  for (int32_t y = 45; y < 120; ++y)
    for (int32_t x = 0; x < 200; ++x) drawnBelow += canvas.At(x, y) != 0;
  EXPECT_EQ(drawnBelow, 0);
  EXPECT_NE(canvas.At(80, 25), 0);  // the closed box itself
  EXPECT_TRUE(canvas.GuardsIntact());
}

TEST_F(ListsPictureTest, ListViewTreeViewViewBoxAndSlider) {
  tTestCanvas canvas(640, 360);
  canvas->FillRect(0, 0, 639, 359, 0x6318);
  const tRef<tPackageGraphics> g = GraphicsOn(canvas);
  WindowColours(*g);
  const tRect all{0, 0, 639, 359};
  // A list view with a caption and a header, scrolled both ways, editing.
  tListView view(PackPoint(10, 10), PackPoint(300, 200), g, true, 26);
  view.SetCaption(tString("Devices"), false);
  view.AddColumn(0, 0, 150, 0);
  view.AddColumn(0, 150, 260, 0);
  view.AddColumn(1, 260, 340, 0);
  view.SetColumnTitle(0, tString("Name"));
  view.SetColumnTitle(1, tString("Address"));
  view.SetColumnTitle(2, tString("Icon"));
  for (int32_t i = 0; i < 30; ++i) {
    view.AddCell(0, tString(Name("Device", i).c_str()), i % 5 != 0, 0);
    view.AddCell(1, tString(std::to_string(i * 3).c_str()), true, 0);
    view.AddValueCell(2, 0, 15);
  }
  view.SetFocus(true);
  view.FocusBox = 1;
  view.BeginEdit(true);
  view.ScrollToRow(12, true);
  view.OnRightKey(true);
  DrawAt(*g, view, true, all);
  // A tree with an expanded branch, check marks and the selection on a leaf.
  tTreeView tree(PackPoint(320, 10), PackPoint(310, 200), g, false, 26);
  tree.SetCheckMode(tTreeView::kCheckMarks);
  tree.SetCheckLimit(3);
  tree.AddItem(tString("Engines"), 0, true, 0, 0, true, false);
  tree.AddItem(tString("Port"), 0, false, 0, 1, false, true);
  tree.AddItem(tString("Starboard"), 0, false, 0, 0, false, true);
  tree.AddItem(tString("Tanks"), 0, true, 0, 0, false, false);
  tree.AddItem(tString("Fuel"), 3, false, 0, 0, false, false);
  tree.AddItem(tString("Depth"), 0, true, 0, 0, false, false);
  tree.SetFocus(true);
  tree.BeginEdit(true);
  tree.ScrollToRow(2, false);
  DrawAt(*g, tree, true, all);
  // A view box of wrapped text, scrolled, and a slider.
  tViewBox box(PackPoint(10, 220), PackPoint(400, 130), g, false);
  box.LineHeight = 20;
  box.SetHorizontalScroll(false);
  for (int32_t i = 0; i < 4; ++i)
    box.AddText(tString("Information pages scroll when their text is longer than the box that shows it."),
                true, 0);
  box.AddImage(0, 485, true, 10);
  box.SetFocus(true);
  box.BeginEdit(true);
  box.OnDownKey(true);
  DrawAt(*g, box, true, all);
  tVSlider slider(PackPoint(430, 220), PackPoint(60, 130), g);
  slider.Value = 7;
  slider.UpdateGeometry();
  slider.Editing = 1;
  DrawAt(*g, slider, true, all);
  EXPECT_TRUE(canvas.GuardsIntact());
  golden::ExpectMatchesGolden(canvas, "window_list_views", fonttest::DemoFontFingerprint());
}

// A list control's help line shows in the help box beside its selected row,
// never over the row: the entry's own text there stays as drawn.
TEST_F(ListsPictureTest, HelpLinesShowInTheirBoxBesideTheSelectedRow) {
  // The help box places itself on the target canvas, so the graphics draw to
  // one by its id, as the unit's windows do.
  const tRef<tPackageGraphics> g = tRef<tPackageGraphics>::New();
  tResourceID id;
  int32_t mode = 0;
  ASSERT_EQ(g->CreateCanvas({640, 360}, 0, mode, 0, id), 0);
  ASSERT_EQ(g->SetTarget(id), 0);
  const tRef<tCanvas> canvas = tCanvas::Find(id);
  canvas->FillRect(0, 0, 639, 359, 0x6318);
  WindowColours(*g);
  const tRect all{0, 0, 639, 359};
  // A list choosing an entry, each with a help line, as the language list does.
  tListBox list(PackPoint(20, 40), PackPoint(180, 120), g, false, 26);
  for (int32_t i = 0; i < 8; ++i)
    list.AddItemWithHelp(tString(Name("Entry", i).c_str()), tString("Use the chosen entry."), true, false);
  list.SetFocus(true);
  list.BeginEdit(true);
  list.SetSelectedIndex(2, false);
  DrawAt(*g, list, true, all);
  // An open drop-down shows its list's help line.
  tDropDownBox open(PackPoint(20, 310), PackPoint(200, 30), g, 0);
  for (int32_t i = 0; i < 6; ++i)
    open.AddItem(tString(Name("Choice", i).c_str()), tString("Choose this one."));
  open.SelectItem(1);
  open.SetFocus(true);
  open.BeginEdit(true);
  DrawAt(*g, open, true, all);
  tListView view(PackPoint(400, 40), PackPoint(200, 120), g, false, 26);
  view.AddColumn(0, 0, 180, 0);
  for (int32_t i = 0; i < 8; ++i) view.AddCell(0, tString(Name("Device", i).c_str()), true, 0);
  view.SetHelpText(tString("Devices on the bus."));
  view.SetFocus(true);
  view.BeginEdit(true);
  view.ScrollToRow(2, false);
  DrawAt(*g, view, true, all);
  tTreeView tree(PackPoint(400, 200), PackPoint(200, 120), g, false, 26);
  for (const char* name : {"Engines", "Tanks", "Depth"})
    tree.AddItem(tString(name), 0, true, 0, 0, false, false);
  tree.SetHelpText(tString("The sensors by kind."));
  tree.SetFocus(true);
  tree.BeginEdit(true);
  tree.ScrollToRow(1, false);
  DrawAt(*g, tree, true, all);

  // Each selected row as its control lays it out, the bar's room excluded.
  // The boxes stay on the canvas for the picture: the view's reaches the
  // canvas's right edge and moves left.
  const auto rowOf = [](const tControl& control, int32_t top, int32_t height) {
    const tRect r = control.GetRect();
    return tRect{int16_t(r.x1 + 2), int16_t(top), int16_t(r.x2 - 17), int16_t(top + height - 1)};
  };
  const tListBox& dropped = open.List;
  const struct {
    const char* Name;
    tSelectableControl& Control;
    tRect Row;
  } cases[] = {
      {"list box", list,
       rowOf(list, list.RowsTop() + list.RowHeight * (list.Selected - list.FirstVisible), list.RowHeight)},
      {"drop-down", open,
       rowOf(dropped, dropped.RowsTop() + dropped.RowHeight * (dropped.Selected - dropped.FirstVisible),
             dropped.RowHeight)},
      {"list view", view,
       rowOf(view, view.GetRect().y1 + 2 + view.RowHeight * (view.SelectedRow - view.FirstVisibleRow),
             view.RowHeight)},
      {"tree view", tree,
       rowOf(tree, tree.GetRect().y1 + 2 + tree.RowHeight * (tree.SelectedRow - tree.FirstRow),
             tree.RowHeight)},
  };
  for (const auto& c : cases) {
    ASSERT_GT(c.Row.y2, c.Row.y1) << c.Name;
    std::vector<uint16_t> before;
    for (int32_t y = 0; y < 360; ++y)
      for (int32_t x = 0; x < 640; ++x) before.push_back(canvas->ReadPixel(x, y));
    ResetHelpTextStateForTest();
    c.Control.DrawHelpText();
    int32_t changed = 0, changedInRow = 0;
    for (int32_t y = 0; y < 360; ++y)
      for (int32_t x = 0; x < 640; ++x) {
        if (canvas->ReadPixel(x, y) == before[size_t(y) * 640 + x]) continue;
        ++changed;
        changedInRow += x >= c.Row.x1 && x <= c.Row.x2 && y >= c.Row.y1 && y <= c.Row.y2;
      }
    EXPECT_GT(changed, 200) << c.Name << ": no help box drawn";
    EXPECT_EQ(changedInRow, 0) << c.Name << ": the help line was drawn over the selected row";
  }
  golden::ExpectRgbMatchesGolden(golden::ToRgb(*canvas), 640, 360, "window_list_help_lines",
                                 fonttest::DemoFontFingerprint());
}

}  // namespace
