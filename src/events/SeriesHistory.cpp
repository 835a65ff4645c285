/*
 * Keeps three series of readings in step over a sliding stretch of time, as rings that share one
 * oldest and one current index. Add moves the current slot on by the clock and stores into it,
 * Copy unrolls the ring into flat arrays, and Rescale builds on Copy to resample the history onto
 * another slot count and interval. Rescale leaves the start time of the current slot alone, so the
 * next Add goes on counting from it.
 */
#include "events/SeriesHistory.h"

#include <algorithm>

tSeriesHistory::tSeriesHistory(int32_t minutes, int32_t intervalMs)
    : minutes_(minutes), intervalMs_(std::max(1, intervalMs)) {
  // The product is taken in 64 bits: 10 minutes at 1000 ms give 600 slots, and a span shorter than
  // one interval still gets one slot.
  slots_ = std::max(1, int32_t(int64_t(minutes) * 60 * 1000 / intervalMs_));
  for (std::vector<float>& series : series_) series.assign(size_t(slots_), kNoValue);
}

void tSeriesHistory::Add(uint32_t now, const float (&values)[3], const bool (&valid)[3]) {
  if (!started_) {
    started_ = true;
    slotStart_ = now;
  }
  lastCall_ = now;
  // Unsigned differences keep the count right across the clock's wrap.
  while (now - slotStart_ > uint32_t(intervalMs_) && now - slotStart_ < 0x80000000u) {
    current_ = uint16_t((current_ + 1) % slots_);
    // The ring is full once the current slot runs into the oldest, which then gives way by one.
    if (current_ == oldest_) oldest_ = uint16_t((oldest_ + 1) % slots_);
    slotStart_ += uint32_t(intervalMs_);
  }
  for (int32_t i = 0; i < 3; ++i) {
    if (valid[i]) series_[i][current_] = values[i];
  }
}

int32_t tSeriesHistory::Copy(int32_t count, float* a, float* b, float* c) const {
  float* out[3] = {a, b, c};
  const int32_t n = std::min(count, slots_);
  // Leaving here keeps the final store at result - 1 from using a negative index.
  if (n <= 0) return 0;
  for (float* array : out) std::fill(array, array + n, kNoValue);
  int32_t result = 0;
  if (oldest_ < current_) {
    result = current_ - oldest_;
    for (int32_t i = 0; i < 3; ++i)
      std::copy(series_[i].begin() + oldest_, series_[i].begin() + current_, out[i]);
  } else if (oldest_ == current_) {
    result = 1;
  } else {
    result = n;
    for (int32_t k = 0; k + 1 < n; ++k) {
      // Five slots with oldest 3 and current 2 come out as 3, 4, 0, 1, and the current slot is
      // added after the loop.
      const int32_t slot = (oldest_ + k) % slots_;
      for (int32_t i = 0; i < 3; ++i) out[i][k] = series_[i][size_t(slot)];
    }
  }
  result = std::min(result, n);
  for (int32_t i = 0; i < 3; ++i) out[i][result - 1] = series_[i][current_];
  return result;
}

void tSeriesHistory::Rescale(int32_t minutes, int32_t points) {
  if (minutes <= 0 || points <= 0) return;
  const int64_t total = int64_t(minutes) * 60000;
  const int32_t interval = std::max<int32_t>(1, int32_t(total / points));
  if (minutes == minutes_ && interval == intervalMs_) return;
  std::vector<float> fresh[3];
  for (std::vector<float>& series : fresh) series.assign(size_t(points), kNoValue);
  // Never more than the history holds.
  const int32_t m = std::min<int32_t>(int32_t(total / intervalMs_), slots_);
  std::vector<float> scratch[3];
  for (std::vector<float>& series : scratch) series.assign(size_t(std::max(m, 1)), kNoValue);
  const int32_t copied = m > 0 ? Copy(m, scratch[0].data(), scratch[1].data(), scratch[2].data()) : 0;
  // With 1000 ms slots spread over 5 minutes and 100 points, 150 copied slots fill 1000 * 150 *
  // 100 / 300000 = 50 points.
  const int32_t filled = std::min<int32_t>(
      points, int32_t(int64_t(intervalMs_) * copied * points / std::max<int64_t>(total, 1)));
  const float step = float(m) / float(points);
  float p = 0.0f;
  for (int32_t s = 0; s < filled; ++s, p += step) {
    const int32_t from = std::min(int32_t(p), std::max(m - 1, 0));
    for (int32_t i = 0; i < 3; ++i) fresh[i][size_t(s)] = scratch[i][size_t(from)];
  }
  oldest_ = 0;
  current_ = uint16_t(filled > 0 ? filled - 1 : 0);
  for (int32_t i = 0; i < 3; ++i) series_[i] = std::move(fresh[i]);
  minutes_ = minutes;
  slots_ = points;
  intervalMs_ = interval;
}
