/*
 * Converts between the stored sonar settings, kept in feet and Fahrenheit, and the whole numbers
 * that the dialogs show and take back, and builds the logging page's texts. Most conversions come
 * in pairs, one towards the screen and one back, and a change to one side must be matched in the
 * other. Rounding to slider steps means a value need not return exactly as it was. The functions
 * hold no state; only ApplySonarLimits changes a record it is given.
 */
#include "sonarpages/SonarSetupMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "kernel/UnitFactors.h"
#include "kernel/UnitOptions.h"
#include "sonar/SonarRecords.h"
#include "sonar/SonarTables.h"

namespace {

constexpr double kInchesPerFoot = 12.0;
constexpr double kCentimetresPerInch = 2.54;
constexpr int16_t kInchLimit = 120, kCentimetreLimit = 300;
constexpr int64_t kMostHours = 99;

// Drops the fraction towards zero, then narrows without saturating, so the value must already fit
// 16 bits.
int16_t Clip16(double v) { return int16_t(int32_t(std::trunc(v))); }

double UnitToFahrenheit(double value, int32_t unit) {
  if (unit == 1) return CelsiusToFahrenheit(value);
  if (unit == 2) return KelvinToFahrenheit(value);
  return value;
}

std::string Utf8(const tString& text) { return std::string(text.ToUtf8().Get()); }

}  // namespace

double SonarDepthFactor(int32_t unitRow) { return DepthUnitsPerFoot(unitRow); }

int16_t MinimumSonarSpan(int32_t unitRow) { return unitRow == 1 ? 1 : unitRow == 2 ? 2 : 5; }

int32_t NearestAwayFromZero(double value) { return int32_t(std::round(value)); }

tShownSonarLimits ShownSonarLimits(const tSonarChartSettings& record, double factor, double depthOffset,
                                   int16_t minimumSpan, int16_t maximumRange) {
  // The stored lower limit lies twice the 480-row span below the upper one, so halving the
  // distance gives that chart's lower edge: 0 and 320 give 160.
  const float lower480 = record.UpperLimit + (record.LowerLimit - record.UpperLimit) / 2.0f;
  const float lower471 = ScaleSonarSpan480To471(record.UpperLimit, lower480);
  tShownSonarLimits shown;
  shown.Upper = Clip16(NearestAwayFromZero(record.UpperLimit * factor) + depthOffset);
  shown.Lower = Clip16(NearestAwayFromZero(lower471 * factor) + depthOffset);
  int16_t span = int16_t(shown.Lower - shown.Upper);
  if (span < minimumSpan) {
    span = minimumSpan;
    shown.Lower = int16_t(shown.Upper + span);
  }
  if (span > maximumRange) {
    span = maximumRange;
    shown.Lower = int16_t(shown.Upper + span);
  }
  // Moves the whole window up and keeps its span: 90 to 110 with a maximum of 100 becomes 80 to
  // 100. As the span was held to the maximum above, Upper cannot fall below 0 here.
  if (shown.Lower > maximumRange) {
    shown.Lower = maximumRange;
    shown.Upper = int16_t(maximumRange - span);
  }
  return shown;
}

eSonarLimitsCheck ApplySonarLimits(int16_t upper, int16_t lower, double depthOffset, double factor,
                                   int16_t minimumSpan, int16_t maximumRange, tSonarChartSettings& record,
                                   float& newLower480) {
  const int16_t offset = Clip16(depthOffset);
  // The typed limits include the depth offset. Raising them to at least the offset keeps both at 0
  // or more once it is taken off again.
  if (depthOffset > upper) upper = offset;
  if (lower < depthOffset) lower = offset;
  upper = int16_t(upper - offset);
  lower = int16_t(lower - offset);
  // Both refusals come before anything is written, so the record and newLower480 keep their old
  // values.
  if (int16_t(lower - upper) < minimumSpan) return eSonarLimitsCheck::kSpanTooSmall;
  if (lower > maximumRange) return eSonarLimitsCheck::kBeyondMaximum;
  const float newUpper = float(upper / factor);
  // Stretches the 471 visible rows to the chart's 480, then divides by the units per foot. In
  // feet, 0 to 157 gives a lower edge of 160, which is stored below as a LowerLimit of 320.
  // newLower480 is set even when the answer is kUnchanged.
  newLower480 = float((upper + (lower - upper) * double(kSonarChartRows) / double(kSonarRangeRows)) / factor);
  const float storedLower480 = record.UpperLimit + (record.LowerLimit - record.UpperLimit) / 2.0f;
  if (newUpper == record.UpperLimit && newLower480 == storedLower480) return eSonarLimitsCheck::kUnchanged;
  record.UpperLimit = newUpper;
  record.LowerLimit = newUpper + 2.0f * (newLower480 - newUpper);
  return eSonarLimitsCheck::kApply;
}

