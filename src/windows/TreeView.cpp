/*
 * Keeps a tree of items and shows it as a scrolling list of rows. items_ owns the items, while the
 * root list, the child lists, rows_ and Current hold plain pointers to them. rows_ is the flat
 * list of items on show, and selection and scrolling are indices into it. A change to the
 * structure or to an Expanded flag therefore needs Recount first, then a selected row that still
 * exists, then LayoutBars. Draw works from the result and visits only the rows in view.
 */
#include "windows/TreeView.h"

#include <algorithm>

#include "graphics/Canvas.h"
#include "graphics/Layout.h"
#include "graphics/TextFlags.h"
#include "windows/HeldKeyStepper.h"
#include "windows/ListView.h"
#include "windows/RowScrolling.h"

namespace {

constexpr uint32_t kItemStandardFont = 3;
constexpr int16_t kTreeBar = 15;
constexpr int16_t kHorizontalStep = 20;
constexpr int16_t kMinDrawnRowHeight = 23;
constexpr int32_t kIndent = 30;
// Five presses of a held key, then one more row a press up to five.
constexpr tHeldKeyStepper kHeldKeys{.CountedPresses = 5, .MostStep = 5};

constexpr int32_t kBoxSelected = 2;
constexpr int32_t kBoxSelectedPlain = 3;
constexpr int32_t kImageCollapsed = 48;
constexpr int32_t kImageExpanded = 49;
constexpr int32_t kImageUnmarked = 28;
constexpr int32_t kImageMarked = 29;
constexpr int32_t kConnectorColour = 7;
constexpr int32_t kConnectorLineStyle = 4;

// Line height less the top offset, plus six pixels: 20 and 2 give a row of 24.
int16_t RowHeightOf(int32_t font) {
  int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
  tInterfaceGraphics().GetFontMetrics(font, lineHeight, topOffset, pixelSize, outline);
  return int16_t(lineHeight - topOffset + 6);
}

// A root has depth 1, its children 2, so even roots are indented by one kIndent, which leaves room
// for their connector lines.
int32_t Depth(const tTreeItem& item) {
  int32_t depth = 1;
  for (const tTreeItem* p = item.Parent; p != nullptr; p = p->Parent) ++depth;
  return depth;
}

// The list that holds the item: its parent's children or the roots.
std::vector<tTreeItem*>& SiblingsOf(tTreeItem& item, std::vector<tTreeItem*>& roots) {
  return item.Parent != nullptr ? item.Parent->Children : roots;
}

bool HasNextSibling(const tTreeItem& item, const std::vector<tTreeItem*>& roots) {
  const std::vector<tTreeItem*>& list = item.Parent != nullptr ? item.Parent->Children : roots;
  return !list.empty() && list.back() != &item;
}

}  // namespace

// Both bars start with no thickness; LayoutBars gives them their real rectangles when they are
// needed.
tTreeView::tTreeView(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics,
                     bool captionOnTop, int32_t listBoxStyle)
    : tEnterableControl(topLeft, size, graphics),
      VerticalBar(PackPoint(X2 - 2, Y1 + 2), PackPoint(0, Height - 4), graphics, true),
      HorizontalBar(PackPoint(X1 + 2, Y2 - 2), PackPoint(Width - 4, 0), graphics, false),
      CaptionOnTop(captionOnTop ? 1 : 0),
      ListBoxStyle(listBoxStyle) {
  GetStandardFont(kItemStandardFont, ItemFont);
  RowHeight = RowHeightOf(ItemFont);
  Clear();
}

// The pointer lists and Current are emptied together with items_, since they would otherwise point
// to freed items. Ids start again at 0, so an id kept from before a Clear may name a different
// item afterwards.
void tTreeView::Clear() {
  RootItems.clear();
  rows_.clear();
  items_.clear();
  Current = nullptr;
  SelectedRow = EditStartRow = ScrollOffset = NextId = MarkedCount = ShownCount = FirstRow = 0;
  ItemCount = 0;
  DownHold = UpHold = 0;
  TotalWidth = 0;
  Step = 1;
  MarkedText = tString();
  VerticalBar.Reset();
  HorizontalBar.Reset();
}

