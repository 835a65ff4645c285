// The sonar chart page's drawing: the window's frame, the panes of its
// window id (each the engine's chart layer with the decorations of
// SonarPageDecorations.cpp around it), the cursor, the tuning texts, the
// level gauge, the status icon and the data boxes.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "device/ModelTable.h"
#include "diagnostics/PackageTests.h"
#include "events/PackageEventGenerator.h"
#include "format/Gauges.h"
#include "graphics/Canvas.h"
#include "graphics/FontServices.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "kernel/Time.h"
#include "sonar/SonarDiagnostics.h"
#include "sonarpages/SonarPageMath.h"
#include "sonarpages/SonarPageScale.h"
#include "sonarpages/WndSonarSonar.h"
#include "windows/DefaultMenus.h"

namespace {

constexpr uint32_t kScaleUpdateMs = 2000;
// Panes at least this wide (of 794 on the whole screen) take the large scale
// font; the halves of a split page and the narrower tiles keep the smaller.
constexpr int32_t kLargeScalePaneWidth = 400;
constexpr int32_t kPaneFill = 28;
constexpr int32_t kPaneEdge = 3;
constexpr int32_t kDividerColour = 3;
constexpr int32_t kCursorColour = 40;
constexpr int32_t kCursorSecondColour = 39;
constexpr uint32_t kCursorDashes = 0x0F0F0F0F;
constexpr int32_t kCursorDashLength = 32;
// A cursor this close to a pane's edge scrolls the views by the pending
// count.
constexpr int32_t kScrollEdgeColumns = 15;
constexpr int32_t kPlainPageMode = 3;
constexpr int32_t kPlainPageKind = 5;

// The tuning texts: a line per value of the sonar's view kinds 0 and 1,
// from their diagnostic blocks or their noise figures.
constexpr int32_t kTuningFont = 14;
constexpr int32_t kTuningText = 204;
constexpr int32_t kTuningOutline = 205;
constexpr int32_t kTuningOutlineSlot = 2;
// Says where a line's two values come from. kFromBlock reads the entry from the diagnostic block
// of either view kind, kNoiseAverage and kMaxNoise read the noise figures instead, and kFirstOnly
// shows view kind 0 alone.
enum eTuningSource { kFromBlock, kNoiseAverage, kMaxNoise, kFirstOnly };
struct tTuningLine {
  // A screen row: DrawTuningTexts adds the window's X to the column but no Y to this.
  int16_t Y;
  const char* Name;
  eTuningSource Source;
  // For the noise lines the entry only decides whether decimals are shown; the values do not come
  // from the block.
  int32_t Entry;
};
constexpr tTuningLine kTuningLines[] = {
    {80, "BLen = ", kFromBlock, kDiagnosticBurstLength},
    {95, "RcvInt = ", kFromBlock, kDiagnosticReceiveInterval},
    {110, "CCor = ", kFromBlock, kDiagnosticCorrelation},
    {125, "ChartDisc = ", kFromBlock, kDiagnosticChartDisc},
    {140, "NoiseDisc = ", kFromBlock, kDiagnosticNoiseDisc},
    {155, "ChartLine = ", kFromBlock, kDiagnosticChartLine},
    {170, "DigLine = ", kFromBlock, kDiagnosticDigitalLine},
    {215, "NoiseAverage = ", kNoiseAverage, kDiagnosticNoiseAverage},
    {230, "RS = ", kFromBlock, kDiagnosticRS},
    {245, "SB = ", kFromBlock, kDiagnosticSB},
    {275, "Solutions = ", kFromBlock, kDiagnosticSolutions},
    {290, "DigitalLL = ", kFromBlock, kDiagnosticDigitalLowerLimit},
    {305, "LastValidDepth = ", kFromBlock, kDiagnosticLastValidDepth},
    {320, "Confidence = ", kFromBlock, kDiagnosticConfidence},
    {335, "MaxNoiseValue = ", kMaxNoise, kDiagnosticMaxNoise},
    {350, "NoiseWindowLength = ", kFromBlock, kDiagnosticNoiseWindow},
    {365, "NoisePercent = ", kFirstOnly, kDiagnosticNoisePercent},
};

// Gives two decimals or the nearest whole number: 3.456 becomes "3.46" or "3". A text too long for
// the buffer is cut at 31 characters.
tString TuningValue(float value, bool fraction) {
  char text[32];
  if (fraction)
    std::snprintf(text, sizeof text, "%.2f", double(value));
  else
    std::snprintf(text, sizeof text, "%ld", std::lround(double(value)));
  return tString(text);
}

}  // namespace

