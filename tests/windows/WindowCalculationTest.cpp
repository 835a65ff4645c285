// The window calculation task: one pass per wake over every present entry,
// outside the job lock.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/ResourceID.h"
#include "windows/WindowCalculationTask.h"

namespace {

// A job object that counts its computations and can hold one up.
class tJob : public tResourceObject {
public:
  explicit tJob(int32_t id) : Id(id) {}
  ~tJob() override { ++Destroyed; }
  int32_t Id;
  static std::atomic<int32_t> Destroyed;
};
std::atomic<int32_t> tJob::Destroyed{0};

std::mutex Mutex;
std::condition_variable Changed;
std::vector<int32_t> Computed;  // route jobs as their id, views as 100 + instance
bool Hold = false;
bool Holding = false;

void Record(int32_t what) {
  std::unique_lock<std::mutex> lock(Mutex);
  Computed.push_back(what);
  Holding = Hold;
  Changed.notify_all();
  Changed.wait(lock, [] { return !Hold; });
  Holding = false;
}

class WindowCalculationTest : public ::testing::Test {
protected:
  void SetUp() override {
    WindowCalculation.ResetForTest();
    tJob::Destroyed = 0;
    {
      std::lock_guard<std::mutex> lock(Mutex);
      Computed.clear();
      Hold = false;
      Holding = false;
    }
    tWindowCalculation::SetRouteLegTextsHook(
        [](tResourceObject& job) { Record(static_cast<tJob&>(job).Id); });
    tWindowCalculation::SetViewItemsHook([](tResourceObject&, int32_t instance) { Record(100 + instance); });
  }
  // Runs passes on a thread of its own, as the task does.
  void StartTask(int32_t passes) {
    task_ = std::thread([passes] {
      for (int32_t i = 0; i < passes; ++i) WindowCalculation.RunOnePass();
    });
  }
  void WaitUntil(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(Mutex);
    ASSERT_TRUE(Changed.wait_for(lock, std::chrono::seconds(20), done));
  }
  void TearDown() override {
    if (task_.joinable()) task_.join();
    WindowCalculation.ResetForTest();
  }
  std::thread task_;
};

TEST_F(WindowCalculationTest, ASignalWithoutEntriesWakesTheTaskForNothing) {
  StartTask(1);
  WindowCalculation.Signal();
  task_.join();
  EXPECT_EQ(WindowCalculation.PassCount(), 1);
  EXPECT_TRUE(Computed.empty());
  EXPECT_FALSE(WindowCalculation.WorkEvent.IsSignalled());
}

TEST_F(WindowCalculationTest, EveryPassComputesTheRouteThenTheViewsInOrder) {
  WindowCalculation.SetViewItems(2, tRef<tResourceObject>(tRef<tJob>::New(0)));
  WindowCalculation.SetViewItems(0, tRef<tResourceObject>(tRef<tJob>::New(0)));
  WindowCalculation.SetRouteJob(tRef<tResourceObject>(tRef<tJob>::New(7)));
  WindowCalculation.SetViewItems(4, tRef<tResourceObject>(tRef<tJob>::New(0)));  // no such view
  StartTask(2);
  WaitUntil([] { return Computed.size() == 3; });
  EXPECT_EQ(Computed, (std::vector<int32_t>{7, 100, 102}));
  // Entries stay until their client clears them: the next signal does it all again.
  WindowCalculation.ClearViewItems(0);
  WindowCalculation.Signal();
  task_.join();
  EXPECT_EQ(Computed, (std::vector<int32_t>{7, 100, 102, 7, 102}));
}

TEST_F(WindowCalculationTest, SignalsDuringAPassGiveOneMorePassOnTheOldObject) {
  WindowCalculation.SetRouteJob(tRef<tResourceObject>(tRef<tJob>::New(1)));
  {
    std::lock_guard<std::mutex> lock(Mutex);
    Hold = true;
  }
  StartTask(2);
  WaitUntil([] { return Holding; });
  // The client replaces and clears its job while the pass runs; three
  // signals come meanwhile.
  WindowCalculation.SetRouteJob(tRef<tResourceObject>(tRef<tJob>::New(2)));
  WindowCalculation.Signal();
  WindowCalculation.Signal();
  EXPECT_EQ(tJob::Destroyed.load(), 0);  // the pass still holds job 1
  {
    std::lock_guard<std::mutex> lock(Mutex);
    Hold = false;
    Changed.notify_all();
  }
  task_.join();
  EXPECT_EQ(Computed, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(tJob::Destroyed.load(), 1);
  EXPECT_EQ(WindowCalculation.PassCount(), 2);
  EXPECT_FALSE(WindowCalculation.WorkEvent.IsSignalled());
  WindowCalculation.ClearRouteJob();
  EXPECT_EQ(tJob::Destroyed.load(), 2);
}

}  // namespace
