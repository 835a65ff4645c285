#pragma once
// The current reading of a data item (tDataValue) and the readings of one
// source (tDataValueList). Readings stay in the internal unit of their unit
// class until ConvertToDisplayUnits turns a copy into display units.
//
// A list has no lock of its own: its owner's lock guards it (the NMEA 2000
// node's lock, the event generator's lock). Caption handles are counted
// under the kernel lock.

#include <cstdint>
#include <utility>

#include "kernel/Ref.h"
#include "kernel/String.h"
#include "storage/values/DataIdent.h"

class tDataValue {
public:
  tDataValue() = default;
  tDataValue(const tDataIdent& ident, bool valid, double value);

  bool IsValid() const { return (Ident.Flags & kDataValid) != 0; }
  // A reading that goes invalid keeps the last value its source gave, and
  // says so; one that never was valid (a lookup that found no source, a
  // place kept for an item nobody filled yet) holds no value at all, only a
  // number that stands for none.
  void SetValid(bool valid) {
    if (!valid && IsValid()) lastValue_ = true;
    Ident.Flags = valid ? static_cast<uint8_t>(Ident.Flags | kDataValid)
                        : static_cast<uint8_t>(Ident.Flags & ~kDataValid);
  }
  // Valid, or invalid with the last value its source gave.
  bool HasValue() const { return IsValid() || lastValue_; }
  // Stores an own caption and marks the value as carrying it.
  void SetCaption(const tString& text);

  // Captions (DataCatalogue.cpp).
  tString GetCaption(int32_t selector, bool shortForm, bool withoutInstance) const;
  tString GetFullCaption(int32_t selector) const;

  tDataIdent Ident;
  double Value = 0.0;
  uint32_t TimeStamp = 0;
  tString Caption;

private:
  bool lastValue_ = false;
};

// The one value that lookups answer when they find nothing; never changed.
const tDataValue& EmptyDataValue();

class tDataRowArray;

// Makes room for one more element after the count held: a full array grows
// to count + count / 2 + 1 elements, the held ones moved over. False, with
// the array unchanged, when there is no memory.
template <class T>
bool MakeRoomForOne(tRef<T>& items, int32_t count, int32_t& capacity) {
  if (count < capacity) return true;
  const int32_t grownCapacity = count + count / 2 + 1;
  tRef<T> grown;
  if (!grown.Create(grownCapacity)) return false;
  for (int32_t i = 0; i < count; ++i) grown[i] = std::move(items[i]);
  items = std::move(grown);
  capacity = grownCapacity;
  return true;
}

class tDataValueList {
public:
  // Readings not refreshed for longer than this leave the list.
  static constexpr uint32_t kAgeLimitMs = 10000;

  // Index of the first reading that the wanted identity matches.
  bool IndexOf(const tDataIdent& wanted, int32_t& index) const;
  // The first match, or the shared empty value.
  const tDataValue& Get(const tDataIdent& wanted) const;
  // The first match with its time stamp set to now, or the shared empty
  // value (which is never stamped).
  const tDataValue& Find(const tDataIdent& wanted);
  // The stored reading itself, for owners that change its caption; null when
  // nothing matches. Stamps it like Find.
  tDataValue* FindStored(const tDataIdent& wanted);
  // Appends a copy stamped now; type 163 is ignored. False when no memory.
  bool Add(const tDataValue& value);
  // Stores a new reading: a match takes its instance, modifier and
  // validity, and its value when valid (an invalid one keeps the last value
  // given); an unknown identity is added when valid, else dropped.
  void Update(const tDataValue& value);
  void RemoveAt(int32_t index);
  // Drops every reading older than the age limit unless it never ages.
  void Age();
  // Appends {device, reading identity} for every reading.
  void CollectSourceIdents(const tDeviceIdent& device, tDataRowArray& rows) const;

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  const tDataValue& At(int32_t index) const { return readings_[index]; }
  tDataValue& At(int32_t index) { return readings_[index]; }

private:
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  tRef<tDataValue> readings_;
};