// Brings the depth scale, chart views and depth values up to date first, since the panes read
// them, then draws the frame, the panes and what lies over them. Later parts cover earlier ones,
// so the order is also the stacking. Without a graphics object nothing happens, not even the
// updates.
void tWndSonarSonar::Draw() {
  if (!Graphics) return;
  tPackageGraphics& g = *Graphics;
  // 1.
  const uint32_t now = GetMilliseconds();
  // The difference is compared as a signed number, so the test still holds when the millisecond
  // counter wraps. With the update due at 0xFFFFFF00 and the counter at 0x00000100, the difference
  // is 512 and the update runs.
  if (int32_t(now - NextScaleUpdate) >= 0) {
    NextScaleUpdate = now + kScaleUpdateMs;
    UpdateDepthScale();
  }
  // 2: also in the first draw, so that the first frame holds the chart
  // (made only after it, the page showed an empty pane until its next draw,
  // up to a second later).
  if (ViewsPending && !ChartReady) MakeChartViews();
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
  // 8.
  const bool frequencyCaption = tUnitTraits::OfProduct().ColourClass > 1 &&
                                !(ModeIndex == kPlainPageMode && ModeKind == kPlainPageKind);
  // A page limited to the full range shows the depth band whatever option 6 says.
  const bool band = PageOptions.FullRangeOnly || PageOptions.Get(6);
  const bool strip = PageOptions.AmplitudeStrip;
  const bool zoomBar = PageOptions.Get(5);
  const tSonarViewKinds kinds = SonarViewKinds(ChannelsInUse.PrimaryChannel, ChannelsInUse.SecondaryChannel);
  // 10: the panes; on two-pane windows the right pane first.
  const int32_t x1 = X, y1 = Y, w = Width, h = Height;
  tSonarPaneDrawing pane;
  pane.FrequencyCaption = frequencyCaption;
  pane.ViewKind = kinds.First;
  pane.Channel = ChannelsInUse.PrimaryChannel;
  if (IsTwoPane()) {
    // At a width of 800 both panes are 396 wide: the left from x1 + 3 to x1 + 398, the right from
    // x1 + 400, with the divider in the column between them. An odd width gives its spare column
    // to the right pane.
    const int32_t q = w / 2 - 4;
    const int32_t rightX = x1 + 3 + q + 1;
    const bool dual = WindowId() == 1004;
    tSonarPaneDrawing right = pane;
    // In split zoom the right pane shows the full range while the left one shows the effective
    // level.
    right.Level = IsSplitZoom() ? 0 : e;
    right.Strip = strip;
    right.ZoomBar = zoomBar;
    right.Band = band;
    right.ZoomCaption = !dual;
    right.Index = 1;
    right.SecondLargeFont = dual;
    // The right pane has to come first. Drawing the left pane's cursor may scroll both views, and
    // by then both charts are drawn, so the two panes show the same scroll position within a
    // frame.
    DrawPane(rightX, y1 + 2, w - q - 8, h - 5, right);
    tSonarPaneDrawing left = pane;
    left.Level = e;
    left.Strip = dual && strip;
    left.LargeFont = true;
    left.FrequencyCaption = dual && frequencyCaption;
    left.SecondLargeFont = dual;
    // With two channels the left pane shows the secondary one and the right pane the primary.
    if (dual) {
      left.ViewKind = kinds.Second;
      left.Channel = ChannelsInUse.SecondaryChannel;
    }
    DrawPane(x1 + 3, y1 + 2, q, h - 5, left);
    g.SetClipRect({X, Y, Right, Bottom});
    g.SetColour(kSlotDraw, kDividerColour);
    g.DrawVerticalLineClipped(rightX - 1, y1 + 2, y1 + 2 + h - 5);
  } else {
    pane.Level = e;
    pane.Strip = strip;
    pane.LargeFont = WindowId() == 1000 || WindowId() == 1008;
    pane.ZoomBar = zoomBar;
    pane.Band = band;
    DrawPane(x1 + 3, y1 + 2, w - 6, h - 5, pane);
  }
  g.SetClipRect({X, Y, Right, Bottom});
  // 11.
  if (engine_->ReadTestOptions().Bytes[kSonarTestShowParameters] != 0) DrawTuningTexts();
  // 12: the level gauge of the test set-up.
  if (Setup == 8 && !(ModeIndex == kPlainPageMode && (ModeKind == 5 || ModeKind == 6))) {
    int32_t voltage = 0;
    uint8_t flag = 0;
    tPackageTests::GetStatusPair(voltage, flag);
    DrawLevelGauge(g, voltage, {int16_t(x1 + 10), int16_t(Bottom - 60)},
                   {int16_t(x1 + 170), int16_t(Bottom - 30)});
  }
  // 13.
  if (ProductHasChart()) DrawStatusIcon();
  // The data boxes of the page where the mode's layout puts the focus.
  if (ModeEntryWindow && DataBoxes && !(ModeIndex == kPlainPageMode && ModeKind == kPlainPageKind)) {
    DataBoxes->Area = kWholeScreenArea;
    // The data boxes are laid out on the whole screen, so the window's clip is opened for them and
    // set again afterwards.
    g.SetClipRect(kWholeScreenArea);
    DrawDataOverlays(*DataBoxes, 1, Overlay);
  }
  g.SetClipRect({X, Y, Right, Bottom});
  // 14.
  DrawnOnce = true;
}

