// Names, recent places and cancels used from three threads while the
// "DataSearch" task serves requests from a fourth.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "database/Database.h"
#include "kernel/MessagingFixture.h"
#include "kernel/Time.h"
#include "search/CancelState.h"
#include "search/DataSearchRig.h"
#include "search/FeatureNames.h"
#include "search/PackageDataSearch.h"
#include "search/RecentPlaces.h"
#include "storage/store/StoreTestSupport.h"

namespace {

// Puts load on the search state of the process from three threads, one reading and resetting
// cached names, one adding recent places and one raising cancels, while the test's own thread
// posts 200 nearest searches and 200 waypoint selections. SetUp starts the task before the body
// runs, so the proxies built there post to it. The threads are joined before answers are counted
// and the places are read back.
class DataSearchConcurrencyTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    Restart();
    data_search_rig::StartDataSearchTask();
  }
};

TEST_F(DataSearchConcurrencyTest, SharedStateStaysWholeWhileTheTaskServes) {
  tWatchdog watchdog(60);
  constexpr int kRounds = 200;
  tMailboxRef inbox = tMailboxRef::New();
  std::thread names([] {
    for (int i = 0; i < kRounds; ++i) {
      tString text;
      GetCachedFeatureName(text, -1, i);
      if (i % 50 == 0) ResetFeatureNameCache();
    }
  });
  std::thread places([] {
    // Forty different positions must fill the list to its limit, or the count at the end fails.
    for (int i = 0; i < 40; ++i) tPackageDataSearch().AddRecentPlaceToStore({i, i}, tString("Place"));
  });
  std::thread cancels([] {
    for (int i = 0; i < kRounds; ++i) {
      tPackageDataSearch search;
      search.CancelNearestSearch();
      search.CancelSelection();
      if (i % 20 == 0) CancelAllSearches();
    }
  });
  int answered = 0;
  for (int i = 0; i < kRounds; ++i) {
    tPackageDataSearch().NearestSearch(uint32_t(NextSequenceNumber()), int16_t(i), 0, {}, {}, 0, {}, 0, {}, 5,
                                       inbox->Address());
    tPackageDataSearch().FindSelectedWaypoint(int16_t(i), 0, {}, {}, 5, inbox->Address());
  }
  names.join();
  places.join();
  cancels.join();
  // Every selection is answered; a nearest search is answered unless a
  // cancel overtook it.
  while (answered < kRounds) {
    ASSERT_EQ(inbox->Wait(), 0);
    tMessageRef m;
    inbox->Receive(&m);
    // Nearest answers are taken out uncounted, so a cancelled one cannot leave this loop waiting
    // for it.
    if (m->number == kMsgDRWaypointSelected) ++answered;
  }
  tRecentPlaceList list;
  tPackageDataSearch().LoadRecentPlaces(list);
  EXPECT_EQ(list.Count(), kMaxRecentPlaces);
}

}  // namespace
