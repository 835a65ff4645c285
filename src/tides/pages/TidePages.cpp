/*
 * Shows a day of tide heights or tidal currents for one station as a graph, a table of events and
 * a readout at the cursor or the present time. Request marks the curve as waiting and asks the
 * reply cache; the reply arrives in OnEvent, which copies it into Information and lets ShowEvents
 * fill the labels through the free table functions. Draw places the readout, lets tWindow draw the
 * controls and then paints the graph over them. Heights and speeds are scaled in 1/256 units. Data
 * shared with other tasks is read under the event generator's lock.
 */
#include "tides/pages/TidePages.h"

#include <algorithm>
#include <cmath>

#include "events/EventGenerator.h"
#include "format/UnitRecords.h"
#include "format/Units.h"
#include "gps/Positions.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/UnitFactors.h"
#include "windows/Button.h"
#include "windows/DropDown.h"
#include "windows/Label.h"

namespace {

constexpr int32_t kTideEvent = 52;
constexpr int32_t kCurrentEvent = 53;
constexpr int32_t kMoonEvent = 24;
// These lists are handed to the window by pointer and with a separate count, so a number added
// here also needs the InterestCount set in the page's constructor.
constexpr int32_t kTideInterest[] = {24, 52};
constexpr int32_t kCurrentInterest[] = {53};

constexpr int32_t kPageFont = 7;
constexpr int16_t kControlHeight = 32;
constexpr int32_t kClosePhrase = 1397;
constexpr int32_t kDayCaptionPhrase = 1290, kMonthCaptionPhrase = 1291, kYearCaptionPhrase = 1289;
constexpr int32_t kFirstMonthPhrase = 238;
// The tide graph's empty states: "No data" and "Waiting for data...".
constexpr int32_t kNoDataPhrase = 1404;
constexpr int32_t kWaitingPhrase = 1570;
// The current graph's own: "No Data" and "Working".
constexpr int32_t kCurrentNoDataPhrase = 2386;
constexpr int32_t kCurrentWorkingPhrase = 2387;
// The names of the tide table's rows, colon included so that each
// language punctuates them its own way. High and low water have phrases
// of their own: the level lists' "High" and "Low" are worded differently
// in other languages.
constexpr int32_t kHighWaterPhrase = 2380;
constexpr int32_t kLowWaterPhrase = 2381;
constexpr int32_t kUpPhrase = 2382;
constexpr int32_t kDownPhrase = 2383;
constexpr int32_t kRisingPhrase = 2384;
constexpr int32_t kFallingPhrase = 2385;
// The moon frame's captions, colon included as the rows'.
constexpr int32_t kMoonrisePhrase = 2388;
constexpr int32_t kMoonsetPhrase = 2389;
// Nine marks split the day into eight steps of three hours. The first and last use the same
// phrase, because both stand for midnight.
constexpr int32_t kTimeMarkPhrases[9] = {539, 544, 545, 546, 543, 540, 541, 542, 539};
// The year list runs from 2000 to 2064. A list index is the year minus kFirstYear, so 2024 is
// entry 24.
constexpr int16_t kFirstYear = 2000, kYearCount = 65;
constexpr int32_t kGraphHeightTide = kTideGraphBottom - kGraphTop;  // 264

tString Phrase(int32_t id, int32_t language) { return tString(GetPhrase(id, language)); }

// Text of a value with one decimal and its unit.
tString ValueText(double value, int32_t decimals, const tString& unit) {
  return tString(value, decimals) + tString(" ") + unit;
}

}  // namespace

// --- the cursor

void tGraphCursor::Start(int32_t nowColumn) {
  // The cursor starts at the present time with single steps, so an acceleration left from an
  // earlier use does not carry over.
  Column = nowColumn;
  Step = 1;
  Counter = 0;
  On = true;
}

// Called after a move, so a new step counts from the next press on. Presses 1 and 2 move one
// column, 3 and 4 move two, 5 to 8 move three, and later ones six: eight presses to the left from
// column 100 end at 82.
void tGraphCursor::Accelerate() {
  ++Counter;
  if (Counter == 2) Step = 2;
  if (Counter == 4) Step = 3;
  if (Counter == 8) Step = 6;
}

// A press moves left by the current step and stops at column 0; a further press there wraps to the
// last column. The release resets the step, so only a held key accelerates. A curve count of 0 or
// -1 leaves the cursor at column 0.
void tGraphCursor::Left(int32_t curveCount, bool pressed) {
  if (pressed) {
    if (Column != 0) {
      Column = std::max(0, Column - Step);
      Accelerate();
    } else {
      Column = std::max(0, curveCount - 1);
    }
  } else {
    Step = 1;
    Counter = 0;
  }
}

// The mirror of Left, except that a move that reaches or passes the last column goes straight to
// column 0: with 100 points, a step of 3 from column 97 gives 100 and so 0. The release resets the
// step here too.
void tGraphCursor::Right(int32_t curveCount, bool pressed) {
  if (pressed) {
    if (Column < curveCount - 1) {
      Column += Step;
      if (Column >= curveCount - 1) Column = 0;
      Accelerate();
    }
  } else {
    Step = 1;
    Counter = 0;
  }
}

// Maps the minutes since midnight linearly onto the graph's width, so 12:00 is 720 / 1440 and
// falls on the middle column. The result is counted from the graph's left edge, and since one
// point is drawn per column it also serves as an index into the curve.
int32_t NowColumn(int32_t hour, int32_t minute) {
  return (kGraphRight - kGraphLeft) * (hour * 60 + minute) / 1440;
}

