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
// A free lock ends: a lock made later at its address is a new one.
inline void TsanLockDestroyed(const void* lock) { __tsan_mutex_destroy(const_cast<void*>(lock), 0); }
#else
inline void TsanLockBefore(const void*) {}
inline void TsanLockAfter(const void*) {}
inline void TsanUnlockBefore(const void*) {}
inline void TsanUnlockAfter(const void*) {}
inline void TsanLockDestroyed(const void*) {}
#endif
