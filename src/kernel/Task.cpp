#include "kernel/Task.h"

#include "kernel/Trace.h"
#include "platform/Clock.h"
#include "platform/Futex.h"

tEvent TaskStartedEvent;
tEvent AllTasksCreatedEvent;
tEvent IdleEvent;
constinit std::atomic<uint8_t> IdleRequested{0};
constinit std::atomic<uint8_t> IdleFlag{0};

namespace {
// Changed whenever a set idle flag is taken; the "Idle" task sleeps on it.
constinit std::atomic<int32_t> IdleTurnWord{0};
constexpr uint32_t kIdleTurnMs = 50;
constexpr int32_t kIdleLongestWaitMs = 1000;
}  // namespace

uint8_t TakeIdleFlag() {
  const uint8_t was = IdleFlag.exchange(0);
  if (was != 0) {
    IdleTurnWord.fetch_add(1, std::memory_order_acq_rel);
    FutexWake(&IdleTurnWord, 1);
  }
  return was;
}

void WaitForNextIdleTurn() {
  // Called at the end of a turn. Read first: a flag taken from here on ends
  // the wait below at once.
  const uint32_t turn = MonotonicMilliseconds();
  const int32_t seen = IdleTurnWord.load(std::memory_order_acquire);
  // The wait for the flag's taking comes first and the rest of the 50 ms
  // after it, so that a flag taken later than that costs one wake, not two.
  if (IdleFlag.load() != 0 && IdleRequested.load() == 0) FutexWait(&IdleTurnWord, seen, kIdleLongestWaitMs);
  const uint32_t since = MonotonicMilliseconds() - turn;
  if (since < kIdleTurnMs) SleepMilliseconds(kIdleTurnMs - since);
}

void SetThreadName(const char* name) { SetCurrentThreadName(name); }

void TaskThreadStart(void* startRecord) {
  auto* record = static_cast<tTask::tStartRecord*>(startRecord);
  // Everything needed is copied before the creator is released.
  const tTaskEntry entry = record->entry;
  void* const argument = record->argument;
  SetThreadName(record->name);
  record->startEvent.Set();
  entry(argument);
}

tTask::tTask(uint8_t priority, tTaskEntry entry, void* stackArea, int32_t stackSize, const char* name)
    : stackReservation_(2 * stackSize),
      entry_(entry),
      name_(name),
      priority_(priority),
      record_{entry, nullptr, {}, name} {
  const tThreadPriority hostPriority = priority == 0 ? tThreadPriority::Idle : tThreadPriority::Normal;
  if (!entry_ || !thread_.Start(name, hostPriority, &TaskThreadStart, &record_)) {
    DebugPrint("Task \"%s\": the thread could not be created", name ? name : "");
    return;
  }
  record_.startEvent.Wait();
  started_ = true;
  // Task threads run until the process ends; nobody joins them.
  thread_.Detach();
}