// Reads the values of both view kinds before drawing, then writes one line per table entry as "RS
// = 12,15", view kind 0 before view kind 1.
void tWndSonarSonar::DrawTuningTexts() {
  tPackageGraphics& g = *Graphics;
  float blocks[2][kSonarDiagnosticValues];
  tSonarNoiseFigures noise[2];
  for (int32_t kind = 0; kind < 2; ++kind) {
    GetSonarDiagnosticBlock(kind, blocks[kind]);
    noise[kind] = GetSonarNoiseFigures(kind);
  }
  g.SaveState();
  g.SelectFont(kTuningFont);
  g.SetColour(kTuningOutlineSlot, kTuningOutline);
  g.SetColour(kSlotText, kTuningText);
  for (const tTuningLine& line : kTuningLines) {
    const bool fraction = IsSonarDiagnosticFraction(line.Entry);
    tString text(line.Name);
    if (line.Source == kFirstOnly) {
      text = text + TuningValue(blocks[0][line.Entry], fraction);
    } else {
      float values[2];
      for (int32_t kind = 0; kind < 2; ++kind)
        values[kind] = line.Source == kNoiseAverage ? noise[kind].Average
                       : line.Source == kMaxNoise   ? float(noise[kind].MaxNoise)
                                                    : blocks[kind][line.Entry];
      text = text + TuningValue(values[0], fraction) + tString(",") + TuningValue(values[1], fraction);
    }
    g.DrawText(X + 10, line.Y, text, kTextOutline, 0);
  }
  g.RestoreState();
}

