/*
 * Fills the small chart-file records field by field from a stream and hands the stream back, so
 * that calls chain and the next record starts where the last one ended. Fixed table entries are
 * reached through SeekEntry, which works out the entry's offset before anything is read. Records
 * with a list reset it first, then weigh its count against the bytes left before allocating, so a
 * damaged count leaves an empty list. The stream's version decides which fields of named index
 * entries, road segments and road records are present.
 */
#include "database/da5/RecordReaders.h"

#include <climits>

#include "kernel/Serialize.h"
#include "storage/flash/FileRead.h"

namespace {

// The ninth character is set on every read, so a field that uses all eight bytes still ends in a
// terminator.
tSerialize& ReadText8(tSerialize& stream, tText8& text) {
  stream.ReadBytes(text.Text, 8);
  text.Text[8] = 0;
  return stream;
}

// Seeks to base + 4 + size x n, refusing a sum outside the 32-bit offsets.
bool SeekEntry(tFileRead& stream, int32_t base, int32_t n, int32_t size) {
  // The product is formed in 64 bits, so a large n cannot wrap into a plausible offset. With base
  // 1000, size 24 and n 2 the entry starts at 1000 + 4 + 48 = 1052.
  const int64_t at = static_cast<int64_t>(base) + 4 + static_cast<int64_t>(size) * n;
  if (n < 0 || at < 0 || at > INT32_MAX) return false;
  stream.Seek(static_cast<int32_t>(at));
  return true;
}

}  // namespace

tRegionTile* tRegionTileArray::operator[](int32_t n) const {
  if (!DA5_ASSERT(n >= 0 && n < Count && !Tiles.IsEmpty())) return nullptr;
  return Tiles.At(n);
}

bool tDA5NameRecord::operator==(const tDA5NameRecord& other) const {
  for (int i = 0; i < 4; ++i)
    if (!Names[i].Equals(other.Names[i])) return false;
  return true;
}

tSerialize& ReadTileHeader(tSerialize& stream, tTileHeader& header) {
  // The compact reader works on 32 bits while First holds 16, so the value passes through a local
  // and keeps its low 16 bits.
  int32_t first = header.First;
  stream.ReadCompactInt32(first).ReadCompactInt32(header.Second).ReadCompactInt32(header.Third);
  header.First = static_cast<int16_t>(first);
  return stream;
}

tSerialize& ReadRegionTileArray(tSerialize& stream, tRegionTileArray& tiles) {
  int32_t count = 0;
  stream.ReadCompactInt32(count);
  // Count goes to 0 before anything can fail and is set again only once the tiles exist, so the
  // index operator's bounds match the allocation on every early return.
  tiles.Count = 0;
  tiles.Tiles.Clear();
  const auto kept = static_cast<int16_t>(count);
  // A tile is three compact numbers of at least one byte each, hence the least size of 3.
  if (kept <= 0 || !CountFits(stream, kept, 3) || !tiles.Tiles.Create(kept)) return stream;
  tiles.Count = kept;
  for (int32_t i = 0; i < kept; ++i) {
    tRegionTile& tile = tiles.Tiles[i];
    int32_t first = 0;
    stream.ReadCompactInt32(first).ReadCompactInt32(tile.Second).ReadCompactInt32(tile.Third);
    tile.First = static_cast<int16_t>(first);
  }
  return stream;
}

tSerialize& ReadRegionRecord(tSerialize& stream, tRegionRecord& record) {
  ReadInt64Pair(stream, record.Corner1);
  ReadInt64Pair(stream, record.Corner2);
  stream.ReadInt16(record.First).ReadInt16(record.Second);
  int32_t count = 0;
  stream.ReadCompactInt32(count);
  record.Pairs.Release();
  if (count <= 0) return stream;
  if (CountFits(stream, count, 2) && record.Pairs.Allocate(count)) {
    for (int32_t i = 0; i < count; ++i) ReadCompactPair(stream, record.Pairs.Elements[i]);
    return stream;
  }
  // The pairs are consumed so that what follows stays in place; a count
  // beyond the stream ends where the stream does.
  tCompactPair dropped;
  // Each pass must consume something or the loop ends, so the stream and not the count limits the
  // work: with 10 bytes left, a count of a billion stops within eleven passes.
  for (int32_t i = 0; i < count; ++i) {
    const int64_t before = stream.BytesLeft();
    ReadCompactPair(stream, dropped);
    if (before == 0 || stream.BytesLeft() == before) break;  // nothing more to consume
  }
  return stream;
}

tSerialize& ReadDA5NameRecord(tSerialize& stream, tDA5NameRecord& record) {
  for (tString& name : record.Names) ReadChartString(stream, name);
  return Read24Bit(stream, record.Value);
}

