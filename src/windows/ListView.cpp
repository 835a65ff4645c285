/*
 * Draws and scrolls a table of rows under an optional caption line and header, where a column
 * holds either texts or images. Cells are stored per column, and the row count grows when a cell
 * is appended to column 0, so callers fill the columns side by side to keep rows aligned. Adding
 * rows or columns and scrolling end in LayoutBars, which shows or hides the two scroll bars; the
 * visible row count and the drawing then read the bars' Visible flags. Columns come before cells,
 * because adding a column sets the row height.
 */
#include "windows/ListView.h"

#include <algorithm>

#include "graphics/Canvas.h"
#include "graphics/Layout.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "windows/HeldKeyStepper.h"
#include "windows/RowScrolling.h"

namespace {

constexpr uint32_t kCellStandardFont = 3;
constexpr int32_t kHeaderFont = 6;
// Must match the offsets in LayoutBars: a bar from X2 - 16 to X2 - 2 covers 15 pixels, both ends
// included.
constexpr int16_t kListViewBar = 15;
constexpr int16_t kListViewHorizontalStep = 20;
constexpr int32_t kCellMargin = 6;

constexpr int32_t kListViewBoxSelected = 2;
constexpr int32_t kListViewBoxSelectedPlain = 3;
constexpr int32_t kBoxHeader = 0;
constexpr int32_t kBoxFocusFrame = 15;
constexpr int32_t kBoxFocusStipple = 38;
constexpr int32_t kFocusColour = 212;
constexpr int32_t kListViewTextPlain = 7;
constexpr int32_t kTextUnderBar = 211;
constexpr int32_t kHeaderLine = 4;

struct tMetrics {
  int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
};

tMetrics MetricsOf(int32_t font) {
  tMetrics m;
  tInterfaceGraphics().GetFontMetrics(font, m.lineHeight, m.topOffset, m.pixelSize, m.outline);
  return m;
}

}  // namespace

// Returns the first line below the caption, which Draw uses as the top of the list frame. RowsTop
// works from ListTop() instead, so the two must agree. Graphics is dereferenced unchecked and has
// to be set.
int16_t DrawListCaptionLine(tEnterableControl& control, bool focused) {
  tPackageGraphics& g = *control.Graphics;
  const int16_t bottom = int16_t(control.Y1 + control.CaptionLineHeight());
  // The caption is lit while the control has focus but is not being edited; once editing starts,
  // the selected row in Draw lights up instead.
  const bool lit = control.Focused && focused && !control.Editing;
  if (control.Focused && control.FocusFrame)
    g.DrawBox(control.X1, control.Y1, control.X2, bottom - 1,
              lit ? kListViewBoxSelected : kListViewBoxSelectedPlain);
  uint32_t flags = kTextBaselineTop | (lit ? kTextSelectionColour : kTextSelectionColour | kTextSelection10);
  if (!control.Enabled) flags |= kTextShadow;
  g.SelectFont(control.FontId);
  g.SetColour(kSlotText, kListViewTextPlain);
  g.DrawText(control.X1 + 3, control.Y1 + 3, control.Caption, flags, 0);
  return bottom;
}

// Both bars start with zero thickness; LayoutBars gives them their real rectangles through Show
// when the content does not fit.
tListView::tListView(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics,
                     bool captionOnTop, int32_t listBoxStyle)
    : tEnterableControl(topLeft, size, graphics),
      VerticalBar(PackPoint(X2 - 2, Y1 + 2), PackPoint(0, Height - 4), graphics, true),
      HorizontalBar(PackPoint(X1 + 2, Y2 - 2), PackPoint(Width - 4, 0), graphics, false),
      CaptionOnTop(captionOnTop ? 1 : 0),
      ListBoxStyle(listBoxStyle) {
  Clear();
}

