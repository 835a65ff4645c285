/*
 * Works out the flasher's geometry and the bytes its ring is coloured from, without touching a
 * window. MakeFlasherDial fixes the radii for one pane size and derives the circle tables and the
 * quadrant map from them; FlasherRingPoint then unfolds a table's quarter into a whole turn.
 * MakeFlasherRingBuffer takes a copy of a column's cells, weakens the shallow ones if asked and
 * resamples them into the ring.
 */
#include "sonarpages/FlasherDial.h"

#include <algorithm>
#include <cmath>

#include "kernel/Maths.h"
#include "windows/Control.h"

namespace {

constexpr float kFlSinglePi = 3.1415927f;
// A full-turn angle of IntAtan2 in eighths of a degree.
constexpr int32_t kFlEighthsPerTurn = 2880;
constexpr int32_t kFlQuarterEntry = 240;
constexpr int32_t kFlHalfRing = kFlasherRingEntries / 2;
// The split layout's zoom half: its first and last entries stay empty.
constexpr int32_t kFlZoomFirstStep = 10;
constexpr int32_t kFlZoomLastStep = 470;
constexpr float kFlZoomBelowDepth = 1.0f;  // feet
constexpr float kFlZoomAboveDepth = 6.0f;  // feet
// Set-up 8 weakens the echoes of the top 20 feet.
constexpr float kFlWeakenedFeet = 20.0f;
constexpr int32_t kFlWeakestLevel = 64;
constexpr int32_t kFlSmallestOuterRadius = 24;

constexpr tFlasherStepRow kFlStepRows[] = {
    {0.1f, 0.02f}, {0.2f, 0.05f}, {0.5f, 0.1f}, {1, 0.2f},  {2, 0.5f},   {5, 1},      {10, 2},      {20, 5},
    {50, 10},      {100, 20},     {200, 50},    {500, 100}, {1000, 200}, {2000, 500}, {5000, 1000},
};

}  // namespace

tFlasherRingTable MakeFlasherRingTable(int32_t radius) {
  tFlasherRingTable table;
  const float rho = float(radius);
  for (int32_t j = 0; j < kFlasherQuarterPoints; ++j) {
    // Point 46 lies at 92 x pi / 184, a full quarter turn, so the table holds both axis points and
    // the other quarters can be mirrored from it. Screen y grows downwards, hence the minus before
    // the cosine term.
    const float theta = float(2 * j) * kFlSinglePi / float(kFlasherSteps);
    table[size_t(j)].x = int16_t(RoundFloatToInt(rho * float(CachedSin(theta))));
    table[size_t(j)].y = int16_t(-RoundFloatToInt(rho * float(CachedCos(theta))));
  }
  return table;
}

tFlasherPoint FlasherRingPoint(const tFlasherRingTable& table, int32_t n) {
  auto at = [&](int32_t j) { return table[size_t(j)]; };
  if (n >= 0 && n <= 45) return at(n);
  // Past 3 o'clock the table is read backwards with y flipped, so step 91 takes point 1. The next
  // quarter reads forwards with both signs flipped, so step 100 takes point 8; the last reads
  // backwards with x flipped.
  if (n >= 46 && n <= 91) return {at(92 - n).x, int16_t(-at(92 - n).y)};
  if (n >= 92 && n <= 137) return {int16_t(-at(n - 92).x), int16_t(-at(n - 92).y)};
  if (n >= 138 && n <= 183) return {int16_t(-at(184 - n).x), at(184 - n).y};
  return {};
}

std::vector<uint8_t> MakeFlasherRingMap(int32_t innerRadius, int32_t outerRadius) {
  const int32_t size = std::max(outerRadius, 0);
  std::vector<uint8_t> map(size_t(size) * size_t(size), kFlasherOutsideRing);
  // Squared distances in 64 bits need no root and cannot overflow. Taking one off the inner radius
  // lets the ring reach a pixel inside its nominal edge.
  const int64_t inner = int64_t(innerRadius - 1) * (innerRadius - 1);
  const int64_t outer = int64_t(outerRadius) * outerRadius;
  for (int32_t row = 0; row < size; ++row) {
    const int32_t v = size - 1 - row;
    for (int32_t u = 0; u < size; ++u) {
      const int64_t d = int64_t(u) * u + int64_t(v) * v;
      if (d < inner || d > outer) continue;
      // The angle runs from 3 o'clock upwards but the entries from 12 o'clock clockwise, hence the
      // subtraction: 45 degrees is 360 eighths, and 240 - 360 x 960 / 2880 = 120. Entries stay
      // within 0..240, so none collides with the outside mark.
      const int32_t a = IntAtan2(v, u);
      map[size_t(row) * size_t(size) + size_t(u)] =
          uint8_t(kFlQuarterEntry - a * kFlasherRingEntries / kFlEighthsPerTurn);
    }
  }
  return map;
}

tFlasherDial MakeFlasherDial(int32_t width, int32_t height, const int32_t (&labelWidths)[4],
                             const int32_t (&labelHeights)[4]) {
  tFlasherDial dial;
  // A 320 x 240 pane gives min(140, 90) = 90, then an inner radius of 67 and a label radius of 51.
  // The floor of 24 leaves 18 and 2.
  dial.OuterRadius = std::max(std::min(width / 2 - 20, (height - 19) / 2 - 20), kFlSmallestOuterRadius);
  dial.InnerRadius = 3 * dial.OuterRadius / 4;
  dial.LabelRadius = dial.InnerRadius - 16;
  // Wider labels sit on smaller circles. With widths of 8 and 16 and heights of 14 the padding is
  // 12, so their circles lie 10 and 14 inside the label circle.
  const int32_t pad = 3 * labelWidths[0] / 2;
  for (int32_t i = 0; i < 4; ++i)
    dial.LabelRadii[i] = dial.LabelRadius - std::max(labelWidths[i] + pad, labelHeights[i]) / 2;
  const int32_t radii[kFlasherTableCount] = {dial.InnerRadius,   dial.OuterRadius,   dial.LabelRadius,
                                             dial.LabelRadii[0], dial.LabelRadii[1], dial.LabelRadii[2],
                                             dial.LabelRadii[3]};
  for (int32_t k = 0; k < kFlasherTableCount; ++k) dial.Tables[k] = MakeFlasherRingTable(radii[k]);
  dial.RingMap = MakeFlasherRingMap(dial.InnerRadius, dial.OuterRadius);
  return dial;
}

