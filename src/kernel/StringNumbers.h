#pragma once
// Numbers as text: formatting into code units with the separators of the
// number-format language, and the string forms of clamped numbers and byte
// sizes.

#include <cstdint>

#include "kernel/String.h"

// Decimal separator by language number; the thousands separator is the other
// character of the pair.
inline constexpr char DecimalSeparatorTable[33] = {'.', '.', ',', ',', ',', ',', ',', ',', ',', ',', ',',
                                                   ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',',
                                                   '.', '.', '.', '.', ',', '.', ',', ',', ',', '.', '.'};

// The language whose separators numbers use; the phrases set it whenever a
// language is chosen. 34 (no language chosen yet) and anything outside the
// table count as 0 (English). 0 at start.
void SetNumberFormatLanguage(int32_t language);
int32_t GetNumberFormatLanguage();
char GetDecimalSeparator();
char GetThousandsSeparator();

// Each writes at the start of destination and returns the number of units.
int32_t FormatInt16Units(tUnit* destination, int16_t value, bool group);    // at most 7
int32_t FormatUInt16Units(tUnit* destination, uint16_t value, bool group);  // at most 6
int32_t FormatInt32Units(tUnit* destination, int32_t value, bool group);    // at most 14
int32_t FormatUInt32Units(tUnit* destination, uint32_t value, bool group);  // at most 13
// Fixed point, rounded half away from zero; "-" also when the value rounds to
// zero ("-0.00"). Decimals are limited to 0..9; when the scaled magnitude
// passes 32 bits, decimals are dropped until it fits (and it saturates when
// even the whole part does not). At most 14 units.
int32_t FormatFloatUnits(tUnit* destination, float value, int32_t decimals);
int32_t FormatDoubleUnits(tUnit* destination, double value, int32_t decimals);

// The decimal text of value padded on the left with fill to at least
// minimumWidth units (never cut); with a fill of zeros a minus sign stays in
// front of them.
void FormatInteger(tString& text, int32_t value, int32_t minimumWidth, tUnit fill);

// digits is the total number of digits shown.
tString FormatDoubleClamped(double value, int32_t digits, int32_t decimals);
tString FormatNumberAutoDecimals(double value, bool whole);
tString FormatStorageSize(int64_t bytes, const tString& largeUnit, const tString& smallUnit,
                          const tString& byteUnit);
