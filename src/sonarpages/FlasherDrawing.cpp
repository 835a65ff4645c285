// The flasher page's drawing: the frame, the replay image and one dial per
// pane, each the coloured ring of the channel's newest column, the scale
// with its labels, the depth marker and the centre digits.

#include <algorithm>
#include <cmath>

#include "device/ModelTable.h"
#include "diagnostics/PackageTests.h"
#include "events/EventGenerator.h"
#include "format/Gauges.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/StringNumbers.h"
#include "sonar/PackageSonar.h"
#include "sonar/SonarTables.h"
#include "sonarpages/SonarPageScale.h"
#include "sonarpages/WndSonarFlasher.h"
#include "windows/Control.h"

namespace {

constexpr int32_t kFlSlotOutline = 2;
constexpr int32_t kFlPaneFill = 6;
constexpr int32_t kFlPaneEdge = 3;
constexpr int32_t kFlTextColour = 7;
constexpr int32_t kFlRingEdge = 1;
constexpr int32_t kFlMarkerColour = 2;
constexpr int32_t kFlLimitFont = 16;
constexpr int32_t kFlTickFont = 14;
constexpr int32_t kFlReplayImageOn = 388;
constexpr int32_t kFlReplayImageOff = 389;
constexpr int32_t kFlStoppedPhrase = 416;
constexpr int32_t kFlKilohertzPhrase = 299;
constexpr int32_t kFlCentreFlags = 0x601;   // outlined, centred on the point
constexpr int32_t kFlStoppedFlags = 0x481;  // outlined, centred, bottom row
constexpr int32_t kFlFrequencyFlags = 0x401;
constexpr int32_t kFlFilledStyle = 4;
constexpr int32_t kFlMarkerEndRadius = 5;
constexpr int32_t kFlBankSonar = 3;
constexpr int32_t kFlNightTheme = 2;
constexpr int32_t kFlWeakenedSetup = 8;
constexpr int32_t kFlSetup8Corners = 3;
constexpr int32_t kFlOtherCorners = 4;
// Added once to the first tick value, so that the sums built from it start slightly above the
// exact multiples.
constexpr float kFlTickStartNudge = 0.0001f;
// More ticks than a dial has room for means a range the step table cannot
// scale; the scale then stops.
constexpr int32_t kFlMostTicks = 2000;
constexpr int32_t kFlPaletteKindCustom = 19;
constexpr int32_t kFlPaletteKindUser = 22;

int32_t FlasherNearest(float v) { return RoundFloatToInt(v); }

}  // namespace

// Refreshes the depth before any pane is drawn, because the ring's zoom half, the centre digits
// and the marker all read it. The frame goes down first and the panes are painted over it.
void tWndSonarFlasher::Draw() {
  if (!Graphics) return;
  tPackageGraphics& g = *Graphics;
  // 1.
  UpdateFlasherDepth();
  // 2.
  DrawFrame(false, 1, -1, 0, false, 0, 0, false);
  // 3.
  if (Replay) {
    g.SelectImageSet(0);
    const bool blink = EventGenerator().BlinkPhase();
    g.DrawImage(X + Width - StatusImageWidth / 2 - 7, Y + 13, blink ? kFlReplayImageOn : kFlReplayImageOff,
                true);
  }
  // 4.
  const bool colourUnit = GetProductSonarChannels() > 1;
  // 5, 6.
  if (WindowId() != kFlasherSplitWindow) {
    int32_t x = 0, y = 0, w = 0, h = 0;
    PaneRect(0, x, y, w, h);
    DrawFlasherPane(x, y, w, h, colourUnit, 0, Channels.PrimaryChannel, false);
  } else {
    int32_t x = 0, y = 0, w = 0, h = 0;
    PaneRect(0, x, y, w, h);
    DrawFlasherPane(x, y, w, h, colourUnit, 1, Channels.SecondaryChannel, true);
    PaneRect(1, x, y, w, h);
    // The view kind also selects the dial: DrawFlasherPane takes Dials[1] for view 0 in the split
    // window. The rectangle of pane 1 must therefore go with view 0, and that of pane 0 with view
    // 1.
    DrawFlasherPane(x, y, w, h, colourUnit, 0, Channels.PrimaryChannel, true);
    // The pane just drawn leaves its own clip behind, which would cut off the divider one column
    // to its left. Here x still holds the left edge of pane 1.
    g.SetClipRect({X, Y, Right, Bottom});
    g.SetColour(kSlotDraw, kFlPaneEdge);
    g.DrawVerticalLineClipped(x - 1, Y + 2, Y + 2 + Height - 5);
  }
  g.SetClipRect({X, Y, Right, Bottom});
}

