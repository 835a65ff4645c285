#pragma once
// The tables the masked edit control steps its characters through: sixteen
// character classes (a phrase whose text is the allowed characters, or a
// literal set) and the numeric field descriptors of the easting and northing
// fields of the nine grid formats.
//
// The class table is built before the program entry and is refreshed by
// every masked edit that is constructed; a lock of its own guards it, since
// masked edits live on several window tasks.

#include <cstdint>

#include "kernel/TextItem.h"

inline constexpr int32_t kCharacterClassCount = 16;
// No phrase: the class has a literal character set.
inline constexpr int32_t kLiteralClass = -1;
// The classes whose sets are the hemisphere letters of positions.
inline constexpr int32_t kLatitudeHemisphereClass = 4;
inline constexpr int32_t kLongitudeHemisphereClass = 5;

// The phrase id of each class, in class order.
inline constexpr int32_t kCharacterClassPhrases[kCharacterClassCount] = {
    595, 596, 597, 598, kLiteralClass, kLiteralClass, 599, 605, 606, 607, 608, 600, 601, 602, 603, 604,
};

// A copy of class index: its phrase id and its current character set; an
// empty item for an index outside the table.
tTextItem GetCharacterClass(int32_t index);
// Every class with a phrase takes that phrase's text in the current language
// (each masked edit does so when it is constructed).
void RefreshCharacterClasses();
// The hemisphere letters, e.g. "NS" and "EW", become the sets of classes 4
// and 5.
void SetHemisphereCharacters(const tString& latitude, const tString& longitude);

// One numeric field of a mask. Only the range differs between fields; the
// rest is constant.
struct tNumericField {
  int32_t Reserved0 = 0;
  int32_t DigitCount = 0;
  int32_t Minimum = 0;
  int32_t Maximum = 0;
  int32_t ZeroUnit = 0x3000;  // the unit "0" in storage order
  int32_t Reserved1 = 17;
  int32_t Reserved2 = 2;
  int32_t Reserved3 = 0;
  int32_t Reserved4 = 0;
  int32_t BlankUnit = 0x2000;  // the unit " " in storage order
};

inline constexpr int32_t kGridFieldCount = 18;
// Easting then northing of grids 0 to 8; the ranges are the boxes of the
// grid definitions of the geodesy.
extern const tNumericField GridFields[kGridFieldCount];