// The edges count as part of both rectangles, so two that merely touch already overlap.
bool RectsOverlap(const tRect& a, const tRect& b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

tString ShortTimeText(const tDateTime& time, int32_t style) {
  tString text = time.FormatTimeOfDay(style, MakeUnit(' '), true);
  text.Delete(5, 7);
  return text;
}

// Gives the factor from metres, the same factor in 1/256 for the integer graph scaling, and the
// phrase of the unit's name. For feet 839 / 256 is about 3.28 and for fathoms 139 / 256 about
// 0.54. A selector other than 0 and 1 means metres, with 256 as exactly 1.
tPageUnit DepthUnit(int32_t selector) {
  if (selector == 0) return {kFeetPerMetre, 839, 1324};
  if (selector == 1) return {kFathomsPerMetre, 139, 176};
  return {1.0, 256, 148};
}

// Works as DepthUnit does, but from knots: 474 / 256 is about 1.85 and 294 / 256 about 1.15. A
// selector other than 0 and 2 leaves the speed in knots.
tPageUnit SpeedUnit(int32_t selector) {
  if (selector == 0) return {UnitsPerKnot(0), 294, 151};
  if (selector == 2) return {UnitsPerKnot(2), 474, 1325};
  return {1.0, 256, 152};
}

// --- the tide arithmetic

void TideHeightRange(const tTideInformation& info, int32_t& max, int32_t& min) {
  max = INT32_MIN;
  min = INT32_MAX;
  auto take = [&](float height) {
    const int32_t v = int32_t(std::trunc(double(height) * 256.0));
    max = std::max(max, v);
    min = std::min(min, v);
  };
  // The counts are clamped to the arrays, and a PointCount of -1, which Request sets while
  // waiting, skips the curve.
  const int32_t events = std::clamp(info.EventCount, 0, kTideEvents);
  for (int32_t i = 0; i < events; ++i)
    if (info.Events[i].Kind != 0) take(info.Events[i].Height);
  if (info.PointCount > 0) {
    take(info.Points[0].Height);
    take(info.Points[std::min(info.PointCount, kCurvePoints) - 1].Height);
  }
  // Without any event or point the start values would remain, and their difference does not fit in
  // 32 bits; 0 and 0 stand for an empty day.
  if (max == INT32_MIN) max = min = 0;
}

// Works out the vertical scale that the bars and the datum line share. For heights from -1 to 2 m
// in metres, Max is 512, Min is -256 and Range is 768; PixelsPerUnit is 264 * 256 / 768 = 88, and
// height zero lies 88 * 2 = 176 pixels below the graph's top.
tTideScale MakeTideScale(const tTideInformation& info, int32_t fixedFactor) {
  tTideScale s;
  TideHeightRange(info, s.Max, s.Min);
  s.Max = int32_t(int64_t(s.Max) * fixedFactor / 256);
  s.Min = int32_t(int64_t(s.Min) * fixedFactor / 256);
  // A flat curve would make Range 0, and both the next division and the one in TideBarLength
  // divide by it.
  if (s.Max == s.Min) s.Max = s.Min + 1;
  s.Range = s.Max - s.Min;
  s.PixelsPerUnit = kGraphHeightTide * 256 / s.Range;
  // The product is formed in 64 bits because a flat curve gives 67584 pixels per unit. When even
  // the lowest height is above zero, the datum would fall below the graph: heights from 1 to 3 m
  // put it 396 pixels down, so it is held at the bottom edge.
  s.DatumY = std::min<int32_t>(kGraphTop + int32_t(int64_t(s.PixelsPerUnit) * s.Max / 256), kTideGraphBottom);
  return s;
}

// Gives the bar's length in pixels from the graph's bottom. On a scale from -1 to 2 m, a height of
// 0.5 m gives v = 128, and (128 + 256) * 264 / 768 = 132, half the graph. The factor must be the
// one the scale was made with, as v and scale.Min are subtracted directly.
int32_t TideBarLength(float height, int32_t fixedFactor, const tTideScale& scale) {
  const int64_t v = int64_t(std::trunc(double(height) * 256.0 * fixedFactor)) / 256;
  int64_t bar = ((v - scale.Min) * kGraphHeightTide * 256 / scale.Range) / 256;
  // A height under the scale's minimum gives no bar and one above its maximum a full bar, so
  // drawing stays inside the graph. The lowest height itself also gives 0, which BarEnd and Draw
  // report as no bar.
  if (bar < 0) bar = 0;
  if (kTideGraphBottom - bar < kGraphTop) bar = kGraphHeightTide;
  return int32_t(bar);
}

// Gives each curve point the colour of the rising or falling water it belongs to, by walking the
// points and the events together; both must be in order of time. With high water at 06:00 and low
// water at 12:00, the points up to 06:00 are rising, those up to 12:00 falling and later ones
// rising again.
std::vector<int32_t> TideBarColours(const tTideInformation& info) {
  const int32_t points = std::clamp(info.PointCount, 0, int32_t(kCurvePoints));
  const int32_t count = std::clamp(info.EventCount, 0, kTideEvents);
  std::vector<int32_t> colours(size_t(points), kRisingColour);
  if (points == 0) return colours;
  int32_t c = kRisingColour;
  // With no high or low water among the events, j stays at count, the loops below find nothing to
  // pass, and the whole curve keeps the rising colour.
  int32_t j = count;
  for (int32_t k = 0; k < count; ++k)
    if (info.Events[k].Kind == 1 || info.Events[k].Kind == 2) {
      j = k;
      // Before a high water the tide rises and before a low water it falls, so the first such
      // event tells the colour in front of it.
      c = info.Events[k].Kind == 1 ? kRisingColour : kFallingColour;
      break;
    }
  // Skips events that already lie before the first point, so that j ends at the last one passed
  // rather than at the day's first.
  while (j < count - 1 && info.Points[0].Time > info.Events[j + 1].Time) {
    if (info.Events[j].Kind == 1) c = kRisingColour;
    if (info.Events[j].Kind == 2) c = kFallingColour;
    ++j;
  }
  colours[0] = c;
  for (int32_t i = 1; i < points; ++i) {
    const int32_t t = info.Points[i].Time;
    // The change happens at the first point later than the event; a point exactly at its time
    // keeps the old colour. The switch-over stands for kinds other than 1 and 2, while a high or
    // low water passed in the loop below sets its colour outright. When several events fall
    // between two points, the last high or low decides.
    if (j < count && t > info.Events[j].Time) c = c == kRisingColour ? kFallingColour : kRisingColour;
    while (j < count && t > info.Events[j].Time) {
      if (info.Events[j].Kind == 1) c = kFallingColour;
      if (info.Events[j].Kind == 2) c = kRisingColour;
      ++j;
    }
    colours[size_t(i)] = c;
  }
  return colours;
}

// Turns the events into at most four rows of text and the two scale labels, in the unit given.
// With no events it returns before ScaleShown is set, and ShowEvents then leaves the scale labels
// hidden. Events of kind 0 are empty entries and take no row.
tTideTable MakeTideTable(const tTideInformation& info, const tPageUnit& unit, int32_t timeStyle,
                         int32_t language) {
  tTideTable table;
  if (info.EventCount <= 0) return table;
  const tString unitText = Phrase(unit.Phrase, language);
  const double f = unit.Factor;
  double first = 0.0, last = 0.0;
  const bool curve = info.PointCount > 0;
  // The curve's two ends take part in the scale texts, as they do in TideHeightRange, so that the
  // labels can match the bars when the day starts or ends beyond its events.
  if (curve) {
    first = info.Points[0].Height * f;
    last = info.Points[std::min(info.PointCount, kCurvePoints) - 1].Height * f;
  }
  // These start values lie outside any tide height, so the first event kept replaces both. If max
  // still holds its start value after the loop, every event was empty and the scale reads zero.
  double max = -2147483648.0, min = 2147483647.0;
  const int32_t count = std::min(info.EventCount, kTideEvents);
  for (int32_t i = 0; i < count && table.Rows.size() < 4; ++i) {
    const tTidePoint& e = info.Events[i];
    if (e.Kind == 0) continue;
    const double h = e.Height * f;
    if (h > max) max = curve ? std::max({h, first, last}) : h;
    if (h < min) min = curve ? std::min({h, first, last}) : h;
    tDateTime when;
    when.FromSeconds(e.Time);
    tTideRow row{tString(), ShortTimeText(when, timeStyle), ValueText(h, 1, unitText)};
    switch (e.Kind) {
      case 1: row.Name = Phrase(kHighWaterPhrase, language); break;
      case 2: row.Name = Phrase(kLowWaterPhrase, language); break;
      case 3: row.Name = Phrase(kUpPhrase, language); break;
      case 4: row.Name = Phrase(kDownPhrase, language); break;
      case 5: row.Name = Phrase(kRisingPhrase, language); break;
      case 6: row.Name = Phrase(kFallingPhrase, language); break;
      // An unknown kind still takes one of the four rows, but shows blanks.
      default: row = {tString(" "), tString(" "), tString(" ")}; break;
    }
    table.Rows.push_back(row);
  }
  if (max == -2147483648.0) max = min = 0.0;
  table.ScaleShown = true;
  table.Top = ValueText(max, 1, unitText);
  table.Bottom = ValueText(min, 1, unitText);
  return table;
}

// --- the current arithmetic

int32_t CurrentSpeedRange(const tCurrentInformation& info) {
  int32_t a = 0, b = 0;
  if (info.PointCount > 0) {
    a = std::abs(int32_t(std::trunc(info.Points[0].Speed))) * 256;
    b = std::abs(int32_t(std::trunc(info.Points[std::min(info.PointCount, kCurvePoints) - 1].Speed))) * 256;
  }
  for (const tCurrentPoint& e : info.Events) {
    if (e.Kind == 4) a = std::max(a, int32_t(std::trunc(double(e.Speed) * 256.0)));
    if (e.Kind == 5) b = std::max(b, std::abs(int32_t(std::trunc(double(e.Speed) * 256.0))));
  }
  return std::max(a, b);
}

// Gives the screen row where a bar that starts at the zero line ends. The sign is turned because
// rows count downward: 2 knots on a scale of 4 knots (1024) gives v = -512 and -512 * 100 / 1024 =
// -50, so a flood ends 50 pixels above the line and an equal ebb 50 below it.
int32_t CurrentBarEnd(float speed, int32_t fixedFactor, int32_t scaleMaximum) {
  constexpr int32_t kHalf = 100;
  // A day of slack water has a range of 0; dividing by 1 instead keeps a zero speed on the zero
  // line.
  if (scaleMaximum == 0) scaleMaximum = 1;
  const int64_t v = int64_t(std::trunc(double(speed) * 256.0 * fixedFactor * (-1.0 / 256.0)));
  const int64_t y = kCurrentZeroY + (v * kHalf * 256 / scaleMaximum) / 256;
  // The clamp keeps a speed beyond the scale inside the graph, since the scale is taken from the
  // events and the curve's ends rather than from every point.
  return int32_t(std::clamp<int64_t>(y, kGraphTop, kCurrentGraphBottom));
}

tCurrentTable MakeCurrentTable(const tCurrentInformation& info, const tPageUnit& unit, bool magnetic,
                               const tAngleOffset& variation, int32_t timeStyle, int32_t language) {
  constexpr size_t kShownSlacks = 4;
  // The words of both lists come from the phrase table, so that a page in
  // another language does not mix its own word for the ebb with English.
  constexpr int32_t kEbbPhrase = 654, kFloodPhrase = 2260;
  tCurrentTable table;
  const tString unitText = Phrase(unit.Phrase, language);
  // The maximum is converted to the displayed unit here and stays in 1/256, the form CurrentBarEnd
  // expects together with the unit's FixedFactor. A maximum of 896 reads as 3.5; from 10 on the
  // decimal is dropped to keep the label short.
  table.ScaleMaximum = int32_t(std::trunc(CurrentSpeedRange(info) * unit.Factor));
  const double value = table.ScaleMaximum / 256.0;
  table.Scale = ValueText(value, value < 10.0 ? 1 : 0, unitText);
  const int32_t count = std::clamp(info.EventCount, 0, kCurrentEvents);
  for (int32_t i = 0; i < count; ++i) {
    const tCurrentPoint& e = info.Events[i];
    if (e.Kind == 0) continue;
    const double speed = e.Speed * unit.Factor;
    double direction = e.Direction;
    // The angle record works in radians, so the direction in degrees is converted for the
    // subtraction and back again. A result of -5 degrees is then brought to 355.
    if (magnetic) direction = variation.Subtract(direction / kDegreesPerRadian) * kDegreesPerRadian;
    if (direction < 0.0) direction += 360.0;
    tDateTime when;
    when.FromSeconds(e.Time);
    const tString time = ShortTimeText(when, timeStyle);
    switch (e.Kind) {
      case 4:
      case 5:
        // Floods and ebbs fill the rows and slack times a list of their own. The two limits are
        // separate, so the loop keeps going when one list is full. The row shows the speed without
        // its sign, as the word for flood or ebb already tells the direction of flow.
        if (table.Rows.size() < 4)
          table.Rows.push_back({Phrase(e.Kind == 4 ? kFloodPhrase : kEbbPhrase, language), time,
                                ValueText(std::fabs(speed), 1, unitText),
                                tString(direction, 0) + Phrase(1141, language)});
        break;
      // Only four slack times are shown: later ones of a long day are
      // dropped rather than written past the list.
      case 3:
        if (table.Slacks.size() < kShownSlacks) table.Slacks.push_back(time);
        break;
      case 6:
        if (table.Slacks.size() < kShownSlacks)
          table.Slacks.push_back(time + tString(" ") + Phrase(kFloodPhrase, language));
        break;
      case 7:
        if (table.Slacks.size() < kShownSlacks)
          table.Slacks.push_back(time + tString(" ") + Phrase(kEbbPhrase, language));
        break;
      default: break;
    }
  }
  return table;
}

// --- the common page

tWndGPSTidePage::tWndGPSTidePage(tWindow* parent, const tResourceID& station, const tInt32Pair& id,
                                 int16_t controlCount, int32_t graphBottom)
    : tWindow(parent, id, 0, 0, 800, 480, false, true), Station(station), graphBottom_(graphBottom) {
  controls_.resize(size_t(controlCount));
  navigationRows_.assign(size_t(controlCount) * 4, int16_t(-1));
  navigation_ = reinterpret_cast<int16_t(*)[4]>(navigationRows_.data());
  Controls = controls_.data();
  ControlCount = controlCount;
  Navigation = navigation_;
  Focus = 0;
  Focusable = 1;
  UpdateCoversScreen();
}

// The page's members are destroyed before tWindow's destructor runs, so the base's pointers into
// them are cleared here first.
tWndGPSTidePage::~tWndGPSTidePage() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
  Navigation = nullptr;
}

