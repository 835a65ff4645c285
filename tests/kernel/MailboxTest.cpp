/*
 * Checks how mailboxes register in the one process-wide table and how messages find them. An
 * address is a slot plus a generation, and the generation comes from a counter that moves on with
 * each registration, so an address kept too long is refused even when its slot is in use again.
 * Send looks up the slot, follows an alias if one is set, queues the message and wakes a waiter;
 * Wait reports and Receive takes the message out. The cases count on finding an empty table, since
 * they name exact slots and generations.
 */
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "MessagingFixture.h"
#include "kernel/KernelLock.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"

namespace {

using MailboxTest = MessagingTest;

// Each mailbox is allocated on its own because the table keeps its address, which must not move
// when the vector grows.
std::vector<std::unique_ptr<tMailbox>> MakeMailboxes(int n) {
  std::vector<std::unique_ptr<tMailbox>> boxes;
  for (int i = 0; i < n; ++i) boxes.push_back(std::make_unique<tMailbox>());
  return boxes;
}

}  // namespace

TEST_F(MailboxTest, FullTableAndSlotReuseWithNewGeneration) {
  auto boxes = MakeMailboxes(100);
  // On a fresh table slot and generation both count up from 0, so the hundred mailboxes get (0, 0)
  // to (99, 99).
  for (int i = 0; i < 100; ++i) EXPECT_EQ(boxes[i]->Address(), tMailAddress(int16_t(i), int16_t(i)));
  EXPECT_EQ(MailboxTable.NextFreeSlot(), -1);

  tMailbox extra;  // the 101st
  EXPECT_EQ(extra.Address(), kNoMailAddress);
  EXPECT_EQ(MailboxTable.Send(extra.Address(), MakeMessage()), kMailNoDestination);
  // Registering by hand is refused as well, with 1, while the table is full.
  EXPECT_EQ(MailboxTable.Register(&extra), 1);

  boxes[37].reset();
  EXPECT_EQ(MailboxTable.NextFreeSlot(), 37);
  EXPECT_EQ(MailboxTable.GenerationAt(37), -1);
  tMailbox again;
  // The freed slot is reused with generation 100, the next after 0 to 99: the two refused
  // registrations used none up.
  EXPECT_EQ(again.Address(), tMailAddress(37, 100));
  // The unregistered 101st mailbox clears no other mailbox's slot on its way out.
}

TEST_F(MailboxTest, UnregisteredMailboxLeavesOthersAlone) {
  auto boxes = MakeMailboxes(100);
  { tMailbox extra; }
  // The mailbox that never got a slot must not clear one when it is destroyed.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(MailboxTable.MailboxAt(int16_t(i)), boxes[i].get());
}

TEST_F(MailboxTest, ResetMakesOldAddressStale) {
  auto boxes = MakeMailboxes(100);
  boxes[6].reset();  // the full table makes slot 6 the next free slot
  ASSERT_EQ(MailboxTable.NextFreeSlot(), 6);
  tMailbox& moved = *boxes[5];
  const tMailAddress old = moved.Address();
  ASSERT_EQ(old, tMailAddress(5, 5));
  moved.Reset();
  EXPECT_EQ(moved.Address().slot, 6);
  EXPECT_EQ(moved.AliasAddress(), moved.Address());
  EXPECT_EQ(MailboxTable.Send(old, MakeMessage()), kMailNoDestination);  // slot 5 empty
  tMailbox taker;
  EXPECT_EQ(taker.Address().slot, 5);
  // The old address still says generation 5, so it no longer fits slot 5's new owner; going by the
  // slot alone would hand the message to a stranger.
  EXPECT_EQ(MailboxTable.Send(old, MakeMessage()), kMailNoDestination);  // slot 5, new generation
  EXPECT_EQ(taker.QueueCount(), 0);
  // A refused message is released, not leaked.
  EXPECT_EQ(TestMessagesAlive, 0);
}

TEST_F(MailboxTest, GenerationWrapsAsSixteenBits) {
  tMailbox anchor;
  for (int i = 0; i < 70000; ++i) {
    tMailbox passing;
    // The anchor took generation 0, so pass i gets i + 1; pass 65534 gets 65535, which is -1 in
    // sixteen bits.
    if (i == 65535 - 1) {
      // The counter passes from 32767 to -32768 and on to -1 and 0 again.
      EXPECT_EQ(passing.Address().generation, -1);
    }
  }
  // 70001 registrations leave the counter at 70001 - 65536 = 4465.
  EXPECT_EQ(MailboxTable.GenerationCounter(), int16_t((70000 + 1) & 0xffff));
  // The long-lived mailbox still receives at its own address.
  EXPECT_EQ(MailboxTable.Send(anchor.Address(), MakeMessage()), kMailOk);
  EXPECT_EQ(anchor.QueueCount(), 1);
}

