#pragma once
// The pieces of the line and point labels: the name texts of a library's
// name references and the depth or height value in the user's unit.
//
// Thread ownership: plain functions on the caller's values.

#include <cstdint>

#include "database/da5/CountedArrays.h"

class tString;

// The name text of a name number in the library's name-text table.
tString NameText(uint16_t library, int32_t reference);
// Appends the name text of every reference, with a space before each but
// the first unless firstWithSpace.
void AppendNameTexts(tString& text, const tCountedArray<int32_t>& references, uint16_t library,
                     bool firstWithSpace);
// Appends a value in metres: below version 12 in whole feet; from version 12
// by the value unit (0 in the depth unit: 2 metres, 1 fathoms, 0 feet, other
// the whole value and "%"; 1 the whole value and "%"; other units nothing).
void AppendValueText(tString& text, double value, int32_t version, int32_t unit, int32_t depthUnit);
// Appends a depth area's range, its shallow and deep limits in metres, in
// the depth unit (0 feet, whole; 1 fathoms, one decimal; 2 metres, whole
// or with one decimal when the limit has one): "5 - 10". The unit's
// abbreviation is the caller's.
void AppendDepthRangeText(tString& text, double shallow, double deep, int32_t depthUnit);
