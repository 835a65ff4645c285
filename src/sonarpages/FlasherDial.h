#pragma once
// The flasher's dial, apart from any window: its geometry, the quarter
// tables of its circles, the map from a pixel of one quadrant to its step
// round the ring, the ring buffer made from the latest sonar column, the
// scale's step table and the texts and steps of the scale and marker.
//
// One full turn is the depth range, from the upper limit at 12 o'clock
// clockwise. The circle tables and the marker count 184 steps a turn; the
// coloured ring counts 960 entries a turn.
//
// Pure functions and plain values; the page owns one tFlasherDial per pane
// and uses it on the group manager's task.

#include <array>
#include <cstdint>
#include <vector>

#include "kernel/String.h"
#include "sonar/SonarTables.h"

inline constexpr int32_t kFlasherQuarterPoints = 47;
inline constexpr int32_t kFlasherSteps = 184;
inline constexpr int32_t kFlasherRingEntries = 960;
inline constexpr int32_t kFlasherColumnCells = 1920;
inline constexpr uint8_t kFlasherOutsideRing = 255;
// The range's rows of the chart's over the ring's entries:
// cell = entry x 471 x 959 / (480 x 960).
inline constexpr int64_t kFlasherShownCells = int64_t(kSonarRangeRows) * (kFlasherRingEntries - 1);
inline constexpr int64_t kFlasherRingDenominator = int64_t(kSonarChartRows) * kFlasherRingEntries;
static_assert(kFlasherShownCells == 451689 && kFlasherRingDenominator == 460800);

struct tFlasherPoint {
  int16_t x = 0;
  int16_t y = 0;
  bool operator==(const tFlasherPoint&) const = default;
};

// One quadrant of a circle: point j at 2j x pi / 184 from 12 o'clock.
using tFlasherRingTable = std::array<tFlasherPoint, kFlasherQuarterPoints>;

// The circles of the dial, in table order.
enum eFlasherTable : int32_t {
  kFlasherInner = 0,   // r: the ring's inner edge, where ticks end
  kFlasherOuter = 1,   // R
  kFlasherLabel = 2,   // L = r - 16: where ticks start
  kFlasherLabel1 = 3,  // L1..L4: labels of 1, 2, 3, 4 or more characters
  kFlasherTableCount = 7,
};

tFlasherRingTable MakeFlasherRingTable(int32_t radius);
// The offset of step n (0..183) of a turn; (0, 0) for any other n.
tFlasherPoint FlasherRingPoint(const tFlasherRingTable& table, int32_t n);

// The quadrant map of a ring from r to R: R rows from the top (R - 1 above
// the centre down to 0) by R columns (0..R - 1 right of it). A byte is the
// ring entry of the pixel in the upper-right quadrant (0 at 12 o'clock, 240
// at 3 o'clock), 255 outside the ring.
std::vector<uint8_t> MakeFlasherRingMap(int32_t innerRadius, int32_t outerRadius);

struct tFlasherDial {
  int32_t InnerRadius = 0;
  int32_t OuterRadius = 0;
  int32_t LabelRadius = 0;
  int32_t LabelRadii[4] = {};
  tFlasherRingTable Tables[kFlasherTableCount] = {};
  std::vector<uint8_t> RingMap;  // OuterRadius x OuterRadius
  int32_t DepthFont = 21;
};

// Geometry for a dial in a width x height rectangle; labelWidth gives the
// label font's (width, height) of a text of n zeros (n = 1..4), and the
// depth font is the caller's to fit. Radii below 2 are kept at 2 so a tiny
// window still has a ring.
tFlasherDial MakeFlasherDial(int32_t width, int32_t height, const int32_t (&labelWidths)[4],
                             const int32_t (&labelHeights)[4]);

// A row of the scale's step table: the major step (labels) and minor step
// (ticks).
struct tFlasherStepRow {
  float Major = 0.0f;
  float Minor = 0.0f;
};
// The first row whose major step is at least span / 12; the last one when
// none is.
tFlasherStepRow FlasherStepRow(float span);

// The text of the upper limit: one decimal when its fraction is more than
// a tenth of its value, else the nearest whole number.
tString FlasherUpperLimitText(float upper);

// The marker's step of a depth, -1 when it lies outside the turn; in the
// split layout the range takes the right half.
int32_t FlasherMarkerStep(float depth, float upper, float span, int32_t layout);

// What the ring buffer is made from: the column's 1920 cells and the range
// the page shows (record 7, feet).
struct tFlasherColumnInput {
  const uint8_t* Cells = nullptr;
  float StoredUpper = 0.0f;
  float StoredLower = 0.0f;
  bool WeakenSurface = false;  // set-up 8
  int32_t Layout = 0;
  float DepthFeet = 0.0f;  // for the split layout's zoom half
};
// The 961-entry ring buffer of a column. Without a usable range (a span that
// is not finite and positive) the buffer is all 0.
void MakeFlasherRingBuffer(const tFlasherColumnInput& input, uint8_t (&ring)[kFlasherRingEntries + 1]);
// Set-up 8's weakening of the cells near the surface, in place.
void WeakenFlasherSurface(uint8_t (&cells)[kFlasherColumnCells], float storedUpper, float cellsPerFoot);
