// Settings object 22 (the local time offset) as the time settings dialog
// reads it from whatever bytes a store holds: an offset is taken only from
// a whole record and only within 13 hours either way, so the slider value
// it gives always lies on the slider.

#include <cstddef>
#include <cstdint>

#include "kernel/Serialize.h"
#include "settings/ClockOffset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(tPackedOptions::kMaxSize)) return 0;
  tPackedOptions stored;
  if (!stored.SetContents(data, int32_t(size))) return 0;
  int32_t offset = 0;
  if (!ReadStoredClockOffset(stored, offset)) {
    if (offset != 0) __builtin_trap();
    return 0;
  }
  if (size < 5) __builtin_trap();
  const int16_t value = OffsetSliderValue(offset);
  if (value < kOffsetSliderLowest || value > kOffsetSliderHighest) __builtin_trap();
  if (SliderOffsetSeconds(value) > offset || offset - SliderOffsetSeconds(value) >= kOffsetStepSeconds)
    __builtin_trap();
  return 0;
}
