#pragma once
// The node's source selection: for each kind of data (entry 2 is the
// position source) the NAME of the device the unit takes it from.
//
// LEAST VERSION until the source selection is built here: entries are
// filled by whoever knows them (the node's calculated data, a test) and
// read back; event 16 is counted, not sent. There is a selection only while
// the node runs.
//
// Guarded by the NMEA 2000 host's lock, which every call takes itself.

#include <atomic>
#include <cstdint>

#include "storage/values/DataIdent.h"

inline constexpr int32_t kSourceSelectionEntries = 34;
inline constexpr int32_t kPositionSourceEntry = 2;

struct tSourceSelectionEntry {
  tDeviceName Name;  // all ones: the display itself
  int32_t First = -1;
  int32_t Second = -1;
};

class tVekt2kSourceSelection {
public:
  // False for an index outside the table.
  bool GetEntry(int32_t n, tSourceSelectionEntry& entry) const;
  void SetEntry(int32_t n, const tSourceSelectionEntry& entry);
  // The rebuild once the GPS source becomes external: only counted, as the
  // selection is not derived from the bus yet.
  void Reset() { resets_.fetch_add(1); }
  int32_t ResetCount() const { return resets_.load(); }

private:
  tSourceSelectionEntry entries_[kSourceSelectionEntries];
  std::atomic<int32_t> resets_{0};
};

// The running node's source selection, else null.
tVekt2kSourceSelection* GetNmea2000SourceSelection();
// Network event 16 (the selected sources changed).
void TriggerNmea2000Event16();
int32_t Nmea2000Event16Count();
