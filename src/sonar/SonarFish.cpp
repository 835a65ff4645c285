// The fish detector of a chart slot: echo targets followed down the
// columns, fish filed in a ring of 300 symbols, and the symbols drawn over
// a display window.

#include <algorithm>
#include <cmath>

#include "graphics/BuiltInImages.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Maths.h"
#include "kernel/String.h"
#include "kernel/UnitFactors.h"
#include "kernel/UnitOptions.h"
#include "sonar/SonarFilters.h"

namespace {

// A run matches a target whose top or bottom lies this close to it.
constexpr int32_t kMatchMargin = 5;
constexpr int32_t kSmallestFishSum = 800;
constexpr int32_t kShortestFish = 5;  // columns
// These are inclusive upper limits of classes 0 to 2: a sum of 1600 is still class 0 and 1601 is
// class 1.
constexpr int32_t kClassLimits[3] = {1600, 6400, 12800};
constexpr int32_t kFishAlarms[4] = {3, 3, 4, 5};

// Fish depth labels: font, colours, flags, and their place beside the symbol.
constexpr int32_t kLabelFont = 14;
constexpr int32_t kLabelColour = 26;
constexpr int32_t kLabelOutline = 27;
constexpr uint32_t kLabelFlags = 0xC000;
constexpr int32_t kLabelLeft = 10;
constexpr int32_t kLabelAbove = 13;

}  // namespace

int32_t tSonarFishDetector::AlarmOf(int32_t sizeClass) { return kFishAlarms[std::clamp(sizeClass, 0, 3)]; }

// The sum and the column count must both reach their minimum. A sum of 7000 over 6 columns passes
// 1600 and 6400 but not 12800, which makes class 2.
int32_t tSonarFishDetector::SizeClassOf(int32_t sum, int32_t columns) {
  if (sum < kSmallestFishSum || columns < kShortestFish) return -1;
  int32_t c = 0;
  while (c < 3 && sum > kClassLimits[c]) ++c;
  return c;
}

void tSonarFishDetector::Configure(float depthPerRow, float upper, float depthOffset, bool fishDepth) {
  depthPerRow_ = depthPerRow;
  depthOffset_ = depthOffset;
  fishDepth_ = fishDepth ? 1 : 0;
  for (int32_t k = 0; k < count_; ++k) targets_[k].Continued = 0;
  if (upper != upper_) {
    // Stored depths stay relative to the upper limit, so the fish keep their
    // depth below the surface.
    const float shift = upper - upper_;
    // Walks from the newest entry back to the one after the tail and must run before upper_ is
    // overwritten. With the limit going from 10 to 30 feet, a depth of 5 becomes -15, and both add
    // up to 15 feet below the surface.
    for (int32_t i = head_; i != tail_; i = (i + kFishRingSize - 1) % kFishRingSize) ring_[i].Depth -= shift;
  }
  upper_ = upper;
  // Open targets hold rows of the old scale, so they are dropped here without becoming fish.
  count_ = 0;
  threshold_ = kFishStartThreshold;
}

void tSonarFishDetector::Open(int32_t top, int32_t bottom, int32_t sum) {
  if (count_ >= kMaxFishTargets) return;
  tFishTarget& t = targets_[count_++];
  t.Continued = 1;
  t.Sum = sum;
  t.Shallowest = int16_t(top);
  t.Columns = 1;
  t.Top = int16_t(top);
  t.Bottom = int16_t(bottom);
}

void tSonarFishDetector::Remove(int32_t k) {
  // The last target fills the gap, so the order changes and a loop that removes at k must look at
  // k again.
  targets_[k] = targets_[count_ - 1];
  --count_;
}

void tSonarFishDetector::Store(int32_t columnId, float depth, int32_t sizeClass) {
  // head_ names the newest entry and tail_ the slot before the oldest, so equal indices mean empty
  // and at most 299 fish are held. When the head catches up with the tail, the oldest fish is
  // given up.
  head_ = int16_t(Next(head_));
  if (head_ == tail_) tail_ = int16_t(Next(tail_));
  ring_[head_] = {columnId, depth, sizeClass, 0};
}