// Returns null for an index outside the table, an empty entry or a control that is not a label.
// Callers test for it, which lets the page go on when a label could not be created.
tLabel* tWndGPSTidePage::Label(int32_t index) const {
  return index >= 0 && size_t(index) < controls_.size()
             ? dynamic_cast<tLabel*>(controls_[size_t(index)].Get())
             : nullptr;
}

// The table owns the label and the returned pointer only borrows it. The index is not tested, so
// it must lie below the control count given to the constructor. When creation fails, the entry
// stays empty and null is returned.
tLabel* tWndGPSTidePage::MakeLabel(int16_t index, int16_t x, int16_t y, int16_t w, int16_t h,
                                   int32_t alignment, const tString& caption) {
  tRef<tLabel> label = tRef<tLabel>::New(PackPoint(x, y), PackPoint(w, h), Graphics);
  if (label) {
    label->SetFont(kPageFont);
    label->Alignment = alignment;
    label->SetCaption(caption, false);
  }
  controls_[size_t(index)] = tRef<tControl>(label);
  return label.Get();
}

// Creates what both pages share, at the positions and table indexes the derived page passes in.
// Indexes 0 to 3 are fixed: the close button, then the day, month and year lists, on which
// OnControlSelected and OnControlChanged rely. The date captions take three indexes from
// firstDateLabel and the time marks nine from firstTimeMark, so these ranges must not meet the
// derived page's own.
void tWndGPSTidePage::MakeCommonControls(int16_t listTop, int16_t dayX, int16_t monthX, int16_t yearX,
                                         int16_t listHeight, int16_t labelTop, int16_t firstDateLabel,
                                         int16_t firstTimeMark, int16_t timeMarkY, int16_t topScale,
                                         int16_t bottomScale, int16_t bottomScaleY, int16_t readout) {
  tRef<tButton> close = tRef<tButton>::New(PackPoint(694, 442), PackPoint(100, kControlHeight), Graphics);
  if (close) {
    close->SetFont(kPageFont);
    close->SetCaption(Phrase(kClosePhrase, Language), false);
  }
  controls_[0] = tRef<tControl>(close);
  const int16_t xs[3] = {dayX, monthX, yearX};
  const int16_t widths[3] = {100, 145, 100};
  const int32_t captions[3] = {kDayCaptionPhrase, kMonthCaptionPhrase, kYearCaptionPhrase};
  for (int16_t k = 0; k < 3; ++k) {
    tRef<tDropDownBox> list = tRef<tDropDownBox>::New(PackPoint(xs[k], listTop),
                                                      PackPoint(widths[k], listHeight), Graphics, uint8_t(0));
    controls_[size_t(1 + k)] = tRef<tControl>(list);
    MakeLabel(int16_t(firstDateLabel + k), xs[k], labelTop, widths[k], kControlHeight, 0,
              Phrase(captions[k], Language));
  }
  // The time marks keep their centres (30 + 81 k) in labels twice as wide
  // as the marks' 30 pixels, so that marks such as "12a" show whole.
  for (int16_t k = 0; k < 9; ++k)
    MakeLabel(int16_t(firstTimeMark + k), int16_t(81 * k), timeMarkY, 60, kControlHeight, 1,
              Phrase(kTimeMarkPhrases[k], Language));
  // These indexes are kept because LayoutReadout and DrawGraphFrame later look the labels up by
  // them.
  topScale_ = topScale;
  bottomScale_ = bottomScale;
  readout_ = readout;
  MakeLabel(topScale, 685, 30, 100, kControlHeight, 0, tString());
  MakeLabel(bottomScale, 685, bottomScaleY, 100, kControlHeight, 0, tString());
  // The readout stays hidden until PlaceReadout has a point to show.
  if (tLabel* label = MakeLabel(readout, 685, 30, 100, kControlHeight, 0, tString()))
    label->SetVisible(false);
  // The last two numbers of each call link the four usable controls in a ring: 0, 1, 2, 3 and back
  // to 0.
  SetControlNeighbours(1, 1, 1, 0, 2);
  SetControlNeighbours(2, 2, 2, 1, 3);
  SetControlNeighbours(3, 3, 3, 2, 0);
  SetControlNeighbours(0, 0, 0, 3, 1);
}

