#pragma once
// The course-over-ground extension the chart page draws from the vessel: a
// line along the course as long as the chart window options say (in the
// distance unit), distance ticks with labels, time marks where the vessel
// will be after whole hours, minutes or seconds at its present speed and,
// in a north-up view, a small compass ring round the vessel.
//
// Owned by the chart page and used on its task (the group manager's) only.

#include <cstdint>

#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/String.h"
#include "plotter/MapSettings.h"

class tPackageGraphics;
struct tViewport;
struct tScreenPoint32;

// "8:00", ":30", ":04": hours when there are any, then the minutes rounded.
tString FormatDuration(int32_t seconds);

// One row of the tick table: the steps (coarse to fine, 0 after the finest)
// for an extension of length, the least spacing in pixels each step may
// have, the minor ticks between labelled ones and the labels' decimals.
struct tCOGTickRow {
  int32_t Length;
  double Steps[11];
  int16_t MinimumSpacing[11];
  int16_t MinorTicks[11];
  int16_t Decimals[11];
};
inline constexpr int32_t kCOGTickRows = 7;
extern const tCOGTickRow kCOGTickTable[kCOGTickRows];

// The time mark interval (seconds) for an extension of length nautical
// miles at speed knots, and the distance covered in it: the first of 8 h,
// 4 h, ... (450 s steps to 240 s) whose distance fits; 0 when none does.
int32_t COGMarkInterval(double speedKnots, double lengthNm, double& distanceNm);
// The time marks of an extension of lengthNm whose whole screen vector is
// (dx, dy): after the interval, half of it and, when the extension is long
// enough, one and a half; each with its vector from the vessel. Answers how
// many (0..3).
struct tCOGTimeMark {
  int32_t Seconds = 0;
  int32_t X = 0, Y = 0;
};
int32_t COGTimeMarks(double speedKnots, double lengthNm, int32_t dx, int32_t dy, tCOGTimeMark (&marks)[3]);

class tCOGExtension {
public:
  explicit tCOGExtension(const tRef<tPackageGraphics>& graphics);
  virtual ~tCOGExtension();

  // New options and unit (0 statute miles, 1 nautical miles, 2 kilometres,
  // 3 feet, 4 yards, 5 metres): the tick step is chosen again at the next
  // draw and then kept, also when the chart's scale changes.
  void SetSegment(const tChartWindowOptions& options, int32_t distanceUnit, int32_t secondValue);
  // Draws the extension of the vessel at its position with its speed and
  // course (radians) through the view; offset moves the view's screen
  // points onto the drawing interface's canvas.
  void Draw(const tScreenPoint32& offset, const tMercatorPoint& vessel, float speedKnots, float course,
            const tViewport& view, bool compass);

  // The chosen entry of the tick table (row, step).
  int16_t TickRow() const { return tickRow_; }
  int16_t TickStep() const { return tickStep_; }

private:
  struct tScreen {
    int32_t vx, vy, dx, dy, ox, oy;
  };
  void ChooseTickStep(double length, const tScreen& screen);
  void DrawTicks(double length, const tScreen& screen);
  void DrawCompass(const tScreen& screen);
  void DrawTimeMarks(double lengthNm, float speedKnots, const tScreen& screen);

  tRef<tPackageGraphics> graphics_;
  tChartWindowOptions options_;
  int32_t distanceUnit_ = 0;
  int32_t secondValue_ = 0;
  bool recompute_ = true;
  int16_t tickRow_ = 0;
  int16_t tickStep_ = 0;
};
