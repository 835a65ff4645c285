#pragma once
// Tells ThreadSanitizer that the kernel's futex locks are mutexes, so that
// its lock-order (deadlock) check and its race reports see them; elsewhere
// the calls are empty. Each lock reports only its outermost take and its
// last leave: re-entry stays the lock's own business.

#if defined(__SANITIZE_THREAD__)
#define FW_TSAN_LOCKS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FW_TSAN_LOCKS 1
#endif
#endif

#if defined(FW_TSAN_LOCKS)
#include <sanitizer/tsan_interface.h>

// Between a pre and its post the sanitizer ignores the lock's own atomic
// steps and futex waits.
inline void TsanLockBefore(const void* lock) { __tsan_mutex_pre_lock(const_cast<void*>(lock), 0); }
inline void TsanLockAfter(const void* lock) { __tsan_mutex_post_lock(const_cast<void*>(lock), 0, 0); }
inline void TsanUnlockBefore(const void* lock) { __tsan_mutex_pre_unlock(const_cast<void*>(lock), 0); }
inline void TsanUnlockAfter(const void* lock) { __tsan_mutex_post_unlock(const_cast<void*>(lock), 0); }
// The bounds of the program's static data (the C runtime's and the
// linker's symbols).
extern "C" char __data_start[], _end[];
// A free lock ends: a lock made later at its address is a new one. A lock
// of static storage is never told ended: the tasks live until the process
// ends and may still take it while static destructors run, and nothing is
// made at its address again.
inline void TsanLockDestroyed(const void* lock) {
  const char* at = static_cast<const char*>(lock);
  if (at >= __data_start && at < _end) return;
  __tsan_mutex_destroy(const_cast<void*>(lock), 0);
}
#else
inline void TsanLockBefore(const void*) {}
inline void TsanLockAfter(const void*) {}
inline void TsanUnlockBefore(const void*) {}
inline void TsanUnlockAfter(const void*) {}
inline void TsanLockDestroyed(const void*) {}
#endif
