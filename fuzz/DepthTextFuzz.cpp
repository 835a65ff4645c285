// Outside depth texts in every wanted unit: a read gives whole units and a
// tenth digit, a malformed text gives zeros.

#include <cstddef>
#include <cstdint>
#include <string>

#include "plotter/da5/DepthText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 256) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const int32_t wanted = int32_t(data[0] % 4);
  int32_t whole = -1, tenths = -1, flags = -1;
  const uint32_t result = ParseDepthText(text.c_str(), wanted, whole, tenths, flags);
  if (result == kDepthTextRead) {
    if (wanted > kDepthFathoms || whole < 0 || tenths < 0 || tenths > 9 || (flags & ~3) != 0)
      __builtin_trap();
  } else if (result != kDepthTextMalformed || whole != 0 || tenths != 0 || flags != 0) {
    __builtin_trap();
  }
  return 0;
}
