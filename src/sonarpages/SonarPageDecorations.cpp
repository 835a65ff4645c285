// What the sonar chart page draws around each pane's chart: the depth
// scale, the zoom bar with the 2x and 4x windows, the depth band, the
// amplitude strip of the newest ping, the water-temperature graph, the
// scroll bar, the captions, the cursor's boxes and the status icon. The
// arithmetic is in SonarPageScale.cpp.

#include <algorithm>
#include <cmath>
#include <vector>

#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "gps/PositionFormat.h"
#include "gps/Positions.h"
#include "graphics/FontServices.h"
#include "graphics/GlyphSets.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "sonar/SonarDiagnostics.h"
#include "sonar/SonarPalette.h"
#include "sonar/SonarTables.h"
#include "sonarpages/SonarPageScale.h"
#include "sonarpages/WndSonarSonar.h"

namespace {

constexpr int32_t kDecorOutline = 205;
constexpr int32_t kDecorText = 204;
constexpr int32_t kDecorOutlineSlot = 2;
constexpr int32_t kBarFont = 15;
constexpr int32_t kBarBackground = 6;
constexpr int32_t kZoomWindowFill = 34;
constexpr int32_t kBandFill = 35;
constexpr int32_t kBandPhrase = 411;
constexpr int32_t kMinorTickImage = 181;
constexpr int32_t kStoppedStrip = 28;
constexpr int32_t kStripDrawColour = 96;
constexpr int32_t kScrollBarBack = 2;
constexpr int32_t kScrollBarThumb = 1;
constexpr int32_t kBoxFill = 2;
constexpr int32_t kBoxFrameStyle = 37;
constexpr int32_t kCursorDrawColour = 40;
constexpr int32_t kCursorGapColour = 39;
// The bits alternate in runs of four, which gives even dashes in the draw and gap colours.
constexpr uint32_t kCursorPattern = 0x0F0F0F0F;
constexpr int32_t kCursorPatternLength = 32;
constexpr int32_t kDepthPhrase = 647;
constexpr int32_t kUnitPhrases[3] = {1324, 176, 148};
// These are screen rows, not offsets from a pane's top: DrawTemperatureGraph uses them without
// adding pane.y1. The 100 rows between them are the 100.0 in its row formula, so the three numbers
// have to change together.
constexpr int32_t kGraphTop = 20;
constexpr int32_t kGraphBottom = 120;
// A point averages at most this many values: the new reading and up to six earlier points.
constexpr int32_t kGraphSmoothing = 7;
constexpr int32_t kBoxMargin = 5;
constexpr int32_t kBoxSpacing = 5;
constexpr int32_t kNightColourTheme = 2;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Negative results are normal here,
// since a depth above the window's top has a negative row.
int32_t Nearest(double v) { return int32_t(std::lround(v)); }

// A sensitivity or its offset, in percent, from the sonar's tuning values.
int32_t TuningPercent(float value) {
  // A value that is not finite counts as 0. The clamp comes before the rounding, so lround only
  // sees numbers from -100 to 100.
  return std::isfinite(value) ? int32_t(std::lround(std::clamp(double(value), -100.0, 100.0))) : 0;
}

tString IntegerText(int32_t v) {
  // The longest value, -2147483648, takes 11 characters and the end mark, so 16 bytes are enough.
  char text[16];
  std::snprintf(text, sizeof text, "%d", v);
  return tString(text);
}

}  // namespace

// Gives the depth at the top of a zoom level's window, in the unit of TopValue and Span. The
// level's whole image has ViewRows times 2^level rows for the full Span, and its zoom offset
// counts rows of that image. With ViewRows 400, Span 80 and an offset of 200 at level 1, the
// result is 200 * 80 / 800 = 20 below TopValue. A negative offset gives a depth above TopValue.
float tWndSonarSonar::LevelTop(int32_t level) const {
  level = std::clamp(level, 0, kSonarZoomLevels - 1);
  const double levelRows = double(ViewRows) * double(1 << level);
  return float(View.ZoomOffsets[level] * double(Span) / levelRows + TopValue);
}

// The span halves with each level: a Span of 80 shows 80, 40 and 20 at levels 0, 1 and 2. The
// level is clamped as in LevelTop, so the two describe the same window even for a level out of
// range.
float tWndSonarSonar::LevelSpan(int32_t level) const {
  return Span / float(1 << std::clamp(level, 0, kSonarZoomLevels - 1));
}

