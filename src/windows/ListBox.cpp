/*
 * Keeps the items of a scrolling list, decides which of them are in view and draws them as rows or
 * as a grid. Items and HelpLines are parallel stores that share one index. Changes mark
 * LayoutDirty, and Layout, run before the next draw or scroll, settles the columns and scroll bars
 * on which VisibleRows depends. Up and down keys pass through StepSelection to SetSelectedIndex,
 * which works out how far to scroll and leaves the limits to ScrollTo. BeginEdit saves the
 * selection that EndEdit puts back.
 */
#include "windows/ListBox.h"

#include <algorithm>

#include "graphics/Canvas.h"
#include "graphics/Layout.h"
#include "graphics/TextFlags.h"
#include "windows/HeldKeyStepper.h"
#include "windows/RowScrolling.h"

namespace {

constexpr uint32_t kRowStandardFont = 3;
constexpr int16_t kListBar = 15;
constexpr int16_t kScreenWidth = 800;
constexpr int16_t kScreenBottom = 479;
constexpr int16_t kHorizontalStep = 20;
constexpr int16_t kVerticalBarMinThumb = 25;
constexpr int16_t kTextMargin = 10;
// Five presses of a held key, then one more item a press up to five.
constexpr tHeldKeyStepper kHeldKeys{.CountedPresses = 5, .MostStep = 5};

constexpr int32_t kBoxSelected = 2;
constexpr int32_t kBoxSelectedPlain = 3;
constexpr int32_t kBoxSelectedTall = 4;
constexpr int32_t kBoxSelectedTallPlain = 1;
constexpr int32_t kBoxFrame = 36;
constexpr int32_t kTextSelected = 9;
constexpr int32_t kTextPlain = 7;
constexpr int32_t kOutlineSelected = 7;
constexpr int32_t kOutlineOther = 8;

}  // namespace

tListItem* tListItemStore::Block(int32_t block) {
  std::unique_ptr<tListItem[]>& slot = blocks_[size_t(block)];
  // A block is allocated on first use. Growing blocks_ moves only the pointers, so items keep
  // their addresses.
  if (!slot) slot = std::make_unique<tListItem[]>(kBlockSize);
  return slot.get();
}

void tListItemStore::Insert(int32_t position, tListItem item) {
  // Blocks needed to reach index count_, the slot the shift below fills first: if kBlockSize were
  // 64, 63 items would need one block and 64 items two.
  const int32_t neededBlocks = count_ / kBlockSize + 1;
  if (neededBlocks > int32_t(blocks_.size())) {
    const size_t n = blocks_.size();
    blocks_.resize(std::max(n / 2 + n + 1, size_t(neededBlocks)));
  }
  position = std::clamp(position, 0, count_);
  // Runs from the end down so that no item is overwritten before it has moved. Inserting near the
  // front therefore costs a move for each later item.
  for (int32_t i = count_; i > position; --i) At(i) = std::move(At(i - 1));
  At(position) = std::move(item);
  ++count_;
}

void tListItemStore::Clear() {
  blocks_.clear();
  count_ = 0;
}

tListBox::tListBox(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool captionLine,
                   int32_t frameStyle)
    : tEnterableControl(topLeft, size, graphics),
      VerticalBar(PackPoint(X2 - 2, Y1 + 2), PackPoint(0, Height - 4), graphics, true),
      HorizontalBar(PackPoint(X1 + 2, Y2 - 2), PackPoint(Width - 2, 0), graphics, false),
      CaptionLine(captionLine ? 1 : 0),
      FrameStyle(frameStyle) {
  tControl::SetAutoSize(false);
  // The font must be known before RecomputeRowHeight measures it.
  GetStandardFont(kRowStandardFont, RowFont);
  RecomputeRowHeight();
  Clear();
}

