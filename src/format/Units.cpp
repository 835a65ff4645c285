/*
 * Turns readings from their stored units into the ones the user chose. A data type leads to a unit
 * class, the class's row in the table names a selector, the selector's value in the unit options
 * picks a column, and that column gives the factor and the unit names. Classes that need more than
 * one factor, such as angles and temperatures, are worked out in the conversion itself. The
 * options are kept in a settings record, and loading them from there is separate from putting them
 * into use.
 */
#include "format/Units.h"

#include <cmath>

#include "database/RegionFlag.h"
#include "events/EventGenerator.h"
#include "format/DataCatalogue.h"
#include "kernel/CriticalSection.h"
#include "kernel/Maths.h"
#include "kernel/Serialize.h"
#include "kernel/UnitFactors.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/values/DataIdent.h"
#include "storage/values/DataValue.h"
#include "windows/AngleFormat.h"

namespace {
constexpr int8_t S(int n) { return static_cast<int8_t>(n); }
// Selectors from kSelectV0 upwards mean the V array of the options and those below 10 the S array,
// so a single field in the table can name either. GetUnitSelectorValue undoes this offset.
constexpr int8_t V(int n) { return static_cast<int8_t>(kSelectV0 + n); }
// Multipliers for a pressure held in inches of mercury, by selector value. With value 1, a reading
// of 29.92 becomes 29.92 * 33.86398193 = 1013.21.
constexpr double kInHg[6] = {1, 33.86398193, 0.03386398193, 0.4911540696, 33.86389, 3.386389};
}  // namespace

// Selector, factors by selector value, long and short unit names, digits and
// decimals; by unit class.
const tUnitClass UnitClasses[kUnitClassCount] = {
    // Distances, speeds and depths take the factors every floor shares
    // (kernel/UnitFactors.h). Selectors 3..5 (feet, yards, metres) are the
    // waypoint list's.
    /* 0 distance, nm */
    {S(kDistanceSelector),
     {kUnitsPerNauticalMile[0], kUnitsPerNauticalMile[1], kUnitsPerNauticalMile[2], kUnitsPerNauticalMile[3],
      kUnitsPerNauticalMile[4], kUnitsPerNauticalMile[5]},
     {146, 1323, 147},
     {113, 114, 115},
     6,
     2},
    /* 1 short distance, nm */
    {S(kShortDistanceSelector),
     {kUnitsPerNauticalMile[3], kUnitsPerNauticalMile[4], kUnitsPerNauticalMile[5]},
     {1324, 174, 148},
     {1294, 112, 116},
     4,
     1},
    /* 2 height, ft */
    {S(kHeightSelector),
     {1, kMetresPerFoot, 39.37007874, 100},
     {1324, 148, 1294, 116},
     {1294, 116, 149, 150},
     5,
     0},
    /* 3 */ {kNoSelector, {}, {149, 150}, {117, 118}, 3, 1},
    /* 4 angle, rad */ {S(kHeadingReferenceSelector), {}, {42, 41}, {43, 1292}, 3, 1},
    /* 5 pressure, inHg */
    {V(0),
     {kInHg[0], kInHg[1], kInHg[2], kInHg[3], kInHg[4], kInHg[5]},
     {1786, 1798, 1743, 1813, 1782, 1788},
     {1786, 1798, 1743, 1813, 1782, 1788},
     5,
     2},
    /* 6 speed, kn */
    {S(kSpeedSelector),
     {kUnitsPerNauticalMile[0], kUnitsPerNauticalMile[1], kUnitsPerNauticalMile[2]},
     {151, 152, 1325},
     {109, 1293, 110},
     4,
     2},
    /* 7 temperature, °C */ {S(kTemperatureSelector), {}, {153, 154, 155}, {120, 121, 122}, 3, 1},
    /* 8 hundredths */ {kNoSelector, {}, {175}, {123}, 3, 1},
    /* 9 depth, ft */
    {S(kDepthSelector),
     {kDepthUnitsPerFoot[0], kDepthUnitsPerFoot[1], kDepthUnitsPerFoot[2]},
     {1324, 176, 148},
     {1294, 1297, 116},
     4,
     1},
    /* 10 */ {kNoSelector, {}, {1250, 1251, 1252}, {1250, 1251, 1252}, 3, 1},
    /* 11 volume, US gal */ {V(1), {3.785411784, 1}, {1792, 1779}, {1792, 1779}, 5, 2},
    /* 12 volume, US gal */ {V(1), {3.785411784, 1}, {1791, 1767}, {1791, 1767}, 3, 1},
    /* 13 count */ {kNoSelector, {}, {1821, 1815}, {1821, 1815}, 6, 0},
    /* 14 number */ {kNoSelector, {}, {1749}, {1749}, 3, 1},
    /* 15 distance per volume */ {S(kDistanceSelector), {}, {1797, 1799}, {1797, 1799}, 5, 2},
    /* 16 angle, rad */ {V(2), {1, kShownDegreesPerRadian}, {1750, 1814}, {1750, 1814}, 3, 1},
    /* 17 pressure, inHg */
    {V(3),
     {kInHg[0], kInHg[1], kInHg[2], kInHg[3], kInHg[4], kInHg[5]},
     {1786, 1798, 1743, 1813, 1782, 1788},
     {1786, 1798, 1743, 1813, 1782, 1788},
     5,
     2},
    /* 18 wind speed, kn */
    {S(kWindSpeedSelector),
     {kUnitsPerNauticalMile[0], kUnitsPerNauticalMile[1], kUnitsPerNauticalMile[2], kMetresPerSecondPerKnot},
     {151, 152, 1325, 1795},
     {109, 1293, 110, 1795},
     4,
     2},
    /* 19 */ {kNoSelector, {}, {}, {}, 3, 1},
    /* 20 time of day */ {kNoSelector, {}, {}, {}, 6, 0},
    /* 21 duration */ {kNoSelector, {}, {}, {}, 6, 0},
    /* 22 date */ {kNoSelector, {}, {}, {}, 6, 0},
    /* 23 number */ {kNoSelector, {}, {}, {}, 6, 2},
    /* 24 percent */ {kNoSelector, {}, {}, {}, 3, 0},
    /* 25 percent */ {kNoSelector, {}, {}, {}, 3, 0},
    /* 26 number */ {kNoSelector, {}, {}, {}, 5, 3},
    /* 27 text */ {kNoSelector, {}, {}, {}, 10, 0},
    /* 28 date */ {kNoSelector, {}, {}, {}, 6, 0},
    /* 29 time of day */ {kNoSelector, {}, {}, {}, 6, 0},
    /* 30 none */ {kNoSelector, {}, {}, {}, 3, 1},
};

