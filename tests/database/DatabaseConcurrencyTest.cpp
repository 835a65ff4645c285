// The database's tasks and direct callers at once: layer jobs of every view
// slot with aborts, pages drawing map objects on two slots, rescans,
// readers of the libraries and the selected features, all racing. Every
// job is still answered exactly once and no draw overlaps another of its
// view slot.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "DatabaseRig.h"
#include "database/PackageDatabase.h"

namespace {

using namespace database_rig;

// Drawing of one view slot in progress; a second entry means two draws of
// the same slot overlapped.
std::atomic<int32_t> drawingInSlot[kViewSlotCount];
std::atomic<int32_t> overlaps{0};
std::atomic<int32_t> pageDraws{0};

// The database's mailbox holds 128 messages: a burst waits for room.
void Post(tMessageRef message) {
  ASSERT_EQ(MailboxTable.Send(DatabaseAddress(), std::move(message), 10000), kMailOk);
}

void CountDraw(const tMapDrawJob& job) {
  if (!IsViewSlot(job.ViewSlot)) return;
  if (drawingInSlot[job.ViewSlot].fetch_add(1) != 0) overlaps.fetch_add(1);
  std::this_thread::yield();
  drawingInSlot[job.ViewSlot].fetch_sub(1);
}

TEST(DatabaseConcurrencyTest, JobsPagesAndRescansAtOnce) {
  tWatchdog watchdog{120};
  tStopDatabaseTasksAtEnd stopTasks;
  StartDatabaseTasks();
  GetDatabase().DrawHookForTest.store(&CountDraw);
  tMailboxRef inbox = NewInbox();

  constexpr int16_t kJobs = 400;
  constexpr int32_t kRescans = 6;
  const int16_t kinds[] = {-1, 277, 278, 398, 399, 400, 450, 900, 901, 902, 1400};
  std::atomic<bool> stop{false};

  std::thread plotter([&] {
    for (int16_t n = 1; n <= kJobs; ++n) {
      tRef<tMsgPLDrawLayer> layer = tRef<tMsgPLDrawLayer>::New();
      layer->jobId = n;
      layer->layerKind = kinds[n % std::size(kinds)];
      layer->viewSlot = int16_t(n % kViewSlotCount);
      layer->replyAddress = inbox->Address();
      Post(tMessageRef(std::move(layer)));
      if (n % 7 == 0)
        Post(tMessageRef(tRef<tMsgPLAbortLayer>::New(int16_t(n - 1), kinds[(n - 1) % std::size(kinds)])));
    }
  });
  std::vector<std::thread> pages;
  for (int16_t slot : {0, 2})
    pages.emplace_back([&, slot] {
      while (!stop) {
        EXPECT_EQ(tPackageDatabase().DrawView(slot, tResourceID(), {}, tViewport(), tResourceID(), 0), 0);
        pageDraws.fetch_add(1);
      }
    });
  std::thread rescans([&] {
    for (int32_t i = 0; i < kRescans; ++i) EXPECT_EQ(tPackageDatabase().ScanFiles(), kMailOk);
  });
  std::thread readers([&] {
    tRef<tResourceID> selected;
    ASSERT_TRUE(selected.Create(3));
    while (!stop) {
      {
        tEventLockGuard hold(LibraryLock());
        (void)GetDatabase().LayerKinds.Count;
      }
      tPackageDatabase().SetSelectedFeatures(3, selected);
      {
        // The view's options belong to its slot lock, held by every draw job that scales.
        tLockScope slot(GetDatabase().ViewSlotLocks[1]);
        (void)GetDatabase().ScaleForView(2.0f, 1, 0);
      }
    }
  });

  std::map<std::string, int32_t> answers;
  int32_t done = 0, rescanned = 0;
  while (done < kJobs || rescanned < kRescans) {
    const std::string line = Next(*inbox);
    if (line.rfind("done ", 0) == 0) {
      ++done;
      ++answers[line.substr(5, line.find(' ', 5) - 5)];
    } else if (line == "rescanned") {
      ++rescanned;
    }
  }
  stop = true;
  plotter.join();
  rescans.join();
  readers.join();
  for (std::thread& page : pages) page.join();
  Settle();

  EXPECT_EQ(int32_t(answers.size()), int32_t(kJobs)) << "every job number answered";
  for (const auto& [job, count] : answers) EXPECT_EQ(count, 1) << "job " << job;
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_GT(pageDraws.load(), 0);
  tLockScope lock(GetDatabase().DrawingLock);
  EXPECT_EQ(GetDatabase().QueuedJobs, 0);
  EXPECT_EQ(GetDatabase().Jobs.Count, 0);
}

}  // namespace
