#include "kernel/StartupFlags.h"

#include "kernel/Event.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/Task.h"
#include "kernel/UpwardHooks.h"

constinit std::atomic<uint8_t> ThreadsStarted{0};
constinit std::atomic<uint8_t> ShuttingDown{0};

namespace {
std::atomic<int32_t> StartModeValue{0};
std::atomic<void (*)()> ShutdownHook{nullptr};
const tUpwardHook ShutdownHookEntry("SetShutdownHook", [] { return ShutdownHook.load() != nullptr; });
}  // namespace

void SetShuttingDown() {
  // Passing through the kernel lock first orders everything any task did
  // under it before the flag: a task that then finds the flag set (and
  // works without the lock from there on) sees those changes.
  EnterKernelLock();
  LeaveKernelLock();
  ShuttingDown.store(1);
  // Every task then finds the flag at once, also one that sleeps on its
  // mailbox, on an event or as the idle task: each stops (Task.h).
  MailboxTable.WakeAllForShutdown();
  tEvent::WakeWaitersForShutdown();
  WakeIdleTaskForShutdown();
  if (void (*hook)() = ShutdownHook.load()) hook();
}

void SetShutdownHook(void (*hook)()) { ShutdownHook.store(hook); }

void SetStartMode(int32_t mode) { StartModeValue.store(mode, std::memory_order_relaxed); }

int32_t GetStartMode() { return StartModeValue.load(std::memory_order_relaxed); }
