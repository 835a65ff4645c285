/*
 * Converts positions between latitude and longitude in radians and whole plane coordinates, for
 * nine national grids and for UTM, and picks the letters MGRS adds to a UTM position. The national
 * grids run from one table: GridForward projects, applies scale and false origin, rounds and tests
 * the box, while GridInverse tests the box first and then undoes those steps. UTMForward chooses
 * zone and hemisphere itself, and UTMInverse needs the same two to find the way back.
 */
#include "gps/Grids.h"

#include <algorithm>
#include <cmath>

#include "gps/Datums.h"
#include "gps/Projections.h"
#include "kernel/Maths.h"

namespace {

constexpr double Degrees(double d) { return d * kRadiansPerDegree; }

}  // namespace

// The row order matters: FormatKindToGridIndex maps kind 8 to the first row and kFinnishGrid picks
// the third, so a row inserted before them would shift both.
constexpr tGridDefinition GridDefinitions[kGridCount] = {
    // origin lat, central lon, false E, false N, scale, box E min, N min, E max, N max, projection
    {0.8552113334772214, Degrees(-2.0), 400000, -100000, 0.9996012717, 0, 0, 700000, 1200000,
     TransverseMercatorForward, TransverseMercatorInverse},  // British National Grid
    {Degrees(53.5), Degrees(-8.0), 200000, 250000, 1.000035, 0, 0, 500000, 500000, TransverseMercatorForward,
     TransverseMercatorInverse},  // Irish Grid
    {0.0, Degrees(27.0), 3500000, 0, 1.0, 2000000, 5000000, 5000000, 9000000, TransverseMercatorForward,
     TransverseMercatorInverse},  // Finnish uniform grid, with the affine correction
    {0.0, 0.0, 500000, 0, 1.0, 0, 4000000, 9999999, 8000000, GaussKrugerForward,
     GaussKrugerInverse},  // German Gauss-Krueger
    {Degrees(-41.0), Degrees(173.0), 2510000, 6023150, 1.0, 1000000, 4000000, 3999999, 7999999, NZMGForward,
     NZMGInverse},  // New Zealand Map Grid
    {0.0, 0.2759064963308598, 1500000, 0, 1.0, 0, 5000000, 3000000, 9000000, TransverseMercatorForward,
     TransverseMercatorInverse},  // Swedish grid
    {0.819474068753692, 0.1298452241373437, 600000, 200000, 1.0, 0, 0, 999999, 999999, SwissForward,
     SwissInverse},  // Swiss grid
    {0.0, Degrees(121.0), 250000, 0, 0.9999, 0, 0, 500000, 9000000, TransverseMercatorForward,
     TransverseMercatorInverse},  // Taiwan grid
    {0.0, Degrees(24.0), 500000, 0, 0.9996, 0, 3000000, 1000000, 5000000, TransverseMercatorForward,
     TransverseMercatorInverse},  // Greek grid
};

bool FormatKindToGridIndex(int32_t kind, int32_t* gridIndex) {
  bool grid = kind >= 8 && kind <= 16;
  // The output may be null when only the answer is wanted. Kind 10 gives 2, the Finnish grid; kind
  // 7 gives 0 with false, so the index means nothing without the return value.
  if (gridIndex != nullptr) *gridIndex = grid ? kind - 8 : 0;
  return grid;
}

namespace {

// The Finnish grid's affine correction, applied after scale and false
// origin.
constexpr double kFinnishScale = 1.0000021251;
constexpr double kFinnishRotation = 4.4173e-6;
constexpr double kFinnishEastShift = 132.49;
constexpr double kFinnishNorthShift = 132.858;

// Clamping first keeps the value within int32_t. A coordinate far out becomes an extreme outside
// each grid's box, so GridForward still answers false.
int32_t HeldAndRounded(double value) { return RoundToInt(std::clamp(value, -2147483648.0, 2147483647.0)); }

bool InBox(const tGridDefinition& grid, double easting, double northing) {
  return !(easting < grid.EastingMinimum || northing < grid.NorthingMinimum ||
           easting > grid.EastingMaximum || northing > grid.NorthingMaximum);
}

}  // namespace