void tListView::GrowHeights(int32_t font) {
  const tMetrics m = MetricsOf(font);
  // The height only grows, so the tallest font used so far decides it for all rows. A line height
  // of 16 with a top offset of 2 gives 16 - 2 + 6 = 20.
  RowHeight = std::max<int16_t>(RowHeight, int16_t(m.lineHeight - m.topOffset + 6));
  // The header keeps the height of the first font added; larger fonts added later change the rows
  // but not the header.
  if (HeaderHeight == 0) HeaderHeight = RowHeight;
  LargestTextHeight = std::max<int16_t>(LargestTextHeight, int16_t(m.lineHeight - m.topOffset - m.pixelSize));
}

void tListView::AddColumn(int32_t type, int16_t left, int16_t right, int32_t font) {
  if (font == 0) GetStandardFont(kCellStandardFont, font);
  GrowHeights(font);
  tListColumn column;
  column.Type = type;
  column.Left = left;
  column.Right = right;
  column.FontId = font;
  const tMetrics m = MetricsOf(font);
  column.SecondFontValue = m.topOffset + m.pixelSize;
  Columns.push_back(std::move(column));
  // Right edges are compared, not widths summed, so columns may be added in any order or overlap.
  TotalWidth = std::max(TotalWidth, right);
  LayoutBars();
}

// Pixels a title needs in the header font, including the left margin Draw puts before it: a text
// 50 wide gives 6 + 50 + 1 = 57.
int16_t tListView::TitleWidth(const tString& title) {
  tShortPair size{};
  tInterfaceGraphics().GetTextWidth(kHeaderFont, title, false, size);
  return int16_t(kCellMargin + size.first + 1);
}

// Pixels the header gives a title, to compare with TitleWidth. With X1 = 10 and X2 = 209 the inner
// right edge is 195, so a last column starting at 100 has 195 - 100 + 1 = 96.
int16_t tListView::TitleRoom(int32_t column) const {
  if (!ValidColumn(column)) return 0;
  const tListColumn& c = Columns[size_t(column)];
  // Column coordinates start at the inner left edge (X1 + 2); the header
  // ends at the inner right edge (X2 - 2).
  const int32_t innerRight = X2 - X1 - 4;
  // The same rule as in Draw's header loop: the last column and untitled ones reach to the right
  // edge. Change both together.
  const bool wide = size_t(column) + 1 == Columns.size() || c.Title.Length() == 0;
  const int32_t right = wide ? innerRight : std::min<int32_t>(c.Right, innerRight);
  return int16_t(std::max<int32_t>(right - c.Left + 1, 0));
}

void tListView::SetColumnTitle(int32_t column, const tString& text) {
  if (!ValidColumn(column)) return;
  Columns[size_t(column)].Title = text;
  // The first title makes the header appear, which pushes the rows down, so the bars need a new
  // layout. Later titles leave the layout alone.
  if (!HeaderShown) {
    HeaderShown = 1;
    LayoutBars();
  }
}

void tListView::SetColumnFont(int32_t column, int32_t font) {
  if (!ValidColumn(column)) return;
  Columns[size_t(column)].FontId = font;
  GrowHeights(font);
  LayoutBars();
}

// A font of 0 means the column's own font, and a cell that is not plain is drawn with a shadow.
void tListView::AddCell(int32_t column, const tString& text, bool plain, int32_t font) {
  if (!ValidColumn(column)) return;
  Columns[size_t(column)].TextCells.push_back({text, uint8_t(plain ? 1 : 0), font});
  // Column 0 alone counts rows; cells in other columns beyond that count are stored but not drawn.
  if (column == 0) {
    ++RowCount;
    LayoutBars();
  }
}