// Paints one pane from back to front: background, ring, scale, marker, then the data boxes and the
// gauge. The ring must come before the last two, because DrawFlasherRing refreshes Setup, which
// picks the number of box corners and decides whether the gauge appears.
void tWndSonarFlasher::DrawFlasherPane(int32_t x, int32_t y, int32_t w, int32_t h, bool colourUnit,
                                       int32_t viewKind, int32_t selector, bool withDataBoxes) {
  if (!Graphics || w <= 0 || h <= 0) return;
  tPackageGraphics& g = *Graphics;
  const int32_t pane = WindowId() == kFlasherSplitWindow && viewKind == 0 ? 1 : 0;
  const tFlasherDial& dial = Dials[pane];
  // 1.
  g.SetClipRect({int16_t(x), int16_t(Y), int16_t(x + w - 1), int16_t(y + h - 1)});
  g.SetColour(kSlotFill, kFlPaneFill);
  g.DrawBox(x, y, x + w - 1, y + h - 1, 0);
  g.SetColour(kSlotDraw, kFlPaneEdge);
  // This line lies one row above the pane. The first clip starts at the window's Y instead of the
  // pane's y so that the row can show; the clip is narrowed to the pane before the dial is drawn.
  g.DrawHorizontalLineClipped(x - 1, x + w, y - 1);
  g.SetColour(kSlotFill, kFlPaneFill);
  g.SetColour(kSlotText, kFlTextColour);
  g.SetClipRect({int16_t(x), int16_t(y), int16_t(x + w - 1), int16_t(y + h - 1)});
  // 2: the dial sits in the middle of its own pane.
  const int32_t cx = x + w / 2, cy = Y + Height / 2;
  // 3.
  DrawFlasherRing(dial, cx, cy, viewKind, selector);
  DrawFlasherScale(dial, cx, cy, colourUnit, selector);
  DrawFlasherDepthMarker(dial, cx, cy);
  // 4.
  if (withDataBoxes && DataBoxes) {
    tDataBoxOptionsArray& boxes = DepthBoxes[pane];
    // The boxes may use the height from 23 rows below the window's top to 15 rows below the outer
    // radius, but no further than the window's bottom.
    boxes.Area = {int16_t(x), int16_t(Y + 23), int16_t(x + w - 1),
                  int16_t(std::min<int32_t>(Bottom, dial.OuterRadius + cy + 15))};
    DrawDataOverlays(boxes, Setup == kFlWeakenedSetup ? kFlSetup8Corners : kFlOtherCorners, Overlay);
  }
  // 5.
  g.SetClipRect({int16_t(x), int16_t(y), int16_t(x + w - 1), int16_t(y + h - 1)});
  // 6.
  if (Setup == kFlWeakenedSetup) {
    int32_t voltage = 0;
    uint8_t flag = 0;
    tPackageTests::GetStatusPair(voltage, flag);
    // The corners are measured from the window's X and Bottom, not from the pane, and the pane's
    // clip set above limits what appears.
    DrawLevelGauge(g, voltage, {int16_t(X + 10), int16_t(Bottom - 60)},
                   {int16_t(X + 170), int16_t(Bottom - 30)});
  }
}