// The row counts from the top of the level's window, without the pane's own position. It is
// negative above the window and ChartRows or more below it; callers clip or clamp it. Without a
// span the result is 0, which avoids the division.
int32_t tWndSonarSonar::DepthRow(float depth, int32_t level) const {
  const float sz = LevelSpan(level);
  return sz > 0.0f ? Nearest(double(depth - LevelTop(level)) * ChartRows / sz) : 0;
}

// Draws the line first, then the two end labels, then walks the minor steps downwards and puts a
// tick or a label at each. Labels are centred on column m, which DrawPane has worked out from the
// width of the bottom label.
void tWndSonarSonar::DrawDepthScale(const tRect& pane, int32_t m, int32_t level, int32_t font) {
  tPackageGraphics& g = *Graphics;
  if (!ChartReady || ChartRows <= 0) return;
  const float tz = LevelTop(level), sz = LevelSpan(level);
  if (!(sz > 0.0f)) return;
  const int32_t r = ChartRows;
  // Half a chart row, as a depth. It is the tolerance for the comparisons below: depths closer
  // than this fall on about the same row, so rounding errors in the float steps do not matter.
  const float hs = sz / float(r) * 0.5f;
  const int32_t scaleRows = engine_->GetZoomed() ? r * 2 : r;
  const tSonarScaleStep step = ChooseDepthScaleStep(sz, scaleRows);
  g.SetClipRect({pane.x1, int16_t(pane.y1 + 4), pane.x2, int16_t(pane.y2 - 5)});
  g.SelectFont(font);
  int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
  GetFontMetrics(font, lineHeight, topOffset, pixelSize, outline);
  const tString upper = DepthScaleTopText(TopValue), lower = DepthScaleBottomText(BottomValue);
  tShortPair upperSize{}, lowerSize{};
  GetTextWidth(font, upper, true, upperSize);
  GetTextWidth(font, lower, true, lowerSize);
  // The end labels are moved inwards by half their height, so that they stand whole inside the
  // pane at level 0. In a zoomed window TopValue may lie above tz; the row is then negative and
  // the clip rectangle removes the label.
  const int32_t upperY = pane.y1 + 4 + upperSize.second / 2 + Nearest(double(TopValue - tz) * r / sz);
  const int32_t lowerY = pane.y1 + 4 - lowerSize.second / 2 + Nearest(double(BottomValue - tz) * r / sz);
  // A label is centred on m unless its right half would pass the pane's edge; then it moves left
  // by as much as it needs.
  auto labelX = [&](const tShortPair& size) { return std::min<int32_t>(m, pane.x2 - size.first / 2); };
  // The scale's line: dark edges, a light middle between the end labels.
  g.SetColour(kSlotDraw, kDecorOutline);
  // Three dark columns, m - 1 to m + 1. The light line below covers the middle one and leaves the
  // outer two as its outline.
  for (int32_t dx = -1; dx <= 1; ++dx) g.DrawVerticalLineClipped(m + dx, pane.y1 + 4, pane.y2 - 5);
  const int32_t lineTop = std::max<int32_t>(upperY + lineHeight / 2, pane.y1 + 4);
  const int32_t lineBottom = std::min<int32_t>(lowerY - lineHeight / 2, pane.y2 - 5);
  if (lineTop <= lineBottom) {
    g.SetColour(kSlotDraw, kDecorText);
    g.DrawVerticalLineClipped(m, lineTop, lineBottom);
  }
  g.SetColour(kDecorOutlineSlot, kDecorOutline);
  g.SetColour(kSlotText, kDecorText);
  const uint32_t labelFlags = kTextCentre | kTextBaselineMiddle | kTextOutline;
  g.DrawText(labelX(upperSize), upperY, upper, labelFlags, 0);
  g.DrawText(labelX(lowerSize), lowerY, lower, labelFlags, 0);
  // Ticks and the labels between the ends, while they lie on the pane.
  const int32_t height = pane.y2 - pane.y1 + 1;
  // Starts one step above the multiple at or before TopValue, so that a tick at the very top is
  // not lost to rounding. With TopValue 3 and a minor step of 2 it starts at (1 - 1) * 2 = 0. Rows
  // above the pane are clipped.
  const float start = (std::floor(TopValue / step.Minor) - 1.0f) * step.Minor;
  // The bound ends the loop even if the step is too small to carry v down to the pane's foot.
  for (int32_t i = 0; i < 4000; ++i) {
    const float v = start + float(i) * step.Minor;
    const int32_t row = Nearest(double(v - tz) * r / sz + 3);
    // Ends below the pane, or one minor step short of BottomValue, where the lower end label
    // stands. With a bottom of 60, a step of 2 and hs 0.1, the tick at 58 is still drawn and 60 is
    // not.
    if (row >= height || v > BottomValue + hs - step.Minor) break;
    const float nearestMajor = std::round(v / step.Major) * step.Major;
    // Farther than half a row from a multiple of the major step, the depth gets a tick; otherwise
    // it goes on to be labelled. With a major step of 10, 14 is 4 away from 10 and is a tick,
    // while 20 is a label.
    if (std::fabs(v - nearestMajor) >= hs) {
      g.DrawImage(m, pane.y1 + row, kMinorTickImage, true);
      continue;
    }
    // TopValue already has its end label.
    if (v <= TopValue + hs) continue;
    const int32_t y = pane.y1 + row;
    // A label less than a line height from an end label would run into it, so it is left out.
    if (std::abs(y - upperY) < lineHeight || std::abs(y - lowerY) < lineHeight) continue;
    // A major step below 1 needs a decimal, or neighbouring labels such as 0.5 and 1.0 would both
    // be rounded to whole numbers. The text comes from the multiple itself, not from v with its
    // accumulated error.
    const tString text = step.Major < 1.0f ? tString(double(nearestMajor), 1)
                                           : tString(int32_t(std::lround(double(nearestMajor))), false);
    g.DrawText(m, y, text, labelFlags, 0);
  }
}

