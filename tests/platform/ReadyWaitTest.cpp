// The sleep of a task with its own pace: what ends it, and that a wake is
// neither lost when it comes first nor kept once a wait has used it.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "platform/ReadyWait.h"

namespace {

using tWoken = tReadyWait::tWoken;
// Long enough that a wait ended by it means the wake or the socket was missed.
constexpr int32_t kReadyWaitNeverMs = 60000;

TEST(ReadyWait, AWakeEndsOneWaitWhetherItComesBeforeOrDuring) {
  tReadyWait wait;
  ASSERT_TRUE(wait.IsOpen());
  wait.Wake();
  wait.Wake();  // two wakes before a wait still end only that wait
  EXPECT_EQ(wait.Wait(-1, kReadyWaitNeverMs), tWoken::Woken);
  EXPECT_EQ(wait.Wait(-1, 0), tWoken::Timeout);

  std::thread waker([&] { wait.Wake(); });
  EXPECT_EQ(wait.Wait(-1, kReadyWaitNeverMs), tWoken::Woken);
  waker.join();
}

TEST(ReadyWait, TheSocketEndsTheWaitWhenReadableAndWhenItsPeerHangsUp) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  tReadyWait wait;
  EXPECT_EQ(wait.Wait(ends[0], 0), tWoken::Timeout);
  ASSERT_EQ(write(ends[1], "x", 1), 1);
  EXPECT_EQ(wait.Wait(ends[0], kReadyWaitNeverMs), tWoken::Readable);
  // Not read: it stays readable.
  EXPECT_EQ(wait.Wait(ends[0], kReadyWaitNeverMs), tWoken::Readable);
  char byte = 0;
  ASSERT_EQ(read(ends[0], &byte, 1), 1);
  close(ends[1]);
  EXPECT_EQ(wait.Wait(ends[0], kReadyWaitNeverMs), tWoken::Closed);
  close(ends[0]);
}

}  // namespace
