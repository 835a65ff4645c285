#include <gtest/gtest.h>

#include "EventGeneratorFixture.h"
#include "events/PackageEventGenerator.h"
#include "kernel/ComponentServer.h"
#include "kernel/KernelTestSupport.h"
#include "kernel/MailboxTable.h"
#include "kernel/Task.h"
#include "kernel/Time.h"
#include "storage/values/DataValue.h"

namespace {

struct tReceived {
  int16_t Number;
  int32_t Value;  // the pulse's interval or the callback's key
  bool operator==(const tReceived&) const = default;
};

class PulseListTest : public EventGeneratorTest {
protected:
  void SetUp() override {
    EventGeneratorTest::SetUp();
    requester = tMailboxRef::New();
    ASSERT_TRUE(requester);
  }
  // The pulses and callbacks the requester got during one tick.
  std::vector<tReceived> Tick() {
    RunTicks(1);
    std::vector<tReceived> got;
    for (const tMessageRef& m : Take(*requester)) {
      if (m->number == kMsgEGPulseEvent) got.push_back({m->number, MessageAs<tMsgEGPulseEvent>(m)->interval});
      if (m->number == kMsgEGDelayedCallback)
        got.push_back({m->number, MessageAs<tMsgEGDelayedCallback>(m)->key});
    }
    return got;
  }
  // The ticks (1-based) at which the requester got anything, up to n.
  std::vector<int> TicksWithMessages(int n) {
    std::vector<int> ticks;
    for (int t = 1; t <= n; ++t)
      if (!Tick().empty()) ticks.push_back(t);
    return ticks;
  }
  tMailAddress Requester() const { return requester->Address(); }

  tMailboxRef requester;
};

TEST_F(PulseListTest, PulsesFireByTheirIntervalFromTheTickTheyFired) {
  Generator().AddPulseUpdate(12, Requester());
  EXPECT_EQ(TicksWithMessages(8), (std::vector<int>{2, 4, 6, 8}));
}

// A pulse asked while one of the same period is listed fires with it, the
// first time too (never later than its own period); other periods keep
// their own ticks.
TEST_F(PulseListTest, PulsesOfOnePeriodShareTheirTicks) {
  tMailboxRef second = tMailboxRef::New();
  ASSERT_TRUE(second);
  Generator().AddPulseUpdate(100, Requester());  // every 20 ticks
  RunTicks(7);
  Generator().AddPulseUpdate(100, second->Address());
  Generator().AddPulseUpdate(50, second->Address());   // another period: tick 17
  Generator().AddPulseUpdate(102, second->Address());  // 20 ticks as well
  std::vector<std::pair<int, int32_t>> got;            // {tick, interval} of the second requester
  for (int t = 8; t <= 40; ++t) {
    Tick();
    for (const tMessageRef& m : Take(*second))
      if (m->number == kMsgEGPulseEvent) got.push_back({t, MessageAs<tMsgEGPulseEvent>(m)->interval});
  }
  const std::vector<std::pair<int, int32_t>> expected = {{17, 50}, {20, 100}, {20, 102}, {27, 50},
                                                         {37, 50}, {40, 100}, {40, 102}};
  EXPECT_EQ(got, expected);
}

TEST_F(PulseListTest, AShortPulseFiresEveryTickAsFiveMsAndIsCancelledByItsOwnInterval) {
  Generator().AddPulseUpdate(3, Requester());
  EXPECT_EQ(Tick(), (std::vector<tReceived>{{kMsgEGPulseEvent, 5}}));
  EXPECT_EQ(Tick(), (std::vector<tReceived>{{kMsgEGPulseEvent, 5}}));
  Generator().RemovePulseUpdate(5, Requester());  // keyed by the interval asked for
  EXPECT_EQ(Generator().PulseCount(), 1);
  Generator().RemovePulseUpdate(3, Requester());
  EXPECT_EQ(Generator().PulseCount(), 0);
  EXPECT_TRUE(Tick().empty());
}

TEST_F(PulseListTest, DelayedCallbacksFireOnceAfterTheirDelay) {
  Generator().AddDelayedCallback(0, 7, Requester());
  Generator().AddDelayedCallback(1004, 9, Requester());
  EXPECT_EQ(Tick(), (std::vector<tReceived>{{kMsgEGDelayedCallback, 7}}));
  EXPECT_EQ(TicksWithMessages(250), (std::vector<int>{199}));  // tick 200 from the request
  EXPECT_EQ(Generator().PulseCount(), 0);
}

TEST_F(PulseListTest, DueCallbacksInTheFirstAndLastSlotsFireInOneTick) {
  Generator().AddDelayedCallback(10, 1, Requester());
  Generator().AddPulseUpdate(1000, Requester());
  Generator().AddDelayedCallback(10, 3, Requester());
  EXPECT_TRUE(Tick().empty());
  const std::vector<tReceived> got = Tick();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (tReceived{kMsgEGDelayedCallback, 1}));
  EXPECT_EQ(got[1], (tReceived{kMsgEGDelayedCallback, 3}));
  EXPECT_EQ(Generator().PulseCount(), 1);
}

