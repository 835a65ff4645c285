// The event generator's task on its own thread, paced by the tick's
// schedule on a clock of the test's, serving a package of the test's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EventGeneratorFixture.h"
#include "events/EventGenerator.h"
#include "events/Messages.h"
#include "events/PackageEventGenerator.h"
#include "gps/SerialServer.h"
#include "graphics/GraphicsState.h"
#include "kernel/ComponentServer.h"
#include "kernel/ComponentServerMessages.h"
#include "kernel/MailboxTable.h"
#include "kernel/MessagingFixture.h"
#include "kernel/Task.h"
#include "kernel/Tick.h"
#include "platform/Clock.h"
#include "sonar/Sonar.h"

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

// A deadline, not a measure: the task stops within milliseconds of the
// shutdown, but a sanitizer build on a loaded two-core machine is slow to
// give it its turns (the waits of the screenshot tests).
constexpr uint32_t kStopDeadlineMs = 60000;

// The task's own entry on its thread, on a fresh event generator and store;
// messages reach it in its mailbox as from the other packages.
class EventGeneratorTaskShutdownTest : public EventGeneratorTest {
protected:
  void StartTask() {
    AllTasksCreatedEvent.Set();
    task_ = std::make_unique<tTask>(32, &EventGeneratorTask, stack_, 12000, "EventGenerator");
    ASSERT_TRUE(task_->Started());
    // Its own mailbox replaces the fixture's once it runs, and its own
    // registration comes back to it as any other.
    ASSERT_TRUE(Eventually([] { return Generator().Startup().EventGeneratorPending; }));
    address_ = Generator().MailAddress();
  }
  // Returns once the task has handled everything posted before.
  void WaitUntilHandled() {
    const int32_t pulses = Generator().PulseCount();
    Post(tRef<tMsgEGRequestPulseUpdate>::New(50, own->Address()));
    ASSERT_TRUE(Eventually([pulses] { return Generator().PulseCount() == pulses + 1; }));
  }
  void Post(tMessageRef message) { ASSERT_EQ(MailboxTable.Send(address_, std::move(message), 0), kMailOk); }
  void Register(int32_t type) { Post(tRef<tMsgCPNewPrimaryComponent>::New(type, tMailAddress{3, 1})); }
  static std::vector<int> Steps() {
    uint8_t log[tEventGenerator::kStartupLogSize];
    const int32_t count = Generator().StartupLog(log);
    return std::vector<int>(log, log + std::min(count, tEventGenerator::kStartupLogSize));
  }
  // Whether the condition came true within the deadline.
  template <class tCondition>
  static bool Eventually(tCondition condition) {
    const uint32_t start = MonotonicMilliseconds();
    while (!condition() && MonotonicMilliseconds() - start < kStopDeadlineMs) SleepMilliseconds(1);
    return condition();
  }
  bool StoppedAfterShutdown() {
    return Eventually([this] { return task_->Stopped(); });
  }

  std::unique_ptr<tTask> task_;
  tMailAddress address_;
  char stack_[1] = {};
};

// A start-up step under way when the unit shuts down is the last: the
// steps due after it in the same registration are not begun, nor a sonar
// view not yet begun. Each may take seconds on a loaded host, and every
// package lock is inert from the shutdown on. The step is held at a lock
// of the test's until the shutdown.
struct tStepUnderWay {
  const char* name;
  tCriticalSection& (*lock)();
  std::vector<int32_t> before;  // registered first, handled before the lock is held
  int32_t last;                 // the registration whose steps are under way
  std::vector<int> steps;       // the steps it logs
  int32_t sonarViews;
};

void PrintTo(const tStepUnderWay& row, std::ostream* out) { *out << row.name; }

// Steps: 2 settings reloaded (the task's own registration), 3 sonar
// started, 4 serial settings applied, 7 data storage's load; the
// navigation start (5) and its notice (6) are due after them.
const tStepUnderWay kStepsUnderWay[] = {
    {"serial settings",
     []() -> tCriticalSection& { return GetSerialServer().Lock(); },
     {8, 14, 5, 6},
     17,
     {4},
     0},
    {"sonar start",
     []() -> tCriticalSection& { return GraphicsState.Lock; },
     {9, 6, 17, 8, 14, 5},
     18,
     {3},
     0},
};

class StartupStepAtShutdownTest : public EventGeneratorTaskShutdownTest,
                                  public ::testing::WithParamInterface<tStepUnderWay> {};

TEST_P(StartupStepAtShutdownTest, IsTheLastStepAndItsTaskStops) {
  const tStepUnderWay& row = GetParam();
  StartTask();
  for (int32_t type : row.before) Register(type);
  WaitUntilHandled();
  const size_t logged = Steps().size();
  {
    tLockScope held(row.lock());
    Register(row.last);
    ASSERT_TRUE(Eventually([&] { return row.lock().EntryCount() == 2; }));
    SetShuttingDown();
  }
  ASSERT_TRUE(StoppedAfterShutdown()) << "steps: " << ::testing::PrintToString(Steps());
  const std::vector<int> steps = Steps();
  EXPECT_EQ(std::vector<int>(steps.begin() + std::ptrdiff_t(logged), steps.end()), row.steps);
  EXPECT_EQ(Sonar().ViewCount(), row.sonarViews);
}

INSTANTIATE_TEST_SUITE_P(Steps, StartupStepAtShutdownTest, ::testing::ValuesIn(kStepsUnderWay),
                         [](const ::testing::TestParamInfo<tStepUnderWay>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
