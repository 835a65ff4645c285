// The corner layout of the boxes: the boxes the user has not placed stack
// from the corners of the view's area in columns, stepping past the boxes
// the user placed; those are only kept on the screen.

#include <algorithm>

#include "plotter/overlays/DataOverlays.h"

namespace {

constexpr int32_t kMaxLayoutPasses = 100;
constexpr int32_t kMaxOverlapTests = 100;
constexpr int32_t kLayoutScreenWidth = 800;
constexpr int32_t kLayoutScreenHeight = 480;
constexpr int32_t kCornerMargin = kDataBoxCornerMargin;
constexpr int32_t kBoxGap = 5;
// Boxes keep this much room from the user's boxes on their open sides.
constexpr int32_t kAvoidMargin = 4;

int16_t ToShort(int32_t value) { return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

// Moves the box so that [low, high] lies in [0, limit].
int32_t ShiftInto(int32_t low, int32_t high, int32_t limit) {
  if (low < 0) return -low;
  if (high > limit) return limit - high;
  return 0;
}

// A box of style 0 stays whole on the screen; another style only keeps its
// centre on it, so half the box may leave.
void KeepOnScreen(tDataBoxOptions& box) {
  const bool wholeBox = box.Style == 0;
  const int32_t centreX = box.Flags & kBoxRightEdge ? box.X - box.Width / 2 : box.X + box.Width / 2;
  const int32_t centreY = box.Flags & kBoxBottomEdge ? box.Y - box.Height / 2 : box.Y + box.Height / 2;
  const int32_t dx = wholeBox ? ShiftInto(box.Left(), box.Right(), kLayoutScreenWidth)
                              : ShiftInto(centreX, centreX, kLayoutScreenWidth);
  const int32_t dy = wholeBox ? ShiftInto(box.Top(), box.Bottom(), kLayoutScreenHeight)
                              : ShiftInto(centreY, centreY, kLayoutScreenHeight);
  box.X = ToShort(box.X + dx);
  box.Y = ToShort(box.Y + dy);
}

struct tSpan {
  int32_t x1, y1, x2, y2;
};

// The box's rectangle with its anchor at (x, y), grown on the sides away
// from the anchor.
tSpan RoomAt(const tDataBoxOptions& box, int32_t x, int32_t y) {
  tSpan span;
  if (box.Flags & kBoxRightEdge) {
    span.x1 = x - box.Width - kAvoidMargin;
    span.x2 = x;
  } else {
    span.x1 = x;
    span.x2 = x + box.Width + kAvoidMargin;
  }
  if (box.Flags & kBoxBottomEdge) {
    span.y1 = y - box.Height - kAvoidMargin;
    span.y2 = y;
  } else {
    span.y1 = y;
    span.y2 = y + box.Height + kAvoidMargin;
  }
  return span;
}

// Touching counts as overlapping.
bool Meet(const tSpan& a, const tSpan& b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

bool IsObstacleFor(const tDataBoxOptions& box, const tDataBoxOptions& other) {
  return (other.Flags & kBoxPlacedByUser) && !(box.Style != 0 && other.Style != 0);
}

}  // namespace

bool AdvanceOverlayCorner(tShortPair& point, int32_t corner, tDataBoxOptions& head,
                          const tDataBoxOptions& box, const tRect& area) {
  if (corner == 0 || corner == 1) {
    const int32_t next = box.Flags & kBoxBottomEdge ? box.Y + kBoxGap : box.Y + box.Height + kBoxGap;
    if (next <= area.y2) {
      point.second = ToShort(next);
      return false;
    }
    point.second = ToShort(area.y1 + kCornerMargin);
  } else {
    const int32_t next = box.Flags & kBoxBottomEdge ? box.Y - box.Height - kBoxGap : box.Y - kBoxGap;
    if (next >= area.y1) {
      point.second = ToShort(next);
      return false;
    }
    point.second = ToShort(area.y2 - kCornerMargin);
  }
  const bool leftCorner = corner == 0 || corner == 2;
  point.first = ToShort(leftCorner ? head.X + head.Width + kBoxGap : head.X - head.Width - kBoxGap);
  head = box;
  head.X = point.first;
  head.Y = point.second;
  return true;
}

void LayoutDataOverlays(int32_t corners, tDataOverlay& context, tDataBoxOptionsArray& array) {
  if (corners <= 0 || array.Count <= 0) return;
  const tRect& area = array.Area;
  tShortPair point[4] = {{ToShort(area.x1 + kCornerMargin), ToShort(area.y1 + kCornerMargin)},
                         {ToShort(area.x2 - kCornerMargin), ToShort(area.y1 + kCornerMargin)},
                         {ToShort(area.x1 + kCornerMargin), ToShort(area.y2 - kCornerMargin)},
                         {ToShort(area.x2 - kCornerMargin), ToShort(area.y2 - kCornerMargin)}};
  tDataBoxOptions head[4];
  int32_t tests = 0;
  int32_t i = 0;
  for (int32_t pass = 0; pass < kMaxLayoutPasses && i < array.Count; ++pass) {
    const int32_t c = (i % corners) % 4;
    tDataBoxOptions& box = array[i];
    // The first box of each corner heads its first column, visible or not.
    if (i == c) head[c] = box;
    if (!(box.Flags & kBoxVisible)) {
      ++i;
      continue;
    }
    if (box.Flags & kBoxPlacedByUser) {
      KeepOnScreen(box);
      ++i;
      continue;
    }
    // Past every box of the user's that the box would meet; each step
    // starts the tests over from the first box.
    for (int32_t j = 0; j < array.Count && tests < kMaxOverlapTests;) {
      const tDataBoxOptions& other = array[j];
      if (j == i || !IsObstacleFor(box, other)) {
        ++j;
        continue;
      }
      ++tests;
      if (Meet(RoomAt(box, point[c].first, point[c].second), RoomAt(other, other.X, other.Y))) {
        AdvanceOverlayCorner(point[c], c, head[c], other, area);
        j = 0;
      } else {
        ++j;
      }
    }
    box.X = point[c].first;
    box.Y = point[c].second;
    if (i == c) head[c] = box;
    // A box that opened a new column is placed again at its top.
    if (AdvanceOverlayCorner(point[c], c, head[c], box, area)) {
      box.X = point[c].first;
      box.Y = point[c].second;
      continue;
    }
    ++i;
  }
}
