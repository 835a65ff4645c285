#include "events/PeriodicSave.h"

#include <atomic>

#include "kernel/StartupFlags.h"
#include "kernel/Trace.h"
#include "platform/ManualResetEvent.h"
#include "platform/Thread.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

struct tPeriodicSaveState {
  std::atomic<uint8_t> Enabled{0};
  std::atomic<uint32_t> Counter{0};
  std::atomic<void (*)()> StateWriter{nullptr};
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

void SaverThread(void*) {
  tPeriodicSaveState& state = State();
  for (;;) {
    state.Due.Wait();
    state.Due.Reset();
    // A request made while a save runs is served by one more save.
    while (state.Requested.exchange(0) != 0) {
      if (IsShuttingDown()) return;
      if (tPeriodicSave::RunSave() != 0) DebugPrint("Periodic save: some data could not be written\n");
      state.SavesRun.fetch_add(1);
    }
  }
}

}  // namespace

void tPeriodicSave::Enable() {
  tPeriodicSaveState& state = State();
  if (state.ThreadStarted.exchange(1) == 0) {
    if (!state.Saver.Start("PeriodicSave", tThreadPriority::BelowNormal, &SaverThread, nullptr)) {
      state.ThreadStarted = 0;
      DebugPrint("Periodic save: no thread, saves only at shutdown\n");
      return;
    }
    state.Saver.Detach();
  }
  state.Enabled = 1;
}

bool tPeriodicSave::Enabled() { return State().Enabled.load() != 0; }

bool tPeriodicSave::Step() {
  tPeriodicSaveState& state = State();
  if (!state.Enabled.load(std::memory_order_relaxed)) return false;
  const uint32_t previous = state.Counter.fetch_add(1, std::memory_order_relaxed);
  if (previous <= kSaveAfterSteps) return false;
  state.Counter.store(0, std::memory_order_relaxed);
  state.Requested.store(1);
  state.Due.Set();
  return true;
}

int32_t tPeriodicSave::RunSave() {
  if (void (*writer)() = State().StateWriter.load()) writer();
  return tInterfaceDataStorage().SaveAll();
}

void tPeriodicSave::SetStateWriter(void (*writer)()) { State().StateWriter = writer; }

uint32_t tPeriodicSave::Counter() { return State().Counter.load(); }

uint32_t tPeriodicSave::SavesRun() { return State().SavesRun.load(); }

void tPeriodicSave::ResetForTest() {
  tPeriodicSaveState& state = State();
  state.Enabled = 0;
  state.Counter = 0;
  state.StateWriter = nullptr;
}
