/*
 * Formats the pieces of chart labels by appending them to the caller's string. Name references are
 * resolved through the feature-name cache, while depths and heights in metres are converted by a
 * unit factor and written whole or with one decimal. The depth-unit selector picks the branch.
 */
#include "database/da5/LabelText.h"

#include <cmath>

#include "kernel/String.h"
#include "kernel/UnitFactors.h"
#include "kernel/UnitOptions.h"
#include "search/FeatureNames.h"

namespace {

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3. The range tests are negated so that a
// NaN ends at INT32_MIN and never reaches the cast.
int32_t RoundHalfAway(double value) {
  const double rounded = value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
  if (!(rounded > -2147483648.0)) return INT32_MIN;
  if (!(rounded < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(rounded);
}

int32_t Truncate(double value) {
  if (!(value > -2147483648.0)) return INT32_MIN;
  if (!(value < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(value);
}

void AppendOneDecimal(tString& text, double value) {
  tString number(value, 1);
  number.SetWidth(6, MakeUnit(' '));
  text.Append(number);
}

// A limit of a depth range in the depth unit, without padding.
void AppendDepthLimit(tString& text, double metres, int32_t depthUnit) {
  switch (depthUnit) {
    case kDepthSelectorFeet: text.AppendNumber(RoundHalfAway(metres * kFeetPerMetre)); break;
    case kDepthSelectorFathoms: text.Append(tString(metres * kFathomsPerMetre, 1)); break;
    default: {
      // Rounding to tenths decides the form: 5.04 gives 50 tenths and prints 5, while 5.06 gives
      // 51 and prints 5.1.
      const double tenths = std::round(metres * 10);
      if (std::fmod(tenths, 10) == 0)
        text.AppendNumber(RoundHalfAway(metres));
      else
        text.Append(tString(tenths / 10, 1));
      break;
    }
  }
}

void AppendPercent(tString& text, double value) {
  text.AppendNumber(Truncate(value));
  text.AppendChar('%');
}

}  // namespace

tString NameText(uint16_t library, int32_t reference) {
  tString name;
  // The cast turns library number 0xFFFF into -1.
  GetCachedFeatureName(name, static_cast<int16_t>(library), reference);
  return name;
}

void AppendNameTexts(tString& text, const tCountedArray<int32_t>& references, uint16_t library,
                     bool firstWithSpace) {
  for (int32_t i = 0; i < references.Count; ++i) {
    if (i > 0 || firstWithSpace) text.AppendChar(' ');
    text.Append(NameText(library, references.Elements[i]));
  }
}

void AppendValueText(tString& text, double value, int32_t version, int32_t unit, int32_t depthUnit) {
  if (version < 12) {
    text.AppendNumber(RoundHalfAway(value * kFeetPerMetre));
    return;
  }
  if (unit == 0) {
    switch (depthUnit) {
      case kDepthSelectorMetres: AppendOneDecimal(text, value); break;
      case kDepthSelectorFathoms: AppendOneDecimal(text, value * kFathomsPerMetre); break;
      case kDepthSelectorFeet: text.AppendNumber(RoundHalfAway(value * kFeetPerMetre)); break;
      // Map features pass selector -1 and end here; AppendDepthLimit treats such a selector as
      // metres instead.
      default: AppendPercent(text, value); break;
    }
  } else if (unit == 1) {
    AppendPercent(text, value);
  }
}

void AppendDepthRangeText(tString& text, double shallow, double deep, int32_t depthUnit) {
  AppendDepthLimit(text, shallow, depthUnit);
  text.Append(tString(" - "));
  AppendDepthLimit(text, deep, depthUnit);
}
