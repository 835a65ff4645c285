/*
 * Unpacks the netCDF tables of a binned shoreline file into bins of pieces in degrees.
 * ReadGshhgBins loads the tables through tNcFile, which keeps the file open for the length of the
 * call, and checks their sizes against each other before it touches the result. Each bin then
 * names a run of segments, each segment has a packed word and a first point, and the points are
 * offsets from the bin's south-west corner.
 */
#include "basemap/GshhgBins.h"

#include <netcdf.h>

#include <cstddef>

namespace basemap {
namespace {

class tNcFile {
public:
  explicit tNcFile(const std::string& path) { ok_ = nc_open(path.c_str(), NC_NOWRITE, &id_) == NC_NOERR; }
  ~tNcFile() {
    if (ok_) nc_close(id_);
  }
  bool Ok() const { return ok_; }
  // Takes one-dimensional variables only: the dimension count is tested before nc_inq_vardimid,
  // which writes one id per dimension and has room here for a single one. The element size picks
  // the netCDF call.
  template <class T>
  bool Read(const char* name, std::vector<T>& values) {
    int var = 0, dims = 0, dim = 0;
    size_t length = 0;
    if (nc_inq_varid(id_, name, &var) != NC_NOERR || nc_inq_varndims(id_, var, &dims) != NC_NOERR ||
        dims != 1 || nc_inq_vardimid(id_, var, &dim) != NC_NOERR ||
        nc_inq_dimlen(id_, dim, &length) != NC_NOERR)
      return false;
    values.resize(length);
    if constexpr (sizeof(T) == 4)
      return nc_get_var_int(id_, var, reinterpret_cast<int*>(values.data())) == NC_NOERR;
    else if constexpr (sizeof(T) == 2)
      return nc_get_var_short(id_, var, reinterpret_cast<short*>(values.data())) == NC_NOERR;
    else
      return nc_get_var_schar(id_, var, reinterpret_cast<signed char*>(values.data())) == NC_NOERR;
  }
  std::string Text(const char* name) {
    size_t length = 0;
    if (nc_inq_attlen(id_, NC_GLOBAL, name, &length) != NC_NOERR) return {};
    std::string text(length, '\0');
    if (nc_get_att_text(id_, NC_GLOBAL, name, text.data()) != NC_NOERR) return {};
    return text;
  }

private:
  int id_ = 0;
  bool ok_ = false;
};

// Antarctica's coast is kept twice: its ice front (level 1 pieces) and
// its grounding line (level 6, inland under the ice). The ice front is the
// coast a chart shows.
constexpr int32_t kGroundingLine = 6;

}  // namespace

bool ReadGshhgBins(const std::string& path, tGshhgResolution& out, std::string& error) {
  tNcFile file(path);
  if (!file.Ok()) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<int32_t> binMinutes, columns, rows, firstSegment, segmentInfo, firstPoint;
  std::vector<int16_t> nodeLevels, segmentCounts, dx, dy;
  if (!file.Read("Bin_size_in_minutes", binMinutes) || !file.Read("N_bins_in_360_longitude_range", columns) ||
      !file.Read("N_bins_in_180_degree_latitude_range", rows) ||
      !file.Read("Id_of_first_segment_in_a_bin", firstSegment) ||
      !file.Read("Embedded_node_levels_in_a_bin", nodeLevels) ||
      !file.Read("N_segments_in_a_bin", segmentCounts) ||
      !file.Read("Embedded_npts_levels_exit_entry_for_a_segment", segmentInfo) ||
      !file.Read("Id_of_first_point_in_a_segment", firstPoint) ||
      !file.Read("Relative_longitude_from_SW_corner_of_bin", dx) ||
      !file.Read("Relative_latitude_from_SW_corner_of_bin", dy) || binMinutes.size() != 1 ||
      columns.size() != 1 || rows.size() != 1) {
    error = path + " is not a binned shoreline file";
    return false;
  }
  const size_t binCount = size_t(columns[0]) * size_t(rows[0]);
  // Segment starts, node levels and segment counts have one entry per bin, the packed words and
  // first points one per segment, dx and dy one per point. Up to here a failure leaves the result
  // as it was.
  if (binCount == 0 || firstSegment.size() != binCount || nodeLevels.size() != binCount ||
      segmentCounts.size() != binCount || firstPoint.size() != segmentInfo.size() || dx.size() != dy.size()) {
    error = path + ": its tables do not agree";
    return false;
  }
  out = {};
  out.Version = file.Text("version");
  out.BinDegrees = binMinutes[0] / 60.0;
  out.Columns = columns[0];
  out.Rows = rows[0];
  out.Bins.resize(binCount);
  // 65535 steps span the bin, so the largest offset falls on its east or north side.
  const double unit = out.BinDegrees / 65535.0;
  for (size_t b = 0; b < binCount; ++b) {
    tBin& bin = out.Bins[b];
    // Longitudes run east from Greenwich, 0 to 360.
    bin.West = double(b % size_t(out.Columns)) * out.BinDegrees;
    // Row 0 touches the north pole: with bins of 2 degrees its south side is at 88.
    bin.South = 90.0 - double(b / size_t(out.Columns) + 1) * out.BinDegrees;
    const uint16_t nodes = uint16_t(nodeLevels[b]);
    // Three bits per corner, the south-west one highest: 512 gives it level 1 and the others 0.
    for (int c = 0; c < 4; ++c) bin.CornerLevels[c] = (nodes >> (9 - 3 * c)) & 7;
    for (int32_t s = 0; s < segmentCounts[b]; ++s) {
      const size_t segment = size_t(firstSegment[b]) + size_t(s);
      if (segment >= segmentInfo.size()) break;
      // From the low bits up: exit, entry and level at three bits each, then the point count. 2649
      // is 5 points of level 1 from the west side (3) to the east side (1).
      const uint32_t info = uint32_t(segmentInfo[segment]);
      if (int32_t((info >> 6) & 7) == kGroundingLine) continue;
      tBinPiece piece;
      const size_t count = info >> 9;
      piece.Level = int32_t((info >> 6) & 7);
      piece.Entry = eBinSide((info >> 3) & 7);
      piece.Exit = eBinSide(info & 7);
      const size_t first = size_t(firstPoint[segment]);
      // A piece whose points would run past the tables is dropped; the bin's other pieces are
      // kept.
      if (first + count > dx.size()) continue;
      piece.Points.reserve(count);
      // The offsets were read as signed shorts; taken as unsigned, -1 becomes 65535, the far side.
      for (size_t p = first; p < first + count; ++p)
        piece.Points.push_back({bin.West + uint16_t(dx[p]) * unit, bin.South + uint16_t(dy[p]) * unit});
      bin.Pieces.push_back(std::move(piece));
    }
  }
  return true;
}

}  // namespace basemap
