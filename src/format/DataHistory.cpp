/*
 * Keeps a ring of timed readings and the statistics over them. Poll decides when a sample is due
 * and AddSample stores it, after which Recompute rebuilds the statistics and, for angles, the
 * unwrapped copy. Values stay in internal units and are converted only when read, so a new scale
 * also applies to samples already held.
 */
#include "format/DataHistory.h"

#include "format/DataLookup.h"
#include "kernel/Time.h"
#include "kernel/UnitOptions.h"
#include "storage/values/DataValue.h"

tLogDataList::tLogDataList(int32_t intervalMs, int32_t dataType, bool angle)
    : interval_(intervalMs), dataType_(dataType), angle_(angle ? 1 : 0) {
  // Allocated for angles only; GetUnwrappedSample takes an empty buffer to mean that there is no
  // such copy.
  if (angle_ != 0) unwrapped_.Create(kCapacity);
}

tLogDataList::~tLogDataList() = default;

bool tLogDataList::Poll(int32_t dataType) {
  if (dataType != dataType_) {
    dataType_ = dataType;
    Clear();
  }
  const uint32_t now = GetMilliseconds();
  // Elapsed time taken modulo 2^32, so sampling carries on across the
  // clock's wrap.
  const uint64_t elapsed = static_cast<uint32_t>(now - lastSample_);
  // An interval of 10000 samples from 9501 ms on. The 64-bit sum cannot wrap, and a negative
  // interval counts as 0, so every poll samples.
  if (elapsed + kEarlyMs <= static_cast<uint64_t>(interval_ < 0 ? 0 : interval_)) return true;
  tDeviceDataIdent item;  // any source: class 6, type 14, no NAME
  item.Data.DataType = dataType;
  item.Data.Modifier = 0;
  item.Data.Instance = 0;
  item.Data.Flags = 0;
  const tDataValue reading = GetDataValue(item, false);
  const bool valid = reading.IsValid();
  // An invalid reading still takes a slot, so that a gap keeps its place in time.
  AddSample(valid ? static_cast<float>(reading.Value) : 0.0f, valid);
  lastSample_ = now;
  return true;
}

void tLogDataList::Clear() {
  count_ = 0;
  start_ = 0;
  head_ = 0;
}

void tLogDataList::AddSample(float value, bool valid) {
  samples_[head_] = {value, valid ? 1u : 0u};
  head_ = static_cast<int16_t>((head_ + 1) % kCapacity);
  // Once full, the oldest sample is overwritten: the 301st goes to index 0 and start_ moves to 1.
  if (count_ < kCapacity)
    ++count_;
  else
    start_ = static_cast<int16_t>((start_ + 1) % kCapacity);
  Recompute();
}

// Goes over the whole ring each time, because the sample just dropped may have been the minimum or
// maximum.
void tLogDataList::Recompute() {
  constexpr float kPi = 3.1415927f;
  constexpr float kTwoPi = 6.2831855f;
  minimum_ = 0.0f;
  maximum_ = 0.0f;
  float sum = 0.0f;
  int32_t valid = 0;
  float turns = 0.0f;
  float previous = 0.0f;
  bool havePrevious = false;
  tUnwrapped* unwrapped = angle_ != 0 ? unwrapped_.Get() : nullptr;
  for (int32_t n = 0; n < count_; ++n) {
    const int32_t index = (start_ + n) % kCapacity;
    const tSample& sample = samples_[index];
    if (sample.Valid == 0) {
      if (unwrapped != nullptr) unwrapped[index] = {0.0f, 0};
      continue;
    }
    float v = sample.Value;
    if (unwrapped != nullptr) {
      if (havePrevious) {
        const float step = sample.Value - previous;
        // A step of more than half a turn is taken as passing ±π: 3.1 to -3.1 adds a turn and
        // gives about 3.18. Invalid samples leave previous alone, so the comparison spans gaps.
        if (step < -kPi)
          turns += 1.0f;
        else if (step > kPi)
          turns -= 1.0f;
      }
      previous = sample.Value;
      havePrevious = true;
      v = sample.Value + turns * kTwoPi;
      unwrapped[index] = {v, 1};
    }
    if (valid == 0) {
      minimum_ = maximum_ = v;
    } else {
      if (v < minimum_) minimum_ = v;
      if (v > maximum_) maximum_ = v;
    }
    sum += v;
    ++valid;
  }
  average_ = valid > 0 ? sum / static_cast<float>(valid) : 0.0f;
}

uint8_t tLogDataList::GetSample(int32_t n, float& out) const {
  if (n < 0 || n >= count_) return 0;
  const tSample& sample = samples_[(start_ + n) % kCapacity];
  // A held but invalid sample also answers 0, yet out is written.
  out = Convert(sample.Value);
  return static_cast<uint8_t>(sample.Valid);
}

uint8_t tLogDataList::GetUnwrappedSample(int32_t n, float& out) const {
  if (unwrapped_.IsEmpty() || n < 0 || n >= count_) return 0;
  const tUnwrapped& sample = unwrapped_[(start_ + n) % kCapacity];
  out = Convert(sample.Value);
  return sample.Valid;
}

float tLogDataList::Convert(float value) const {
  // Fahrenheit takes precedence over the scale: 20 gives 68.
  if (fahrenheit_ != 0) return static_cast<float>(CelsiusToFahrenheit(value));
  return value * scale_;
}