// Takes the limits from Range, which holds feet as the ring buffer needs, not from the page's
// UpperLimit and Span. The result borrows the cell pointer, so it must be used while the column is
// still locked. With a factor of 0.5 and an offset of 2, a Depth of 10 gives 10 / 0.5 - 2 = 18
// feet.
tFlasherColumnInput tWndSonarFlasher::ColumnInput(const uint8_t* cells, int32_t setup) const {
  tFlasherColumnInput input;
  input.Cells = cells;
  input.StoredUpper = Range.UpperLimit;
  input.StoredLower = Range.LowerLimit;
  input.WeakenSurface = setup == kFlWeakenedSetup;
  input.Layout = Options.RingLayout;
  // The column's cells count feet below the transducer; the page's depth is
  // in the display unit and includes the depth offset.
  input.DepthFeet = Depth / DepthFactor() - DepthOffset;
  return input;
}

// Works in two stages: under the generator's lock it checks the newest column and copies what it
// needs, then it loads the palette and draws with the lock released. Without a usable column the
// coloured ring is skipped, but the centre is still cleared and the edges are still drawn.
void tWndSonarFlasher::DrawFlasherRing(const tFlasherDial& dial, int32_t cx, int32_t cy, int32_t viewKind,
                                       int32_t selector) {
  tPackageGraphics& g = *Graphics;
  // 1.
  g.SetColour(kSlotFill, kFlPaneFill);
  g.DrawEllipse(cx, cy, dial.InnerRadius - 17, dial.InnerRadius - 17, kFlFilledStyle);
  // 2..5: the column is copied into the ring under the generator's lock;
  // the sonar package's lock may be taken inside it, never around it.
  uint8_t ring[kFlasherRingEntries + 1];
  // Like the ring, the ramp is filled only when painted becomes true, so neither may be read
  // outside that case.
  uint8_t ramp[kSonarRampRows];
  bool painted = false;
  int32_t bottomRow = 0, surfaceRow = 0;
  tPackageSonar sonar;
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    // A reference into the generator's live data, valid for use only inside this lock; the two
    // rows are copied out for the drawing that follows. The clamp keeps an odd view kind inside
    // the array.
    const tRangeCellColumn& column =
        generator.SonarData.Columns[std::clamp(viewKind, 0, kSonarChartViews - 1)];
    // The length test protects the fixed copy of 1920 cells. The column's limits must also agree
    // with the page's after rounding, so 59.8 matches 60.3 but not 61; otherwise echoes from a
    // former range would be drawn against the new scale.
    painted = RangeFlag && column.Cells.Data != nullptr && column.Cells.Length >= kFlasherColumnCells &&
              FlasherNearest(column.UpperLimit) == FlasherNearest(Range.UpperLimit) &&
              FlasherNearest(column.LowerLimit) == FlasherNearest(Range.LowerLimit);
    if (painted) {
      int32_t setup = 0;
      sonar.ReadSetting108(setup);
      Setup = setup;
      MakeFlasherRingBuffer(ColumnInput(column.Cells.Data, setup), ring);
      bottomRow = column.BottomRow;
      surfaceRow = column.SurfaceRow;
      sonar.GetGainRamp(viewKind, ramp);
    }
  }
  if (painted) {
    // 6.
    tSonarPaletteScale scale;
    sonar.ReadSetting94(int16_t(viewKind), int16_t(Setup), scale);
    // Maps 0..50 onto 256..0: a setting of 0 gives 256, 10 gives 205 and 50 gives 0.
    Palette.SetScale(256 - int32_t(scale.Conventional) * 256 / 50);
    g.SetPaletteMode(kFlBankSonar);
    // 7.
    tSonarPaletteChoice choice;
    sonar.ReadSetting12(Setup, choice);
    tDisplaySettings display;
    g.LoadDisplaySettings(display);
    const int32_t kind =
        display.ColourScheme == kFlNightTheme ? choice.ConventionalNight : choice.Conventional;
    // The bank is shared with other sonar pictures: its colours are loaded
    // afresh for every ring.
    tSonarColourTable custom;
    tSonarUserColourTables user;
    tSonarPaletteSources sources;
    // Just the colour table that the chosen kind needs is read. The sources point at these locals,
    // which stay alive through the Reload or SetKind call below.
    if (kind == kFlPaletteKindCustom) {
      sonar.ReadSetting73(custom);
      sources.Custom = &custom;
    } else if (kind == kFlPaletteKindUser) {
      sonar.ReadSetting74(user);
      sources.User = &user;
    }
    if (Palette.Kind() == kind)
      Palette.Reload(sources);
    else
      Palette.SetKind(kind, sources);
    // 8: the sensitivity through the package's locked accessor.
    int16_t sensitivity = 100;
    // The state words are indexed by view and page kind together, two words to a view. The
    // starting value of 100 stands if the accessor leaves it unchanged.
    sonar.GetChartStateWord(viewKind * 2 + PageKind, sensitivity);
    const int32_t level = ComputeChartLevel(sensitivity, selector);
    const int32_t colourLine = ComputeColorLineLevel(sensitivity, selector);
    // 9.
    int32_t count = 0;
    // The rows are scaled by the inverse of the whole-turn mapping from entry to cell, so they
    // meet the echoes they belong to: 941 x 460800 / 451689 gives entry 959. The constants are
    // 64-bit, so the product does not overflow before the division.
    DrawChartColumns(Palette, ring, level, colourLine,
                     int32_t(surfaceRow * kFlasherRingDenominator / kFlasherShownCells),
                     int32_t(bottomRow * kFlasherRingDenominator / kFlasherShownCells), false, 255,
                     kFlasherRingEntries + 1, true, count, ramp);
    // The map describes a single quadrant with OuterRadius rows and columns, so its size must
    // match the dial it came from. The ring passed here is the buffer already handled by
    // DrawChartColumns.
    g.DrawGlyphColumn(cx, cy, dial.RingMap.data(), dial.OuterRadius, dial.OuterRadius, ring,
                      kFlasherRingEntries);
    // Later drawing on the page expects the ordinary colours, so the sonar palette mode must not
    // outlast the ring.
    g.SetPaletteMode(0);
  }
  // 10.
  g.SetColour(kSlotDraw, kFlRingEdge);
  // The edges follow the coloured ring so that its pixels cannot cover them.
  g.DrawEllipse(cx, cy, dial.OuterRadius + 10, dial.OuterRadius + 10, 0);
  g.DrawEllipse(cx, cy, dial.OuterRadius + 1, dial.OuterRadius + 1, 2);
  g.DrawEllipse(cx, cy, dial.InnerRadius, dial.InnerRadius, 2);
  g.SetColour(kSlotFill, kFlPaneFill);
}

