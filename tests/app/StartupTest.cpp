#include "app/Startup.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "alarms/AlarmList.h"
#include "app/TaskTable.h"
#include "gps/GPSState.h"
#include "groups/GroupManager.h"
#include "kernel/CallbackPackage.h"
#include "kernel/FileNames.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "kernel/Tick.h"
#include "platform/Clock.h"
#include "storage/flash/FlashMessages.h"
#include "storage/flash/FlashStore.h"

TEST(TestKeywords, LaterMatchesOverrideEarlierOnes) {
  struct tCase {
    const char* commandLine;
    std::vector<int32_t> modes;
  };
  const tCase cases[] = {
      {"", {}},      {"demo test", {}},  // case-sensitive
      {"TEST", {1}}, {"x LCDTEST y", {1, 2}}, {"TUNINGTEST", {1, 3}}, {"LCDTEST TUNINGTEST", {1, 2, 3}},
  };
  for (const tCase& c : cases) EXPECT_EQ(TestModesIn(c.commandLine), c.modes) << c.commandLine;
}

TEST(TestKeywords, EachMatchSetsTheStartModeAndSwitchesAlarmsOff) {
  ApplyTestKeywords("normal start");
  EXPECT_EQ(tGroupManager::StartMode(), 0);
  EXPECT_TRUE(tAlarmList::Enabled());
  ApplyTestKeywords("LCDTEST");
  EXPECT_EQ(tGroupManager::StartMode(), 2);
  EXPECT_FALSE(tAlarmList::Enabled());
}

TEST(FileNames, ExtensionOfTheFileNameOnlyIsReplaced) {
  struct tCase {
    const char* path;
    const char* base;
  };
  const tCase cases[] = {
      {"/opt/Units/Demo.exe", "/opt/Units/Demo"},
      {"/opt/my.units/Demo", "/opt/my.units/Demo"},
      {"/work/./build/bin/emulator", "/work/./build/bin/emulator"},
      {"/opt/v1.2/Demo.x.exe", "/opt/v1.2/Demo.x"},
      {"/opt/units/.hidden", "/opt/units/.hidden"},
      {"Demo.exe", "Demo"},
  };
  for (const tCase& c : cases) EXPECT_EQ(BasePathWithoutExtension(c.path), c.base) << c.path;

  ASSERT_TRUE(DeriveFileNames("/opt/my.units/Demo.exe"));
  EXPECT_STREQ(DatFileName, "/opt/my.units/Demo.dat");
  EXPECT_STREQ(IniFileName, "/opt/my.units/Demo.ini");
  EXPECT_STREQ(Fl0FileName, "/opt/my.units/Demo.fl0");
}

TEST(FileNames, PathsLongerThanTheBuffersLeaveNamesEmpty) {
  const std::string deep = "/" + std::string(300, 'a') + "/Demo";
  ASSERT_TRUE(DeriveFileNames(deep));  // longer than the unit's 255 characters
  EXPECT_EQ(std::string(DatFileName), deep + ".dat");
  EXPECT_FALSE(DeriveFileNames("/" + std::string(kFileNameBufferSize, 'b')));
  EXPECT_STREQ(IniFileName, "");
  EXPECT_FALSE(DeriveFileNames(""));
}

TEST(TaskTable, HasTheUnitsRowsInOrder) {
  const char* names[] = {"Idle",
                         "ComponentServer",
                         "Audio",
                         "KeyServer",
                         "Sonar",
                         "SonarMaster",
                         "SonarSPI",
                         "Graphics",
                         "DataStorage",
                         "MenuServer",
                         "ModeServer",
                         "Flash",
                         "EventGenerator",
                         "Vekt2k",
                         "Alarms",
                         "Plotter",
                         "GroupManager",
                         "SerialServer",
                         "GPS",
                         "Navigation",
                         "FlashProgrammer",
                         "Tests",
                         "WindowCalculation",
                         "SunMoon",
                         "Database",
                         "Overlay Data",
                         "OrvaneFileScan",
                         "PlotterDrawing",
                         "DatabaseDrawing",
                         "DataSearch",
                         "Compaction"};
  const int callbacks[] = {3, 7, 9, 10, 14, 17, 18, 19, 21, 23};
  ASSERT_EQ(kTaskTableRowCount, 31);
  int callbackIndex = 0;
  for (int i = 0; i < kTaskTableRowCount; ++i) {
    EXPECT_STREQ(TaskTable[i].name, names[i]);
    EXPECT_NE(TaskTable[i].entry, nullptr);
    const bool callback = callbackIndex < 10 && callbacks[callbackIndex] == i;
    if (callback) ++callbackIndex;
    EXPECT_EQ(TaskTable[i].stackArea == nullptr, callback) << names[i];
    EXPECT_EQ(TaskTable[i].stackSize == 0, callback) << names[i];
  }
  EXPECT_EQ(TaskTable[0].priority, 0);
  EXPECT_EQ(TaskTable[1].priority, 255);
  EXPECT_EQ(TaskTable[29].stackSize, 45000);
}

