// Depth and height texts, and the threshold table.

#include "plotter/da5/DepthText.h"

#include <charconv>
#include <string_view>

#include "kernel/UnitFactors.h"

namespace {

constexpr size_t kLongestDepthText = 19;
// Metres per unit. A fathom is taken as 1.8281 m, as the charts' own
// conversions do, not 1.8288.
constexpr double kDepthMetresPer[3] = {1.0, kMetresPerFoot, 1.8281};
// Beyond these the tenths are not worth showing.
constexpr double kDepthLimit[3] = {30.0, 98.42519563395983, 16.410481131857697};
constexpr double kLargestDepthThousandths = 2147483647.0;

char DepthUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Only spaces count as blanks; a tab makes the text malformed.
size_t SkipDepthBlanks(std::string_view text, size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

// The unit at at, which must end the text but for blanks; -1 when the rest
// is anything else.
int32_t ReadDepthUnit(std::string_view text, size_t at) {
  int32_t unit = kDepthMetres;
  // Steps past the next character only if it matches, so an optional letter that is absent leaves
  // the position unchanged.
  const auto take = [&](char c) {
    if (at < text.size() && DepthUpper(text[at]) == c) {
      ++at;
      return true;
    }
    return false;
  };
  if (take('M')) {
    take('T');
  } else if (take('\'')) {
    unit = kDepthFeet;
  } else if (take('F')) {
    // The second letter decides: FM is fathoms, while F alone or FT is feet.
    if (take('M')) {
      unit = kDepthFathoms;
      take('S');
    } else {
      take('T');
      unit = kDepthFeet;
    }
  }
  return SkipDepthBlanks(text, at) == text.size() ? unit : -1;
}

uint32_t DepthMalformed(int32_t& whole, int32_t& tenths, int32_t& flags) {
  whole = tenths = flags = 0;
  return kDepthTextMalformed;
}

}  // namespace

uint32_t ParseDepthText(const char* text, int32_t wantedUnit, int32_t& whole, int32_t& tenths,
                        int32_t& flags) {
  // Checked first because wantedUnit indexes the conversion and limit tables below.
  if (wantedUnit < kDepthMetres || wantedUnit > kDepthFathoms) return DepthMalformed(whole, tenths, flags);
  std::string_view all = text ? std::string_view(text) : std::string_view();
  if (all.size() > kLongestDepthText) all = all.substr(0, kLongestDepthText);

  size_t at = SkipDepthBlanks(all, 0);
  // The sign is kept apart and only the magnitude is converted. The number must follow it
  // directly: "- 3" is malformed.
  const bool negative = at < all.size() && all[at] == '-';
  if (negative) ++at;
  const size_t numberStart = at;
  bool point = false, digits = false;
  for (; at < all.size(); ++at) {
    const char c = all[at];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.') {
      if (point) return DepthMalformed(whole, tenths, flags);
      point = true;
    } else {
      break;
    }
  }
  // Both ".5" and "5." pass, but a lone point has no digit and fails.
  if (!digits) return DepthMalformed(whole, tenths, flags);
  const std::string_view number = all.substr(numberStart, at - numberStart);
  const int32_t unit = ReadDepthUnit(all, SkipDepthBlanks(all, at));
  if (unit < 0) return DepthMalformed(whole, tenths, flags);

  double value = 0.0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  // Converts by way of metres: 2 fathoms wanted in metres give 2 * 1.8281 / 1.0 = 3.6562.
  if (unit != wantedUnit) value = value * kDepthMetresPer[unit] / kDepthMetresPer[wantedUnit];
  const double rounded = value * 1000.0 + 0.5;
  // Tested before the cast, as converting a double outside the int32_t range is undefined.
  if (!(rounded < kLargestDepthThousandths)) return DepthMalformed(whole, tenths, flags);
  const int32_t thousandths = int32_t(rounded);
  whole = thousandths / 1000;
  // Tenths are cut, not rounded: 3.6562 becomes 3656 thousandths, so whole is 3 and tenths is 6.
  tenths = thousandths % 1000 / 100;
  flags = negative ? kDepthNegative : 0;
  // The limit is compared with the unrounded magnitude in the wanted unit, so -40 m is flagged as
  // well as 40 m.
  if (tenths == 0 || value > kDepthLimit[wantedUnit]) flags |= kDepthRoundOrDeep;
  return kDepthTextRead;
}

int32_t FillThresholdTable(std::span<tThresholdEntry> table, int32_t first, int32_t value, int32_t limit) {
  const int32_t count = int32_t(table.size());
  // Also catches an empty table, so k below is never less than first and at least one entry is
  // written.
  if (first < 0 || first >= count) return -1;
  int32_t k = count - 1;
  if (limit != 0)
    for (int32_t i = first; i < count; ++i)
      if (table[i].Threshold > limit) {
        // The entry that exceeds the limit is filled too: thresholds 10, 20, 30 with limit 15 and
        // first 0 give k = 1, and entries 0 and 1 take the value.
        k = i;
        break;
      }
  for (int32_t i = first; i <= k; ++i) table[i].Value = value;
  return k;
}