// The lists are filled in the order of their indexes, since OnControlChanged turns an index back
// into a date by adding 1 for day and month and kFirstYear for the year. The lock covers only the
// copy of the date, not the work on the lists.
void tWndGPSTidePage::TakeTodayAndFillDateLists() {
  {
    tLockScope lock(EventGenerator().Lock);
    PageDate = EventGenerator().Navigation.CurrentDate;
  }
  auto list = [this](int32_t index) { return dynamic_cast<tDropDownBox*>(controls_[size_t(index)].Get()); };
  tDropDownBox* day = list(1);
  tDropDownBox* month = list(2);
  tDropDownBox* year = list(3);
  if (!day || !month || !year) return;
  for (int32_t k = 0; k < 12; ++k)
    month->AddItemEx(Phrase(kFirstMonthPhrase + k, Language), tString(), tString());
  for (int16_t k = 0; k < kYearCount; ++k) year->AddItem(tString(int16_t(kFirstYear + k), false), tString());
  for (int16_t k = 1; k <= 31; ++k) day->AddItem(tString(k, false), tString());
  month->SelectItem(int16_t(PageDate.Month - 1));
  day->SelectItem(int16_t(PageDate.Day - 1));
  const int32_t yearIndex = PageDate.Year - kFirstYear;
  // A year outside 2000 to 2064 has no entry, so the first one is selected instead of an index
  // beyond the list.
  year->SelectItem(int16_t(yearIndex >= 0 && yearIndex < kYearCount ? yearIndex : 0));
}

// Asks for new data once the user changes a date list; a change reported while the list is not
// being edited is ignored. All three lists are read again, whichever changed, so PageDate matches
// what they show. Its time of day is left alone.
void tWndGPSTidePage::OnControlChanged(int32_t index) {
  if (index < 1 || index > 3) return;
  auto* changed = dynamic_cast<tDropDownBox*>(controls_[size_t(index)].Get());
  if (!changed || !changed->Editing) return;
  auto* day = dynamic_cast<tDropDownBox*>(controls_[1].Get());
  auto* month = dynamic_cast<tDropDownBox*>(controls_[2].Get());
  auto* year = dynamic_cast<tDropDownBox*>(controls_[3].Get());
  if (!day || !month || !year) return;
  PageDate.Month = int16_t(month->GetSelectedIndex() + 1);
  PageDate.Year = int16_t(year->GetSelectedIndex() + kFirstYear);
  PageDate.Day = int16_t(day->GetSelectedIndex() + 1);
  Request();
}