void tListBox::RecomputeRowHeight() {
  int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
  tInterfaceGraphics().GetFontMetrics(RowFont, lineHeight, topOffset, pixelSize, outline);
  // A line height of 24 with a top offset of 4 gives rows of 26, or 38 when tall.
  RowHeight = int16_t(lineHeight - topOffset + (TallRows ? 18 : 6));
  LayoutDirty = 1;
}

void tListBox::SetRowFont(int32_t font) {
  RowFont = font;
  RecomputeRowHeight();
}

void tListBox::SetTallRows(bool on) {
  TallRows = on ? 1 : 0;
  RecomputeRowHeight();
}

void tListBox::SetVerticalScroll(bool on) {
  VerticalScrolling = on ? 1 : 0;
  if (!on) VerticalBar.SetVisible(false);
  Layout();
}

void tListBox::SetHorizontalScroll(bool on) {
  HorizontalScrolling = on ? 1 : 0;
  if (!on) HorizontalBar.SetVisible(false);
  Layout();
}

void tListBox::Clear() {
  Items.Clear();
  HelpLines.Clear();
  FirstVisible = Selected = HorizontalOffset = ItemCount = 0;
  // Clearing also switches wrapping off, so an owner that refills a wrapping list has to set Wrap
  // again.
  Wrap = 0;
  DownPresses = UpPresses = 0;
  ContentWidth = 0;
  VerticalPixel = 0;
  Acceleration = 1;
  // An empty list is in order, so sorted inserts may search by halving again.
  naturalOrder_ = true;
  verticalBarShown_ = false;
  VerticalBar.Reset();
  HorizontalBar.Reset();
  LayoutDirty = 1;
}

int16_t tListBox::InsertItem(const tString& text, const tString& secondText, const tString& helpLine,
                             bool enabled, bool sorted) {
  // A full list takes nothing and answers -1; otherwise the result is the index the item landed
  // on.
  if (ItemCount >= kMaxItems) return -1;
  int32_t position = ItemCount;
  if (sorted) {
    // Strictly greater, so a text equal to existing ones goes in after them: C added to A, C, C, E
    // lands at index 3.
    auto greater = [&](int32_t i) { return Items.At(i).Text.CompareNatural(text) > 0; };
    if (naturalOrder_) {
      // The first item greater than the text, found by halving.
      int32_t low = 0, high = ItemCount;
      while (low < high) {
        const int32_t middle = (low + high) / 2;
        if (greater(middle))
          high = middle;
        else
          low = middle + 1;
      }
      position = low;
    } else {
      // With the order broken, halving could miss the place, so the items are walked up to the
      // first greater one.
      for (position = 0; position < ItemCount && !greater(position); ++position) {}
    }
  } else if (ItemCount > 0 && Items.At(ItemCount - 1).Text.CompareNatural(text) > 0) {
    // An appended text smaller than its predecessor breaks the order that the halving search
    // needs.
    naturalOrder_ = false;
  }
  tListItem item;
  item.Text = text;
  item.SecondText = secondText;
  item.Enabled = enabled ? 1 : 0;
  Items.Insert(position, std::move(item));
  tListItem help;
  help.Text = helpLine;
  help.Enabled = enabled ? 1 : 0;
  // The help line goes in at the same position, or every later item would show its neighbour's
  // help.
  HelpLines.Insert(position, std::move(help));
  ++ItemCount;

  tShortPair size;
  tInterfaceGraphics().GetTextWidth(RowFont, text, false, size);
  // Once the vertical bar has been shown, its width is counted here; before that, Layout adds it
  // when the bar first appears.
  const int32_t width = size.first + kTextMargin + (verticalBarShown_ ? kListBar : 0);
  if (width > ContentWidth) ContentWidth = int16_t(std::min<int32_t>(width, INT16_MAX));
  if (AutoSize) {
    // The right edge stays put and the list widens to the left. Its bottom follows the items down
    // to the screen's last row: 10 rows of 26 from Y1 100 end at 363, while 20 rows stop at 479.
    X1 = int16_t(X2 - ContentWidth + 1);
    Y2 = int16_t(std::min<int32_t>(int32_t(RowHeight) * ItemCount + Y1 + 3, kScreenBottom));
    Width = int16_t(X2 - X1 + 1);
    Height = int16_t(Y2 - Y1 + 1);
  }
  LayoutDirty = 1;
  return int16_t(position);
}