// Draws the bar against the column right and returns the next free column to its left, so that
// bars can be set side by side. If nothing is drawn, right comes back unchanged and the caller's
// layout closes up.
int32_t tWndSonarSonar::DrawZoomBar(const tRect& pane, int32_t right, int32_t level) {
  tPackageGraphics& g = *Graphics;
  if (!ChartReady || HighestZoomLevel <= 0) return right;
  const float tz = LevelTop(level), sz = LevelSpan(level);
  if (!(sz > 0.0f)) return right;
  g.SaveState();
  g.SetColour(kSlotText, 7);
  g.SetClipRect({pane.x1, int16_t(pane.y1 + 5), pane.x2, int16_t(pane.y2 - 6)});
  g.SelectFont(kBarFont);
  int16_t fontHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
  GetFontMetrics(kBarFont, fontHeight, topOffset, pixelSize, outline);
  const int32_t lh = fontHeight + 2;
  tShortPair zero{};
  GetTextWidth(kBarFont, tString("0"), false, zero);
  // The bar is one digit and 12 columns wide. DrawDepthBand uses the same sum, so both bars have
  // the same width.
  const int32_t d = right - zero.first - 12;
  g.SetColour(kSlotFill, kBarBackground);
  g.DrawBox(d, pane.y1 + 4, right, pane.y2 - 5, 0);
  const int32_t r = ChartRows;
  // Places the window of level l on the scale of the level the pane shows. With 400 chart rows and
  // level 0 shown, the 2x window is 200 rows high and the 4x window 100; with level 1 shown they
  // are 400 and 200.
  auto windowRows = [&](int32_t l, int32_t& top, int32_t& height) {
    top = pane.y1 + 3 + Nearest(double(LevelTop(l) - tz) * r / sz);
    height = Nearest(double(r) * LevelSpan(l) / sz);
  };
  int32_t top2 = 0, h2 = 0, top4 = 0, h4 = 0;
  windowRows(1, top2, h2);
  windowRows(2, top4, h4);
  // Keeps the foot of the 4x window inside the 2x window. With the 2x window at 100 to 300 and a
  // 4x window of 100 rows at 250, the latter moves up to 200.
  if (top4 + h4 > top2 + h2) top4 = top2 + h2 - h4;
  // Tells whether the two lines of the 2x caption fit above the 4x window. If they do, both
  // captions stand at the tops of their windows; if not, both stand at the feet. With a line
  // height of 20 the 4x window has to start at least 49 rows lower.
  const bool below = top4 - top2 >= 2 * lh + 9;
  const int32_t caption2 = below ? top2 + 6 : top2 + h2 - 2 * lh - 3;
  const int32_t caption4 = below ? top4 + 6 : top4 + h4 - 2 * lh - 3;
  // Only the boxes are limited to the bar's height. The captions keep their place in the window
  // and are cut by the clip rectangle when that part is out of view.
  auto limited = [&](int32_t y) { return std::clamp<int32_t>(y, pane.y1 + 4, pane.y2 - 5); };
  g.SetColour(kSlotFill, kZoomWindowFill);
  const uint32_t flags = kTextBaselineTop | kTextSelectionColour;
  if (h2 > 0) {
    g.DrawBox(d + 1, limited(top2), right, limited(top2 + h2 - 1), 16);
    g.DrawText(d + 7, caption2, tString("2"), flags, 0);
    g.DrawText(d + 7, caption2 + lh, tString("X"), flags, 0);
  }
  if (HighestZoomLevel > 1 && h4 > 0) {
    // Two columns narrower on both sides than the 2x box and drawn after it, so that the 2x window
    // still shows around it.
    g.DrawBox(d + 3, limited(top4), right - 2, limited(top4 + h4 - 1), 16);
    g.DrawText(d + 7, caption4, tString("4"), flags, 0);
    g.DrawText(d + 7, caption4 + lh, tString("X"), flags, 0);
  }
  g.RestoreState();
  g.SetColour(kSlotFill, kBarBackground);
  // The clip set above is narrower than the pane, so the whole pane is opened again for what is
  // drawn next.
  g.SetClipRect(pane);
  return d - 1;
}

