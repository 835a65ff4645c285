#pragma once
// The tide page and the current page: one station's day from midnight to
// midnight as a bar graph (651 columns over 650 pixels), the day's events
// in a table below it, three date lists and a close button. UP puts a time
// cursor on the graph that LEFT and RIGHT move, faster the longer the key
// is held; DOWN takes it away. The tide page also shows the moonrise and
// moonset of the day at the boat's position.
//
// The pages ask the event generator's reply cache for the station's day
// and are told by event 52 (tide) or 53 (current) when it is in; the moon
// times come from the sun/moon cache with event 24. Both caches are read
// under the event generator's lock, and only while copying.
//
// The group manager's task, under the window lock like every window.

#include <cstdint>
#include <vector>

#include "gps/MagneticModel.h"
#include "kernel/DateTime.h"
#include "kernel/Maths.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "kernel/UnitOptions.h"
#include "search/DataSearchMessages.h"
#include "windows/Window.h"

inline constexpr tInt32Pair kTidePageWindow{kGroupDialogs, 2038};
inline constexpr tInt32Pair kCurrentPageWindow{kGroupDialogs, 2039};

// The graph: columns L..R, rows T..B (B depends on the page).
inline constexpr int32_t kGraphLeft = 30;
inline constexpr int32_t kGraphRight = 680;
inline constexpr int32_t kGraphTop = 30;
inline constexpr int32_t kTideGraphBottom = 294;
inline constexpr int32_t kCurrentGraphBottom = 228;
inline constexpr int16_t kDayPointCount = 651;

// Bar colours: rising tide or flood, falling tide or ebb, and the cursor
// frame.
inline constexpr int32_t kRisingColour = 97;
inline constexpr int32_t kFallingColour = 98;
inline constexpr int32_t kCursorFrameColour = 212;

// --- the arithmetic of the pages, kept apart from the windows

// The time cursor over the graph.
struct tGraphCursor {
  int32_t Column = 0;
  int16_t Step = 1;
  int16_t Counter = 0;
  bool On = false;

  void Start(int32_t nowColumn);
  // One move of a held key: earlier wraps from the first column to the
  // last, later from the last to the first.
  void Left(int32_t curveCount, bool pressed);
  void Right(int32_t curveCount, bool pressed);

private:
  void Accelerate();
};

// The graph column of a time of day.
int32_t NowColumn(int32_t hour, int32_t minute);
// Whether two rectangles share a pixel (corners inclusive).
bool RectsOverlap(const tRect& a, const tRect& b);
// "hh:mm" (or "hh:mm AM"): the time of day without its seconds.
tString ShortTimeText(const tDateTime& time, int32_t style);

// The depth unit of the tide page by its selector (feet, fathoms, metres).
struct tPageUnit {
  double Factor = 1.0;
  int32_t FixedFactor = 256;  // x 1/256
  int32_t Phrase = 0;
};
tPageUnit DepthUnit(int32_t selector);
// The speed unit of the current page (miles per hour, knots, km/h).
tPageUnit SpeedUnit(int32_t selector);

// The tide page's vertical scale, in display units x 256.
struct tTideScale {
  int32_t Max = 0;
  int32_t Min = 0;
  int32_t Range = 1;
  int32_t PixelsPerUnit = 0;  // x 256
  int32_t DatumY = 0;
};
// Extremes of the events and the day's first and last heights, metres x 256.
void TideHeightRange(const tTideInformation& info, int32_t& max, int32_t& min);
tTideScale MakeTideScale(const tTideInformation& info, int32_t fixedFactor);
// Bar length of a height in pixels (0..264).
int32_t TideBarLength(float height, int32_t fixedFactor, const tTideScale& scale);
// The colour of every curve point's bar: rising before a high water and
// after a low water, falling the other way round.
std::vector<int32_t> TideBarColours(const tTideInformation& info);

// The tide page's table: up to four rows and the two scale labels.
struct tTideRow {
  tString Name, Time, Height;
};
struct tTideTable {
  std::vector<tTideRow> Rows;
  bool ScaleShown = false;
  tString Top, Bottom;
};
tTideTable MakeTideTable(const tTideInformation& info, const tPageUnit& unit, int32_t timeStyle,
                         int32_t language);

// The current page's scale maximum: knots x 256 over the maxima and the
// day's first and last points.
int32_t CurrentSpeedRange(const tCurrentInformation& info);
// The end row of a current bar around the zero line.
int32_t CurrentBarEnd(float speed, int32_t fixedFactor, int32_t scaleMaximum);
inline constexpr int32_t kCurrentZeroY = 129;

