// ParsePosition: typed position texts in the context's kind back to WGS 84.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gps/Datums.h"
#include "gps/Grids.h"
#include "gps/LoranC.h"
#include "gps/PositionFormat.h"
#include "gps/PositionFormatPrivate.h"
#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/String.h"

namespace {

constexpr char kMGRSAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr int32_t kMercatorParseLimit = 19970326;

// Both columns are counted from 0 and included: 3 to 4 takes the two digits of a latitude's
// degrees.
int32_t IntegerAt(const tString& text, int32_t first, int32_t last) {
  return text.SubString(first, last).ParseInteger();
}

double NumberAt(const tString& text, int32_t first, int32_t last) {
  return text.SubString(first, last).ToDouble();
}

// Position of the text's unit at column in alphabet; -1 when absent.
int32_t LetterIndex(const tString& text, int32_t column, const char* alphabet) {
  // A text that is too short counts as an absent letter, so callers need no length check of their
  // own. The comparison is exact, and a lower-case letter is not found.
  if (column >= text.Length()) return -1;
  const uint16_t code = text.CodeAt(column);
  for (int32_t i = 0; alphabet[i] != 0; ++i) {
    if (code == static_cast<uint8_t>(alphabet[i])) return i;
  }
  return -1;
}

// Compares with the letter of the context's language, not with a fixed N or S. An empty phrase
// never matches, which leaves the value positive.
bool StartsWithLetter(const tPositionFormat& context, const tString& text, int32_t letter) {
  const uint16_t code = GetCompassLetter(letter, context.Language);
  return !text.IsEmpty() && code != 0 && text.CodeAt(0) == code;
}

// Cuts fields by the fixed columns AngleText writes, with a degree sign of one unit in column 5
// for the kinds with minutes. All three kinds are brought to whole degrees plus minutes, so one
// range check serves them.
eParsePositionResult ParseDegrees(const tPositionFormat& context, int32_t kind, const tString& t1,
                                  const tString& t2, tLatLon& position) {
  const int32_t latitudeDegrees = IntegerAt(t1, 3, 4);
  const int32_t longitudeDegrees = IntegerAt(t2, 2, 4);
  double latitudeMinutes = 0.0, longitudeMinutes = 0.0;
  if (kind == kPositionDegrees) {
    // The field starts at the separator, so it is a fraction of a degree: ".50000" becomes 30
    // minutes.
    latitudeMinutes = 60.0 * NumberAt(t1, 5, 10);
    longitudeMinutes = 60.0 * NumberAt(t2, 5, 10);
  } else if (kind == kPositionDegreesMinutes) {
    latitudeMinutes = NumberAt(t1, 6, 11);
    longitudeMinutes = NumberAt(t2, 6, 11);
  } else {
    latitudeMinutes = IntegerAt(t1, 6, 7) + NumberAt(t1, 9, 12) / 60.0;
    longitudeMinutes = IntegerAt(t2, 6, 7) + NumberAt(t2, 9, 12) / 60.0;
  }
  // Whole degrees stop at 89 for a latitude, while a longitude may be 180 if its minutes are zero.
  // The two results are kept apart so that the caller learns which line to correct.
  const bool latitudeGood =
      latitudeDegrees >= 0 && latitudeDegrees <= 89 && latitudeMinutes >= 0.0 && latitudeMinutes < 60.0;
  const bool longitudeGood = longitudeDegrees >= 0 && longitudeDegrees <= 180 && longitudeMinutes >= 0.0 &&
                             longitudeMinutes < 60.0 && (longitudeDegrees < 180 || longitudeMinutes == 0.0);
  if (!latitudeGood && !longitudeGood) return kBothOutOfRange;
  if (!latitudeGood) return kLatitudeOutOfRange;
  if (!longitudeGood) return kLongitudeOutOfRange;
  position.latitude = (latitudeDegrees + latitudeMinutes / 60.0) * kRadiansPerDegree;
  position.longitude = (longitudeDegrees + longitudeMinutes / 60.0) * kRadiansPerDegree;
  // The sign goes on last because the checks and the sum above work on magnitudes; a negative
  // degree count would add the minutes in the wrong direction.
  if (StartsWithLetter(context, t1, kLetterSouth)) position.latitude = -position.latitude;
  if (StartsWithLetter(context, t2, kLetterWest)) position.longitude = -position.longitude;
  return kParsedPosition;
}

// The inverse must land in the zone it was typed in (and inside UTM).
bool SameZoneAgain(const tEllipsoid& ellipsoid, const tLatLon& position, int16_t zone) {
  // Projects the result forward again and compares zones. An easting far outside its zone still
  // gives some position, but one belonging to a neighbouring zone, and it is refused here.
  if (!std::isfinite(position.latitude) || !std::isfinite(position.longitude)) return false;
  int32_t easting = 0, northing = 0;
  int16_t again = 0, hemisphere = 0;
  return UTMForward(ellipsoid, position.latitude, position.longitude, easting, northing, again, hemisphere) &&
         again == zone;
}

bool ParseUTM(const tEllipsoid& ellipsoid, const tString& t1, const tString& t2, const tString& t3,
              int16_t utmNorth, tLatLon& position) {
  const int32_t zone = t1.ParseInteger();
  if (zone < 1 || zone > 60) return false;
  // The columns mirror FormatUTM, whose easting has a leading blank. The hemisphere comes from the
  // argument, as the letter after the northing is the north letter on both sides of the equator.
  UTMInverse(ellipsoid, IntegerAt(t2, 1, 6), IntegerAt(t3, 0, 6), static_cast<int16_t>(zone),
             utmNorth != 0 ? kNorthernHemisphere : kSouthernHemisphere, position.latitude,
             position.longitude);
  return SameZoneAgain(ellipsoid, position, static_cast<int16_t>(zone));
}

// Undoes the lettering in three steps: the column letter gives the easting, the row letter gives
// the northing modulo 2000 km, and the band letter picks the right multiple. For "32TMT", the
// indexes are 17 for the band, 11 for the column and 17 for the row.
bool ParseMGRS(const tEllipsoid& ellipsoid, const tString& t1, const tString& t2, const tString& t3,
               bool shiftedRows, tLatLon& position) {
  const int32_t zone = t1.ParseInteger();
  if (zone < 1 || zone > 60) return false;
  const int32_t band = LetterIndex(t1, 2, kMGRSAlphabet);
  const int32_t column = LetterIndex(t1, 3, kMGRSAlphabet);
  const int32_t row = LetterIndex(t1, 4, kMGRSAlphabet);
  if (band < 0 || column < 0 || row < 0) return false;
  // Column letters come in sets of eight that repeat every three zones. Zone 32 gives 31 % 3 = 1
  // and M gives 11 / 8 = 1, so they belong together; a letter from another set is a typing error.
  if ((zone - 1) % 3 != column / 8) return false;
  // Bands are 8 degrees high starting from C at -80; T gives 8 * 17 - 96 = 40 to 48. X, index 21,
  // is 12 degrees high and reaches 84.
  const double south = 8.0 * band - 96.0;
  const double north = south + (band > 20 ? 12.0 : 8.0);
  // The first column of a set starts at 100 km: M gives 11 % 8 = 3, so 400000 plus the typed
  // digits.
  const int32_t easting = 100000 * (column % 8) + 100000 + t2.ParseInteger();
  // Row letters repeat every 20 and start five letters later in even zones; adding 15 takes those
  // five back modulo 20. T in zone 32 gives 17 + 15 = 32, then 12 after the modulo. The shifted
  // variant moves the rows by another ten.
  const int32_t r = row + (zone % 2 == 0 ? 15 : 0) + (shiftedRows ? 10 : 0);
  // Starts near the south pole, with negative values for the southern hemisphere, and climbs one
  // 2000 km cycle per attempt. Row 12 starts at -8800000 and reaches 5200000, within band T, on
  // the eighth of at most ten attempts.
  int64_t northing = 100000LL * ((r % 20) - 100) + t3.ParseInteger();
  bool found = false;
  for (int32_t attempt = 0; attempt < 10 && !found; ++attempt) {
    // Southern northings are counted from a false origin of 10000000, so -800000 is passed on as
    // 9200000.
    const int64_t n = northing < 0 ? northing + 10000000 : northing;
    UTMInverse(ellipsoid, easting, static_cast<int32_t>(n), static_cast<int16_t>(zone),
               northing >= 0 ? kNorthernHemisphere : kSouthernHemisphere, position.latitude,
               position.longitude);
    const double latitude = position.latitude / kRadiansPerDegree;
    if (latitude >= south && latitude <= north) {
      found = true;
    } else {
      northing += 2000000;
    }
  }
  const double latitude = position.latitude / kRadiansPerDegree;
  // A band's computed edges can go past the range of UTM, so the latitude is also held to -80 to
  // 84 degrees.
  if (!found || latitude > 84.0 || latitude < -80.0) return false;
  return SameZoneAgain(ellipsoid, position, static_cast<int16_t>(zone));
}

bool ParseChartOffsets(const tPositionFormat& context, const tString& t1, const tString& t2,
                       tLatLon& position) {
  if (!ChartReferenceUsable(context)) return false;
  const double factor = ChartOffsetFactor(context);
  // Columns 3 to 8 hold the six places after the letter, the colon and the blank. Dividing by the
  // factor turns inches or centimetres into metres on paper.
  double north = NumberAt(t1, 3, 8) / factor;
  double east = NumberAt(t2, 3, 8) / factor;
  if (StartsWithLetter(context, t1, kLetterDown)) north = -north;
  if (StartsWithLetter(context, t2, kLetterLeft)) east = -east;
  // The same k as in FormatChartOffsets, used as a divisor here to get from paper back to Mercator
  // metres. The usable-reference check above guarantees a scale other than zero.
  const double k = std::cos(MercatorToLatLon(context.Reference).latitude) / context.Scale;
  const double x = context.Reference.x + std::trunc(east / k);
  const double y = context.Reference.y + std::trunc(north / k);
  // A scale or reference far from any chart gives no point in range.
  if (!(std::fabs(x) <= 2147483647.0) || !(std::fabs(y) <= 2147483647.0)) return false;
  tMercatorPoint point;
  point.x = static_cast<int32_t>(x);
  point.y = static_cast<int32_t>(y);
  position = MercatorToLatLon(point);
  return true;
}

// The British (two letters) and Irish (one letter) 100 km squares.
bool ParseLetterGrid(const tEllipsoid& ellipsoid, int32_t kind, const tString& t1, const tString& t2,
                     const tString& t3, tLatLon& position) {
  // Kept in 64 bits because the typed digits can be near the 32-bit limit before the square's
  // offset is added.
  int64_t easting = t2.ParseInteger();
  int64_t northing = t3.ParseInteger();
  int32_t column = 0;
  if (kind == kPositionBritishGrid) {
    const int32_t first = LetterIndex(t1, column++, kGridLetters);
    if (first < 0) return false;
    // Reverses the formatter's lettering: T, index 8, gives 3 * 500000 - 1000000 = 500000 east and
    // 500000 - 500000 = 0 north. Q then adds 0 and 100000.
    easting += 500000LL * (first % 5) - 1000000;
    northing += 500000LL * (first / 5) - 500000;
  }
  // For the British grid the column has already moved on to the second letter; the Irish grid
  // reads its single letter in column 0.
  const int32_t square = LetterIndex(t1, column, kGridLetters);
  if (square < 0) return false;
  easting += 100000LL * (square % 5);
  northing += 100000LL * (square / 5);
  if (easting < INT32_MIN || easting > INT32_MAX || northing < INT32_MIN || northing > INT32_MAX)
    return false;
  return GridInverse(ellipsoid, kind - kPositionBritishGrid, static_cast<int32_t>(easting),
                     static_cast<int32_t>(northing), position.latitude, position.longitude);
}

}  // namespace

