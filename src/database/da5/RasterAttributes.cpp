#include "database/da5/RasterAttributes.h"

#include <cstring>

#include "database/da5/NumberReaders.h"
#include "database/da5/RasterTiles.h"
#include "kernel/Serialize.h"

namespace {

enum class tFieldRead { kDone, kStop };

// One data field: uint32 size S, then S bytes; see the header for the rules.
// bufferSize 0 means a buffer of exactly S bytes.
// A size outside the limits keeps its value without data when keepSize.
tFieldRead ReadDataField(tSerialize& stream, tDataBuffer& field, uint32_t least, uint32_t limit,
                         int64_t bufferSize, bool sized, bool keepSize = false) {
  uint32_t size = 0;
  stream.ReadUInt32(size);
  field.Size = 0;
  field.Capacity = 0;
  field.Bytes.Clear();
  if (size < least || size >= limit) {
    if (keepSize) field.Size = static_cast<int32_t>(size);
    return tFieldRead::kDone;
  }
  if (!CountFits(stream, size, 1)) return tFieldRead::kStop;
  if (sized && bufferSize <= 0) return tFieldRead::kStop;
  if (sized && static_cast<int64_t>(size) > bufferSize) {
    uint8_t skipped[256];
    for (uint32_t left = size; left > 0;) {
      const uint32_t n = left < sizeof skipped ? left : sizeof skipped;
      if (stream.ReadBytes(skipped, static_cast<int32_t>(n)) <= 0) break;
      left -= n;
    }
    return tFieldRead::kDone;
  }
  const int64_t allocation = sized ? bufferSize : size;
  if (!field.Bytes.Create(static_cast<int32_t>(allocation))) return tFieldRead::kStop;
  std::memset(field.Bytes.Get(), 0, static_cast<size_t>(allocation));
  field.Size = static_cast<int32_t>(size);
  field.Capacity = static_cast<int32_t>(allocation);
  stream.ReadBytes(field.Bytes.Get(), field.Size);
  return tFieldRead::kDone;
}

// height x (width + 1) x 2 bytes; 0 unless both dimensions are positive and
// within what the decoder takes. A few bytes of record may declare any
// side: the buffer is never sized from a side the decoder would refuse.
int64_t GridBufferSize(int16_t width, int16_t height) {
  if (width <= 0 || height <= 0 || width > kLargestRasterSide || height > kLargestRasterSide) return 0;
  return static_cast<int64_t>(height) * (width + 1) * 2;
}

// From version 12 a double, before it a uint32 taken as unsigned.
void ReadRasterValue(tSerialize& stream, double& value) {
  if (stream.Version >= 12) {
    stream.ReadDouble(value);
    return;
  }
  uint32_t raw = 0;
  stream.ReadUInt32(raw);
  value = static_cast<double>(raw);
}

}  // namespace

void tRasterAttributes::Read(tSerialize& stream, int32_t flags) {
  if (!IsRead()) FlagsRead = static_cast<int16_t>(flags);
  if (flags & 0x4) stream.ReadUInt32(Value4);
  if (flags & 0x2) stream.ReadUInt32(Compression);
  if (flags & 0x1) stream.ReadUInt32(Value1);
  if (flags & 0x8) stream.ReadInt16(Width).ReadInt16(Height);
  if (flags & 0x10) ReadRasterValue(stream, Value10);
  if (flags & 0x20) ReadRasterValue(stream, Scale);
  for (int i = 0; i < 4; ++i)
    if (flags & (0x40 << i)) ReadRasterValue(stream, Values[i]);
  if ((flags & kExtraData) && ReadDataField(stream, Extra, 1, 0x10000, 0, false) == tFieldRead::kStop) return;
  if ((flags & kCompressedPixels) &&
      ReadDataField(stream, Compressed, 1, 0x80000, GridBufferSize(Width, Height), true) == tFieldRead::kStop)
    return;
  if (flags & kMaskRuns) ReadDataField(stream, MaskRuns, 10, 0x80000, 0, false);
}

void t3DAttributes::Read(tSerialize& stream, int32_t flags) {
  if (!IsRead()) FlagsRead = static_cast<int16_t>(flags);
  if (flags & 0x1) {
    uint8_t kind = 0;
    stream.ReadUInt8(kind);
    Kind = kind;
  }
  for (int i = 0; i < 6; ++i)
    if (flags & (0x2 << i)) stream.ReadDouble(Values[i]);
  if (flags & 0x200) stream.ReadDouble(MoreValues[0]);
  if (flags & 0x400) stream.ReadDouble(MoreValues[1]);
  if (flags & 0x800) stream.ReadInt16(GridWidth).ReadInt16(GridHeight);
  const int64_t buffer = GridBufferSize(GridWidth, GridHeight);
  if ((flags & 0x80) && ReadDataField(stream, FirstGrid, 1, 0x80000, buffer, true, true) == tFieldRead::kStop)
    return;
  if (flags & 0x100) ReadDataField(stream, SecondGrid, 1, 0x80000, buffer, true, true);
}