bool GridForward(const tEllipsoid& ellipsoid, int32_t grid, double latitude, double longitude,
                 int32_t& easting, int32_t& northing) {
  // The index is used unchecked and must be 0 to 8.
  const tGridDefinition& definition = GridDefinitions[grid];
  double x = 0.0, y = 0.0;
  definition.Forward(ellipsoid, definition.OriginLatitude, definition.CentralLongitude, latitude, longitude,
                     x, y);
  double e = definition.Scale * x + definition.FalseEasting;
  double n = definition.Scale * y + definition.FalseNorthing;
  if (grid == kFinnishGrid) {
    e = kFinnishScale * e + kFinnishRotation * n + kFinnishEastShift;
    n = kFinnishScale * n - kFinnishRotation * e + kFinnishNorthShift;
  }
  // Both outputs are written even when the answer is false. The box test sees the rounded values,
  // so an easting of 700000.4 still passes on the British grid.
  easting = HeldAndRounded(e);
  northing = HeldAndRounded(n);
  return InBox(definition, easting, northing);
}

bool GridInverse(const tEllipsoid& ellipsoid, int32_t grid, int32_t easting, int32_t northing,
                 double& latitude, double& longitude) {
  const tGridDefinition& definition = GridDefinitions[grid];
  if (!InBox(definition, easting, northing)) return false;
  double e = easting, n = northing;
  if (grid == kFinnishGrid) {
    // Takes the shift off first, then scale and rotation. The recovered easting feeds the northing
    // line, so it has to come first.
    const double shifted = n - kFinnishNorthShift;
    e = (e - kFinnishEastShift) / kFinnishScale - kFinnishRotation * shifted;
    n = shifted / kFinnishScale + kFinnishRotation * e;
  }
  const double x = (e - definition.FalseEasting) / definition.Scale;
  const double y = (n - definition.FalseNorthing) / definition.Scale;
  definition.Inverse(ellipsoid, definition.OriginLatitude, definition.CentralLongitude, x, y, latitude,
                     longitude);
  return true;
}

namespace {

constexpr double kUTMScale = 0.9996;
constexpr double kUTMFalseEasting = 500000.0;
constexpr double kUTMSouthernFalseNorthing = 10000000.0;
constexpr int16_t kUTMZoneCount = 60;

// Zones of six degrees count from 1 at 180° west: longitude -71.5 gives 108.5 / 6 + 1 = 19.08,
// zone 19. Two regions depart from this: at 60° north, 5° east the formula would give 31 but the
// Norwegian rule gives 32, and in the Svalbard belt 10° east is zone 33 instead of 32.
int16_t UTMZone(double latitudeDegrees, double longitudeDegrees) {
  if (latitudeDegrees > 72.0 && latitudeDegrees < 84.0 && longitudeDegrees > 0.0 && longitudeDegrees < 42.0) {
    // Svalbard
    if (longitudeDegrees < 9.0) return 31;
    if (longitudeDegrees < 21.0) return 33;
    if (longitudeDegrees < 33.0) return 35;
    return 37;
  }
  if (latitudeDegrees > 56.0 && latitudeDegrees < 64.0 && longitudeDegrees > 0.0 && longitudeDegrees < 12.0)
    return longitudeDegrees < 3.0 ? 31 : 32;  // south-west Norway
  const auto zone = static_cast<int16_t>(std::trunc((longitudeDegrees + 180.0) / 6.0 + 1.0));
  // 180° itself would be a zone 61, which does not exist; it is zone 1's
  // western edge.
  return zone > kUTMZoneCount ? static_cast<int16_t>(zone - kUTMZoneCount) : zone;
}

double UTMCentralLongitude(int16_t zone) { return WrapAngle(Degrees(6.0 * zone - 183.0)); }

}  // namespace

