/*
 * Plots temperature histories with one sample per pixel column, newest at the right. The
 * constructor derives the number of columns from the pane's width and has the shared history
 * rescaled to it; each draw then copies that many samples under the generator's lock and works on
 * the copy. DrawGraph runs in a fixed order because each stage needs the one before: the scan for
 * data decides title and legend, their heights place the plot box, and the chosen axis scales the
 * lines and the labels. Samples stay in Celsius and are converted when they are compared with the
 * axis or shown.
 */
#include "diagnostics/WndSonarTemperatureGraph.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "events/EventGenerator.h"
#include "format/Units.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "windows/Control.h"

namespace {

constexpr int32_t kGraphEvents[] = {1, 5};  // blink phase, temperatures

constexpr int32_t kGraphFont = 14;
// Least distance in pixels between two labels of an axis, used by ChooseTicks.
constexpr int32_t kTicksPixels = 55;
// Indexed by series, like kCaptionPhrases; both need kSeriesCount entries.
constexpr int32_t kSeriesColours[] = {31, 32, 33};
constexpr int32_t kCaptionPhrases[] = {1402, 232, 233};
// Indexed by the unit selector: Fahrenheit, Celsius, Kelvin.
constexpr int32_t kUnitNamePhrases[] = {153, 154, 155};
constexpr int32_t kGraphTitlePhrase = 1403, kNoDataPhrase = 1404, kOutOfRangePhrase = 1405;
constexpr int32_t kGraphDegreePhrase = 1141, kMinutesPhrase = 678;

constexpr int32_t kOutlineSlot = 2, kDashSlot = 17;
constexpr int32_t kBackgroundColour = 5, kFillColour = 6, kLineColour = 7, kTickShadeColour = 8;
constexpr int32_t kBackgroundBox = 8, kPlotBox = 14;
constexpr int32_t kSolidStyle = 4;
constexpr uint32_t kSolidPattern = 15;
constexpr int16_t kTitledHeight = 27, kUntitledHeight = 4;
// The end labels of the temperature axis are held within these limits; data beyond them sets
// BelowRange or AboveRange.
constexpr float kLowestLabel = -99.0f, kHighestLabel = 999.0f;

// The range search starts from +10000 and -10000: a sample outside them,
// below absolute zero or no number at all is no temperature (a sensor's or
// a log's garbage) and is left out like an empty one.
constexpr float kAbsoluteZero = -273.15f, kHottestSample = 10000.0f;
// Written as a negated range test because comparisons with NaN are false, so NaN comes out as
// missing. kEmptySample, -10000, falls below the lower limit.
bool Missing(float sample) { return !(sample >= kAbsoluteZero && sample < kHottestSample); }
// More ticks than any table pair gives an axis: the loops end whatever the
// axis' numbers are.
constexpr int32_t kMostTicks = 1000;

tString GraphPhrase(int32_t phrase, int32_t language) { return tString(GetPhrase(phrase, language)); }

int16_t FontLineHeight() {
  int16_t lineHeight = 0, top = 0, pixels = 0, outline = 0;
  tInterfaceGraphics().GetFontMetrics(kGraphFont, lineHeight, top, pixels, outline);
  return lineHeight;
}

int16_t GraphTextWidth(const tString& text) {
  tShortPair size;
  tInterfaceGraphics().GetTextWidth(kGraphFont, text, false, size);
  return size.first;
}

}  // namespace

// Tries the steps from small to large. For 11 to 14, step 1 starts at 11 and reaches 13, too
// short; step 2 starts at floor(11 / 2) * 2 = 10 and reaches 14, so the axis is 10 to 14. Using
// floor keeps the start at or below low for negative values too: -3 with step 2 starts at -4.
tTemperatureAxis ChooseTemperatureAxis(float low, float high) {
  // The largest step stands if no step fits; the axis may then end below high.
  float step = kTemperatureAxisSteps[std::size(kTemperatureAxisSteps) - 1];
  for (float s : kTemperatureAxisSteps) {
    if (high - s * std::floor(low / s) <= 2 * s) {
      step = s;
      break;
    }
  }
  tTemperatureAxis axis;
  axis.Low = step * std::floor(low / step);
  axis.Range = 2 * step;
  axis.High = axis.Low + axis.Range;
  return axis;
}