// A selector outside both arrays gives -1, which GetUnitFactor answers with a factor of 1, so a
// class without a choice of units keeps its number.
int32_t GetUnitSelectorValue(const tUnitOptions& options, int32_t selector) {
  if (selector >= 0 && selector < 10) return options.S[selector];
  if (selector >= kSelectV0 && selector < kSelectV0 + 5) return options.V[selector - kSelectV0];
  return -1;
}

double GetUnitFactor(int32_t unitClass, int32_t selectorValue) {
  if (unitClass < 0 || unitClass >= kUnitClassCount || selectorValue < 0 || selectorValue >= 6) return 1.0;
  const double factor = UnitClasses[unitClass].Factors[selectorValue];
  // Columns that a row leaves out are zero, and zero here means no factor. Class 2 lists four
  // factors, so selector value 4 finds 0 and gives 1.0; a reading is thus never wiped out by a gap
  // in the table, and the result can be used as a divisor.
  return factor != 0.0 ? factor : 1.0;
}

int32_t GetUnitNamePhrase(int32_t unitClass, int32_t selectorValue, bool shortName) {
  if (unitClass < 0 || unitClass >= kUnitClassCount) return 0;
  // A class without a selector uses its first column whatever value is passed: class 3 answers
  // 149, or 117 for the short name. A result of 0 means that there is no name, either because an
  // argument is out of range or because the row leaves that column empty.
  if (UnitClasses[unitClass].Selector == kNoSelector) selectorValue = 0;
  if (selectorValue < 0 || selectorValue >= 6) return 0;
  const tUnitClass& row = UnitClasses[unitClass];
  return shortName ? row.ShortNames[selectorValue] : row.LongNames[selectorValue];
}

namespace {
constexpr int32_t kUnitOptionsRecord = 4;
}  // namespace

void LoadUnitOptions(tUnitOptions& options) {
  tPackedOptions record;
  int32_t id = kUnitOptionsRecord;
  tInterfaceDataStorage storage;
  // A failed read and an empty record are treated alike: the defaults for the region are used, and
  // nothing is written back.
  if (storage.ReadObject(id, 0, record) != 0 || record.Size() <= 0) {
    options = GetDefaultUnitOptions(RegionFlag.load() != 0);
    return;
  }
  options = GetDefaultUnitOptions(RegionFlag.load() != 0);  // fields a short record lacks
  tReadStream stream(record.Bytes(), record.Size());
  ReadUnitOptions(stream, options);
}

// Only stores the options. The set in use is replaced by RefreshUnitOptions, which reads this
// record, so it has to be called after the save and not before.
void SaveUnitOptions(const tUnitOptions& options) {
  tPackedOptions record;
  WriteUnitOptions(record, options);
  int32_t id = kUnitOptionsRecord;
  tInterfaceDataStorage storage;
  storage.WriteObject(id, 0, record);
}

void RefreshUnitOptions() {
  tUnitOptions options;
  LoadUnitOptions(options);
  SetUnitOptions(options);
}