// While a list is open, the arrow keys belong to it; the key handlers use this test to leave them
// to tWindow.
bool tWndGPSTidePage::FocusedListOpen() const {
  if (!Controls || Focus < 0 || Focus >= ControlCount) return false;
  const auto* list = dynamic_cast<const tEnterableControl*>(Controls[Focus].Get());
  return list && list->Editing;
}

// Up moves the user from the controls to the graph: the cursor appears at the present time and the
// focused control loses its focus. When the cursor is already on or a list is open, the key goes
// to tWindow.
void tWndGPSTidePage::OnUpKey(bool pressed) {
  if (Cursor.On || FocusedListOpen()) {
    tWindow::OnUpKey(pressed);
    return;
  }
  Cursor.Start(NowColumnValue);
  if (Focus >= 0 && Focus < ControlCount)
    if (auto* control = dynamic_cast<tSelectableControl*>(Controls[Focus].Get())) control->SetFocus(false);
}

// Undoes OnUpKey. Focus was not changed while the cursor was on, so the same control gets its
// focus back.
void tWndGPSTidePage::OnDownKey(bool pressed) {
  if (!Cursor.On || FocusedListOpen()) {
    tWindow::OnDownKey(pressed);
    return;
  }
  Cursor.On = false;
  if (Focus >= 0 && Focus < ControlCount)
    if (auto* control = dynamic_cast<tSelectableControl*>(Controls[Focus].Get())) control->SetFocus(true);
}

// With the cursor on, left and right stay with the graph and do not move the focus. Releases are
// passed on as well, because the cursor needs them to reset its step.
void tWndGPSTidePage::OnLeftKey(bool pressed) {
  if (Cursor.On)
    Cursor.Left(CurveCount(), pressed);
  else
    tWindow::OnLeftKey(pressed);
}

void tWndGPSTidePage::OnRightKey(bool pressed) {
  if (Cursor.On)
    Cursor.Right(CurveCount(), pressed);
  else
    tWindow::OnRightKey(pressed);
}

void tWndGPSTidePage::OnControlSelected(int32_t index) {
  if (index == 0) tWindow::Close();
}

void tWndGPSTidePage::Draw() { tWindow::Draw(); }

// Centres the readout on the bar's end in a box 24 pixels high, between the graph's right edge and
// the window's, with 5 pixels free on each side.
void tWndGPSTidePage::PlaceReadout(int32_t y, const tString& text) {
  tLabel* readout = Label(readout_);
  if (!readout) return;
  readout->SetRect(PackPoint(kGraphRight + 5, y - 12), PackPoint(Right - 5, y + 12));
  readout->SetCaption(text, false);
  readout->SetVisible(true);
}

// Places the readout before tWindow::Draw paints the controls, so that the label is drawn at the
// position of this pass and not of the last one. It finds the bar's end through BarEnd, without
// drawing. A point outside the curve or without a bar leaves the labels as they are.
void tWndGPSTidePage::LayoutReadout() {
  const int32_t curves = std::min<int32_t>(CurveCount(), kCurvePoints);
  if (curves <= 0) return;
  {
    tLockScope lock(EventGenerator().Lock);
    const tDateTime& now = EventGenerator().Navigation.CurrentDate;
    NowColumnValue = NowColumn(now.Hour, now.Minute);
  }
  const int32_t point = Cursor.On ? Cursor.Column : NowColumnValue;
  if (point < 0 || point >= curves) return;
  tString text;
  const int32_t y = BarEnd(point, text);
  if (y < 0) return;
  tLabel* readout = Label(readout_);
  if (!readout) return;
  PlaceReadout(y, text);
  const tRect r = readout->GetRect();
  // The scale labels share the readout's column on the right, so one that it covers is hidden and
  // shown again once the readout has moved away. Empty labels are left out.
  for (tLabel* scale : {Label(topScale_), Label(bottomScale_)})
    if (scale && !scale->Caption.IsEmpty()) scale->SetVisible(!RectsOverlap(r, scale->GetRect()));
}

// Paints the graph for both pages. The caller's bars function draws point i, sets its text and
// returns the row where the bar ends, or a negative value when there is none. The order matters:
// the background comes first, then the bars, and last the lines for the present time, the cursor,
// the readout and the datum, which would otherwise be covered.
template <class tBars>
void tWndGPSTidePage::DrawGraphFrame(int32_t datumY, tBars bars, const char*) {
  tPackageGraphics* g = Graphics.Get();
  if (!g) return;
  const tRect window{X, Y, Right, Bottom};
  const int32_t b = graphBottom_;
  g->SetClipRect(window);
  if (Cursor.On) {
    g->SetColour(0, kCursorFrameColour);
    g->DrawBox(kGraphLeft - 3, kGraphTop - 3, kGraphRight + 3, b + 3, 15);
  }
  g->SetColour(0, 1);
  g->SetColour(5, 1);
  g->DrawBox(kGraphLeft, kGraphTop, kGraphRight, b, 22);
  g->SetColour(5, 6);
  g->SetColour(17, 6);
  const int32_t curves = CurveCount();
  // A count of 0 or less has no bars to draw; GraphNotice tells no data from data still awaited,
  // and the page's text is centred in the graph.
  if (curves <= 0) {
    g->SetColour(1, 4);
    g->SelectFont(kPageFont);
    g->DrawText((kGraphLeft + kGraphRight) / 2, (kGraphTop + b) / 2, GraphNotice(), 3, 0);
    g->SetColour(1, 7);
  } else {
    {
      tLockScope lock(EventGenerator().Lock);
      const tDateTime& now = EventGenerator().Navigation.CurrentDate;
      NowColumnValue = NowColumn(now.Hour, now.Minute);
    }
    const int32_t readoutPoint = Cursor.On ? Cursor.Column : NowColumnValue;
    int32_t readoutY = -1;
    tLabel* readout = Label(readout_);
    tLabel* top = Label(topScale_);
    tLabel* bottom = Label(bottomScale_);
    // The count comes with the reply, so it is limited to the size of the point array before bars
    // uses i as an index.
    const int32_t points = std::min<int32_t>(curves, kCurvePoints);
    for (int32_t i = 0; i < points; ++i) {
      tString text;
      const int32_t y = bars(*g, i, text);
      if (y < 0) continue;
      // Without the cursor the readout follows the present time. Its row is kept for the
      // horizontal line, which is drawn only after all bars; -1 means that the point had no bar
      // and the line is left out.
      if (i == readoutPoint) {
        readoutY = y;
        PlaceReadout(y, text);
      }
      if (readout && readout->IsVisible()) {
        const tRect r = readout->GetRect();
        if (top) top->SetVisible(!RectsOverlap(r, top->GetRect()) && !top->Caption.IsEmpty());
        if (bottom) bottom->SetVisible(!RectsOverlap(r, bottom->GetRect()) && !bottom->Caption.IsEmpty());
      }
    }
    g->SetLineStyle(3, 4);
    if (Cursor.On) {
      g->SetColour(17, kRisingColour);
      g->SetColour(0, kFallingColour);
    } else {
      g->SetColourDirect(17, 0);
      g->SetColourDirect(0, 15);
    }
    // Each marker is drawn as two neighbouring lines, which makes it two pixels wide.
    for (int32_t dx = 0; dx < 2; ++dx)
      g->DrawLine(kGraphLeft + NowColumnValue + dx, kGraphTop, kGraphLeft + NowColumnValue + dx, b, 4, true);
    if (Cursor.On) {
      g->SetColourDirect(17, 0);
      g->SetColourDirect(0, 15);
      for (int32_t dx = 0; dx < 2; ++dx)
        g->DrawLine(kGraphLeft + Cursor.Column + dx, kGraphTop, kGraphLeft + Cursor.Column + dx, b, 4, true);
    }
    if (readoutY >= 0)
      for (int32_t dy = 0; dy < 2; ++dy)
        g->DrawLine(kGraphLeft, readoutY + dy, kGraphRight, readoutY + dy, 4, true);
    for (int32_t dy = 0; dy < 2; ++dy)
      g->DrawLine(kGraphLeft, datumY + dy, kGraphRight, datumY + dy, 4, true);
  }
  g->SetClipRect(window);
  g->SetColour(0, 7);
  g->DrawLine(kGraphLeft, kGraphTop, kGraphLeft, b, 0, true);
  g->DrawLine(kGraphRight, kGraphTop, kGraphRight, b, 0, true);
}

