// The lock-order check: orders between lock classes, global to the process,
// reported the first time one closes a cycle or goes up the unit's lock
// order.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TreePaths.h"
#include "kernel/CriticalSection.h"
#include "kernel/KernelLock.h"
#include "kernel/LockOrder.h"
#include "kernel/StartupFlags.h"
#include "platform/Thread.h"

namespace {

struct tSeen {
  int32_t taken;
  int32_t held;
  std::string text;
};
std::vector<tSeen> Seen;

void Keep(const tLockOrderReport& report) { Seen.push_back({report.TakenId, report.HeldId, report.Text}); }

class LockOrderTest : public ::testing::Test {
protected:
  void SetUp() override {
    Seen.clear();
    previous_ = SetLockOrderReportHook(&Keep);
  }
  void TearDown() override { SetLockOrderReportHook(previous_); }

private:
  tLockOrderReportHook previous_ = nullptr;
};

// A lock that only tells the check, as the kernel's locks do in test builds.
struct tTestLock {
  tTestLock(int32_t id, const char* name) : site(id, name, __FILE__, __LINE__) {}
  void Enter() { LockOrderAcquire(this, site); }
  void Leave() { LockOrderRelease(this); }
  tLockOrderSite site;
};

// Takes the locks of each list nested, in order, and leaves them again.
void TakeNested(std::deque<tTestLock>& locks, const std::vector<int>& order) {
  for (int i : order) locks[i].Enter();
  for (auto it = order.rbegin(); it != order.rend(); ++it) locks[*it].Leave();
}

TEST_F(LockOrderTest, AnOrderClosingACycleIsReportedOnceWithBothLocks) {
  struct tCase {
    const char* name;
    std::vector<std::vector<int>> turns;
    int taken, held;  // -1: no report
  };
  const tCase cases[] = {
      {"both ways", {{0, 1}, {1, 0}, {1, 0}}, 0, 1},
      {"a ring of three", {{0, 1}, {1, 2}, {2, 0}}, 0, 2},
      {"a chain, then its last before its first", {{0, 1, 2}, {2, 0}}, 0, 2},
      {"a longer way round", {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, 0, 3},
      {"one order again and again", {{0, 1}, {0, 1, 2}, {1, 2}, {0, 2}}, -1, -1},
      {"two of one class in both orders", {{0, 4}, {4, 0}}, -1, -1},
      {"one at a time", {{0}, {1}, {0}, {1}}, -1, -1},
  };
  int32_t base = 91000;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    base += 10;
    // Lock 4 is a second lock of lock 0's class.
    std::deque<tTestLock> locks;
    for (int i = 0; i < 4; ++i) locks.emplace_back(base + i, "Test");
    locks.emplace_back(base, "Test");
    Seen.clear();
    for (const auto& turn : c.turns) TakeNested(locks, turn);
    if (c.taken < 0) {
      EXPECT_TRUE(Seen.empty()) << Seen.front().text;
      continue;
    }
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].taken, base + c.taken);
    EXPECT_EQ(Seen[0].held, base + c.held);
    // Every lock of the cycle is named with its number.
    for (int i = 0; i <= std::max(c.taken, c.held); ++i)
      EXPECT_NE(Seen[0].text.find(std::to_string(base + i) + " Test"), std::string::npos) << Seen[0].text;
  }
}

