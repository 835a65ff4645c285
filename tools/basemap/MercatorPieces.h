#pragma once
// What the base map and the harbour chart share: the chart format's
// version, the unit's Mercator sphere in metres, the clip of a ring to a
// rectangle of it and the sections of a library that holds only blocks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "da5/DA5Writer.h"

namespace basemap {

inline constexpr uint16_t kChartVersion = 12;
inline constexpr double kMercatorRadius = 6356752.3142;  // the unit's Mercator sphere
inline constexpr double kHalfWorld = 19970325;           // Mercator metres either side of 0

using tPoint = std::pair<double, double>;  // easting, northing
using tPolygon = std::vector<tPoint>;

inline double Northing(double latitude) {
  const double limit = 2 * std::atan(std::exp(kHalfWorld / kMercatorRadius)) - std::numbers::pi / 2;
  const double phi = std::clamp(latitude * std::numbers::pi / 180, -limit, limit);
  return std::clamp(kMercatorRadius * std::log(std::tan(std::numbers::pi / 4 + phi / 2)), -kHalfWorld,
                    kHalfWorld);
}
inline double Easting(double longitude) {
  if (longitude > 180) longitude -= 360;
  return std::clamp(kMercatorRadius * longitude * std::numbers::pi / 180, -kHalfWorld, kHalfWorld);
}

// The polygon cut to the rectangle (its sides in turn).
inline tPolygon Clip(tPolygon piece, double west, double south, double east, double north) {
  if (!piece.empty() && piece.front() == piece.back()) piece.pop_back();
  const auto cut = [&piece](auto inside, auto cross) {
    tPolygon kept;
    for (size_t i = 0; i < piece.size(); ++i) {
      const tPoint& a = piece[i];
      const tPoint& b = piece[(i + 1) % piece.size()];
      if (inside(a)) kept.push_back(a);
      if (inside(a) != inside(b)) kept.push_back(cross(a, b));
    }
    piece = std::move(kept);
  };
  const auto atX = [](double x) {
    return [x](const tPoint& a, const tPoint& b) {
      return tPoint{x, a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first)};
    };
  };
  const auto atY = [](double y) {
    return [y](const tPoint& a, const tPoint& b) {
      return tPoint{a.first + (b.first - a.first) * (y - a.second) / (b.second - a.second), y};
    };
  };
  cut([west](const tPoint& p) { return p.first >= west; }, atX(west));
  cut([east](const tPoint& p) { return p.first <= east; }, atX(east));
  cut([south](const tPoint& p) { return p.second >= south; }, atY(south));
  cut([north](const tPoint& p) { return p.second <= north; }, atY(north));
  if (piece.size() < 3) return {};
  piece.push_back(piece.front());
  return piece;
}

// The library file of these blocks, with empty search, name, text and
// street sections.
inline std::vector<uint8_t> WriteLibraryOfBlocks(tDA5FileSpec& spec,
                                                 const std::vector<tDA5BlockSpec>& blocks) {
  spec.Sections[kBlocks] = WriteBlockTable(kChartVersion, blocks);
  spec.Sections[kSearchTables] = WriteSearchTables({});
  spec.Sections[kNameRecords] = WriteNameRecordTable({});
  spec.Sections[kNameTexts] = WriteTextTable({});
  spec.Sections[kSecondTexts] = WriteTextTable({});
  spec.Absent[kExtra] = true;
  spec.Sections[kNotices] = tDA5Bytes().Compact(0);
  spec.Sections[kStreetIndex] = WriteStreetIndex({});
  return WriteDA5File(spec);
}

}  // namespace basemap