void tTreeView::SetItemFont(int32_t font) {
  ItemFont = font;
  RowHeight = RowHeightOf(font);
  LayoutBars();
}

tTreeItem* tTreeView::Find(int32_t id) const {
  for (const std::unique_ptr<tTreeItem>& item : items_)
    if (item->Id == id) return item.get();
  return nullptr;
}

// Null when the tree is empty or the selected row is out of range; callers rely on this as their
// empty-tree test.
tTreeItem* tTreeView::SelectedItem() const {
  if (SelectedRow < 0 || SelectedRow >= int32_t(rows_.size())) return nullptr;
  return rows_[size_t(SelectedRow)];
}

void tTreeView::Recount() {
  rows_.clear();
  // Pre-order through expanded parents, without recursion so a deep tree
  // cannot exhaust the stack.
  std::vector<std::pair<const std::vector<tTreeItem*>*, size_t>> stack{{&RootItems, 0}};
  while (!stack.empty()) {
    auto& [list, next] = stack.back();
    if (next >= list->size()) {
      stack.pop_back();
      continue;
    }
    // The item is fetched and next advanced before the push below, because list and next refer
    // into the stack's storage, which a push can move.
    tTreeItem* item = (*list)[next++];
    rows_.push_back(item);
    if (item->Expanded && !item->Children.empty()) stack.push_back({&item->Children, 0});
  }
  ShownCount = int16_t(rows_.size());
}

int32_t tTreeView::AddItem(const tString& text, int32_t parentId, bool root, uint8_t userValue, uint8_t state,
                           bool expanded, bool sorted) {
  // Removing an item lowers ItemCount but not NextId, so ids stay unique until Clear and the
  // second test can refuse an item even when the tree has room.
  if (ItemCount >= kMaxItems || NextId >= kMaxItems) return -1;
  tTreeItem* parent = nullptr;
  if (!root) {
    parent = Find(parentId);
    if (parent == nullptr) return -1;
  }
  auto owned = std::make_unique<tTreeItem>();
  tTreeItem* item = owned.get();
  item->Text = text;
  item->UserValue = userValue;
  item->State = state;
  item->Expanded = expanded ? 1 : 0;
  item->Id = NextId++;
  item->Parent = parent;
  // The vector may move its owning pointers as it grows, but the items themselves stay put, so
  // item, Parent and the child lists remain valid.
  items_.push_back(std::move(owned));
  std::vector<tTreeItem*>& list = root ? RootItems : parent->Children;
  auto at = list.end();
  // A sorted child goes before the first sibling that is not smaller, hence ahead of its equals:
  // adding "B" to A, B, C puts it second. Roots are appended whatever sorted says.
  if (!root && sorted)
    at = std::find_if(list.begin(), list.end(),
                      [&](tTreeItem* c) { return c->Text.CompareNatural(text) >= 0; });
  list.insert(at, item);
  ++ItemCount;
  if (state) {
    ++MarkedCount;
    if (CheckMode == kRadio) Current = item;
  }
  tShortPair size;
  tInterfaceGraphics().GetTextWidth(ItemFont, text, false, size);
  // The widest text so far plus six pixels, capped to fit 16 bits. It does not shrink when an item
  // is removed; only Clear resets it.
  TotalWidth = std::max<int16_t>(TotalWidth, int16_t(std::min<int32_t>(size.first + 6, INT16_MAX)));
  Recount();
  LayoutBars();
  return item->Id;
}

// Takes out one item and moves its children up a level. With siblings A, X, B and X holding c and
// d, removing X leaves A, c, d, B. The selection is a row number, so it may now rest on a
// different item.
void tTreeView::RemoveItem(int32_t id) {
  tTreeItem* item = Find(id);
  if (item == nullptr) return;
  std::vector<tTreeItem*>& siblings = SiblingsOf(*item, RootItems);
  auto at = std::find(siblings.begin(), siblings.end(), item);
  // The children take the removed item's place; its siblings stay.
  for (tTreeItem* child : item->Children) child->Parent = item->Parent;
  at = siblings.erase(at);
  siblings.insert(at, item->Children.begin(), item->Children.end());
  if (Current == item) Current = nullptr;
  if (item->State && MarkedCount > 0) --MarkedCount;
  // The item is freed only after its children have been copied out and Current cleared. rows_
  // still holds the old pointer until Recount, so nothing may read rows_ in between.
  items_.erase(std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == item; }));
  --ItemCount;
  Recount();
  if (SelectedRow >= ShownCount) SelectedRow = int16_t(std::max(0, ShownCount - 1));
  LayoutBars();
}