// --- the tide page

tWndGPSTides::tWndGPSTides(tWindow* parent, const tResourceID& station)
    : tWndGPSTidePage(parent, station, kTidePageWindow, 37, kTideGraphBottom) {
  // The page listens for the moon's result as well as the tide reply. Information starts with no
  // points, so the graph shows the no-data notice until Request marks it as waiting.
  InterestList = kTideInterest;
  InterestCount = 2;
  Information.EventCount = 0;
  Information.PointCount = 0;
}

void tWndGPSTides::Open(tWindow* parent, const tResourceID& station) {
  NewChildWindow<tWndGPSTides>(parent, station);
}

// The 37 entries of the control table are shared out as follows: 0 to 3 common controls, 4 to 15
// four rows of three labels, 16 to 19 the moon, 20 and 21 the scale, 22 and 23 frames, 24 to 26
// date captions, 27 to 35 time marks and 36 the readout. ShowEvents and OnEvent use these numbers
// directly, so they must change together.
void tWndGPSTides::CreateControls() {
  MakeCommonControls(445, 336, 441, 591, 29, 413, 24, 27, 299, 20, 21, 276, 36);
  for (int16_t r = 0; r < 4; ++r) {
    const int16_t y = int16_t(356 + 30 * r);
    MakeLabel(int16_t(4 + 3 * r), 10, y, 102, kControlHeight, 0, tString());
    MakeLabel(int16_t(5 + 3 * r), 117, y, 102, kControlHeight, 2, tString());
    MakeLabel(int16_t(6 + 3 * r), 224, y, 102, kControlHeight, 2, tString());
  }
  MakeLabel(16, 341, 353, 117, kControlHeight, 2, tString());
  MakeLabel(17, 341, 383, 117, kControlHeight, 2, tString());
  MakeLabel(18, 463, 353, 117, kControlHeight, 0, tString());
  MakeLabel(19, 463, 383, 117, kControlHeight, 0, tString());
  auto frame = [this](int16_t index, int16_t x, int16_t y, int16_t w, int16_t h, int32_t phrase) {
    tRef<tFrame> made = tRef<tFrame>::New(PackPoint(x, y), PackPoint(w, h), Graphics);
    if (made) made->SetCaption(Phrase(phrase, Language), false);
    controls_[size_t(index)] = tRef<tControl>(made);
  };
  frame(22, 5, 335, 327, 141, 45);
  frame(23, 336, 335, 250, 76, 551);
  for (int16_t i = 4; i <= 15; ++i)
    if (tLabel* label = Label(i)) label->SetVisible(false);
  if (tLabel* label = Label(20)) label->SetVisible(false);
  if (tLabel* label = Label(21)) label->SetVisible(false);
}

void tWndGPSTides::OnOpen() { TakeTodayAndFillDateLists(); }

// Asks again whenever the options change, so that the table texts, which are made in ShowEvents,
// come back in the new unit. This is also what sends a request apart from a change of date; OnOpen
// only fills the lists.
void tWndGPSTides::OnOptionsChanged() {
  LoadUnitOptions(Units);
  Request();
}

void tWndGPSTides::OnControlChanged(int32_t index) { tWndGPSTidePage::OnControlChanged(index); }

void tWndGPSTides::Request() {
  // A count of -1 means waiting. It drops the old curve at once, so another day's bars do not
  // stand under the new date.
  Information.PointCount = -1;
  Information.EventCount = 0;
  EventGenerator().ReplyCache.GetTideInformation(
      tStationQuery{Station, PageDate.ToSeconds(), kDayPointCount});
  RequestMoonTimes();
}

// Copies the position and the offset under one lock, so both come from the same navigation state,
// and sends the query after the lock is released. The offset is local time minus UTC in seconds:
// 14:00 local at 12:00 UTC gives 7200. The date is the page's, set to noon.
void tWndGPSTides::RequestMoonTimes() {
  tSunMoonQuery query;
  {
    tLockScope lock(EventGenerator().Lock);
    const tGPSKV& nav = EventGenerator().Navigation;
    query.Position = LatLonToMercator(nav.Current.Position());
    query.UtcOffset = nav.CurrentDate.ToSeconds() - nav.UtcDate.ToSeconds();
  }
  query.Date = PageDate;
  query.Date.Hour = 12;
  query.Date.Minute = 0;
  EventGenerator().SunMoon.RequestCalculation(query);
}