TEST_F(MailboxTest, WaitReturnsErrorRepliesAndLeavesMessages) {
  tMailbox box;
  // An ordinary message: the wait answers 0 and the message stays.
  ASSERT_EQ(MailboxTable.Send(box.Address(), MakeMessage()), kMailOk);
  EXPECT_EQ(box.Wait(), kMailOk);
  EXPECT_EQ(box.QueueCount(), 1);
  tMessageRef received;
  EXPECT_EQ(box.Receive(&received), kMailOk);
  EXPECT_EQ(received->number, 5);
  // Let go of the message now, so that the count of living messages can reach 0 at the end.
  received = nullptr;

  // A time-out reply is taken out and its code returned.
  ASSERT_EQ(MailboxTable.Send(box.Address(), tMessageRef(tMessageErrorRef::New(int16_t(0), kMailTimedOut))),
            kMailOk);
  EXPECT_EQ(box.Wait(), kMailTimedOut);
  EXPECT_EQ(box.QueueCount(), 0);
  // The wait itself took the error reply out, so nothing is left to receive.
  EXPECT_EQ(box.Receive(&received), kMailNothingToReceive);
  EXPECT_TRUE(received.IsEmpty());
  EXPECT_EQ(TestMessagesAlive, 0);
}

TEST_F(MailboxTest, BlockedWaitWakesOnSendFromAnotherThread) {
  tMailbox box;
  // The address is copied into the thread, which never touches the mailbox itself. The pause makes
  // it likely that the wait has begun, but the case passes in either order.
  std::thread sender([address = box.Address()] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    MailboxTable.Send(address, MakeMessage(77, 9));
  });
  EXPECT_EQ(box.Wait(), kMailOk);
  tMessageRef message;
  EXPECT_EQ(box.Receive(&message), kMailOk);
  EXPECT_EQ(message->number, 9);
  sender.join();
}

TEST_F(MailboxTest, SweepExpiresATimedWait) {
  tMailbox box;
  // Nothing is sent here, so only the sweeper can end the wait; it must be running first.
  tTimeoutSweeper sweeper;
  EXPECT_EQ(box.Wait(5), kMailTimedOut);
  sweeper.Stop();
  EXPECT_EQ(box.Countdown(), -1);
  EXPECT_EQ(MailboxTable.WaitingCount(), 0);
}

TEST_F(MailboxTest, DeliveryStopsTheCountdown) {
  tMailbox box;
  // Enters the slot in the waiting list by hand, under the kernel lock, to have a countdown
  // without blocking this thread.
  EnterKernelLock();
  MailboxTable.AddWaiting(box.Address().slot);
  LeaveKernelLock();
  EXPECT_EQ(MailboxTable.WaitingCount(), 1);
  MailboxTable.Send(box.Address(), MakeMessage());
  EXPECT_EQ(MailboxTable.WaitingCount(), 0);
}

TEST_F(MailboxTest, AliasDeliversToSharedMailboxWithTargetSlot) {
  tMailbox shared;
  tMailbox packageA;
  tMailbox packageB;
  packageA.Redirect(shared.Address());
  packageB.Redirect(shared.Address());
  ASSERT_EQ(MailboxTable.Send(packageB.Address(), MakeMessage(77, 1)), kMailOk);
  ASSERT_EQ(MailboxTable.Send(packageA.Address(), MakeMessage(77, 2)), kMailOk);
  // QueueCount looks at the mailbox's own queue, while QueueLength follows the alias: both
  // packages' messages lie in the shared one.
  EXPECT_EQ(packageA.QueueCount(), 0);
  EXPECT_EQ(MailboxTable.QueueLength(packageA.Address()), 2);
  EXPECT_EQ(MailboxTable.QueueLength(shared.Address()), 2);
  tMessageRef message;
  ASSERT_EQ(shared.Receive(&message), kMailOk);
  // The message keeps the slot it was first sent to, which tells the shared mailbox's reader which
  // package it is for.
  EXPECT_EQ(message->targetSlot, packageB.Address().slot);
  ASSERT_EQ(shared.Receive(&message), kMailOk);
  EXPECT_EQ(message->targetSlot, packageA.Address().slot);
}

TEST_F(MailboxTest, RedirectToStaleTargetChangesNothing) {
  tMailbox box;
  tMailAddress stale;
  {
    tMailbox gone;
    stale = gone.Address();
  }
  box.Redirect(stale);
  // Slots run from 0 to 99, so 100 is just past the end and -5 before the start; both must be
  // turned away before the table is indexed.
  box.Redirect(tMailAddress(100, 0));
  box.Redirect(tMailAddress(-5, 0));
  EXPECT_EQ(box.AliasAddress(), box.Address());
  EXPECT_EQ(MailboxTable.Send(box.Address(), MakeMessage()), kMailOk);
  EXPECT_EQ(box.QueueCount(), 1);
}