// The table must be sorted by rising Major and hold at least one entry. For 20 minutes over 256
// pixels there is room for 256 / 55 = 4 labels, so Major must be at least 5 and the pair {5, 1} is
// taken.
tTickPair ChooseTicks(const tTickPair* table, int32_t count, float span, int32_t pixels) {
  // A pane shorter than one label spacing still gets one.
  const int32_t labels = std::max(1, pixels / kTicksPixels);
  const float least = span / float(labels);
  for (int32_t i = 0; i < count; ++i)
    if (table[i].Major >= least) return table[i];
  return table[count - 1];
}

float TemperatureInUnit(float celsius, int32_t unit) {
  switch (unit) {
    case 0: return float(CelsiusToFahrenheit(celsius));
    case 2: return float(CelsiusToKelvin(celsius));
    default: return celsius;
  }
}

// Units are loaded first because the starting axis depends on them. PlotRight leaves room for a
// three-digit label: with a pane 300 wide and "999" taking 24 pixels it is 300 - 29 - 7 = 264, and
// SampleCount is 264 - 8 = 256.
tWndSonarTemperatureGraph::tWndSonarTemperatureGraph(const tWindowCreationRecord& record) : tWindow(record) {
  InterestList = kGraphEvents;
  InterestCount = int16_t(std::size(kGraphEvents));
  LoadUnitOptions(Units);
  PlotRight = int16_t(Width - (GraphTextWidth(tString("999")) + 5) - 7);
  SampleCount = int16_t(PlotRight - PlotLeft);
  if (SampleCount > 0) {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.SonarData.TemperatureHistory.Rescale(SpanMinutes, SampleCount);
  }
  // Copy writes through bare pointers, so each vector needs room for SampleCount values. The lower
  // bound of 1 keeps a negative count from turning into a huge size_t.
  for (std::vector<float>& series : Series)
    series.assign(size_t(std::max<int16_t>(SampleCount, 1)), kEmptySample);
  // The axis shown until data arrives: 10 degrees either side of freezing in the user's unit, for
  // example 22 to 42 in Fahrenheit.
  const float zero = TemperatureInUnit(0.0f, Unit());
  SavedLow = zero - 10.0f;
  SavedHigh = zero + 10.0f;
  SavedRange = 20.0f;
}

tWndSonarTemperatureGraph::~tWndSonarTemperatureGraph() {
  for (std::vector<float>& series : Series) series.clear();
}

tRef<tWindow> tWndSonarTemperatureGraph::Create(const tWindowCreationRecord& record,
                                                const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndSonarTemperatureGraph>::New(record));
}

void tWndSonarTemperatureGraph::OnOptionsChanged() { LoadUnitOptions(Units); }

void tWndSonarTemperatureGraph::OnOpen() {
  for (int32_t s = 0; s < kSeriesCount; ++s) {
    // Measured with its trailing space, so that DrawLegend can put the value one space after the
    // caption.
    tString caption = GraphPhrase(kCaptionPhrases[s], Language);
    caption.AppendChar(' ');
    LegendWidth[s] = GraphTextWidth(caption);
  }
  LineHeight = FontLineHeight();
  if (Graphics) Graphics->SetColourDirect(kDashSlot, 15);
}

void tWndSonarTemperatureGraph::Draw() { DrawGraph(EventGenerator().BlinkPhase()); }

