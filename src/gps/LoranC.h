#pragma once
// Loran-C time differences: the 28 chains with their master and
// secondaries, the geodesic travel time between two points, the time
// differences of a position and the position of two time differences.
// Positions are in the selected datum (radians); the stations, held in
// WGS 84, are shifted into it, and distances use its ellipsoid.
//
// Constant tables and re-entrant computations; any thread.

#include <cstdint>

#include "kernel/LatLon.h"

struct tEllipsoid;

struct tLoranSecondary {
  char letter;
  double latitude;     // radians, WGS 84
  double longitude;    // radians, WGS 84
  double codingDelay;  // microseconds
};

inline constexpr int32_t kLoranMaxSecondaries = 5;

struct tLoranChain {
  int16_t gri;  // group repetition interval, the chain's number
  const char* name;
  double masterLatitude;   // radians, WGS 84
  double masterLongitude;  // radians, WGS 84
  int16_t secondaryCount;
  tLoranSecondary secondaries[kLoranMaxSecondaries];
};

inline constexpr int32_t kLoranChainCount = 28;
extern const tLoranChain LoranChains[kLoranChainCount];

// Propagation speed, metres per microsecond.
inline constexpr double kLoranMetresPerMicrosecond = 299.69116238711314;

// The chain and two secondaries a position is shown in, and the datum.
struct tLoranSelection {
  int32_t datumRow = 0;
  int16_t gri = 9610;
  char firstSecondary = 'X';
  char secondSecondary = 'Y';
};

// The chain of a GRI; null when the table has none.
const tLoranChain* FindLoranChain(int16_t gri);

// Geodesic distance (metres) and azimuth from point 1 towards point 2
// (0..2π) on the ellipsoid: Sodano's inverse to second order in the
// flattening.
void GeodesicInverse(const tEllipsoid& ellipsoid, const tLatLon& from, const tLatLon& to, double& metres,
                     double& azimuth);
// The travel time in microseconds, secondary phase correction included,
// and the azimuth from point 1 towards point 2.
void LoranGeodesic(const tEllipsoid& ellipsoid, const tLatLon& from, const tLatLon& to, double& microseconds,
                   double& azimuth);
// False when the chain or a secondary is not in the table.
bool LoranTimeDifferences(const tLoranSelection& selection, double latitude, double longitude, double& td1,
                          double& td2);
// False when the chain or a secondary is not in the table, or when the
// iteration does not settle within 2 m.
bool LoranPosition(const tLoranSelection& selection, double td1, double td2, double& latitude,
                   double& longitude);
