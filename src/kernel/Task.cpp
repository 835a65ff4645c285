#include "kernel/Task.h"

#include <algorithm>
#include <cstdio>

#include "kernel/StartupFlags.h"
#include "kernel/Trace.h"
#include "platform/Clock.h"
#include "platform/Futex.h"
#include "platform/Thread.h"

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

// Changed and woken once the unit shuts down: SleepUnlessShuttingDown's.
constinit std::atomic<int32_t> ShutdownSleepWord{0};

// Every task thread made, in order, and whether it has stopped. The task
// table has 31 rows; the rest is room for the tests' own tasks.
constexpr int32_t kListedTasks = 64;
struct tListedTask {
  const char* Name = nullptr;
  std::atomic<bool> Stopped{false};
  // The thread of a task whose entry returned, which ends right after; 0
  // for a task that stopped and sleeps on.
  std::atomic<int32_t> EndingThread{0};
};
tListedTask ListedTasks[kListedTasks];
constinit std::atomic<int32_t> ListedTaskCount{0};
// The calling task thread's place in the list; -1 on any other thread.
thread_local int32_t OwnTaskIndex = -1;

int32_t ListTask(const char* name) {
  const int32_t index = ListedTaskCount.fetch_add(1);
  if (index >= kListedTasks) return -1;
  ListedTasks[index].Name = name;
  ListedTasks[index].EndingThread.store(0, std::memory_order_relaxed);
  ListedTasks[index].Stopped.store(false, std::memory_order_release);
  return index;
}

void MarkStopped(int32_t index) {
  if (index < 0 || index >= kListedTasks) return;
  ListedTasks[index].Stopped.store(true, std::memory_order_release);
  FutexWake(&ListedTaskCount, 1 << 30);
}

// The calling task thread's entry returned and the thread ends now. It wakes
// nobody: a waiter woken on its processor would take that processor from it
// before its end (the "Idle" task's thread gives way to any other), and on a
// busy host its next turn may be many seconds away, while the process's end
// waits for it. The waiters look again within 50 ms.
void MarkEnding(int32_t index) {
  if (index < 0 || index >= kListedTasks) return;
  ListedTasks[index].EndingThread.store(CurrentThreadId(), std::memory_order_relaxed);
  ListedTasks[index].Stopped.store(true, std::memory_order_release);
}
}  // namespace

void StopTaskForShutdown() {
  MarkStopped(OwnTaskIndex);
  // Nothing of the task is released: its objects stay for whoever still
  // holds them until the process ends.
  for (;;) SleepMilliseconds(60 * 60 * 1000);
}

bool WaitForTasksToStop(uint32_t ms, char* stillRunning, int size, int32_t& taskCount) {
  const uint32_t start = MonotonicMilliseconds();
  const int32_t count = std::min(ListedTaskCount.load(), kListedTasks);
  taskCount = count;
  auto allStopped = [count] {
    for (int32_t i = 0; i < count; ++i)
      if (!ListedTasks[i].Stopped.load(std::memory_order_acquire)) return false;
    return true;
  };
  for (;;) {
    const int32_t seen = ListedTaskCount.load();
    if (allStopped()) break;
    const uint32_t spent = MonotonicMilliseconds() - start;
    if (spent >= ms) break;
    // Woken by each task that stops for the shutdown, not by a thread that
    // ends (MarkEnding); the count itself does not change.
    FutexWait(&ListedTaskCount, seen, int32_t(std::min<uint32_t>(ms - spent, 50)));
  }
  if (stillRunning && size > 0) {
    stillRunning[0] = '\0';
    int used = 0;
    for (int32_t i = 0; i < count && used < size - 1; ++i) {
      if (ListedTasks[i].Stopped.load(std::memory_order_acquire)) continue;
      used += std::snprintf(stillRunning + used, size_t(size - used), "%s%s", used ? ", " : "",
                            ListedTasks[i].Name ? ListedTasks[i].Name : "?");
    }
  }
  return allStopped();
}

bool WaitForEndedTaskThreads(uint32_t ms) {
  const int32_t count = std::min(ListedTaskCount.load(), kListedTasks);
  auto allGone = [count] {
    for (int32_t i = 0; i < count; ++i) {
      if (!ListedTasks[i].Stopped.load(std::memory_order_acquire)) continue;
      const int32_t thread = ListedTasks[i].EndingThread.load(std::memory_order_relaxed);
      if (thread != 0 && !ThreadHasEnded(thread)) return false;
    }
    return true;
  };
  const uint32_t start = MonotonicMilliseconds();
  while (!allGone()) {
    if (MonotonicMilliseconds() - start >= ms) return false;
    SleepMilliseconds(20);
  }
  return true;
}

bool tTask::Stopped() const {
  if (!started_) return true;
  const int32_t index = record_.index;
  return index >= 0 && index < kListedTasks && ListedTasks[index].Stopped.load(std::memory_order_acquire);
}

void SleepUnlessShuttingDown(uint32_t ms) {
  const uint32_t start = MonotonicMilliseconds();
  for (;;) {
    const int32_t seen = ShutdownSleepWord.load(std::memory_order_acquire);
    if (IsShuttingDown()) return;
    const uint32_t spent = MonotonicMilliseconds() - start;
    if (spent >= ms) return;
    FutexWait(&ShutdownSleepWord, seen, int32_t(ms - spent));
  }
}

void WakeIdleTaskForShutdown() {
  // The idle task must take a turn to see the shutdown and return, and the
  // process's end waits for its thread.
  RaiseIdleThreadsToNormal();
  IdleTurnWord.fetch_add(1, std::memory_order_acq_rel);
  FutexWake(&IdleTurnWord, 1);
  ShutdownSleepWord.fetch_add(1, std::memory_order_acq_rel);
  FutexWake(&ShutdownSleepWord, -1);
}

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
  if (IdleFlag.load() != 0 && IdleRequested.load() == 0 && !IsShuttingDown())
    FutexWait(&IdleTurnWord, seen, kIdleLongestWaitMs);
  const uint32_t since = MonotonicMilliseconds() - turn;
  // Not past the shutdown: a wake after it would be one more turn to wait for.
  if (since < kIdleTurnMs) SleepUnlessShuttingDown(kIdleTurnMs - since);
}

void SetThreadName(const char* name) { SetCurrentThreadName(name); }

void TaskThreadStart(void* startRecord) {
  auto* record = static_cast<tTask::tStartRecord*>(startRecord);
  // Everything needed is copied before the creator is released.
  const tTaskEntry entry = record->entry;
  void* const argument = record->argument;
  OwnTaskIndex = record->index;
  SetThreadName(record->name);
  record->startEvent.Set();
  entry(argument);
  MarkEnding(OwnTaskIndex);
}

tTask::tTask(uint8_t priority, tTaskEntry entry, void* stackArea, int32_t stackSize, const char* name)
    : stackReservation_(2 * stackSize),
      entry_(entry),
      name_(name),
      priority_(priority),
      record_{entry, nullptr, {}, name, -1} {
  const tThreadPriority hostPriority = priority == 0 ? tThreadPriority::Idle : tThreadPriority::Normal;
  if (entry_) record_.index = ListTask(name);
  if (!entry_ || !thread_.Start(name, hostPriority, &TaskThreadStart, &record_)) {
    TellUser("Task \"%s\": the thread could not be created", name ? name : "");
    MarkStopped(record_.index);  // nothing to wait for
    return;
  }
  record_.startEvent.Wait();
  started_ = true;
  // Task threads run until the process ends; nobody joins them.
  thread_.Detach();
}