void tWndGPSTides::OnEvent(int32_t event) {
  // Held for the whole handler, since moon is a reference into the shared result and not a copy.
  tLockScope lock(EventGenerator().Lock);
  if (event == kMoonEvent) {
    const tMoonResult& moon = EventGenerator().SunMoon.Moon;
    // A result that is not valid changes nothing, so the moon frame keeps what it showed. The two
    // captions are set only with a valid result and stay empty before the first one.
    if (!moon.Valid) return;
    LoadDateTimeOptions(TimeStyle, DateOrder);
    // The calculation flags a day on which the moon does not rise or set;
    // the time it leaves then is no time of that day.
    const bool noRise = (moon.Flags & kSunMoonNoRise) != 0;
    const bool noSet = (moon.Flags & kSunMoonNoSet) != 0;
    if (tLabel* l = Label(19))
      l->SetCaption(noSet ? tString("--:--") : ShortTimeText(moon.Set, TimeStyle), false);
    if (tLabel* l = Label(18))
      l->SetCaption(noRise ? tString("--:--") : ShortTimeText(moon.Rise, TimeStyle), false);
    if (tLabel* l = Label(16)) l->SetCaption(Phrase(kMoonrisePhrase, Language), false);
    if (tLabel* l = Label(17)) l->SetCaption(Phrase(kMoonsetPhrase, Language), false);
    return;
  }
  if (event != kTideEvent) return;
  Information = EventGenerator().ReplyCache.Tide;
  Title = Information.StationName;
  SetTitleFont(kPageFont);
  ShowEvents();
}

// Hides every row first, because a day with fewer events than the last would otherwise keep old
// rows. Row r takes the labels 4 + 3r to 6 + 3r: the time in row 2 is label 11.
void tWndGPSTides::ShowEvents() {
  for (int16_t i = 4; i <= 15; ++i)
    if (tLabel* label = Label(i)) label->SetVisible(false);
  // Emptied too: the readout shows again only scale labels that hold a value.
  for (int16_t i = 20; i <= 21; ++i)
    if (tLabel* label = Label(i)) {
      label->SetVisible(false);
      label->SetCaption(tString(), false);
    }
  LoadDateTimeOptions(TimeStyle, DateOrder);
  const tTideTable table =
      MakeTideTable(Information, DepthUnit(Units.S[kDepthSelector]), TimeStyle, Language);
  for (size_t r = 0; r < table.Rows.size(); ++r) {
    const tString* texts[3] = {&table.Rows[r].Name, &table.Rows[r].Time, &table.Rows[r].Height};
    for (int32_t c = 0; c < 3; ++c)
      if (tLabel* label = Label(int32_t(4 + 3 * r + c))) {
        label->SetCaption(*texts[c], false);
        label->SetVisible(true);
      }
  }
  if (!table.ScaleShown) return;
  if (tLabel* label = Label(20)) {
    label->SetCaption(table.Top, false);
    label->SetVisible(true);
  }
  if (tLabel* label = Label(21)) {
    label->SetCaption(table.Bottom, false);
    label->SetVisible(true);
  }
}

// Gives LayoutReadout the end and text of one bar. It must work them out as the bars function in
// Draw does, or the readout would be laid out beside a different height than the one painted.
int32_t tWndGPSTides::BarEnd(int32_t i, tString& text) {
  const tPageUnit unit = DepthUnit(Units.S[kDepthSelector]);
  const tTideScale scale = MakeTideScale(Information, unit.FixedFactor);
  const int32_t bar = TideBarLength(Information.Points[i].Height, unit.FixedFactor, scale);
  if (bar == 0) return -1;
  text = ValueText(Information.Points[i].Height * unit.Factor, 1, Phrase(unit.Phrase, Language));
  return kTideGraphBottom - bar;
}

// The scale and colours are computed once for the whole pass. TideBarColours limits its count to
// kCurvePoints as DrawGraphFrame does, so every column that is drawn has a colour.
void tWndGPSTides::Draw() {
  LayoutReadout();
  tWindow::Draw();
  const tPageUnit unit = DepthUnit(Units.S[kDepthSelector]);
  const tString unitText = Phrase(unit.Phrase, Language);
  const tTideScale scale = MakeTideScale(Information, unit.FixedFactor);
  const std::vector<int32_t> colours = TideBarColours(Information);
  const tRect window{X, Y, Right, Bottom};
  auto bars = [&](tPackageGraphics& g, int32_t i, tString& text) {
    const int32_t bar = TideBarLength(Information.Points[i].Height, unit.FixedFactor, scale);
    if (bar == 0) return -1;
    const int32_t x = kGraphLeft + i;
    // Column 0 keeps the background colour the frame left set.
    if (i > 0) {
      g.SetClipRect(window);
      g.SetColour(0, colours[size_t(i)]);
    }
    g.DrawLine(x, kTideGraphBottom, x, kTideGraphBottom - bar, 0, true);
    text = ValueText(Information.Points[i].Height * unit.Factor, 1, unitText);
    return kTideGraphBottom - bar;
  };
  DrawGraphFrame(scale.DatumY, bars, nullptr);
}

tString tWndGPSTides::GraphNotice() const {
  if (CurveCount() > 0) return tString();
  return Phrase(CurveCount() == 0 ? kNoDataPhrase : kWaitingPhrase, Language);
}

// --- the current page

tWndGPSCurrents::tWndGPSCurrents(tWindow* parent, const tResourceID& station)
    : tWndGPSTidePage(parent, station, kCurrentPageWindow, 41, kCurrentGraphBottom) {
  InterestList = kCurrentInterest;
  InterestCount = 1;
  Information.EventCount = 0;
  Information.PointCount = 0;
  // The angle record is prepared here; ShowEvents later only replaces its base angle.
  InitAngleRecord(Variation);
}

void tWndGPSCurrents::Open(tWindow* parent, const tResourceID& station) {
  NewChildWindow<tWndGPSCurrents>(parent, station);
}

// The 41 entries of this page's table: 0 to 3 common controls, 4 to 19 four rows of four labels,
// 20 and 21 the scale, 22 to 25 slack times, 26 to 28 date captions, 29 and 30 frames, 31 to 39
// time marks and 40 the readout. The labels of a row are numbered name, time, speed, direction,
// although the name stands last on the screen.
void tWndGPSCurrents::CreateControls() {
  MakeCommonControls(442, 5, 110, 260, kControlHeight, 410, 26, 31, 233, 20, 21, 210, 40);
  for (int16_t r = 0; r < 4; ++r) {
    const int16_t y = int16_t(290 + 30 * r);
    MakeLabel(int16_t(4 + 4 * r), 358, y, 111, kControlHeight, 0, tString());
    MakeLabel(int16_t(5 + 4 * r), 5, y, 111, kControlHeight, 2, tString());
    MakeLabel(int16_t(6 + 4 * r), 126, y, 111, kControlHeight, 0, tString());
    MakeLabel(int16_t(7 + 4 * r), 242, y, 111, kControlHeight, 0, tString());
  }
  // The slack times take the width of their frame: a time followed by a
  // language's word for flood or ebb is longer than the English "Fld".
  for (int16_t k = 0; k < 4; ++k)
    MakeLabel(int16_t(22 + k), 484, int16_t(290 + 30 * k), 300, kControlHeight, 0, tString());
  auto frame = [this](int16_t index, int16_t x, int16_t y, int16_t w, int16_t h, int32_t phrase) {
    tRef<tFrame> made = tRef<tFrame>::New(PackPoint(x, y), PackPoint(w, h), Graphics);
    if (made) made->SetCaption(Phrase(phrase, Language), false);
    controls_[size_t(index)] = tRef<tControl>(made);
  };
  frame(29, 479, 269, 311, 141, 1081);
  frame(30, 5, 269, 470, 141, 44);
  for (int16_t i = 4; i <= 25; ++i)
    if (i < 20 || i > 21)
      if (tLabel* label = Label(i)) label->SetVisible(false);
}

