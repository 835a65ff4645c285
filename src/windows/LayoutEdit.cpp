// The page-layout edit mode: the arrow keys move the divider between the
// windows of the current page, the page's stored layout follows and the
// group manager reopens the page from it.

#include <algorithm>
#include <cmath>

#include "groups/InterfaceGroupManager.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/values/DataIdent.h"
#include "windows/Window.h"

namespace {

constexpr int32_t kMaxPanes = 4;

struct tPane {
  tInt32Pair Id;
  tRect Rect;  // inclusive
  tDeviceDataIdent Source;
};

// Both edges belong to the pane, hence the + 1: columns 0 to 399 are 400 wide.
int32_t PaneWidth(const tRect& r) { return r.x2 - r.x1 + 1; }
int32_t PaneHeight(const tRect& r) { return r.y2 - r.y1 + 1; }
int32_t MiddleX(const tRect& r) { return (r.x1 + r.x2) / 2; }
int32_t MiddleY(const tRect& r) { return (r.y1 + r.y2) / 2; }

// One layout of the page's panes and where its divider arrows go.
class tPageLayout {
public:
  tPageLayout(int32_t mode, const tPane* panes, int32_t count) : mode_(mode), count_(count) {
    // The array has room for kMaxPanes and count is not checked here; MoveDivider refuses a larger
    // count before it builds the layout.
    for (int32_t i = 0; i < count; ++i) panes_[i] = panes[i];
  }

  // Whether this page's kind moves its divider in this direction.
  bool Accepts(bool horizontal) const {
    switch (mode_) {
      case 6:
      case 8:
      case 12: return !horizontal;
      case 5:
      case 7:
      case 9:
      case 10:
      case 11: return horizontal;
      default: return false;
    }
  }

  // The panes moved by step: false when the layout is not one this mode
  // can move (the panes do not line up as its kind says).
  bool Move(int32_t step, tPane* moved, tShortPair& divider) const {
    // Each call starts again from the original panes, so MoveDivider can try one step after
    // another without the steps adding up.
    for (int32_t i = 0; i < count_; ++i) moved[i] = panes_[i];
    switch (mode_) {
      case 6:
      case 8:
      case 12: return MoveStacked(step, moved, divider);
      case 5:
      case 7:
      case 11: return MoveSideBySide(step, moved, divider);
      case 10: return MoveLargeBesideStacked(step, moved, divider);
      case 9: return MoveColumns(step, moved, divider);
      default: return false;
    }
  }

private:
  // The pane whose edge starts the others: the top one or the left one.
  int32_t First(bool byX) const {
    // On a tie the pane listed first wins, since only a strictly smaller edge replaces it.
    int32_t best = 0;
    for (int32_t i = 1; i < count_; ++i)
      if ((byX ? panes_[i].Rect.x1 < panes_[best].Rect.x1 : panes_[i].Rect.y1 < panes_[best].Rect.y1))
        best = i;
    return best;
  }

  // Moves the bottom of the upper pane and the top of those below by the same step, so the gap
  // between them is kept: 0..239 over 240..479 with step 5 becomes 0..244 over 245..479. A pane
  // that starts level with the upper one stays as it is.
  bool MoveStacked(int32_t step, tPane* moved, tShortPair& divider) const {
    const int32_t upper = First(false);
    for (int32_t i = 0; i < count_; ++i) {
      if (i == upper)
        moved[i].Rect.y2 = int16_t(moved[i].Rect.y2 + step);
      else if (moved[i].Rect.y1 > panes_[upper].Rect.y1)
        moved[i].Rect.y1 = int16_t(moved[i].Rect.y1 + step);
    }
    // The arrow is placed by the first listed pane: on its bottom edge if it is the upper one,
    // otherwise on its top edge.
    const tRect& listed = moved[0].Rect;
    divider = {int16_t(MiddleX(listed)), upper == 0 ? listed.y2 : listed.y1};
    return true;
  }