// Works like DrawZoomBar: it takes the rightmost free column, draws to the left of it and returns
// the next free one, or right itself when there is no chart or span.
int32_t tWndSonarSonar::DrawDepthBand(const tRect& pane, int32_t right, int32_t level) {
  tPackageGraphics& g = *Graphics;
  if (!ChartReady) return right;
  const float tz = LevelTop(level), sz = LevelSpan(level);
  if (!(sz > 0.0f)) return right;
  g.SetClipRect({pane.x1, int16_t(pane.y1 + 5), pane.x2, int16_t(pane.y2 - 6)});
  tShortPair zero{};
  GetTextWidth(kBarFont, tString("0"), false, zero);
  const int32_t u = right - zero.first - 12;
  const int32_t r = ChartRows;
  const int32_t top = std::max<int32_t>(pane.y1 + 3 + Nearest(double(BandTop - tz) * r / sz), pane.y1 + 4);
  const int32_t bottom = std::min<int32_t>(top + Nearest(double(BandBottom - BandTop) * r / sz), pane.y2 - 5);
  g.SetColour(kSlotFill, kBarBackground);
  g.DrawBox(u, pane.y1 + 4, right, pane.y2 - 5, 0);
  // A band of two rows or fewer is not drawn, and its caption goes with it; the bar's background
  // stays.
  if (bottom - top > 2) {
    g.SetColour(kSlotFill, kBandFill);
    g.DrawBox(u + 1, top, right, bottom, 16);
    g.SelectFont(kBarFont);
    g.SetColour(kDecorOutlineSlot, kBandFill);
    int16_t fontHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
    GetFontMetrics(kBarFont, fontHeight, topOffset, pixelSize, outline);
    const int32_t lh = fontHeight + 2;
    // One letter a line: a translation's glyph-set marks are resolved
    // first, or the bars and digits of a mark would stand as letters.
    const tString phrase = PhraseText(kBandPhrase);
    tString resolved;
    const tString& text = WithFontSwitchesResolved(phrase, resolved);
    const int32_t length = text.Length();
    const int32_t textHeight = length * lh;
    int32_t y = top + 6;
    // The caption stands inside the band if it fits. Four letters at a line height of 20 take 80
    // rows and need a band of at least 86. Otherwise they go above the band, or below it when the
    // space above would pass the pane's top.
    if (textHeight + 6 > bottom - top)
      y = top - textHeight - 8 < pane.y1 + 4 ? bottom + 6 : top - 3 - textHeight;
    for (int32_t i = 0; i < length; ++i)
      g.DrawText(u + 7, y + i * lh, text.SubString(i, i), kTextBaselineTop | kTextSelectionColour, 0);
  }
  g.SetColour(kSlotFill, kBarBackground);
  g.SetClipRect(pane);
  return u - 1;
}

