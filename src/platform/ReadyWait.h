#pragma once
// A sleep that ends when a socket becomes readable, when another thread
// wakes it, or after a time: for a task that has its own pace and must
// still answer a frame arriving or a request made on another thread
// promptly. Linux only (poll and an eventfd).
//
// Thread ownership: one thread waits; any thread may wake it.

#include <cstdint>

class tReadyWait {
public:
  tReadyWait();
  ~tReadyWait();
  tReadyWait(const tReadyWait&) = delete;
  tReadyWait& operator=(const tReadyWait&) = delete;

  // False when the host gave no wake handle: Wait then only sleeps.
  bool IsOpen() const { return wake_ >= 0; }
  // Ends the current wait, or the next one at once; safe from any thread.
  void Wake();

  // Closed: the socket hung up or failed; it stays so, and is not worth
  // watching again.
  enum class tWoken : uint8_t { Timeout, Readable, Woken, Closed };
  // Sleeps at most timeoutMs (negative: without limit) or until socket (when
  // 0 or more) is readable or Wake was called; a wake is used up by the
  // wait it ends.
  tWoken Wait(int socket, int32_t timeoutMs);

private:
  int wake_ = -1;
};