  bool MoveSideBySide(int32_t step, tPane* moved, tShortPair& divider) const {
    if (count_ < 2) return false;
    const int32_t left = First(true);
    for (int32_t i = 0; i < count_; ++i) {
      if (i == left)
        moved[i].Rect.x2 = int16_t(moved[i].Rect.x2 + step);
      else if (moved[i].Rect.x1 > panes_[left].Rect.x1)
        moved[i].Rect.x1 = int16_t(moved[i].Rect.x1 + step);
    }
    // The arrow takes its column from pane 1 and its row from the middle of pane 0, whichever of
    // them is on the left.
    const tRect& second = moved[1].Rect;
    divider = {left == 1 ? second.x2 : second.x1, int16_t(MiddleY(moved[0].Rect))};
    return true;
  }

  bool MoveLargeBesideStacked(int32_t step, tPane* moved, tShortPair& divider) const {
    if (count_ != 3) return false;
    for (int32_t large = 0; large < 3; ++large) {
      const int32_t a = (large + 1) % 3, b = (large + 2) % 3;
      // The two stacked panes share a left edge and the large one does not: with left edges 0,
      // 400, 400 pane 0 is the large one. If no pane fits, the layout is refused.
      if (panes_[a].Rect.x1 != panes_[b].Rect.x1 || panes_[large].Rect.x1 == panes_[a].Rect.x1) continue;
      moved[a].Rect.x1 = int16_t(moved[a].Rect.x1 + step);
      moved[b].Rect.x1 = int16_t(moved[b].Rect.x1 + step);
      moved[large].Rect.x2 = int16_t(moved[large].Rect.x2 + step);
      divider = {moved[a].Rect.x1, int16_t(MiddleY(moved[large].Rect))};
      return true;
    }
    return false;
  }

  bool MoveColumns(int32_t step, tPane* moved, tShortPair& divider) const {
    if (count_ != 3) return false;
    int32_t order[3] = {0, 1, 2};
    // Sorts indices and not the panes, so moved keeps the stored order in which MoveDivider writes
    // the windows back.
    std::sort(order, order + 3, [&](int32_t p, int32_t q) { return panes_[p].Rect.x1 < panes_[q].Rect.x1; });
    tRect& left = moved[order[0]].Rect;
    tRect& middle = moved[order[1]].Rect;
    tRect& right = moved[order[2]].Rect;
    if (left.x1 != 0) return false;
    // The second divider shifts only the border between middle and right; the left column and
    // WidthRatio are untouched.
    if (LayoutEdit.SecondDivider) {
      middle.x2 = int16_t(middle.x2 + step);
      right.x1 = int16_t(right.x1 + step);
      divider = {right.x1, int16_t(MiddleY(middle))};
      return true;
    }
    // The two right-hand columns keep the share of the middle one taken at
    // the first move of this edit.
    if (LayoutEdit.WidthRatio == 0.0f) {
      const int32_t span = right.x2 - middle.x1 + 1;
      // Zero marks a share not taken yet. Keeping the first one stops rounding from shifting the
      // columns a little with every step.
      LayoutEdit.WidthRatio = span > 0 ? float(PaneWidth(middle)) / float(span) : 0.5f;
    }
    left.x2 = int16_t(left.x2 + step);
    const int32_t start = left.x2 + 1, span = right.x2 - start + 1;
    // Rounds to the nearest pixel. From columns starting at 0, 300 and 550 with right edge 799 the
    // share is 250/500; a step of 20 starts the middle at 320 with a span of 480, so it gets 240
    // and the right column starts at 560.
    const int32_t middleWidth = int32_t(std::floor(double(LayoutEdit.WidthRatio) * span + 0.5));
    middle.x1 = int16_t(start);
    middle.x2 = int16_t(start + middleWidth - 1);
    right.x1 = int16_t(middle.x2 + 1);
    divider = {int16_t(left.x2 + 1), int16_t(MiddleY(left))};
    return true;
  }

  int32_t mode_;
  int32_t count_;
  tPane panes_[kMaxPanes];
};

bool KeepsMinimum(const tPane* panes, int32_t count, int32_t minimumWidth, int32_t minimumHeight,
                  bool horizontal) {
  // Only the dimension the divider changes is checked, so a pane already too small the other way
  // does not block the move.
  for (int32_t i = 0; i < count; ++i) {
    if (horizontal && PaneWidth(panes[i].Rect) < minimumWidth) return false;
    if (!horizontal && PaneHeight(panes[i].Rect) < minimumHeight) return false;
  }
  return true;
}

}  // namespace

