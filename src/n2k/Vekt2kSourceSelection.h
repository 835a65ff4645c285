#pragma once
// The NMEA 2000 node's source-selection object: which device on the bus
// feeds each data kind.
//
// LEAST VERSION: what the GPS-source setting calls until the node's source
// selection is built here. There is one object for the run; Reset (the
// rebuild once the GPS source becomes external) only counts its calls, as
// no source table is kept yet. Any task; the count is atomic.

#include <atomic>
#include <cstdint>

class tVekt2kSourceSelection {
public:
  void Reset() { resets_.fetch_add(1); }
  int32_t ResetCount() const { return resets_.load(); }

private:
  std::atomic<int32_t> resets_{0};
};

// The node's source-selection object; there while the program runs.
tVekt2kSourceSelection* GetNmea2000SourceSelection();
