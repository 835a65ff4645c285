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

  int32_t GetCount() const { return count_; }
  int32_t GetCapacity() const { return capacity_; }

  // Without memory for the growth the answer is a spare place outside the
  // array, so a caller never writes past the block.
  T& At(int32_t i) {
    if (i >= count_) {
      if (i >= capacity_) Reserve(i + i / 2 + 2);
      if (i >= capacity_) {
        spare_ = T();
        return spare_;
      }
      count_ = i + 1;
    }
    return elements_[i];
  }
  const T& operator[](int32_t i) const { return elements_[i]; }
  T& operator[](int32_t i) { return elements_[i]; }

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
    const int32_t keep = count_ < n ? count_ : n;
    for (int32_t i = 0; i < keep; ++i) block[i] = std::move(elements_[i]);
    elements_ = std::move(block);
    capacity_ = n;
    count_ = keep;
    return true;
  }

  void RemoveUnordered(int32_t i) {
    if (i < 0 || i >= count_) return;
    --count_;
    if (i != count_) elements_[i] = std::move(elements_[count_]);
    elements_[count_] = T();
  }

  void RemoveOrdered(int32_t i) {
    if (i < 0 || i >= count_) return;
    for (int32_t j = i; j + 1 < count_; ++j) elements_[j] = std::move(elements_[j + 1]);
    --count_;
    elements_[count_] = T();
    if (count_ * 2 + 1 < capacity_) Reserve(count_ + count_ / 2 + 1);
  }

  // False (nothing changed) when the array could not grow.
  bool InsertOrdered(int32_t i, T value) {
    const int32_t before = count_;
    At(count_);
    if (count_ == before) return false;
    for (int32_t j = count_ - 1; j > i; --j) elements_[j] = std::move(elements_[j - 1]);
    elements_[i] = std::move(value);
    return true;
  }

  void Release() {
    elements_.Clear();
    count_ = capacity_ = 0;
  }

private:
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  tRef<T> elements_;
  T spare_{};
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

  int16_t GetCount() const { return count_; }
  const tRef<Node>& First() const { return firstNode_; }
  const tRef<Node>& Last() const { return lastNode_; }
  // The node after node, or the first when node is empty.
  tRef<Node> Next(const tRef<Node>& node) const { return node ? node->Next : firstNode_; }

  // Appends when position is empty, else puts the node in front of it.
  void InsertBefore(const tRef<Node>& node, const tRef<Node>& position) {
    if (!position) {
      node->Previous = lastNode_;
      if (lastNode_)
        lastNode_->Next = node;
      else
        firstNode_ = node;
      lastNode_ = node;
    } else {
      tRef<Node> before = position->Previous;
      node->Next = position;
      node->Previous = before;
      if (before)
        before->Next = node;
      else
        firstNode_ = node;
      position->Previous = node;
    }
    ++count_;
  }

  void Unlink(const tRef<Node>& node) {
    tRef<Node> keep = node;  // the list's own handles may be the only ones
    tRef<Node> before = keep->Previous;
    tRef<Node> after = keep->Next;
    if (before)
      before->Next = after;
    else
      firstNode_ = after;
    if (after)
      after->Previous = before;
    else
      lastNode_ = before;
    keep->Next.Clear();
    keep->Previous.Clear();
    --count_;
  }

  void Clear() {
    while (lastNode_) {
      lastNode_->Next.Clear();
      tRef<Node> before = lastNode_->Previous;
      lastNode_->Previous.Clear();
      lastNode_ = before;
    }
    firstNode_.Clear();
    count_ = 0;
  }

private:
  int16_t count_ = 0;
  tRef<Node> firstNode_;
  tRef<Node> lastNode_;
};

class tBitSet {
public:
  // Without memory the set has no bits.
  explicit tBitSet(int32_t bits) : bitCount_(bits < 0 ? 0 : bits), wordCount_((bitCount_ + 31) / 32) {
    if (!words_.Create(wordCount_ > 0 ? wordCount_ : 1)) bitCount_ = wordCount_ = 0;
  }
  void Set(int32_t i) {
    if (i >= 0 && i < bitCount_) words_[i / 32] |= 1u << (i % 32);
  }
  bool Test(int32_t i) const { return i >= 0 && i < bitCount_ && ((words_[i / 32] >> (i % 32)) & 1u); }
  int32_t FindFirstClearBit() const {
    for (int32_t w = 0; w < wordCount_; ++w) {
      if (words_[w] == 0xFFFFFFFFu) continue;
      for (int32_t b = 0; b < 32; ++b) {
        const int32_t i = w * 32 + b;
        if (i >= bitCount_) return bitCount_;
        if (!Test(i)) return i;
      }
    }
    return bitCount_;
  }

private:
  int32_t bitCount_;
  int32_t wordCount_;
  tRef<uint32_t> words_;
};