void tListView::AddRowCell(const tString& text, bool plain, int32_t font) {
  if (Columns.empty() || Columns[0].Type != 0) return;
  // The other text columns get an empty cell, so their next AddCell lands on the following row and
  // nothing is drawn over the long text.
  for (size_t i = 1; i < Columns.size(); ++i)
    if (Columns[i].Type == 0) Columns[i].TextCells.push_back({tString(), 1, 0});
  AddCell(0, text, plain, font);
  // Relies on AddCell having just appended to column 0; the flag lets Draw clip this text at the
  // list's right edge instead of the column's.
  Columns[0].TextCells.back().WholeRow = 1;
}

void tListView::AddValueCell(int32_t column, int32_t imageSet, int32_t imageIndex) {
  if (!ValidColumn(column)) return;
  Columns[size_t(column)].ImageCells.push_back({imageIndex, imageSet});
  if (column == 0) {
    ++RowCount;
    LayoutBars();
  }
}

// The row is relative to the first visible one: with row 10 on top, 3 means cell 13. Rows past the
// end are ignored.
void tListView::SetCellText(int32_t column, int32_t visibleRow, const tString& text) {
  if (!ValidColumn(column) || visibleRow < 0) return;
  std::vector<tListTextCell>& cells = Columns[size_t(column)].TextCells;
  const int64_t row = int64_t(FirstVisibleRow) + visibleRow;
  if (row < int64_t(cells.size())) cells[size_t(row)].Text = text;
}

// On false, the caller's text is left untouched.
bool tListView::GetCellText(int32_t column, int32_t visibleRow, tString& text) const {
  if (!ValidColumn(column) || visibleRow < 0) return false;
  const std::vector<tListTextCell>& cells = Columns[size_t(column)].TextCells;
  const int64_t row = int64_t(FirstVisibleRow) + visibleRow;
  if (row >= int64_t(cells.size())) return false;
  text = cells[size_t(row)].Text;
  return true;
}

// Columns, titles, heights and the horizontal offset survive, so the list can be refilled at once.
void tListView::ClearRows() {
  for (tListColumn& column : Columns) {
    column.TextCells.clear();
    column.ImageCells.clear();
  }
  RowCount = FirstVisibleRow = SelectedRow = 0;
  LayoutBars();
}

void tListView::ClearColumns() {
  Columns.clear();
  LayoutBars();
}

void tListView::Clear() {
  Columns.clear();
  RowCount = FirstVisibleRow = SelectedRow = EditStartRow = 0;
  DownRepeats = UpRepeats = 0;
  Step = 1;
  ScrollOffset = 0;
  // Zeroed heights let the next AddColumn set them afresh; otherwise GrowHeights would keep the
  // old, larger values.
  TotalWidth = RowHeight = HeaderHeight = LargestTextHeight = 0;
  HeaderShown = 0;
  VerticalBar.Reset();
  HorizontalBar.Reset();
}

// Counts whole rows only. A height of 205 without caption or horizontal bar, but with a 20 pixel
// header and rows, leaves 200 - 21 = 179, so 8 rows. The answer depends on the last LayoutBars
// through HorizontalBar.Visible.
int32_t tListView::GetVisibleRowCount() const {
  if (RowHeight < 1) return 0;
  int32_t available = Height - 5;
  if (CaptionOnTop) available -= CaptionLineHeight();
  if (HeaderShown) available -= HeaderHeight + 1;
  if (HorizontalBar.Visible) available -= kListViewBar;
  return std::max(0, available / RowHeight);
}

int16_t tListView::RowsTop() const { return int16_t(ListTop() + 2 + (HeaderShown ? HeaderHeight + 1 : 0)); }

