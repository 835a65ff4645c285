#pragma once
// Position texts: a WGS 84 position becomes up to three fixed-width lines in
// the user's position format (degrees, UTM, MGRS, chart offsets, Loran-C,
// the national grids, Mercator metres), in the user's datum, and typed
// lines become a position again. The selection is settings record 17; each
// window copies it into a tPositionFormat context with its language and
// distance unit.
//
// Re-entrant: every operation works on the caller's context and strings;
// the phrase texts (letters, degree sign) are read under the phrase lock.

#include <cstdint>

#include "kernel/LatLon.h"
#include "kernel/MercatorPoint.h"

class tString;
struct tUnitOptions;

// The position-format kinds (18 passed to the text operations: the
// context's own kind).
enum ePositionFormat : int32_t {
  kPositionDegrees = 0,
  kPositionDegreesMinutes = 1,
  kPositionDegreesMinutesSeconds = 2,
  kPositionUTM = 3,
  kPositionMGRS = 4,
  kPositionMGRSShiftedRows = 5,
  kPositionChartOffsets = 6,
  kPositionLoranC = 7,
  kPositionBritishGrid = 8,
  kPositionIrishGrid = 9,
  kPositionFirstOtherGrid = 10,
  kPositionLastGrid = 16,
  kPositionMercator = 17,
};
inline constexpr int32_t kPositionFormatKindCount = 18;
inline constexpr int32_t kSelectedPositionFormat = 18;

// Settings record 17 in memory (stream: 22 bytes, see the reader).
struct tPositionFormatSettings {
  int32_t Kind = kPositionDegreesMinutes;
  int32_t SecondValue = 3;  // kept with the record; the texts do not read it
  int32_t DatumRow = 0;
  tMercatorPoint Reference{};  // chart-offset reference point
  int32_t Scale = 0;           // paper chart scale denominator; 0 = not set
  uint16_t LoranChain = 9610;
  char FirstSecondary = 'X';
  char SecondSecondary = 'Y';
};

// Chart-offset units of the context.
enum eChartOffsetUnit : int32_t {
  kOffsetInches = 0,
  kOffsetCentimetres = 1,
};

// The context a position is formatted and parsed in.
struct tPositionFormat {
  int32_t Kind = kPositionDegreesMinutes;
  int32_t GridIndex = 0;  // FormatKindToGridIndex of the kind
  int32_t DatumRow = 0;
  tMercatorPoint Reference{};
  int32_t Scale = 0;
  int32_t OffsetUnit = kOffsetInches;
  int16_t LoranChain = 9610;
  char FirstSecondary = 'X';
  char SecondSecondary = 'Y';
  int32_t Language = 0;  // letters, degree sign and decimal separator
};

// The letters of the position texts (phrases 213 to 220).
enum eCompassLetter : int32_t {
  kLetterNorth = 0,
  kLetterSouth = 1,
  kLetterEast = 2,
  kLetterWest = 3,
  kLetterUp = 4,
  kLetterDown = 5,
  kLetterLeft = 6,
  kLetterRight = 7,
};

// Results of FormatPosition.
enum eFormatPositionResult : int32_t {
  kPositionShown = 0,
  kPositionBlank = 1,  // the kind's blank template stands in
};

// Results of ParsePosition.
enum eParsePositionResult : int32_t {
  kParsedPosition = 0,
  kLatitudeOutOfRange = 1,
  kLongitudeOutOfRange = 2,
  kBothOutOfRange = 3,
  kNoLoranSolution = 4,
  kPositionNotParsed = 5,
};

// Reads record 17; a missing or short record is written back with the
// defaults. A kind outside 0..17 reads as 1, a datum row outside 0..191 as 0.
void ReadPositionFormatSettings(tPositionFormatSettings& settings);
void WritePositionFormatSettings(const tPositionFormatSettings& settings);

// A window's context from the settings record: every field of the record
// (the Loran chain with both secondaries included), the kind's grid index,
// the unit options' offset unit and the window's language.
tPositionFormat PositionFormatFrom(const tPositionFormatSettings& settings, const tUnitOptions& units,
                                   int32_t language);

// The first code point of the letter's phrase in the language; 0 when the
// text is empty or the letter is outside 0..7.
uint16_t GetCompassLetter(int32_t letter, int32_t language);

// Up to three lines of a WGS 84 position in kind (18: the context's kind);
// fill (a code point, 32 for a space) pads the leading degree digits.
// utmNorth is set for kind 3 (1 north, 0 south).
eFormatPositionResult FormatPosition(const tPositionFormat& context, const tLatLon& position, tString& line1,
                                     tString& line2, tString& line3, uint8_t& utmNorth, uint16_t fill,
                                     int32_t kind);
// The context's kind with a space fill, joined into two right-aligned lines.
eFormatPositionResult FormatPositionTwoLines(const tPositionFormat& context, const tLatLon& position,
                                             tString& line1, tString& line2);
// The context's kind's blank template with the letters filled in.
void FormatBlankPosition(const tPositionFormat& context, tString& line1, tString& line2, tString& line3);
void FormatBlankPositionTwoLines(const tPositionFormat& context, tString& line1, tString& line2);

// Typed lines in the context's kind back to a WGS 84 position; utmNorth is
// the UTM hemisphere (1 north, 0 south). On a non-zero result position
// holds no meaningful value.
eParsePositionResult ParsePosition(const tPositionFormat& context, tLatLon& position, const tString& line1,
                                   const tString& line2, const tString& line3, int16_t utmNorth);
