// The point queries on card charts and the claim on the chart objects: a
// cursor query is refused while a frame draws and answers at the next stop,
// Find waits for the frame, and a chart point's information comes from the
// feature the window holds, not from whatever was queried last.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavDraw.h"
#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/MapFeatures.h"
#include "kernel/CriticalSection.h"
#include "kernel/LatLon.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "plotter/da5/MapDrawJob.h"
#include "search/SearchRecords.h"

namespace {

class OrvaneInformationClaimTest : public ::testing::Test {
protected:
  void SetUp() override {
    database.OrvaneDataSet = new Orvane::NavChartDataSet(Orvane::kRasterWidth, Orvane::kRasterHeight, 2);
    database.OrvaneDraw = new Orvane::NavDraw(database.OrvaneDataSet, 0, 0, 20, 1);
    database.OrvaneClaim = kOrvaneFree;
    job = tRef<tMapDrawJob>::New();
    job->Viewport.metresPerPixelX = 10;
  }
  bool Holding() const { return database.DrawingLock.Owner() == CurrentThreadId(); }
  bool FreedSinceLastLook() {
    const bool set = database.OrvaneFree.IsSignalled();
    if (set) database.OrvaneFree.WaitAndReset();
    return set;
  }
  bool Query() {
    tString text;
    tResourceID feature;
    uint8_t found = 9;
    const bool answer =
        database.GetOrvaneObjectInfo(*job, 8, tMercatorPoint{4300000, -10600000}, text, feature, found);
    EXPECT_EQ(found, answer ? 1 : 0);
    return answer;
  }

  tDatabase database;
  tRef<tMapDrawJob> job;
};

TEST_F(OrvaneInformationClaimTest, ACursorQueryDuringAFrameIsRefusedAndTheNextStopAsks) {
  database.OrvaneClaim = kOrvaneMapDrawing;
  FreedSinceLastLook();
  EXPECT_FALSE(Query());
  EXPECT_EQ(database.OrvaneClaim, kOrvaneMapDrawing);
  EXPECT_FALSE(Holding());
  EXPECT_FALSE(FreedSinceLastLook());
  // The frame ends; the next stop claims the objects and lets them go again.
  EXPECT_TRUE(database.RequestOrvaneState(kOrvaneFree, 0, 1));
  FreedSinceLastLook();
  EXPECT_FALSE(Query());  // nothing under the cursor on an empty chart set
  EXPECT_TRUE(FreedSinceLastLook());
  EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
  EXPECT_FALSE(Holding());
}

TEST_F(OrvaneInformationClaimTest, QueriesWithTheChartsClosedAnswerAtOnce) {
  database.CloseOrvaneObjects();
  ASSERT_EQ(database.OrvaneClaim, kOrvaneClosed);
  EXPECT_FALSE(Query());
  tRef<tNearestListItem> stations;
  EXPECT_EQ(database.FindNearestOrvaneStations(true, true, tLatLon{0.63, -1.67}, 10, stations), 0);
  EXPECT_EQ(database.OrvaneClaim, kOrvaneClosed);
  EXPECT_FALSE(Holding());
}

TEST_F(OrvaneInformationClaimTest, FindWaitsForTheFrameToLetGo) {
  database.OrvaneClaim = kOrvaneMapDrawing;
  FreedSinceLastLook();
  std::atomic<bool> done{false};
  std::thread find([&] {
    tRef<tNearestListItem> stations;
    database.FindNearestOrvaneStations(true, true, tLatLon{0.63, -1.67}, 10, stations);
    done.store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(done.load());  // the frame still holds the chart objects
  EXPECT_EQ(database.OrvaneClaim, kOrvaneMapDrawing);
  EXPECT_TRUE(database.RequestOrvaneState(kOrvaneFree, 0, 1));
  find.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
  EXPECT_FALSE(Holding());
}

TEST_F(OrvaneInformationClaimTest, FindWantingNothingAnswersNothing) {
  tRef<tNearestListItem> stations;
  EXPECT_EQ(database.FindNearestOrvaneStations(false, false, tLatLon{0.63, -1.67}, 10, stations), 0);
  EXPECT_EQ(database.FindNearestOrvaneStations(true, true, tLatLon{0.63, -1.67}, 0, stations), 0);
  EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
}

// A chart point feature as a query leaves it, with one entry named name.
tResourceID PointFeature(const char* name) {
  tRef<tDBOrvanePointFeature> feature = tRef<tDBOrvanePointFeature>::New();
  auto* entries = new tOrvanePointEntries;
  entries->Entries.Create(1);
  entries->Count = 1;
  entries->Entries[0].Name = tString(name);
  feature->Pointer = entries;
  tResourceID id;
  EXPECT_EQ(AttachMapFeature(id, tRef<tDBMapFeature>(feature.Get())), 0);
  return id;
}

TEST_F(OrvaneInformationClaimTest, PointInformationComesFromTheFeatureAsked) {
  const tResourceID first = PointFeature("Red Buoy");
  const tResourceID second = PointFeature("Green Light");  // a later query
  tRef<tOrvanePointInformation> entries;
  int32_t count = 0;
  ASSERT_EQ(database.GetOrvanePointInformation(first, entries, count), kInformationFilled);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(std::string(entries[0].Name.ToUtf8().Get()), "Red Buoy");
  // The entries outlive the feature's id in the reply's hands.
  tResourceID gone = first;
  gone = tResourceID();
  EXPECT_EQ(std::string(entries[0].Name.ToUtf8().Get()), "Red Buoy");

  tResourceID port;
  AttachMapFeature(port, tRef<tDBMapFeature>(tRef<tDBOrvanePortFeature>::New().Get()));
  EXPECT_EQ(database.GetOrvanePointInformation(port, entries, count), kInformationMissing);
  EXPECT_EQ(count, 0);
  tOrvanePortInformation information;
  EXPECT_EQ(database.GetOrvanePortInformation(port, information), kInformationMissing);  // no port object
  EXPECT_EQ(database.GetOrvanePortInformation(second, information), kInformationMissing);
}

}  // namespace