void tListView::LayoutBars() {
  // The product is taken in 64 bits because a long list times the row height can pass the 32-bit
  // range.
  const bool needsVertical = VerticalScrolling && int64_t(RowCount) * RowHeight > Height - 4 - HeaderHeight;
  // A vertical bar takes width from the columns and can thereby call up the horizontal one: with a
  // width of 200, columns 190 wide fit in 196 but not in 181.
  const int32_t usableWidth = Width - 4 - (needsVertical ? kListViewBar : 0);
  if (HorizontalScrolling && TotalWidth > usableWidth) {
    HorizontalBar.Show(PackPoint(X1 + 2, Y2 - 16), PackPoint(X1 + 2 + usableWidth - 1, Y2 - 2), TotalWidth,
                       ScrollOffset, usableWidth);
  } else {
    HorizontalBar.SetVisible(false);
  }
  if (needsVertical) {
    const int16_t top = RowsTop();
    // The horizontal bar must be settled before this point, since the vertical bar stops above it.
    const int16_t bottom = int16_t(Y2 - 2 - (HorizontalBar.Visible ? kListViewBar : 0));
    const int64_t content = std::min<int64_t>(int64_t(RowCount) * RowHeight, INT32_MAX);
    VerticalBar.Show(PackPoint(X2 - 16, top), PackPoint(X2 - 2, bottom), int32_t(content),
                     FirstVisibleRow * RowHeight, bottom - top + 1);
  } else {
    VerticalBar.SetVisible(false);
  }
}

void tListView::ScrollToRow(int32_t row, bool centre) {
  if (RowCount == 0) {
    SelectedRow = FirstVisibleRow = 0;
    LayoutBars();
    return;
  }
  row = std::clamp(row, 0, RowCount - 1);
  SelectedRow = row;
  FirstVisibleRow = FirstRowShowing(row, FirstVisibleRow, GetVisibleRowCount(), RowCount, centre);
  LayoutBars();
}

// Scrolls without moving the selection, which may end up out of view; Draw and DrawHelpText both
// check for that.
void tListView::SetFirstVisibleRow(int32_t row) {
  if (RowCount == 0) return;
  FirstVisibleRow = FirstRowFrom(row, GetVisibleRowCount(), RowCount);
  LayoutBars();
}

void tListView::SetHorizontalScroll(bool on) {
  HorizontalScrolling = on ? 1 : 0;
  if (!on) HorizontalBar.SetVisible(false);
  LayoutBars();
}

// Returns true when a press cannot move any further or the list is empty, and false when it moved
// or the key was released.
bool tListView::StepRows(bool down, bool pressed) {
  // Five presses of a held key, then one more row a press up to five,
  // unless the owner turned the acceleration off.
  const tHeldKeyStepper heldKeys{.CountedPresses = 5, .MostStep = 5, .Accelerates = KeyAcceleration != 0};
  int16_t& repeats = down ? DownRepeats : UpRepeats;
  if (!pressed) {
    heldKeys.Release(repeats, Step);
    return false;
  }
  if (RowCount == 0) return true;
  heldKeys.Press(repeats, Step);
  int32_t from = SelectedRow;
  // Without a selection bar the step starts from the edge of the view, so the first press already
  // scrolls. With rows 0 to 7 showing, down starts at 7 and brings row 8 into view.
  if (!SelectionBar)
    from = down ? std::min(FirstVisibleRow + GetVisibleRowCount() - 1, RowCount - 1) : FirstVisibleRow;
  if (down ? from >= RowCount - 1 : from <= 0) return true;
  ScrollToRow(down ? std::min(from + Step, RowCount - 1) : std::max(from - Step, 0), false);
  return false;
}

bool tListView::OnRightKey(bool pressed) {
  if (!pressed) return false;
  if (!HorizontalBar.Visible) return true;
  const int32_t visibleWidth = HorizontalBar.Width;
  // The last step is shortened to end exactly at the content's edge. With 300 pixels of content
  // and 181 visible, the offset goes 80, 100, 119, and the next press returns true.
  if (ScrollOffset + kListViewHorizontalStep + visibleWidth < TotalWidth)
    ScrollOffset = int16_t(ScrollOffset + kListViewHorizontalStep);
  else if (ScrollOffset < TotalWidth - visibleWidth)
    ScrollOffset = int16_t(TotalWidth - visibleWidth);
  else
    return true;
  LayoutBars();
  return false;
}

