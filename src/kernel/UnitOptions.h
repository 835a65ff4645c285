#pragma once
// The unit settings record (settings record 4): one selector per displayed
// quantity, the magnetic variation and its source. Readings stay in their
// internal units everywhere; these selectors only choose what the screen
// shows. The record's load and save through data storage live with the
// data-value layer (format/Units.h), which is the one that reads it; those
// of the date and daylight-saving records in storage/UnitRecords.h.

#include <cstdint>

class tSerialize;

// The selectors of tUnitOptions::S, by what each selects.
enum eUnitOptionSelector : int32_t {
  kDistanceSelector = 0,         // 0 statute miles, 1 nautical miles, 2 kilometres
  kShortDistanceSelector = 1,    // 0 feet, 1 yards, 2 metres
  kSpeedSelector = 2,            // 0 miles per hour, 1 knots, 2 kilometres per hour
  kWindSpeedSelector = 3,        // as speed, and 3 metres per second
  kTemperatureSelector = 4,      // 0 Fahrenheit, 1 Celsius, 2 Kelvin
  kSecondDepthSelector = 5,      // the second depth factor: 3 divides by six, else 1
  kDepthSelector = 6,            // 0 feet, 1 fathoms, 2 metres (eDepthSelectorUnit)
  kHeightSelector = 7,           // 0 feet, 1 metres; 2 and 3 as the data-value table has them
  kPositionOffsetSelector = 8,   // the position formats' offset unit (eChartOffsetUnit)
  kHeadingReferenceSelector = 9  // 0 true, 1 magnetic
};

// The units of the depth selector. The chart library numbers its display
// depth units otherwise (chartlib/core/NavNumber.h), as do the depth texts
// of the charts (plotter/da5/DepthText.h).
enum eDepthSelectorUnit : int32_t {
  kDepthSelectorFeet = 0,
  kDepthSelectorFathoms = 1,
  kDepthSelectorMetres = 2
};

struct tUnitOptions {
  // Indexed by eUnitOptionSelector. The data-value layer reads all but the
  // position-offset unit, which the position texts (the GPS pages, the
  // position entry, the receiver test) pass to the position formatter.
  int32_t S[10] = {};
  float Variation = 0.0f;          // degrees, east positive; used when manual
  bool VariationAutomatic = true;  // false: the manual variation above
  // V0..V4: pressure, volume, angle unit, second pressure, preset kind.
  int32_t V[5] = {};
  bool SecondFlag = false;
};

// The stream form: S0..S4, S6, S5, S7..S9 as int16, the float, a byte, V0..V4
// as int16, a byte (S6 is stored before S5 in both directions).
void WriteUnitOptions(tSerialize& stream, const tUnitOptions& options);
void ReadUnitOptions(tSerialize& stream, tUnitOptions& options);

// The process-wide copy of record 4 that conversions read, guarded by a
// lock of its own so that any task may convert; the data-value layer
// refreshes it when the options change.
tUnitOptions GetUnitOptions();
void SetUnitOptions(const tUnitOptions& options);

// The two built-in tables; the chart database's region flag picks the first.
const tUnitOptions& GetDefaultUnitOptions(bool regionFlag);

// Presets offered by the units page: kind 1, kind 2, anything else.
void GetUnitOptionsPreset(tUnitOptions& destination, int32_t kind, tUnitOptions& work);

// The stream form of the date and time selectors: two int16 values, read
// back sign-extended (a value missing from the stream is left as it was).
void WriteInt16Pair(tSerialize& stream, int32_t first, int32_t second);
void ReadInt16Pair(tSerialize& stream, int32_t& first, int32_t& second);

double CelsiusToFahrenheit(double x);
double KelvinToFahrenheit(double x);
double FahrenheitToCelsius(double x);
double KelvinToCelsius(double x);
double FahrenheitToKelvin(double x);
double CelsiusToKelvin(double x);
