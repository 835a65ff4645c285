/*
 * Reads shape points, singly or as lists split into one column per field, and turns their stored
 * offsets into map positions. ReadPointLayoutOrList first fills the list's template; on later
 * calls the template's flags tell ReadShapePointList which fields each point carries. Positions
 * stay as offsets until MapPositions sums and scales them, whereas values are summed while being
 * read. A field without a column is still consumed, because the points follow each other without
 * any index.
 */
#include "database/da5/ShapePoints.h"

#include <climits>

#include "database/da5/NumberReaders.h"
#include "kernel/Serialize.h"

namespace {

int32_t Clamp32(int64_t value) {
  return value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value));
}

// The least bytes of one later point: two one-byte compact offsets.
constexpr int64_t kLeastPointSize = 2;

}  // namespace

tSerialize& ReadShapeRecord(tSerialize& stream, tShapeRecord& record) {
  uint8_t b = 0;
  stream.ReadUInt8(b);
  // The high four bits are the kind and the low four the run; a run of 15 means the real run is in
  // the next byte. So 0x43 is kind 4 with run 3, and 0x4F 0x20 is kind 4 with run 32.
  record.Kind = b >> 4;
  record.Run = b & 0x0F;
  if (record.Run == 15) stream.ReadUInt8(record.Run);
  switch (record.Kind) {
    case 1:
    case 2:
    case 3:
    case 8:
      for (int32_t& v : record.Quad) stream.ReadCompactSInt32(v);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      for (int32_t& v : record.Pair) stream.ReadCompactSInt32(v);
      break;
    default: break;
  }
  return stream;
}

void tShapePointAttributes::Read(tSerialize& stream, int32_t flags) {
  // The fields follow each other in the order of their flag bits; a field whose bit is clear takes
  // no bytes and keeps its value.
  if (flags & kPosition) ReadInt64Pair(stream, Position);
  if (flags & kValue) {
    Read248(stream, Value);
    if (Value == 0) Value = 0.0f;  // a negative zero is kept as +0
  }
  if (flags & kSignedByte) stream.ReadChar(SignedByte);
  if (flags & kByte) stream.ReadUInt8(Byte);
  if (flags & kMultiplier) stream.ReadUInt16(Multiplier);
  if (flags & kShape) ReadShapeRecord(stream, Shape);
  if (flags & kListByte) stream.ReadUInt8(ListByte);
}

tMercatorPoint tShapePointAttributes::MapPosition() const {
  // Widening before the multiplication matters: 2000000 x 2000 is beyond 32 bits and is held at
  // INT32_MAX instead of wrapping.
  return {Clamp32(static_cast<int64_t>(Position.y) * Multiplier),
          Clamp32(static_cast<int64_t>(Position.x) * Multiplier)};
}

double tShapePointList::GetOptionalDouble(int32_t n) const {
  if (Values.IsEmpty() || n < 0 || n >= Count) return 0;
  return Values[n];
}

uint8_t tShapePointList::GetOptionalByte(int32_t n) const {
  if (Bytes.IsEmpty() || n < 0 || n >= Count) return 0;
  return Bytes[n];
}

tMercatorPoint* tShapePointList::PositionAt(int32_t n) const {
  if (!DA5_ASSERT(n >= 0 && n < Count && !Positions.IsEmpty())) return nullptr;
  return Positions.At(n);
}

tShapeRecord* tShapePointList::ShapeAt(int32_t n) const {
  if (!DA5_ASSERT(n >= 0 && n < Count && !Shapes.IsEmpty())) return nullptr;
  return Shapes.At(n);
}

void tShapePointList::MapPositions(tMercatorPoint* out) const {
  // With multiplier 10, stored y/x of 100/200 and then 3/-5 come out as 1000/2000 and 1030/1950.
  const int64_t multiplier = Template.Multiplier;
  int64_t y = 0;
  int64_t x = 0;
  for (int32_t i = 0; i < Count; ++i) {
    // A list read without a position column still has its Count, and its points all come out as
    // zero.
    const tMercatorPoint stored = Positions.IsEmpty() ? tMercatorPoint{} : Positions[i];
    // Offsets stay within 16 bits and the sum within 32 bits of a position,
    // so clamping each step keeps the running sums far from wrapping.
    y = Clamp32(y + stored.y * multiplier);
    x = Clamp32(x + stored.x * multiplier);
    out[i] = {static_cast<int32_t>(y), static_cast<int32_t>(x)};
  }
}

