#pragma once
// The two process-wide flags that govern every lock of the kernel.
//
// Both are written once by the start-up and shutdown code and read by every
// thread without a lock. ThreadsStarted: locks are inert until the start-up
// sets it. ShuttingDown: one way; from then on no critical section is taken
// or left any more, so that no thread can block on a package lock (whose
// holders may wait) while the process ends. The kernel lock and the arena's
// own lock are the exceptions: their holders never wait, so they stay live
// and the kernel's tables and the allocations stay ordered to the end.

#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> ThreadsStarted;
extern std::atomic<uint8_t> ShuttingDown;

// The kernel lock is live from ThreadsStarted on, shutdown included (see
// KernelLock.h); the package locks (tCriticalSection) until ShuttingDown.
inline bool KernelLockIsActive() { return ThreadsStarted.load(std::memory_order_acquire) != 0; }
// A thread that finds ShuttingDown set also sees everything done before it
// was set (acquire here, release in SetShuttingDown): what the shutdown
// changed under a package lock is visible to a task that, from then on,
// reads it without that lock.
inline bool IsShuttingDown() { return ShuttingDown.load(std::memory_order_acquire) != 0; }

// Sets ShuttingDown: from now on every package lock is a no-op and mailbox
// waits return at once. Called by the tests package's shutdown step and by the
// group manager when the unit powers down. Then calls the shutdown hook.
void SetShuttingDown();
// Told once ShuttingDown is set, on the thread that set it: the shell wakes
// its loop, which sleeps until something happens. Must not block.
void SetShutdownHook(void (*hook)());

// The test mode the command line chose ("TEST" 1, "LCDTEST" 2,
// "TUNINGTEST" 3, else 0): written once before any task starts, read by
// the group manager and the graphics package.
void SetStartMode(int32_t mode);
int32_t GetStartMode();
