#include "n2k/Vekt2kTask.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "kernel/Event.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kStack.h"
#include "platform/Clock.h"
#include "platform/ReadyWait.h"
#include "platform/Thread.h"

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

// On a transport whose socket tells when a frame arrives the node keeps its
// own pace (the event generator then sleeps through the ticks): it steps
// once per 5 ms of its own clock, and while its stack holds nothing to do
// it runs those steps back to back when something is due instead of waking
// for each: a frame arriving (at the step that reads the bus), a request
// from another thread, the calculated data, the alarm checks or a periodic
// send. A batch that sent frames is followed by two rounds of the stack's
// own step (12 steps) on every tick, so that what its sending set going
// runs on time; answers from the bus need no more, since a frame arriving
// wakes the node for the step that reads it. A longer window costs a wake
// per tick whenever the unit sends now and then (its address claims).
constexpr uint32_t kTickMs = 5;
constexpr uint32_t kStepsAfterSending = 12;
std::atomic<bool> OwnPace{false};
std::atomic<int32_t> PaceThread{0};  // the task's thread id once on its own pace
tReadyWait& Waker() {
  static tReadyWait* waker = new tReadyWait;  // lives for the whole run
  return *waker;
}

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
  return Nmea2000StartAllowed() && Bus.load(std::memory_order_acquire) != kBusNone &&
         !OwnPace.load(std::memory_order_acquire);
}

void WakeNmea2000Task() {
  if (OwnPace.load(std::memory_order_acquire)) Waker().Wake();
}

bool Nmea2000WorkHandedOver() {
  return OwnPace.load(std::memory_order_acquire) &&
         PaceThread.load(std::memory_order_relaxed) != CurrentThreadId() && HasNmea2000Node() &&
         ActiveN2kStack().HasPendingWork();
}

namespace {

// The node's own pace (see above); never returns. It stops at the shutdown:
// a sleep lasts no longer than the calculated data's period (52 steps), so
// the flag is seen within that.
[[noreturn]] void RunOwnPace(tVekt2kHost& host, int socket) {
  PaceThread.store(CurrentThreadId(), std::memory_order_relaxed);
  uint32_t last = MonotonicMilliseconds();  // the time of the last step run
  bool frameWaiting = false;                // readable, not yet read by a bus check
  uint32_t everyStep = kStepsAfterSending;  // steps left to run on every tick
  for (;;) {
    if (IsShuttingDown()) StopTaskForShutdown();
    int32_t sleepMs = 0;
    bool quiet = false;
    {
      tNmea2000HostScope lock;
      tVekt2k* node = GetNmea2000Node();
      quiet =
          everyStep == 0 && node != nullptr && !node->WantsEveryStep() && !ActiveN2kStack().HasPendingWork();
      int64_t steps = 1;
      if (quiet && frameWaiting) {
        steps = node->StepsUntil(tVekt2k::kBusCheck);
      } else if (quiet) {
        steps = std::min(node->StepsUntil(tVekt2k::kCalculatedData), node->StepsUntil(tVekt2k::kAlarmChecks));
        const int32_t send = ActiveN2kStack().MsUntilPeriodicSend(CanGetTimeMs());
        if (send >= 0) steps = std::min<int64_t>(steps, send / int64_t(kTickMs) + 1);
      }
      const int64_t due = int64_t(last) + steps * kTickMs - int64_t(MonotonicMilliseconds());
      sleepMs = int32_t(std::clamp<int64_t>(due, 0, int64_t(kLongestCatchUp) * kTickMs));
    }
    if (sleepMs > 0) {
      // While steps run on every tick the bus check reads what came.
      const tReadyWait::tWoken woken = Waker().Wait(quiet && !frameWaiting ? socket : -1, sleepMs);
      if (woken == tReadyWait::tWoken::Readable) frameWaiting = true;
      if (woken == tReadyWait::tWoken::Closed) frameWaiting = true, socket = -1;
      if (IsShuttingDown()) StopTaskForShutdown();
    }
    const uint32_t now = MonotonicMilliseconds();
    uint32_t steps = (now - last) / kTickMs;
    if (steps > kLongestCatchUp) {
      last = now - kLongestCatchUp * kTickMs;
      steps = kLongestCatchUp;
    }
    if (steps == 0) continue;
    last += steps * kTickMs;
    {
      tNmea2000HostScope lock;
      tVekt2k* node = GetNmea2000Node();
      tCanTransport& transport = ActiveN2kStack().Transport();
      const uint32_t sent = transport.TransmittedFrames();
      if (node != nullptr && uint32_t(node->StepsUntil(tVekt2k::kBusCheck)) <= steps) frameWaiting = false;
      for (uint32_t i = 0; i < steps; ++i) host.Step();
      everyStep =
          transport.TransmittedFrames() != sent ? kStepsAfterSending : everyStep - std::min(everyStep, steps);
    }
    if (tVekt2k* node = GetNmea2000Node()) {
      node->AfterSteps();
      node->CommitSettings();
    }
  }
}

}  // namespace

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
        tNmea2000HostScope lock;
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
    int socket = -1;
    {
      tNmea2000HostScope lock;
      host.Start();
      CanBusOnOff(0, true);
      Bus.store(TransportWorks() ? kBusConnected : kBusNone, std::memory_order_release);
      socket = ActiveN2kStack().Transport().ReceiveHandle();
    }
    if (Bus.load(std::memory_order_relaxed) == kBusConnected && socket >= 0 && Waker().IsOpen()) {
      PaceThread.store(CurrentThreadId(), std::memory_order_relaxed);
      OwnPace.store(true, std::memory_order_release);
      RunOwnPace(host, socket);
    }
  }
}