void tWndSonarFlasher::DrawFlasherScale(const tFlasherDial& dial, int32_t cx, int32_t cy, bool colourUnit,
                                        int32_t selector) {
  tPackageGraphics& g = *Graphics;
  const bool split = Options.RingLayout == kFlasherSplitTurn;
  // In the split layout the range fills half a turn, so a whole turn stands for twice the span.
  // Over 0 to 60 the value 30 falls on step 92 of a whole turn, or on step 46 when split.
  const float turnSpan = split ? Span * 2.0f : Span;
  const auto index = [&](float v) {
    return FlasherNearest((v - UpperLimit) * float(kFlasherSteps) / turnSpan);
  };
  const tFlasherRingTable& labelTable = dial.Tables[kFlasherLabel];
  const tFlasherRingTable& innerTable = dial.Tables[kFlasherInner];
  // Draws from the label circle out to the ring's inner edge. Style 1 marks labelled steps and
  // style 0 the plain ones between them.
  const auto tick = [&](int32_t n, int32_t style) {
    const tFlasherPoint from = FlasherRingPoint(labelTable, n), to = FlasherRingPoint(innerTable, n);
    g.DrawLine(cx + from.x, cy + from.y, cx + to.x, cy + to.y, style, true);
  };
  // 1.
  const float half = Span / float(kFlasherSteps) * 0.5f;
  // half is the value of half a dial step, used below as the tolerance for matching ticks to major
  // steps. A span of 60 gives about 0.163, with labels every 5 and ticks every 1.
  const tFlasherStepRow row = FlasherStepRow(Span);
  // 2, 3.
  g.SetColour(kSlotDraw, kFlRingEdge);
  g.SelectFont(kFlLimitFont);
  g.SetColour(kFlSlotOutline, 2);
  g.SetColour(kSlotText, kFlTextColour);
  // The upper limit gets its tick and text here, because the loop below starts at least one minor
  // step after it.
  tick(0, 1);
  int16_t lineHeight = 0, ascent = 0, descent = 0, spacing = 0;
  GetFontMetrics(kFlLimitFont, lineHeight, ascent, descent, spacing);
  const tFlasherPoint top = FlasherRingPoint(labelTable, 0);
  g.DrawText(cx + top.x + 1, cy + top.y + 2 * spacing + descent / 2, FlasherUpperLimitText(UpperLimit),
             kFlCentreFlags, 0);
  // 4.
  if (Span > 0.0f && std::isfinite(Span)) {
    // Starts a step early and then advances until a full minor step past the upper limit, which
    // leaves room for the limit's own text. With an upper limit of 0 and a minor step of 1, v goes
    // from -0.9999 to 1.0001.
    float v = float(FlasherNearest(UpperLimit / row.Minor) - 1) * row.Minor + kFlTickStartNudge;
    for (int32_t guard = 0; v < UpperLimit + row.Minor && guard < kFlMostTicks; ++guard) v += row.Minor;
    // On a whole turn the lower limit would land on 12 o'clock, on top of the upper limit, so the
    // scale ends a minor step sooner: 0 to 60 stops at 59. When split, the lower limit has 6
    // o'clock to itself and is included.
    const float end = split ? LowerLimit + half : LowerLimit + half - row.Minor;
    const int32_t decimals = row.Major < 1.0f ? 1 : 0;
    g.SelectFont(kFlTickFont);
    for (int32_t guard = 0; v <= end && guard < kFlMostTicks; ++guard, v += row.Minor) {
      const int32_t n = index(v);
      const int32_t k = FlasherNearest(v / row.Major);
      // With major steps of 5, v = 7.0001 is 2 away from the nearest multiple and gets a plain
      // tick, while 10.0001 is within half a dial step and gets a label.
      if (std::fabs(float(k) * row.Major - v) > half) {
        tick(n, 0);
        continue;
      }
      tick(n, 1);
      const tString label(double(v), decimals);
      // The label's length picks its circle, so longer texts move inwards and clear the ticks.
      // Four or more characters share the last circle.
      const int32_t table = kFlasherLabel1 + std::clamp(label.Length(), 1, 4) - 1;
      const tFlasherPoint at = FlasherRingPoint(dial.Tables[table], n);
      // A label within the final minor step is set in the limit font, as the lower limit is in the
      // split layout: 60.0001 > 60.163 - 1.
      g.SelectFont(v > end - row.Minor ? kFlLimitFont : kFlTickFont);
      g.DrawText(cx + at.x, cy + at.y, label, kFlCentreFlags, 0);
      g.SelectFont(kFlTickFont);
    }
  }
  // 5: the split layout's zoom half, marked 0..6 feet round the left.
  if (split) {
    for (int32_t k = 0; k <= 12; ++k) {
      const int32_t t = 360 + 180 * k;
      // The divisions truncate in this order, so rearranging them moves the marks. k = 0 gives 51
      // x 164 / 720 + 96 = 107, and k = 12 gives 178. Even k are whole feet with a label, odd k
      // are half feet with a bare tick.
      const int32_t n = (t / 7) * 164 / 720 + 96;
      if (k % 2 != 0) {
        tick(n, 0);
        continue;
      }
      const tFlasherPoint at = FlasherRingPoint(dial.Tables[kFlasherLabel1], n);
      g.DrawText(cx + at.x, cy + at.y, tString(k / 2, false), kFlCentreFlags, 0);
      tick(n, 1);
    }
  }
  // 6.
  if (DepthValid || EventGenerator().BlinkPhase()) {
    // An invalid depth makes the digits blink instead of vanish. Decimals are dropped from 1000
    // upwards, and five digits are asked for from 10000.
    tString text;
    if (std::fabs(Depth) < 1000.0f)
      text = FormatDoubleClamped(Depth, 3, 1);
    else if (std::fabs(Depth) < 10000.0f)
      text = FormatDoubleClamped(Depth, 4, 0);
    else
      text = FormatDoubleClamped(Depth, 5, 0);
    g.SelectFont(dial.DepthFont);
    g.DrawText(cx, cy, text, kFlCentreFlags, 0);
  }
  // 7.
  if (!RangeFlag) {
    g.SelectFont(kFlTickFont);
    g.DrawText(cx, Y + Height - 6, PhraseText(kFlStoppedPhrase), kFlStoppedFlags, 0);
  }
  // 8.
  if (colourUnit && !Replay && selector >= 0 && selector < 5) {
    int16_t depthHeight = 0, a = 0, b = 0, c = 0;
    // The depth font's height is needed to put the frequency 10 rows below the lower half of the
    // centre digits, whatever size was fitted to the dial.
    GetFontMetrics(dial.DepthFont, depthHeight, a, b, c);
    g.SetColour(kFlSlotOutline, 2);
    g.SelectFont(kFlTickFont);
    g.DrawText(cx, cy + depthHeight / 2 + 10,
               tString(SonarChannelKilohertz(selector), false) + PhraseText(kFlKilohertzPhrase),
               kFlFrequencyFlags, 0);
  }
}

