// The claim that gives the Orvane chart objects to one activity at a time:
// every row of its table, the close carried out when a claim is released,
// and how a request treats the drawing lock.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavDraw.h"
#include "database/Database.h"
#include "kernel/CriticalSection.h"

namespace {

class OrvaneClaimTest : public ::testing::Test {
protected:
  void MakeObjects() {
    database.OrvaneDataSet = new Orvane::NavChartDataSet(Orvane::kRasterWidth, Orvane::kRasterHeight, 2);
    database.OrvaneDraw = new Orvane::NavDraw(database.OrvaneDataSet, 0, 0, 20, 1);
  }
  bool Holding() const { return database.DrawingLock.Owner() == CurrentThreadId(); }
  // Whether the Orvane-free event was set since the last look (and clears it).
  bool FreedSinceLastLook() {
    const bool set = database.OrvaneFree.IsSignalled();
    if (set) database.OrvaneFree.WaitAndReset();
    return set;
  }

  tDatabase database;
};

TEST_F(OrvaneClaimTest, EveryRowOfTheTable) {
  // The requests each state accepts; an accepted request becomes the state.
  const std::set<int32_t> accepted[6] = {{0, 1, 5}, {3}, {3}, {0, 1, 2, 3, 4, 5}, {3}, {3, 0}};
  for (int32_t from = 0; from < 6; ++from)
    for (int32_t request = 0; request < 6; ++request) {
      SCOPED_TRACE("from " + std::to_string(from) + " request " + std::to_string(request));
      database.OrvaneClaim = from;
      FreedSinceLastLook();
      const bool ok = accepted[from].count(request) != 0;
      EXPECT_EQ(database.RequestOrvaneState(request, 0, 1), ok);
      EXPECT_EQ(database.OrvaneClaim, ok ? request : from);
      EXPECT_EQ(FreedSinceLastLook(), ok && request == kOrvaneFree);
      EXPECT_FALSE(Holding());
    }
}

TEST_F(OrvaneClaimTest, ACloseDuringMapDrawingHappensWhenTheDrawingReleases) {
  MakeObjects();
  database.OrvaneClaim = kOrvaneMapDrawing;
  database.CloseOrvaneObjects();
  EXPECT_EQ(database.DeferredClose, 1);
  EXPECT_NE(database.OrvaneDraw, nullptr);
  // The release closes and answers refused; waiters are woken.
  EXPECT_FALSE(database.RequestOrvaneState(kOrvaneFree, 0, 1));
  EXPECT_EQ(database.OrvaneClaim, kOrvaneClosed);
  EXPECT_EQ(database.OrvaneDraw, nullptr);
  EXPECT_EQ(database.OrvaneDataSet, nullptr);
  EXPECT_EQ(database.DeferredClose, 0);
  EXPECT_TRUE(FreedSinceLastLook());
}

TEST_F(OrvaneClaimTest, APointQueryReleaseLeavesTheCloseForTheNextCall) {
  MakeObjects();
  database.OrvaneClaim = kOrvanePointQuery;
  database.CloseOrvaneObjects();
  EXPECT_TRUE(database.RequestOrvaneState(kOrvaneFree, 0, 1));
  EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
  EXPECT_EQ(database.DeferredClose, 1);
  database.CloseOrvaneObjects();
  EXPECT_EQ(database.OrvaneClaim, kOrvaneClosed);
  EXPECT_EQ(database.OrvaneDraw, nullptr);
  EXPECT_EQ(database.DeferredClose, 0);
}

TEST_F(OrvaneClaimTest, AChartSetUpOfTheLibrarysOwnKeepsTheObjectsThroughAClose) {
  MakeObjects();
  database.OrvaneDataSet->Busy = 1;
  database.OrvaneClaim = kOrvaneFree;
  database.CloseOrvaneObjects();
  EXPECT_EQ(database.OrvaneClaim, kOrvaneClosed);
  EXPECT_NE(database.OrvaneDraw, nullptr);
}

TEST_F(OrvaneClaimTest, TheLockBytesOfARequest) {
  database.OrvaneClaim = kOrvaneFree;
  // {1, 0} keeps the lock for the caller's next calls; {1, 1} leaves it.
  EXPECT_TRUE(database.RequestOrvaneState(kOrvanePointQuery, 1, 0));
  EXPECT_TRUE(Holding());
  EXPECT_TRUE(database.RequestOrvaneState(kOrvaneFree, 1, 1));
  EXPECT_FALSE(Holding());
  // A refused request keeps no lock.
  database.OrvaneClaim = kOrvaneClosed;
  EXPECT_FALSE(database.RequestOrvaneState(kOrvaneMapDrawing, 1, 0));
  EXPECT_FALSE(Holding());
  // {0, 0} leaves the caller's own hold alone.
  database.DrawingLock.Enter();
  EXPECT_TRUE(database.RequestOrvaneState(kOrvaneOptions, 0, 0));
  EXPECT_TRUE(Holding());
  database.DrawingLock.Leave();
  EXPECT_FALSE(Holding());
}

TEST_F(OrvaneClaimTest, LoadingTheBuiltInChartsClosesAFreeClaim) {
  for (int32_t from : {0, 3}) {
    database.OrvaneClaim = from;
    database.LoadChartOptions();
    EXPECT_EQ(database.OrvaneClaim, kOrvaneClosed) << from;
  }
}

TEST_F(OrvaneClaimTest, LoadingTheOptionsWaitsForTheActivityHoldingTheObjects) {
  for (int32_t from : {1, 2, 4}) {
    database.OrvaneClaim = from;
    std::thread options([this] { database.LoadChartOptions(); });
    // The options wait for the release, then take the objects and close them.
    while (database.OrvaneFree.WaiterCount() == 0) std::this_thread::yield();
    EXPECT_EQ(database.OrvaneClaim, from);
    EXPECT_TRUE(database.RequestOrvaneState(kOrvaneFree, 0, 1));
    options.join();
    EXPECT_EQ(database.OrvaneClaim, kOrvaneClosed) << from;
  }
}

// A frame or a set-up reads the data set's option while it holds the
// objects: a change from the menus waits for it to let them go.
TEST_F(OrvaneClaimTest, TheDataSetOptionChangesOnlyUnderAClaim) {
  database.SetOrvaneDataSetOption(1);  // closed: nothing to change, nothing claimed
  EXPECT_EQ(database.OrvaneClaim, kOrvaneClosed);
  EXPECT_FALSE(Holding());

  MakeObjects();
  database.OrvaneClaim = kOrvaneFree;
  database.SetOrvaneDataSetOption(1);
  EXPECT_EQ(database.OrvaneDataSet->Option, 1);
  EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
  EXPECT_FALSE(Holding());

  for (int32_t from : {kOrvaneOutlinesOrSetUp, kOrvaneMapDrawing, kOrvanePointQuery, kOrvaneOptions}) {
    SCOPED_TRACE("from " + std::to_string(from));
    database.OrvaneClaim = from;
    std::atomic<bool> done{false};
    std::thread menu([&] {
      database.SetOrvaneDataSetOption(0);
      done.store(true);
    });
    while (database.OrvaneFree.WaiterCount() == 0 && !done.load()) std::this_thread::yield();
    EXPECT_FALSE(done.load());
    {
      tLockScope lock(database.DrawingLock);
      EXPECT_EQ(database.OrvaneDataSet->Option, 1);
    }
    EXPECT_TRUE(database.RequestOrvaneState(kOrvaneFree, 0, 1));
    menu.join();
    EXPECT_EQ(database.OrvaneDataSet->Option, 0);
    EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
    database.SetOrvaneDataSetOption(1);
  }
}

}  // namespace
