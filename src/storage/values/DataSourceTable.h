#pragma once
// Data sources and their readings: tDataSourceEntry is one source (its
// identity and value list), tDataSourceTable a list of sources looked up by
// NAME with a cache of the last one found. The NMEA 2000 node keeps the
// unit's data-value store in one table; the event generator keeps its
// class-0 sources in another.
//
// No lock of its own: every operation on a table runs under its owner's
// lock (the node's, the event generator's), held while the entry found is
// used.

#include <cstdint>

#include "kernel/Ref.h"
#include "kernel/String.h"
#include "storage/values/DataIdent.h"
#include "storage/values/DataValue.h"

class tDataRowArray;

class tDataSourceEntry {
public:
  tDataSourceEntry() = default;
  explicit tDataSourceEntry(const tDeviceIdent& device) : Device(device) {}

  // A source for the wanted item, written into out; searched only when the
  // wanted item asks for any source or out names no device type yet. Depth
  // (type 33) always names the unit's own sonar and answers false.
  bool FindValue(const tDataIdent& wanted, tDeviceDataIdent& out) const;
  // Appends {this source, reading} for each matching reading.
  bool CollectIdents(const tDataIdent& wanted, tDataRowArray& rows, bool onlyValid, bool firstOnly) const;
  bool CollectValidIdents(tDataRowArray& rows, bool onlyValid) const;

  tDeviceIdent Device;
  tDataValueList Readings;
  uint32_t LastUpdate = 0;
  int32_t State = 9;  // set by the NMEA 2000 node; ageing reads 3, 4 and 8
  // Kept for the NMEA 2000 node, which alone reads them.
  int16_t NodeAddress = 255;
  int16_t NodeIndex = -1;
  uint8_t NodeBytes[3] = {};
  tString Name;
};

// The entry lookups answer when they find nothing; its list stays empty.
const tDataSourceEntry& EmptyDataSourceEntry();

class tDataSourceTable {
public:
  static constexpr int32_t kFound = 0;
  static constexpr int32_t kNoDevice = 3;  // NAME all ones, or table not active
  static constexpr int32_t kNotFound = 4;
  // Silence allowed to a network source before its state moves on.
  static constexpr uint32_t kSilenceMs = 4000;
  static constexpr uint32_t kSilenceMsInState8 = 8000;

  int32_t FindIndex(const tDeviceIdent& device, int32_t& index);
  const tDataSourceEntry& FindEntry(const tDeviceIdent& device);
  int32_t RemoveEntry(const tDeviceIdent& device);
  void RemoveAt(int32_t index);
  // Appends a copy stamped now (for a device not in the table yet). False
  // when no memory was left.
  bool UpdateEntry(const tDataSourceEntry& entry);
  void Age();

  bool FindValue(const tDataIdent& wanted, tDeviceDataIdent& out) const;
  bool CollectIdents(const tDataIdent& wanted, tDataRowArray& rows, bool onlyValid, bool firstOnly) const;
  void CollectAllIdents(tDataRowArray& rows) const;

  int32_t Count() const { return count_; }
  tDataSourceEntry& At(int32_t index) { return entries_[index]; }
  const tDataSourceEntry& At(int32_t index) const { return entries_[index]; }

  int32_t Active = 0;
  tDeviceIdent LastFound;
  uint8_t LastFoundIndex = 255;

private:
  void ForgetLastFound();

  int32_t count_ = 0;
  int32_t capacity_ = 0;
  tRef<tDataSourceEntry> entries_;
};