// Counts whole rows only. A Height of 200 with rows of 24 gives 196 / 24 = 8 rows, or 181 / 24 = 7
// once the horizontal bar takes its 15 pixels.
int32_t tTreeView::GetVisibleRowCount() const {
  if (RowHeight < 1) return 0;
  const int32_t available =
      Height - 4 - (CaptionOnTop ? CaptionLineHeight() : 0) - (HorizontalBar.Visible ? kTreeBar : 0);
  return std::max(0, available / RowHeight);
}

// Decides the horizontal bar first, because its visibility reduces the height that the vertical
// bar is measured against. Call it after any change to the rows, the row height, FirstRow or
// ScrollOffset.
void tTreeView::LayoutBars() {
  int32_t usableWidth = Width - 4;
  if (int32_t(ShownCount) * RowHeight > Height - 4) usableWidth -= kTreeBar;
  if (HorizontalScrolling && TotalWidth > usableWidth) {
    HorizontalBar.Show(PackPoint(X1 + 2, Y2 - 16), PackPoint(X1 + 2 + usableWidth - 1, Y2 - 2), TotalWidth,
                       ScrollOffset, usableWidth);
  } else {
    HorizontalBar.SetVisible(false);
  }
  if (!VerticalScrolling) {
    VerticalBar.SetVisible(false);
    return;
  }
  const int32_t height =
      Height - 4 - (CaptionOnTop ? CaptionLineHeight() : 0) - (HorizontalBar.Visible ? kTreeBar : 0);
  // A height that is not a whole number of rows counts as one extra row of content: ten rows of 24
  // in a height of 100 give 11 * 24 = 264.
  const int32_t content =
      (ShownCount + (RowHeight > 0 && height % RowHeight != 0 ? 1 : 0)) * int32_t(RowHeight);
  if (content <= height) {
    VerticalBar.SetVisible(false);
    // Everything fits, so an earlier scroll position must not hide the first rows.
    FirstRow = 0;
    return;
  }
  const int16_t top = int16_t(ListTop() + 2);
  VerticalBar.Show(PackPoint(X2 - 16, top), PackPoint(X2 - 2, top + height - 1), content,
                   FirstRow * RowHeight, height);
}

void tTreeView::ScrollToRow(int32_t row, bool centre) {
  if (ShownCount == 0) {
    SelectedRow = FirstRow = 0;
    return;
  }
  row = std::clamp<int32_t>(row, 0, ShownCount - 1);
  SelectedRow = int16_t(row);
  // Scrolling up keeps the row before the selection in view.
  FirstRow = int16_t(FirstRowShowing(row, FirstRow, GetVisibleRowCount(), ShownCount, centre, 1));
  LayoutBars();
}

// Moves the view but not the selection, which can end up outside the visible rows.
void tTreeView::SetFirstVisibleRow(int32_t row) {
  if (ShownCount == 0) return;
  FirstRow = int16_t(FirstRowFrom(row, GetVisibleRowCount(), ShownCount));
  LayoutBars();
}

void tTreeView::SelectItem(int32_t id, bool centre) {
  tTreeItem* item = Find(id);
  if (item == nullptr) return;
  // Closed ancestors keep the item out of rows_. Opening them and recounting first guarantees that
  // the search below finds it. The item itself is not expanded.
  for (tTreeItem* p = item->Parent; p != nullptr; p = p->Parent) p->Expanded = 1;
  Recount();
  const auto at = std::find(rows_.begin(), rows_.end(), item);
  ScrollToRow(int32_t(at - rows_.begin()), centre);
}

