#pragma once
// The counted arrays of the DA5 chart file: a count, then the elements. The
// target keeps the count and a counted handle to the elements; a count whose
// elements cannot be in the stream, or that the arena cannot hold, reads as
// 0 and nothing more is read.
//
// Thread ownership: a value read by one thread; copies share the elements.

#include <cstdint>

#include "database/da5/NumberReaders.h"
#include "kernel/Ref.h"
#include "kernel/String.h"

class tSerialize;

template <class T>
struct tCountedArray {
  int32_t Count = 0;
  tRef<T> Elements;

  // Element n, or null (with a traced assertion) outside the array.
  T* At(int32_t n) const {
    if (!DA5_ASSERT(n >= 0 && n < Count && !Elements.IsEmpty())) return nullptr;
    return Elements.At(n);
  }
  // Replaces the elements by n new ones (none for n = 0); false when the
  // arena has no room, with the array empty.
  bool Allocate(int32_t n) {
    Count = 0;
    Elements.Clear();
    if (n <= 0) return true;
    if (!Elements.Create(n)) return false;
    Count = n;
    return true;
  }
  void Release() {
    Count = 0;
    Elements.Clear();
  }
};

// One entry of an icon or feature-definition table: its name and one
// {offset, size} pair per symbol set.
struct tDA5TableEntry {
  tString Name;
  tCountedArray<tUInt32Pair> Pairs;
};

// An icon or feature-definition table. Offsets are relative to the position
// right after the whole table.
struct tDA5Table {
  uint8_t Byte = 0;
  tCountedArray<tDA5TableEntry> Entries;
};

tSerialize& ReadCompactInt32List(tSerialize& stream, tCountedArray<int32_t>& list);
tSerialize& ReadCompactUInt32List(tSerialize& stream, tCountedArray<uint32_t>& list);
tSerialize& ReadCompactUInt16List(tSerialize& stream, tCountedArray<uint16_t>& list);
tSerialize& ReadCompactUInt32PairList(tSerialize& stream, tCountedArray<tUInt32Pair>& list);
// The block table: compact pairs {offset, value}.
tSerialize& ReadBlockTable(tSerialize& stream, tCountedArray<tCompactPair>& table);
// Counts outside 1..32767 read as no table.
tSerialize& ReadSymbolSetPairTable(tSerialize& stream, tCountedArray<tUInt32Pair>& table);
// Counts outside 1..65535 read as no points.
tSerialize& ReadPointList(tSerialize& stream, tCountedArray<tMercatorPoint>& points);
tSerialize& ReadLayerKindList(tSerialize& stream, tCountedArray<tLayerKindEntry>& list);
// From version 12 a 32-bit word first, then a byte and a uint32 count, used
// as a signed 16-bit count (negative reads as none).
tSerialize& ReadDA5Table(tSerialize& stream, tDA5Table& table);
