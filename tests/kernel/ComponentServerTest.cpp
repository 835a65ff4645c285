/*
 * Drives the component server by registering mailbox addresses under a type with a priority, then
 * checking what it answers and what it sends. One kind of subscriber hears when the head of a
 * type's list changes, the other hears of each registration. Most cases subscribe, register and
 * drain the mailboxes on one thread, because the notices are already queued when the registering
 * call returns. The server is a global object, and the exact counts expected here need each case
 * to start with empty lists for the types it uses. Two cases add threads: one runs the server's
 * own task, the other registers from several threads at once.
 */
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "MessagingFixture.h"
#include "kernel/ComponentServer.h"
#include "kernel/ComponentServerMessages.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/Task.h"

namespace {

// Must be a type the server accepts, and so must kType + 1, which the threaded case uses as a
// second list. 40 is already refused.
constexpr int32_t kType = 14;

// Holds plain copies of the checked fields, so they stay readable after Drain has reused its
// message handle.
struct tNotice {
  int16_t number;
  int32_t type;
  tMailAddress address;
  // Slot the message was sent to. A redirected mailbox keeps its own slot here, although the
  // message lands in another queue.
  int16_t targetSlot;
};

// Receives until the mailbox reports something other than kMailOk, so an empty mailbox gives an
// empty vector and a second call sees only newer messages.
std::vector<tNotice> Drain(tMailbox& box) {
  std::vector<tNotice> notices;
  tMessageRef message;
  while (box.Receive(&message) == kMailOk) {
    // The cast below fits only this package's messages.
    EXPECT_EQ(message->packageId, kComponentServerPackageId);
    auto* notice = MessageAs<tMsgCPComponent>(message);
    notices.push_back({message->number, notice->type, notice->address, message->targetSlot});
  }
  return notices;
}

using ComponentServerTest = MessagingTest;

}  // namespace

TEST_F(ComponentServerTest, PrimaryChangesReachSubscribersInListOrder) {
  // Two subscribers aliased to one mailbox show the order of the sends.
  tMailbox shared, first, second;
  // With both redirected, one queue records the sends to either subscriber in sequence; two
  // separate queues could not show which was sent first.
  first.Redirect(shared.Address());
  second.Redirect(shared.Address());
  tMailbox newcomers;
  ComponentServer.SubscribeToComponent(kType, first.Address());
  ComponentServer.SubscribeToComponent(kType, second.Address());
  ComponentServer.SubscribeToNewComponents(kType, newcomers.Address());
  EXPECT_EQ(shared.QueueCount(), 0);  // an empty type answers nothing

  tMailbox a, b, c;
  ComponentServer.RegisterComponent(kType, 128, a.Address());
  // An equal priority goes in ahead of the older entry, so B becomes the head and the subscribers
  // are told again.
  ComponentServer.RegisterComponent(kType, 128, b.Address());
  // Priority 100 sorts behind both entries at 128. The head stays B, so only newcomers hears of C.
  ComponentServer.RegisterComponent(kType, 100, c.Address());

  auto primary = Drain(shared);
  ASSERT_EQ(primary.size(), 4u);  // A, then B; C changes nothing
  // Two changes of primary times two subscribers give four notices: both hear of A before either
  // hears of B.
  const tMailAddress expected[] = {a.Address(), a.Address(), b.Address(), b.Address()};
  const int16_t order[] = {first.Address().slot, second.Address().slot};
  for (size_t i = 0; i < primary.size(); ++i) {
    EXPECT_EQ(primary[i].number, kMsgCPNewPrimaryComponent);
    EXPECT_EQ(primary[i].type, kType);
    EXPECT_EQ(primary[i].address, expected[i]);
    // Notices 0 and 2 went to first, 1 and 3 to second, which is the order they subscribed in.
    EXPECT_EQ(primary[i].targetSlot, order[i % 2]);
  }
  auto all = Drain(newcomers);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].number, kMsgCPNewComponent);
  EXPECT_EQ(all[2].address, c.Address());

  tMailAddress address;
  EXPECT_EQ(ComponentServer.GetPrimaryComponent(kType, &address), 0);
  EXPECT_EQ(address, b.Address());
  int32_t count = 0;
  ComponentServer.GetComponentCount(kType, &count);
  EXPECT_EQ(count, 3);
  // Descending priority, newest first among equals.
  const tMailAddress ordered[] = {b.Address(), a.Address(), c.Address()};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ComponentServer.GetComponentAddress(kType, i, &address), 0);
    EXPECT_EQ(address, ordered[i]);
  }
  // Index 3 is one past the last of three entries. The call returns 1 and also overwrites the
  // address left by the loop.
  EXPECT_EQ(ComponentServer.GetComponentAddress(kType, 3, &address), 1);
  EXPECT_EQ(address, kNoMailAddress);
}