// A pulse is keyed by its interval: taking back a callback of the same key
// and requester leaves the pulse.
TEST_F(PulseListTest, TakingBackACallbackLeavesAPulseOfTheSameKey) {
  Generator().AddPulseUpdate(40, Requester());
  Generator().AddDelayedCallback(100, 40, Requester());
  Generator().RemoveDelayedCallback(40, Requester());
  EXPECT_EQ(Generator().PulseCount(), 1);
  EXPECT_EQ(TicksWithMessages(40), (std::vector<int>{8, 16, 24, 32, 40}));
}

TEST_F(PulseListTest, TheFiftyFirstRequestIsRefusedAndTraced) {
  for (int i = 0; i < 50; ++i) Generator().AddPulseUpdate(1000 + i, Requester());
  Generator().AddDelayedCallback(0, 99, Requester());
  EXPECT_EQ(Generator().PulseCount(), 50);
  EXPECT_TRUE(TraceHolds("callback 99 for mailbox"));
  EXPECT_TRUE(Tick().empty());
}

TEST_F(PulseListTest, TheProxysPostsReachTheListThroughTheTasksMailbox) {
  ComponentServer.RegisterComponent(kEventGeneratorPackage, kPackagePriority, own->Address());
  tPackageEventGenerator().RequestPulseUpdate(10, Requester());
  tPackageEventGenerator().RequestDelayedCallback(20, 4, Requester());
  DrainOwn();
  EXPECT_EQ(Generator().PulseCount(), 2);
  EXPECT_EQ(TicksWithMessages(4), (std::vector<int>{2, 4}));
  tPackageEventGenerator().CancelPulseUpdate(10, Requester());
  tPackageEventGenerator().CancelDelayedCallback(4, Requester());
  DrainOwn();
  EXPECT_EQ(Generator().PulseCount(), 0);
}

TEST_F(PulseListTest, MessagesWithoutAHandlerChangeNothing) {
  for (int16_t number : {2, 5, 10, 14, 60, 75, 76, 10001}) {
    tRef<tMessage> message = tRef<tMessage>::New(kEventGeneratorPackage, number);
    Generator().Dispatch(message);
  }
  Generator().Dispatch(tMessageRef(tRef<tMessage>::New(99, int16_t(13))));  // another package's 13
  EXPECT_EQ(Generator().TickCount(), 0u);
  EXPECT_EQ(Generator().PulseCount(), 0);
}

using TimerTest = EventGeneratorTest;

TEST_F(TimerTest, PostsATickUntilAHundredMessagesWait) {
  TimerCall();
  EXPECT_EQ(MailboxTable.QueueLength(own->Address()), 1);
  for (int i = 1; i < 100; ++i) MailboxTable.Send(own->Address(), tRef<tMessage>::New(77, int16_t(1)));
  TimerCall();  // dropped: the task is too far behind
  EXPECT_EQ(MailboxTable.QueueLength(own->Address()), 100);
  Take(*own);
  TimerCall();
  EXPECT_EQ(MailboxTable.QueueLength(own->Address()), 1);
}

TEST_F(TimerTest, PostsNothingBeforeTheTaskHasAnAddress) {
  Generator().SetMailAddress(kNoMailAddress);
  TimerCall();
  EXPECT_EQ(MailboxTable.QueueLength(own->Address()), 0);
}

TEST_F(TimerTest, CountdownJobsRunOnTheirTicks) {
  std::vector<int> event46;
  tRef<tTestWindow> window = OpenTestWindow(1, {46});
  int seconds = 0;
  for (int t = 1; t <= 403; ++t) {
    const size_t before = tTestWindow::Calls().size();
    RunTicks(1);
    if (tTestWindow::Calls().size() > before) event46.push_back(t);
    if (t == 1) {
      // The status value is published at once, then every 201 ticks.
      tLockScope lock(Generator().Lock);
      const tDataValue& status = Generator().SerialData.Source.Readings.Get(tDataIdent{29});
      EXPECT_TRUE(status.IsValid());
      EXPECT_EQ(status.Value, 1470.0);
    }
    if (t == 1 || t == 202 || t == 403) ++seconds;
  }
  EXPECT_EQ(event46, (std::vector<int>{1, 162, 323}));
  EXPECT_EQ(Generator().Core().RunningSeconds, uint32_t(seconds));
  EXPECT_EQ(Generator().TickCount(), 403u);
}

