// The sonar chart page's drawing, in its least form: the window's frame,
// each pane's chart layer from the engine, the cursor, the notice of a
// chart that stands still and the data boxes. The scale, the zoom bar, the
// depth band, the amplitude strip, the temperature graph, the scroll bar
// and the captions come with the page's full drawing.

#include <algorithm>

#include "events/PackageEventGenerator.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "kernel/Time.h"
#include "sonarpages/SonarPageMath.h"
#include "sonarpages/WndSonarSonar.h"

namespace {

constexpr uint32_t kScaleUpdateMs = 2000;
constexpr int32_t kPaneFill = 28;
constexpr int32_t kPaneEdge = 3;
constexpr int32_t kDividerColour = 3;
constexpr int32_t kCursorColour = 40;
constexpr int32_t kCursorSecondColour = 39;
constexpr uint32_t kCursorDashes = 0x0F0F0F0F;
constexpr int32_t kCursorDashLength = 32;
constexpr int32_t kLabelOutline = 205;
constexpr int32_t kLabelText = 204;
constexpr int32_t kLabelFont = 16;
constexpr int32_t kOutlineSlot = 2;
constexpr int32_t kStoppedNoticePhrase = 416;
// A cursor this close to a pane's edge scrolls the views by the pending
// count.
constexpr int32_t kScrollEdgeColumns = 15;
constexpr int32_t kPlainPageMode = 3;
constexpr int32_t kPlainPageKind = 5;

}  // namespace

void tWndSonarSonar::Draw() {
  if (!Graphics) return;
  tPackageGraphics& g = *Graphics;
  // 1.
  const uint32_t now = GetMilliseconds();
  if (int32_t(now - NextScaleUpdate) >= 0) {
    NextScaleUpdate = now + kScaleUpdateMs;
    UpdateDepthScale();
  }
  // 2.
  if (ViewsPending && DrawnOnce && !ChartReady) CreateChartViews();
  // 3: the focused page tells the page menus its kind.
  if (PaintFlags[0] != 0)
    tPackageEventGenerator::SetCurrentSonarSlot(PageKind);
  else
    ExitCount = 0;
  // 4, 5.
  UpdateDepthValues();
  DrawFrame(false, 1, -1, 0, false, 0, 0, ModeEntryWindow);
  // 6, 7.
  const int32_t e = GetEffectiveZoomLevel();
  if (Range.AutoRange) FollowBottom(e);
  // 9.
  ++DrawCount;
  // 10: the panes; on two-pane windows the right pane first.
  const int32_t x1 = X, y1 = Y, w = Width, h = Height;
  if (IsTwoPane()) {
    const int32_t q = w / 2 - 4;
    const int32_t rightX = x1 + 3 + q + 1;
    const int32_t rightLevel = IsSplitZoom() ? 0 : e;
    DrawPane(rightX, y1 + 2, w - q - 8, h - 5, rightLevel, 1);
    DrawPane(x1 + 3, y1 + 2, q, h - 5, e, 0);
    g.SetClipRect({X, Y, Right, Bottom});
    g.SetColour(kSlotDraw, kDividerColour);
    g.DrawVerticalLineClipped(rightX - 1, y1 + 2, y1 + 2 + h - 5);
  } else {
    DrawPane(x1 + 3, y1 + 2, w - 6, h - 5, e, 0);
  }
  // The data boxes of the page where the mode's layout puts the focus.
  if (ModeEntryWindow && DataBoxes && !(ModeIndex == kPlainPageMode && ModeKind == kPlainPageKind)) {
    DataBoxes->Area = kWholeScreenArea;
    g.SetClipRect(kWholeScreenArea);
    DrawDataOverlays(*DataBoxes, 1, Overlay);
  }
  g.SetClipRect({X, Y, Right, Bottom});
  // 14.
  DrawnOnce = true;
}