int16_t tListBox::AddImageItem(const tListImageItem& record) {
  const int16_t index = InsertItem(record.Text, tString(), record.HelpLine, record.Enabled != 0, false);
  if (index < 0) return index;
  // InsertItem fills in only the texts and the enabled flag. The item was appended unsorted, so
  // index is its final place.
  Items.At(index).ImageSet = record.ImageSet;
  Items.At(index).ImageNumber = record.ImageNumber;
  return index;
}

void tListBox::SetItemTexts(int16_t index, const tString& text, const tString& helpLine) {
  // An index outside the list appends a new enabled item instead of failing.
  if (index < 0 || index >= ItemCount) {
    InsertItem(text, tString(), helpLine, true, false);
    return;
  }
  Items.At(index).Text = text;
  HelpLines.At(index).Text = helpLine;
  // The new text may no longer fit between its neighbours, so the order is given up without
  // comparing.
  naturalOrder_ = false;
  LayoutDirty = 1;
}

tString tListBox::GetSelectedText() const { return GetItemText(Selected); }

tString tListBox::GetSelectedSecondText() const {
  if (Selected < 0 || Selected >= ItemCount) return tString();
  return Items.At(Selected).SecondText;
}

tString tListBox::GetItemText(int16_t index) const {
  if (index < 0 || index >= ItemCount) return tString();
  return Items.At(index).Text;
}

const tString& tListBox::GetHelpLine() const {
  // An item's help counts only while editing, and an empty one falls back to the control's
  // HelpText. The reference may point into the store, so it must not be kept across a change of
  // the items.
  if (Editing && Selected >= 0 && Selected < ItemCount && HelpLines.At(Selected).Text.Length() > 0)
    return HelpLines.At(Selected).Text;
  return HelpText;
}

int16_t tListBox::AvailableHeight(bool horizontalBar) const {
  // The 4 is the two-pixel border above and below. The bar is a parameter so that Layout can ask
  // for the height before it has decided on the bar.
  int32_t available = Height - 4;
  if (CaptionLine) available -= CaptionLineHeight();
  if (horizontalBar) available -= kListBar;
  return int16_t(available);
}

int16_t tListBox::GridColumns() const {
  // At least one column, whatever the widths, since callers divide by the result.
  return int16_t(std::max(1, (X2 - X1 - 4) / std::max<int16_t>(ColumnWidth, 1)));
}

int16_t tListBox::VisibleRows() const {
  if (RowHeight < 1) return 0;
  const int32_t available = AvailableHeight(HorizontalBar.Visible != 0);
  if (!GridMode) return int16_t(std::max(0, available / RowHeight));
  const int32_t columns = GridColumns();
  // In a grid this counts items, not rows, and a last row counts once more than half of it fits.
  // With rows of 60 and 4 columns, a height of 210 gives 3 rows or 12 items, and 211 gives 4 rows
  // or 16.
  return int16_t(std::max(0, (available + RowHeight / 2 - 1) / RowHeight * columns));
}

int16_t tListBox::RowsTop() const { return CaptionLine ? int16_t(Y1 + CaptionLineHeight() + 4) : Y1; }

