#pragma once
// A growable array of tDeviceDataIdent rows: what the source collectors fill
// for the data pages' pick lists. Owned by its caller; no lock.

#include <cstdint>
#include <utility>

#include "kernel/Ref.h"
#include "storage/values/DataIdent.h"

class tDataRowArray {
public:
  // Appends one row; when full the capacity becomes count * 3 / 2 + 1. False
  // when no memory was left (the array is unchanged).
  bool Append(const tDeviceDataIdent& row) {
    if (count_ >= capacity_) {
      const int32_t capacity = count_ * 3 / 2 + 1;
      tRef<tDeviceDataIdent> grown;
      if (!grown.Create(capacity)) return false;
      for (int32_t i = 0; i < count_; ++i) grown[i] = rows_[i];
      rows_ = std::move(grown);
      capacity_ = capacity;
    }
    rows_[count_++] = row;
    return true;
  }
  void Clear() { count_ = 0; }
  int32_t Count() const { return count_; }
  const tDeviceDataIdent& At(int32_t i) const { return rows_[i]; }

private:
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  tRef<tDeviceDataIdent> rows_;
};