tSerialize& ReadShapePointList(tSerialize& stream, int32_t layout, tShapePointList& list, bool withCount) {
  int32_t count = 1;
  if (withCount) {
    count = 0;
    stream.ReadCompactInt32(count);
  }
  list.Count = 0;
  list.Positions.Clear();
  list.Values.Clear();
  list.SignedBytes.Clear();
  list.Bytes.Clear();
  list.Shapes.Clear();
  if (count <= 0 || layout == 0 || !CountFits(stream, count, kLeastPointSize)) return stream;

  using P = tShapePointAttributes;
  // With kNoColumns the points are read and counted but not stored; only the list byte is kept, in
  // the template.
  if (!(layout & P::kNoColumns)) {
    bool ok = true;
    if (layout & P::kPosition) ok = ok && list.Positions.Create(count);
    if (layout & P::kValue) ok = ok && list.Values.Create(count);
    if (layout & P::kSignedByte) ok = ok && list.SignedBytes.Create(count);
    if (layout & P::kByte) ok = ok && list.Bytes.Create(count);
    if ((layout & P::kShape) && !(layout & P::kNoShapeColumn)) ok = ok && list.Shapes.Create(count);
    // The columns exist together or not at all, so a reader that finds Count above 0 can rely on
    // each column its layout asks for. Here Count stays 0 and no point has been read.
    if (!ok) {
      list.Positions.Clear();
      list.Values.Clear();
      list.SignedBytes.Clear();
      list.Bytes.Clear();
      list.Shapes.Clear();
      return stream;
    }
  }
  list.Count = count;

  int32_t run = 0;
  float previousValue = 0;
  for (int32_t i = 0; i < count; ++i) {
    // The coordinates are in the stream whether or not kPosition is set; the bit only decides
    // whether they are kept.
    tMercatorPoint position;
    float value = 0;
    if (i == 0) {
      ReadInt64Pair(stream, position);
      if (layout & P::kValue) Read248(stream, value);
    } else {
      int16_t dx = 0;
      int16_t dy = 0;
      // The stream gives x before y, while a point is built with y first.
      stream.ReadCompactInt16(dx).ReadCompactInt16(dy);
      position = {dy, dx};
      if (layout & P::kValue) {
        ReadCompact248(stream, value);
        // Later values are differences from the point before: 10, then 0.5 and -0.25, is stored as
        // 10, 10.5 and 10.25.
        value += list.Values.IsEmpty() ? 0.0f : previousValue;
      }
    }
    if (!list.Positions.IsEmpty()) list.Positions[i] = position;
    if (!list.Values.IsEmpty()) list.Values[i] = value;
    previousValue = value;

    if (layout & P::kSignedByte) {
      int8_t b = 0;
      stream.ReadChar(b);
      if (!list.SignedBytes.IsEmpty()) list.SignedBytes[i] = b;
    }
    if (layout & P::kByte) {
      int8_t b = 0;
      stream.ReadChar(b);
      // The cast restores the unsigned value: 0xF0 arrives as -16 and is kept as 240.
      if (!list.Bytes.IsEmpty()) list.Bytes[i] = static_cast<uint8_t>(b);
    }
    if (layout & P::kShape) {
      // A record covers its run of points; a run of 0 covers the rest, and
      // the last point never starts one.
      bool readOne = i == 0;
      // If point 0's record has run 2, point 1 lowers it to 1 and point 2 to 0, so point 2 reads
      // the next record. Point 0 reads one even when it is the only point.
      if (i > 0 && i + 1 < count && run != 0) readOne = --run == 0;
      if (readOne) {
        tShapeRecord record;
        ReadShapeRecord(stream, record);
        run = record.Run;
        if (!list.Shapes.IsEmpty()) list.Shapes[i] = record;
      }
    }
    // Each point overwrites the same byte, so the template ends up with the last point's.
    if (layout & P::kListByte) stream.ReadUInt8(list.Template.ListByte);
  }
  return stream;
}

tSerialize& ReadPointLayoutOrList(tSerialize& stream, tShapePointList& list) {
  if (!list.HasLayout()) return ReadFeatureAttributes(stream, list.Template);
  return ReadShapePointList(stream, list.Template.Flags, list, true);
}
