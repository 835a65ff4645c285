/*
 * Reads a small text file of "key value" lines and writes the recognised values into the display
 * settings. ReadUserSettings loads the file whole, ReadSettingsLine cuts it into lines, and
 * ApplyUserSetting matches each against the key table, checks the range and saves at once, so a
 * later line for the same key wins.
 */
#include "images/UserSettings.h"

#include <fcntl.h>

#include <cstring>

#include "graphics/PackageGraphics.h"
#include "kernel/HostFile.h"
#include "kernel/Ref.h"

namespace {

struct tUserSettingKey {
  const char* Key;
  uint32_t Maximum;
  int32_t Field;  // 0 colour scheme, 1 brightness, 2 transparency
};

constexpr tUserSettingKey kUserSettingKeys[] = {
    {"ScreenOptions.ColorScheme", 3, 0},
    {"ScreenOptions.Brightness", 10, 1},
    {"ScreenOptions.Transparency", 128, 2},
};

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Leading white space and a sign, then digits up to the first other
// character; no digits read as 0. Saturates far outside every range.
int64_t ParseDecimal(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\v' || *text == '\f' || IsLineEnd(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  int64_t value = 0;
  // Digits beyond 2^40 are stepped over without being added, so the result stays below 10 * 2^40
  // and cannot overflow.
  for (; *text >= '0' && *text <= '9'; ++text)
    if (value < (int64_t(1) << 40)) value = value * 10 + (*text - '0');
  return negative ? -value : value;
}

}  // namespace

int32_t ReadSettingsLine(char* line, const char* data, const char* end) {
  const char* p = data;
  int32_t length = 0;
  while (p < end && !IsLineEnd(*p)) {
    if (length < kSettingsLineSize - 1) line[length] = *p;
    ++length;
    ++p;
  }
  // 255 characters fit and end at line[255]; with 256 the zero goes to line[0] instead.
  line[length < kSettingsLineSize ? length : 0] = 0;
  while (p < end && IsLineEnd(*p)) ++p;
  return int32_t(p - data);
}

void ApplyUserSetting(const char* line) {
  const char* blank = std::strchr(line, ' ');
  if (!blank) return;
  const size_t keyLength = size_t(blank - line);
  const int64_t value = ParseDecimal(blank + 1);
  for (const tUserSettingKey& key : kUserSettingKeys) {
    // Length and bytes must both match, so a mere prefix of a key is not accepted.
    if (std::strlen(key.Key) != keyLength || std::memcmp(key.Key, line, keyLength) != 0) continue;
    // Compared as unsigned, so negative values are out of range.
    if (uint64_t(value) > key.Maximum) return;
    tInterfaceGraphics graphics;
    tDisplaySettings settings;
    // All settings are loaded first, so saving keeps the fields this line does not name.
    graphics.LoadDisplaySettings(settings);
    // Transparency replaces only the low 16 bits: 0x00120040 with value 128 becomes 0x00120080.
    if (key.Field == 0)
      settings.ColourScheme = int32_t(value);
    else if (key.Field == 1)
      settings.Brightness = int16_t(value);
    else
      settings.Transparency = int32_t((uint32_t(settings.Transparency) & 0xFFFF0000u) | uint32_t(value));
    graphics.SaveDisplaySettings(settings, 1);
    return;
  }
}

bool ReadUserSettings(const char* path) {
  const int32_t handle = PosixOpen(path, O_RDONLY);
  if (handle < 0) return false;
  int16_t error = 0;
  const int64_t size = PosixSeek(handle, 0, kSeekEnd, &error);
  PosixSeek(handle, 0, kSeekStart, &error);
  if (size >= 1 && size <= kUserSettingsMaxBytes) {
    tRef<char> buffer;
    if (buffer.Create(int32_t(size))) {
      const int32_t got = PosixRead(handle, buffer.Get(), int32_t(size));
      const char* p = buffer.Get();
      // A short read parses only the bytes received, a failed one none.
      const char* end = p + (got > 0 ? got : 0);
      char line[kSettingsLineSize];
      while (p < end) {
        // At least one byte is consumed while p < end, so the loop ends.
        p += ReadSettingsLine(line, p, end);
        if (line[0] != ';') ApplyUserSetting(line);
      }
    }
  }
  PosixClose(handle);
  return true;
}