// Returns true when a press cannot move the selection, because the tree is empty or the end is
// reached, and false after a move or a release. Steps stop at the ends: from row 8 of 10, a step
// of 5 lands on row 9.
bool tTreeView::StepRows(bool down, bool pressed) {
  int16_t& hold = down ? DownHold : UpHold;
  if (!pressed) {
    kHeldKeys.Release(hold, Step);
    return false;
  }
  if (ShownCount == 0) return true;
  kHeldKeys.Press(hold, Step);
  if (down ? SelectedRow >= ShownCount - 1 : SelectedRow <= 0) return true;
  const int32_t target =
      down ? std::min(SelectedRow + Step, ShownCount - 1) : std::max(SelectedRow - Step, 0);
  ScrollToRow(target, false);
  return false;
}

bool tTreeView::ReleaseSideways() { return false; }

// Opens a closed group; on an open group or a leaf it scrolls the rows sideways instead, if the
// horizontal bar is showing. The result is true for an empty tree or an item without children,
// even when the view scrolled.
bool tTreeView::Expand() {
  tTreeItem* item = SelectedItem();
  if (item == nullptr) return true;
  if (!item->Children.empty() && !item->Expanded) {
    item->Expanded = 1;
    Recount();
    LayoutBars();
    return false;
  }
  if (HorizontalBar.Visible) {
    // The offset stops where the widest text ends: with a TotalWidth of 300 and a bar Width of
    // 250, an offset of 40 goes to 50, not 60.
    const int32_t end = std::max(0, TotalWidth - HorizontalBar.Width);
    ScrollOffset = int16_t(std::min<int32_t>(ScrollOffset + kHorizontalStep, end));
    LayoutBars();
  }
  return item->Children.empty();
}

// Closes the selected group or, on a leaf or a closed group, the parent, which then becomes the
// selection. Only an empty tree or a root with nothing to close returns true. Otherwise the rows
// also scroll back to the left by one step.
bool tTreeView::Collapse() {
  tTreeItem* item = SelectedItem();
  if (item == nullptr) return true;
  if (!item->Children.empty() && item->Expanded) {
    item->Expanded = 0;
    Recount();
  } else if (item->Parent != nullptr) {
    tTreeItem* parent = item->Parent;
    parent->Expanded = 0;
    Recount();
    const int32_t row = int32_t(std::find(rows_.begin(), rows_.end(), parent) - rows_.begin());
    SelectedRow = int16_t(row);
    // The parent's row lies above the child's and may have been scrolled out of view, so the view
    // follows it up.
    if (row < FirstRow) FirstRow = int16_t(row);
  } else {
    return true;
  }
  if (SelectedRow >= ShownCount) SelectedRow = int16_t(std::max(0, ShownCount - 1));
  if (HorizontalBar.Visible)
    ScrollOffset = ScrollOffset <= kHorizontalStep ? int16_t(0) : int16_t(ScrollOffset - kHorizontalStep);
  LayoutBars();
  return false;
}

// Acts on the release, not the press. An item with children opens or closes; only a leaf can
// change its mark.
bool tTreeView::Select(bool pressed) {
  if (pressed) return true;
  tTreeItem* item = SelectedItem();
  if (item == nullptr) return true;
  if (!item->Children.empty()) {
    item->Expanded = item->Expanded ? 0 : 1;
    Recount();
    if (SelectedRow >= ShownCount) SelectedRow = int16_t(std::max(0, ShownCount - 1));
    LayoutBars();
    return true;
  }
  // At the limit a marked leaf can still be unmarked, but no new one marked: with CheckLimit 3 and
  // three marks, a fourth is refused and MarkedText emptied.
  const bool mayChange = MarkedCount < CheckLimit || item->State != 0;
  if (!mayChange) {
    MarkedText = tString();
    return true;
  }
  item->State = item->State ? 0 : 1;
  if (CheckMode == kCheckMarks) {
    MarkedCount = int16_t(std::max(0, MarkedCount + (item->State ? 1 : -1)));
    MarkedText = item->State ? item->Text : tString();
  }
  if (CheckMode == kRadio) {
    // The previous choice loses its mark only when the new item gains one. Current also stays on
    // an item whose own mark was just removed, so read State to learn whether it is chosen.
    if (item->State && Current != nullptr && Current != item) Current->State = 0;
    Current = item;
  }
  return true;
}

// True for items with children, the ones Select opens or closes rather than marks.
bool tTreeView::EnterSelects() {
  const tTreeItem* item = SelectedItem();
  return item != nullptr && !item->Children.empty();
}

