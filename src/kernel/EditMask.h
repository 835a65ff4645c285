#pragma once
// The tables the masked edit control steps its characters through: sixteen
// character classes (a phrase whose text is the allowed characters, or a
// literal set) and the numeric field descriptors of the easting and northing
// fields of the nine grid formats.
//
// The class table is built before the program entry and is refreshed by
// every masked edit that is constructed; a lock of its own guards it, since
// masked edits live on several window tasks. Each edit keeps its own copy
// of the sets it reads, so edits of different languages never mix.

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
// Test hook: the table as built before the program entry.
void ResetCharacterClassesForTest();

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

// One field of a masked edit's text.
inline constexpr int32_t kLiteralKind = 17;
inline constexpr int32_t kFreeTextKind = 2;
inline constexpr int32_t kMaxFormatRecords = 10;
struct tFormatRecord {
  int32_t Kind = kLiteralKind;  // the character class 0..15, or kLiteralKind
  int16_t Length = 0;           // characters of the field
  int32_t Minimum = 0;
  int32_t Maximum = 0;  // of a free-text field: the longest text
  // A literal's character; a numeric field's stand-in for leading zeros
  // (0: leading zeros stay).
  uint16_t Character = 0;
};

// A set of records with the caption phrase that goes with it.
struct tFormatRow {
  int16_t Count = 0;
  tFormatRecord Records[kMaxFormatRecords] = {};
  int32_t Caption = 0;
};

inline constexpr uint16_t kDegreeMark = 0x00B0;

constexpr tFormatRecord Literal(uint16_t character, int16_t length = 1) {
  return {kLiteralKind, length, 0, 0, character};
}
constexpr tFormatRecord Digits(int16_t length, int32_t maximum, uint16_t leading, int32_t minimum = 0) {
  return {0, length, minimum, maximum, leading};
}

// Rows: variant + 3 x format group. Groups 0..2 are degrees; degrees and
// minutes; degrees, minutes and seconds (variant 0 latitude, 1 longitude,
// 2 none). Group 3 is a grid: zone, easting, northing.
inline constexpr int32_t kPositionFormatRows = 12;
inline constexpr tFormatRow kPositionFormats[kPositionFormatRows] = {
    {6,
     {{4, 1, 0, 0, 'N'},
      Literal(' ', 2),
      Digits(2, 89, ' '),
      Literal('.'),
      Digits(5, 99999, '0'),
      Literal(kDegreeMark)},
     1326},
    {6,
     {{5, 1, 0, 0, 'W'},
      Literal(' '),
      Digits(3, 180, ' '),
      Literal('.'),
      Digits(5, 99999, '0'),
      Literal(kDegreeMark)},
     1327},
    {0, {}, 1328},
    {8,
     {{4, 1, 0, 0, 'N'},
      Literal(' ', 2),
      Digits(2, 89, ' '),
      Literal(kDegreeMark),
      Digits(2, 59, '0'),
      Literal('.'),
      Digits(3, 999, '0'),
      Literal('\'')},
     1326},
    {8,
     {{5, 1, 0, 0, 'W'},
      Literal(' '),
      Digits(3, 180, ' '),
      Literal(kDegreeMark),
      Digits(2, 59, '0'),
      Literal('.'),
      Digits(3, 999, '0'),
      Literal('\'')},
     1327},
    {0, {}, 1328},
    {10,
     {{4, 1, 0, 0, 'N'},
      Literal(' ', 2),
      Digits(2, 89, ' '),
      Literal(kDegreeMark),
      Digits(2, 59, '0'),
      Literal('\''),
      Digits(2, 59, '0'),
      Literal('.'),
      Digits(1, 9, '0'),
      Literal('"')},
     1326},
    {10,
     {{5, 1, 0, 0, 'W'},
      Literal(' '),
      Digits(3, 180, ' '),
      Literal(kDegreeMark),
      Digits(2, 59, '0'),
      Literal('\''),
      Digits(2, 59, '0'),
      Literal('.'),
      Digits(1, 9, '0'),
      Literal('"')},
     1327},
    {0, {}, 1328},
    {1, {Digits(2, 60, ' ', 1)}, 156},
    {3, {Literal(' '), Digits(6, 999999, '0'), Literal(' ', 2)}, 157},
    {2, {Digits(7, 9999999, '0'), Literal(' ', 2)}, 1329},
};

// The clock and duration formats: 0 hours to 23, 1 hours to 12 with AM or
// PM, 2 hours to 99, 3 two fields (to 99 and to 59).
inline constexpr int32_t kTimeFormatSets = 4;
inline constexpr tFormatRow kTimeFormats[kTimeFormatSets] = {
    {5, {Digits(2, 23, '0'), Literal(':'), Digits(2, 59, '0'), Literal(':'), Digits(2, 59, '0')}, 0},
    {8,
     {Digits(2, 12, '0'),
      Literal(':'),
      Digits(2, 59, '0'),
      Literal(':'),
      Digits(2, 59, '0'),
      Literal(' '),
      {3, 1, 0, 0, 'A'},
      Literal('M')},
     0},
    {5, {Digits(2, 99, '0'), Literal(':'), Digits(2, 59, '0'), Literal(':'), Digits(2, 59, '0')}, 0},
    {3, {Digits(2, 99, '0'), Literal(':'), Digits(2, 59, '0')}, 0},
};
