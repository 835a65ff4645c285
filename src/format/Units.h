#pragma once
// Unit classes: how a reading of each class is stored, converted to the
// units the user chose, and named. The conversion reads a global copy of the
// unit settings (record 4), refreshed when the options change; the copy is
// guarded by its own lock, so any task may convert.

#include <cstdint>

#include "kernel/UnitOptions.h"

class tDataValue;

inline constexpr int32_t kUnitClassCount = 31;

// Which field of tUnitOptions chooses a class's display unit.
enum eUnitSelector : int8_t {
  kNoSelector = -1,
  kSelectS0 = 0,   // S0..S9 are 0..9
  kSelectV0 = 10,  // V0..V4 are 10..14
};

struct tUnitClass {
  int8_t Selector;
  double Factors[6];     // by selector value; 0 ends the list
  int16_t LongNames[6];  // phrase ids by selector value; 0 ends the list
  int16_t ShortNames[6];
  int8_t Digits;
  int8_t Decimals;
};
extern const tUnitClass UnitClasses[kUnitClassCount];

// The selector's value in options; -1 for a class without one.
int32_t GetUnitSelectorValue(const tUnitOptions& options, int32_t selector);
// The factor of a class for a selector value; 1 when out of range.
double GetUnitFactor(int32_t unitClass, int32_t selectorValue);
// Phrase id of a class's long or short unit name; 0 when it has none.
int32_t GetUnitNamePhrase(int32_t unitClass, int32_t selectorValue, bool shortName);

// The global copy behind ConvertToDisplayUnits is kernel/UnitOptions.h's
// GetUnitOptions and SetUnitOptions.
// Settings record 4 (defaults by the region flag when missing; nothing is
// written back) and its save.
void LoadUnitOptions(tUnitOptions& options);
void SaveUnitOptions(const tUnitOptions& options);
// Reloads the global copy from record 4.
void RefreshUnitOptions();

// Converts the reading in place, once: flag 0x04 marks it converted.
void ConvertToDisplayUnits(tDataValue& value);
// Digits and decimals a reading (already in display units) is written with.
void FormatPrecision(const tDataValue& value, int32_t& digits, int32_t& decimals);
