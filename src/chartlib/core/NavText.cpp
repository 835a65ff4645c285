// The bounded string helpers and the name look-ups.

#include "chartlib/core/NavText.h"

#include <array>
#include <cstring>

#include "chartlib/core/NavAttributes.h"
#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

namespace {

constexpr int32_t kClassFirst = 2419, kOwnClassFirst = 2339, kSharedClassEntry = 1376;

// Name numbers 1 to 2418 name the two generic values, then the value names
// the attribute catalogue points at: up to 1200 the text entry of the same
// number, above it the entry 1400 further on, clear of the class names'
// entries (1201-1376, 1511, 1512, 2510, 2511). From 2419 on two numbers per
// class: its name, then the shared entry.
constexpr std::array<int32_t, kNavNameNumbers> MakeNameTable() {
  std::array<int32_t, kNavNameNumbers> table{};
  for (int32_t n = 1; n < kClassFirst; ++n)
    table[size_t(n)] = n < kNavValueNamesMoved ? n : n + kNavValueNameShift;
  for (int32_t c = 0; c < 160; ++c) {
    table[size_t(2 * c + kClassFirst)] = 1201 + c;
    table[size_t(2 * c + kClassFirst + 1)] = kSharedClassEntry;
  }
  constexpr int32_t kOwn[19] = {1361, 1362, 1363, 1364, 1365, 1366, 1367, 1368, 1369, 1370,
                                1371, 1372, 1373, 1374, 1511, 1512, 2510, 2511, 1375};
  for (int32_t c = 200; c <= 218; ++c) {
    table[size_t(2 * c + kOwnClassFirst)] = kOwn[c - 200];
    table[size_t(2 * c + kOwnClassFirst + 1)] = kSharedClassEntry;
  }
  return table;
}
constexpr std::array<int32_t, kNavNameNumbers> kNameTable = MakeNameTable();

}  // namespace

int32_t NavCoreNameEntry(int32_t n) { return n > 0 && n < kNavNameNumbers ? kNameTable[size_t(n)] : 0; }

uint32_t NavCoreNameText(const NavTextTable& table, int32_t n, char* buffer, int32_t& length) {
  return NavCoreGetText(uint32_t(NavCoreNameEntry(n)), table, buffer, length);
}

int32_t NavCoreClassNameNumber(int32_t c) {
  // Codes 160-199 would land on the names of 200-218 or past the table, and
  // codes above 218 past it: they have no name.
  if (c >= 0 && c < 160) return 2 * c + kClassFirst;
  if (c >= 200 && c <= 218) return 2 * c + kOwnClassFirst;
  return 0;
}

uint32_t NavCoreClassLongName(const NavTextTable& table, int32_t c, char* buffer, int32_t& length) {
  const int32_t n = NavCoreClassNameNumber(c);
  if (n == 0) return NavCoreGetText(2, table, buffer, length);
  return NavCoreNameText(table, n, buffer, length);
}

int32_t NavCoreValueNameNumber(int32_t code, int32_t value) {
  if (code < 0 || code > 259 || NavCoreAttributeIndex(code) < 0) return 0;
  const uint8_t type = NavCoreAttributeType(code);
  if (type != 'E' && type != 'L') return 0;
  int16_t first = 0;
  uint8_t unitKind = 0, decimals = 0;
  NavCoreAttributeFormat(code, first, unitKind, decimals);
  if (first <= 0 || value <= 0 || value > 255) return 0;
  if (value == 254) return 1;
  if (value == 255) return 2;
  // A value past the value names would read the class names that follow them.
  const int32_t n = first + value - 1;
  return n < kClassFirst ? n : 0;
}

bool NavCoreValueName(const NavTextTable& table, int32_t code, int32_t value, char* buffer, int32_t& length) {
  const int32_t n = NavCoreValueNameNumber(code, value);
  if (n == 0) return false;
  return !NavIsError(NavCoreNameText(table, n, buffer, length));
}

uint32_t NavCoreSpecialText(const NavTextTable& table, int32_t n, char* buffer, int32_t& length) {
  if (n > 8) return NavCoreGetText(uint32_t(n), table, buffer, length);
  NavCoreNameText(table, n, buffer, length);
  return kNavBuiltInText;
}

void NavTextUpperChar(char* c) {
  if (c && *c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
}
void NavTextLowerChar(char* c) {
  if (c && *c >= 'A' && *c <= 'Z') *c = char(*c - 'A' + 'a');
}
void NavTextUpperPath(char* text) {
  for (; text && *text; ++text) {
    NavTextUpperChar(text);
    if (*text == '\\') *text = '/';
  }
}

int32_t NavTextCopy(char* buffer, const char* text) {
  int32_t n = 0;
  while (text && n < kNavTextMax && text[n]) buffer[n] = text[n], ++n;
  buffer[n] = 0;
  return n;
}

int32_t NavTextAppend(char* buffer, const char* text) {
  int32_t n = 0;
  while (n <= kNavTextMax && buffer[n]) ++n;
  if (n > kNavTextMax) return n;  // already past the bound: left alone
  for (int32_t i = 0; text && text[i] && n < kNavTextMax; ++i) buffer[n++] = text[i];
  buffer[n] = 0;
  return n;
}

int32_t NavTextPad(char* buffer, int32_t target, char fill, int32_t most) {
  int32_t n = 0;
  while (n <= kNavTextMax && buffer[n]) ++n;
  int32_t added = 0;
  const int32_t bound = most < kNavTextMax ? most : kNavTextMax;
  while (n < target && n < bound) buffer[n++] = fill, ++added;
  if (added) buffer[n] = 0;
  return added;
}

char* NavIntegerText(int32_t value, char* buffer, int32_t base) {
  buffer[0] = 0;
  if (base != 2 && base != 10 && base != 16) return buffer;
  // Other bases show the two's complement bits.
  uint32_t magnitude = uint32_t(value);
  char digits[33];
  int32_t n = 0, at = 0;
  if (base == 10 && value < 0) {
    buffer[at++] = '-';
    magnitude = 0u - magnitude;
  }
  do {
    digits[n++] = "0123456789abcdef"[magnitude % uint32_t(base)];
    magnitude /= uint32_t(base);
  } while (magnitude);
  while (n) buffer[at++] = digits[--n];
  buffer[at] = 0;
  return buffer;
}

}  // namespace Orvane
