// The stored waypoints nearest a position, over a real store: ranking with
// ties in list order, the maximum, and a full list near the pole where the
// pruning rectangle spans every longitude.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gps/Positions.h"
#include "kernel/Mailbox.h"
#include "kernel/Maths.h"
#include "search/DataSearchMessages.h"
#include "search/NearestSearch.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/store/StoreTestSupport.h"

namespace nearest_waypoint_search_test {

// Kind 0 is what the search lists; a place given another kind is stored but must not appear.
struct tPlace {
  const char* Name;
  double Latitude, Longitude;  // degrees
  int32_t Kind = 0;
};

class NearestWaypointSearchTest : public RunningStoreTest {
protected:
  void SetUp() override {
    RunningStoreTest::SetUp();
    Restart();
    inbox = tMailboxRef::New();
    ASSERT_TRUE(inbox);
  }
  // Places are added in the order given, and that order decides between equal distances.
  static void Store(const std::vector<tPlace>& places) {
    for (const tPlace& p : places) {
      tWaypointRecord record;
      record.Name = tString(p.Name);
      record.Position = LatLonToMercator({p.Latitude * kRadiansPerDegree, p.Longitude * kRadiansPerDegree});
      record.Kind = p.Kind;
      record.Symbol = 9;
      int16_t slot = -1;
      ASSERT_EQ(tInterfaceDataStorage().AddWaypoint(record, slot), 0);
    }
  }
  std::vector<std::string> Nearest(double latitude, double longitude, int16_t maximum) {
    tRef<tMsgDRNearestWaypointSearch> request = tRef<tMsgDRNearestWaypointSearch>::New();
    request->key = 4;
    request->position = {latitude * kRadiansPerDegree, longitude * kRadiansPerDegree};
    request->maximumCount = maximum;
    request->replyAddress = inbox->Address();
    NearestWaypointSearch(*request);
    std::vector<std::string> names;
    // This search answers with exactly one list, without partial ones, and does so even when the
    // maximum is 0.
    if (inbox->QueueCount() != 1) {
      ADD_FAILURE() << "replies: " << inbox->QueueCount();
      return names;
    }
    tMessageRef message;
    inbox->Receive(&message);
    const auto& reply = *MessageAs<tMsgDRNearestWaypointList>(message);
    EXPECT_EQ(reply.key, 4);
    for (int32_t i = 0; i < reply.entries.Count; ++i) {
      const tNearestWaypointItem& item = *reply.entries.At(i);
      EXPECT_EQ(item.Icon, 9);
      if (i > 0) {
        EXPECT_LE(reply.entries.At(i - 1)->Distance, item.Distance);
      }
      names.push_back(item.Name.ToUtf8().Get());
    }
    return names;
  }
  tMailboxRef inbox;
};

using tNames = std::vector<std::string>;

TEST_F(NearestWaypointSearchTest, EqualDistancesKeepListOrderAndOtherKindsAreLeftOut) {
  // East and West are both one degree away and East was stored first, so it ranks first. "Route
  // point" ties with "Near" but has kind 1.
  Store({{"East", 0, 1}, {"Route point", 0, 0.5, 1}, {"West", 0, -1}, {"Near", 0, 0.5}, {"Far", 0, 3}});
  EXPECT_EQ(Nearest(0, 0, 10), (tNames{"Near", "East", "West", "Far"}));
  // The maximum cuts between the two tied places, and the earlier one keeps its seat.
  EXPECT_EQ(Nearest(0, 0, 2), (tNames{"Near", "East"}));
  EXPECT_EQ(Nearest(0, 0, 1), (tNames{"Near"}));
  EXPECT_TRUE(Nearest(0, 0, 0).empty());
}

TEST_F(NearestWaypointSearchTest, AFullListNearThePoleTakesPlacesAcrossIt) {
  // Spread over the longitudes around the pole, the nearest lie on the far
  // side of it from the search position.
  Store({{"Across", 89.95, 180},
         {"Quarter", 89.9, 90},
         {"Behind", 89.0, 0},
         {"South", 85.0, 0},
         {"Opposite", 89.8, -170}});
  // The search position is 0.1 degree from the pole. Quarter is about 0.14 degree away at a right
  // angle, Across 0.1 + 0.05 = 0.15 over the pole, and Opposite about 0.3. Behind, on the same
  // longitude, is 0.9 away, so comparing longitudes would choose wrongly.
  EXPECT_EQ(Nearest(89.9, 0, 3), (tNames{"Quarter", "Across", "Opposite"}));
  // From the pole itself only the latitude counts: 0.05 degree for Across, 0.1 for Quarter.
  EXPECT_EQ(Nearest(90, 0, 2), (tNames{"Across", "Quarter"}));
}

}  // namespace nearest_waypoint_search_test