void tListBox::Layout() {
  LayoutDirty = 0;
  if (GridMode) Columns = GridColumns();
  const int32_t columns = GridMode ? std::max<int16_t>(Columns, 1) : 1;
  // The bars depend on each other, so the vertical need is judged first as if there were no
  // horizontal bar. The horizontal bar is settled from that, and the vertical one then uses the
  // height really left.
  const int32_t withoutBar = AvailableHeight(false);
  // Multiplied out in 64 bits: dividing the items by the columns would lose a part-filled last
  // row, and long lists could overflow.
  const bool needsVertical = GridMode ? int64_t(withoutBar) * columns < int64_t(RowHeight) * ItemCount
                                      : int64_t(RowHeight) * ItemCount > withoutBar;
  if (X2 >= kScreenWidth) {
    X2 = kScreenWidth - 1;
    Width = int16_t(X2 - X1 + 1);
  }
  // A list whose right edge reaches the last screen column gets the bar even if its content fits,
  // as long as horizontal scrolling is on.
  const bool needsHorizontal =
      HorizontalScrolling &&
      (Width - (needsVertical ? kListBar : 0) < ContentWidth || X2 >= kScreenWidth - 1);
  if (needsHorizontal) {
    const int16_t barWidth = int16_t(Width - 4 - (needsVertical ? kListBar : 0));
    HorizontalBar.Show(PackPoint(X1 + 2, Y2 - 16), PackPoint(X1 + 2 + barWidth - 1, Y2 - 2), ContentWidth,
                       HorizontalOffset, barWidth);
  } else {
    HorizontalBar.SetVisible(false);
  }
  const int32_t available = AvailableHeight(HorizontalBar.Visible != 0);
  const int64_t contentHeight = int64_t(ItemCount) / columns * RowHeight;
  if (VerticalScrolling && contentHeight > available) {
    // The bar's width is added to ContentWidth only once; without the flag each layout would widen
    // the content again.
    if (!verticalBarShown_) {
      verticalBarShown_ = true;
      ContentWidth = int16_t(std::min<int32_t>(ContentWidth + kListBar, INT16_MAX));
    }
    const int16_t top = int16_t(Y1 + 2 + (CaptionLine ? CaptionLineHeight() : 0));
    VerticalBar.SetMinThumbLength(kVerticalBarMinThumb);
    // The bar works in pixels, not items: with 4 columns and rows of 60, a first item of 12 stands
    // at 180.
    VerticalBar.Show(PackPoint(X2 - 16, top), PackPoint(X2 - 2, top + available - 1),
                     int32_t(std::min<int64_t>(contentHeight, INT32_MAX)), FirstVisible / columns * RowHeight,
                     int16_t(available));
  } else {
    VerticalBar.SetVisible(false);
  }
}

void tListBox::ScrollTo(int16_t first) {
  if (ItemCount == 0) return;
  // VisibleRows reads the bar and the columns, so a stale layout would give the wrong last page.
  if (LayoutDirty) Layout();
  int32_t index = first;
  // The first item in view must begin a grid row, and rounding follows the direction of the
  // scroll. With 4 columns, asking for 5 gives 4 when coming from 8, but 8 when coming from 4.
  if (GridMode && Columns > 1) {
    if (index < FirstVisible)
      index = index / Columns * Columns;
    else
      index = (index + Columns - 1) / Columns * Columns;
  }
  index = std::clamp<int32_t>(index, 0, ItemCount - 1);
  const int32_t visible = VisibleRows();
  // Near the end the top is pulled back to keep the last page full: of 20 items with 6 visible,
  // asking for 17 gives 14.
  if (ItemCount - index < visible) {
    int32_t top = std::max(0, ItemCount - visible);
    if (GridMode && Columns > 1) top = (top + Columns - 1) / Columns * Columns;
    FirstVisible = int16_t(top);
  } else {
    FirstVisible = int16_t(index);
  }
  LayoutDirty = 1;
}

void tListBox::ScrollToPixel(int32_t y) {
  VerticalPixel = y;
  if (RowHeight < 1) return;
  // Whole rows only: pixel 190 with rows of 60 and 4 columns gives item 12. The clamp comes before
  // the narrowing, which could otherwise turn a large offset negative.
  ScrollTo(int16_t(std::clamp<int32_t>(y / RowHeight * std::max<int16_t>(Columns, 1), 0, INT16_MAX)));
}