struct tCurrentRow {
  tString Name, Time, Speed, Direction;
};
struct tCurrentTable {
  int32_t ScaleMaximum = 0;  // display units x 256
  tString Scale;
  std::vector<tCurrentRow> Rows;  // at most four shown
  std::vector<tString> Slacks;    // at most four kept and shown
};
// variation: radians east, subtracted from the directions when magnetic.
tCurrentTable MakeCurrentTable(const tCurrentInformation& info, const tPageUnit& unit, bool magnetic,
                               const tAngleOffset& variation, int32_t timeStyle, int32_t language);

// --- the pages

class tLabel;

class tWndGPSTidePage : public tWindow {
public:
  tWndGPSTidePage(tWindow* parent, const tResourceID& station, const tInt32Pair& id, int16_t controlCount,
                  int32_t graphBottom);
  ~tWndGPSTidePage() override;

  void OnControlChanged(int32_t index) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  void OnControlSelected(int32_t index) override;
  void Draw() override;

  // The information's curve count: -1 while waiting, 0 without data.
  virtual int32_t CurveCount() const = 0;
  virtual void Request() = 0;
  // The row the bar of curve point i ends at and its readout text; -1
  // for a point without a bar.
  virtual int32_t BarEnd(int32_t i, tString& text) = 0;
  // What the graph shows in place of the bars: the page's waiting text
  // while a request is out, its no-data text for a day without a curve;
  // empty once there is a curve.
  virtual tString GraphNotice() const = 0;

  tResourceID Station;
  tDateTime PageDate;
  int32_t TimeStyle = 0;
  int32_t DateOrder = 0;
  tUnitOptions Units;
  int32_t NowColumnValue = 0;
  tGraphCursor Cursor;

  tLabel* Label(int32_t index) const;

protected:
  // The date part of opening: the unit's local date and the date lists.
  void TakeTodayAndFillDateLists();
  void MakeCommonControls(int16_t listTop, int16_t dayX, int16_t monthX, int16_t yearX, int16_t listHeight,
                          int16_t labelTop, int16_t firstDateLabel, int16_t firstTimeMark, int16_t timeMarkY,
                          int16_t topScale, int16_t bottomScale, int16_t bottomScaleY, int16_t readout);
  tLabel* MakeLabel(int16_t index, int16_t x, int16_t y, int16_t w, int16_t h, int32_t alignment,
                    const tString& caption);
  // The frame of the graph around the page's own bars; bars(i) draws
  // column i and answers the y its bar ends at, or -1 for none.
  template <class tBars>
  void DrawGraphFrame(int32_t datumY, tBars bars, const char* unit);
  void PlaceReadout(int32_t y, const tString& text);
  // Places the readout and shows or hides the scale labels before the
  // labels are drawn, so that one drawing shows them where the graph puts
  // them.
  void LayoutReadout();

  // True while the focused date list is open: UP and DOWN then move its
  // selection, not the cursor.
  bool FocusedListOpen() const;

  std::vector<tRef<tControl>> controls_;
  std::vector<int16_t> navigationRows_;
  int16_t (*navigation_)[4] = nullptr;
  int32_t graphBottom_;
  int16_t topScale_ = 0, bottomScale_ = 0, readout_ = 0;
};

class tWndGPSTides : public tWndGPSTidePage {
public:
  tWndGPSTides(tWindow* parent, const tResourceID& station);

  // The chart page's and the find page's way in.
  static void Open(tWindow* parent, const tResourceID& station);

  void OnOptionsChanged() override;
  void OnControlChanged(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void OnEvent(int32_t event) override;
  void Draw() override;

  int32_t CurveCount() const override { return Information.PointCount; }
  void Request() override;
  int32_t BarEnd(int32_t i, tString& text) override;
  tString GraphNotice() const override;
  void RequestMoonTimes();
  void ShowEvents();

  tTideInformation Information;
};

class tWndGPSCurrents : public tWndGPSTidePage {
public:
  tWndGPSCurrents(tWindow* parent, const tResourceID& station);

  static void Open(tWindow* parent, const tResourceID& station);

  void OnOptionsChanged() override;
  void OnControlChanged(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void OnEvent(int32_t event) override;
  void Draw() override;

  int32_t CurveCount() const override { return Information.PointCount; }
  void Request() override;
  int32_t BarEnd(int32_t i, tString& text) override;
  tString GraphNotice() const override;
  void ShowEvents();

  tCurrentInformation Information;
  int32_t ScaleMaximum = 0;
  tMagneticModel MagneticModel;
  tAngleOffset Variation;

private:
  bool asked_ = false;
};
