#pragma once
// The nine national grids of the position formats 8 to 16: their origin,
// false origin, scale and the box of plane coordinates they accept.
// (The projections themselves join this table when the grid formats are
// built.)

#include <cstdint>

struct tGridDefinition {
  int32_t EastingMinimum;
  int32_t NorthingMinimum;
  int32_t EastingMaximum;
  int32_t NorthingMaximum;
  double OriginLatitude;    // radians
  double CentralLongitude;  // radians
  int32_t FalseEasting;
  int32_t FalseNorthing;
  double Scale;
};

inline constexpr int32_t kGridCount = 9;
extern const tGridDefinition GridDefinitions[kGridCount];

// Position-format kinds 8..16 are grids 0..8; every other kind gives index 0
// and false.
bool FormatKindToGridIndex(int32_t kind, int32_t* gridIndex);
