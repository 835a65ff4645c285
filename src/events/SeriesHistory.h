#pragma once
// A ring of three series of floats, one slot per interval, that keeps the
// last minutes of a value (the water temperature graph). A slot without a
// value holds kNoValue.
//
// Guarded by the event generator's lock; the graph page reads it with Copy,
// GetInterval and Rescale under that lock.

#include <cstdint>
#include <vector>

class tSeriesHistory {
public:
  static constexpr float kNoValue = -10000.0f;

  tSeriesHistory(int32_t minutes, int32_t intervalMs);

  // now: the millisecond clock. Advances the current slot by the intervals
  // passed, then stores each valid value in it.
  void Add(uint32_t now, const float (&values)[3], const bool (&valid)[3]);
  // The oldest slots first, the current slot last; each array holds at least
  // SlotCount() entries. The number of positions filled.
  int32_t Copy(int32_t count, float* a, float* b, float* c) const;
  int32_t GetInterval() const { return intervalMs_; }
  int32_t GetMinutes() const { return minutes_; }
  int32_t SlotCount() const { return slots_; }
  // Spreads the history over points slots covering minutes.
  void Rescale(int32_t minutes, int32_t points);

  uint16_t Oldest() const { return oldest_; }
  uint16_t Current() const { return current_; }

private:
  int32_t minutes_;
  int32_t intervalMs_;
  int32_t slots_;
  std::vector<float> series_[3];
  uint16_t oldest_ = 0;
  uint16_t current_ = 0;
  bool started_ = false;
  uint32_t slotStart_ = 0;
  uint32_t lastCall_ = 0;
};