// Joins the ring's two edges at the depth's step and puts a disc on each end. Nothing is drawn for
// an invalid depth or one outside the turn, so the marker never sticks at a limit.
void tWndSonarFlasher::DrawFlasherDepthMarker(const tFlasherDial& dial, int32_t cx, int32_t cy) {
  if (!DepthValid) return;
  const int32_t n = FlasherMarkerStep(Depth, UpperLimit, Span, Options.RingLayout);
  if (n < 0) return;
  tPackageGraphics& g = *Graphics;
  const tFlasherPoint outer = FlasherRingPoint(dial.Tables[kFlasherOuter], n);
  const tFlasherPoint inner = FlasherRingPoint(dial.Tables[kFlasherInner], n);
  const int32_t x1 = cx + outer.x, y1 = cy + outer.y, x2 = cx + inner.x, y2 = cy + inner.y;
  // 1, 2.
  g.SetColour(kSlotDraw, kFlRingEdge);
  g.DrawLine(x1, y1, x2, y2, 2, true);
  // The second line runs over the first between the same points, so the marker colour must come
  // last.
  g.SetColour(kSlotDraw, kFlMarkerColour);
  g.DrawLine(x1, y1, x2, y2, 0, true);
  // 3, 4.
  g.SetColour(kSlotFill, kFlMarkerColour);
  // The draw colour goes back to the edge colour so that each filled disc gets a contrasting
  // outline from the second circle.
  g.SetColour(kSlotDraw, kFlRingEdge);
  for (const auto& [x, y] : {std::pair{x1, y1}, {x2, y2}}) {
    g.DrawCircle(x, y, kFlMarkerEndRadius, kFlFilledStyle);
    g.DrawCircle(x, y, kFlMarkerEndRadius, 0);
  }
}
