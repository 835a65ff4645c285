// The "Vekt2k" task on its own thread: the node starts on the tick after its
// start is allowed, and asks for every tick only while it has a bus to
// serve without a socket to watch; on the bus program's socket it keeps its
// own pace. The node is one per process: each test case runs in a process
// of its own.

#include "n2k/Vekt2kTask.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ProcessSupport.h"
#include "kernel/MessagingFixture.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kStack.h"
#include "n2k/stack/N2kTypes.h"

namespace {

void StartTask() {
  ThreadsStarted = 1;
  EXPECT_FALSE(Nmea2000WantsEveryTick()) << "before its start is allowed";
  static char stack[1];
  static tTask* task = new tTask(30, &Vekt2kTaskEntry, stack, 8000, "Vekt2k");
  ASSERT_TRUE(task->Started());
  AllowNmea2000Start();
  EXPECT_TRUE(Nmea2000WantsEveryTick()) << "its start waits for the next tick";
}

TEST(Vekt2kTask, WithoutABusTheNodeStopsAskingForEveryTick) {
  tWatchdog watchdog(60);
  setenv("EMU_N2K_TCP", "127.0.0.1:1", 1);  // nothing listens there
  StartTask();
  CountNmea2000Tick(true);
  while (Nmea2000WantsEveryTick()) std::this_thread::yield();
  EXPECT_EQ(GetVekt2kHost().IsStarted(), 1);
}

TEST(Vekt2kTask, OnABusTheNodeKeepsAskingForEveryTick) {
  tWatchdog watchdog(60);
  tInProcessBus::Get().Reset();
  const CanHandle monitor = tInProcessBus::Get().OpenNode();
  tInProcessBus::Attach(tN2kStack::Process());
  StartTask();
  // Its address claim on the bus shows that it started and stepped.
  bool claimed = false;
  while (!claimed) {
    CountNmea2000Tick(true);
    std::this_thread::yield();
    CanFrame frame;
    tNmea2000HostScope lock;
    while (tInProcessBus::Get().Receive(monitor, frame))
      claimed |= N2kPgnOfField(N2kPgnField(frame.Identifier)) == kPgnAddressClaim;
  }
  EXPECT_TRUE(Nmea2000WantsEveryTick());
}

// Started on the bus program's socket, where it keeps its own pace
// (StartOnTheHub), the node's task; its start is allowed.
void StartOnTheHub(const std::string& address) {
  setenv("EMU_N2K_TCP", address.c_str(), 1);
  StartTask();
  while (!GetVekt2kHost().IsStarted()) {
    CountNmea2000Tick(true);
    std::this_thread::yield();
  }
  while (Nmea2000WantsEveryTick()) std::this_thread::yield();
}

// A hub in a folder of its own under /tmp and the node's task started on it,
// its address claim seen on the bus; `hub` gets the hub's pid (the caller's
// guard ends it) and `typing`, when given, the hub's typed input.
void StartNodeOnAHub(const char* name, n2ktest::fs::path& root, pid_t& hub, int* typing = nullptr) {
  std::string pattern = std::string("/tmp/") + name + ".XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root = pattern;
  const std::string address = n2ktest::StartHub(root, hub, typing);
  ASSERT_FALSE(address.empty()) << n2ktest::ReadAll(root / "hub.err");
  StartOnTheHub(address);
  ASSERT_TRUE(n2ktest::WaitForText(root / "hub.log", " 18EEFF", 60000)) << n2ktest::ReadAll(root / "hub.log");
}

// Ends the hub and takes its folder away.
void EndTheHub(const n2ktest::fs::path& root, pid_t hub) {
  n2ktest::End(hub);
  std::error_code ignored;
  n2ktest::fs::remove_all(root, ignored);
}

// Ends the process as the program does, without the static destructors
// that would pull the store from under the node's task.
[[noreturn]] void EndTheProcess() {
  std::fflush(nullptr);
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

// Once started on the bus program's socket the node asks for no tick: it
// steps on its own clock, and a request typed into the hub is answered with
// no tick counted any more.
TEST(Vekt2kTask, OnTheBusProgramsSocketTheNodeKeepsItsOwnPace) {
  tWatchdog watchdog(120);
  n2ktest::fs::path root;
  pid_t hub = -1;
  const n2ktest::tChildGuard hubGuard{hub};
  int typing = -1;
  // Its claim settles on its own steps; then product information is asked
  // of everybody, and its last frame (counter 0x13) comes back.
  ASSERT_NO_FATAL_FAILURE(StartNodeOnAHub("vekt2k-pace", root, hub, &typing));
  SleepMilliseconds(1000);
  const std::string typed = "18EAFF10#14F001\n";
  ASSERT_EQ(write(typing, typed.data(), typed.size()), ssize_t(typed.size()));
  auto answered = [&] {
    // Its 20 frames, by the PGN in their identifiers.
    const std::string log = n2ktest::ReadAll(root / "hub.log");
    size_t frames = 0;
    for (size_t at = log.find(" 19F014"); at != std::string::npos; at = log.find(" 19F014", at + 1)) ++frames;
    return frames >= 20;
  };
  const uint32_t start = MonotonicMilliseconds();
  while (!answered() && MonotonicMilliseconds() - start < 60000) SleepMilliseconds(50);
  EXPECT_TRUE(answered()) << n2ktest::ReadAll(root / "hub.log");
  EXPECT_FALSE(Nmea2000WantsEveryTick());
  close(typing);
  EndTheHub(root, hub);
  // The node keeps its own pace to the end, reading the store as it goes.
  EndTheProcess();
}

// On its own pace the task still sees the shutdown and stops, so that a quit
// with the bus program connected does not wait out the shell's stop time.
TEST(Vekt2kTask, OnTheBusProgramsSocketTheTaskStopsAtTheShutdown) {
  tWatchdog watchdog(120);
  n2ktest::fs::path root;
  pid_t hub = -1;
  const n2ktest::tChildGuard hubGuard{hub};
  ASSERT_NO_FATAL_FAILURE(StartNodeOnAHub("vekt2k-stop", root, hub));
  SetShuttingDown();
  // A deadline, not a measure: the shell's own stop time.
  char running[256];
  int32_t tasks = 0;
  EXPECT_TRUE(WaitForTasksToStop(10000, running, int(sizeof running), tasks)) << "still running: " << running;
  EndTheHub(root, hub);
  EndTheProcess();
}

}  // namespace
