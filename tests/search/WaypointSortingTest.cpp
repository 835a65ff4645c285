// The waypoint page's sorted list, asked of the real "DataSearch" task over
// a real store, with the vessel on the equator at 0°.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/EventGenerator.h"
#include "format/Units.h"
#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/MessagingFixture.h"
#include "kernel/UnitFactors.h"
#include "kernel/UnitOptions.h"
#include "search/DataSearchRig.h"
#include "search/PackageDataSearch.h"
#include "search/WaypointSorting.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/store/StoreTestSupport.h"

namespace waypoint_sorting_test {

// Runs sort requests through the live search task and checks the lists it sends back. The fixture
// starts the task, opens a mailbox and puts the vessel at latitude and longitude zero, so a
// waypoint's distance follows from its longitude alone. Each test stores places first, then Sort
// hands the task an array to fill, waits for the reply in the mailbox and returns it. The tests
// read names, distances and slots out of that same array.
struct tPlace {
  const char* Name;
  double Longitude;  // degrees, on the equator: 1° is 60 nm
  int32_t Kind;
};

class WaypointSortingTest : public RunningStoreTest {
protected:
  void SetUp() override {
    RunningStoreTest::SetUp();
    Restart();
    data_search_rig::StartDataSearchTask();
    inbox = tMailboxRef::New();
    ASSERT_TRUE(inbox);
    tEventGenerator& generator = EventGenerator();
    // The search task is already running at this point, so the position is written under the
    // generator's lock.
    tLockScope lock(generator.Lock);
    generator.Navigation.Current.Fix.Latitude = 0.0;
    generator.Navigation.Current.Fix.Longitude = 0.0;
  }

  static void Store(const std::vector<tPlace>& places) {
    for (const tPlace& p : places) {
      tWaypointRecord record;
      record.Name = tString(p.Name);
      record.Position = LatLonToMercator(tLatLon{0.0, p.Longitude * kRadiansPerDegree});
      record.Kind = p.Kind;
      record.Symbol = 7;
      int16_t slot = -1;
      ASSERT_EQ(tInterfaceDataStorage().AddWaypoint(record, slot), 0);
    }
  }
  // Loads the stored options and changes the distance entry alone, so the other units are saved
  // back as they were.
  static void DistanceUnit(int32_t selector) {
    tUnitOptions units;
    LoadUnitOptions(units);
    units.S[kDistanceSelector] = selector;
    SaveUnitOptions(units);
  }

  // Asks for count positions sorted into an array of room entries.
  const tMsgDRSortWaypointList& Sort(int16_t count, int32_t room, bool byName) {
    // count and room are passed apart so that a test can ask for more positions than the array
    // holds. The returned reference points into the message held by reply_, so it is good until
    // the next Sort call replaces that message.
    tRef<tWaypointListItem> entries;
    EXPECT_TRUE(entries.Allocate(room));
    EXPECT_EQ(tPackageDataSearch().SortWaypointList(33, entries, count, 0, byName ? 1 : 0, inbox->Address()),
              kMailOk);
    EXPECT_EQ(inbox->Wait(), 0);
    inbox->Receive(&reply_);
    EXPECT_EQ(reply_->number, kMsgDRSortWaypointList);
    const auto& reply = *MessageAs<tMsgDRSortWaypointList>(reply_);
    EXPECT_EQ(reply.key, 33);
    EXPECT_EQ(reply.entries, entries);
    return reply;
  }
  static std::vector<std::string> Names(const tMsgDRSortWaypointList& reply) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < reply.filled; ++i) names.push_back(reply.entries[i].Name.ToUtf8().Get());
    return names;
  }

  tWatchdog watchdog{60};
  tMailboxRef inbox;
  tMessageRef reply_;
};

TEST_F(WaypointSortingTest, ByDistanceInTheUsersUnitEqualDistancesByName) {
  Store({{"Bravo", 1.0, 0}, {"(1)", 0.1, 1}, {"alpha", -1.0, 0}, {"Charlie", 0.5, 0}, {"Target", 0.2, 2}});
  for (const int32_t selector : {0, 1, 2, 3, 5}) {
    SCOPED_TRACE(selector);
    const double factor = UnitsPerNauticalMile(selector);
    DistanceUnit(selector);
    const tMsgDRSortWaypointList& reply = Sort(5, 5, false);
    EXPECT_EQ(reply.count, 5);
    EXPECT_EQ(reply.filled, 3) << "route points and chart targets are not listed";
    EXPECT_EQ(Names(reply), (std::vector<std::string>{"Charlie", "alpha", "Bravo"}));
    // Charlie at 0.5° is 30 nm away; alpha at -1° and Bravo at 1° are both 60 nm away, so the name
    // puts alpha first. "(1)" at 6 nm and Target at 12 nm would lead the list if their kinds were
    // listed.
    const double nm[] = {30.0, 60.0, 60.0};
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(reply.entries[i].Distance, nm[i] * factor, 1e-3 * nm[i] * factor);
      EXPECT_EQ(reply.entries[i].Icon, 7);
    }
    tWaypointRecord record;
    // Reading the record back by the entry's slot ties the list entry to the stored waypoint, not
    // just to its name.
    ASSERT_EQ(tInterfaceDataStorage().GetWaypoint(reply.entries[0].Slot, record), 0);
    EXPECT_EQ(record.Name, tString("Charlie"));
    EXPECT_EQ(reply.entries[0].Position, record.Position);
  }
}

TEST_F(WaypointSortingTest, ByNameIgnoringCaseAndAccents) {
  Store({{"Zulu", 0.1, 0}, {"émile", 0.2, 0}, {"Eva", 0.3, 0}, {"alpha", 0.4, 0}, {"Ève", 0.5, 0}});
  // With case and accents set aside, "emile" comes before "eva" at the second letter, and "eva"
  // before "eve" at the third.
  EXPECT_EQ(Names(Sort(5, 5, true)), (std::vector<std::string>{"alpha", "émile", "Eva", "Ève", "Zulu"}));
  EXPECT_LT(CompareWaypointListNames(tString("emile"), tString("Émilie")), 0);
  EXPECT_EQ(CompareWaypointListNames(tString("ÉMILE"), tString("emile")), 0);
}

// The reply's count is what was asked for; no entry is written past the
// array the request handed over.
TEST_F(WaypointSortingTest, TheArrayIsNeverFilledPastItsRoom) {
  Store({{"a", 0.5, 0}, {"b", 0.4, 0}, {"c", 0.3, 0}, {"d", 0.2, 0}, {"e", 0.1, 0}});
  // The filled number is the smallest of the count asked for, the room and the five stored
  // waypoints: {5, 2} gives 2, {9, 5} gives 5 and {3, 5} gives 3.
  const struct {
    int16_t Count;
    int32_t Room;
    int16_t Filled;
  } cases[] = {{5, 2, 2}, {5, 1, 1}, {9, 5, 5}, {3, 5, 3}, {0, 5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Count << " into " << c.Room);
    const tMsgDRSortWaypointList& reply = Sort(c.Count, c.Room, false);
    EXPECT_EQ(reply.count, c.Count);
    EXPECT_EQ(reply.filled, c.Filled);
  }
}

}  // namespace waypoint_sorting_test