namespace {

// Indexes the table before GetUnitFactor checks the range, so the class must already be a valid
// one; the callers pass it from a matched case.
double Factor(const tUnitOptions& options, int32_t unitClass) {
  return GetUnitFactor(unitClass, GetUnitSelectorValue(options, UnitClasses[unitClass].Selector));
}

// Takes and returns radians. The network node answers first when there is one, then the automatic
// variation if it is switched on, and last the variation from the options, in degrees. With a
// variation of 10, a true 5 degrees gives -5, which wraps to 355.
double MagneticOf(double radians, const tUnitOptions& options) {
  if (const tVekt2k* node = HasNmea2000Node() ? GetNmea2000Node() : nullptr)
    return node->TrueToMagnetic(radians);
  if (options.VariationAutomatic) {
    tCriticalSection& lock = EventGenerator().Lock;
    // The navigation state belongs to the event generator, so it is read under the generator's
    // lock, held for this one subtraction.
    lock.Enter();
    const double magnetic = EventGenerator().Navigation.AutomaticVariation.Subtract(radians);
    lock.Leave();
    return magnetic;
  }
  return WrapAngle2Pi(radians - options.Variation * kRadiansPerDegree);
}

}  // namespace

void ConvertToDisplayUnits(tDataValue& value) {
  // The flag makes a second call harmless; without this test a reading passed through twice would
  // be scaled twice.
  if ((value.Ident.Flags & kDataConverted) != 0) return;
  const tUnitOptions options = GetUnitOptions();
  const int32_t unitClass = GetDataTypeUnitClass(value.Ident.DataType);
  double& v = value.Value;
  switch (unitClass) {
    case 0:
      // Distances under a tenth of a nautical mile switch to the short unit, with its factor
      // rounded to a whole number: 0.05 in metres is 0.05 * 1852 = 92.6. The test needs the stored
      // value. Afterwards the reading does not tell which unit was used, so code that names the
      // unit must make the same choice before converting.
      if (std::fabs(v) < 0.1 && AngleMode.load(std::memory_order_relaxed) != 2)
        v *= std::round(GetUnitFactor(1, options.S[kShortDistanceSelector]));
      else
        v *= Factor(options, 0);
      break;
    case 1:
    case 2:
    case 5:
    case 6:
    case 11:
    case 12:
    case 16:
    case 17:
    case 18: v *= Factor(options, unitClass); break;
    case 4:
      // The variation is applied in radians, hence before the scaling to degrees. A full turn,
      // which scaling can produce from an angle close to two pi, is shown as 0 and not as 360.
      if (options.S[kHeadingReferenceSelector] == 1) v = MagneticOf(v, options);
      v *= kShownDegreesPerRadian;
      if (v >= 360.0) v = 0.0;
      break;
    case 7:
      // These scales differ by an offset as well as a factor, so the table holds no factors for
      // the class. Value 1 leaves the reading in Celsius; with value 0, 20 becomes 68.
      if (options.S[kTemperatureSelector] == 0)
        v = CelsiusToFahrenheit(v);
      else if (options.S[kTemperatureSelector] == 2)
        v = CelsiusToKelvin(v);
      break;
    case 8: v /= 100.0; break;
    case 9:
      // The second depth factor (S5) is 1 for both of its values.
      v *= Factor(options, 9);
      break;
    case 13:
      // Other types of this class keep their number but are still marked as converted below.
      if (value.Ident.DataType == 55) v *= 6.0;
      break;
    // The distance unit scales the numerator and the volume unit the denominator. With a distance
    // factor of 1 and V[1] at 0, 10 per gallon becomes 10 / 3.785411784 = 2.64 per litre.
    case 15: v *= Factor(options, 0) / GetUnitFactor(11, options.V[1]); break;
    case 24:
      // Humidity is kept as a fraction (1.0 = 100 %) and shown with the
      // class's "%"; the class's other readings are percentages already.
      if (value.Ident.DataType != kHumidityDataType) return;
      v *= 100.0;
      break;
    default: return;  // readings of the other classes keep their flags
  }
  value.Ident.Flags |= kDataConverted;
}

// Judges the number as it stands, so a reading should be converted first if its display form is to
// be fitted. The table's digits and decimals hold unless a case below replaces them.
void FormatPrecision(const tDataValue& value, int32_t& digits, int32_t& decimals) {
  const int32_t type = value.Ident.DataType;
  const int32_t unitClass = GetDataTypeUnitClass(type);
  const double magnitude = std::fabs(value.Value);
  digits = UnitClasses[unitClass].Digits;
  decimals = UnitClasses[unitClass].Decimals;
  switch (unitClass) {
    case 0: {
      // Rounds before comparing, so the decimals change at the half: 9.4 counts as 9 and gets two,
      // 9.6 counts as 10 and gets one, and 99.5 counts as 100 and gets none. The types listed
      // below override this choice whatever the magnitude.
      const double rounded = std::round(magnitude);
      decimals = rounded < 10.0 ? 2 : rounded < 100.0 ? 1 : 0;
      digits = 6;
      if (type == 9) {
        digits = 3;
        decimals = 1;
      } else if (type == 118) {
        decimals = 2;
      } else if (type == 125) {
        decimals = 1;
      }
      break;
    }
    case 1:
    case 9: decimals = magnitude < 100.0 ? 1 : 0; break;
    // Compares the unrounded number, unlike class 0: 9.96 still gets two decimals, 12.3 gets one
    // and 100 none.
    case 6:
    case 18: decimals = magnitude < 10.0 ? 2 : magnitude < 100.0 ? 1 : 0; break;
    default: break;
  }
}