// Lays the pane out from right to left: depth band, zoom bar, amplitude strip, depth scale, and
// the chart in what remains. The variable right is the next free column throughout, so the order
// of these steps decides where things stand.
void tWndSonarSonar::DrawPane(int32_t x, int32_t y, int32_t w, int32_t h, const tSonarPaneDrawing& p) {
  tPackageGraphics& g = *Graphics;
  // Smaller panes have no room inside the borders, and the sizes computed below would reach zero
  // or less.
  if (w <= 4 || h <= 4) return;
  const tRect rect{int16_t(x), int16_t(y), int16_t(x + w - 1), int16_t(y + h - 1)};
  // 1.
  g.SetClipRect(rect);
  g.SetColour(kSlotFill, kPaneFill);
  g.DrawBox(x, y, x + w - 1, y + h - 1, 0);
  g.DrawHorizontalLineClipped(x + 2, x + w - 3, y + 2);
  g.SetColour(kSlotDraw, kPaneEdge);
  g.DrawHorizontalLineClipped(x - 1, x + w, y - 1);
  // 2, 3.
  const int32_t level = std::clamp(p.Level, 0, kSonarZoomLevels - 1);
  const tSonarPaneBars bars = SonarPaneBars(w, p.ZoomBar, p.Band);
  int32_t right = x + w - 3;
  if (bars.DepthBand) right = DrawDepthBand(rect, right, level);
  if (bars.ZoomBar) right = DrawZoomBar(rect, right, level);
  if (bars.DepthBand || bars.ZoomBar) {
    g.SetColour(kSlotDraw, 4);
    g.DrawVerticalLineClipped(right, y + 2, y + h - 3);
    --right;
  }
  // 4.
  // The large digits are for a pane of the screen's whole width: in a
  // narrower pane they would cover much of the echo beside the scale.
  const bool large = (p.LargeFont || p.SecondLargeFont) && level == 0 && w >= kLargeScalePaneWidth;
  const int32_t font = large ? 18 : 16;
  tShortPair bottomSize{}, zeroSize{};
  GetTextWidth(font, DepthScaleBottomText(float(std::lround(BottomValue))), true, bottomSize);
  GetTextWidth(16, tString("0.0"), true, zeroSize);
  // Puts the scale's line at the middle of the widest label, 5 columns from the free edge. With
  // right at 790 and a label 41 wide, m is 790 - 20 - 5 = 765. The width of "0.0" is the least
  // used, so short bottom labels do not push the scale to the edge.
  int32_t m = right - ((std::max(bottomSize.first, zeroSize.first) - 1) >> 1) - 5;
  // 5, 6.
  int32_t n = w >= 400 ? 58 : 38;
  int32_t stripX = 0;
  if (p.Strip) {
    right -= n;
    stripX = right;
    if (m > right - 2) {
      // The strip takes the space at the right and the scale moves to its left side. With right at
      // 790 and a strip of 58, the strip starts at 732 and m goes from 765 to 730.
      m = right - 2;
    } else {
      // Wide labels can put m further left than the strip needs. The strip then grows to meet the
      // scale and keeps its right end: with right now 732 and m 700, it starts at 702 and is 58 +
      // 30 = 88 wide, up to 790 as before.
      stripX = m + 2;
      n += right - m - 2;
    }
  }
  // 7.
  if (!ChartReady) {
    DrawPaneLabels(rect, p.FrequencyCaption, p.Channel, m, level, p.ZoomCaption);
    g.SetClipRect({X, Y, Right, Bottom});
    return;
  }
  // 8, 9, 10.
  const int32_t chartWidth = p.Strip ? m - x - 3 : w - 5;
  ChartWidths[p.Index] = int16_t(chartWidth);
  const int32_t o = View.ZoomOffsets[level];
  int32_t z = h - 4, top = 2;
  if (o < 0) {
    // A negative offset moves the chart down and shortens it by the same number of rows: at -20 it
    // starts at row 22 and is h - 24 high.
    top = 2 - o;
    z += o;
  }
  const float tz = LevelTop(level), sz = LevelSpan(level);
  const float f = DepthFactor();
  tResourceID target;
  g.GetTarget(target);
  // The engine works in feet, the page in the user's unit.
  engine_->DrawChartLayer(target, {int16_t(x + 2), int16_t(y + top)}, {int16_t(chartWidth), int16_t(z)},
                          Views[p.Index], tz / f, (tz + sz) / f);
  g.SetClipRect(rect);
  // 11, 12, 13.
  if (p.Strip) DrawAmplitudeStrip(rect, stripX, n, level, p.ViewKind, p.Channel);
  // Comes after the strip, because the labels are centred on m and their right halves reach over
  // it.
  DrawDepthScale(rect, m, level, font);
  if (PageOptions.TemperatureGraph) DrawTemperatureGraph(rect, chartWidth, p.Index);
  // 14.
  if (View.CursorMode && RangeFlag)
    DrawScrollBar(rect, p.Index, chartWidth);
  else
    engine_->SetViewFlag(GetSonarViewIndex(), 0);
  // 15.
  DrawPaneLabels(rect, p.FrequencyCaption, p.Channel, m, level, p.ZoomCaption);
  if (View.CursorMode && !PageOptions.FullRangeOnly) {
    const int32_t cursorX = DrawCursor(p.Index, x, y, w, h, chartWidth);
    // On two-pane windows the information box appears in the right pane alone; the cursor lines
    // and the depth box are drawn in both.
    if (p.Index == 1 || !IsTwoPane()) DrawCursorInfoBox(rect, p.Index, cursorX);
    DrawCursorDepth(rect, x + 2, cursorX, w - 4, level);
  }
  g.SetClipRect({X, Y, Right, Bottom});
}