namespace {

std::mutex EventsLock;
std::vector<std::string> Events;
int Policies[4] = {-1, -1, -1, -1};
int MessagesSeen = 0;
int BaseThreads = 0;
int ThreadsAtCallback[3] = {0, 0, 0};

int CountThreads() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

int ThreadsNamed(const std::string& name) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string line;
    count += std::getline(comm, line) && line == name;
  }
  return count;
}

void Note(const std::string& text) {
  std::lock_guard<std::mutex> guard(EventsLock);
  Events.push_back(text);
}

template <int N>
void ThreadedRow(void* argument) {
  Note("thread " + std::to_string(N) + (argument ? " with argument" : ""));
  {
    std::lock_guard<std::mutex> guard(EventsLock);
    Policies[N] = sched_getscheduler(0);
  }
  TaskStartedEvent.Set();
  AllTasksCreatedEvent.Wait();
  Note("registered " + std::to_string(N));
  for (;;) SleepMilliseconds(1000);
}

tMailboxRef CallbackMailbox;
void CountMessage(tMessageRef* message) {
  if (message && *message) ++MessagesSeen;
}

template <int N>
void CallbackRow(void* argument) {
  auto* record = static_cast<tRegistrationRecord*>(argument);
  // Every threaded row before this one already runs: a row's thread is
  // started before the next row is looked at.
  Note("callback " + std::to_string(N) + (record->sharedMailbox == SharedMailbox ? " shared" : ""));
  std::lock_guard<std::mutex> guard(EventsLock);
  ThreadsAtCallback[N] = CountThreads();
  if (N != 1) return;  // reached by direct calls only
  CallbackMailbox = tMailboxRef::New();
  CallbackMailbox->Redirect(record->sharedMailbox->Address());
  record->slot = CallbackMailbox->Address().slot;
  record->callback = &CountMessage;
}

// Both cases end in the shutdown, which the next case must not start in.
class InitializationTask : public ::testing::Test {
protected:
  void SetUp() override {
    ThreadsStarted = 1;
    ShuttingDown = 0;
  }
  void TearDown() override { ShuttingDown = 0; }
};

}  // namespace

TEST_F(InitializationTask, StartsRowsStrictlyInOrderAndServesCallbackPackages) {
  char stack[1];
  const tTaskRow rows[] = {
      {0, &ThreadedRow<0>, stack, 3000, "Row0"}, {20, &ThreadedRow<1>, stack, 800, "Row1"},
      {46, &CallbackRow<1>, nullptr, 0, "Cb1"},  {24, &ThreadedRow<2>, stack, 4096, "Row2"},
      {40, &CallbackRow<2>, nullptr, 0, "Cb2"},  {6, &ThreadedRow<3>, stack, 4096, "Row3"},
  };
  EXPECT_FALSE(SharedMailbox);
  BaseThreads = CountThreads();
  RunTaskTable(rows, 6);
  const int threadsAfter = CountThreads();
  {
    // Each row's thread exists before the next row is looked at (a
    // sanitizer may add a helper thread of its own, hence the lower bound).
    std::lock_guard<std::mutex> guard(EventsLock);
    EXPECT_GE(ThreadsAtCallback[1], BaseThreads + 2);
    EXPECT_EQ(ThreadsAtCallback[2], ThreadsAtCallback[1] + 1);
    EXPECT_EQ(threadsAfter, ThreadsAtCallback[2] + 1);
    std::vector<std::string> callbacks;
    for (const std::string& event : Events)
      if (event.rfind("callback", 0) == 0) callbacks.push_back(event);
    EXPECT_EQ(callbacks, (std::vector<std::string>{"callback 1 shared", "callback 2 shared"}));
  }
  ASSERT_TRUE(SharedMailbox);
  const int16_t slot = CallbackMailbox->Address().slot;
  EXPECT_EQ(CallbackTable[slot], &CountMessage);

  AllTasksCreatedEvent.Set();
  // A deadline, not a measure: row 0 runs at the host's idle priority, which
  // a busy host may give no turn for many seconds.
  size_t noted = 0;
  for (const uint32_t start = MonotonicMilliseconds();
       noted < 10 && MonotonicMilliseconds() - start < 60000;) {
    SleepMilliseconds(10);
    std::lock_guard<std::mutex> guard(EventsLock);
    noted = Events.size();
  }
  EXPECT_EQ(noted, 10u);  // every threaded row went on past AllTasksCreatedEvent
  {
    std::lock_guard<std::mutex> guard(EventsLock);
    EXPECT_EQ(Policies[0], SCHED_IDLE);  // firmware priority 0
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Policies[i], SCHED_OTHER);
  }

  // A message to the package's own address reaches its callback through the
  // shared mailbox.
  EXPECT_EQ(MailboxTable.Send(CallbackMailbox->Address(), tMessageRef::New(2, 5)), 0);
  EXPECT_TRUE(ServeOneCallbackMessage());
  EXPECT_EQ(MessagesSeen, 1);

  // After shutdown the loop no longer blocks and calls nothing.
  MailboxTable.Send(CallbackMailbox->Address(), tMessageRef::New(2, 5));
  SetShuttingDown();
  EXPECT_FALSE(ServeOneCallbackMessage());
  EXPECT_EQ(MessagesSeen, 1);
}