TEST_F(TimerTest, BusyLevelFollowsTheIdleFlagAndHoldsBackEvent54) {
  tRef<tTestWindow> window = OpenTestWindow(1, {54});
  auto count54 = [] {
    int n = 0;
    for (const auto& call : tTestWindow::Calls()) n += call.Event == 54;
    return n;
  };
  // Starved: the level rises by one every 10 ticks from 10.
  IdleFlag = 0;
  RunTicks(300);
  EXPECT_EQ(Generator().BusyLevel(), 40);
  EXPECT_EQ(count54(), 29);  // steps at levels 11..39
  RunTicks(100);
  EXPECT_EQ(count54(), 29);
  // Idle again: three down per step with the flag set.
  IdleFlag = 1;
  RunTicks(10);
  EXPECT_EQ(Generator().BusyLevel(), 47);
  for (int i = 0; i < 20; ++i) {
    IdleFlag = 1;
    RunTicks(10);
  }
  EXPECT_EQ(Generator().BusyLevel(), -1);
  EXPECT_GT(count54(), 29);
}

// The timer holds back the steps in which nothing is due and posts them with
// the next one that has work; the task runs each as its own tick.
class HeldBackTickTest : public EventGeneratorTest {
protected:
  // Timer steps until one is posted (its post then handled as the task
  // does); -1 when none is within the limit.
  int StepsUntilPost(int limit) {
    for (int n = 1; n <= limit; ++n) {
      TimerCall();
      if (MailboxTable.QueueLength(own->Address()) == 0) continue;
      DrainOwn();
      Generator().PublishDueTick();
      return n;
    }
    return -1;
  }
  void HoldBack(int steps) {
    for (int i = 0; i < steps; ++i) TimerCall();
    ASSERT_EQ(MailboxTable.QueueLength(own->Address()), 0);
  }
  std::vector<uint16_t> CallbackKeys() {
    std::vector<uint16_t> keys;
    for (const tMessageRef& m : Take(*requester))
      if (m->number == kMsgEGDelayedCallback) keys.push_back(MessageAs<tMsgEGDelayedCallback>(m)->key);
    return keys;
  }
  tMailboxRef requester = tMailboxRef::New();
};

TEST_F(HeldBackTickTest, StepsWithNothingDueGoWithTheNextDueOneAndRequestsCountFromNow) {
  // Before the task has worked out its next due tick, every step is posted.
  ASSERT_EQ(StepsUntilPost(1), 1);
  Generator().AddDelayedCallback(50, 7, requester->Address());
  EXPECT_EQ(StepsUntilPost(100), 10);
  EXPECT_EQ(CallbackKeys(), std::vector<uint16_t>{7});
  EXPECT_EQ(Generator().TickCount(), 11u);
  // Steps held back still count, and a request made meanwhile counts from
  // the step it was made in, not from the last tick run.
  HoldBack(5);
  EXPECT_EQ(Generator().TickCount(), 16u);
  Generator().AddDelayedCallback(20, 8, requester->Address());
  EXPECT_EQ(StepsUntilPost(100), 4);
  EXPECT_EQ(CallbackKeys(), std::vector<uint16_t>{8});
  EXPECT_EQ(Generator().TickCount(), 20u);
}

// Right after a post, before the task has run it, the timer already knows
// the next due tick the task foresaw, so it does not wake on the next step
// only to learn it; what the task then finds due sooner still wins.
TEST_F(HeldBackTickTest, AfterAPostTheTimerWaitsForTheForeseenNextTick) {
  ASSERT_EQ(StepsUntilPost(1), 1);
  Generator().AddPulseUpdate(100, requester->Address());  // every 20 ticks
  int steps = 0;
  do {
    TimerCall();
    ++steps;
  } while (MailboxTable.QueueLength(own->Address()) == 0 && steps < 100);
  ASSERT_EQ(steps, 20);
  EXPECT_EQ(tEventGenerator::StepsUntilDue(), 20u) << "the pulse's next turn, before the task ran the post";
  DrainOwn();
  Generator().PublishDueTick();
  EXPECT_EQ(tEventGenerator::StepsUntilDue(), 20u);
  Generator().AddDelayedCallback(10, 3, requester->Address());
  EXPECT_EQ(tEventGenerator::StepsUntilDue(), 2u);
  EXPECT_EQ(StepsUntilPost(100), 2);
  EXPECT_EQ(CallbackKeys(), std::vector<uint16_t>{3});
}

