#include "n2k/Vekt2kHost.h"

#include "kernel/StartupFlags.h"
#include "kernel/Trace.h"
#include "n2k/Vekt2k.h"
#include "n2k/stack/N2kStack.h"
#include "platform/Clock.h"
#include "platform/Thread.h"

tVekt2kHost::tVekt2kHost() = default;

void tVekt2kHost::Enter() {
  if (!IsShuttingDown()) {
    lock_.Acquire();
    return;
  }
  // Polled until it is free: a wait that gives up must leave no trace in
  // the lock. A thread that takes it between the look and the take holds it
  // only as long as any holder does.
  const uint32_t start = MonotonicMilliseconds();
  while (lock_.Owner() != CurrentThreadId() && lock_.EntryCount() != 0) {
    if (MonotonicMilliseconds() - start >= kShutdownWaitMs) {
      if (!givenUp_.exchange(true))
        TellUser("NMEA 2000: the host lock still held %u ms into the shutdown; going on without it",
                 unsigned(kShutdownWaitMs));
      return;
    }
    SleepMilliseconds(1);
  }
  lock_.Acquire();
}

// Not ours (an enter that went on without the lock): the owner test
// leaves it alone.
void tVekt2kHost::Leave() { lock_.Release(); }

bool tVekt2kHost::HeldByCaller() const {
  return lock_.Owner() == CurrentThreadId() || givenUp_.load(std::memory_order_relaxed);
}

const tDataSourceEntry& tVekt2kHost::FindSelectedSource(const tDeviceDataIdent& wanted,
                                                        const tDataIdent& data, uint8_t& instance) {
  // Before the start the wanted instance is left as it was: the lookup's
  // caller then answers from the unit's own values.
  if (!IsStarted()) return EmptyDataSourceEntry();
  tVekt2k* node = GetNmea2000Node();
  if (node == nullptr) {
    // A test's table without a node: the first source with a valid reading.
    tDataIdent any = data;
    any.Instance = 255;
    any.Flags |= kDataAnySource | kDataWildcard;
    tDeviceDataIdent found = wanted;
    if (!unstarted_.FindValue(any, found)) return EmptyDataSourceEntry();
    instance = found.Data.Instance;
    return unstarted_.FindEntry(found.Device);
  }
  instance = 0;
  const tVekt2kSelectedSource source = node->GetDataSource(data);
  tDeviceIdent device = wanted.Device;
  device.Name = tDeviceName{source.NameLow, source.NameHigh};
  instance = source.SourceInstance;
  return node->DataSources().FindEntry(device);
}

const tDataSourceEntry& tVekt2kHost::FindSource(const tDeviceIdent& device) {
  if (!IsStarted()) return EmptyDataSourceEntry();
  return GetDataSourceTable().FindEntry(device);
}

tDataSourceTable& tVekt2kHost::GetDataSourceTable() {
  tVekt2k* node = GetNmea2000Node();
  return node != nullptr ? node->DataSources() : unstarted_;
}

void tVekt2kHost::Start() {
  tNmea2000HostScope lock;
  if (IsStarted()) return;
  EnableNmea2000Stack();
  CreateNmea2000Node();
  started_.store(1, std::memory_order_release);
  ready_.store(1, std::memory_order_release);
}

void tVekt2kHost::Step() {
  tVekt2k* node = GetNmea2000Node();
  if (node == nullptr) return;
  node->Step();
  if (ageingCountdown_-- > 0) return;
  node->DataSources().Age();
  ageingCountdown_ = kAgeingReload;
}

void tVekt2kHost::SetStartedForTest(bool started) {
  tNmea2000HostScope lock;
  unstarted_.Active = started ? 1 : 0;
  started_.store(started ? 1 : 0, std::memory_order_release);
  ready_.store(started ? 1 : 0, std::memory_order_release);
}

void tVekt2kHost::ResetForTest() {
  tNmea2000HostScope lock;
  DeleteNmea2000NodeForTest();
  tN2kStack::ResetProcessForTest();
  while (unstarted_.Count() > 0) unstarted_.RemoveAt(unstarted_.Count() - 1);
  unstarted_.Active = 0;
  started_.store(0, std::memory_order_release);
  ready_.store(0, std::memory_order_release);
  givenUp_.store(false, std::memory_order_relaxed);
  ageingCountdown_ = kAgeingReload;
}

tVekt2kHost& GetVekt2kHost() {
  static tVekt2kHost* host = new tVekt2kHost;  // lives for the whole run
  return *host;
}

int32_t CountLikeUnits(int32_t) { return 1; }
