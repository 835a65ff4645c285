/*
 * Turns stored zoom offsets, ranges and channels into what the panes show. An offset is a first
 * row counted in its own level's rows, which double from one level to the next, so a shift by the
 * level difference converts between levels. The functions that move, follow or rescale change the
 * caller's array in place, and SonarViewLayout reads such an array to fill the pane requests.
 */
#include "sonarpages/SonarPageMath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kFollowDeadBand = 10;  // rows a window is left alone within
constexpr int32_t kFollowFarMargin = 50;
constexpr int32_t kFirstImagingChannel = 3;

// The last first row a window of the level can have.
int32_t LastOffset(int32_t level, int32_t viewRows) { return (viewRows << level) - viewRows; }

bool IsImagingChannel(int32_t channel) { return channel >= kFirstImagingChannel; }

bool UsableMid(float mid) { return std::isfinite(mid) && mid != 0.0f; }

}  // namespace

int32_t EffectiveZoomLevel(int32_t storedLevel, int32_t windowId, bool fullRangeOnly) {
  if (fullRangeOnly) return 0;
  storedLevel = std::clamp(storedLevel, 0, kSonarZoomLevels - 1);
  return IsSplitZoomWindow(windowId) ? std::max(storedLevel, 1) : storedLevel;
}

// Differs from EffectiveZoomLevel in one case: on a split zoom page with fullRangeOnly set this
// gives 1 and the other gives 0, because the minimum is applied last here.
int32_t ArrowZoomLevel(int32_t storedLevel, int32_t windowId, bool fullRangeOnly) {
  const int32_t level = fullRangeOnly ? 0 : std::clamp(storedLevel, 0, kSonarZoomLevels - 1);
  return IsSplitZoomWindow(windowId) ? std::max(level, 1) : level;
}

bool MoveZoomWindow(int16_t (&o)[kSonarZoomLevels], int32_t g, int32_t n, int32_t viewRows, bool up) {
  g = std::clamp(g, 0, kSonarZoomLevels - 1);
  const int32_t R = viewRows;
  if (up) {
    if (o[g] < 1) return false;
    o[g] = int16_t(std::max(0, o[g] - n));
    // Example: level 2 moving up from 300 by 20 reaches 280, so a level 1 window starting at 150
    // is pulled up to 140.
    for (int32_t k = 0; k < g; ++k) o[k] = int16_t(std::min<int32_t>(o[k], o[g] >> (g - k)));
  } else {
    const int32_t m = LastOffset(g, R);
    if (o[g] >= m) return false;
    o[g] = int16_t(std::min(m, o[g] + n));
    for (int32_t k = 0; k < g; ++k) {
      // The moved window's end in rows of level k: 471 view rows and offset 600 at level 2 give
      // 535 at level 1, so an offset of 50 there becomes 64.
      const int32_t bottom = (R + o[g]) >> (g - k);
      if (o[k] + R < bottom) o[k] = int16_t(bottom - R);
    }
  }
  // Higher levels give up their own position and start at the same place in the chart as the moved
  // window.
  for (int32_t i = g + 1; i < kSonarZoomLevels; ++i) {
    o[i] = int16_t(o[g] << (i - g));
    // The bottom as the unit works it out, in 16 bits.
    const int16_t bottom = int16_t((R + o[g]) << (i - g));
    if (bottom < o[i] + R) o[i] = int16_t(bottom - R);
  }
  return true;
}

void FollowBottomOffsets(int16_t (&o)[kSonarZoomLevels], double t, int32_t margin, int32_t viewRows) {
  if (!std::isfinite(t)) return;
  const int32_t R = viewRows;
  for (int32_t level = kSonarZoomLevels - 1; level >= 0; --level) {
    const int32_t rows = R << level;
    const double target = std::clamp(std::nearbyint(double(rows) * t), -1.0e6, 1.0e6);
    // The first row that leaves margin rows below the depth: 471 view rows, level 1, t of 0.8 and
    // a margin of 94 give 754 + 94 - 471 = 377. From offset 300 the window goes to 367, stopping
    // short by the dead band.
    const int32_t c = int32_t(target) + margin - R;
    const int32_t f = o[level];
    int32_t g = f;
    if (c < f - kFollowDeadBand)
      g = c + kFollowDeadBand;
    else if (c > f + kFollowDeadBand)
      g = c - kFollowDeadBand;
    const int32_t last = LastOffset(level, R);
    g = std::clamp(g, 0, last);
    // A far target replaces the result above with a jump that keeps 50 rows of the old window in
    // view: from 0 with 471 view rows it goes to 421, and later calls carry on from there.
    if (c - f > R)
      g = std::clamp(f + R - kFollowFarMargin, 0, last);
    else if (f - c > R)
      g = std::clamp(f - R + kFollowFarMargin, 0, last);
    o[level] = int16_t(g);
  }
}

bool RescaleZoomOffsets(int16_t (&o)[kSonarZoomLevels], float oldMid, float newMid, int32_t viewRows) {
  if (!UsableMid(oldMid) || !UsableMid(newMid)) return false;
  const double ratio = double(oldMid) / double(newMid);
  if (!std::isfinite(ratio)) return false;
  for (int32_t level = 0; level < kSonarZoomLevels; ++level) {
    // Limited before the conversion, since a double outside the int32_t range has no defined
    // integer value.
    const double scaled = std::trunc(std::clamp(ratio * o[level], -1.0e6, 1.0e6));
    const int32_t capped = std::min(int32_t(scaled), kSonarRescaledOffsetCap);
    o[level] = int16_t(std::clamp(capped, 0, LastOffset(level, viewRows)));
  }
  return true;
}

tSonarViewKinds SonarViewKinds(int32_t first, int32_t second) {
  tSonarViewKinds kinds;
  kinds.First = IsImagingChannel(first) ? 2 : 0;
  // Keeps the two slots apart: two imaging channels give 2 and 3, conventional then imaging gives
  // 0 and 2, imaging then conventional gives 2 and 1.
  kinds.Second = IsImagingChannel(second) ? (kinds.First != 0 ? 3 : 2) : 1;
  return kinds;
}

tSonarViewLayout SonarViewLayout(int32_t windowId, int16_t width, int16_t height, int32_t level,
                                 const int16_t (&offsets)[kSonarZoomLevels], const tSonarViewKinds& kinds,
                                 int32_t firstChannel, int32_t secondChannel) {
  tSonarViewLayout layout;
  level = std::clamp(level, 0, kSonarZoomLevels - 1);
  const int16_t h = int16_t(height - 2);
  const int16_t half = int16_t(width / 2 - 3);
  // The offset comes from the entry of the pane's own level, so the full range pane of a split
  // zoom page uses offsets[0]. level must already be clamped, as it indexes the array.
  auto view = [&](int16_t w, int32_t l, int32_t kind, int32_t channel) {
    return tSonarViewRequest{true, w, h, l, offsets[l], kind, channel};
  };
  if (IsSplitZoomWindow(windowId)) {
    layout.Views[0] = view(half, level, kinds.First, firstChannel);
    layout.Views[1] = view(half, 0, kinds.First, firstChannel);
    layout.HighestCursorColumn = half;
  } else if (windowId == kSonarPageDualChannel) {
    layout.Views[0] = view(half, level, kinds.Second, secondChannel);
    layout.Views[1] = view(half, level, kinds.First, firstChannel);
    layout.HighestCursorColumn = half;
  } else {
    layout.Views[0] = view(int16_t(width - 3), level, kinds.First, firstChannel);
    layout.HighestCursorColumn = width - 3;
  }
  return layout;
}
