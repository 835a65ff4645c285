#include "n2k/Vekt2kTask.h"

#include <atomic>
#include <cstdint>

#include "kernel/Event.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/stack/N2kApi.h"

tEvent Nmea2000TickEvent;

namespace {
std::atomic<uint8_t> StartAllowed{0};
// Whether the started node has a working transport (a transport that fails
// at start stays failed); unknown until the node has started.
enum eBus : uint8_t { kBusUnknown, kBusConnected, kBusNone };
std::atomic<uint8_t> Bus{kBusUnknown};
std::atomic<uint32_t> TicksCounted{0};
// The count when the tick event was last set.
std::atomic<uint32_t> TicksAtWake{0};
// Without a bus the node's steps only change its own counts, so the task
// wakes for them about once a second.
constexpr uint32_t kQuietWakeTicks = 200;
// Never more steps at one wake than this (20 s of ticks): a task held up
// that long does not make up the rest.
constexpr uint32_t kLongestCatchUp = 4000;

// Under the host lock, after the bus was switched on.
bool TransportWorks() {
  CanBusStatistics statistics;
  const CanStatus status = CanGetBusStatistics(0, &statistics);
  // A transport without error counters still carries frames.
  return status == kCanOk || status == kCanNotImplemented;
}
}  // namespace

void CountNmea2000Tick(bool wake) {
  const uint32_t counted = TicksCounted.fetch_add(1, std::memory_order_acq_rel) + 1;
  if (!wake) return;
  const bool quiet = Bus.load(std::memory_order_acquire) == kBusNone;
  if (quiet && counted - TicksAtWake.load(std::memory_order_relaxed) < kQuietWakeTicks) return;
  TicksAtWake.store(counted, std::memory_order_relaxed);
  Nmea2000TickEvent.Set();
}

void AllowNmea2000Start() { StartAllowed.store(1, std::memory_order_release); }

void ResetNmea2000TaskForTest() {
  StartAllowed.store(0, std::memory_order_release);
  Bus.store(kBusUnknown, std::memory_order_release);
  TicksCounted.store(0, std::memory_order_release);
  TicksAtWake.store(0, std::memory_order_release);
}

bool Nmea2000StartAllowed() { return StartAllowed.load(std::memory_order_acquire) != 0; }

bool Nmea2000WantsEveryTick() {
  return Nmea2000StartAllowed() && Bus.load(std::memory_order_acquire) != kBusNone;
}

void Vekt2kTaskEntry(void*) {
  TaskStartedEvent.Set();
  tVekt2kHost& host = GetVekt2kHost();
  uint32_t stepped = TicksCounted.load(std::memory_order_acquire);
  for (;;) {
    Nmea2000TickEvent.WaitAndReset();
    if (IsShuttingDown()) StopTaskForShutdown();
    const uint32_t counted = TicksCounted.load(std::memory_order_acquire);
    uint32_t steps = counted - stepped;
    stepped = counted;
    if (host.IsStarted()) {
      if (Bus.load(std::memory_order_relaxed) != kBusNone || steps == 0) steps = 1;
      if (steps > kLongestCatchUp) steps = kLongestCatchUp;
      {
        tLockScope lock(host.Lock);
        for (uint32_t i = 0; i < steps; ++i) host.Step();
      }
      // A saved record 168 reaches the store file here, outside the host
      // lock, so that the pages never wait for the disk; what reads the
      // event generator comes here too.
      if (tVekt2k* node = GetNmea2000Node()) {
        node->AfterSteps();
        node->CommitSettings();
      }
      continue;
    }
    // The node needs its settings, so it starts once data storage is ready.
    if (!Nmea2000StartAllowed()) continue;
    // Putting the bus on is a call into the stack like any other: it is made
    // under the host lock too.
    tLockScope lock(host.Lock);
    host.Start();
    CanBusOnOff(0, true);
    Bus.store(TransportWorks() ? kBusConnected : kBusNone, std::memory_order_release);
  }
}