TEST_F(LockOrderTest, OrdersOfDifferentThreadsMeetWithoutRunningTogether) {
  std::deque<tTestLock> locks;
  locks.emplace_back(92000, "Outer");
  locks.emplace_back(92001, "Inner");
  std::thread first([&] {
    SetCurrentThreadName("FirstOrder");
    TakeNested(locks, {0, 1});
  });
  first.join();
  std::thread second([&] {
    SetCurrentThreadName("SecondOrder");
    TakeNested(locks, {1, 0});
  });
  second.join();
  ASSERT_EQ(Seen.size(), 1u);
  const std::string& text = Seen[0].text;
  // Both threads, what each held and where.
  for (const char* part :
       {"FirstOrder", "SecondOrder", "92000 Outer", "92001 Inner", "call stack", "LockOrderTest.cpp"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

// Locks of the unit's table are checked against it on first sight: the
// reverse order need not have run in this process.
TEST_F(LockOrderTest, TakingALockOfTheTableUnderOneBelowItIsReportedAtOnce) {
  struct tCase {
    const char* name;
    int32_t held, taken;
    const char* heldName;
    const char* takenName;
    bool reported;
  };
  const tCase cases[] = {
      {"data storage, then the event generator", 9000, 5500, "ComponentServer", "ComponentServer", true},
      {"the event generator, then data storage", 5500, 9000, "ComponentServer", "ComponentServer", false},
      {"a window, then the window list", 4702, 4700, "ComponentServer", "ComponentServer", true},
      {"the kernel lock, then a named lock above it", 0, 0, "KernelLock", "Plotter", true},
      {"a lock outside the table, then one in it", 95000, 9000, "Test", "ComponentServer", false},
      {"a lock of the table, then one outside it", 9000, 95001, "ComponentServer", "Test", false},
      {"two chart view slots against slot order", 6102, 6101, "ComponentServer", "ComponentServer", false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::deque<tTestLock> locks;
    locks.emplace_back(c.held, c.heldName);
    locks.emplace_back(c.taken, c.takenName);
    Seen.clear();
    TakeNested(locks, {0, 1});
    if (!c.reported) {
      EXPECT_TRUE(Seen.empty()) << Seen.front().text;
      continue;
    }
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].taken, c.taken);
    EXPECT_EQ(Seen[0].held, c.held);
    EXPECT_NE(Seen[0].text.find("comes first in the unit's lock order"), std::string::npos) << Seen[0].text;
    EXPECT_NE(Seen[0].text.find("LockOrderTest.cpp"), std::string::npos) << "the taker's stack\n"
                                                                         << Seen[0].text;
    // Reported once: the order is not recorded and not told again.
    TakeNested(locks, {0, 1});
    EXPECT_EQ(Seen.size(), 1u);
  }
}

// The check's table and the one in the architecture map are the same,
// row for row, so that a lock given a row in one gets it in the other.
TEST(LockOrderTable, IsTheArchitectureMapsTable) {
  std::ifstream file(FwSourceDir() + "/docs/architecture.md");
  ASSERT_TRUE(file.good());
  std::stringstream whole;
  whole << file.rdbuf();
  const std::string text = whole.str();
  const size_t table = text.find("| lock | id | guards | may take while holding it |");
  ASSERT_NE(table, std::string::npos);
  std::istringstream lines(text.substr(table));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);  // the rule under the head
  const std::regex key(R"re((\d+)|"([^"]+)")re");
  int row = 0;
  std::string last;
  while (std::getline(lines, line) && line.rfind("| ", 0) == 0) {
    SCOPED_TRACE(line);
    // The second column: the lock's numbers, or its name in quotes.
    const size_t from = line.find(" | ") + 3;
    const std::string ids = line.substr(from, line.find(" | ", from) - from);
    int keys = 0;
    for (auto it = std::sregex_iterator(ids.begin(), ids.end(), key); it != std::sregex_iterator();
         ++it, ++keys) {
      const std::smatch& m = *it;
      const int rank =
          m[1].matched ? LockOrderRank(std::stoi(m[1].str()), nullptr) : LockOrderRank(0, m[2].str().c_str());
      EXPECT_EQ(rank, row) << m.str();
      last = m.str();
    }
    EXPECT_GT(keys, 0);
    ++row;
  }
  // The arena's lock is innermost in both: no row of the check's follows.
  EXPECT_EQ(last, "\"Arena\"");
  EXPECT_EQ(LockOrderRank(0, "NotALock"), -1);
  EXPECT_EQ(LockOrderRank(95000, "ComponentServer"), -1);
}

TEST(LockOrderDeathTest, WithoutAHookTheReportEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::deque<tTestLock> locks;
        locks.emplace_back(93000, "First");
        locks.emplace_back(93001, "Second");
        TakeNested(locks, {0, 1});
        TakeNested(locks, {1, 0});
      },
      "Lock order inversion: taking 93000 First .* while holding 93001 Second");
}

// The kernel's own locks report through the check where it is built in.
TEST_F(LockOrderTest, TheKernelsLocksTellTheCheck) {
  if (!kLockOrderCheck) GTEST_SKIP() << "the lock-order check is built into the test builds only";
  ThreadsStarted = 1;
  tCriticalSection outer{94000, "Outer"};
  tCriticalSection inner{94001, "Inner"};
  // Re-entering a held lock is no order: outer again under inner is fine.
  outer.Enter();
  inner.Enter();
  outer.Enter();
  outer.Leave();
  inner.Leave();
  outer.Leave();
  EXPECT_TRUE(Seen.empty()) << Seen.front().text;
  // A package lock before the kernel lock is the unit's order; the reverse
  // is reported, named.
  outer.Enter();
  EnterKernelLock();
  LeaveKernelLock();
  outer.Leave();
  EnterKernelLock();
  EnterKernelLock();
  inner.Enter();
  outer.Enter();
  outer.Leave();
  inner.Leave();
  LeaveKernelLock();
  LeaveKernelLock();
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Seen[0].taken, 94000);
  EXPECT_EQ(Seen[0].held, 0);
  EXPECT_NE(Seen[0].text.find("0 KernelLock"), std::string::npos) << Seen[0].text;
  EXPECT_EQ(Seen[1].taken, 94000);
  EXPECT_EQ(Seen[1].held, 94001);
}

}  // namespace