// The request waits for OnOptionsChanged, which the opening runs after the
// page listens for its event: a reply faster than that would be lost.
void tWndGPSCurrents::OnOpen() { TakeTodayAndFillDateLists(); }

void tWndGPSCurrents::OnOptionsChanged() {
  LoadUnitOptions(Units);
  // Only the first call sends a request; later option changes just load the units.
  if (!asked_) {
    asked_ = true;
    Request();
  }
}

void tWndGPSCurrents::OnControlChanged(int32_t index) { tWndGPSTidePage::OnControlChanged(index); }

void tWndGPSCurrents::Request() {
  Information.PointCount = -1;
  Information.EventCount = 0;
  const int32_t t = PageDate.ToSeconds();
  EventGenerator().ReplyCache.GetCurrentInformation(tStationQuery{Station, t, kDayPointCount});
  // Sets the magnetic model to the page's date and the present navigation position, so that its
  // declination is ready when the reply arrives and ShowEvents needs it for magnetic directions.
  MagneticModelSetTime(MagneticModel, t);
  tLockScope lock(EventGenerator().Lock);
  MagneticModelSetPosition(MagneticModel, EventGenerator().Navigation.Current.Position());
}

void tWndGPSCurrents::OnEvent(int32_t event) {
  if (event != kCurrentEvent) return;
  {
    // The reply is copied under the lock, and the labels are then filled from the page's own copy
    // without holding it.
    tLockScope lock(EventGenerator().Lock);
    Information = EventGenerator().ReplyCache.Current;
  }
  Title = Information.StationName;
  SetTitleFont(kPageFont);
  ShowEvents();
}

void tWndGPSCurrents::ShowEvents() {
  for (int16_t i = 4; i <= 25; ++i)
    if (i < 20 || i > 21)
      if (tLabel* label = Label(i)) label->SetVisible(false);
  LoadDateTimeOptions(TimeStyle, DateOrder);
  // The declination must be in place before MakeCurrentTable runs, as that subtracts the variation
  // from each direction when the heading reference is not 0.
  Variation.BaseAngle = MagneticModel.Declination;
  const tCurrentTable table =
      MakeCurrentTable(Information, SpeedUnit(Units.S[kSpeedSelector]),
                       Units.S[kHeadingReferenceSelector] != 0, Variation, TimeStyle, Language);
  // Kept for BarEnd and Draw, so that the bars are measured against the same maximum that the
  // scale labels show.
  ScaleMaximum = table.ScaleMaximum;
  // The zero line lies between equal halves, so the same value stands at the top for the flood and
  // at the bottom for the ebb.
  for (int32_t i = 20; i <= 21; ++i)
    if (tLabel* label = Label(i)) {
      label->SetCaption(table.Scale, false);
      label->SetVisible(true);
    }
  for (size_t r = 0; r < table.Rows.size(); ++r) {
    const tString* texts[4] = {&table.Rows[r].Name, &table.Rows[r].Time, &table.Rows[r].Speed,
                               &table.Rows[r].Direction};
    for (int32_t c = 0; c < 4; ++c)
      if (tLabel* label = Label(int32_t(4 + 4 * r + c))) {
        label->SetCaption(*texts[c], false);
        label->SetVisible(true);
      }
  }
  for (size_t k = 0; k < table.Slacks.size(); ++k)
    if (tLabel* label = Label(int32_t(22 + k))) {
      label->SetCaption(table.Slacks[k], false);
      label->SetVisible(true);
    }
}

// The counterpart of the bars function in Draw for LayoutReadout. A point of kind 0 holds no value
// and gives -1, whereas a speed of zero is a value and ends on the zero line.
int32_t tWndGPSCurrents::BarEnd(int32_t i, tString& text) {
  const tCurrentPoint& p = Information.Points[i];
  if (p.Kind == 0) return -1;
  const tPageUnit unit = SpeedUnit(Units.S[kSpeedSelector]);
  text = ValueText(std::fabs(p.Speed * unit.Factor), 1, Phrase(unit.Phrase, Language));
  return CurrentBarEnd(p.Speed, unit.FixedFactor, ScaleMaximum == 0 ? 1 : ScaleMaximum);
}

void tWndGPSCurrents::Draw() {
  LayoutReadout();
  tWindow::Draw();
  const tPageUnit unit = SpeedUnit(Units.S[kSpeedSelector]);
  const tString unitText = Phrase(unit.Phrase, Language);
  // Before the first reply, or on a day without any current, the maximum may be 0, and
  // CurrentBarEnd divides by it.
  if (ScaleMaximum == 0) ScaleMaximum = 1;
  const tRect window{X, Y, Right, Bottom};
  auto bars = [&](tPackageGraphics& g, int32_t i, tString& text) {
    const tCurrentPoint& p = Information.Points[i];
    if (p.Kind == 0) return -1;
    const int32_t y = CurrentBarEnd(p.Speed, unit.FixedFactor, ScaleMaximum);
    g.SetClipRect(window);
    // Rows above the zero line have smaller numbers, so a smaller y is a flood and takes the
    // rising colour, and a larger one is an ebb. A bar of no length takes a colour of its own.
    g.SetColour(0, y < kCurrentZeroY ? kRisingColour : y > kCurrentZeroY ? kFallingColour : 7);
    g.DrawLine(kGraphLeft + i, kCurrentZeroY, kGraphLeft + i, y, 0, true);
    text = ValueText(std::fabs(p.Speed * unit.Factor), 1, unitText);
    return y;
  };
  DrawGraphFrame(kCurrentZeroY, bars, nullptr);
}

tString tWndGPSCurrents::GraphNotice() const {
  if (CurveCount() > 0) return tString();
  // A count of 0 is a reply without data; the -1 set by Request shows the working notice.
  return Phrase(CurveCount() == 0 ? kCurrentNoDataPhrase : kCurrentWorkingPhrase, Language);
}
