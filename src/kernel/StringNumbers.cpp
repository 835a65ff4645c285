/*
 * Turns numbers into text whose separators follow one shared language setting, read again for each
 * number. Integers and fixed-point values alike are reduced to a 32-bit magnitude and a sign, then
 * built from the last digit backwards and copied to the caller's array, with no terminator; the
 * return value is the count of units written. The functions returning a string sit on top and
 * choose how many decimals or which unit to show.
 */
#include "kernel/StringNumbers.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace {

// Atomic, so one thread may change the language while another formats.
std::atomic<int32_t> gNumberFormatLanguage{0};

// Digits are built right to left in a scratch area and moved to the front.
class tDigitBuilder {
public:
  // The cast keeps a char above 127 from being sign-extended into the high byte. There is no
  // bounds check: the longest result, a grouped 32-bit number with sign, takes 14 of the 32 units.
  void Put(char c) { scratch_[--start_] = MakeUnit(static_cast<uint8_t>(c)); }
  int32_t MoveTo(tUnit* destination) const {
    const int32_t n = kSize - start_;
    std::memcpy(destination, scratch_ + start_, static_cast<size_t>(n) * sizeof(tUnit));
    return n;
  }
  // Digits of magnitude, at least one; with group a thousands separator
  // before every further three digits, up to maxGroups separators.
  void PutDigits(uint32_t magnitude, bool group, int32_t maxGroups) {
    // Read once, so a language change midway can't mix separators within one number.
    const char separator = GetThousandsSeparator();
    int32_t count = 0;
    int32_t groups = 0;
    do {
      // The separator goes in only when another digit follows: 123456 gives "123,456", without a
      // leading comma.
      if (group && count > 0 && count % 3 == 0 && groups < maxGroups) {
        Put(separator);
        ++groups;
      }
      Put(static_cast<char>('0' + magnitude % 10));
      magnitude /= 10;
      ++count;
    } while (magnitude != 0);
  }

private:
  static constexpr int32_t kSize = 32;
  tUnit scratch_[kSize];
  int32_t start_ = kSize;
};