// Draws one horizontal line per pane row, whose length and colour come from the echo value of the
// cell at that row. The rows step through the cells at the rate of the zoom level, so that the
// strip stays beside the same depths as the chart.
void tWndSonarSonar::DrawAmplitudeStrip(const tRect& pane, int32_t x, int32_t width, int32_t level,
                                        int32_t viewKind, int32_t channel) {
  tPackageGraphics& g = *Graphics;
  if (!ChartReady || width <= 0) return;
  level = std::clamp(level, 0, kSonarZoomLevels - 1);
  const int32_t o = View.ZoomOffsets[level];
  // A negative offset means that the chart begins lower in the pane, and the strip follows: with
  // an offset of -20 it starts 20 rows further down. Positive offsets change the first cell
  // instead.
  const int32_t y0 = std::max(pane.y1 - o + 4, pane.y1 + 4);
  const int32_t last = pane.y2 - 4;
  if (!RangeFlag) {
    g.SetColour(kSlotFill, kStoppedStrip);
    g.DrawBox(x, y0, x + width, last, 0);
    return;
  }
  // What the engine holds of the view kind, copied under the event
  // generator's lock and drawn after it.
  const int32_t kind = std::clamp(viewKind, 0, kSonarChartViews - 1);
  std::vector<uint8_t> cells;
  int32_t bottomCell = -1;
  int32_t sensitivity = 0;
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    const tRangeCellColumn& ping = generator.SonarData.Columns[kind];
    // CellCount is limited to the length of the array, so the copy cannot run past its end.
    const int32_t count = std::min<int32_t>(ping.CellCount, ping.Cells.Length);
    if (ping.Cells.Bytes() != nullptr && count > 0)
      cells.assign(ping.Cells.Bytes(), ping.Cells.Bytes() + count);
    // -1 stands for no bottom found; the loop then draws the whole ping with the colours of the
    // water.
    bottomCell = ping.BottomRow > 0 ? ping.BottomRow : -1;
    // Two entries per view kind, chosen by PageKind: kind 2 on a page of kind 1 reads entry 5.
    sensitivity = generator.SonarData.Sensitivity[std::clamp(kind * 2 + PageKind, 0, 7)];
  }
  const tSonarPaletteScale scale = engine_->ReadPaletteScale(Setup, kind);
  StripPalette.SetScale(SonarPagePaletteScale(PageKind == 0 ? scale.Conventional : scale.Imaging));
  tSonarPaletteChoice choice;
  engine_->ReadPalettes(Setup, choice);
  const bool night = GraphicsState.ColourTheme == kNightColourTheme;
  StripPalette.SetKind(PageKind == 0 ? (night ? choice.ConventionalNight : choice.Conventional)
                                     : (night ? choice.ImagingNight : choice.Imaging));
  const tSonarGainSettings gain = engine_->ReadGain(Setup, kind);
  // With automatic sensitivity the strip shows the echo as the sonar itself
  // tunes it: the view kind's RS and SB values, those its tuning texts show.
  int32_t v = sensitivity, w = 0;
  if (gain.AutoSensitivity) {
    float tuning[kSonarDiagnosticValues];
    GetSonarDiagnosticBlock(kind, tuning);
    v = TuningPercent(tuning[kDiagnosticRS]);
    w = TuningPercent(tuning[kDiagnosticSB]);
  }
  // Echoes below this value count as nothing to show. The palette tables are refreshed with the
  // same threshold before the loop reads them, so that lengths and colours agree.
  const int32_t q = SonarStripThreshold(v, w);
  StripPalette.Refresh(q, ComputeColorLineLevel(v + w, channel));
  const int32_t j = std::max(0, HighestZoomLevel - level);
  const bool zoomed = engine_->GetZoomed();
  int32_t cell = zoomed ? std::max(0, o) << j : ((y0 + o - 4) << j) / 2;
  // Half cells per row, which keeps the stepping in whole numbers. Unzoomed with j = 0 it is 1, so
  // a cell covers two rows; with j = 1 a row moves one cell and with j = 2 two cells. When the
  // engine is zoomed the rate is twice that.
  const int32_t stepNumerator = zoomed ? (2 << j) : (1 << j);
  int32_t half = 0;
  g.SetColour(kSlotDraw, kStripDrawColour);
  // Ends at the pane's foot or with the last cell. An empty ping therefore draws no line, and rows
  // past the data keep the pane's fill.
  for (int32_t row = y0; row <= last && cell < int32_t(cells.size()); ++row) {
    const int32_t p = cells[cell];
    // Below the threshold a line is a single column. Above it the range from q to 255 is spread
    // over the width: with q = 56 and a width of 58, a value of 156 ends at x + 2 + 100 * 56 / 200
    // = x + 30. The lower limit of 1 prevents a division by zero at q = 256.
    const int32_t end = p < q ? x : x + 2 + (p - q) * (width - 2) / std::max(1, 256 - q);
    // Cells from the bottom downwards take band 2 of the palette, those above it band 1.
    const int32_t band = bottomCell >= 0 && cell >= bottomCell ? 2 : 1;
    g.SetColourDirect(kSlotDraw, StripPalette.Band(band).Table[p]);
    g.DrawHorizontalLineClipped(x, end, row);
    // The remainder of half a cell is carried to the next row. With a step of 1 it goes 1, then 2,
    // and the cell moves on at the second row.
    half += stepNumerator;
    cell += half / 2;
    half %= 2;
  }
  g.SetColour(kSlotFill, kBarBackground);
}

