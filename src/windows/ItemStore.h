#pragma once
// The least version of the list controls' item store, for the switch box:
// item records in one growing array, with the store's operations the switch
// box calls. The list box's own store replaces it.
//
// Thread ownership: owned by one control, driven under its window's lock.

#include <cstdint>
#include <vector>

#include "kernel/String.h"

struct tListItem {
  tString Text;
  tString SecondText;
  uint8_t Enabled = 1;
  int32_t ImageSet = 0;
  int32_t ImageNumber = 20000;
};

class tItemStore {
public:
  void Add(const tListItem& item) { items_.push_back(item); }
  void Clear() { items_.clear(); }
  int32_t Count() const { return int32_t(items_.size()); }
  // Null outside the store.
  const tListItem* At(int32_t index) const {
    return index >= 0 && index < Count() ? &items_[size_t(index)] : nullptr;
  }

private:
  std::vector<tListItem> items_;
};