bool tListView::OnLeftKey(bool pressed) {
  if (!pressed) return false;
  if (!HorizontalBar.Visible) return true;
  if (ScrollOffset == 0) return true;
  ScrollOffset =
      ScrollOffset > kListViewHorizontalStep ? int16_t(ScrollOffset - kListViewHorizontalStep) : int16_t(0);
  LayoutBars();
  return false;
}

void tListView::BeginEdit(bool start) {
  Editing = start ? 1 : 0;
  EditStartRow = SelectedRow;
}

void tListView::EndEdit() {
  Editing = 0;
  // The selection returns to the row noted in BeginEdit, so a row chosen while editing must be
  // read before this call. If the list has shrunk since, ScrollToRow clamps the row.
  if (RowCount > 0) ScrollToRow(EditStartRow, true);
}

// The help text shows in its box beside the selected row, not over it.
void tListView::DrawHelpText() {
  if (!Graphics || !SelectionBar || RowCount == 0) return;
  const int32_t visibleRow = SelectedRow - FirstVisibleRow;
  if (visibleRow < 0 || visibleRow >= GetVisibleRowCount()) return;
  const int32_t top = RowsTop() + visibleRow * RowHeight;
  const int32_t right = X2 - 2 - (VerticalBar.Visible ? kListViewBar : 0);
  DrawHelpBox(HelpText, X1 + 2, top, right, top + RowHeight - 1);
}

