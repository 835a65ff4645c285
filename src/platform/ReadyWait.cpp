/*
 * Sleeps in poll on an eventfd and, if given, a socket; Wake writes to the eventfd, and Wait reads
 * it back to zero, so several wakes before one wait count as one.
 */
#include "platform/ReadyWait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

tReadyWait::tReadyWait() : wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

tReadyWait::~tReadyWait() {
  if (wake_ >= 0) close(wake_);
}

void tReadyWait::Wake() {
  if (wake_ < 0) return;
  const uint64_t one = 1;
  // A full counter still wakes the waiter: nothing is lost by a failed write.
  [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
}

tReadyWait::tWoken tReadyWait::Wait(int socket, int32_t timeoutMs) {
  pollfd watched[2] = {{wake_, POLLIN, 0}, {socket, POLLIN, 0}};
  const int count = socket >= 0 ? 2 : 1;
  int ready = 0;
  do {
    // Without a wake handle the list starts at the socket entry; with no socket either, it is
    // empty and poll is a plain sleep.
    ready = poll(watched + (wake_ >= 0 ? 0 : 1), nfds_t(wake_ >= 0 ? count : count - 1), timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return tWoken::Timeout;
  if (wake_ >= 0 && (watched[0].revents & POLLIN)) {
    uint64_t wakes = 0;
    [[maybe_unused]] const ssize_t taken = read(wake_, &wakes, sizeof wakes);
    return tWoken::Woken;
  }
  if (watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) return tWoken::Closed;
  return tWoken::Readable;
}