// The second registration adds no entry, yet it is still announced, so a subscriber to new
// components must cope with hearing the same address twice.
TEST_F(ComponentServerTest, SameAddressTwiceIsOneEntryTwoNotices) {
  tMailbox newcomers, package;
  ComponentServer.SubscribeToNewComponents(kType, newcomers.Address());
  ComponentServer.RegisterComponent(kType, 128, package.Address());
  ComponentServer.RegisterComponent(kType, 128, package.Address());
  int32_t count = 0;
  ComponentServer.GetComponentCount(kType, &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Drain(newcomers).size(), 2u);
}

TEST_F(ComponentServerTest, LateSubscribersLearnWhatIsThere) {
  tMailbox a, b;
  ComponentServer.RegisterComponent(kType, 128, a.Address());
  ComponentServer.RegisterComponent(kType, 50, b.Address());
  tMailbox late, lateAll;
  // Subscribing to a type that already has components is answered at once, with the head only: A
  // at 128, not B at 50.
  ComponentServer.SubscribeToComponent(kType, late.Address());
  auto notices = Drain(late);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].address, a.Address());
  // This kind of subscription replays the whole list instead, one notice per entry.
  ComponentServer.SubscribeToNewComponents(kType, lateAll.Address());
  notices = Drain(lateAll);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].address, a.Address());  // head first
  EXPECT_EQ(notices[1].address, b.Address());
}

TEST_F(ComponentServerTest, BadTypesAndEmptyTypes) {
  // Starts out as a real-looking address so the check shows that a failed lookup clears it.
  tMailAddress address(3, 3);
  EXPECT_EQ(ComponentServer.GetPrimaryComponent(kType, &address), 1);
  EXPECT_EQ(address, kNoMailAddress);
  tMailbox box;
  // Values above and below the accepted range. Registration returns 1, and lookups answer as they
  // do for an empty type.
  for (int32_t type : {40, 1000, -1}) {
    EXPECT_EQ(ComponentServer.RegisterComponent(type, 128, box.Address()), 1);
    ComponentServer.SubscribeToComponent(type, box.Address());
    // The previous pass left kNoMailAddress here, so it is set again to make the clearing visible.
    address = box.Address();
    EXPECT_EQ(ComponentServer.GetPrimaryComponent(type, &address), 1);
    EXPECT_EQ(address, kNoMailAddress);
    int32_t count = 5;
    ComponentServer.GetComponentCount(type, &count);
    EXPECT_EQ(count, 0);
  }
  EXPECT_EQ(box.QueueCount(), 0);
}

TEST_F(ComponentServerTest, DirectCallPackageRegistersWithoutAddress) {
  // Graphics and the menu server register {-1, 0}: a primary that no
  // message reaches.
  ComponentServer.RegisterComponent(9, 128, kNoMailAddress);
  tMailAddress address(1, 1);
  // The result 0 is what tells a component registered without an address from a missing one, as
  // both give kNoMailAddress.
  EXPECT_EQ(ComponentServer.GetPrimaryComponent(9, &address), 0);
  EXPECT_EQ(address, kNoMailAddress);
}

TEST_F(ComponentServerTest, FullSubscriberListDropsFurtherSubscriptions) {
  std::vector<std::unique_ptr<tMailbox>> subscribers;
  // One more than the 50 subscribers a type holds. The last call reports nothing; its mailbox
  // simply never gets a notice.
  for (int i = 0; i < 51; ++i) {
    subscribers.push_back(std::make_unique<tMailbox>());
    ComponentServer.SubscribeToComponent(kType, subscribers.back()->Address());
  }
  tMailbox package;
  ComponentServer.RegisterComponent(kType, 128, package.Address());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(subscribers[i]->QueueCount(), 1) << i;
  EXPECT_EQ(subscribers[50]->QueueCount(), 0);
}

TEST_F(ComponentServerTest, GoneSubscriberIsSkipped) {
  tMailbox stays;
  {
    tMailbox gone;
    // This one subscribes first, so a failed send to it must not end the round before stays is
    // reached.
    ComponentServer.SubscribeToComponent(kType, gone.Address());
  }
  ComponentServer.SubscribeToComponent(kType, stays.Address());
  tMailbox package;
  ComponentServer.RegisterComponent(kType, 128, package.Address());
  EXPECT_EQ(stays.QueueCount(), 1);
}