void tSonarFishDetector::Detect(const uint8_t* cells, int32_t thresholdBase, int32_t firstRow, int32_t endRow,
                                int32_t columnId, bool store, bool alarm, tFishAlarms& alarms) {
  if (cells == nullptr) return;
  const int32_t first = std::clamp(firstRow, 0, kSonarFilterRows);
  const int32_t end = std::clamp(endRow, 0, kSonarFilterRows);
  // This column is still judged by the threshold the previous one left, or by 250 right after
  // Configure.
  const int32_t T = threshold_;
  for (int32_t i = first; i < end;) {
    if (cells[i] <= T) {
      ++i;
      continue;
    }
    int32_t j = i, f = 0;
    // j stops one past the run, and f adds only the excess: cells of 60 and 70 at a threshold of
    // 50 give 30.
    for (; j < end && cells[j] > T; ++j) f += cells[j] - T;
    bool matched = false;
    for (int32_t k = 0; k < count_; ++k) {
      tFishTarget& t = targets_[k];
      // A run over rows 100 to 109 has i 100 and j 110, so a target edge in rows 95 to 114 counts
      // as near.
      const auto near = [&](int32_t row) { return row >= i - kMatchMargin && row < j + kMatchMargin; };
      if (!near(t.Top) && !near(t.Bottom)) continue;
      matched = true;
      if (first < i && j < end) {
        t.Sum += f;
        ++t.Columns;
        t.Continued = 1;
        t.Top = int16_t(i);
        t.Bottom = int16_t(j);
        t.Shallowest = int16_t(std::min<int32_t>(t.Shallowest, i));
      } else {
        // An echo cut by the window's edge (the surface or the bottom) is
        // no fish: its target goes.
        const bool last = k == count_ - 1;
        Remove(k);
        if (last) matched = false;
      }
      break;
    }
    if (!matched) Open(i, j, f);
    i = j;
  }
  // Each open target, including those about to end below, raises the next column's threshold by
  // one within the bounds: a base of 40 with 12 targets gives 52.
  threshold_ = std::clamp(thresholdBase + count_, kFishLowestThreshold, kFishHighestThreshold);
  for (int32_t k = 0; k < count_;) {
    tFishTarget& t = targets_[k];
    if (t.Continued) {
      t.Continued = 0;
      ++k;
      continue;
    }
    const int32_t sizeClass = SizeClassOf(t.Sum, t.Columns);
    if (sizeClass >= 0) {
      if (alarm) alarms.Add(AlarmOf(sizeClass));
      if (store) Store(columnId, float(t.Shallowest) * depthPerRow_, sizeClass);
    }
    Remove(k);  // the last target moves here and is looked at next
  }
}

int32_t tSonarFishDetector::Find(int32_t columnId) const {
  if (head_ == tail_) return -1;
  // Entries after the tail up to the head, in ring order; ids never fall.
  const int32_t count = StoredCount();
  int32_t lo = 0, hi = count;  // the answer lies in lo..hi (hi: none)
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    // Counts from the slot after the tail and wraps: with the tail at 298 and three fish,
    // positions 0, 1 and 2 are slots 299, 0 and 1.
    if (ring_[(tail_ + 1 + mid) % kFishRingSize].ColumnId >= columnId)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo < count ? (tail_ + 1 + lo) % kFishRingSize : -1;
}

int32_t tSonarFishDetector::Get(float* depths, uint8_t* classes, int32_t n, int32_t columnId) const {
  int32_t index = Find(columnId);
  int32_t copied = 0;
  while (index >= 0 && copied < n) {
    if (classes != nullptr) classes[copied] = uint8_t(ring_[index].SizeClass);
    if (depths != nullptr) depths[copied] = ring_[index].Depth + upper_;
    ++copied;
    if (index == head_) break;
    index = Next(index);
  }
  return copied;
}

void tSonarFishDetector::Trim(int32_t columnId) {
  const int32_t index = Find(columnId);
  // tail_ must sit one slot before the first fish kept; moving it onto head_ empties the ring.
  tail_ = int16_t(index < 0 ? head_ : (index + kFishRingSize - 1) % kFishRingSize);
}

void tSonarFishDetector::PrepareSymbols() {
  for (int32_t i = 0; i < kFishSymbolImages; ++i) {
    const tBitmap8& image = BuiltInBitmap8(kFirstFishImage + i);
    sizes_[i] = {image.GetWidth(), image.GetHeight()};
  }
}

void tSonarFishDetector::Draw(const tFishDrawRequest& r) {
  int32_t index = Find(r.FirstColumnId);
  if (index < 0 || r.Graphics == nullptr || !(r.DepthPerPixel > 0.0f)) return;
  if (sizes_[kFishSymbolImages - 1].Width == 0) PrepareSymbols();
  tPackageGraphics& g = *r.Graphics;
  // Symbols lie to the left of their column, so a fish just past the window's right edge can still
  // reach into it.
  const int32_t last = r.LastColumnId + sizes_[kFishSymbolImages - 1].Width;
  g.SelectImageSet(kFishSymbolSet);
  g.SetColour(0, kLabelColour);
  double factor = 1.0;
  if (fishDepth_) {
    const int32_t unit = GetUnitOptions().S[kDepthSelector];
    factor = DepthUnitsPerFoot(unit);
    g.SelectFont(kLabelFont);
    g.SetColour(1, kLabelColour);
    g.SetColour(2, kLabelOutline);
  }
  const int32_t originY = r.OriginY != 0 ? r.OriginY : r.TopOffset;
  for (;;) {
    tFishSymbol& fish = ring_[index];
    fish.Drawn = 1;
    int32_t y = RoundToInt(double(fish.Depth) / r.DepthPerPixel) - r.TopOffset;
    if (r.VerticalZoom != 1 && r.VerticalZoom != 0) y /= r.VerticalZoom;
    const int32_t image = std::clamp(fish.SizeClass + r.SymbolOffset, 0, kFishSymbolImages - 1);
    const int32_t x = r.OriginX + fish.ColumnId - r.FirstColumnId - sizes_[image].Width;
    if (y >= 0 && y < r.Height) g.DrawImageWrapped({int16_t(x), int16_t(y + originY)}, image);
    // The label is tested on its own row, so it can still show when its symbol lies just below the
    // window.
    if (fishDepth_ && y - kLabelAbove >= 0 && y - kLabelAbove < r.Height) {
      const int32_t label = RoundToInt((double(upper_) + fish.Depth + depthOffset_) * factor);
      g.DrawText(x - kLabelLeft, y - kLabelAbove + originY, tString(label, false), kLabelFlags, 0);
    }
    if (index == head_ || fish.ColumnId > last) break;
    index = Next(index);
  }
}
