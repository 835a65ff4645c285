#include "da5/DA5AttributeWriter.h"

namespace {

constexpr int32_t kLayoutMultiplier = 0x10;
constexpr int32_t kLayoutListByte = 0x40;
// Point attributes: name, single shape point; line attributes: name, points.
constexpr int32_t kPointName = 0x1;
constexpr int32_t kPointShapePoint = 0x10;
constexpr int32_t kLineName = 0x1;
constexpr int32_t kLinePoints = 0x20;

}  // namespace

tDA5Bytes& WritePointLayout(tDA5Bytes& bytes, const tDA5Layout8& layout) {
  const int32_t fields = kLayoutMultiplier | (layout.WithListByte ? kLayoutListByte : 0);
  WriteAttributeWords(bytes, layout.Flags, fields);
  bytes.U16(layout.Multiplier);
  if (layout.WithListByte) bytes.U8(layout.ListByte);
  return bytes;
}

tDA5Bytes& WriteShapeRecord(tDA5Bytes& bytes, const tDA5ShapeRecord& record) {
  if (record.Run >= 15)
    bytes.U8(record.Kind << 4 | 15).U8(record.Run);
  else
    bytes.U8(record.Kind << 4 | record.Run);
  int values = 0;
  if (record.Kind == 1 || record.Kind == 2 || record.Kind == 3 || record.Kind == 8) values = 4;
  if (record.Kind >= 4 && record.Kind <= 7) values = 2;
  for (int i = 0; i < values; ++i) bytes.CompactSigned(record.Values[i]);
  return bytes;
}

tDA5Bytes& WritePointList(tDA5Bytes& bytes, int32_t layoutFlags, const std::vector<tDA5StoredPoint>& points,
                          bool withCount) {
  if (withCount) bytes.Compact(static_cast<int32_t>(points.size()));
  int run = 0;
  double previous = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const tDA5StoredPoint& point = points[i];
    if (i == 0) {
      bytes.Point(point.Easting, point.Northing);
      if (layoutFlags & 0x2) bytes.F248(point.Value);
    } else {
      bytes.CompactInt16(point.Easting).CompactInt16(point.Northing);
      if (layoutFlags & 0x2) bytes.CompactF248(point.Value - previous);
    }
    previous = point.Value;
    if (layoutFlags & 0x4) bytes.I8(point.SignedByte);
    if (layoutFlags & 0x8) bytes.U8(point.Byte);
    if (layoutFlags & 0x20) {
      bool write = i == 0;
      if (i > 0 && i + 1 < points.size() && run != 0) write = --run == 0;
      if (write) {
        WriteShapeRecord(bytes, point.Shape);
        run = point.Shape.Run;
      }
    }
    if (layoutFlags & 0x40) bytes.U8(point.ListByte);
  }
  return bytes;
}

tDA5Definition MakePointDefinition(const std::string& name, uint16_t multiplier) {
  tDA5Definition definition;
  definition.Kind = 1;
  definition.Name = name;
  definition.SecondName = name + " points";
  definition.FirstScale = 100000;
  definition.SecondScale = 0;
  WriteAttributeWords(definition.Attributes, kPointName | kPointShapePoint, kPointShapePoint);
  tDA5Layout8 layout;
  layout.Multiplier = multiplier;
  WritePointLayout(definition.Attributes, layout);
  return definition;
}

tDA5Definition MakeLineDefinition(const std::string& name, const tDA5Layout8& layout) {
  tDA5Definition definition;
  definition.Kind = 2;
  definition.Name = name;
  definition.SecondName = name + " lines";
  definition.FirstScale = 100000;
  WriteAttributeWords(definition.Attributes, kLineName | kLinePoints, kLinePoints);
  WritePointLayout(definition.Attributes, layout);
  return definition;
}

tDA5Bytes WritePointFeature(const std::string& name, int32_t easting, int32_t northing) {
  tDA5Bytes bytes;
  bytes.ChartString(name).Point(easting, northing);
  return bytes;
}

tDA5Bytes WriteLineFeature(const std::string& name, int32_t layoutFlags,
                           const std::vector<tDA5StoredPoint>& points) {
  tDA5Bytes bytes;
  bytes.ChartString(name);
  return WritePointList(bytes, layoutFlags, points, true);
}
