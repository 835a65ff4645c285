// Number texts and depth units.

#include "chartlib/core/NavNumber.h"

#include <cmath>
#include <cstring>

#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

namespace {

// 400 decimal digits, more than the 309 a finite double can have before its point. The arrays keep
// one group more for a rounding carry.
constexpr int32_t kMaxGroups = 100;
constexpr double kThresholdMetres = 30.0;

// A unit other than feet or fathoms counts as metres.
double DepthPerMetre(int32_t unit) {
  return unit == kNavFeet ? kNavFeetPerMetre : unit == kNavFathoms ? kNavFathomsPerMetre : 1.0;
}

bool FormatDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t NavFormatFixed(char* buffer, int32_t size, const char* format, double value) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!format || !std::isfinite(value)) return 0;
  int32_t literal = 0;
  while (format[literal] && format[literal] != '%') ++literal;
  const char* spec = format + literal;
  // Tested left to right, so a short format stops at its terminator before anything beyond is
  // read. The closing letter is not checked, and text after the conversion is not copied.
  if (!spec[0] || !spec[1] || !spec[2] || spec[3] != '.' || !FormatDigit(spec[4])) return 0;
  const char fill = spec[1];
  const int32_t width = FormatDigit(spec[2]) ? spec[2] - '0' : 0, precision = spec[4] - '0';

  double scaled = std::fabs(value) * std::pow(10.0, precision);
  if (!std::isfinite(scaled)) return 0;
  // Groups of four digits, lowest first; the part below the units rounds.
  int32_t groups[kMaxGroups + 1] = {};
  int32_t count = 0;
  double whole = std::floor(scaled);
  // Looks at the first four decimals below the last kept digit, so a half rounds away from zero:
  // 12.25 with precision 1 scales to 122.5, the part is 5000, and the text is 12.3.
  const bool roundUp = int32_t((scaled - whole) * 10000.0) > 4999;
  // Runs at least once, so zero still gets a group.
  do {
    if (count == kMaxGroups) return 0;
    groups[count++] = int32_t(std::fmod(whole, 10000.0));
    whole = std::floor(whole / 10000.0);
  } while (whole >= 1.0);
  // The carry passes through full groups: 9999.5 with precision 0 turns the single group 9999 into
  // 0 and adds a group of 1, giving 10000.
  if (roundUp) {
    int32_t g = 0;
    while (g < count && groups[g] == 9999) groups[g++] = 0;
    if (g == count)
      groups[count++] = 1;
    else
      ++groups[g];
  }
  // Digits, lowest first, with at least one before the point.
  char digits[4 * (kMaxGroups + 1) + 12];
  int32_t n = 0;
  for (int32_t g = 0; g < count; ++g)
    for (int32_t i = 0, v = groups[g]; i < 4; ++i, v /= 10) digits[n++] = char('0' + v % 10);
  while (n > precision + 1 && digits[n - 1] == '0') --n;
  while (n < precision + 1) digits[n++] = '0';

  const bool negative = value < 0;
  const int32_t body = n + (precision > 0 ? 1 : 0) + (negative ? 1 : 0);
  const int32_t pad = width > body ? width - body : 0;
  const int32_t total = literal + body + pad;
  // Checked before any character is written, so a text that does not fit leaves the buffer empty
  // rather than cut.
  if (total + 1 > size) return 0;
  int32_t at = 0;
  std::memcpy(buffer, format, size_t(literal));
  at = literal;
  // The sign goes before the fill: -1.5 in "%06.1f" becomes -001.5.
  if (negative) buffer[at++] = '-';
  for (int32_t i = 0; i < pad; ++i) buffer[at++] = fill;
  for (int32_t i = n - 1; i >= 0; --i) {
    buffer[at++] = digits[i];
    if (i == precision && precision > 0) buffer[at++] = '.';
  }
  buffer[at] = 0;
  return at;
}

int32_t NavNumberText(char* buffer, int32_t size, float value) {
  if (!buffer || size < 32) return 0;
  buffer[0] = 0;
  if (!std::isfinite(value)) return 0;
  const double v = value, truncated = std::trunc(v);
  // 12.05 gives "12" and 12.5 gives "12.5"; 5.25 gives " 5.3", filled to four characters.
  if (v - truncated < 0.1) return NavFormatFixed(buffer, size, "%01.0f", truncated);
  return NavFormatFixed(buffer, size, "% 4.1f", v);
}

// Goes through metres; equal units return early and keep the value free of rounding.
double NavConvertDepth(double value, int32_t fromUnit, int32_t toUnit) {
  if (fromUnit == toUnit) return value;
  return value / DepthPerMetre(fromUnit) * DepthPerMetre(toUnit);
}

uint32_t NavSoundingSplit(double value, int32_t fromUnit, int32_t toUnit, NavSoundingParts& parts) {
  parts = {};
  if (!std::isfinite(value)) {
    parts.flags = kNavSoundingNoDecimal;
    return kNavOk;
  }
  // The magnitude alone is split; the sign travels in the flags.
  const double m = NavConvertDepth(std::fabs(value), fromUnit, toUnit);
  const double threshold = kThresholdMetres * DepthPerMetre(toUnit);
  const bool above = m > threshold;
  // Kept within 64 bits and the whole part within 32.
  const double scaled = std::trunc((m + (above ? 0.5 : 0.05)) * 1000.0);
  const int64_t n = scaled >= 2147483647000.0 ? int64_t(2147483647000) : int64_t(scaled);
  parts.whole = int32_t(n / 1000);
  const int64_t r = n % 1000;
  // The remainder is in thousandths; a fathom has six feet, so 500 gives 3 and 999 still gives 5.
  parts.decimal = toUnit == kNavFathoms ? int32_t(r * 6 / 1000) : int32_t(r / 100);
  if (value < 0) parts.flags |= kNavSoundingNegative;
  if (parts.decimal == 0 || above) parts.flags |= kNavSoundingNoDecimal;
  return kNavOk;
}

int32_t NavDescriptionLine(const char* prefix, const char* value, int32_t indent, char* buffer,
                           int32_t size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!value || !value[0]) return 0;
  int32_t at = 0;
  // Drops characters once only the terminator's byte is left, so at never passes size - 1 and take
  // below cannot be negative.
  auto put = [&](char ch) {
    if (at < size - 1) buffer[at++] = ch;
  };
  for (int32_t i = 0; i < indent; ++i) put(' ');
  if (prefix) {
    put(' ');
    for (const char* p = prefix; *p; ++p) put(*p);
    put(':');
    put(' ');
  }
  const int32_t length = int32_t(std::strlen(value));
  const int32_t take = at + length >= size ? size - at - 1 : length;
  for (int32_t i = 0; i < take; ++i) buffer[at++] = value[i];
  buffer[at] = 0;
  return at;
}

}  // namespace Orvane