// Draws the history from right to left, entry 0 at the chart's right end, as a smoothed line over
// a scale of 100 rows. The engine gives the extremes along with the readings; both are converted
// to the user's unit before the scale is made.
void tWndSonarSonar::DrawTemperatureGraph(const tRect& pane, int32_t chartWidth, int32_t paneIndex) {
  tPackageGraphics& g = *Graphics;
  std::vector<float> temperatures;
  float lowest = 0.0f, highest = 0.0f;
  if (!engine_->ReadTemperatures(Views[paneIndex], chartWidth, lowest, highest, temperatures)) return;
  // Without a single temperature in the history there is no scale to draw.
  if (temperatures.empty()) return;
  const int32_t selector = Units.S[kTemperatureSelector];
  const float lowU = SonarTemperatureInUnit(lowest, selector),
              highU = SonarTemperatureInUnit(highest, selector);
  // The lower label is the whole degree at or below the lowest reading, the upper one that plus
  // the step.
  const float low = std::floor(lowU);
  const int32_t step = SonarTemperatureStep(lowU, highU);
  g.SelectFont(kBarFont);
  g.SetColour(kDecorOutlineSlot, kDecorOutline);
  g.SetColour(kSlotText, kDecorText);
  g.DrawText(pane.x1 + chartWidth - 50, kGraphTop, IntegerText(int32_t(low) + step),
             kTextOutline | kTextBaselineTop, 0);
  g.DrawText(pane.x1 + chartWidth - 50, kGraphBottom, IntegerText(int32_t(low)),
             kTextOutline | kTextBaselineTop, 0);
  // A temperature of low is on row 120 and one of low + step on row 20. With low 10 and step 5, a
  // reading of 12 lies on row 120 - 40 = 80.
  auto rowOf = [&](float t) { return kGraphBottom - Nearest(double(t - low) * 100.0 / step); };
  float history[kGraphSmoothing] = {};
  int32_t filled = 0;
  float previous = 0.0f;
  const int32_t right = pane.x1 + 2 + chartWidth;
  for (int32_t i = 0; i < int32_t(temperatures.size()); ++i) {
    const float t = SonarTemperatureInUnit(temperatures[i], selector);
    float sum = t;
    // Before six points exist, the mean is taken over those there are, so the start of the line is
    // not drawn towards zero.
    const int32_t used = std::min(filled, kGraphSmoothing - 1);
    for (int32_t k = 0; k < used; ++k) sum += history[k];
    const float point = sum / float(used + 1);
    for (int32_t k = kGraphSmoothing - 1; k > 0; --k) history[k] = history[k - 1];
    // The smoothed point is kept, not the reading, so older values fade out slowly. Readings of
    // 10, 16 and 10 give 10, then (16 + 10) / 2 = 13, then (10 + 13 + 10) / 3 = 11.
    history[0] = point;
    ++filled;
    if (i > 0) {
      const int32_t xa = right - i, xb = right - i + 1;
      // The first pass draws a wide line in colour 2, the second a thin one in colour 1 over it,
      // which leaves an outline.
      for (int32_t pass = 0; pass < 2; ++pass) {
        g.SetColour(kSlotDraw, pass == 0 ? 2 : 1);
        g.SetLineWidth(pass == 0 ? 3 : 1);
        g.DrawLine(xa, rowOf(point), xb, rowOf(previous), 0, true);
      }
    }
    previous = point;
  }
  // The graphics state is not saved here, so the line width is put back by hand.
  g.SetLineWidth(1);
}

// The bar takes the pane's rows from y2 - 20 to y2 - 5. DrawCursorInfoBox sets its box on the same
// upper row, so a change of height concerns both.
void tWndSonarSonar::DrawScrollBar(const tRect& pane, int32_t paneIndex, int32_t chartWidth) {
  tPackageGraphics& g = *Graphics;
  int32_t history = 0, scrolled = 0, visible = 0;
  engine_->GetChartScrollPosition(Views[paneIndex], history, scrolled, visible);
  const tSonarScrollThumb thumb = SonarScrollThumb(history, scrolled, visible, chartWidth);
  const int32_t x0 = pane.x1 + 5;
  g.SetClipRect({int16_t(x0), int16_t(pane.y2 - 20), int16_t(x0 + chartWidth), int16_t(pane.y2 - 5)});
  g.SetColour(kSlotFill, kScrollBarBack);
  g.DrawBox(x0, pane.y2 - 20, x0 + chartWidth, pane.y2 - 5, 0);
  if (thumb.Shown) {
    g.SetColour(kSlotFill, kScrollBarThumb);
    g.DrawBox(x0 + thumb.Offset, pane.y2 - 20, x0 + thumb.Offset + thumb.Width, pane.y2 - 5, 32);
  }
  // Two panes would overwrite each other's state; pane 0 decides for the page.
  if (paneIndex == 0) ScrollState = int16_t(thumb.State);
  g.SetClipRect(pane);
}

