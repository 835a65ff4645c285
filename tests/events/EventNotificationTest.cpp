#include <gtest/gtest.h>

#include <algorithm>

#include "EventGeneratorFixture.h"
#include "kernel/KernelTestSupport.h"

namespace {

using Call = tTestWindow::tCall;

class EventNotificationTest : public EventGeneratorTest {
protected:
  std::vector<Call> Calls() const { return tTestWindow::Calls(); }
};

TEST_F(EventNotificationTest, Event14FlipsTheBlinkPhaseAndSendsEvent1First) {
  tRef<tTestWindow> second = OpenTestWindow(14, {14});
  tRef<tTestWindow> blink = OpenTestWindow(1, {1});
  ASSERT_TRUE(Generator().BlinkPhase());
  tEventGenerator::NotifyEvent(14);
  EXPECT_EQ(Calls(), (std::vector<Call>{{1, 1}, {14, 14}}));
  EXPECT_FALSE(Generator().BlinkPhase());
  // One redraw request for each event some window took.
  EXPECT_EQ(Redraws(), (std::vector<int32_t>{0, 0}));
}

TEST_F(EventNotificationTest, OneRedrawRequestPerEventAtItsLevel) {
  tRef<tTestWindow> a = OpenTestWindow(1, {17, 3});
  tRef<tTestWindow> b = OpenTestWindow(2, {17, 17});
  tEventGenerator::NotifyEvent(17);
  EXPECT_EQ(Calls(), (std::vector<Call>{{1, 17}, {2, 17}}));  // listed twice, called once
  EXPECT_EQ(Redraws(), (std::vector<int32_t>{2}));
  tEventGenerator::NotifyEvent(3);
  EXPECT_EQ(Redraws(), (std::vector<int32_t>{2, 1}));
  tEventGenerator::NotifyEvent(5);  // nobody listens
  EXPECT_EQ(Redraws(), (std::vector<int32_t>{2, 1}));
}

TEST_F(EventNotificationTest, OnlyActiveListenersAreCalled) {
  tRef<tTestWindow> quiet = OpenTestWindow(1, {8});
  tRef<tTestWindow> deaf = tRef<tTestWindow>::New(2, std::vector<int32_t>{});
  deaf->Open();  // interested in nothing: never a listener
  EXPECT_EQ(Generator().ListenerCount(), 1);
  quiet->Active = 0;  // deactivated while a notification copies the table
  tEventGenerator::NotifyEvent(8);
  quiet->Deactivate();
  EXPECT_EQ(Generator().ListenerCount(), 0);
  tEventGenerator::NotifyEvent(8);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(EventNotificationTest, TheFortySixthListenerIsRefusedAndRemovalKeepsTheRest) {
  std::vector<tRef<tTestWindow>> windows;
  for (int i = 0; i < 46; ++i) windows.push_back(OpenTestWindow(i, {9}));
  EXPECT_EQ(Generator().ListenerCount(), 45);
  EXPECT_TRUE(TraceHolds("listener table full, window {0, 0} (tTestWindow)"))
      << "the trace names the window left deaf";
  windows[3]->Deactivate();
  windows[3]->Deactivate();  // not a listener any more: nothing happens
  tEventGenerator::NotifyEvent(9);
  std::vector<int> called;
  for (const Call& call : Calls()) called.push_back(call.Id);
  std::sort(called.begin(), called.end());
  std::vector<int> expected;
  for (int i = 0; i < 45; ++i)
    if (i != 3) expected.push_back(i);
  EXPECT_EQ(called, expected);
}

TEST_F(EventNotificationTest, AWindowGoneAtItsLastHandleLeavesTheTable) {
  tRef<tTestWindow> window = OpenTestWindow(1, {4});
  window = nullptr;
  EXPECT_EQ(Generator().ListenerCount(), 0);
  tEventGenerator::NotifyEvent(4);
  EXPECT_TRUE(Calls().empty());
}

// A window whose destructor notifies: its last handle has gone and it is
// still listed (the base destructor has not run yet), the state a
// notification on another task can find it in.
int DyingWindowDestructions = 0;
bool DyingWindowCalledWhileDying = false;

class tDyingWindow : public tTestWindow {
public:
  tDyingWindow() : tTestWindow(7, {6}) {}
  ~tDyingWindow() override {
    dying_ = true;
    ++DyingWindowDestructions;
    tEventGenerator::NotifyEvent(6);
  }
  void OnEvent(int32_t event) override {
    if (dying_) DyingWindowCalledWhileDying = true;
    tTestWindow::OnEvent(event);
  }

private:
  bool dying_ = false;
};

TEST_F(EventNotificationTest, AWindowPastItsLastHandleIsNeverCalledNorBroughtBack) {
  tRef<tTestWindow> other = OpenTestWindow(2, {6});
  {
    tRef<tDyingWindow> dying = tRef<tDyingWindow>::New();
    dying->Open();
  }
  EXPECT_EQ(DyingWindowDestructions, 1);
  EXPECT_FALSE(DyingWindowCalledWhileDying);
  EXPECT_EQ(Calls(), (std::vector<Call>{{2, 6}}));
  EXPECT_EQ(Generator().ListenerCount(), 1);
}

TEST_F(EventNotificationTest, UnderTheEventGeneratorsLockTheTaskDelivers) {
  tRef<tTestWindow> window = OpenTestWindow(1, {12});
  {
    tLockScope lock(Generator().Lock);
    tEventGenerator::NotifyEvent(12);
    EXPECT_TRUE(Calls().empty());
  }
  DrainOwn();
  EXPECT_EQ(Calls(), (std::vector<Call>{{1, 12}}));
}

TEST_F(EventNotificationTest, AHandlerMayCallTheEventGeneratorAgain) {
  class tReentrant : public tTestWindow {
  public:
    tReentrant() : tTestWindow(1, {20, 21}) {}
    void OnEvent(int32_t event) override {
      tTestWindow::OnEvent(event);
      if (event == 20) tEventGenerator::NotifyEvent(21);
    }
  };
  tRef<tReentrant> window = tRef<tReentrant>::New();
  window->Open();
  tEventGenerator::NotifyEvent(20);
  EXPECT_EQ(Calls(), (std::vector<Call>{{1, 20}, {1, 21}}));
}

// Event 0 fires once for the latest arming; a disarmed one never fires.
TEST_F(EventNotificationTest, TheTimeOutFollowsTheLatestArming) {
  tRef<tTestWindow> window = OpenTestWindow(1, {0});
  auto fired = [] { return tTestWindow::Calls().size(); };
  Generator().ArmTimeoutEvent(500);
  RunTicks(20);  // 100 ms later
  Generator().ArmTimeoutEvent(2000);
  RunTicks(399);
  EXPECT_EQ(fired(), 0u);  // the first arming's callback came and was ignored
  RunTicks(1);
  EXPECT_EQ(fired(), 1u);
  RunTicks(500);
  EXPECT_EQ(fired(), 1u);

  Generator().ArmTimeoutEvent(100);
  Generator().DisarmTimeoutEvent();
  RunTicks(100);
  EXPECT_EQ(fired(), 1u);

  // Each arming takes the last one's callback back: a box drawn again and
  // again leaves one waiting, not one per drawing in a list of fifty.
  const int32_t before = Generator().PulseCount();
  for (int32_t i = 0; i < 80; ++i) Generator().ArmTimeoutEvent(3000);
  EXPECT_EQ(Generator().PulseCount(), before + 1);
  RunTicks(600);
  EXPECT_EQ(fired(), 2u);
}

// The display test's tick and the time-out are two one-shots: an
// animation re-arming its tick every 100 ms neither fires nor delays the
// time-out a pop-up box waits for, and ending it leaves the time-out armed.
TEST_F(EventNotificationTest, TheDisplayTestTickLeavesTheTimeOutAlone) {
  tRef<tTestWindow> box = OpenTestWindow(1, {0});
  tRef<tTestWindow> test = OpenTestWindow(2, {kEventDisplayTestTick});
  auto count = [](int32_t window) {
    const auto calls = tTestWindow::Calls();
    return std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.Id == window; });
  };
  Generator().ArmTimeoutEvent(500);
  for (int32_t i = 0; i < 4; ++i) {
    Generator().ArmDisplayTestTick(100);
    RunTicks(20);
  }
  EXPECT_EQ(count(2), 4);
  EXPECT_EQ(count(1), 0);
  Generator().ArmDisplayTestTick(100);
  Generator().DisarmDisplayTestTick();
  RunTicks(20);
  EXPECT_EQ(count(1), 1) << "the time-out comes at 500 ms";
  EXPECT_EQ(count(2), 4) << "a disarmed tick never comes";
}

}  // namespace
