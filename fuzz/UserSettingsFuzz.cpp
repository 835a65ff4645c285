// Outside "UserSettings.txt" text through the line reader and the setting
// parser.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "images/UserSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(kUserSettingsMaxBytes)) return 0;
  const char* p = reinterpret_cast<const char*>(data);
  const char* end = p + size;
  char line[kSettingsLineSize];
  while (p < end) {
    const int32_t used = ReadSettingsLine(line, p, end);
    // The reader must take at least one byte each time, because p moves only by used and a zero
    // would loop for ever. The text and its terminator must fit in line.
    if (used < 1 || std::strlen(line) >= size_t(kSettingsLineSize)) __builtin_trap();
    p += used;
    if (line[0] != ';') ApplyUserSetting(line);
  }
  return 0;
}
