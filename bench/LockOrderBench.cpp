// What the locks cost uncontended, and what the lock-order check adds to
// each lock taken. In the optimised build the check is compiled out of the
// locks, so the enter and leave pair is the unit's own; the check's cost is
// timed by calling it as a lock of the test builds does.

#include <benchmark/benchmark.h>

#include "kernel/CriticalSection.h"
#include "kernel/LockOrder.h"
#include "kernel/StartupFlags.h"

namespace {

void BM_CriticalSectionEnterLeave(benchmark::State& state) {
  ThreadsStarted = 1;
  static tCriticalSection lock{99000, "Bench"};
  for (auto _ : state) {
    lock.Enter();
    lock.Leave();
  }
}
BENCHMARK(BM_CriticalSectionEnterLeave);

// One lock taken under another, as a window is called under the list lock.
void BM_CriticalSectionEnterLeaveUnderAnother(benchmark::State& state) {
  ThreadsStarted = 1;
  static tCriticalSection outer{99001, "BenchOuter"};
  static tCriticalSection inner{99002, "BenchInner"};
  outer.Enter();
  for (auto _ : state) {
    inner.Enter();
    inner.Leave();
  }
  outer.Leave();
}
BENCHMARK(BM_CriticalSectionEnterLeaveUnderAnother);

// The check alone, per lock taken while range(0) others are held (the
// orders are known after the first turn, as they are in a running unit).
void BM_LockOrderCheckPerLockTaken(benchmark::State& state) {
  static tLockOrderSite held[8] = {
      {99010, "Held", __FILE__, 0}, {99011, "Held", __FILE__, 0}, {99012, "Held", __FILE__, 0},
      {99013, "Held", __FILE__, 0}, {99014, "Held", __FILE__, 0}, {99015, "Held", __FILE__, 0},
      {99016, "Held", __FILE__, 0}, {99017, "Held", __FILE__, 0},
  };
  static tLockOrderSite taken{99020, "Taken", __FILE__, 0};
  const int count = int(state.range(0));
  for (int i = 0; i < count; ++i) LockOrderAcquire(&held[i], held[i]);
  for (auto _ : state) {
    LockOrderAcquire(&taken, taken);
    LockOrderRelease(&taken);
  }
  for (int i = count - 1; i >= 0; --i) LockOrderRelease(&held[i]);
}
BENCHMARK(BM_LockOrderCheckPerLockTaken)->Arg(0)->Arg(1)->Arg(3)->Arg(8);

}  // namespace