// Each branch yields a position in the context's datum, and the shift to WGS 84 follows once at
// the end. Mercator returns early because it needs no shift. The kind is taken straight from the
// context, so a value outside the known kinds ends as kPositionNotParsed.
eParsePositionResult ParsePosition(const tPositionFormat& context, tLatLon& position, const tString& line1,
                                   const tString& line2, const tString& line3, int16_t utmNorth) {
  const int32_t kind = context.Kind;
  const int32_t row = PositionDatumRow(context);
  const tEllipsoid& ellipsoid = DatumEllipsoid(row);
  bool parsed = false;
  switch (kind) {
    case kPositionDegrees:
    case kPositionDegreesMinutes:
    case kPositionDegreesMinutesSeconds: {
      const eParsePositionResult result = ParseDegrees(context, kind, line1, line2, position);
      if (result != kParsedPosition) return result;
      parsed = true;
      break;
    }
    case kPositionUTM: parsed = ParseUTM(ellipsoid, line1, line2, line3, utmNorth, position); break;
    case kPositionMGRS:
    case kPositionMGRSShiftedRows:
      parsed = ParseMGRS(ellipsoid, line1, line2, line3, kind == kPositionMGRSShiftedRows, position);
      break;
    case kPositionChartOffsets: parsed = ParseChartOffsets(context, line1, line2, position); break;
    case kPositionLoranC: {
      tLoranSelection selection;
      selection.datumRow = row;
      // The chain and the secondaries are taken from the context; the first line, where the
      // formatter prints them, is not read.
      selection.gri = context.LoranChain;
      selection.firstSecondary = context.FirstSecondary;
      selection.secondSecondary = context.SecondSecondary;
      if (!LoranPosition(selection, line2.ToDouble(), line3.ToDouble(), position.latitude,
                         position.longitude))
        return kNoLoranSolution;
      parsed = true;
      break;
    }
    case kPositionBritishGrid:
    case kPositionIrishGrid: parsed = ParseLetterGrid(ellipsoid, kind, line1, line2, line3, position); break;
    case kPositionMercator: {
      // The text was made from the WGS 84 position: no datum shift back.
      tMercatorPoint point;
      point.y = line1.ParseInteger();
      // The eastward value is clamped to the limit, not refused, so this kind reports success for
      // any typed numbers.
      point.x = std::clamp(line2.ParseInteger(), -kMercatorParseLimit, kMercatorParseLimit);
      position = MercatorToLatLon(point);
      return kParsedPosition;
    }
    default:
      if (kind >= kPositionFirstOtherGrid && kind <= kPositionLastGrid) {
        // These grids print seven digits from column 0 in both lines, so the letter after them is
        // left out of the number.
        parsed = GridInverse(ellipsoid, kind - kPositionBritishGrid, IntegerAt(line1, 0, 6),
                             IntegerAt(line2, 0, 6), position.latitude, position.longitude);
      }
      break;
  }
  if (!parsed) return kPositionNotParsed;
  // Undoes the shift FormatPosition made, with the same datum row. It must come after the
  // projection, whose ellipsoid belongs to that datum.
  ShiftDatumToWGS84(row, position);
  return kParsedPosition;
}
