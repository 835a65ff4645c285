#pragma once
// The package's small shared containers: the growable array (labels, found
// features, waypoint slots and route legs, texts, POI records), the
// resource-id array of the selected features and the eight-flag record.
//
// Values without a lock of their own: the holder's lock guards them. Copies
// of an array share its elements (a counted handle), as the lists handed
// between holders do.

#include <cstdint>

#include "kernel/ByteBlock.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"

// {count, capacity, elements}. Adding to a full array first makes room for
// n + n/2 + 1 elements; the old elements stay held until the new one is
// copied, so an element of the array itself may be added. When the arena
// has no room nothing changes and the element is not added.
template <class T>
struct tGrowableArray {
  int32_t Count = 0;
  int32_t Capacity = 0;
  tRef<T> Elements;

  // Element i, or null outside the array.
  T* At(int32_t i) const { return i >= 0 && i < Count ? Elements.At(i) : nullptr; }

  // Room for at least n elements, the present ones copied over; false (and
  // nothing changed) when the arena has no room.
  bool Reserve(int32_t n) {
    if (n <= Capacity) return true;
    tRef<T> grown;
    if (!grown.Create(n)) return false;
    for (int32_t i = 0; i < Count; ++i) grown[i] = Elements[i];
    Elements = std::move(grown);
    Capacity = n;
    return true;
  }

  bool Add(const T& element) {
    const tRef<T> held = Elements;  // element may live in it
    if (Count == Capacity && !Reserve(Count + Count / 2 + 1)) return false;
    Elements[Count] = element;
    ++Count;
    return true;
  }

  // Empties the array and lets its elements go.
  void Clear() {
    Count = 0;
    Capacity = 0;
    Elements.Clear();
  }
};

using tInt16Array = tGrowableArray<int16_t>;
using tStringArray = tGrowableArray<tString>;

// The selected features: one id, or n ids behind a count, like every array
// of the arena. False, with the handle empty, when there is no room.
struct tResourceIDArray {
  static bool Create(tRef<tResourceID>& handle, int32_t n) { return handle.Create(n); }
};

// An eight-flag settings block with its two words. Reset gives the flags
// their defaults 1, 0, 1, 0, 1, 0, 1, 0.
struct tFlagSet8 {
  static constexpr int32_t kFlagCount = 8;

  tFlagSet8() { Flags.Allocate(kFlagCount); }
  void Reset();

  int32_t Value1 = 0;
  tByteBlock Flags;
  int32_t Value2 = 0;
};
