/*
 * Takes the full save of the data storage off the requesting thread. Request raises a flag and
 * then an event; the saver thread wakes on the event, takes the flag and saves until no flag is
 * left. While no thread runs, Request does the save itself.
 */
#include "events/PeriodicSave.h"

#include <atomic>

#include "kernel/StartupFlags.h"
#include "kernel/Trace.h"
#include "platform/ManualResetEvent.h"
#include "platform/Thread.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

struct tPeriodicSaveState {
  std::atomic<uint8_t> ThreadStarted{0};
  std::atomic<uint8_t> Requested{0};
  std::atomic<uint32_t> SavesRun{0};
  tManualResetEvent Due;
  tThread Saver;
};

tPeriodicSaveState& State() {
  static tPeriodicSaveState state;
  return state;
}

void SaveOnce() {
  if (tPeriodicSave::RunSave() != 0) DebugPrint("Periodic save: some data could not be written\n");
  State().SavesRun.fetch_add(1);
}

void SaverThread(void*) {
  tPeriodicSaveState& state = State();
  for (;;) {
    state.Due.Wait();
    // The reset comes before the flag is read: a request that arrives later sets the event again,
    // so its wake is not lost.
    state.Due.Reset();
    while (state.Requested.exchange(0) != 0) {
      if (IsShuttingDown()) return;
      SaveOnce();
    }
  }
}

}  // namespace

bool tPeriodicSave::Start() {
  tPeriodicSaveState& state = State();
  if (state.ThreadStarted.exchange(1) != 0) return true;
  if (!state.Saver.Start("PeriodicSave", tThreadPriority::BelowNormal, &SaverThread, nullptr)) {
    // Cleared again so that Request saves on its caller's thread and a later Start can retry.
    state.ThreadStarted = 0;
    DebugPrint("Periodic save: no thread, saving on the event generator's task\n");
    return false;
  }
  state.Saver.Detach();
  return true;
}

void tPeriodicSave::Request() {
  tPeriodicSaveState& state = State();
  if (state.ThreadStarted.load() == 0) {
    SaveOnce();
    return;
  }
  state.Requested.store(1);
  state.Due.Set();
}

int32_t tPeriodicSave::RunSave() { return tInterfaceDataStorage().SaveAll(); }

uint32_t tPeriodicSave::SavesRun() { return State().SavesRun.load(); }
