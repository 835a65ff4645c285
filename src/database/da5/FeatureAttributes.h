#pragma once
// The base of the chart feature attribute records and their two-level read.
//
// A feature definition's attribute object is read once with two 32-bit
// words in front: the first becomes its flags word, the second tells its
// Read which fields the definition's own record carries; it is then marked
// read (bit 31). Each feature record is read into a copy of that object:
// the copy carries the definition's flags word, so the definition decides
// which fields every feature of it carries. Copies share their arrays and
// buffers with the definition; a Read never writes into an array it did not
// allocate itself, so the definition's arrays stay as they were read.
//
// Thread ownership: a definition's object is read once under the library
// lock held exclusively and then only copied; each copy belongs to the
// thread that reads a feature into it.

#include <cstdint>

#include "database/da5/CountedArrays.h"

class tSerialize;

class tFeatureAttributes {
public:
  static constexpr int32_t kReadBit = static_cast<int32_t>(0x80000000u);
  // Added to icon numbers read into an object that is already read: they
  // name the current library's icons, not the definition owner's.
  static constexpr int32_t kDefaultIconSetBit = 0x8000;

  tFeatureAttributes() = default;
  tFeatureAttributes(const tFeatureAttributes&) = default;
  tFeatureAttributes& operator=(const tFeatureAttributes&) = default;
  virtual ~tFeatureAttributes() = default;

  // Reads the fields whose bits are set in flags, in the class's order.
  virtual void Read(tSerialize& stream, int32_t flags) = 0;

  bool IsRead() const { return (Flags & kReadBit) != 0; }

  int32_t Flags = 0;
};

// The two-level read: an object already read gets Read(its flags word);
// otherwise two int32 words A and B come first, A becomes the flags word,
// Read(B) runs and bit 31 is set.
tSerialize& ReadFeatureAttributes(tSerialize& stream, tFeatureAttributes& object);

// A compact count of nested attribute objects, each read with the two-level
// read into a fresh array (each new object reads its own two words, so at
// least 8 bytes each).
template <class T>
tSerialize& ReadNestedAttributes(tSerialize& stream, tCountedArray<T>& list, int32_t count) {
  list.Release();
  if (count <= 0 || !CountFits(stream, count, 8) || !list.Allocate(count)) return stream;
  for (int32_t i = 0; i < count; ++i) ReadFeatureAttributes(stream, list.Elements[i]);
  return stream;
}
