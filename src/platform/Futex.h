#pragma once
// Waiting on a 32-bit word: the one blocking primitive the kernel's locks and
// events are built on, so that an uncontended lock costs one atomic operation.

#include <atomic>
#include <cstdint>

// Blocks while *word equals expected, at most timeoutMs milliseconds (negative:
// no limit). Returns false only on time-out; spurious wake-ups return true, so
// callers re-test their condition.
bool FutexWait(std::atomic<int32_t>* word, int32_t expected, int32_t timeoutMs = -1);

// Wakes up to count threads blocked on word (count < 0: all).
void FutexWake(std::atomic<int32_t>* word, int32_t count);

// Tells the processor that the caller spins on a word another core is about
// to change (a lock's brief spin before it sleeps).
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}
