// The cursor selections as the chart page asks for them: through the event
// generator's reply cache to the real "DataSearch" task and back as an
// event; and the selections running while the trail recorder appends and
// a page deletes waypoints.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "events/ReplyCacheFixture.h"
#include "kernel/MessagingFixture.h"
#include "search/DataSearchRig.h"
#include "search/PackageDataSearch.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/WaypointDeletion.h"

namespace selection_chain_test {

// 10 m a pixel, the Mercator origin at the bottom left.
tViewport View() {
  // The far edges are 479 and 799 pixels times 10 m, and 2395 and 3995 are their halves. The
  // packed size holds the width in the low 16 bits and the height above them.
  return tViewport(0, 0, 4790, 7990, 800u | 480u << 16, 0, 2395, 3995, 1.0f, false, {800, 480});
}
// The first number is y. Rows count down from the top edge at 4790, so (4790 - 2390) / 10 is row
// 240, while 4000 / 10 is column 400.
const tMercatorPoint kCursor{2390, 4000};  // pixel (400, 240)

int16_t AddWaypoint(const tMercatorPoint& at, int32_t kind = 0) {
  tWaypointRecord record;
  record.Position = at;
  record.Name = tString("Mark");
  record.Kind = kind;
  int16_t slot = -1;
  EXPECT_EQ(tInterfaceDataStorage().AddWaypoint(record, slot), 0);
  return slot;
}

int16_t AddTrail(const std::vector<tMercatorPoint>& points) {
  tInterfaceDataStorage storage;
  int16_t trail = -1;
  EXPECT_EQ(storage.AddTrail(trail), 0);
  EXPECT_EQ(storage.SetTrailPointLimit(trail, kMaxTrailPoints), 0);
  EXPECT_EQ(storage.SetTrailFlag(trail, 1), 0);
  tTrailPoints block;
  block.SetCount(int32_t(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    block.PointAt(int32_t(i)) = points[i];
    // The first point has nothing before it to join; each later one is joined to its predecessor,
    // which lets a selection hit the line between two points.
    block.SetConnected(int32_t(i), i > 0);
  }
  EXPECT_EQ(storage.AddTrailPoints(trail, block), 0);
  return trail;
}

class SelectionChainTest : public ReplyCacheTest {
protected:
  void SetUp() override {
    ReplyCacheTest::SetUp();
    data_search_rig::StartDataSearchTask();
  }
  static tSelectionQuery Query(int16_t radius) {
    tSelectionQuery query;
    query.Cursor = kCursor;
    query.View = View();
    query.Radius = radius;
    return query;
  }
  // Hands the task's answers to the cache until done() holds.
  template <class tDone>
  void AnswerUntil(tDone done) {
    // The condition is tested before the first wait, so an answer that is already in the cache
    // does not leave the test waiting for another message. The lock covers only that test and is
    // released before the wait.
    for (;;) {
      {
        tLockScope lock(Generator().Lock);
        if (done()) return;
      }
      ASSERT_EQ(own->Wait(), 0);
      DrainOwn();
    }
  }
  tWatchdog watchdog{60};
};

TEST_F(SelectionChainTest, ACursorRequestRaisesTheWaypointOrTheTrailEvent) {
  tDataSearchReplyCache& cache = Generator().ReplyCache;
  const int16_t waypoint = AddWaypoint({kCursor.y + 20, kCursor.x});
  ASSERT_TRUE(cache.FindSelectedWaypoint(0, Query(10)));
  AnswerUntil([&] { return cache.Waypoint[0].Answered; });
  EXPECT_EQ(Events(), std::vector<int32_t>{20});
  {
    tLockScope lock(Generator().Lock);
    EXPECT_EQ(cache.Waypoint[0].Found, 1);
    EXPECT_EQ(cache.Waypoint[0].Slot, waypoint);
  }
  // The line passes 30 m below the cursor, 3 pixels and so inside the radius of 5. Both ends are
  // 500 m to the side, far outside it, so the point expected below is the nearest one on the line
  // and not a recorded one.
  const int16_t trail = AddTrail({{kCursor.y - 30, kCursor.x - 500}, {kCursor.y - 30, kCursor.x + 500}});
  ASSERT_TRUE(cache.FindSelectedTrail(1, Query(5)));
  AnswerUntil([&] { return cache.Trail[1].Answered; });
  EXPECT_EQ(Events(), std::vector<int32_t>{22});
  tLockScope lock(Generator().Lock);
  EXPECT_EQ(cache.Trail[1].Found, 1);
  EXPECT_EQ(cache.Trail[1].Slot, trail);
  EXPECT_EQ(cache.Trail[1].Point, (tMercatorPoint{kCursor.y - 30, kCursor.x}));
}

// The store is shared by three tasks at once: every answer must still name
// a slot that was there, or nothing.
TEST_F(SelectionChainTest, SelectionsWhileATrailGrowsAndWaypointsGo) {
  const int16_t trail = AddTrail({{kCursor.y, kCursor.x - 400}});
  std::vector<int16_t> kept;
  for (int i = 0; i < 20; ++i) kept.push_back(AddWaypoint({kCursor.y + 10 * i, kCursor.x + 10 * i}));
  tInterfaceDataStorage storage;
  // The first five waypoints become legs of a route, so the deletions below also meet waypoints
  // that a route uses.
  int16_t route = -1;
  ASSERT_EQ(storage.AddRoute(0, route), 0);
  for (int32_t i = 0; i < 5; ++i) ASSERT_EQ(storage.InsertRouteLeg(route, i, kept[size_t(i)]), 0);
  ASSERT_EQ(storage.SaveRoute(route), 0);

  std::atomic<bool> stop{false};
  std::thread recorder([&] {
    tTrailPoints point;
    point.SetCount(1);
    for (int32_t i = 0; i < 400 && !stop; ++i) {
      // The trail starts 400 m left of the cursor, outside the 200 m that 20 pixels cover, and
      // moves 2 m right a step. It comes level with the cursor at step 200, so early searches may
      // rightly find nothing.
      point.PointAt(0) = {kCursor.y + (i % 7) * 3, kCursor.x - 400 + i * 2};
      point.SetConnected(0, true);
      tInterfaceDataStorage().AddTrailPoints(trail, point);
    }
  });
  std::thread page([&] {
    for (int32_t round = 0; round < 40 && !stop; ++round) {
      // Forty rounds over twenty entries replace each one twice. The new slot is written back, so
      // round 20 deletes the waypoint added in round 0. Once this thread runs, no other code
      // touches the list, which therefore needs no lock.
      const int16_t slot = kept[size_t(round % kept.size())];
      DeleteWaypoint(slot, false);
      kept[size_t(round % kept.size())] = AddWaypoint({kCursor.y + round, kCursor.x - round});
    }
  });
  tMailboxRef inbox = tMailboxRef::New();
  ASSERT_TRUE(inbox);
  tPackageDataSearch search;
  int32_t found = 0;
  for (int16_t key = 1; key <= 60; ++key) {
    if (key % 2)
      search.FindSelectedWaypoint(key, 0, kCursor, View(), 20, inbox->Address());
    else
      search.FindSelectedTrail(key, 0, kCursor, View(), 20, inbox->Address());
    // Route replies may arrive ahead of the answer and are passed over; the waypoint or trail
    // reply ends the wait for this key.
    for (bool last = false; !last;) {
      ASSERT_EQ(inbox->Wait(), 0);
      tMessageRef m;
      inbox->Receive(&m);
      if (m->number == kMsgDRWaypointSelected) {
        const auto& r = *MessageAs<tMsgDRWaypointSelected>(m);
        EXPECT_EQ(r.key, key);
        EXPECT_EQ(r.found != 0, r.waypoint >= 0);
        found += r.found;
        last = true;
      } else if (m->number == kMsgDRTrailSelected) {
        const auto& r = *MessageAs<tMsgDRTrailSelected>(m);
        EXPECT_EQ(r.key, key);
        // A trail search that finds nothing reports 0, where a waypoint search reports a negative
        // slot, so only the found flag tells a miss from trail 0.
        EXPECT_EQ(r.trail, r.found ? trail : 0);
        found += r.found;
        last = true;
      } else {
        ASSERT_EQ(m->number, kMsgDRRouteSelected);
      }
    }
  }
  stop = true;
  recorder.join();
  page.join();
  // Empty answers satisfy the checks in the loop too, so at least one hit is required.
  EXPECT_GT(found, 0);
}

}  // namespace selection_chain_test