void tTreeView::BeginEdit(bool start) {
  Editing = start ? 1 : 0;
  // Noted on both start and stop, so ending with BeginEdit(false) makes the present row the one to
  // return to, while EndEdit goes back to the row noted earlier. It is a row number, and
  // ScrollToRow clamps it if the list has become shorter.
  EditStartRow = SelectedRow;
}

void tTreeView::EndEdit() {
  Editing = 0;
  ScrollToRow(EditStartRow, true);
}

// Returns 0 when nothing is selected, which is also the first item's id; check that there are rows
// before relying on it.
int32_t tTreeView::GetSelectedItemId() const {
  const tTreeItem* item = SelectedItem();
  return item != nullptr ? item->Id : 0;
}

uint8_t tTreeView::GetSelectedItemState() const {
  const tTreeItem* item = SelectedItem();
  return item != nullptr ? item->State : 0;
}

bool tTreeView::IsSelectedItemExpanded() const {
  const tTreeItem* item = SelectedItem();
  return item != nullptr && item->Expanded != 0;
}

uint8_t tTreeView::GetItemValue(int32_t id) const {
  const tTreeItem* item = Find(id);
  return item != nullptr ? item->UserValue : 0;
}

// Returns false for a root as well as for an unknown id, and leaves parentId untouched in both
// cases.
bool tTreeView::GetParentId(int32_t id, int32_t& parentId) const {
  const tTreeItem* item = Find(id);
  if (item == nullptr || item->Parent == nullptr) return false;
  parentId = item->Parent->Id;
  return true;
}

int32_t tTreeView::GetChildCount(int32_t id, bool all) const {
  const tTreeItem* item = Find(id);
  if (item == nullptr) return 0;
  // Unless all is set, an item with a nonzero UserValue reports no children. The count covers
  // direct children only.
  if (!all && item->UserValue != 0) return 0;
  return int32_t(item->Children.size());
}

// Changes the mark alone; MarkedCount, MarkedText and Current keep their values.
void tTreeView::SetItemState(int32_t id, uint8_t state) {
  tTreeItem* item = Find(id);
  if (item != nullptr) item->State = state;
}

// The help text shows in its box beside the selected row, not over it.
void tTreeView::DrawHelpText() {
  if (!Graphics || ShownCount == 0) return;
  const int32_t visibleRow = SelectedRow - FirstRow;
  if (visibleRow < 0 || visibleRow >= GetVisibleRowCount()) return;
  const int32_t top = ListTop() + 2 + visibleRow * RowHeight;
  const int32_t right = X2 - 2 - (VerticalBar.Visible ? kTreeBar : 0);
  DrawHelpBox(HelpText, X1 + 2, top, right, top + RowHeight - 1);
}

// Draws the lines that tie one row to the tree. At depth 2 with innerLeft 10 and no scrolling, the
// vertical line stands at 60 + 10 - 16 = 54 and the horizontal one runs from there to 73.
void tTreeView::DrawConnectors(const tTreeItem& item, int32_t depth, int32_t innerLeft, int32_t top,
                               int32_t bottom) {
  tPackageGraphics& g = *Graphics;
  const int32_t middle = (top + bottom) / 2;
  const int32_t connectorX = depth * kIndent + innerLeft - ScrollOffset - 16;
  g.DrawLine(std::max(connectorX, innerLeft), middle, innerLeft + depth * kIndent - ScrollOffset + 3, middle,
             kConnectorLineStyle, true);
  if (connectorX >= innerLeft) {
    const bool next = HasNextSibling(item, RootItems);
    const bool firstRoot = !RootItems.empty() && RootItems.front() == &item;
    if (next)
      g.DrawLine(connectorX, firstRoot ? middle : top, connectorX, bottom, kConnectorLineStyle, true);
    else
      g.DrawLine(connectorX, top, connectorX, middle, kConnectorLineStyle, true);
  }
  int32_t d = depth - 1;
  // An ancestor with a later sibling has a line that must pass through this row to reach that
  // sibling, so each level is redrawn here at its own indent.
  for (const tTreeItem* a = item.Parent; a != nullptr; a = a->Parent, --d) {
    const int32_t x = d * kIndent + innerLeft - ScrollOffset - 16;
    if (HasNextSibling(*a, RootItems) && x >= innerLeft)
      g.DrawLine(x, top, x, bottom, kConnectorLineStyle, true);
  }
}