void tListView::Draw(bool focused) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  g.SaveState();
  g.SetClipRect(GetRect());
  g.SetColour(kSlotText, kListViewTextPlain);
  const int16_t listTop = CaptionOnTop ? DrawListCaptionLine(*this, focused) : Y1;
  g.SetColour(kSlotFill, 5);
  g.DrawBox(X1, listTop, X2, Y2, ListBoxStyle);
  g.SetColour(kSlotFill, 6);
  const int16_t innerLeft = int16_t(X1 + 2);
  const int16_t rowsTop = RowsTop();
  const int16_t visibleRight = int16_t(X2 - 2 - (VerticalBar.Visible ? kListViewBar : 0));
  const int16_t visibleBottom = int16_t(Y2 - 2 - (HorizontalBar.Visible ? kListViewBar : 0));
  if (HeaderShown) {
    const int16_t headerTop = int16_t(listTop + 2);
    const int16_t headerBottom = int16_t(headerTop + HeaderHeight - 1);
    g.DrawBox(innerLeft, headerTop, X2 - 2, headerBottom, kBoxHeader);
    g.SetColour(kSlotDraw, kHeaderLine);
    g.DrawHorizontalLineClipped(innerLeft, X2 - 2, headerBottom + 1);
    g.SelectFont(kHeaderFont);
    for (size_t i = 0; i < Columns.size(); ++i) {
      const tListColumn& column = Columns[i];
      // Column coordinates count from the inner left edge, so scrolling shifts them left; the clip
      // keeps a partly scrolled title inside the frame.
      const int32_t left = innerLeft + column.Left - ScrollOffset;
      const bool wide = i + 1 == Columns.size() || column.Title.Length() == 0;
      const int32_t right = wide ? X2 - 2 : innerLeft + column.Right - ScrollOffset;
      g.SaveState();
      g.SetClipRect({int16_t(std::max<int32_t>(left, innerLeft)), headerTop,
                     int16_t(std::min<int32_t>(right, X2 - 2)), headerBottom});
      g.SetColour(kSlotText, kListViewTextPlain);
      g.DrawText(left + kCellMargin, (headerTop + headerBottom) / 2, column.Title, kTextCentreVertically, 0);
      g.RestoreState();
    }
  }
  const bool lit = focused && Focused && Editing;
  const int32_t visibleRows = GetVisibleRowCount();
  const int32_t selectedVisible = SelectedRow - FirstVisibleRow;
  // Drawn before the cells so that texts and images appear on top of the bar.
  if (SelectionBar && RowCount > 0 && selectedVisible >= 0 && selectedVisible < visibleRows) {
    const int32_t top = rowsTop + selectedVisible * RowHeight;
    g.SaveState();
    g.SetClipRect({innerLeft, rowsTop, visibleRight, visibleBottom});
    g.DrawBox(innerLeft, top, visibleRight, top + RowHeight - 1,
              lit ? kListViewBoxSelected : kListViewBoxSelectedPlain);
    g.RestoreState();
  }
  for (auto [slot, colour] : {std::pair{3, 19}, {4, 0}, {14, 20}, {15, 21}}) g.SetColour(slot, colour);
  for (size_t i = 0; i < Columns.size(); ++i) {
    const tListColumn& column = Columns[i];
    const int32_t left = innerLeft + column.Left - ScrollOffset;
    // The last column stretches to the visible edge, whatever its own right coordinate says.
    const int32_t right = i + 1 == Columns.size() ? visibleRight : innerLeft + column.Right - ScrollOffset;
    if (right < innerLeft || left > visibleRight) continue;
    const size_t cells = column.Type == 0 ? column.TextCells.size() : column.ImageCells.size();
    // The rows the scrolling counts visible, as a list box draws them: no
    // half row at the bottom (the first row is drawn however low the list).
    const int32_t lastRow = FirstVisibleRow + std::max(visibleRows, 1);
    // Columns may hold fewer cells than there are rows, hence the check against the column's own
    // cell count.
    for (int32_t row = FirstVisibleRow, top = rowsTop;
         row < RowCount && row < lastRow && size_t(row) < cells && top <= visibleBottom;
         ++row, top += RowHeight) {
      const int32_t bottom = std::min<int32_t>(top + RowHeight - 1, visibleBottom);
      const bool wholeRow = column.Type == 0 && column.TextCells[size_t(row)].WholeRow;
      g.SaveState();
      g.SetClipRect({int16_t(std::max<int32_t>(left, innerLeft)), int16_t(top),
                     int16_t(std::min<int32_t>(wholeRow ? visibleRight : right, visibleRight)),
                     int16_t(bottom)});
      if (column.Type == 0) {
        const tListTextCell& cell = column.TextCells[size_t(row)];
        const bool underBar = SelectionBar && row == SelectedRow;
        uint32_t flags = kTextCentreVertically;
        // Both cases use the selection colour; the unlit one adds kTextSelection10, since the
        // conditional binds more loosely than the bitwise or.
        if (underBar) flags |= lit ? kTextSelectionColour : kTextSelectionColour | kTextSelection10;
        if (!cell.Plain) flags |= kTextShadow;
        g.SelectFont(cell.FontId != 0 ? cell.FontId : column.FontId);
        g.SetColour(kSlotText, underBar ? kTextUnderBar : kListViewTextPlain);
        g.DrawText(left + kCellMargin, top + RowHeight / 2, cell.Text, flags, 0);
      } else {
        const tListImageCell& cell = column.ImageCells[size_t(row)];
        g.SelectImageSet(cell.ImageSet);
        g.DrawImage((left + right) / 2, top + RowHeight / 2, cell.ImageIndex, true);
      }
      g.RestoreState();
    }
  }
  for (auto [slot, colour] : {std::pair{3, 15}, {4, 16}, {14, 17}, {15, 18}}) g.SetColour(slot, colour);
  g.SelectImageSet(0);
  if (Focused && FocusBox) {
    g.SetColour(kSlotDraw, kFocusColour);
    if (!Editing) g.DrawBox(X1, Y1, X2, Y2, kBoxFocusStipple);
    g.DrawBox(X1, Y1, X2, Y2, kBoxFocusFrame);
  }
  DrawScrollBars(g, VerticalBar, HorizontalBar);
  g.RestoreState();
}
