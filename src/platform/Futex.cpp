/*
 * Wraps the Linux futex call for waiting on and waking an atomic word shared by threads of one
 * process.
 */
#include "platform/Futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <ctime>

static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t));

bool FutexWait(std::atomic<int32_t>* word, int32_t expected, int32_t timeoutMs) {
  timespec timeout{};
  timespec* timeoutPtr = nullptr;
  if (timeoutMs >= 0) {
    timeout.tv_sec = timeoutMs / 1000;
    // The remainder goes in as nanoseconds: 1500 ms becomes 1 s and 500000000 ns.
    timeout.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
    timeoutPtr = &timeout;
  }
  long rc = syscall(SYS_futex, reinterpret_cast<int32_t*>(word), FUTEX_WAIT_PRIVATE, expected, timeoutPtr,
                    nullptr, 0);
  // A word that no longer holds expected (EAGAIN) and a signal (EINTR) both count as a wake-up.
  return !(rc == -1 && errno == ETIMEDOUT);
}

void FutexWake(std::atomic<int32_t>* word, int32_t count) {
  syscall(SYS_futex, reinterpret_cast<int32_t*>(word), FUTEX_WAKE_PRIVATE, count < 0 ? INT_MAX : count,
          nullptr, nullptr, 0);
}