// A shutdown during start-up: rows not yet started stay unstarted, since a
// new task would find its package locks inert.
TEST_F(InitializationTask, StartsNoRowOnceShuttingDown) {
  char stack[1];
  const tTaskRow rows[] = {{46, &CallbackRow<2>, nullptr, 0, "Cb2"},
                           {20, &ThreadedRow<1>, stack, 800, "Row1"}};
  {
    std::lock_guard<std::mutex> guard(EventsLock);
    Events.clear();  // what the rows of an earlier case noted
  }
  SetShuttingDown();
  const int before = CountThreads();
  RunTaskTable(rows, 2);
  EXPECT_EQ(CountThreads(), before);
  std::lock_guard<std::mutex> guard(EventsLock);
  EXPECT_TRUE(Events.empty());
}

namespace {

// Ends the idle task as the shutdown does and takes the process out of the
// shutdown; true once the task counts as stopped and its thread is gone. A
// deadline, not a measure: the thread has idle priority and may wait long
// for a turn on a busy host.
bool StopIdleTask(const tTask& idle) {
  SetShuttingDown();
  const uint32_t start = MonotonicMilliseconds();
  auto ended = [&idle] { return idle.Stopped() && ThreadsNamed("Idle") == 0; };
  while (!ended() && MonotonicMilliseconds() - start < 60000) SleepMilliseconds(20);
  ShuttingDown = 0;
  return ended();
}

}  // namespace

TEST(IdleTask, SetsTheIdleEventWhileRequested) {
  ThreadsStarted = 1;
  ShuttingDown = 0;
  IdleFlag = 0;
  tTask idle(0, &IdleTask, &idle, 3000, "Idle");
  ASSERT_TRUE(idle.Started());
  IdleRequested = 1;
  IdleEvent.WaitAndReset();
  EXPECT_EQ(IdleFlag.load(), 1) << "each turn also tells the event generator it ran";
  IdleRequested = 0;
  EXPECT_FALSE(IdleEvent.IsSignalled());
  EXPECT_TRUE(StopIdleTask(idle));
}

// The process cannot end before every thread of it has, and a thread of
// idle priority may wait tens of seconds for a turn on a busy host: the
// idle task's thread ends on the turn in which it sees the shutdown instead
// of sleeping on until the process ends, which would need one more turn.
TEST(IdleTask, ItsThreadEndsAtTheShutdown) {
  ThreadsStarted = 1;
  ShuttingDown = 0;
  tTask idle(0, &IdleTask, &idle, 3000, "Idle");
  ASSERT_TRUE(idle.Started());
  ASSERT_EQ(ThreadsNamed("Idle"), 1);
  EXPECT_TRUE(StopIdleTask(idle)) << "stopped: " << idle.Stopped()
                                  << ", threads left: " << ThreadsNamed("Idle");
}

// Card detection has no second of its own, which would wake the tick thread
// out of step with the GPS clock's: it looks on the clock's new second.
TEST(TickCalls, CardDetectionLooksOnTheGpsSecondWithoutAWakeOfItsOwn) {
  ThreadsStarted = 1;
  const tTickCalls& calls = PackageTickCalls();
  EXPECT_EQ(calls.every1000Ms, nullptr);
  tMailboxRef flash = tMailboxRef::New();
  ASSERT_TRUE(flash);
  GetFlashStore().SetFlashTaskAddress(flash->Address());
  std::vector<int> newSeconds, pings;
  for (int step = 1; step <= 500; ++step) {
    const int32_t before = GetGPSState().ClockSeconds();
    calls.clockTick(5);
    if (GetGPSState().ClockSeconds() != before) newSeconds.push_back(step);
    tMessageRef message;
    while (flash->Receive(&message) == kMailOk && message) {
      EXPECT_EQ(message->number, kMsgFLPingDevices);
      pings.push_back(step);
    }
  }
  EXPECT_EQ(newSeconds.size(), 2u);
  EXPECT_EQ(pings, newSeconds);
}
