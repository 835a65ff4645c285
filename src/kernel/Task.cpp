#include "kernel/Task.h"

#include "kernel/Trace.h"

tEvent TaskStartedEvent;
tEvent AllTasksCreatedEvent;
tEvent IdleEvent;
constinit std::atomic<uint8_t> IdleRequested{0};
constinit std::atomic<uint8_t> IdleFlag{0};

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
