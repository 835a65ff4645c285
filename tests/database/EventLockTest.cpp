// The library lock: readers share it, the writer waits for them and keeps
// new readers out, and the writer's own thread may read inside its hold.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "database/EventLock.h"
#include "kernel/MessagingFixture.h"
#include "kernel/StartupFlags.h"

namespace {

template <class tCondition>
void Await(tCondition condition) {
  while (!condition()) std::this_thread::yield();
}

class EventLockTest : public ::testing::Test {
protected:
  void SetUp() override { ThreadsStarted = 1; }
  tWatchdog watchdog{30};
  tEventLock lock;
};

TEST_F(EventLockTest, TheWriterWaitsForTheReadersAndKeepsNewOnesOut) {
  lock.AcquireShared();
  lock.AcquireShared();
  std::atomic<bool> writing{false}, writerDone{false}, letGo{false};
  std::thread writer([&] {
    lock.AcquireExclusive();
    writing = true;
    Await([&] { return letGo.load(); });
    lock.ReleaseExclusive();
    writerDone = true;
  });
  Await([&] { return lock.WaitingWriters() == 1; });
  lock.ReleaseShared();
  EXPECT_FALSE(writing);  // one reader is left
  lock.ReleaseShared();
  Await([&] { return writing.load(); });

  std::atomic<bool> reading{false};
  std::thread reader([&] {
    tEventLockGuard guard(lock);
    reading = true;
  });
  Await([&] { return lock.SectionEntries() == 2; });  // the reader waits for the writer
  EXPECT_FALSE(reading);
  letGo = true;
  writer.join();
  reader.join();
  EXPECT_TRUE(reading);
  EXPECT_EQ(lock.SharedUsers(), 0);
}

TEST_F(EventLockTest, TheWritersOwnThreadMayReadInsideItsHold) {
  lock.AcquireExclusive();
  {
    tEventLockGuard guard(lock);
    EXPECT_EQ(lock.SharedUsers(), 1);
  }
  EXPECT_EQ(lock.SharedUsers(), 0);
  lock.ReleaseExclusive();
  // Free again: another thread takes it exclusively at once.
  std::thread other([&] { tEventLockExclusive hold(lock); });
  other.join();
}

}  // namespace
