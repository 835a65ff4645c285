#include "search/Ov2Points.h"

#include <algorithm>
#include <cstdlib>

#include "database/PoiFiles.h"
#include "gps/Positions.h"
#include "kernel/LatLon.h"
#include "kernel/Maths.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr int32_t kOv2HalfTurn = 19970325;
constexpr int64_t kOv2Turn = 39940650;
constexpr int32_t kOv2PointBody = 8;  // longitude, latitude
// Names longer than this are cut (a POI name is a line of a list).
constexpr int32_t kOv2LongestName = 255;
constexpr double kOv2Unit = 100000.0;

struct tOv2Reader {
  tFileRead& Stream;
  const tOv2Square* Square;
  int32_t Most;
  const std::function<bool(const tOv2Point&)>& Visit;
  int32_t Read = 0;
  bool Stopped = false;
};

bool BlockMeets(const tOv2Square& square, const tOv2BlockNode& node) {
  const int32_t south = std::min(node.CornerA.y, node.CornerB.y);
  const int32_t north = std::max(node.CornerA.y, node.CornerB.y);
  if (north < square.NorthMin || south > square.NorthMax) return false;
  const int32_t west = Ov2RelativeEasting(std::min(node.CornerA.x, node.CornerB.x), square.CentreX);
  const int32_t east = Ov2RelativeEasting(std::max(node.CornerA.x, node.CornerB.x), square.CentreX);
  // A box across the date line wraps: take it as meeting the square.
  if (west > east) return true;
  return east >= square.EastMin && west <= square.EastMax;
}

// One POI record at `at` of `length` bytes; false when it does not fit.
bool ReadOv2Point(tOv2Reader& reader, int64_t at, int32_t length, tOv2Point& point) {
  tFileRead& stream = reader.Stream;
  if (length < kOv2HeaderSize + kOv2PointBody) return false;
  stream.Seek(int32_t(at + kOv2HeaderSize));
  int32_t longitude = 0, latitude = 0;
  stream.ReadInt32(longitude).ReadInt32(latitude);
  if (stream.CheckError()) return false;
  const double lat = latitude / kOv2Unit, lon = longitude / kOv2Unit;
  if (std::abs(lat) > 90 || std::abs(lon) > 180) return false;
  char name[kOv2LongestName + 1] = {};
  const int64_t room = std::min<int64_t>(length - kOv2HeaderSize - kOv2PointBody, kOv2LongestName);
  for (int32_t i = 0; i < room; ++i) {
    uint8_t c = 0;
    stream.ReadUInt8(c);
    if (stream.CheckError() || c == 0) break;
    name[i] = char(c);
  }
  point.Name = tString(name);
  point.Position = LatLonToMercator({lat * kRadiansPerDegree, lon * kRadiansPerDegree});
  return true;
}

// The run of POI records from `at`: records of other kinds than a block or
// an end are passed over by their length.
void ReadOv2Run(tOv2Reader& reader, int64_t at) {
  tFileRead& stream = reader.Stream;
  while (!reader.Stopped && at >= 0 && at + kOv2HeaderSize <= stream.FileSize) {
    stream.Seek(int32_t(at));
    uint8_t type = 0;
    int32_t length = 0;
    stream.ReadUInt8(type).ReadInt32(length);
    if (stream.CheckError() || length < kOv2HeaderSize || at + length > stream.FileSize) return;
    if (type == kOv2End || type == kOv2Block) return;
    if (type == kOv2Poi) {
      if (reader.Read >= reader.Most) {
        reader.Stopped = true;
        return;
      }
      ++reader.Read;
      tOv2Point point;
      if (!ReadOv2Point(reader, at, length, point)) return;
      if (!reader.Visit(point)) {
        reader.Stopped = true;
        return;
      }
    }
    at += length;
  }
}

void ReadOv2Node(tOv2Reader& reader, const tOv2BlockNode& node, bool boxed) {
  if (reader.Stopped || (boxed && reader.Square && !BlockMeets(*reader.Square, node))) return;
  if (node.FirstPoiOffset >= 0) ReadOv2Run(reader, node.FirstPoiOffset);
  if (node.Child1) ReadOv2Node(reader, *node.Child1, true);
  if (node.Child2) ReadOv2Node(reader, *node.Child2, true);
}

}  // namespace

int32_t Ov2RelativeEasting(int32_t x, int32_t centre) {
  int64_t d = int64_t{x} - centre;
  if (d > kOv2HalfTurn) d -= kOv2Turn;
  if (d < -kOv2HalfTurn) d += kOv2Turn;
  return int32_t(d);
}

int32_t ReadOv2Points(tFileRead& stream, const tOv2BlockNode& root, const tOv2Square* square, int32_t most,
                      const std::function<bool(const tOv2Point&)>& visit) {
  tOv2Reader reader{stream, square, std::max(most, 0), visit};
  // A file that starts with a POI record has no box at its root.
  ReadOv2Node(reader, root, root.FirstPoiOffset != 0);
  return reader.Read;
}