// Subtracting in unsigned arithmetic also handles the lowest value, -2147483648, whose negation
// doesn't fit an int32_t.
uint32_t Magnitude(int32_t value) {
  return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// A whole number: its digits (grouped as PutDigits), then the sign.
int32_t FormatWhole(tUnit* destination, uint32_t magnitude, bool negative, bool group, int32_t maxGroups) {
  tDigitBuilder b;
  b.PutDigits(magnitude, group, maxGroups);
  if (negative) b.Put('-');
  return b.MoveTo(destination);
}

constexpr double kPowersOfTen[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Rounds half away from zero by scaling to an integer: 3.14159 with 2 decimals becomes 314, then
// "3.14". NaN prints as zero.
int32_t FormatFixed(tUnit* destination, double value, int32_t decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  if (std::isnan(value)) value = 0.0;
  const bool negative = value < 0.0;
  // A scaled magnitude beyond 32 bits gives up decimals, then saturates: the
  // whole part stays right as long as it fits.
  double scaled = std::floor(std::fabs(value) * kPowersOfTen[decimals] + 0.5);
  // For example, 50000000 with 2 decimals scales to 5000000000, too large, so one decimal is
  // dropped and "50000000.0" results. Infinity ends at 0 decimals and saturates below.
  while (scaled > 4294967295.0 && decimals > 0) {
    --decimals;
    scaled = std::floor(std::fabs(value) * kPowersOfTen[decimals] + 0.5);
  }
  const uint32_t magnitude = scaled >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(scaled);
  uint64_t rest = magnitude;
  tDigitBuilder b;
  for (int32_t i = 0; i < decimals; ++i) {
    b.Put(static_cast<char>('0' + rest % 10));
    rest /= 10;
  }
  if (decimals >= 1) b.Put(GetDecimalSeparator());
  b.PutDigits(static_cast<uint32_t>(rest), false, 0);
  if (negative) b.Put('-');
  return b.MoveTo(destination);
}

}  // namespace

void SetNumberFormatLanguage(int32_t language) { gNumberFormatLanguage.store(language); }

int32_t GetNumberFormatLanguage() { return gNumberFormatLanguage.load(); }

char GetDecimalSeparator() {
  const int32_t language = gNumberFormatLanguage.load();
  if (language < 0 || language >= static_cast<int32_t>(sizeof DecimalSeparatorTable))
    return DecimalSeparatorTable[0];
  return DecimalSeparatorTable[language];
}

char GetThousandsSeparator() { return GetDecimalSeparator() == '.' ? ',' : '.'; }

int32_t FormatInt16Units(tUnit* destination, int16_t value, bool group) {
  return FormatWhole(destination, Magnitude(value), value < 0, group, 1);
}

int32_t FormatUInt16Units(tUnit* destination, uint16_t value, bool group) {
  return FormatWhole(destination, value, false, group, 1);
}

int32_t FormatInt32Units(tUnit* destination, int32_t value, bool group) {
  return FormatWhole(destination, Magnitude(value), value < 0, group, 3);
}

int32_t FormatUInt32Units(tUnit* destination, uint32_t value, bool group) {
  return FormatWhole(destination, value, false, group, 3);
}

int32_t FormatFloatUnits(tUnit* destination, float value, int32_t decimals) {
  return FormatFixed(destination, static_cast<double>(value), decimals);
}

int32_t FormatDoubleUnits(tUnit* destination, double value, int32_t decimals) {
  return FormatFixed(destination, value, decimals);
}

// Limits the value to what fits in the given digits, a minus sign taking one of them: 3 digits
// allow -99 to 999. Decimals are then given up while they would exceed that room, so 12.34 with 2
// decimals gives "12.3" and 123.4 gives "123".
tString FormatDoubleClamped(double value, int32_t digits, int32_t decimals) {
  double m = 0.0;
  for (int32_t i = 0; i < digits; ++i) m = m * 10.0 + 9.0;
  const double low = -std::floor(m / 10.0);
  if (value > m) value = m;
  if (value < low) value = low;
  if (value * 10.0 > m || value * 10.0 < low)
    decimals = 0;
  else if (decimals >= 2 && (value * 100.0 > m || value * 100.0 < low))
    decimals = 1;
  return tString(value, decimals);
}

tString FormatNumberAutoDecimals(double value, bool whole) {
  if (whole) return FormatDoubleClamped(value, 5, 0);
  // Negative values of any size land here too; the clamp reduces their decimals, so -5.25 shows as
  // "-5.3".
  if (value < 1.0) return FormatDoubleClamped(value, 3, 2);
  if (value < 100.0) return FormatDoubleClamped(value, 3, 1);
  if (value < 1000.0) return FormatDoubleClamped(value, 4, 0);
  return FormatDoubleClamped(value, 5, 0);
}

tString FormatStorageSize(int64_t bytes, const tString& largeUnit, const tString& smallUnit,
                          const tString& byteUnit) {
  double number = static_cast<double>(bytes);
  const tString* unit = &byteUnit;
  if (bytes > 1048576) {
    number /= 1048576.0;
    unit = &largeUnit;
  } else if (bytes >= 1025) {
    number /= 1024.0;
    unit = &smallUnit;
  }
  const tUnit zero = MakeUnit('0');
  const tUnit separator = MakeUnit(static_cast<uint8_t>(GetDecimalSeparator()));
  tString text;
  if (number >= 100.0) {
    // Capped before the cast, because converting a double outside the int32_t range is undefined.
    const double rounded = std::floor(number + 0.5);
    text = tString(rounded >= 2147483647.0 ? int32_t{2147483647} : static_cast<int32_t>(rounded), true);
  } else if (number >= 10.0) {
    text = tString(number, 1);
    const int32_t n = text.Length();
    // Checks the finished text, since rounding can carry: 99.96 becomes "100.0", then "100".
    if (n >= 2 && *text.UnitAt(n - 1) == zero && *text.UnitAt(n - 2) == separator) text.Delete(n - 2, n - 1);
  } else {
    text = tString(number, 2);
    int32_t n = text.Length();
    // Zeros go one at a time: 1536 bytes give "1.50", then "1.5"; 2048 give "2.00", "2.0", then
    // "2".
    if (n >= 1 && *text.UnitAt(n - 1) == zero) {
      text.Delete(n - 1, n - 1);
      n = text.Length();
      if (n >= 2 && *text.UnitAt(n - 1) == zero && *text.UnitAt(n - 2) == separator)
        text.Delete(n - 2, n - 1);
    }
  }
  text.Append(*unit);
  return text;
}

// The width is a minimum and counts the sign; longer numbers are never cut. With width 4, -5
// becomes "-005" when filled with zeros and "  -5" with blanks.
void FormatInteger(tString& text, int32_t value, int32_t minimumWidth, tUnit fill) {
  tUnit digits[14];
  const int32_t n = FormatInt32Units(digits, value, false);
  const bool negative = n > 0 && digits[0] == MakeUnit('-');
  // Zeros go between the sign and the digits; any other fill before the sign.
  const bool signFirst = negative && fill == MakeUnit('0');
  text.Clear();
  if (signFirst) text.AppendUnit(digits[0]);
  for (int32_t i = n; i < minimumWidth; ++i) text.AppendUnit(fill);
  for (int32_t i = signFirst ? 1 : 0; i < n; ++i) text.AppendUnit(digits[i]);
}
