#include "basemap/BinRings.h"

#include <algorithm>
#include <cmath>

namespace basemap {
namespace {

// A place on the bin's sides as a distance along them, anticlockwise from
// the south-west corner, in sides: 0..1 south, 1..2 east, 2..3 north,
// 3..4 west. Corner k lies at k.
double Perimeter(const tLonLat& p, eBinSide side, const tBin& bin, double size) {
  const double x = std::clamp((p.Lon - bin.West) / size, 0.0, 1.0);
  const double y = std::clamp((p.Lat - bin.South) / size, 0.0, 1.0);
  switch (side) {
    case kSouth: return x;
    case kEast: return 1 + y;
    case kNorth: return 2 + (1 - x);
    case kWest: return std::fmod(3 + (1 - y), 4.0);
    default: return 0;
  }
}

tLonLat Corner(int32_t k, const tBin& bin, double size) {
  switch (k & 3) {
    case 0: return {bin.West, bin.South};
    case 1: return {bin.West + size, bin.South};
    case 2: return {bin.West + size, bin.South + size};
    default: return {bin.West, bin.South + size};
  }
}

}  // namespace

tBinAreas AssembleBin(const tBin& bin, double size) {
  tBinAreas areas;
  if (bin.Pieces.empty()) {
    areas.BaseLevel = bin.CornerLevels[0];
    return areas;
  }
  int32_t lowest = 8;
  for (const tBinPiece& piece : bin.Pieces) lowest = std::min(lowest, piece.Level);
  areas.BaseLevel = std::max(lowest - 1, 0);
  for (int32_t level = lowest; level <= 4; ++level) {
    struct tEnd {
      size_t Piece;
      double At;
    };
    std::vector<tEnd> entries;
    std::vector<bool> used(bin.Pieces.size(), false);
    for (size_t i = 0; i < bin.Pieces.size(); ++i) {
      const tBinPiece& piece = bin.Pieces[i];
      if (piece.Level != level || piece.Points.size() < 2) continue;
      if (piece.Entry == kInside || piece.Exit == kInside) {
        tRing ring{level, piece.Points};
        if (ring.Points.front().Lon != ring.Points.back().Lon ||
            ring.Points.front().Lat != ring.Points.back().Lat)
          ring.Points.push_back(ring.Points.front());
        areas.Rings.push_back(std::move(ring));
        continue;
      }
      entries.push_back({i, Perimeter(piece.Points.front(), piece.Entry, bin, size)});
    }
    // Each open piece starts a ring unless an earlier ring took it; from a
    // piece's exit the ring follows the sides to the nearest entry of its
    // level, the way that keeps the area on the same hand: land keeps it on
    // the left (anticlockwise), lakes on the right (clockwise), islands in
    // lakes on the left again.
    const bool anticlockwise = level % 2 == 1;
    for (const tEnd& start : entries) {
      if (used[start.Piece]) continue;
      tRing ring{level, {}};
      size_t current = start.Piece;
      for (size_t guard = 0; guard <= entries.size(); ++guard) {
        used[current] = true;
        const tBinPiece& piece = bin.Pieces[current];
        ring.Points.insert(ring.Points.end(), piece.Points.begin(), piece.Points.end());
        const double exit = Perimeter(piece.Points.back(), piece.Exit, bin, size);
        const tEnd* next = nullptr;
        double best = 5;
        for (const tEnd& candidate : entries) {
          double ahead = anticlockwise ? candidate.At - exit : exit - candidate.At;
          if (ahead < 0) ahead += 4;
          if (ahead < best) best = ahead, next = &candidate;
        }
        if (!next) break;
        // The corners between the exit and that entry.
        if (anticlockwise)
          for (double k = std::floor(exit) + 1; k <= exit + best; k += 1)
            ring.Points.push_back(Corner(int32_t(k), bin, size));
        else
          for (double k = std::ceil(exit) - 1; k >= exit - best; k -= 1)
            ring.Points.push_back(Corner(int32_t(std::lround(k + 8)), bin, size));
        if (next->Piece == start.Piece || used[next->Piece]) break;
        current = next->Piece;
      }
      ring.Points.push_back(ring.Points.front());
      areas.Rings.push_back(std::move(ring));
    }
  }
  return areas;
}

}  // namespace basemap
