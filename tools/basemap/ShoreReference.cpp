#include "basemap/ShoreReference.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "basemap/MercatorPieces.h"

namespace basemap {
namespace {

// One step across a piece of level `piece`.
int32_t Across(int32_t level, int32_t piece) { return level == piece ? piece - 1 : piece; }

// The levels along one row of latitude `lat` inside one bin, at the
// longitudes given (ascending, all inside the bin).
void RowInBin(const tBin& bin, double lat, const std::vector<double>& lons, std::vector<uint8_t>& out) {
  out.assign(lons.size(), uint8_t(bin.CornerLevels[0]));
  if (bin.Pieces.empty()) return;
  // The row is taken a hair above `lat`: a point exactly on it counts as
  // below, the same way for the west side and for the crossings.
  std::vector<std::pair<double, int32_t>> west, crossings;
  for (const tBinPiece& piece : bin.Pieces) {
    const std::vector<tLonLat>& p = piece.Points;
    if (p.size() < 2) continue;
    if (piece.Entry == kWest && p.front().Lat <= lat) west.emplace_back(p.front().Lat, piece.Level);
    if (piece.Exit == kWest && p.back().Lat <= lat) west.emplace_back(p.back().Lat, piece.Level);
    const bool closed = piece.Entry == kInside;
    const size_t segments = closed ? p.size() : p.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
      const tLonLat& a = p[i];
      const tLonLat& b = p[(i + 1) % p.size()];
      if ((a.Lat <= lat) == (b.Lat <= lat)) continue;
      crossings.emplace_back(a.Lon + (lat - a.Lat) * (b.Lon - a.Lon) / (b.Lat - a.Lat), piece.Level);
    }
  }
  std::sort(west.begin(), west.end());
  std::sort(crossings.begin(), crossings.end());
  int32_t level = bin.CornerLevels[0];
  for (const auto& [at, piece] : west) level = Across(level, piece);
  size_t next = 0;
  for (size_t i = 0; i < lons.size(); ++i) {
    while (next < crossings.size() && crossings[next].first < lons[i])
      level = Across(level, crossings[next++].second);
    out[i] = uint8_t(std::clamp(level, 0, 7));
  }
}

}  // namespace

std::string ShorelineFolder() { return FW_GSHHG_FOLDER; }

std::vector<uint8_t> ReferenceLevels(const tGshhgResolution& shores, const tReferenceView& view) {
  std::vector<uint8_t> levels(size_t(view.Width) * size_t(view.Height), 0);
  if (shores.Bins.empty() || shores.BinDegrees <= 0) return levels;
  const double degrees = 180 / std::numbers::pi;
  std::vector<double> lon(size_t(view.Width));
  for (int32_t x = 0; x < view.Width; ++x) {
    const double e = view.CentreEasting + (x + 0.5 - view.Width / 2.0) * view.MetresPerPixel;
    double l = std::fmod(e / kMercatorRadius * degrees, 360.0);
    if (l < 0) l += 360;
    lon[size_t(x)] = l;
  }
  const auto binColumn = [&shores](double l) {
    return std::clamp(int32_t(std::floor(l / shores.BinDegrees)), 0, shores.Columns - 1);
  };
  std::vector<double> lons;
  std::vector<uint8_t> row;
  for (int32_t y = 0; y < view.Height; ++y) {
    const double n = view.CentreNorthing + (view.Height / 2.0 - (y + 0.5)) * view.MetresPerPixel;
    const double lat = 2 * std::atan(std::exp(n / kMercatorRadius)) * degrees - 90;
    const int32_t binRow =
        std::clamp(int32_t(std::floor((90 - lat) / shores.BinDegrees)), 0, shores.Rows - 1);
    // The pixels of the row bin by bin: a run of one bin column at a time
    // (the date line may split a view into two runs).
    for (int32_t x = 0; x < view.Width;) {
      const int32_t column = binColumn(lon[size_t(x)]);
      lons.clear();
      for (int32_t end = x; end < view.Width && binColumn(lon[size_t(end)]) == column; ++end)
        lons.push_back(lon[size_t(end)]);
      RowInBin(shores.Bins[size_t(binRow) * size_t(shores.Columns) + size_t(column)], lat, lons, row);
      std::copy(row.begin(), row.end(), levels.begin() + std::ptrdiff_t(size_t(y) * size_t(view.Width) + x));
      x += int32_t(lons.size());
    }
  }
  return levels;
}

}  // namespace basemap