void tWndSonarSonar::DrawPaneLabels(const tRect& pane, bool frequencyCaption, int32_t channel, int32_t m,
                                    int32_t level, bool zoomCaption) {
  tPackageGraphics& g = *Graphics;
  g.SetColour(kDecorOutlineSlot, kDecorOutline);
  g.SetColour(kSlotText, kDecorText);
  g.SelectFont(16);
  const int32_t x = pane.x1, y = pane.y1, w = pane.x2 - pane.x1 + 1, h = pane.y2 - pane.y1 + 1;
  const bool plain = ModeIndex == 3 && ModeKind == 5;
  // Level 0 is the full range and has no caption. Level 2 gives "4X", and panes wider than 400 add
  // the phrase after a space.
  if (zoomCaption && level != 0) {
    tString text = IntegerText(1 << level);
    text.Append(w > 400 && !plain ? "X " : "X");
    if (w > 400 && !plain) text.Append(PhraseText(412));
    g.DrawText(x + 6, y + h - 6, text, kTextOutline | kTextBottomAlign, 0);
  }
  if (frequencyCaption) {
    tString text = IntegerText(SonarChannelKilohertz(channel));
    text.Append(PhraseText(299));
    g.DrawText((x + m) / 2, y + h - 6, text, kTextOutline | kTextBottomAlign | kTextCentre, 0);
  }
  if (!RangeFlag && !plain) {
    int16_t fontHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
    GetFontMetrics(16, fontHeight, topOffset, pixelSize, outline);
    // One font height above the frequency caption's line, so that both can stand in the same pane,
    // centred between its left edge and the depth scale.
    g.DrawText((x + m) / 2, y + h - fontHeight - 6, PhraseText(416),
               kTextOutline | kTextBottomAlign | kTextCentre, 0);
  }
}

// Shows the position and depth of the chart column under the cursor. Either may be missing: with
// no position the box shrinks to the depth line, and with neither there is no box.
void tWndSonarSonar::DrawCursorInfoBox(const tRect& pane, int32_t paneIndex, int32_t cursorX) {
  tPackageGraphics& g = *Graphics;
  tSonarColumnInfo info;
  if (engine_->GetColumnInfo(Views[paneIndex], View.CursorColumn, info) < 0) return;
  const bool hasPosition = info.Flag != 0;
  if (hasPosition) {
    const tMercatorPoint position{info.Y, info.X};
    // The two lines are kept between draws and formatted again when the position changes or when
    // the first line is still empty.
    if (position.y != CursorPosition.y || position.x != CursorPosition.x || CursorTexts[0].Length() == 0) {
      CursorPosition = position;
      tPositionFormat context;
      context.Kind = PositionFormat.Kind;
      context.GridIndex = PositionGrid;
      context.DatumRow = PositionFormat.DatumRow;
      context.Reference = PositionFormat.Reference;
      context.Scale = PositionFormat.Scale;
      context.Language = Language;
      FormatPositionTwoLines(context, MercatorToLatLon(position), CursorTexts[0], CursorTexts[1]);
    }
  }
  tString depth;
  if (info.DepthValid) {
    const int32_t unit = std::clamp(Units.S[kDepthSelector], 0, 2);
    // The number takes the decimal mark of the language, as the data boxes'
    // numbers do.
    depth = PhraseText(kDepthPhrase);
    depth.Append(tString(" "));
    depth.Append(tString(double(info.Depth * DepthFactor()), 1));
    depth.Append(PhraseText(kUnitPhrases[unit]));
  }
  if (!hasPosition && depth.Length() == 0) return;
  const int32_t margin = kBoxMargin, spacing = kBoxSpacing;
  int32_t width = 130;
  tShortPair size{};
  if (hasPosition)
    for (const tString& line : CursorTexts) {
      GetTextWidth(kBarFont, line, false, size);
      width = std::max<int32_t>(width, size.first);
    }
  GetTextWidth(kBarFont, depth, false, size);
  width = std::max<int32_t>(width, size.first) + 2 * margin;
  // With a position the height is fixed at 2 * (5 + 5) + 54 = 74, room for three lines of 18 rows,
  // even if the depth is missing.
  const int32_t height = hasPosition ? 2 * (margin + spacing) + 54 : size.second + 2 * margin;
  const int32_t bottom = pane.y2 - 20;
  // The box starts at the cursor and moves left when its right side would leave the pane.
  const int32_t left = std::min<int32_t>(cursorX, pane.x2 - width);
  const int32_t top = bottom - height;
  g.SetColour(kSlotFill, kBoxFill);
  g.DrawBox(left, top, left + width, bottom, 0);
  g.DrawBox(left + margin, top + margin, left + width - margin, bottom - margin, kBoxFrameStyle);
  g.SelectFont(kBarFont);
  g.SetColour(kSlotText, 1);
  // A depth line alone fills a box only as high as itself: below a spacing
  // its foot (a decimal comma's tail) would run over the box's frame.
  int32_t y = top + margin + (hasPosition ? spacing : 0);
  if (hasPosition)
    for (const tString& line : CursorTexts) {
      g.DrawText(left + width - margin - 2, y, line, kTextRightAlign, 0);
      y += 18;
    }
  if (depth.Length() > 0) g.DrawText(left + width - margin - 2, y, depth, kTextRightAlign, 0);
}