void tListBox::SetSelectedIndex(int16_t index, bool centre) {
  if (LayoutDirty) Layout();
  const int32_t count = ItemCount;
  const int32_t i = count == 0 ? 0 : std::clamp<int32_t>(index, 0, count - 1);
  const int32_t r = VisibleRows();
  // When everything fits there is nothing to scroll, and the top returns to the first item.
  if (r >= count) {
    Selected = int16_t(i);
    FirstVisible = 0;
    LayoutDirty = 1;
    return;
  }
  const int32_t f = FirstVisible;
  // How many items the top of the view moves; negative scrolls up.
  int32_t d = 0;
  if (!Wrap) {
    d = FirstRowShowing(i, f, r, count, centre) - f;
  } else if (centre) {
    d = i - r / 2 - f;
  } else {
    // A wrapping list always has a row past the selection: one stays in view.
    if (i <= f)
      d = i - f - 1;
    else if (i >= f + r - 1)
      d = i + 1 - f - r;
  }
  const int32_t columns = GridMode ? std::max<int16_t>(Columns, 1) : 1;
  // Scrolling down goes by whole grid rows: with 4 columns a distance of 1 becomes 4. Upward
  // distances are left to ScrollTo, which rounds them to a row start.
  if (d > 0) d = (d + columns - 1) / columns * columns;
  Selected = int16_t(i);
  ScrollTo(int16_t(std::clamp(f + d, int32_t(INT16_MIN), int32_t(INT16_MAX))));
}

bool tListBox::StepSelection(bool down, bool pressed) {
  int16_t& presses = down ? DownPresses : UpPresses;
  if (!pressed) {
    // A release clears only its own direction's count, but the step is shared, so it goes back to
    // one for both.
    kHeldKeys.Release(presses, Acceleration);
    return false;
  }
  if (ItemCount == 0) return true;
  // Runs before the step is used: presses one to five move by 1, the sixth by 2, and from the
  // ninth on by 5.
  kHeldKeys.Press(presses, Acceleration);
  const int32_t columns = GridMode ? std::max<int16_t>(Columns, 1) : 1;
  const int32_t step = columns * Acceleration * (down ? 1 : -1);
  // Taken before the move, so the press that arrives at the last item still returns false and only
  // the next one reports the end.
  const bool atEnd = !Wrap && (down ? Selected >= ItemCount - 1 : Selected <= 0);
  // A grid moves by whole rows. When wrapping, the remainder can be negative, hence the second
  // one: of 10 items, 3 up from item 1 gives -2 and so item 8. Without wrapping the target stops
  // at the first or last item.
  int32_t target = Selected + step;
  if (Wrap)
    target = ((target % ItemCount) + ItemCount) % ItemCount;
  else
    target = std::clamp<int32_t>(target, 0, ItemCount - 1);
  SetSelectedIndex(int16_t(target), false);
  return atEnd;
}

bool tListBox::OnDownKey(bool pressed) { return StepSelection(true, pressed); }
bool tListBox::OnUpKey(bool pressed) { return StepSelection(false, pressed); }

bool tListBox::OnLeftKey(bool pressed) {
  if (!pressed) return false;
  if (ItemCount == 0) return true;
  if (LayoutDirty) Layout();
  // While the horizontal bar shows, left and right scroll the content, even in a grid. True tells
  // the caller that nothing more lies that way.
  if (HorizontalBar.Visible) {
    if (HorizontalOffset == 0) return true;
    HorizontalOffset = HorizontalOffset <= kHorizontalStep ? 0 : int16_t(HorizontalOffset - kHorizontalStep);
    Layout();
    return false;
  }
  if (!GridMode) return true;
  if (Selected <= 0) return true;
  Selected = int16_t(Selected - 1);
  return false;
}