bool UTMForward(const tEllipsoid& ellipsoid, double latitude, double longitude, int32_t& easting,
                int32_t& northing, int16_t& zone, int16_t& hemisphere) {
  // NaN would pass both latitude comparisons below, so it is turned away here.
  if (!std::isfinite(latitude) || !std::isfinite(longitude)) return false;
  const double latitudeDegrees = latitude * kDegreesPerRadian;
  if (latitudeDegrees > 84.0 || latitudeDegrees < -80.0) return false;
  // The zone formula knows one turn of longitude: a position from a
  // computation that went round more than once is brought back first.
  longitude = WrapAngle(longitude);
  zone = UTMZone(latitudeDegrees, longitude * kDegreesPerRadian);
  double x = 0.0, y = 0.0;
  TransverseMercatorForward(ellipsoid, 0.0, UTMCentralLongitude(zone), latitude, longitude, x, y);
  // Rounded half away from zero and offset in doubles: coordinates that
  // do not fit the integers are no position of the grid.
  const double e = std::round(kUTMScale * x) + kUTMFalseEasting;
  double n = std::round(kUTMScale * y);
  hemisphere = kNorthernHemisphere;
  // The rounded northing decides the hemisphere, not the latitude: -0.4 rounds to zero and counts
  // as northern, -1 becomes 9999999 in the southern.
  if (n < 0.0) {
    n += kUTMSouthernFalseNorthing;
    hemisphere = kSouthernHemisphere;
  }
  constexpr double kLeast = -2147483648.0, kMost = 2147483647.0;
  // Zone and hemisphere are already written by now; easting and northing change only on success.
  if (!(e >= kLeast && e <= kMost && n >= kLeast && n <= kMost)) return false;
  easting = static_cast<int32_t>(e);
  northing = static_cast<int32_t>(n);
  return true;
}

void UTMInverse(const tEllipsoid& ellipsoid, int32_t easting, int32_t northing, int16_t zone,
                int16_t hemisphere, double& latitude, double& longitude) {
  const double x = (easting - kUTMFalseEasting) / kUTMScale;
  const double y =
      (hemisphere == kNorthernHemisphere ? northing : northing - kUTMSouthernFalseNorthing) / kUTMScale;
  TransverseMercatorInverse(ellipsoid, 0.0, UTMCentralLongitude(zone), x, y, latitude, longitude);
}

namespace {
constexpr char kMGRSLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr int32_t kLastBand = 21;  // "X", 72° to 84°
constexpr int32_t kRowLetterCount = 20;
constexpr int32_t kHundredKilometres = 100000;
}  // namespace

tMGRSLetters MGRSLetters(double latitude, int16_t zone, int32_t easting, int32_t northing, bool alternative) {
  tMGRSLetters letters;
  // Bands are 8 degrees high from index 2, the letter C, at 80° south. Latitude 48 gives 2 + 128 /
  // 8 = 18, the letter U. Latitude 80 would give 22, which the clamp brings back to X.
  const int32_t band = 2 - static_cast<int32_t>(std::trunc(-(latitude * kDegreesPerRadian + 80.0) / 8.0));
  letters.band = kMGRSLetters[std::clamp(band, 0, kLastBand)];
  // Column letters repeat after three zones, eight to a zone: zone 32 with easting 691000 gives 5
  // + 8 = 13, the letter P.
  const int32_t column = (easting - kHundredKilometres) / kHundredKilometres + 8 * ((zone - 1) % 3);
  letters.column = kMGRSLetters[std::clamp(column, 0, 23)];
  // Even zones start five letters on. In zone 32, northing 5335000 gives 53 + 5 = 58, reduced to
  // 18, the letter U. The second modulo below keeps a negative northing from giving a negative
  // index.
  int32_t row = northing / kHundredKilometres + (zone % 2 == 0 ? 5 : 0) + (alternative ? 10 : 0);
  letters.row = kMGRSLetters[((row % kRowLetterCount) + kRowLetterCount) % kRowLetterCount];
  return letters;
}
