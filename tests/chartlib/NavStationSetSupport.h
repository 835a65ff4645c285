#pragma once
// Chart sets with station components, written by orvanewriter: points of
// any station class at Mercator positions, as a ".bp2"/".bp3" beside a
// cell component or as the kind-3 table inside the ".nv2".

#include <string>
#include <vector>

#include "ChartSetSupport.h"
#include "orvane/OrvaneStations.h"

namespace station_sets {

// Type words by station class (bits 5-11); bits 0-4 non-zero, as records
// that are drawn carry.
inline uint16_t TypeWordOfClass(int cls) {
  static constexpr struct {
    int Class;
    uint16_t Bits;
  } kRows[] = {{1, 0}, {2, 1}, {4, 2}, {3, 9}, {5, 17}, {6, 25}, {7, 33}, {8, 41}, {9, 49}, {10, 57}};
  for (const auto& row : kRows)
    if (row.Class == cls) return static_cast<uint16_t>(row.Bits << 5 | 0x1F);
  return static_cast<uint16_t>(3 << 5 | 0x1F);  // bits 3: no class
}

struct tPoint {
  int Class = 1;
  int32_t X = 0, Y = 0;
  std::string Name = "Point";
  int16_t Dx = 0, Dy = 0;  // symbol offset from the true position
};

inline orvane::tStationComponent Stations(const std::vector<tPoint>& points) {
  orvane::tStationComponent c;
  for (const tPoint& p : points) {
    orvane::tStationRecord r;
    r.TypeWord = TypeWordOfClass(p.Class);
    r.X = p.X, r.Y = p.Y;
    r.Dx = p.Dx, r.Dy = p.Dy;
    r.Name = p.Name;
    c.Records.push_back(r);
  }
  return c;
}

// One cell around the origin region, far from nothing in particular.
inline std::vector<uint8_t> Cells() { return ChartSetCells(1); }

}  // namespace station_sets