void tWndSonarSonar::DrawPane(int32_t x, int32_t y, int32_t w, int32_t h, int32_t level, int32_t pane) {
  tPackageGraphics& g = *Graphics;
  if (w <= 4 || h <= 4) return;
  // 1.
  g.SetClipRect({int16_t(x), int16_t(y), int16_t(x + w - 1), int16_t(y + h - 1)});
  g.SetColour(kSlotFill, kPaneFill);
  g.DrawBox(x, y, x + w - 1, y + h - 1, 0);
  g.SetColour(kSlotDraw, kPaneEdge);
  g.DrawHorizontalLineClipped(x - 1, x + w, y - 1);
  if (ChartReady) {
    // 8..10.
    const int32_t chartWidth = w - 5;
    ChartWidths[pane] = int16_t(chartWidth);
    level = std::clamp(level, 0, kSonarZoomLevels - 1);
    const int32_t o = View.ZoomOffsets[level];
    int32_t z = h - 4, top = 2;
    if (o < 0) {
      top = 2 - o;
      z += o;
    }
    const double levelRows = double(ViewRows) * double(1 << level);
    const float tz = float(o * double(Span) / levelRows + TopValue);
    const float sz = Span / float(1 << level);
    const float f = DepthFactor();
    tResourceID target;
    g.GetTarget(target);
    // The engine works in feet, the page in the user's unit.
    engine_->DrawChartLayer(target, {int16_t(x + 2), int16_t(y + top)}, {int16_t(chartWidth), int16_t(z)},
                            Views[pane], tz / f, (tz + sz) / f);
    // 14: the scroll position tells the keys whether older or newer
    // columns are there.
    if (View.CursorMode && RangeFlag) {
      const int32_t state = engine_->ScrollState(Views[pane]);
      if (pane == 0) ScrollState = int16_t(state);
    } else {
      engine_->SetViewFlag(GetSonarViewIndex(), 0);
    }
    // 15.
    if (View.CursorMode && !PageOptions.FullRangeOnly) DrawCursor(pane, x, y, w, h, chartWidth);
  }
  if (!RangeFlag && !(ModeIndex == kPlainPageMode && ModeKind == kPlainPageKind)) {
    g.SetColour(kOutlineSlot, kLabelOutline);
    g.SetColour(kSlotText, kLabelText);
    g.SelectFont(kLabelFont);
    g.DrawText(x + w / 2, y + h - 6, PhraseText(kStoppedNoticePhrase),
               kTextOutline | kTextBottomAlign | kTextCentre, 0);
  }
}

void tWndSonarSonar::DrawCursor(int32_t pane, int32_t x, int32_t y, int32_t w, int32_t h,
                                int32_t chartWidth) {
  tPackageGraphics& g = *Graphics;
  View.CursorColumn = std::clamp<int32_t>(View.CursorColumn, 0, std::max(0, chartWidth - 1));
  HighestCursorColumn = std::min(HighestCursorColumn, std::max(0, chartWidth - 1));
  const int32_t cx = x + 2 + chartWidth - View.CursorColumn;
  const bool scrollBack = View.CursorColumn > chartWidth - kScrollEdgeColumns && View.PendingScroll > 0;
  const bool scrollForward = View.CursorColumn < kScrollEdgeColumns && View.PendingScroll < 0;
  if (pane == 0 && (scrollBack || scrollForward)) {
    engine_->ScrollChartView(Views[0], View.PendingScroll);
    if (IsTwoPane()) engine_->ScrollChartView(Views[1], View.PendingScroll);
  }
  if (pane == 0) View.PendingScroll = 0;
  const int32_t row = std::clamp<int32_t>(y + 4 + View.CursorRow, y + 2, y + h - 3);
  g.SaveState();
  g.SetColour(kSlotDraw, kCursorColour);
  g.SetColour(kSlotDashGap, kCursorSecondColour);
  g.SetLineStyle(kCursorDashes, kCursorDashLength);
  for (int32_t dx : {0, -1}) g.DrawLine(cx + dx, y + 2, cx + dx, y + h - 3, 0, true);
  g.DrawLine(x + 2, row, x + 2 + chartWidth - 1, row, 0, true);
  g.DrawLine(x + 2, row - 1, x + 2 + chartWidth - 1, row - 1, 0, true);
  g.RestoreState();
  (void)w;
}