// A heading turn the navigation state holds back is due when its second
// is up: the timer wakes the task for it, though nothing else is due.
TEST_F(HeldBackTickTest, AHeldHeadingTurnWakesTheTaskWhenItsSecondIsUp) {
  ASSERT_EQ(StepsUntilPost(1), 1);
  ASSERT_GT(StepsUntilPost(1000), 20) << "nothing due within 100 ms";
  {
    tLockScope lock(Generator().Lock);
    tGPSKV& nav = Generator().Navigation;
    nav.HeadingHeld = true;
    nav.PreviousAnnouncedAt = GetMilliseconds() - (kHeadingChangeMs - 100);
  }
  Generator().PublishDueTick();
  const int steps = StepsUntilPost(1000);
  EXPECT_GT(steps, 0);
  EXPECT_LE(steps, 20);
}

// The countdown jobs wake nobody: they wait up to a second for a tick that
// is due anyway (here a 1 s pulse's) and still run on their own ticks.
TEST_F(HeldBackTickTest, CountdownJobsGoWithThePulsesTicks) {
  ASSERT_EQ(StepsUntilPost(1), 1);  // the countdowns' first turn
  ASSERT_EQ(Generator().Core().RunningSeconds, 1u);
  Generator().AddPulseUpdate(1000, requester->Address());  // ticks 201, 401, ...
  std::vector<uint32_t> posts;
  for (int n = 0; n < 5; ++n) {
    ASSERT_GT(StepsUntilPost(300), 0);
    posts.push_back(Generator().TickCount());
  }
  EXPECT_EQ(posts, (std::vector<uint32_t>{201, 401, 601, 801, 1001}));
  // The running seconds counted on ticks 202, 403, 604 and 805 as ever.
  EXPECT_EQ(Generator().Core().RunningSeconds, 5u);
}

TEST_F(HeldBackTickTest, HeldBackBusyStepsReadTheIdleFlagAsItStands) {
  IdleFlag = 1;
  ASSERT_EQ(StepsUntilPost(1), 1);  // a busy step at once: 10 - 3
  ASSERT_EQ(Generator().BusyLevel(), 7);
  struct tRow {
    uint8_t flag;
    int32_t level;  // after nine more busy steps
  };
  for (const tRow& row : {tRow{1, -2}, tRow{0, 7}}) {
    IdleFlag = row.flag;
    HoldBack(90);
    Generator().AddDelayedCallback(0, 1, requester->Address());
    ASSERT_EQ(StepsUntilPost(1), 1);
    EXPECT_EQ(Generator().BusyLevel(), row.level) << "idle flag " << int(row.flag);
    EXPECT_EQ(IdleFlag.load(), 0) << "taken once the post was run";
  }
}

TEST_F(HeldBackTickTest, AWindowListeningForEvent54GetsItEveryTenTicks) {
  IdleFlag = 1;
  ASSERT_EQ(StepsUntilPost(1), 1);
  tRef<tTestWindow> window = OpenTestWindow(1, {54});
  int posts = 0;
  for (int i = 0; i < 100; ++i) {
    IdleFlag = 1;
    TimerCall();
    if (MailboxTable.QueueLength(own->Address()) == 0) continue;
    ++posts;
    DrainOwn();
    Generator().PublishDueTick();
  }
  EXPECT_EQ(posts, 10);
  int events54 = 0;
  for (const auto& call : tTestWindow::Calls()) events54 += call.Event == 54;
  EXPECT_EQ(events54, 10);
}

using StorageCheckTest = EventGeneratorTest;

TEST_F(StorageCheckTest, AlarmsAreRaisedOncePerCrossing) {
  struct tRow {
    bool low;
    int32_t secondsLeft;
    std::vector<int32_t> alarms;
  };
  const tRow rows[] = {
      {false, 250, {7, 8}},                                        // both at once at the first check
      {false, 250, {}},     {false, 550, {}},   {false, 700, {}},  // 8's latch clears above 600
      {false, 250, {8}},    {false, 1100, {}},  {false, 500, {}}, {false, 1300, {}},  // 7's above 1200
      {false, 500, {7}},    {true, 5000, {26}}, {true, 5000, {}}, {false, 5000, {}}, {true, 5000, {26}},
  };
  for (const tRow& row : rows) {
    int32_t alarms[4] = {-1, -1, -1, -1};
    Generator().UpdateStorageLatches(row.low, row.secondsLeft, alarms);
    std::vector<int32_t> raised;
    for (int i = 0; alarms[i] != 0; ++i) raised.push_back(alarms[i]);
    EXPECT_EQ(raised, row.alarms) << "time left " << row.secondsLeft << (row.low ? ", storage low" : "");
  }
}

}  // namespace