TEST_F(ComponentServerTest, ListCopyAndClear) {
  tComponentList list;
  // Inserted out of order, the list grows as 10, then 30 10, then 30 20 10.
  for (int16_t priority : {10, 30, 20}) {
    auto entry = tRef<tComponentEntry>::New();
    entry->priority = priority;
    entry->address = tMailAddress(priority, 0);
    list.Insert(entry);
  }
  tComponentList copy;
  copy.CopyFrom(list);
  ASSERT_EQ(copy.count, 3);
  int16_t expected[] = {30, 20, 10};
  int i = 0;
  for (auto at = copy.GetHead(); at; at = at->next) EXPECT_EQ(at->priority, expected[i++]);
  // Walking the next links would not reveal a wrong tail, so last is checked separately.
  EXPECT_EQ(copy.last->priority, 10);
  list.Clear();
  EXPECT_EQ(list.count, 0);
  EXPECT_TRUE(list.first.IsEmpty());
  EXPECT_TRUE(list.last.IsEmpty());
}

TEST_F(ComponentServerTest, ServerTaskRegistersAfterAllTasksAndDrainsItsMailbox) {
  std::thread task(ComponentServerTask, nullptr);
  task.detach();  // a task never returns
  TaskStartedEvent.WaitAndReset();
  tMailAddress address;
  // The task has started but must not register itself until AllTasksCreatedEvent is set.
  EXPECT_EQ(ComponentServer.GetPrimaryComponent(kComponentServerPackageId, &address), 1);
  AllTasksCreatedEvent.Set();
  // Polls for about two seconds at least. Each failed lookup clears address, so the assertion
  // after the loop also catches a timeout.
  for (int i = 0; i < 2000 && ComponentServer.GetPrimaryComponent(kComponentServerPackageId, &address) != 0;
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(address, kNoMailAddress);
  // Its handler tables are empty: every message is released unread.
  for (int16_t number : {0, 5, 12, 13, -1})
    MailboxTable.Send(address, MakeMessage(kComponentServerPackageId, number));
  // Messages are handled on the task's thread, so the test waits for the count of live ones to
  // fall to zero.
  for (int i = 0; i < 2000 && TestMessagesAlive != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(TestMessagesAlive, 0);
  EXPECT_EQ(MailboxTable.QueueLength(address), 0);
}

// Packages still starting when the unit shuts down register and subscribe
// on several threads at once: every registration and subscription must land.
TEST_F(ComponentServerTest, RegistrationsOnSeveralThreadsAfterShutdownAllLand) {
  // Set before the threads start, so that all their calls run in the shutdown state.
  ShuttingDown = 1;
  constexpr int kThreads = 4;
  constexpr int kEach = 150;
  constexpr int kSubscribersEach = 10;
  constexpr int32_t kOtherType = kType + 1;
  std::vector<std::unique_ptr<tMailbox>> subscribers;
  for (int i = 0; i < kThreads * kSubscribersEach; ++i) subscribers.push_back(std::make_unique<tMailbox>());
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Holds each thread until all four are running, so that their calls overlap.
      ++ready;
      while (ready < kThreads) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) {
        // Priorities 0 to 6 spread the inserts through the list, and the pair (t, i) is unique, so
        // none merges with another: 4 * 150 = 600 entries.
        ComponentServer.RegisterComponent(kType, int16_t(i % 7), tMailAddress(int16_t(t), int16_t(i)));
        // Each thread uses its own slice of subscribers, thread 2 taking 20 to 29. The 40 in total
        // stay below the limit of 50.
        if (i < kSubscribersEach)
          ComponentServer.SubscribeToComponent(kOtherType, subscribers[t * kSubscribersEach + i]->Address());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  int32_t count = 0;
  ComponentServer.GetComponentCount(kType, &count);
  EXPECT_EQ(count, kThreads * kEach);
  // Walking by index checks that the links agree with the stored count; a lost insert could leave
  // the count right and the chain short.
  int32_t walked = 0;
  tMailAddress at;
  while (ComponentServer.GetComponentAddress(kType, walked, &at) == 0) ++walked;
  EXPECT_EQ(walked, kThreads * kEach);
  // Every subscription was recorded: each hears of the new primary.
  ComponentServer.RegisterComponent(kOtherType, kPackagePriority, kNoMailAddress);
  for (size_t i = 0; i < subscribers.size(); ++i) EXPECT_EQ(subscribers[i]->QueueCount(), 1) << i;
}
