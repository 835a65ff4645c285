#pragma once
// The core's own number texts for labels: a fixed-point formatter of one
// "%" conversion, the integer-or-one-decimal short number, the split of a
// depth or height into the whole and decimal parts a sounding label draws
// (with metres, feet and fathoms), and one line of an object's description.
//
// Plain functions; any thread. A value that is not finite formats as
// nothing.

#include <cstdint>

#include "chartlib/core/NavAngles.h"

namespace Orvane {

// The units of the formatter, and of a depth area's tag.
enum NavDepthUnit : int32_t { kNavMetres = 0, kNavFeet = 1, kNavFathoms = 2 };
// The display's depth unit as the host sets it (NavSettings value 40, the
// draw options and the descriptions); another value counts as metres.
enum NavDisplayDepthUnit : int32_t { kNavDisplayMetres = 1, kNavDisplayFeet = 2, kNavDisplayFathoms = 3 };

constexpr NavDepthUnit NavDepthUnitOfDisplay(int32_t displayUnit) {
  return displayUnit == kNavDisplayFeet      ? kNavFeet
         : displayUnit == kNavDisplayFathoms ? kNavFathoms
                                             : kNavMetres;
}

inline constexpr uint8_t kNavSoundingNoDecimal = 1, kNavSoundingNegative = 2;
struct NavSoundingParts {
  int32_t whole = 0;
  int32_t decimal = 0;  // tenths; for fathoms the feet 0..5
  uint8_t flags = 0;
};

// Literal text, then "%", a fill character, a width digit, ".", a precision
// digit and a letter ("% 4.1f"). Writes at most size bytes with the
// terminator; the characters written, 0 for a format it cannot use, a value
// that is not finite, or a text that does not fit.
int32_t NavFormatFixed(char* buffer, int32_t size, const char* format, double value);
// The truncated integer when the fraction is below 0.1, else "% 4.1f";
// nothing for a buffer below 32 bytes. The characters written.
int32_t NavNumberText(char* buffer, int32_t size, float value);
// Always 0x80000000.
uint32_t NavSoundingSplit(double value, int32_t fromUnit, int32_t toUnit, NavSoundingParts& parts);
double NavConvertDepth(double value, int32_t fromUnit, int32_t toUnit);
// indent spaces, then " prefix: " when there is a prefix, then the value
// text as far as it fits; an empty value gives an empty line. The length.
int32_t NavDescriptionLine(const char* prefix, const char* value, int32_t indent, char* buffer, int32_t size);

}  // namespace Orvane
