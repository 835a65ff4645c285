/*
 * Reads arrays stored as a count followed by their elements. The public readers differ in how the
 * count is stored, in the least byte size of an element and in the function that reads one; a
 * shared template does the checks, the allocation and the loop. The least size ties the allocation
 * to what the stream can supply, so it must not exceed the smallest encoding of an element, or
 * valid lists would read as empty.
 */
#include "database/da5/CountedArrays.h"

#include <climits>

#include "kernel/Serialize.h"

namespace {

// The count is taken only when its elements fit in the stream and the arena;
// otherwise the list is empty and nothing more is read.
template <class T, class tReadOne>
tSerialize& ReadCounted(tSerialize& stream, tCountedArray<T>& list, int64_t count, int64_t leastSize,
                        tReadOne readOne) {
  // Emptied before the checks, so a refused count leaves no elements from an earlier read.
  list.Release();
  if (count <= 0 || count > INT32_MAX || !CountFits(stream, count, leastSize)) return stream;
  if (!list.Allocate(static_cast<int32_t>(count))) return stream;
  for (int32_t i = 0; i < list.Count; ++i) readOne(stream, *list.Elements.At(i));
  return stream;
}

int32_t ReadCompactCount(tSerialize& stream) {
  int32_t count = 0;
  stream.ReadCompactInt32(count);
  return count;
}

}  // namespace

tSerialize& ReadCompactInt32List(tSerialize& stream, tCountedArray<int32_t>& list) {
  return ReadCounted(stream, list, ReadCompactCount(stream), 1,
                     [](tSerialize& s, int32_t& v) { s.ReadCompactInt32(v); });
}

tSerialize& ReadCompactUInt32List(tSerialize& stream, tCountedArray<uint32_t>& list) {
  // Only the count is compact here; the elements are plain 32-bit words, so 3 of them need 12
  // bytes.
  return ReadCounted(stream, list, ReadCompactCount(stream), 4,
                     [](tSerialize& s, uint32_t& v) { s.ReadUInt32(v); });
}

tSerialize& ReadCompactUInt16List(tSerialize& stream, tCountedArray<uint16_t>& list) {
  return ReadCounted(stream, list, ReadCompactCount(stream), 2,
                     [](tSerialize& s, uint16_t& v) { s.ReadUInt16(v); });
}

tSerialize& ReadCompactUInt32PairList(tSerialize& stream, tCountedArray<tUInt32Pair>& list) {
  return ReadCounted(stream, list, ReadCompactCount(stream), 8,
                     [](tSerialize& s, tUInt32Pair& v) { ReadUInt32Pair(s, v); });
}

tSerialize& ReadBlockTable(tSerialize& stream, tCountedArray<tCompactPair>& table) {
  // A pair is two compact numbers of at least one byte each, hence 2.
  return ReadCounted(stream, table, ReadCompactCount(stream), 2,
                     [](tSerialize& s, tCompactPair& v) { ReadCompactPair(s, v); });
}

tSerialize& ReadSymbolSetPairTable(tSerialize& stream, tCountedArray<tUInt32Pair>& table) {
  const int32_t count = ReadCompactCount(stream);
  // The range test below can return before ReadCounted runs, so the table has to be emptied here
  // as well.
  table.Release();
  if (count < 1 || count > 32767) return stream;
  return ReadCounted(stream, table, count, 8, [](tSerialize& s, tUInt32Pair& v) { ReadUInt32Pair(s, v); });
}

tSerialize& ReadPointList(tSerialize& stream, tCountedArray<tMercatorPoint>& points) {
  const int32_t count = ReadCompactCount(stream);
  points.Release();
  if (count < 1 || count > 65535) return stream;
  return ReadCounted(stream, points, count, 8, [](tSerialize& s, tMercatorPoint& p) { ReadInt64Pair(s, p); });
}

tSerialize& ReadLayerKindList(tSerialize& stream, tCountedArray<tLayerKindEntry>& list) {
  return ReadCounted(stream, list, ReadCompactCount(stream), 3,
                     [](tSerialize& s, tLayerKindEntry& v) { ReadLayerKindEntry(s, v); });
}

tSerialize& ReadDA5Table(tSerialize& stream, tDA5Table& table) {
  if (stream.Version >= 12) {
    int32_t discarded = 0;
    // The word is read only to bring the stream to the byte and the count behind it.
    stream.ReadInt32(discarded);
  }
  uint32_t count = 0;
  stream.ReadUInt8(table.Byte).ReadUInt32(count);
  // An entry is at least a one-byte name and a 32-bit count.
  return ReadCounted(stream, table.Entries, static_cast<int16_t>(count), 5,
                     [](tSerialize& s, tDA5TableEntry& e) {
                       ReadChartString(s, e.Name);
                       uint32_t pairs = 0;
                       s.ReadUInt32(pairs);
                       // The low 16 bits alone decide: 0x10002 gives 2 pairs, while 0xFFFF becomes
                       // -1 and leaves the list empty.
                       ReadCounted(s, e.Pairs, static_cast<int16_t>(pairs), 8,
                                   [](tSerialize& r, tUInt32Pair& v) { ReadUInt32Pair(r, v); });
                     });
}
