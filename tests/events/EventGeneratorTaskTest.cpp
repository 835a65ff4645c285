// The event generator's task on its own thread, paced by the tick's
// schedule on a clock of the test's, serving a package of the test's.

#include <gtest/gtest.h>

#include <thread>

#include "events/EventGenerator.h"
#include "events/Messages.h"
#include "events/PackageEventGenerator.h"
#include "kernel/ComponentServer.h"
#include "kernel/MailboxTable.h"
#include "kernel/MessagingFixture.h"
#include "kernel/Task.h"
#include "kernel/Tick.h"

namespace {

// Time moves only when the schedule sleeps.
class tTestClock final : public tTickClock {
public:
  uint32_t Now() override { return now_; }
  void Sleep(uint32_t ms) override { now_ += ms; }

private:
  uint32_t now_ = 1000;
};

template <class tCondition>
void WaitFor(tCondition condition) {
  while (!condition()) std::this_thread::yield();
}

int TakeAll(tMailbox& mailbox) {
  int count = 0;
  tMessageRef message;
  while (mailbox.Receive(&message) == kMailOk && message) count += message->number == kMsgEGPulseEvent;
  return count;
}

TEST(EventGeneratorTaskTest, APackageGetsTwentyPulsesOf50MsInASecond) {
  tWatchdog watchdog(60);
  ThreadsStarted = 1;
  char stack[1];
  tTask task(32, &EventGeneratorTask, stack, 12000, "EventGenerator");
  ASSERT_TRUE(task.Started());
  AllTasksCreatedEvent.Set();
  WaitFor([] { return !ComponentServer.PeekPrimaryAddress(kEventGeneratorPackage).IsNone(); });

  tMailboxRef package = tMailboxRef::New();
  tPackageEventGenerator().RequestPulseUpdate(50, package->Address());
  WaitFor([] { return EventGenerator().PulseCount() == 1; });

  tTickCalls calls;
  calls.every5Ms = &tEventGenerator::OnTimer;
  tTestClock clock;
  tTickSchedule schedule(calls, clock);
  schedule.Begin();
  int pulses = 0;
  const uint32_t first = EventGenerator().TickCount();
  for (uint32_t pass = 1; pass <= 200; ++pass) {
    schedule.RunPass();
    // Each tick is handled before the next is posted, as on an idle unit.
    WaitFor([&] { return EventGenerator().TickCount() == first + pass; });
    pulses += TakeAll(*package);
  }
  EXPECT_EQ(pulses, 20);
  SetShuttingDown();
}

}  // namespace