bool tListBox::OnRightKey(bool pressed) {
  if (!pressed) return false;
  if (ItemCount == 0) return true;
  if (LayoutDirty) Layout();
  if (HorizontalBar.Visible) {
    // The largest offset brings the content's end to the end of the bar: content of 300 over a bar
    // of 200 stops at 100, the last step cut short if needed.
    const int16_t end = int16_t(std::max(0, ContentWidth - HorizontalBar.Width));
    if (HorizontalOffset >= end) return true;
    HorizontalOffset =
        HorizontalOffset + kHorizontalStep < end ? int16_t(HorizontalOffset + kHorizontalStep) : end;
    Layout();
    return false;
  }
  if (!GridMode) return true;
  if (Selected >= ItemCount - 1) return true;
  Selected = int16_t(Selected + 1);
  return false;
}

void tListBox::BeginEdit(bool start) {
  Editing = start ? 1 : 0;
  // Saved on both calls, so BeginEdit(false) keeps the current choice as the one a later EndEdit
  // returns to.
  Saved = Selected;
}

void tListBox::EndEdit() {
  Editing = 0;
  // Drops whatever was selected since the last BeginEdit and scrolls the saved item back into
  // view.
  SetSelectedIndex(Saved, true);
}

// The help line shows in its box beside the selected row; the row keeps its
// own text readable.
void tListBox::DrawHelpText() {
  if (!Graphics || ItemCount == 0) return;
  if (LayoutDirty) Layout();
  const int32_t top = CaptionLine ? Y1 + CaptionLineHeight() : Y1;
  const int32_t columns = GridMode ? std::max<int16_t>(Columns, 1) : 1;
  const int32_t rowTop = top + (GridMode ? RowHeight / columns : RowHeight) * (Selected - FirstVisible);
  const int32_t right = X2 - 2 - (VerticalBar.Visible ? kListBar : 0);
  const int32_t bottom =
      std::min<int32_t>(rowTop + RowHeight - 1, Y2 - 2 - (HorizontalBar.Visible ? kListBar : 0));
  // Too little room beside or below for a box, so none is drawn.
  if (bottom < rowTop + 2 || right < X1 + 2) return;
  DrawHelpBox(GetHelpLine(), X1 + 2, rowTop + 2, right, bottom);
}

void tListBox::Draw(bool focused) {
  if (LayoutDirty) Layout();
  if (!Graphics) return;
  tPackageGraphics& g = *Graphics;
  if (Visible) {
    g.SaveState();
    g.SetClipRect(GetRect());
    int32_t selectionBox = TallRows ? kBoxSelectedTall : kBoxSelected;
    uint32_t selectedFlags = TallRows ? 0 : kTextSelectionColour;
    const int16_t rowsTop = RowsTop();
    if (CaptionLine) {
      uint32_t captionFlags = kTextBaselineTop;
      int32_t captionColour = kTextPlain;
      if (Focused && FocusFrame) {
        // The caption is lit while the list has the focus but is not being edited; once editing
        // starts, the full highlight passes to the selected row.
        const bool lit = focused && !Editing;
        g.DrawBox(X1, Y1, X2, rowsTop - 1, lit ? kBoxSelected : kBoxSelectedPlain);
        if (lit) captionColour = kTextSelected;
      }
      if (!Enabled) captionFlags |= kTextShadow;
      g.SelectFont(FontId);
      g.SetColour(kSlotText, captionColour);
      g.DrawText(X1 + 7, Y1 + 7, Caption, captionFlags, 0);
    }
    // Unless the list is being edited with the focus, the selected item gets the plain box and an
    // added text flag, so it can be told from an active selection.
    if (!(focused && Focused && Editing)) {
      selectedFlags |= kTextSelection10;
      selectionBox = TallRows ? kBoxSelectedTallPlain : kBoxSelectedPlain;
    }
    g.SetColour(kSlotFill, TallRows ? 6 : 5);
    g.DrawBox(X1, rowsTop, X2, Y2, FrameStyle);
    g.SetColour(kSlotFill, 6);
    g.DrawBox(X1, Y1, X2, Y2, kBoxFrame);
    const tRect inner{int16_t(X1 + 2), int16_t(Y1 + 2),
                      int16_t(X2 - 2 - (VerticalBar.Visible ? kListBar : 0)),
                      int16_t(Y2 - 2 - (HorizontalBar.Visible ? kListBar : 0))};
    g.SelectFont(RowFont);
    for (auto [slot, colour] : {std::pair{3, 19}, {4, 0}, {14, 20}, {15, 21}}) g.SetColour(slot, colour);
    if (ItemCount > 0) {
      if (GridMode)
        DrawGrid(inner, rowsTop, selectedFlags, selectionBox);
      else
        DrawRows(inner, rowsTop, selectedFlags, selectionBox);
    }
    DrawScrollBars(g, VerticalBar, HorizontalBar);
    g.RestoreState();
    // Done after RestoreState, so whatever draws next finds 15 to 18 in these slots and not the
    // list's own colours.
    for (auto [slot, colour] : {std::pair{3, 15}, {4, 16}, {14, 17}, {15, 18}}) g.SetColour(slot, colour);
  }
  // Set even for a list that is not visible.
  g.SetColour(2, 8);
  g.SetColour(10, 9);
}

