#include "n2k/Vekt2kTask.h"

#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/stack/N2kApi.h"
#include "platform/Clock.h"

namespace {

// One step per 5 ms tick. The task waits on its own until the event
// generator's tick wakes it; missed ticks are not made up.
constexpr uint32_t kStepMs = 5;

}  // namespace

void Vekt2kTaskEntry(void*) {
  TaskStartedEvent.Set();
  tVekt2kHost& host = GetVekt2kHost();
  for (;;) {
    SleepMilliseconds(kStepMs);
    if (host.IsStarted()) {
      tLockScope lock(host.Lock);
      host.Step();
      continue;
    }
    // The node starts once every task runs (until the event generator
    // reports its own start-up done).
    if (!AllTasksCreatedEvent.IsSignalled()) continue;
    // Putting the bus on is a call into the stack like any other: it is made
    // under the host lock too.
    tLockScope lock(host.Lock);
    host.Start();
    CanBusOnOff(0, true);
  }
}
