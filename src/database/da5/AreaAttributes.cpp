/*
 * Reads area styles, style headers and area records, taking a field from the stream only when its
 * flag bit is set. An area record nests style headers, a header nests a style, and a style nests
 * its outline. The order of the reads is the file layout, so they cannot be rearranged.
 */
#include "database/da5/AreaAttributes.h"

#include "database/da5/NumberReaders.h"
#include "kernel/Serialize.h"

void tAreaStyleAttributes::Read(tSerialize& stream, int32_t flags) {
  if (flags & 0x1) stream.ReadUInt8(FillColour);
  if (flags & 0x2) ReadFeatureAttributes(stream, Outline);
  if (flags & 0x4) {
    stream.ReadCompactInt32(FillPattern);
    // A pattern of -1 has all its bits set, so the or leaves it at -1, none.
    if (IsRead()) FillPattern |= kDefaultIconSetBit;
  }
  if (flags & 0x8) stream.ReadInt32(Value);
}

void tAreaStyleHeader::Read(tSerialize& stream, int32_t flags) {
  if (flags & 0x1) Read248(stream, FirstScale);
  if (flags & 0x2) Read248(stream, SecondScale);
  if (flags & 0x4) stream.ReadUInt8(Byte);
  if (flags & 0x8) ReadFeatureAttributes(stream, Style);
}

void tAreaAttributes::Read(tSerialize& stream, int32_t flags) {
  if (flags & kName) ReadChartString(stream, Name);
  if (flags & kStyles) {
    int32_t count = 0;
    stream.ReadCompactInt32(count);
    ReadNestedAttributes(stream, Styles, count);
  }
  if (flags & kRings) {
    // The flag has two meanings: until Template has a layout it brings that layout, afterwards a
    // count and the rings.
    if (!Template.HasLayout()) {
      ReadFeatureAttributes(stream, Template.Template);
    } else {
      int32_t count = 0;
      stream.ReadCompactInt32(count);
      Rings.Release();
      // A ring is at least its one-byte point count.
      if (count > 0 && CountFits(stream, count, 1) && Rings.Allocate(count)) {
        for (int32_t i = 0; i < count; ++i) {
          tShapePointList& ring = Rings.Elements[i];
          ring.Template = Template.Template;
          ReadShapePointList(stream, ring.Template.Flags, ring, true);
        }
      }
    }
  }
  if (flags & kValue) {
    if (stream.Version >= 12)
      stream.ReadDouble(Value);
    else
      Read88FixedAsDouble(stream, Value);
  }
  if (flags & kNumber) stream.ReadCompactInt32(Number);
  if (flags & kSecondValue) stream.ReadDouble(SecondValue);
  // One byte serves both flags: 0x120 reads SecondValue and then a single Byte, not two.
  if (flags & (kByte | kSecondValue)) stream.ReadUInt8(Byte);
  if (!IsRead()) FlagsRead = static_cast<uint8_t>(flags);
}