int16_t DepthOffsetSliderLimit(bool metres) { return metres ? kCentimetreLimit : kInchLimit; }

int16_t DepthOffsetSliderValue(float feet, bool metres) {
  // One foot is 30.48 cm and shows as 30. Twelve feet would be 144 inches and is held to 120.
  const double v = metres ? feet * kInchesPerFoot * kCentimetresPerInch : feet * kInchesPerFoot;
  const int16_t limit = DepthOffsetSliderLimit(metres);
  return int16_t(std::clamp<double>(std::round(v), -limit, limit));
}

float DepthOffsetFromSlider(int16_t value, bool metres) {
  return float(metres ? value / (kInchesPerFoot * kCentimetresPerInch) : value / kInchesPerFoot);
}

double FahrenheitToUnit(double fahrenheit, int32_t unit) {
  if (unit == 1) return FahrenheitToCelsius(fahrenheit);
  if (unit == 2) return FahrenheitToKelvin(fahrenheit);
  return fahrenheit;
}

double CelsiusToUnit(double celsius, int32_t unit) {
  // Here an unknown unit stays Celsius, whereas FahrenheitToUnit leaves it Fahrenheit.
  if (unit == 0) return CelsiusToFahrenheit(celsius);
  if (unit == 2) return CelsiusToKelvin(celsius);
  return celsius;
}

int16_t TemperatureSliderLimit(int32_t unit) {
  // Ten Fahrenheit degrees in tenths of the unit: 100 for Fahrenheit, and 55 for Celsius or
  // Kelvin, where 55.6 is cut.
  return Clip16((FahrenheitToUnit(10.0, unit) - FahrenheitToUnit(0.0, unit)) * 10.0);
}

double TemperatureOffsetInUnit(float fahrenheitOffset, int32_t unit) {
  // Subtracting the converted zero removes the scale's own shift, so an offset of 9 F becomes 5 C
  // and not -12.8.
  return FahrenheitToUnit(fahrenheitOffset, unit) - FahrenheitToUnit(0.0, unit);
}

int16_t TemperatureSliderValue(float fahrenheitOffset, int32_t unit) {
  const int16_t limit = TemperatureSliderLimit(unit);
  return int16_t(
      std::clamp<double>(std::round(TemperatureOffsetInUnit(fahrenheitOffset, unit) * 10.0), -limit, limit));
}

float TemperatureOffsetFromSlider(int16_t value, int32_t unit) {
  // The conversion is linear, so tenths can go through it as if they were degrees and be divided
  // at the end: 50 in Celsius gives (122 - 32) / 10 = 9 F.
  return float((UnitToFahrenheit(value, unit) - UnitToFahrenheit(0.0, unit)) / 10.0);
}

void DepthOffsetFeetInches(float feet, tString& feetText, int32_t& inches) {
  const int32_t whole = int32_t(std::trunc(feet));
  inches = NearestAwayFromZero((feet - whole) * kInchesPerFoot);
  feetText = tString(whole, false);
  // The sign is carried by the feet text alone. -2.5 gives "-2" and 6, but -0.5 has 0 whole feet
  // and would lose its sign, hence "-0" and 6.
  if (inches < 0) {
    inches = -inches;
    if (whole == 0) feetText = tString("-0");
  }
}

double KnotsToSpeedUnit(double knots, int32_t speedUnit) { return knots * UnitsPerKnot(speedUnit); }

// 3661 gives "1:01:01". The last time written out is 99:59:59; negative input counts as 0.
tString FormatSonarTimeLeft(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const int64_t hours = seconds / 3600;
  if (hours > kMostHours) return tString("99:99:99");
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(hours),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return tString(text);
}

bool IsAcceptableSonarLogName(const tString& name) {
  // The length is the edit's business: the page's own dated names are
  // longer than the edit lets the user type.
  if (name.Length() < 1) return false;
  const std::string text = Utf8(name);
  // Two dots are refused anywhere in the name, so "a..b" fails as well. Searching bytes is enough,
  // as UTF-8 never uses these ASCII values inside a longer character.
  return text.find('/') == std::string::npos && text.find('\\') == std::string::npos &&
         text.find("..") == std::string::npos;
}

tString SonarLogPath(const tString& folder, const tString& name) {
  std::string text = Utf8(name);
  std::string lower = text;
  // The lower-case copy serves only the comparison, so "Trip.SL2" keeps its spelling. The unsigned
  // char parameter matters because tolower is undefined for negative values other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  // The length is tested first, since size() - 4 would wrap round on a shorter name.
  if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".sl2") != 0) text += ".sl2";
  // The folder part of a stored name ends before its separator.
  const std::string base = Utf8(folder);
  // An empty folder counts as separated, so the result is the bare file name without a leading
  // backslash.
  const bool separated = base.empty() || base.back() == '\\' || base.back() == '/';
  return folder + tString(separated ? "" : "\\") + tString(text.c_str());
}