void tWndSonarTemperatureGraph::DrawGraph(bool blink) {
  if (Hidden || !Graphics) return;
  // Covers a draw before OnOpen; legend and plot box are spaced by this height.
  if (LineHeight == 0) LineHeight = FontLineHeight();
  tPackageGraphics& g = *Graphics;
  // A pane too narrow for one sample shows its frame only.
  if (SampleCount <= 0) {
    Samples = 0;
    Title = tString();
    DrawFrame(true, 1, -1, 0, false, 0, 0, false);
    return;
  }

  // A. The data and its range.
  {
    // The lock is held for the copy alone; all drawing below uses Series.
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    Samples = generator.SonarData.TemperatureHistory.Copy(SampleCount, Series[0].data(), Series[1].data(),
                                                          Series[2].data());
  }
  BlinkPhase = blink ? 1 : 0;
  // Starting from opposite extremes lets the first valid sample replace both. Without data they
  // stay crossed, so what is derived from them is used only behind anyData.
  float lowest = 10000.0f, highest = -10000.0f;
  for (int32_t s = 0; s < kSeriesCount; ++s) {
    HasData[s] = 0;
    for (int32_t i = 0; i < Samples; ++i) {
      const float v = Series[s][size_t(i)];
      if (Missing(v)) continue;
      HasData[s] = 1;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  }
  const bool anyData = HasData[0] || HasData[1] || HasData[2];
  // The conversions keep the order of values, so converting the two extremes is enough.
  lowest = TemperatureInUnit(lowest, Unit());
  highest = TemperatureInUnit(highest, Unit());
  // Also true when no series has data, so a silent graph still carries its title.
  const bool onlyFirst = !HasData[1] && !HasData[2];
  Title = onlyFirst ? GraphPhrase(kGraphTitlePhrase, Language) : tString();
  TitleHeight = onlyFirst ? kTitledHeight : kUntitledHeight;

  // B. Frame, background, legend and plot box.
  DrawFrame(true, 1, -1, 0, false, 0, 0, false);
  g.SetColour(kSlotFill, kBackgroundColour);
  g.DrawBox(X + 3, Y + (onlyFirst ? 25 : 3), Right - 3, Bottom - 3, kBackgroundBox);
  g.SetColour(kSlotFill, kFillColour);
  // A quarter degree of margin, then whole degrees: 18.3 to 21.9 becomes 18 to 23. Even a flat
  // line at 20 gets 19 to 21, so the axis never has zero length.
  const float low = std::floor(lowest - 0.25f), high = std::ceil(highest + 0.25f);
  BelowRange = anyData && low < kLowestLabel;
  AboveRange = anyData && high > kHighestLabel;
  const int32_t legendHeight = DrawLegend();
  // Worked from the top down. With a title (27), one legend line of height 14 (16) and a pane 200
  // high, PlotTop is 47, PlotHeight is 200 - 47 - 16 - 4 = 133 and PlotBottom is 180; the 16 is
  // the row of time labels. In a low pane PlotHeight can drop to 0 or less.
  PlotTop = int16_t(TitleHeight + legendHeight + 4);
  PlotHeight = int16_t(Height - PlotTop - (LineHeight + 2) - 4);
  PlotBottom = int16_t(PlotTop + PlotHeight);
  g.SetColour(kSlotDraw, kLineColour);
  g.DrawBox(X + PlotLeft, Y + PlotTop, X + PlotRight + 2, Y + PlotBottom, kPlotBox);

  // The lines, on an axis that fits the data; without data the axis keeps
  // the last range, so that it stays steady while a sensor is silent.
  if (anyData) {
    Axis = ChooseTemperatureAxis(low, high);
    for (int32_t s = 0; s < kSeriesCount; ++s) {
      g.SetColour(kSlotDraw, kSeriesColours[s]);
      g.SetLineStyle(kSolidPattern, kSolidStyle);
      bool drawn = false;
      int32_t previous = 0;
      for (int32_t i = 0; i < Samples; ++i) {
        const float sample = Series[s][size_t(i)];
        if (Missing(sample)) continue;
        const float v = TemperatureInUnit(sample, Unit());
        // Happens when the data spans more than the widest axis, 2000 degrees.
        if (v < Axis.Low || v > Axis.High) continue;
        // Aligned to the right: the newest sample falls on PlotRight, and a shorter history leaves
        // the left side empty.
        const int32_t column = PlotRight - Samples + 1 + i;
        // On an axis from 10 to 14 with 100 rows, 11 degrees lies 25 rows above PlotBottom.
        const int32_t row = PlotBottom - int32_t((v - Axis.Low) * float(PlotHeight) / Axis.Range);
        // Each segment is one column wide and starts at the previous drawn row, the first at its
        // own. After a gap the line therefore resumes with a step in the new sample's column, and
        // the missing columns stay blank.
        g.DrawLine(X + column - 1, Y + (drawn ? previous : row), X + column, Y + row, kSolidStyle, true);
        previous = row;
        drawn = true;
      }
    }
    SavedLow = Axis.Low;
    SavedHigh = Axis.High;
    SavedRange = Axis.Range;
  } else {
    Axis.Low = SavedLow;
    Axis.High = SavedHigh;
    Axis.Range = SavedRange;
    if (BlinkPhase) DrawCentredNote(kNoDataPhrase);
  }
  // Both flags require data, so this note can't overprint the no-data note.
  if ((BelowRange || AboveRange) && BlinkPhase) DrawCentredNote(kOutOfRangePhrase);
  // The axes come last; the temperature axis reads the Axis settled above.
  DrawTimeAxis();
  DrawTemperatureAxis();
}

void tWndSonarTemperatureGraph::DrawCentredNote(int32_t phrase) {
  Graphics->SelectFont(kGraphFont);
  Graphics->DrawText(X + SampleCount / 2 + PlotLeft, Y + PlotHeight / 2 + PlotTop,
                     GraphPhrase(phrase, Language), kTextCentre | kTextBaselineMiddle, 0);
}

// The legend's height: the centre of its last line and half a line.
int32_t tWndSonarTemperatureGraph::DrawLegend() {
  tPackageGraphics& g = *Graphics;
  g.SelectFont(kGraphFont);
  tString unitText = GraphPhrase(kGraphDegreePhrase, Language);
  // Keeps the index inside the table of three unit names.
  const int32_t unit = std::clamp(Unit(), 0, 2);
  unitText.Append(GraphPhrase(kUnitNamePhrases[unit], Language));
  // Lines are placed by their centres. With a line height of 14 the first is at 9 and a second at
  // 23, and the height returned for two is 23 + 7 = 30.
  int32_t centre = LineHeight / 2 + 2;
  int32_t lastCentre = centre;
  for (int32_t s = 0; s < kSeriesCount; ++s) {
    // The first series is listed even when silent; the others need a valid sample in this copy.
    if (s > 0 && !HasData[s]) continue;
    const int32_t y = Y + TitleHeight + centre;
    g.SetColour(kSlotDraw, kSeriesColours[s]);
    g.SetLineStyle(kSolidPattern, kSolidStyle);
    g.DrawLine(X + 8, y, X + 18, y, kSolidStyle, true);
    g.SetColour(kSlotText, kLineColour);
    g.DrawText(X + 21, y, GraphPhrase(kCaptionPhrases[s], Language), kTextBaselineMiddle, 0);
    // The newest sample is the series' latest value; a silent series shows
    // the last one it had (blinking).
    const float newest = Samples > 0 ? Series[s][size_t(Samples - 1)] : kEmptySample;
    // Remembered in Celsius, so a later change of unit applies to it as well.
    if (!Missing(newest)) LastValue[s] = newest;
    if (!Missing(newest) || BlinkPhase) {
      tString text = FormatFloat(TemperatureInUnit(LastValue[s], Unit()), 5, 1, ' ');
      text.Append(unitText);
      g.DrawText(X + 21 + LegendWidth[s], y, text, kTextBaselineMiddle, 0);
    }
    lastCentre = centre;
    centre += LineHeight;
  }
  return lastCentre + LineHeight / 2;
}

// Time runs backwards from 0 at the right edge to the full span at the left. Those two labels are
// drawn first and the loops fill in between.
void tWndSonarTemperatureGraph::DrawTimeAxis() {
  tPackageGraphics& g = *Graphics;
  g.SelectFont(kGraphFont);
  g.SetColour(kOutlineSlot, kBackgroundColour);
  g.SetColour(kSlotText, kLineColour);
  const int32_t labelY = Y + PlotBottom + 2;
  g.DrawText(X + PlotRight + 2, labelY, tString("0"), kTextCentre, 0);
  tString span(int16_t(SpanMinutes), false);
  span.AppendChar(' ');
  span.Append(GraphPhrase(kMinutesPhrase, Language));
  g.DrawText(X + PlotLeft, labelY, span, 0, 0);

  const tTickPair ticks =
      ChooseTicks(kTimeTicks, int32_t(std::size(kTimeTicks)), float(SpanMinutes), SampleCount);
  int32_t interval = 0;
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    interval = generator.SonarData.TemperatureHistory.GetInterval();
  }
  // Half a sample interval in minutes, taking the interval as milliseconds; it gives the end test
  // below some tolerance.
  const float half = float(interval) / 2000.0f / 60.0f;
  // Distance in pixels from the right edge: 5 of 20 minutes over 256 columns is 64.
  auto pixel = [&](float minutes) {
    return RoundFloatToInt(minutes / float(SpanMinutes) * float(SampleCount));
  };
  const int32_t row = Y + PlotBottom - 1;
  for (int32_t k = 1;; ++k) {
    const float v = ticks.Minor * float(k);
    // Stops one minor step short of the span, where the left label stands. With the pair {5, 1}
    // over 20 minutes, ticks run from 1 to 19 and labels stop at 15.
    if (pixel(v) > SampleCount || v > float(SpanMinutes) + half - ticks.Minor) break;
    const int32_t column = X + PlotRight - pixel(v) + 2;
    g.SetColour(kSlotDraw, kTickShadeColour);
    // A shade three columns wide goes down first, so the tick drawn over its middle stays visible
    // against the graph line.
    for (int32_t c = column - 1; c <= column + 1; ++c) g.DrawLine(c, row - 3, c, row, kSolidStyle, true);
    g.SetColour(kSlotDraw, kLineColour);
    g.DrawLine(column, row - 2, column, row, kSolidStyle, true);
  }
  for (int32_t k = 1;; ++k) {
    const float v = ticks.Major * float(k);
    if (pixel(v) > SampleCount || v > float(SpanMinutes) + half - ticks.Minor) break;
    // The cast loses nothing, as the major steps in kTimeTicks are whole minutes.
    g.DrawText(X + PlotRight - pixel(v) + 2, labelY, tString(int16_t(v), false), kTextCentre, 0);
  }
}

