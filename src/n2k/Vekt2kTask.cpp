#include "n2k/Vekt2kTask.h"

#include <atomic>
#include <cstdint>

#include "kernel/Event.h"
#include "kernel/Task.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/stack/N2kApi.h"

tEvent Nmea2000TickEvent;

namespace {
std::atomic<uint8_t> StartAllowed{0};
}  // namespace

void AllowNmea2000Start() { StartAllowed.store(1, std::memory_order_release); }

bool Nmea2000StartAllowed() { return StartAllowed.load(std::memory_order_acquire) != 0; }

void Vekt2kTaskEntry(void*) {
  TaskStartedEvent.Set();
  tVekt2kHost& host = GetVekt2kHost();
  for (;;) {
    // One step per tick; ticks that came while a step ran are not made up.
    Nmea2000TickEvent.WaitAndReset();
    if (host.IsStarted()) {
      {
        tLockScope lock(host.Lock);
        host.Step();
      }
      // A saved record 168 reaches the store file here, outside the host
      // lock, so that the pages never wait for the disk.
      if (tVekt2k* node = GetNmea2000Node()) node->CommitSettings();
      continue;
    }
    // The node needs its settings, so it starts once data storage is ready.
    if (!Nmea2000StartAllowed()) continue;
    // Putting the bus on is a call into the stack like any other: it is made
    // under the host lock too.
    tLockScope lock(host.Lock);
    host.Start();
    CanBusOnOff(0, true);
  }
}