TEST_F(MailboxTest, DeadAliasTargetRefusesMessages) {
  tMailbox box;
  {
    tMailbox target;
    box.Redirect(target.Address());
  }
  // The alias outlives its target, and the message is refused; it does not fall back to the
  // mailbox's own queue.
  EXPECT_EQ(MailboxTable.Send(box.Address(), MakeMessage()), kMailNoDestination);
  EXPECT_EQ(TestMessagesAlive, 0);
}

namespace {
std::atomic<int> WindowPosts{0};
void CountPost(tWindowHandle) { ++WindowPosts; }
}  // namespace

TEST_F(MailboxTest, WindowMailboxPostsOncePerDelivery) {
  // Serves only as a handle that is not null; the hook counts calls and never looks at it.
  int window = 0;
  SetWindowPostHook(CountPost);
  tMailbox windowBox(&window);
  tMailbox plainBox;
  for (int i = 0; i < 3; ++i) MailboxTable.Send(windowBox.Address(), MakeMessage());
  MailboxTable.Send(plainBox.Address(), MakeMessage());
  EXPECT_EQ(WindowPosts, 3);
  // The hook is global, so it is removed before other cases send.
  SetWindowPostHook(nullptr);
}

TEST_F(MailboxTest, QueuedMessagesAreReleasedWithTheMailbox) {
  {
    tMailbox box;
    for (int i = 0; i < 4; ++i) MailboxTable.Send(box.Address(), MakeMessage());
    EXPECT_EQ(TestMessagesAlive, 4);
    // Peeking adds a reference and leaves the queue alone. Declared after the mailbox, this
    // reference goes first, and the mailbox's end releases the last one.
    tMessageRef peeked = box.PeekFront();
    EXPECT_EQ(box.QueueCount(), 4);
  }
  EXPECT_EQ(TestMessagesAlive, 0);
}

TEST_F(MailboxTest, MailboxArrayThroughHandle) {
  tMailboxRef boxes;
  ASSERT_TRUE(boxes.Create(3));
  EXPECT_EQ(boxes[0].Address().slot, 0);
  EXPECT_EQ(boxes[2].Address().slot, 2);
  // Dropping the handle destroys the array, and each element gives its slot back.
  boxes = nullptr;
  for (int16_t slot = 0; slot < 3; ++slot) EXPECT_EQ(MailboxTable.MailboxAt(slot), nullptr);
}

TEST_F(MailboxTest, ShutdownNeverBlocks) {
  tMailbox box;
  ShuttingDown = 1;
  EXPECT_EQ(box.Wait(), kMailShutDown);  // queues the shutdown error message
  EXPECT_EQ(box.Wait(), kMailOk);        // a message is queued now: no block
  tMessageRef message;
  // The queued shutdown error is not handed out as an ordinary message.
  EXPECT_EQ(box.Receive(&message), kMailNothingToReceive);
}

// Tasks still starting when the unit shuts down make their mailboxes, and
// proxies come and go, on several threads at once: each mailbox must get a
// slot of its own and leave the table as it found it.
TEST_F(MailboxTest, MailboxesMadeOnSeveralThreadsAfterShutdownKeepTheirOwnSlots) {
  ShuttingDown = 1;
  constexpr int kThreads = 4;
  std::atomic<int> ready{0};
  std::atomic<int> clashes{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      // The threads wait for one another here, so that their registrations really overlap.
      ++ready;
      while (ready < kThreads) std::this_thread::yield();
      for (int i = 0; i < 3000; ++i) {
        tMailbox a;
        tMailbox b;
        // The kernel lock keeps the other threads from changing the table between the checks. At
        // most eight of these mailboxes live at once, so a full table cannot explain a clash.
        EnterKernelLock();
        if (a.Address() == b.Address() || MailboxTable.MailboxAt(a.Address().slot) != &a ||
            MailboxTable.MailboxAt(b.Address().slot) != &b)
          ++clashes;
        LeaveKernelLock();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(clashes, 0);
  for (int16_t slot = 0; slot < kMailboxSlotCount; ++slot) EXPECT_EQ(MailboxTable.MailboxAt(slot), nullptr);
}

TEST_F(MailboxTest, ReleaseAllWakesReceiversAndEmptiesTheTable) {
  tMailbox waiting;
  tMailbox idle;
  // 99 is none of the expected answers, so a result that was never stored shows.
  std::atomic<int> result{99};
  std::thread receiver([&] { result = waiting.Wait(); });
  // Usually blocked by now; a receiver that comes later finds its mailbox
  // released and returns all the same.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  MailboxTable.ReleaseAll();
  receiver.join();
  // The released receiver gets the ordinary answer although no message came.
  EXPECT_EQ(result, kMailOk);
  EXPECT_EQ(MailboxTable.MailboxAt(0), nullptr);
  EXPECT_EQ(MailboxTable.NextFreeSlot(), 0);
  EXPECT_EQ(MailboxTable.GenerationCounter(), 0);
  // The idle mailbox still exists but its slot is empty, so its address leads nowhere.
  EXPECT_EQ(MailboxTable.Send(idle.Address(), MakeMessage()), kMailNoDestination);
}