void tWndSonarSonar::DrawCursorDepth(const tRect& pane, int32_t x0, int32_t cursorX, int32_t width,
                                     int32_t level) {
  tPackageGraphics& g = *Graphics;
  const int32_t e = GetEffectiveZoomLevel();
  int32_t row = View.CursorRow;
  // The cursor row belongs to the effective level e. A pane that shows a lower level, such as the
  // full range beside a zoomed one, needs it in its own rows. With a level 1 offset of 200, row
  // 100 and a level 0 offset of 0, the result is (200 + 100) >> 1 = 150.
  if (level != e && e > level) row = ((View.ZoomOffsets[e] + row) >> (e - level)) - View.ZoomOffsets[level];
  if (RangeFlag) row = std::min<int32_t>(row, pane.y2 - 20 - pane.y1);
  const float depth = SonarCursorDepth(row, Span, e, ChartRows, LevelTop(e));
  row = std::max(0, row + 4) + pane.y1;
  const tString text = SonarCursorDepthText(depth);
  g.SaveState();
  g.SetColour(kSlotDraw, kCursorDrawColour);
  g.SetColour(kSlotDashGap, kCursorGapColour);
  g.SetLineStyle(kCursorPattern, kCursorPatternLength);
  const int32_t rightEnd = x0 + width - 1;
  // The second line makes the cursor two rows thick. It lies above the first, except at the pane's
  // top, where it would fall outside and goes below.
  const int32_t second = row - pane.y1 <= 1 ? row + 1 : row - 1;
  for (int32_t y : {row, second}) {
    // Both halves are drawn outwards from the cursor column, so the dashes start at the crossing
    // on either side.
    g.DrawLine(cursorX - 1, y, x0, y, 0, true);
    g.DrawLine(cursorX, y, rightEnd, y, 0, true);
  }
  g.RestoreState();
  tShortPair size{};
  GetTextWidth(kBarFont, text, false, size);
  const int32_t left = rightEnd - size.first - 13;
  int32_t top = std::max<int32_t>(row - size.second / 2 - 4, pane.y1);
  int32_t bottom = top + size.second + 14;
  if (bottom > pane.y2 - 1) {
    // A box that would pass the pane's foot moves up by the excess and keeps its height.
    top -= bottom - (pane.y2 - 1);
    bottom = pane.y2 - 1;
  }
  g.SetColour(kSlotFill, kBoxFill);
  g.DrawBox(left, top, rightEnd, bottom, 0);
  g.DrawBox(left + 3, top + 3, rightEnd - 3, bottom - 3, kBoxFrameStyle);
  g.SelectFont(kBarFont);
  g.SetColour(kSlotText, 1);
  g.DrawText(left + 7, top + 7, text, kTextBaselineTop, 0);
}

// Logging goes before replay when both are on. Every state has two images, which the event
// generator's blink phase alternates; a replay that is stopped has a pair of its own.
void tWndSonarSonar::DrawStatusIcon() {
  int32_t image = 0;
  const bool phase = EventGenerator().BlinkPhase();
  if (Logging.LoggingOn)
    image = phase ? 382 : 383;
  else if (Replay)
    image = ReplayStopped ? (phase ? 388 : 389) : (phase ? 394 : 395);
  if (image == 0) return;
  const int32_t s = StatusIconSize;
  Graphics->SetClipRect({X, Y, Right, Bottom});
  // The image is placed by its centre, half its size and 2 pixels in from the window's top right
  // corner.
  Graphics->DrawImage(X + Width - s / 2 - 2, Y + s / 2 + 2, image, true);
}
