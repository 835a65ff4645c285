#pragma once
// The container shapes of the data-storage object: growable arrays (numbers
// and handles), linked node lists and a bit set, all in counted arena blocks.
// They have no lock of their own; the data-storage lock guards them.

#include <cstdint>
#include <utility>

#include "kernel/Ref.h"

// A place looked at past the end becomes part of the array: the capacity
// grows to i + i/2 + 2, and after an ordered removal it shrinks to
// count + count/2 + 1 when count * 2 + 1 falls below it.
template <typename T>
class tGrowArray {
public:
  tGrowArray() = default;
  tGrowArray(const tGrowArray&) = delete;
  tGrowArray& operator=(const tGrowArray&) = delete;

  int32_t GetCount() const { return Count; }
  int32_t GetCapacity() const { return Capacity; }

  // Without memory for the growth the answer is a spare place outside the
  // array, so a caller never writes past the block.
  T& At(int32_t i) {
    if (i >= Count) {
      if (i >= Capacity) Reserve(i + i / 2 + 2);
      if (i >= Capacity) {
        Spare = T();
        return Spare;
      }
      Count = i + 1;
    }
    return Elements[i];
  }
  const T& operator[](int32_t i) const { return Elements[i]; }
  T& operator[](int32_t i) { return Elements[i]; }

  // The value is taken before the array grows, so an element of this array
  // stays valid while it is stored.
  T& Put(int32_t i, T value) {
    T& place = At(i);
    place = std::move(value);
    return place;
  }

  // A new block of n places (one when n is below 2) takes the places in
  // use; without memory the array stays as it was.
  bool Reserve(int32_t n) {
    if (n < 2) n = 1;
    tRef<T> block;
    if (!block.Create(n)) return false;
    const int32_t keep = Count < n ? Count : n;
    for (int32_t i = 0; i < keep; ++i) block[i] = std::move(Elements[i]);
    Elements = std::move(block);
    Capacity = n;
    Count = keep;
    return true;
  }

  void RemoveUnordered(int32_t i) {
    if (i < 0 || i >= Count) return;
    --Count;
    if (i != Count) Elements[i] = std::move(Elements[Count]);
    Elements[Count] = T();
  }

  void RemoveOrdered(int32_t i) {
    if (i < 0 || i >= Count) return;
    for (int32_t j = i; j + 1 < Count; ++j) Elements[j] = std::move(Elements[j + 1]);
    --Count;
    Elements[Count] = T();
    if (Count * 2 + 1 < Capacity) Reserve(Count + Count / 2 + 1);
  }

  // False (nothing changed) when the array could not grow.
  bool InsertOrdered(int32_t i, T value) {
    const int32_t before = Count;
    At(Count);
    if (Count == before) return false;
    for (int32_t j = Count - 1; j > i; --j) Elements[j] = std::move(Elements[j - 1]);
    Elements[i] = std::move(value);
    return true;
  }

  void Release() {
    Elements.Clear();
    Count = Capacity = 0;
  }

private:
  int32_t Count = 0;
  int32_t Capacity = 0;
  tRef<T> Elements;
  T Spare{};
};

// A doubly linked list of counted nodes. A node type carries the links Next
// and Previous (handles); Clear and Unlink break the links, so no node keeps
// another alive after it left the list.
template <typename Node>
class tNodeList {
public:
  tNodeList() = default;
  tNodeList(const tNodeList&) = delete;
  tNodeList& operator=(const tNodeList&) = delete;
  ~tNodeList() { Clear(); }

  int16_t GetCount() const { return Count; }
  const tRef<Node>& First() const { return FirstNode; }
  const tRef<Node>& Last() const { return LastNode; }
  // The node after node, or the first when node is empty.
  tRef<Node> Next(const tRef<Node>& node) const { return node ? node->Next : FirstNode; }

  // Appends when position is empty, else puts the node in front of it.
  void InsertBefore(const tRef<Node>& node, const tRef<Node>& position) {
    if (!position) {
      node->Previous = LastNode;
      if (LastNode)
        LastNode->Next = node;
      else
        FirstNode = node;
      LastNode = node;
    } else {
      tRef<Node> before = position->Previous;
      node->Next = position;
      node->Previous = before;
      if (before)
        before->Next = node;
      else
        FirstNode = node;
      position->Previous = node;
    }
    ++Count;
  }

  void Unlink(const tRef<Node>& node) {
    tRef<Node> keep = node;  // the list's own handles may be the only ones
    tRef<Node> before = keep->Previous;
    tRef<Node> after = keep->Next;
    if (before)
      before->Next = after;
    else
      FirstNode = after;
    if (after)
      after->Previous = before;
    else
      LastNode = before;
    keep->Next.Clear();
    keep->Previous.Clear();
    --Count;
  }

  void Clear() {
    while (LastNode) {
      LastNode->Next.Clear();
      tRef<Node> before = LastNode->Previous;
      LastNode->Previous.Clear();
      LastNode = before;
    }
    FirstNode.Clear();
    Count = 0;
  }

private:
  int16_t Count = 0;
  tRef<Node> FirstNode;
  tRef<Node> LastNode;
};

class tBitSet {
public:
  // Without memory the set has no bits.
  explicit tBitSet(int32_t bits) : BitCount(bits < 0 ? 0 : bits), WordCount((BitCount + 31) / 32) {
    if (!Words.Create(WordCount > 0 ? WordCount : 1)) BitCount = WordCount = 0;
  }
  void Set(int32_t i) {
    if (i >= 0 && i < BitCount) Words[i / 32] |= 1u << (i % 32);
  }
  bool Test(int32_t i) const { return i >= 0 && i < BitCount && ((Words[i / 32] >> (i % 32)) & 1u); }
  int32_t FindFirstClearBit() const {
    for (int32_t w = 0; w < WordCount; ++w) {
      if (Words[w] == 0xFFFFFFFFu) continue;
      for (int32_t b = 0; b < 32; ++b) {
        const int32_t i = w * 32 + b;
        if (i >= BitCount) return BitCount;
        if (!Test(i)) return i;
      }
    }
    return BitCount;
  }

private:
  int32_t BitCount;
  int32_t WordCount;
  tRef<uint32_t> Words;
};
