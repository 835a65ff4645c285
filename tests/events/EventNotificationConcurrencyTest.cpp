// Windows that go on one task while another notifies: run under the thread
// sanitizer too. None is called once its destructor has begun, none is
// destroyed twice.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "events/EventGenerator.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/StartupFlags.h"
#include "windows/Window.h"

namespace {

constexpr int32_t kEvent = 5;
constexpr int32_t kInterest[] = {kEvent};

std::atomic<int> Destroyed{0};
std::atomic<int> CalledWhileDying{0};
std::atomic<int> Calls{0};
tCriticalSection SharedWindowLock{4702, "ComponentServer"};

class tFragileWindow : public tWindow {
public:
  tFragileWindow() : tWindow(tWindowCreationRecord{}) {
    InterestList = kInterest;
    InterestCount = 1;
    WindowLock = &SharedWindowLock;
  }
  ~tFragileWindow() override {
    alive_ = false;
    ++Destroyed;
    // Widens the time between the last handle going and the window leaving
    // the listener table (in the base destructor).
    for (int i = 0; i < 20; ++i) std::this_thread::yield();
  }
  void OnEvent(int32_t) override {
    if (!alive_) ++CalledWhileDying;
    ++Calls;
  }

private:
  std::atomic<bool> alive_{true};
};

TEST(EventNotificationConcurrencyTest, WindowsGoingOnAnotherTaskAreNeverCalledOrRevived) {
  ThreadsStarted = 1;
  constexpr int kRounds = 60;
  // Windows of one round may still be held by a notification while the
  // next round's open: two rounds fit the table.
  constexpr int kWindowsPerRound = 20;
  std::atomic<bool> stop{false};
  std::thread notifier([&] {
    while (!stop) tEventGenerator::NotifyEvent(kEvent);
  });
  std::mt19937 random(7);
  // At least kRounds, and until the notifier has reached a window: on loaded
  // cores its thread may not run for a long while.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int rounds = 0;
  for (; rounds < kRounds || (Calls.load() == 0 && std::chrono::steady_clock::now() < deadline); ++rounds) {
    std::vector<tRef<tFragileWindow>> windows;
    for (int i = 0; i < kWindowsPerRound; ++i) {
      windows.push_back(tRef<tFragileWindow>::New());
      windows.back()->Open();
    }
    std::shuffle(windows.begin(), windows.end(), random);
    for (tRef<tFragileWindow>& window : windows) {
      window = nullptr;
      std::this_thread::yield();
    }
  }
  stop = true;
  notifier.join();
  EXPECT_EQ(CalledWhileDying.load(), 0);
  EXPECT_EQ(Destroyed.load(), rounds * kWindowsPerRound);
  EXPECT_EQ(EventGenerator().ListenerCount(), 0);
  EXPECT_GT(Calls.load(), 0);
}

}  // namespace