void tListBox::DrawRows(const tRect& inner, int16_t rowsTop, uint32_t selectedFlags, int32_t selectionBox) {
  tPackageGraphics& g = *Graphics;
  const int32_t innerWidth = inner.x2 - inner.x1 + 1;
  int32_t rowY = rowsTop + 5;
  int32_t index = FirstVisible;
  // As many rows as the scrolling counts visible, which all fit: a further
  // row cut by the bottom edge showed half its text. A list lower than one
  // row still shows its first.
  const int32_t rows = std::max<int32_t>(VisibleRows(), 1);
  // Stopping at ItemCount keeps a short wrapping list from showing an item twice.
  for (int32_t drawn = 0; drawn < ItemCount && drawn < rows && rowY - 3 <= inner.y2;
       ++drawn, rowY += RowHeight) {
    if (index >= ItemCount) {
      if (!Wrap) break;
      index = 0;
    }
    const tListItem& item = Items.At(index);
    const int32_t rowTop = rowY - 3;
    // Keeps the row below the caption line and above the bottom bar, even where its box would
    // reach further.
    const tRect row{inner.x1, int16_t(std::max<int32_t>(rowTop, std::max<int32_t>(inner.y1, rowsTop))),
                    inner.x2, int16_t(std::min<int32_t>(rowTop + RowHeight - 1, inner.y2))};
    g.SaveState();
    g.SetClipRect(row);
    const bool selected = index == Selected;
    tShortPair size;
    // Only tall rows are centred, so only they need their text measured.
    if (TallRows) tInterfaceGraphics().GetTextWidth(RowFont, item.Text, false, size);
    if (selected) {
      if (TallRows) {
        // The box is sized by the widest item, not by this one, so it does not change width as the
        // selection moves: 300 inside with content of 200 gives 44, and a box 224 wide.
        const int32_t in = (innerWidth - ContentWidth - 12) / 2;
        g.DrawBox(inner.x1 + in - HorizontalOffset - 6, rowTop, inner.x2 - in - HorizontalOffset + 6,
                  rowTop + RowHeight - 1, selectionBox);
      } else {
        g.DrawBox(inner.x1, rowTop, inner.x2, rowTop + RowHeight - 1, selectionBox);
      }
    }
    g.SetColour(kSlotText, selected ? kTextSelected : kTextPlain);
    uint32_t flags = (selected ? selectedFlags : 0) | kTextBaselineTop;
    if (!item.Enabled) flags |= kTextShadow;
    if (TallRows)
      g.DrawText(inner.x1 + (innerWidth - size.first - 12) / 2 - HorizontalOffset + 6, rowTop + 9, item.Text,
                 flags, 0);
    else
      g.DrawText(inner.x1 - HorizontalOffset + 6, rowTop + 3, item.Text, flags, 0);
    g.RestoreState();
    ++index;
  }
}

