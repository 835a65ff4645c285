/*
 * Shows one of several page windows under a strip of headers, and in a second class places that
 * strip among ordinary controls. Pages and TabExtents run in parallel, one entry per tab.
 * LayoutTabs measures the titles and must run before anything that reads header widths;
 * UpdateVisibleRange then chooses the headers that fit, HeaderOrigin places them and Draw paints
 * them. Keys go to the current page, except LEFT and RIGHT, which change tabs. In the second class
 * each arrow key press is first given a mode, which decides whether the strip or the controls
 * receive it.
 */
#include "windows/TabWindow.h"

#include <algorithm>

#include "graphics/Canvas.h"
#include "graphics/FontServices.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "windows/Control.h"

namespace {

constexpr int16_t kHeaderPadding = 12;  // a header's width beyond its title
constexpr int32_t kArrowSize = 7;
constexpr int32_t kArrowColourEntry = 0;
constexpr int32_t kFillAfterArrows = 6;
constexpr int32_t kPointLeft = 270;
constexpr int32_t kPointRight = 90;
enum eDirection : int32_t { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

}  // namespace

// --- tTabWindow --------------------------------------------------------------

tTabWindow::tTabWindow(const tWindowCreationRecord& record) : tWindow(record) {}

tTabWindow::tTabWindow(tWindow* parent, const tInt32Pair& resourceId, int16_t x, int16_t y, int16_t width,
                       int16_t height, bool centred, bool registerWindow)
    : tWindow(parent, resourceId, x, y, width, height, centred, registerWindow) {}

// A page that outlives this window must not keep a pointer to it, so Parent is cleared before the
// references go. A page that has another parent keeps it.
tTabWindow::~tTabWindow() {
  TabExtents.clear();
  // The group manager may hold a page a little longer than its tab window.
  for (tTabPage& page : Pages)
    if (page.Window && page.Window->Parent == this) page.Window->Parent = nullptr;
  Pages.clear();
}

tWindow* tTabWindow::Page(int32_t index) const {
  if (index < 0 || index >= PageCount()) return nullptr;
  return Pages[size_t(index)].Window.Get();
}

// The page moves down by the margin, and by the title height too if this window has a title:
// Margin 4 and TitleHeight 18 move Y from 10 to 32. Both vectors grow together so that one index
// serves both; the extent stays empty until LayoutTabs runs.
int32_t tTabWindow::AddTab(const tRef<tWindow>& page) {
  if (!page) return kWindowRefused;
  const int16_t shift =
      int16_t(Title.Length() == 0 ? WindowMetrics.Margin : WindowMetrics.Margin + WindowMetrics.TitleHeight);
  page->Y = int16_t(page->Y + shift);
  page->Bottom = int16_t(page->Bottom + shift);
  const int32_t result = tInterfaceGroupManager().AddWindowDirect(page, 1);
  if (result == kWindowTaken) {
    page->DrawingSuppressed = 1;
    Pages.push_back({page, 1});
    TabExtents.push_back({});
  }
  page->Parent = this;
  return result;
}

// Changes only the index, without painting. An unknown id keeps the current tab, and among equal
// ids the last one wins.
void tTabWindow::SelectTabById(int32_t windowId) {
  for (int32_t i = 0; i < PageCount(); ++i)
    if (Pages[size_t(i)].Window->ResourceId.Second == windowId) CurrentTab = i;
}

// An index without a page changes nothing. CurrentTab must be set before UpdateVisibleRange, which
// builds the strip around it. The paint flags set for the entered page hold for its own two
// redraws; RefreshCurrentPage then resets them and redraws this window.
void tTabWindow::SwitchToTab(int32_t index) {
  tWindow* entered = Page(index);
  if (!entered) return;
  if (tWindow* left = CurrentPage()) {
    left->Editing = 0;
    left->PaintVariant = 0;
  }
  CurrentTab = index;
  entered->Editing = 1;
  entered->Redraw();
  entered->PaintVariant = 1;
  entered->PaintFlags[0] = 0;
  entered->PaintFlags[3] = 1;
  entered->Redraw();
  entered->PreparePaint();
  UpdateVisibleRange();
  TabStripFlag = 0;
  RefreshCurrentPage();
}

void tTabWindow::RefreshCurrentPage() {
  if (tWindow* page = CurrentPage()) {
    page->PaintVariant = 0;
    page->PaintFlags[3] = 1;
    page->PaintFlags[0] = 1;
  }
  TabStripFlag = 0;
  tWindow::Redraw();
}

// The pages close before the window that holds them. Their references need no null check, since
// AddTab refuses a null page.
void tTabWindow::Close() {
  for (tTabPage& page : Pages) page.Window->Close();
  tWindow::Close();
}

void tTabWindow::OnUpKey(bool pressed) {
  if (tWindow* page = CurrentPage()) page->OnUpKey(pressed);
}
void tTabWindow::OnDownKey(bool pressed) {
  if (tWindow* page = CurrentPage()) page->OnDownKey(pressed);
}
// Answers true whatever the page answers, and also when there is no page.
bool tTabWindow::OnEnterKey(bool pressed) {
  if (tWindow* page = CurrentPage()) page->OnEnterKey(pressed);
  return true;
}
void tTabWindow::OnMenuKey(bool pressed) {
  if (tWindow* page = CurrentPage()) page->OnMenuKey(pressed);
}
void tTabWindow::OnZoomInKey(bool pressed) {
  if (tWindow* page = CurrentPage()) page->OnZoomInKey(pressed);
}
void tTabWindow::OnZoomOutKey(bool pressed) {
  if (tWindow* page = CurrentPage()) page->OnZoomOutKey(pressed);
}
void tTabWindow::OnBothZoomKeys(bool pressed) {
  if (tWindow* page = CurrentPage()) page->OnBothZoomKeys(pressed);
}
void tTabWindow::OnAuxKey(bool pressed) {
  if (tWindow* page = CurrentPage()) page->OnAuxKey(pressed);
}
void tTabWindow::OnPowerKey(bool pressed) {
  if (tWindow* page = CurrentPage()) page->OnPowerKey(pressed);
}

// Wraps around: with three tabs LEFT goes from 0 to 2. Releases are ignored.
void tTabWindow::OnLeftKey(bool pressed) {
  if (pressed && PageCount() > 0) SwitchToTab(CurrentTab > 0 ? CurrentTab - 1 : PageCount() - 1);
}

void tTabWindow::OnRightKey(bool pressed) {
  if (pressed && PageCount() > 0) SwitchToTab(CurrentTab + 1 < PageCount() ? CurrentTab + 1 : 0);
}

void tTabWindow::OnOptionsChanged() {
  for (tTabPage& page : Pages) page.Window->OnOptionsChanged();
}

void tTabWindow::OnOpen() {
  LayoutTabs();
  RefreshCurrentPage();
}

// Lays the headers end to end with one pixel between them: titles of 40 and 30 pixels give 0 to 52
// and 53 to 95. A title that cannot be measured counts as 0 wide. The visible range starts as all
// tabs, and UpdateVisibleRange narrows it.
void tTabWindow::LayoutTabs() {
  int16_t x = 0;
  for (int32_t i = 0; i < PageCount(); ++i) {
    tWindow& page = *Pages[size_t(i)].Window;
    tShortPair size;
    if (GetTextWidth(page.TitleFont, page.Title, false, size) != 0) size.first = 0;
    TabExtents[size_t(i)] = {x, int16_t(x + size.first + kHeaderPadding)};
    x = int16_t(x + size.first + kHeaderPadding + 1);
  }
  FirstVisibleTab = 0;
  LastVisibleTab = PageCount() - 1;
  UpdateVisibleRange();
  for (tTabPage& page : Pages) {
    page.Window->PaintVariant = 0;
    page.Window->PaintFlags[3] = 1;
  }
  // Has to follow the loop, which would otherwise reset the current page's PaintVariant.
  if (tWindow* page = CurrentPage()) {
    page->PaintVariant = 1;
    page->PaintFlags[0] = 0;
  }
  TabStripFlag = 0;
}

int16_t tTabWindow::HeaderWidth(int32_t tab) const {
  const tTabExtent& extent = TabExtents[size_t(tab)];
  return int16_t(extent.Right - extent.Left);
}

void tTabWindow::UpdateVisibleRange() {
  const int32_t count = PageCount();
  if (count == 0) return;
  tWindow* page = CurrentPage();
  const int32_t room = page ? page->Width : Width;
  // Widening the range to include CurrentTab makes a tab that was out of view the first or last
  // one, and that selects the case below.
  FirstVisibleTab = std::min(FirstVisibleTab, CurrentTab);
  LastVisibleTab = std::max(LastVisibleTab, CurrentTab);
  const int32_t arrows =
      (FirstVisibleTab > 0 ? kArrowRoom : 0) + (LastVisibleTab < count - 1 ? kArrowRoom : 0);
  // The last tab that fits when the strip starts at first.
  auto walkForward = [&](int32_t first) {
    int32_t sum = arrows;
    for (int32_t tab = first; tab < count; ++tab) {
      sum += HeaderWidth(tab);
      // A header that would exactly fill the room no longer fits. Five headers of 52 in a room of
      // 200, starting at tab 0 without arrows, reach 208 at the fourth, so tabs 0 to 2 show.
      if (sum >= room) {
        LastVisibleTab = tab - 1;
        return;
      }
    }
    LastVisibleTab = count - 1;
  };
  if (CurrentTab == FirstVisibleTab) {
    walkForward(FirstVisibleTab);
  } else if (CurrentTab == LastVisibleTab) {
    int32_t sum = arrows, first = 0;
    // The current tab stays at the right end, and the walk goes back to find the first tab that
    // still fits before it.
    for (int32_t tab = LastVisibleTab; tab >= 0; --tab) {
      sum += HeaderWidth(tab);
      if (sum >= room) {
        first = tab + 1;
        break;
      }
    }
    FirstVisibleTab = first;
  } else {
    // The current tab lies inside the range: either all tabs fit, or the strip restarts at the
    // current one.
    int32_t total = arrows;
    for (int32_t tab = 0; tab < count; ++tab) total += HeaderWidth(tab);
    if (total < Width) {
      FirstVisibleTab = 0;
      LastVisibleTab = count - 1;
    } else {
      FirstVisibleTab = CurrentTab;
      walkForward(CurrentTab);
    }
  }
  LastVisibleTab = std::min(LastVisibleTab, count - 1);
  FirstVisibleTab = std::max(FirstVisibleTab, 0);
  FirstVisibleTab = std::min(FirstVisibleTab, LastVisibleTab);
}

// With all tabs in view the strip is centred: Width 240 and a total of 100 give 70. With tabs
// hidden only on the right it starts at 1. With tabs hidden only on the left it ends 3 pixels
// short of the page's width, and with both sides hidden it is centred on the page. Hidden tabs on
// the left also keep it at least kArrowRoom from the edge, where the left arrow goes.
int16_t tTabWindow::HeaderOrigin() const {
  const int32_t count = PageCount();
  if (count == 0) return 0;
  int32_t total = 0;
  for (int32_t tab = FirstVisibleTab; tab <= LastVisibleTab; ++tab) total += HeaderWidth(tab) + 1;
  const bool hiddenLeft = FirstVisibleTab > 0, hiddenRight = LastVisibleTab < count - 1;
  tWindow* page = CurrentPage();
  const int32_t pageWidth = page ? page->Width : Width;
  int32_t x0 = 0;
  if (hiddenLeft) x0 = LastVisibleTab == count - 1 ? pageWidth - total - 3 : (pageWidth - total) / 2;
  if (x0 == 0) x0 = hiddenRight && !hiddenLeft ? 1 : Width / 2 - total / 2;
  if (hiddenLeft) x0 = std::max<int32_t>(x0, kArrowRoom);
  return int16_t(x0);
}

void tTabWindow::Draw() {
  tWindow::Draw();
  tWindow* current = CurrentPage();
  if (!current || !Graphics) return;
  const bool several = PageCount() > 1;
  const int16_t x0 = HeaderOrigin();
  int16_t x = x0, currentX = x0;
  for (int32_t tab = FirstVisibleTab; tab <= LastVisibleTab; ++tab) {
    const int16_t width = int16_t(HeaderWidth(tab) + 1);
    if (tab == CurrentTab)
      currentX = x;
    else
      Page(tab)->DrawFrame(true, 1, -1, 0, several, x, width, false);
    x = int16_t(x + width);
  }
  // The current header is drawn after the others and cut at the window's width: Width 200 and
  // currentX 180 leave 20 of a 53 pixel header.
  const int16_t currentWidth =
      int16_t(std::min<int32_t>(HeaderWidth(CurrentTab) + 1, std::max<int32_t>(Width - currentX, 0)));
  current->DrawRegion(true, 1, -1, 0, several, currentX, currentWidth, true);

  tPackageGraphics& g = *Graphics;
  g.SetClipRect({X, Y, Right, Bottom});
  const bool hiddenLeft = FirstVisibleTab > 0, hiddenRight = LastVisibleTab < PageCount() - 1;
  if (hiddenLeft || hiddenRight) {
    g.SaveState();
    g.SetColourDirect(kSlotFill, kArrowColourEntry);
    g.SetColourDirect(kSlotDraw, kArrowColourEntry);
    if (hiddenLeft) DrawArrowHead(current->X + x0 - 9, current->Y + 7, kPointLeft);
    if (hiddenRight) DrawArrowHead(current->X + x + 7, current->Y + 7, kPointRight);
    g.RestoreState();
  }
  // Set after RestoreState, so this fill colour is still in force when Draw returns.
  g.SetColour(kSlotFill, kFillAfterArrows);
}

void tTabWindow::DrawArrowHead(int32_t x, int32_t y, int32_t angle) {
  // Two halves, each filled and then outlined, pointing up before the
  // rotation about the tip's centre.
  const int32_t half = kArrowSize / 2 + 1;
  const uint32_t centre = PackPoint(x, y);
  // Offsets from the centre. With half at 4 the tip is at (0, -4), the corners at (4, 4) and (-4,
  // 4), and (0, 2) forms the notch both halves share.
  const uint32_t halves[2][3] = {{PackPoint(0, -half), PackPoint(half, half), PackPoint(0, half / 2)},
                                 {PackPoint(0, half / 2), PackPoint(-half, half), PackPoint(0, -half)}};
  for (const auto& points : halves)
    for (int32_t style : {5, 3})
      Graphics->DrawTriangle(points[0], points[1], points[2], angle, style, 1, centre);
}

// The qualified calls bypass virtual dispatch. A plain OnUpKey would reach the override in
// tTabWinWithControls, which goes through ArrowKey back to here without end.
void tTabWindow::TabArrowKey(int32_t direction, bool pressed) {
  switch (direction) {
    case kUp: tTabWindow::OnUpKey(pressed); break;
    case kDown: tTabWindow::OnDownKey(pressed); break;
    case kLeft: tTabWindow::OnLeftKey(pressed); break;
    default: tTabWindow::OnRightKey(pressed); break;
  }
}

// --- tTabWinWithControls -----------------------------------------------------

tTabWinWithControls::tTabWinWithControls(const tWindowCreationRecord& record, int16_t stripIndex)
    : tTabWindow(record), StripIndex(stripIndex) {
  DrawingSuppressed = 1;
}

// The control at StripIndex only holds the strip's place in the navigation table, so it is hidden.
// If it is the first control, the window opens with the strip focused and no control in focus.
void tTabWinWithControls::OnOpen() {
  if (Controls && StripIndex >= 0 && StripIndex < ControlCount && Controls[StripIndex])
    Controls[StripIndex]->SetVisible(false);
  StripFocused = 0;
  PaintFlags[3] = 1;
  PaintFlags[0] = 1;
  PaintVariant = 0;
  if (StripIndex == 0) {
    tTabWindow::OnOpen();
    Focus = -1;
    StripFocused = 1;
  } else {
    LayoutTabs();
  }
}

void tTabWinWithControls::Draw() {
  DrawFrame(true, 1, -1, 0, false, 0, 0, false);
  tTabWindow::Draw();
  DrawControls(false, StripFocused ? 0 : PaintFlags[0]);
}

void tTabWinWithControls::Close() { tTabWindow::Close(); }

void tTabWinWithControls::OnOptionsChanged() {
  if (StripFocused) tTabWindow::OnOptionsChanged();
}

void tTabWinWithControls::OnPagesKey(bool pressed) {
  if (StripFocused) tWindow::OnPagesKey(pressed);
}

bool tTabWinWithControls::OnEnterKey(bool pressed) {
  return StripFocused ? tTabWindow::OnEnterKey(pressed) : tWindow::OnEnterKey(pressed);
}

void tTabWinWithControls::OnUpKey(bool pressed) { ArrowKey(kUp, pressed); }
void tTabWinWithControls::OnDownKey(bool pressed) { ArrowKey(kDown, pressed); }
void tTabWinWithControls::OnLeftKey(bool pressed) { ArrowKey(kLeft, pressed); }
void tTabWinWithControls::OnRightKey(bool pressed) { ArrowKey(kRight, pressed); }

// Answers -1 without a table or a valid Focus, as after opening with the strip focused.
int16_t tTabWinWithControls::Neighbour(int32_t direction) const {
  if (!Navigation || Focus < 0 || Focus >= ControlCount) return -1;
  return Navigation[Focus][direction];
}

// True when the page cannot move its focus that way: it has no table or no valid focus, or the
// entry is negative or points back to the same control.
bool tTabWinWithControls::PageEdge(int32_t direction) const {
  const tWindow* page = CurrentPage();
  if (!page || !page->Navigation || page->Focus < 0 || page->Focus >= page->ControlCount) return true;
  const int16_t next = page->Navigation[page->Focus][direction];
  return next == page->Focus || next < 0;
}

// Off the strip, a key enters it when the navigation table leads to StripIndex, except UP while
// editing. EntryDirection keeps the key used, and only the opposite key can leave again: a strip
// entered with RIGHT is left with LEFT.
int32_t tTabWinWithControls::ChooseMode(int32_t direction) {
  static constexpr int32_t kEntryOf[4] = {kFromUp, kFromDown, kFromLeft, kFromRight};
  if (!StripFocused) {
    if (Neighbour(direction) != StripIndex || (direction == kUp && Editing)) return kIdle;
    EntryDirection = kEntryOf[direction];
    return kEnterStrip;
  }
  const tWindow* page = CurrentPage();
  const bool pageEditing = page && page->Editing;
  switch (direction) {
    case kUp: return TabStripFlag && EntryDirection == kFromDown ? kLeaveStrip : kTabOperation;
    case kDown:
      return EntryDirection == kFromUp && !TabStripFlag && PageEdge(kDown) && !pageEditing ? kLeaveStrip
                                                                                           : kTabOperation;
    case kLeft:
    case kRight: {
      const bool left = direction == kLeft;
      if (EntryDirection != (left ? kFromRight : kFromLeft) || pageEditing) return kTabOperation;
      // With TabStripFlag set the end of the strip decides, tab 0 for LEFT and tab 3 of four for
      // RIGHT; otherwise the page's own focus must be at its edge.
      if (TabStripFlag) return CurrentTab == (left ? 0 : PageCount() - 1) ? kLeaveStrip : kTabOperation;
      return PageEdge(direction) ? kLeaveStrip : kTabOperation;
    }
    default: return kIdle;
  }
}

// A mode other than kIdle is chosen on the first press and kept until the release, so repeats and
// the release follow it even after the focus has changed. The release of a key that entered the
// strip therefore does not reach the page. The mode is copied before the release clears it.
void tTabWinWithControls::ArrowKey(int32_t direction, bool pressed) {
  if (pressed && KeyMode == kIdle) KeyMode = ChooseMode(direction);
  const int32_t mode = KeyMode;
  if (!pressed) KeyMode = kIdle;
  switch (mode) {
    case kEnterStrip:
      if (pressed) EnterStrip();
      break;
    case kLeaveStrip:
      if (pressed) LeaveStrip(direction);
      break;
    case kTabOperation: TabArrowKey(direction, pressed); break;
    default:
      // Calls tWindow directly, because the handlers of tTabWindow would send the key to the page
      // instead of this window's controls.
      switch (direction) {
        case kUp: tWindow::OnUpKey(pressed); break;
        case kDown: tWindow::OnDownKey(pressed); break;
        case kLeft: tWindow::OnLeftKey(pressed); break;
        default: tWindow::OnRightKey(pressed); break;
      }
      break;
  }
}

// Focus keeps its value here, so leaving the strip returns to the control it was entered from.
void tTabWinWithControls::EnterStrip() {
  PaintVariant = 1;
  PaintFlags[0] = 0;
  StripFocused = 1;
  Redraw();
}

void tTabWinWithControls::LeaveStrip(int32_t direction) {
  if (tWindow* page = CurrentPage()) {
    page->PaintVariant = 0;
    page->PaintFlags[3] = 1;
    page->Redraw();
  }
  TabStripFlag = 0;
  PaintVariant = 0;
  PaintFlags[0] = 1;
  if (tWindow* page = CurrentPage()) page->PaintFlags[0] = 0;
  StripFocused = 0;
  // A window opened with the strip focused has no control focused yet: the
  // strip's neighbour on the side the key points to takes the focus.
  if ((Focus < 0 || Focus == StripIndex) && Navigation && StripIndex >= 0 && StripIndex < ControlCount) {
    const int16_t next = Navigation[StripIndex][direction];
    // Without a usable neighbour on that side, Focus stays as it was.
    if (next >= 0 && next != StripIndex) FocusControl(next);
  }
  Redraw();
}
