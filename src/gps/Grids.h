#pragma once
// Plane coordinates of the position formats: the nine national grids of
// kinds 8 to 16 (origin, false origin, scale, the box of coordinates they
// accept and their projection), UTM and the MGRS letters. Positions are in
// the selected datum, in radians, and every ellipsoidal computation uses
// that datum's ellipsoid (gps/Datums.h), whatever the grid.
//
// Constant tables and re-entrant computations; any thread.

#include <cstdint>

struct tEllipsoid;

using tProjectionForward = void (*)(const tEllipsoid& ellipsoid, double originLatitude,
                                    double centralLongitude, double latitude, double longitude, double& x,
                                    double& y);
using tProjectionInverse = void (*)(const tEllipsoid& ellipsoid, double originLatitude,
                                    double centralLongitude, double x, double y, double& latitude,
                                    double& longitude);

struct tGridDefinition {
  double OriginLatitude;    // radians
  double CentralLongitude;  // radians
  int32_t FalseEasting;
  int32_t FalseNorthing;
  double Scale;
  int32_t EastingMinimum;
  int32_t NorthingMinimum;
  int32_t EastingMaximum;
  int32_t NorthingMaximum;
  tProjectionForward Forward;
  tProjectionInverse Inverse;
};

inline constexpr int32_t kGridCount = 9;
inline constexpr int32_t kFinnishGrid = 2;
extern const tGridDefinition GridDefinitions[kGridCount];

// Position-format kinds 8..16 are grids 0..8; every other kind gives index 0
// and false.
bool FormatKindToGridIndex(int32_t kind, int32_t* gridIndex);

// False when the rounded easting or northing lies outside the grid's box.
bool GridForward(const tEllipsoid& ellipsoid, int32_t grid, double latitude, double longitude,
                 int32_t& easting, int32_t& northing);
// False when the easting or northing lies outside the grid's box.
bool GridInverse(const tEllipsoid& ellipsoid, int32_t grid, int32_t easting, int32_t northing,
                 double& latitude, double& longitude);

enum eHemisphere : int16_t {
  kSouthernHemisphere = 0,
  kNorthernHemisphere = 1,
};

// False above 84° N and below 80° S (both limits themselves pass).
bool UTMForward(const tEllipsoid& ellipsoid, double latitude, double longitude, int32_t& easting,
                int32_t& northing, int16_t& zone, int16_t& hemisphere);
void UTMInverse(const tEllipsoid& ellipsoid, int32_t easting, int32_t northing, int16_t zone,
                int16_t hemisphere, double& latitude, double& longitude);

// The latitude band, 100 km column and 100 km row letters of a UTM position
// (alternative: the row letters shifted by 10, position kind 5).
struct tMGRSLetters {
  char band;
  char column;
  char row;
};
tMGRSLetters MGRSLetters(double latitude, int16_t zone, int32_t easting, int32_t northing, bool alternative);
