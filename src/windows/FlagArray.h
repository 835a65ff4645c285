#pragma once
// tFlagArray: one byte per tree item id, growing as ids are set. The tree
// pages keep in it the expanded state the user last gave each item, so a
// rebuilt tree opens the same groups. Owned by its page; no lock.

#include <cstddef>
#include <cstdint>
#include <vector>

class tFlagArray {
public:
  // Sets byte n, growing the array to reach it; a negative n is ignored.
  void Set(int32_t n, uint8_t value) {
    if (n < 0) return;
    if (size_t(n) >= bytes_.capacity()) bytes_.reserve(size_t(n) * 3 / 2 + 2);
    if (size_t(n) >= bytes_.size()) bytes_.resize(size_t(n) + 1, 0);
    bytes_[size_t(n)] = value;
  }
  uint8_t Get(int32_t n) const { return n >= 0 && n < int32_t(bytes_.size()) ? bytes_[size_t(n)] : 0; }
  int32_t Count() const { return int32_t(bytes_.size()); }

private:
  std::vector<uint8_t> bytes_;
};
