#pragma once
// tLogDataList: the recent history of one data item as a ring of the last
// 300 samples taken at a fixed interval, with the minimum, maximum and
// average of the samples held; the store behind a history graph. An angle
// also keeps an unwrapped copy so a heading passing through ±π does not
// jump. Nothing is allocated after construction.
//
// No lock: its owner polls and reads it from one task.

#include <cstdint>

#include "kernel/Ref.h"

class tLogDataList {
public:
  static constexpr int16_t kCapacity = 300;
  // A poll this early still samples.
  static constexpr uint32_t kEarlyMs = 500;

  tLogDataList(int32_t intervalMs, int32_t dataType, bool angle);
  virtual ~tLogDataList();
  tLogDataList(const tLogDataList&) = delete;
  tLogDataList& operator=(const tLogDataList&) = delete;

  // The sampling step: a new data type empties the ring first; once the
  // interval has passed, the item's current reading (any source, internal
  // units) is added. Always true.
  bool Poll(int32_t dataType);
  void AddSample(float value, bool valid);
  void Clear();

  int16_t GetCount() const { return count_; }
  // Sample n after the oldest (0 the oldest), converted; answers its valid
  // flag, and 0 with out untouched when n is not below the count.
  uint8_t GetSample(int32_t n, float& out) const;
  uint8_t GetUnwrappedSample(int32_t n, float& out) const;
  float GetMax() const { return Convert(maximum_); }
  float GetMin() const { return Convert(minimum_); }
  float GetAverage() const { return Convert(average_); }

  void SetScale(float scale) {
    fahrenheit_ = 0;
    scale_ = scale;
  }
  void SetFahrenheit() { fahrenheit_ = 1; }
  float Convert(float value) const;

private:
  struct tSample {
    float Value;
    uint32_t Valid;  // one byte of meaning
  };
  struct tUnwrapped {
    float Value;
    uint8_t Valid;
  };

  void Recompute();

  tSample samples_[kCapacity] = {};
  float maximum_ = 0.0f;
  float minimum_ = 0.0f;
  float average_ = 0.0f;
  int16_t start_ = 0;
  int16_t head_ = 0;
  int16_t count_ = 0;
  float scale_ = 1.0f;
  uint8_t fahrenheit_ = 0;
  int32_t interval_ = 0;
  int32_t dataType_ = 0;
  [[maybe_unused]] int32_t reserved_ = 0;
  uint32_t lastSample_ = 0;
  uint8_t angle_ = 0;
  tRef<tUnwrapped> unwrapped_;
};