void tWindow::SetLayoutEditMode(bool firstDivider, bool secondDivider) {
  // Replacing the whole state also drops the width share of the previous edit.
  LayoutEdit = tLayoutEditState{};
  LayoutEdit.FirstDivider = firstDivider ? 1 : 0;
  LayoutEdit.SecondDivider = secondDivider ? 1 : 0;
  if (!LayoutEdit.On()) return;
  // A zero step changes no stacked or side-by-side edge but records where the divider arrow goes.
  // Both directions are tried because Accepts lets through at most one of them for a given page
  // kind.
  MoveDivider(0, 0, 0, false);
  MoveDivider(0, 0, 0, true);
}

// Reads the page's windows from storage, moves them, writes the page back and reopens it. True
// means the whole step was made; false means it was refused, with nothing stored, or cut short,
// with the shorter move stored.
bool tWindow::MoveDivider(int32_t step, int32_t minimumWidth, int32_t minimumHeight, bool horizontal) {
  int32_t mode = 0, entry = 0;
  tInterfaceGroupManager::GetCurrentPage(mode, entry);
  tInterfaceDataStorage storage;
  int16_t count = 0;
  if (storage.GetModeEntryWindowCount(mode, entry, count) != 0 || count < 2 || count > kMaxPanes)
    return false;
  tPane panes[kMaxPanes];
  for (int32_t i = 0; i < count; ++i) {
    tShortPair position, size;
    if (storage.GetModeEntryWindow(mode, entry, i, panes[i].Id, position, size, panes[i].Source) != 0)
      return false;
    // Storage holds position and size, the panes inclusive edges: position 400 with size 400
    // becomes 400..799. The sizes are worked out again when the windows are written.
    panes[i].Rect = {position.first, position.second, int16_t(position.first + size.first - 1),
                     int16_t(position.second + size.second - 1)};
  }
  const tPageLayout layout(mode, panes, count);
  if (!layout.Accepts(horizontal)) return false;

  // A step that would make a pane smaller than the minimum is cut to the
  // largest one that keeps it (the minimum exactly, for an edge move).
  tPane moved[kMaxPanes];
  tShortPair divider;
  if (!layout.Move(step, moved, divider)) return false;
  bool whole = true;
  if (!KeepsMinimum(moved, count, minimumWidth, minimumHeight, horizontal)) {
    whole = false;
    int32_t cut = step;
    // Tries steps one pixel nearer zero each time. A pane 100 high with a minimum of 90 and a step
    // taking 15 from it settles at 10. If no step will do, the loop ends with the zero step in
    // moved.
    while (cut != 0) {
      cut += step > 0 ? -1 : 1;
      layout.Move(cut, moved, divider);
      if (KeepsMinimum(moved, count, minimumWidth, minimumHeight, horizontal)) break;
    }
  }
  (horizontal ? LayoutEdit.HorizontalDivider : LayoutEdit.VerticalDivider) = divider;

  tString name;
  int16_t type = 0;
  uint8_t flag1 = 0, flag2 = 0, flag3 = 0;
  storage.GetModeEntry(mode, entry, name, type, flag1, flag2, flag3);
  int16_t focus = 0;
  storage.GetModeEntryFocus(mode, entry, focus);
  // The entry is deleted and built anew, so its name, flags, focus and windows must all have been
  // read by now. The windows go back in the order they were read.
  storage.DeleteModeEntry(mode, entry);
  storage.SetModeEntry(mode, entry, name, type, flag1, flag2, flag3);
  for (int32_t i = 0; i < count; ++i) {
    const tRect& r = moved[i].Rect;
    int16_t index = 0;
    storage.AddModeEntryWindow(mode, entry, moved[i].Id, {r.x1, r.y1},
                               {int16_t(PaneWidth(r)), int16_t(PaneHeight(r))}, moved[i].Source, index);
  }
  storage.SetModeEntryFocus(mode, entry, focus);
  storage.SaveModeEntry(mode, entry);
  tInterfaceGroupManager().OpenGroupFlutterSpecified(mode, entry, whole ? 0 : 1);
  return whole;
}