// Asks for one decimal strictly between -10 and 10, except for 0; other values are rounded to
// whole degrees.
tString tWndSonarTemperatureGraph::AxisNumber(float value) const {
  const bool decimal = value > -10.0f && value < 10.0f && value != 0.0f;
  return FormatFloat(value, 3, int16_t(decimal ? 1 : 0), ' ');
}

void tWndSonarTemperatureGraph::DrawTemperatureAxis() {
  tPackageGraphics& g = *Graphics;
  g.SelectFont(kGraphFont);
  g.SetColour(kOutlineSlot, kBackgroundColour);
  g.SetColour(kSlotText, kLineColour);
  const int32_t labelX = X + PlotRight + 7;
  // A label held at its limit blinks, showing that the axis goes on beyond the number.
  if (!AboveRange || BlinkPhase)
    g.DrawText(labelX, Y + PlotTop - 2, AxisNumber(std::min(Axis.High, kHighestLabel)), kTextBaselineTop, 0);
  if (!BelowRange || BlinkPhase)
    g.DrawText(labelX, Y + PlotBottom + 2, AxisNumber(std::max(Axis.Low, kLowestLabel)), kTextBaselineBottom,
               0);
  // Guards the divisions by both values below; the end labels above need neither.
  if (PlotHeight <= 0 || Axis.Range <= 0.0f) return;

  const tTickPair ticks =
      ChooseTicks(kTemperatureTicks, int32_t(std::size(kTemperatureTicks)), Axis.Range, PlotHeight);
  // Half a pixel in degrees, cut to a whole number. It is 0 until a pixel covers 2 degrees: a
  // range of 1000 over 100 rows gives 5, a range of 4 gives 0.
  const float q = float(int32_t(Axis.Range / float(PlotHeight) * 0.5f));
  auto rowOf = [&](float v) {
    return PlotTop + RoundFloatToInt(float(PlotHeight) * (Axis.High - v) / Axis.Range);
  };
  for (int32_t k = 1; k <= kMostTicks; ++k) {
    const float v = Axis.Low + ticks.Minor * float(k);
    // Leaves out the upper end of the axis, which already has its label.
    if (v > Axis.High - ticks.Minor + q) break;
    const int32_t row = rowOf(v);
    if (row < PlotTop) break;
    g.SetColour(kSlotDraw, kTickShadeColour);
    for (int32_t r = row - 1; r <= row + 1; ++r)
      g.DrawLine(X + PlotRight - 2, Y + r, X + PlotRight + 1, Y + r, kSolidStyle, true);
    g.SetColour(kSlotDraw, kLineColour);
    g.DrawLine(X + PlotRight - 1, Y + row, X + PlotRight + 1, Y + row, kSolidStyle, true);
  }
  for (int32_t k = 1; k <= kMostTicks; ++k) {
    const float v = Axis.Low + ticks.Major * float(k);
    if (v > Axis.High - ticks.Major + q) break;
    const int32_t row = rowOf(v);
    // AxisNumber would round a fraction of 10 or more and misstate its position, so such a value
    // gets a short line instead. On an axis from 20 to 21 the middle, 20.5, is a line; on one from
    // 5 to 6 it reads 5.5. The tolerance absorbs float error in v.
    const bool whole = std::fabs(v - std::round(v)) <= 0.1f;
    if (whole || (v > -10.0f && v < 10.0f && v != 0.0f)) {
      g.DrawText(labelX, Y + row, AxisNumber(v), kTextBaselineMiddle, 0);
    } else {
      g.SetColour(kSlotDraw, kLineColour);
      g.DrawLine(X + PlotRight + 1, Y + row, X + PlotRight + 7, Y + row, kSolidStyle, true);
    }
  }
}
