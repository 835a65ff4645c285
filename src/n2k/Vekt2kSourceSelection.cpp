#include "n2k/Vekt2kSourceSelection.h"

#include <atomic>

#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"

namespace {
std::atomic<int32_t> Event16Count{0};
}  // namespace

bool tVekt2kSourceSelection::GetEntry(int32_t n, tSourceSelectionEntry& entry) const {
  if (n < 0 || n >= kSourceSelectionEntries) return false;
  tVekt2kHost& host = GetVekt2kHost();
  host.Lock.Enter();
  entry = entries_[n];
  host.Lock.Leave();
  return true;
}

void tVekt2kSourceSelection::SetEntry(int32_t n, const tSourceSelectionEntry& entry) {
  if (n < 0 || n >= kSourceSelectionEntries) return;
  tVekt2kHost& host = GetVekt2kHost();
  host.Lock.Enter();
  entries_[n] = entry;
  host.Lock.Leave();
}

tVekt2kSourceSelection* GetNmea2000SourceSelection() {
  static tVekt2kSourceSelection* selection = new tVekt2kSourceSelection;  // lives for the whole run
  return HasNmea2000Node() ? selection : nullptr;
}

void TriggerNmea2000Event16() { Event16Count.fetch_add(1); }

int32_t Nmea2000Event16Count() { return Event16Count.load(); }
