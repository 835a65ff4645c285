// The ping filter and the surface filter of a chart slot.

#include "sonar/SonarFilters.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "kernel/Maths.h"

namespace {

// A chart whose middle lies this deep (feet) averages its pings instead of
// keeping the weakest echo of the window.
constexpr float kDeepMiddle = 200.0f;

// The surface band of each level: how many quiet rows end it, and how the
// subtracted background is weighted over it (start, end) and offset.
struct tSurfaceBand {
  int32_t QuietRows;
  double WeightStart;
  double WeightEnd;
  int32_t Offset;
};
constexpr tSurfaceBand kBands[4] = {
    {10, 0.0, 0.0, 0},   // any other level
    {20, 0.0, 0.8, 1},   // level 1
    {40, 0.4, 0.9, 7},   // level 2
    {60, 0.7, 1.0, 14},  // level 3
};
constexpr double kWeightFall = 0.02;  // per row below the band

}  // namespace

tSonarColumnFilter::tSonarColumnFilter() { std::fill(std::begin(background_), std::end(background_), 8); }

void tSonarColumnFilter::Configure(float depthPerRow, float upper, float middle, int32_t surfaceLevel) {
  depthPerRow_ = depthPerRow;
  upper_ = upper;
  middle_ = middle;
  surfaceLevel_ = surfaceLevel;
  ringReset_ = 1;
  surfaceReset_ = 1;
}

void tSonarColumnFilter::PingFilter(uint8_t* cells, int32_t count) {
  if (cells == nullptr) return;
  const int32_t k = std::max(count, 0) + 1;
  const bool deep = middle_ >= kDeepMiddle;
  if (ringReset_) {
    ringReset_ = 0;
    if (deep) {
      std::memcpy(work_, cells, sizeof work_);
    } else {
      std::memset(history_, 255, sizeof history_);
      ringIndex_ = 0;
    }
  }
  if (deep) {
    for (int32_t r = 0; r < kSonarFilterRows; ++r) {
      const int32_t w = work_[r] * (k - 1) / k + cells[r] / k;
      work_[r] = uint8_t(w);
      cells[r] = uint8_t(w);
    }
    return;
  }
  ringIndex_ = int16_t((ringIndex_ + kSonarPingHistory - 1) % kSonarPingHistory);
  std::memcpy(history_[ringIndex_], cells, kSonarFilterRows);
  // Windows longer than the history take every column of it.
  const int32_t window = std::min(k, kSonarPingHistory);
  for (int32_t m = 1; m < window; ++m) {
    const uint8_t* older = history_[(ringIndex_ + m) % kSonarPingHistory];
    for (int32_t r = 0; r < kSonarFilterRows; ++r) cells[r] = std::min(cells[r], older[r]);
  }
}

void tSonarColumnFilter::AddSurfaceEnd(int32_t end, bool restart) {
  if (restart || endIndex_ < 0) {
    std::fill(std::begin(ends_), std::end(ends_), end);
    endIndex_ = 0;
  } else {
    ends_[endIndex_] = end;
    endIndex_ = (endIndex_ + 1) % 10;
  }
  int64_t sum = 0;
  for (int32_t e : ends_) sum += e;
  surfaceEnd_ = std::min(int32_t(sum / 10), kSonarFilterRows);
}

void tSonarColumnFilter::SurfaceFilter(uint8_t* cells, int32_t threshold, int32_t rows) {
  if (cells == nullptr) return;
  if (surfaceLevel_ == 0) {
    surfaceReset_ = 1;
    return;
  }
  const bool restart = surfaceReset_ != 0;
  if (restart)
    for (int32_t i = 0; i < kSonarFilterRows; ++i) background_[i] = 16 * cells[i] + 8;
  const tSurfaceBand& band = kBands[surfaceLevel_ >= 1 && surfaceLevel_ <= 3 ? surfaceLevel_ : 0];
  const int32_t len = rows < 2 || rows > kSonarFilterRows ? kSonarFilterRows : rows;
  // The band ends where the echo first stays below threshold for its count
  // of rows.
  int32_t end = std::clamp(rows, 0, kSonarFilterRows);
  for (int32_t j = 0, quiet = 0; j < len; ++j) {
    quiet = cells[j] < threshold ? quiet + 1 : 0;
    if (quiet == band.QuietRows) {
      end = std::max(j - band.QuietRows, 0);
      break;
    }
  }
  AddSurfaceEnd(end, restart);
  surfaceReset_ = 0;
  const int32_t e = surfaceEnd_;
  auto update = [this, cells](int32_t r) {
    background_[r] = cells[r] + background_[r] - background_[r] / 16;
    return background_[r] / 16;
  };
  int32_t r = 0;
  if (e >= 1) {
    r = upper_ == 0.0f ? 4 : 0;
    double w = band.WeightStart;
    const double step = (band.WeightEnd - band.WeightStart) / e;
    // Over the band the weight grows towards its end value.
    for (; r < e && r < kSonarFilterRows && w <= 1.0; ++r) {
      const int32_t level = update(r);
      cells[r] = uint8_t(std::max(0, cells[r] - band.Offset - RoundToInt(w * level)));
      w += step;
    }
    // Below it the offset and the weight fade out.
    int32_t offsetCounter = 8 * band.Offset;
    for (; r < kSonarFilterRows && (w > 0.0 || offsetCounter > 0); ++r) {
      const int32_t level = update(r);
      const double weight = std::max(w, 0.0);
      cells[r] = uint8_t(std::max(0, cells[r] - offsetCounter / 8 - RoundToInt(weight * level)));
      if (w > 0.0)
        w -= kWeightFall;
      else if (offsetCounter > 0)
        --offsetCounter;
    }
  }
  // Rows the passes left keep their background current; below the column's
  // rows it starts again.
  const int32_t first = r;
  for (int32_t i = 0; i < std::min(len, 4) && e >= 1 && upper_ == 0.0f; ++i) update(i);
  for (int32_t i = first; i < len; ++i) update(i);
  for (int32_t i = std::max(first, len); i < kSonarFilterRows; ++i) background_[i] = 8;
}
