// The read view over the loaded libraries: it keeps a rescan out for its
// life, its try form refuses while a rescan holds the lock, a view inside
// another of the same thread borrows the outer hold, and its walk passes
// over empty and refused libraries.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "database/Database.h"
#include "database/LibraryReadView.h"
#include "kernel/MessagingFixture.h"
#include "kernel/StartupFlags.h"

namespace {

template <class tCondition>
void WaitUntil(tCondition condition) {
  while (!condition()) std::this_thread::yield();
}

// A rescan on its own thread: it takes the lock exclusively, says so, and
// keeps it until let go.
class tRescanThread {
public:
  tRescanThread()
      : thread_([this] {
          tEventLockExclusive hold(LibraryLock());
          inside_ = true;
          WaitUntil([this] { return letGo_.load(); });
        }) {}
  ~tRescanThread() { Finish(); }
  bool Inside() const { return inside_; }
  void AwaitInside() const {
    WaitUntil([this] { return inside_.load(); });
  }
  void Finish() {
    letGo_ = true;
    if (thread_.joinable()) thread_.join();
  }

private:
  std::atomic<bool> inside_{false}, letGo_{false};
  std::thread thread_;
};

class LibraryReadViewTest : public ::testing::Test {
protected:
  void SetUp() override { ThreadsStarted = 1; }
  void TearDown() override {
    tEventLockExclusive hold(LibraryLock());
    GetDatabase().Libraries = {};
  }
  tWatchdog watchdog{30};
};

TEST_F(LibraryReadViewTest, ARescanWaitsUntilTheOuterViewEnds) {
  std::optional<tRescanThread> rescan;
  {
    const tLibraryReadView outer;
    rescan.emplace();
    WaitUntil([] { return LibraryLock().WaitingWriters() == 1; });
    {
      // Borrowed: no second hold that a waiting rescan could stand behind,
      // and its end lets nothing go.
      const tLibraryReadView inner;
      EXPECT_TRUE(inner.Held());
      EXPECT_EQ(LibraryLock().SharedUsers(), 1);
    }
    std::this_thread::yield();
    EXPECT_FALSE(rescan->Inside());
    EXPECT_EQ(LibraryLock().SharedUsers(), 1);
  }
  rescan->AwaitInside();
  rescan->Finish();
  EXPECT_EQ(LibraryLock().SharedUsers(), 0);
}

TEST_F(LibraryReadViewTest, TheTryFormRefusesWhileARescanHoldsTheLock) {
  {
    tEventLockExclusive setUp(LibraryLock());
    ASSERT_TRUE(AllocateDA5LibraryList(GetDatabase().Libraries, 1));
    ASSERT_TRUE(AllocateDA5Library(GetDatabase().Libraries.Libraries[0], 1));
  }
  {
    tRescanThread rescan;
    rescan.AwaitInside();
    const tLibraryReadView refused = tLibraryReadView::Try();
    EXPECT_FALSE(refused.Held());
    EXPECT_EQ(refused.Count(), 0);
    EXPECT_FALSE(refused.At(0));
  }
  const tLibraryReadView free = tLibraryReadView::Try();
  EXPECT_TRUE(free.Held());
  EXPECT_EQ(free.Count(), 1);
  EXPECT_TRUE(free.At(0));
}

TEST_F(LibraryReadViewTest, TheSlotFormHoldsTheViewSlotsLockForItsLife) {
  tCriticalSection& slot = GetDatabase().ViewSlotLocks[2];
  std::atomic<bool> drawn{false};
  std::thread drawing;
  {
    const tLibraryReadView view = tLibraryReadView::AfterViewSlot(2);
    EXPECT_EQ(LibraryLock().SharedUsers(), 1);
    drawing = std::thread([&] {
      tLockScope lock(slot);
      drawn = true;
    });
    WaitUntil([&] { return slot.EntryCount() == 2; });  // the drawing waits for the view
    EXPECT_FALSE(drawn);
  }
  drawing.join();
  EXPECT_TRUE(drawn);
  EXPECT_EQ(LibraryLock().SharedUsers(), 0);
}

TEST_F(LibraryReadViewTest, TheWalkPassesOverEmptyAndRefusedLibrariesAndStopsWhenAsked) {
  {
    tEventLockExclusive setUp(LibraryLock());
    tDA5LibraryList& list = GetDatabase().Libraries;
    ASSERT_TRUE(AllocateDA5LibraryList(list, 5));
    for (int32_t i : {0, 2, 3, 4}) {
      ASSERT_TRUE(AllocateDA5Library(list.Libraries[i], 1));
      list.Libraries[i]->BackgroundMap = i == 2 ? 1 : 0;  // 1 stays an empty handle
    }
  }
  const auto chart = [](const tDA5Library& library) { return library.BackgroundMap == 0; };
  const tLibraryReadView view;
  ASSERT_EQ(view.Count(), 5);
  for (int32_t outside : {-1, 1, 5}) EXPECT_FALSE(view.At(outside)) << outside;

  std::vector<int16_t> visited;
  view.ForEach(chart, [&](const txDA5Library& library, int16_t i) {
    EXPECT_EQ(library.Get(), view.At(i).Get());
    visited.push_back(i);
  });
  EXPECT_EQ(visited, (std::vector<int16_t>{0, 3, 4}));

  visited.clear();
  EXPECT_TRUE(view.ForEachWhile(chart, [&](const txDA5Library&, int16_t i) {
    visited.push_back(i);
    return i < 3;
  }));
  EXPECT_EQ(visited, (std::vector<int16_t>{0, 3}));
  EXPECT_FALSE(view.ForEachWhile(AnyLibrary, [](const txDA5Library&, int16_t) { return true; }));
}

}  // namespace
