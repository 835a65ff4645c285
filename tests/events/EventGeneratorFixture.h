#pragma once
// A fresh event generator on the real kernel: a mailbox of the test's standing in for the task's, a fresh
// store for the settings, and the task's loop run by hand, one tick at a
// time, so that no test waits for time to pass.

#include <gtest/gtest.h>

#include <vector>

#include "events/EventGenerator.h"
#include "events/Messages.h"
#include "gps/GPSReceiverStart.h"
#include "gps/GPSState.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManager.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/ComponentServer.h"
#include "kernel/KernelLock.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"
#include "n2k/Vekt2kTask.h"
#include "storage/store/StoreTestSupport.h"
#include "windows/Window.h"

struct tTestWindowCall {
  int Id;
  int32_t Event;
  bool operator==(const tTestWindowCall&) const = default;
};
// Every call the test windows (tTestWindow) got, in order.
inline std::vector<tTestWindowCall>& tTestWindowCalls() {
  static std::vector<tTestWindowCall> calls;
  return calls;
}

class EventGeneratorTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    tEventGenerator::ResetForTest();
    // The start-up allows the node's start; each case starts before it.
    ResetNmea2000TaskForTest();
    tTestWindowCalls().clear();
    // The navigation start sets the receiver up on a thread of its own:
    // without its two-second pause, and done before the case ends.
    GetGPSState().SetReceiverPause([](uint32_t) {});
    ThreadsStarted = 1;
    Restart();
    own = tMailboxRef::New();
    ASSERT_TRUE(own);
    Generator().SetMailAddress(own->Address());
    // The group manager's proxy posts its redraw requests to whatever
    // registered as package 10: the test's mailbox collects them.
    groupManager = tMailboxRef::New();
    ASSERT_TRUE(groupManager);
    ComponentServer.RegisterComponent(kGroupManagerPackageId, kPackagePriority, groupManager->Address());
    redraws_.clear();
  }

  void TearDown() override {
    WaitForReceiverStarts();
    StoreTest::TearDown();
  }

  static tEventGenerator& Generator() { return EventGenerator(); }
  // The levels of every redraw request posted to the group manager so far.
  const std::vector<int32_t>& Redraws() {
    for (const tMessageRef& message : Take(*groupManager))
      if (message->packageId == kGroupManagerPackageId && message->number == kMsgGMRequestRedraw)
        redraws_.push_back(MessageAs<tMsgGMRequestRedraw>(message)->Level);
    return redraws_;
  }

  // Every message waiting in a mailbox, oldest first.
  static std::vector<tMessageRef> Take(tMailbox& mailbox) {
    std::vector<tMessageRef> messages;
    tMessageRef message;
    while (mailbox.Receive(&message) == kMailOk && message) messages.push_back(std::move(message));
    return messages;
  }
  // Hands what waits in the own mailbox to the dispatch, as the task does.
  void DrainOwn() {
    for (const tMessageRef& message : Take(*own)) Generator().Dispatch(message);
  }
  // n ticks as the task runs them.
  void RunTicks(int n) {
    for (int i = 0; i < n; ++i) {
      Generator().ProcessInterval();
      DrainOwn();
    }
  }
  // The timer's 5 ms call, with the kernel lock the tick thread holds.
  static void TimerCall() {
    tKernelLockScope kernel;
    tEventGenerator::OnTimer();
  }

  tMailboxRef own;
  tMailboxRef groupManager;
  std::vector<int32_t> redraws_;
};

// A window of the tests: it lists the events given and logs every call it
// gets as {id, event}.
class tTestWindow : public tWindow {
public:
  using tCall = tTestWindowCall;
  static std::vector<tCall>& Calls() { return tTestWindowCalls(); }

  tTestWindow(int id, std::vector<int32_t> events)
      : tWindow(tWindowCreationRecord{}), id_(id), events_(std::move(events)) {
    InterestList = events_.data();
    InterestCount = int16_t(events_.size());
  }
  void OnEvent(int32_t event) override { Calls().push_back({id_, event}); }

private:
  int id_;
  std::vector<int32_t> events_;
};

inline tRef<tTestWindow> OpenTestWindow(int id, std::vector<int32_t> events) {
  tRef<tTestWindow> window = tRef<tTestWindow>::New(id, std::move(events));
  window->Open();
  return window;
}