// Draws the vertical cursor line and returns its screen column for the two boxes. It also applies
// the pending scroll, after the pane's chart is drawn, so the new position shows in the next draw.
int32_t tWndSonarSonar::DrawCursor(int32_t pane, int32_t x, int32_t y, int32_t w, int32_t h,
                                   int32_t chartWidth) {
  tPackageGraphics& g = *Graphics;
  // The inner max keeps the upper limit from falling below 0, which std::clamp does not allow. The
  // clamped column is stored, so a narrower pane also limits it for the pane drawn next.
  View.CursorColumn = std::clamp<int32_t>(View.CursorColumn, 0, std::max(0, chartWidth - 1));
  HighestCursorColumn = std::min(HighestCursorColumn, std::max(0, chartWidth - 1));
  // Cursor columns count from the chart's right end to the left, so a larger CursorColumn gives a
  // smaller screen column.
  const int32_t cx = x + 2 + chartWidth - View.CursorColumn;
  // With a chart 700 wide, columns 686 to 699 at the left edge scroll for a positive count, and
  // columns 0 to 14 at the right edge for a negative one.
  const bool scrollBack = View.CursorColumn > chartWidth - kScrollEdgeColumns && View.PendingScroll > 0;
  const bool scrollForward = View.CursorColumn < kScrollEdgeColumns && View.PendingScroll < 0;
  if (pane == 0 && (scrollBack || scrollForward)) {
    engine_->ScrollChartView(Views[0], View.PendingScroll);
    if (IsTwoPane()) engine_->ScrollChartView(Views[1], View.PendingScroll);
  }
  // The count is dropped even if no edge was near, so it cannot scroll the chart later when the
  // cursor gets there. Pane 1 leaves it alone, as it is drawn before pane 0.
  if (pane == 0) View.PendingScroll = 0;
  g.SaveState();
  g.SetColour(kSlotDraw, kCursorColour);
  g.SetColour(kSlotDashGap, kCursorSecondColour);
  g.SetLineStyle(kCursorDashes, kCursorDashLength);
  // Two columns, cx and cx - 1, the same two from which DrawCursorDepth starts its horizontal
  // halves.
  for (int32_t dx : {0, -1}) g.DrawLine(cx + dx, y + 2, cx + dx, y + h - 3, 0, true);
  g.RestoreState();
  (void)w;
  return cx;
}