void tListBox::DrawGrid(const tRect& inner, int16_t rowsTop, uint32_t selectedFlags, int32_t selectionBox) {
  tPackageGraphics& g = *Graphics;
  const int32_t columns = std::max<int16_t>(Columns, 1);
  // Rounds down, so a few pixels can stay unused at the right: 395 over 4 columns gives cells of
  // 98 and leaves 3.
  const int32_t cellWidth = (inner.x2 - inner.x1 + 1) / columns;
  int32_t rowTop = rowsTop + 2;
  int32_t index = FirstVisible;
  bool topRow = true;
  bool anyImage = false;
  // Unlike the plain rows, a last grid row that only partly fits is still drawn, cut at the inner
  // edge.
  while (index < ItemCount && rowTop <= inner.y2) {
    const int32_t rowBottom = std::min<int32_t>(rowTop + RowHeight - 1, inner.y2);
    for (int32_t column = 0; column < columns && index < ItemCount; ++column, ++index) {
      const tListItem& item = Items.At(index);
      const int32_t cellX = inner.x1 + column * cellWidth;
      const int32_t cellRight = cellX + cellWidth - 1;
      g.SaveState();
      g.SetClipRect({int16_t(cellX + 1), int16_t(rowTop), int16_t(cellRight - 1), int16_t(rowBottom)});
      const bool selected = index == Selected;
      if (selected && rowBottom - rowTop + 1 >= 2)
        g.DrawBox(cellX + 1, rowTop, cellRight - 1, rowBottom, selectionBox);
      if (item.ImageNumber >= tListItem::kFirstDrawnImage && item.ImageNumber != tListItem::kNoImage) {
        anyImage = true;
        g.SelectImageSet(item.ImageSet);
        g.DrawImage((cellX + cellRight) / 2, rowTop + RowHeight / 2, item.ImageNumber, true);
        g.SelectImageSet(0);
      }
      // The cell's clip has to go before the column line below, which runs the full inner height.
      g.RestoreState();
      // Each column line is drawn once, with the first row, and spans all rows.
      if (topRow && column > 0) {
        g.SetColour(kSlotDraw, kOutlineOther);
        g.DrawVerticalLineClipped(cellX, inner.y1, inner.y2);
      }
      if (item.Text.Length() > 0) {
        tString wrapped;
        tShortPair size;
        tInterfaceGraphics().WrapText(RowFont, item.Text, int16_t(cellWidth - 6), wrapped, size);
        // Short text starts a third of the way down; taller text is placed to end just above the
        // cell's bottom. With rows of 60, text 20 high gets 34 and so covers rows 37 to 56 of the
        // cell. Text too tall for the cell starts at the top.
        int32_t m = RowHeight / 3 - 6 < size.second ? RowHeight - size.second - 6 : RowHeight / 3;
        m = std::max(m, 0);
        uint32_t flags = kTextOutline | kTextBaselineTop;
        // The mark for an inactive selection is taken out, so grid text differs from an active one
        // only by the box and the other flags.
        if (selected) flags |= selectedFlags & ~kTextSelection10;
        if (!item.Enabled) flags |= kTextShadow;
        g.SaveState();
        g.SetClipRect({int16_t(cellX + 1), int16_t(rowTop), int16_t(cellRight - 1), int16_t(rowBottom)});
        g.SetColour(2, selected ? kOutlineSelected : kOutlineOther);
        g.SetColour(kSlotText, selected ? kTextSelected : kTextPlain);
        g.DrawText(cellX + 6, rowTop + 3 + m, wrapped, flags, 0);
        g.RestoreState();
      }
    }
    // Row lines start with the first row that holds an image and go on for the rows after it; a
    // row cut at the bottom gets none.
    if (anyImage && rowTop + RowHeight - 1 <= inner.y2) {
      g.SetColour(kSlotDraw, kOutlineOther);
      g.DrawHorizontalLineClipped(inner.x1, inner.x2, rowTop + RowHeight - 1);
    }
    topRow = false;
    rowTop += RowHeight;
  }
}
