#pragma once
// The NMEA 2000 host: what other packages reach of the NMEA 2000 node. It
// holds the host lock, the node (created by Start on the "Vekt2k" task),
// the started and ready flags and the ageing countdown of the data sources.
// The table of data sources the data values read is the node's; before the
// node runs the host hands out a table of its own, empty unless a test
// filled it (SetStartedForTest), and every lookup answers the shared empty
// entry.
//
// The flags are written once under the host lock and read by any thread
// without it; everything else is used under the host lock (Enter/Leave,
// tNmea2000HostScope). The program's NMEA 2000 stack is entered only under
// it: the stack counts every entry made without it, and builds with
// assertions stop there.
//
// Unlike the package locks the host lock stays live once ShuttingDown is
// set: the "Vekt2k" task may still be inside a step when the flag comes,
// and the GPS, sonar and page threads still publish to the node and ask it.
// Its holders wait only for the data storage's and the kernel's locks,
// which stay live and are never held while waiting; after the flag an enter
// still waits no longer than kShutdownWaitMs, then goes on without the lock
// (and says so), so that nothing can hang the quit on it.

#include <atomic>
#include <cstdint>

#include "kernel/CriticalSection.h"
#include "storage/values/DataSourceTable.h"

class tVekt2kHost {
public:
  // Steps between two ageing runs of the data sources, less one.
  static constexpr int32_t kAgeingReload = 600;

  tVekt2kHost();

  // All three run under the host lock, which the caller holds while it uses the entry.
  // The entry of the device the node takes the item from (the selected
  // source of its kind, the automatic choice or the unit itself), with the
  // wanted ident's class, type and flags; instance receives the instance
  // byte of that choice.
  const tDataSourceEntry& FindSelectedSource(const tDeviceDataIdent& wanted, const tDataIdent& data,
                                             uint8_t& instance);
  const tDataSourceEntry& FindSource(const tDeviceIdent& device);
  tDataSourceTable& GetDataSourceTable();

  uint8_t IsStarted() const { return started_.load(std::memory_order_acquire); }
  uint8_t IsReady() const { return ready_.load(std::memory_order_acquire); }

  // Allows the stack, creates the node (which starts the stack and claims
  // its address) and sets both flags, under the host lock. The bus is not put on.
  void Start();
  // One tick of the node, and every 601st the ageing of the data sources.
  // The caller holds the host lock.
  void Step();
  int32_t AgeingCountdown() const { return ageingCountdown_; }

  // Sets or clears the flags without a node, so that tests can fill the
  // data sources without a bus: the host's own table then answers, the
  // first source with a valid reading standing for the selected one.
  void SetStartedForTest(bool started);
  // Back to before the start: the node deleted, the program's stack
  // replaced, the flags and the host's own table cleared. Only while no
  // task steps the node.
  void ResetForTest();

  // The host lock; recursive for its holder.
  void Enter();
  void Leave();
  // Whether the calling thread holds the host lock, or may go on without it
  // (an enter after the shutdown that found it held too long).
  bool HeldByCaller() const;
  // The lock itself: its holder and how deep it nests.
  const tCriticalSection& Section() const { return lock_; }

  // The longest wait for the host lock once ShuttingDown is set.
  static constexpr uint32_t kShutdownWaitMs = 2000;

private:
  tCriticalSection lock_{5499, "ComponentServer"};
  std::atomic<bool> givenUp_{false};
  tDataSourceTable unstarted_;
  std::atomic<uint8_t> started_{0};
  std::atomic<uint8_t> ready_{0};
  int32_t ageingCountdown_ = kAgeingReload;
};

// The host, whether the node runs or not.
tVekt2kHost& GetVekt2kHost();

// The host lock. The last leave of a thread other than the node's task
// wakes the task when it left work in the stack for it.
void LockNmea2000Host();
void UnlockNmea2000Host();
// The host lock held for a scope.
struct tNmea2000HostScope {
  tNmea2000HostScope() { LockNmea2000Host(); }
  ~tNmea2000HostScope() { UnlockNmea2000Host(); }
  tNmea2000HostScope(const tNmea2000HostScope&) = delete;
  tNmea2000HostScope& operator=(const tNmea2000HostScope&) = delete;
};
// How many like units the bus carries of a network-instance kind (0 or 1),
// which decides whether an instance text tells them apart. The node keeps
// no such count, so every kind answers one.
int32_t CountLikeUnits(int32_t instanceKind);