void tTreeView::Draw(bool focused) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  // A small font can give rows lower than the drawn minimum. Raising the height changes how many
  // rows fit, so the bars are laid out again before their visibility is used below.
  if (RowHeight < kMinDrawnRowHeight) {
    RowHeight = kMinDrawnRowHeight;
    LayoutBars();
  }
  g.SaveState();
  g.SetClipRect(GetRect());
  g.SetColour(kSlotText, 7);
  const int16_t listTop = CaptionOnTop ? DrawListCaptionLine(*this, focused) : Y1;
  g.SetColour(kSlotFill, 5);
  g.DrawBox(X1, listTop, X2, Y2, ListBoxStyle);
  g.SetColour(kSlotFill, 6);
  const tRect inner{int16_t(X1 + 2), int16_t(listTop + 2),
                    int16_t(X2 - 2 - (VerticalBar.Visible ? kTreeBar : 0)),
                    int16_t(Y2 - 2 - (HorizontalBar.Visible ? kTreeBar : 0))};
  g.SelectFont(ItemFont);
  for (auto [slot, colour] : {std::pair{3, 19}, {4, 0}, {14, 20}, {15, 21}}) g.SetColour(slot, colour);
  const bool lit = focused && Focused && Editing;
  // The rows the scrolling counts visible, as a list box draws them: no
  // half row at the bottom (the first row is drawn however low the tree).
  const int32_t lastRow = FirstRow + std::max(GetVisibleRowCount(), 1);
  for (int32_t row = FirstRow, top = inner.y1; row < ShownCount && row < lastRow && top <= inner.y2;
       ++row, top += RowHeight) {
    const tTreeItem& item = *rows_[size_t(row)];
    const int32_t bottom = top + RowHeight - 1;
    const int32_t middle = (top + bottom) / 2;
    const int32_t depth = Depth(item);
    g.SaveState();
    // The clip keeps a row's text and lines inside its own strip and off the scroll bars.
    g.SetClipRect({inner.x1, int16_t(top), inner.x2, int16_t(std::min<int32_t>(bottom, inner.y2))});
    uint32_t flags = kTextBaselineTop;
    if (row == SelectedRow) {
      g.DrawBox(inner.x1, top, inner.x2, bottom, lit ? kBoxSelected : kBoxSelectedPlain);
      flags |= lit ? kTextSelectionColour : kTextSelectionColour | kTextSelection10;
    }
    g.SetLineStyle(6, 4);
    g.SetColourDirect(kSlotDashGap, 15);
    g.SetColour(kSlotDraw, kConnectorColour);
    DrawConnectors(item, depth, inner.x1, top, bottom);
    const int32_t base = depth * kIndent + inner.x1 - ScrollOffset;
    int32_t textX = 0;
    if (!item.Children.empty()) {
      g.DrawImage(base - 24, middle - 8, item.Expanded ? kImageExpanded : kImageCollapsed);
      textX = base + 8;
    } else {
      if (CheckMode != kNoMarks)
        g.DrawImage(base + 8, middle - 11, item.State ? kImageMarked : kImageUnmarked);
      // Marked and unmarked leaves both start their text at base + 33, so toggling a mark does not
      // shift it. Without marks it starts at base + 11.
      textX = item.State && CheckMode != kNoMarks ? base + 33 : base + (CheckMode == kNoMarks ? 0 : 22) + 11;
    }
    g.SetColour(kSlotText, 7);
    g.DrawText(textX, top + 4, item.Text, flags, 0);
    g.RestoreState();
  }
  // These slots held the rows' colours until now, so they are reloaded only after the last row and
  // before the bar is drawn.
  for (auto [slot, colour] : {std::pair{3, 15}, {4, 16}, {14, 17}, {15, 18}}) g.SetColour(slot, colour);
  if (VerticalBar.Visible) {
    g.SaveState();
    g.SetClipRect(VerticalBar.GetRect());
    VerticalBar.Draw(false);
    g.RestoreState();
  }
  g.RestoreState();
}
