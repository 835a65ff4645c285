// Settings object 155 (the on-screen keyboard's layout) as the keyboard
// reads it from whatever bytes a store holds: any record gives one of the
// two layouts, and only a whole record of 0 gives QWERTY.

#include <cstddef>
#include <cstdint>

#include "kernel/Serialize.h"
#include "settings/WndKeyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(tPackedOptions::kMaxSize)) return 0;
  tPackedOptions stored;
  if (!stored.SetContents(data, int32_t(size))) return 0;
  const uint8_t layout = ReadKeyboardLayout(stored);
  if (layout > 1) __builtin_trap();
  if (layout == 0 && (size < 1 || data[0] != 0)) __builtin_trap();
  return 0;
}