tSerialize& Read24BitPair(tSerialize& stream, t24BitPair& pair) {
  Read24Bit(stream, pair.First);
  return Read24Bit(stream, pair.Second);
}

tSerialize& ReadNamedIndexEntry(tSerialize& stream, tNamedIndexEntry& entry) {
  stream.ReadUInt16(entry.FeatureDefinition).ReadUInt32(entry.Offset);
  // Older versions store no name here, and entry.Name then keeps what it held before the call.
  if (stream.Version >= 8) ReadChartString(stream, entry.Name);
  return stream;
}

tSerialize& ReadStreetIndexEntry(tSerialize& stream, int32_t& offset) { return stream.ReadInt32(offset); }

tSerialize& ReadExitIndexEntry(tSerialize& stream, tExitIndexEntry& entry) {
  return stream.ReadUInt32(entry.Offset).ReadUInt16(entry.Value).ReadUInt16(entry.FeatureDefinition);
}

tSerialize& ReadAddressTableEntry(tFileRead& stream, int32_t offset, tString& text) {
  stream.Seek(offset);
  return ReadChartString(stream, text);
}

tSerialize& ReadAddressPairEntry(tFileRead& stream, int32_t base, int32_t n, tAddressPairEntry& entry) {
  // Two texts of 8 bytes, each with a 4-byte offset, make 24. A refused seek leaves both the entry
  // and the stream position as they were.
  if (!SeekEntry(stream, base, n, 24)) return stream;
  ReadText8(stream, entry.FirstText).ReadUInt32(entry.FirstOffset);
  return ReadText8(stream, entry.SecondText).ReadUInt32(entry.SecondOffset);
}

tSerialize& ReadAddressSingleEntry(tFileRead& stream, int32_t base, int32_t n, tAddressSingleEntry& entry) {
  // 8 bytes of text and two 4-byte offsets make 16.
  if (!SeekEntry(stream, base, n, 16)) return stream;
  return ReadText8(stream, entry.Text).ReadUInt32(entry.Offset).ReadUInt32(entry.TableOffset);
}

tSerialize& ReadAddressDetailEntry(tFileRead& stream, int32_t base, int32_t n, tAddressDetailEntry& entry) {
  // Three groups of text and offset (12 bytes each) and two closing 4-byte words make 44.
  if (!SeekEntry(stream, base, n, 44)) return stream;
  for (int i = 0; i < 3; ++i) ReadText8(stream, entry.Texts[i]).ReadUInt32(entry.Offsets[i]);
  return stream.ReadUInt32(entry.Flags).ReadUInt32(entry.TableOffset);
}

tSerialize& ReadRoadSegment(tSerialize& stream, tRoadSegment& segment) {
  int32_t a = segment.A;
  stream.ReadCompactInt32(a).ReadCompactInt32(segment.B);
  segment.A = static_cast<int16_t>(a);
  if (stream.Version >= 8) {
    int32_t x = 0;
    stream.ReadInt32(x);
    // A -1 announces two separate values; anything else is one value for both. So 7 gives C = D =
    // 7, while -1, 3, 9 gives C = 3 and D = 9.
    if (x == -1) {
      stream.ReadInt32(segment.C).ReadInt32(segment.D);
    } else {
      segment.C = segment.D = x;
    }
  } else {
    int32_t dropped = 0;
    // The older form has one compact number here; it is read only to bring the stream to the next
    // segment.
    stream.ReadCompactInt32(dropped);
    segment.C = segment.D = -1;
  }
  return stream;
}

tSerialize& ReadRoadRecord(tSerialize& stream, tRoadRecord& record) {
  ReadChartString(stream, record.Name);
  if (stream.Version >= 8) {
    // These fields are absent from version 8 on, so they are reset to keep a reused record from
    // showing the previous road's values.
    record.SecondName.Clear();
    record.Byte = 0;
  } else {
    ReadChartString(stream, record.SecondName);
    stream.ReadUInt8(record.Byte);
  }
  int32_t count = 0;
  stream.ReadCompactInt32(count);
  record.SegmentCount = 0;
  record.Segments.Clear();
  const auto kept = static_cast<int16_t>(count);
  // The least size of 3 holds for both forms: older segments are three compact numbers, newer ones
  // two and at least one 4-byte value.
  if (kept <= 0 || !CountFits(stream, kept, 3) || !record.Segments.Create(kept)) return stream;
  record.SegmentCount = kept;
  for (int32_t i = 0; i < kept; ++i) ReadRoadSegment(stream, record.Segments[i]);
  return stream;
}

tSerialize& ReadBackgroundFileHeader(tSerialize& stream, tBackgroundFileHeader& header) {
  stream.ReadUInt32(header.Value);
  ReadChartString(stream, header.First);
  return ReadChartString(stream, header.Second);
}

bool AllocateRecordEntries(tRef<tRecordEntry>& handle, int32_t n) { return handle.Create(n); }