// A span of 100 needs a major step of at least 8.33 and gets 10, with ticks every 2. The rows must
// stay in ascending order, because the first match wins.
tFlasherStepRow FlasherStepRow(float span) {
  for (const tFlasherStepRow& row : kFlStepRows)
    if (row.Major >= span / 12.0f) return row;
  return kFlStepRows[std::size(kFlStepRows) - 1];
}

tString FlasherUpperLimitText(float upper) {
  const float fraction = upper - std::trunc(upper);
  // 2.5 keeps its decimal, since 0.5 exceeds 0.25, while 12.7 becomes 13, since 0.7 does not
  // exceed 1.27. Zero fails the strict comparison and prints as a whole number.
  if (std::fabs(fraction) > std::fabs(upper) / 10.0f) {
    tString text = FormatFloat(upper, 2, 1, ' ');
    text.TrimLeft();
    return text;
  }
  return tString(RoundFloatToInt(upper), false);
}

int32_t FlasherMarkerStep(float depth, float upper, float span, int32_t layout) {
  if (!(span > 0.0f) || !std::isfinite(depth) || !std::isfinite(upper)) return -1;
  int32_t n = RoundFloatToInt((depth - upper) * float(kFlasherSteps) / span);
  // Step 184 would be 12 o'clock again, so a depth at the lower limit gets no marker rather than
  // one at the upper limit. In a range of 0 to 60 a depth of 30 gives 92, halved to 46 in the
  // split layout.
  if (n < 0 || n >= kFlasherSteps) return -1;
  if (layout == 1) n /= 2;
  return n;
}

void WeakenFlasherSurface(uint8_t (&cells)[kFlasherColumnCells], float storedUpper, float cellsPerFoot) {
  const int32_t b =
      std::min(RoundFloatToInt((kFlWeakenedFeet - storedUpper) * cellsPerFoot), kFlasherColumnCells - 1);
  // A range that starts at 20 feet or deeper has nothing to weaken, and leaving here also keeps
  // the division by b below from meeting zero.
  if (b <= 0) return;
  // e is the part of the weakening that belongs to depths above the range. From 0 feet the first
  // cell loses 64; from 10 feet e is 32 and it loses 32. The loss then shrinks linearly to nothing
  // at cell b.
  const int64_t e = RoundFloatToInt(storedUpper * float(kFlWeakestLevel) / kFlWeakenedFeet);
  for (int32_t n = 0; n <= b; ++n) {
    const int64_t lowered = int64_t(cells[n]) - int64_t(b - n) * (kFlWeakestLevel - e) / b;
    cells[n] = uint8_t(std::clamp<int64_t>(lowered, 0, cells[n]));
  }
}

void MakeFlasherRingBuffer(const tFlasherColumnInput& input, uint8_t (&ring)[kFlasherRingEntries + 1]) {
  std::fill(std::begin(ring), std::end(ring), uint8_t(0));
  // The column's cells cover the whole stored range, upper to lower (the
  // ring's 960 entries show its first 471/960).
  const float span = input.StoredLower - input.StoredUpper;
  if (input.Cells == nullptr || !(span > 0.0f) || !std::isfinite(span)) return;
  const float cellsPerFoot = float(kFlasherColumnCells) / span;
  uint8_t cells[kFlasherColumnCells];
  // The weakening edits cells in place, so it works on a copy and the caller's column stays as it
  // was.
  std::copy(input.Cells, input.Cells + kFlasherColumnCells, cells);
  if (input.WeakenSurface) WeakenFlasherSurface(cells, input.StoredUpper, cellsPerFoot);
  if (input.Layout != 1) {
    for (int32_t i = 0; i <= kFlasherRingEntries; ++i)
      ring[i] = cells[int64_t(i) * kFlasherShownCells / kFlasherRingDenominator];
    return;
  }
  for (int32_t i = 0; i <= kFlHalfRing; ++i)
    ring[i] = cells[int64_t(i) * 2 * kFlasherShownCells / kFlasherRingDenominator];
  // The left half: from just below the depth at 6 o'clock up to a few feet
  // above it at 12, both in the column's cells (feet from the upper limit).
  const int64_t d = RoundFloatToInt((input.DepthFeet + kFlZoomBelowDepth - input.StoredUpper) * cellsPerFoot);
  const int64_t g = RoundFloatToInt((input.DepthFeet - kFlZoomAboveDepth - input.StoredUpper) * cellsPerFoot);
  for (int32_t j = kFlZoomFirstStep; j <= kFlZoomLastStep; ++j) {
    // With 0 to 60 feet stored and a depth of 30, d is 992 and g is 768, so j = 240 reads cell
    // 880, at 27.5 feet. The zoom can run past either end of the column, and those entries are
    // blank.
    const int64_t cell = d + (g - d) * j / kFlHalfRing;
    ring[kFlHalfRing + 1 + j] = cell >= 0 && cell < kFlasherColumnCells ? cells[cell] : 0;
  }
}
