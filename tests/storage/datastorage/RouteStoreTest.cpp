/*
 * Follows routes through their life in DataStorage: added to a slot, given legs and a name, saved,
 * restored and deleted. A route keeps its slot number, while its position in the list shifts when
 * others go. The Saved flag links editing to storing: a real change clears it, a successful save
 * sets it, and several tests set it by hand to see which calls clear it. The last three tests
 * cover a full store, for stored and for new routes, and a record that is lost while the store is
 * being compacted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UserDataRestartSupport.h"
#include "storage/datastorage/DataStorage.h"

namespace {

using RouteStoreTest = StoreTest;

// Reads the legs one by one through the getters, so the tests compare the order a caller would
// see.
std::vector<int16_t> Legs(int32_t slot) {
  int16_t count = 0;
  DataStorage.GetRouteLegCount(slot, count);
  std::vector<int16_t> legs;
  for (int32_t i = 0; i < count; ++i) {
    int16_t leg = 0;
    EXPECT_EQ(DataStorage.GetRouteLeg(slot, i, leg), 0);
    legs.push_back(leg);
  }
  return legs;
}

// Appends each leg by inserting it at the current leg count. The route is left unsaved.
int16_t NewRoute(const std::vector<int16_t>& legs = {}) {
  int16_t slot = -1;
  EXPECT_EQ(DataStorage.AddRoute(0, slot), 0);
  for (int16_t leg : legs)
    EXPECT_EQ(DataStorage.InsertRouteLeg(slot, static_cast<int32_t>(Legs(slot).size()), leg), 0);
  return slot;
}

TEST_F(RouteStoreTest, ANewRouteIsListedShownAndEmpty) {
  const int16_t a = NewRoute();
  const int16_t b = NewRoute();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  int16_t position = -1;
  EXPECT_EQ(DataStorage.GetRouteNumber(b, position), 0);
  EXPECT_EQ(position, 1);
  uint8_t visible = 0;
  EXPECT_EQ(DataStorage.GetRouteVisible(a, visible), 0);
  EXPECT_EQ(visible, 1);
  tString name("x");
  EXPECT_EQ(DataStorage.GetRouteName(a, name), 0);
  EXPECT_EQ(name.Length(), 0);
  EXPECT_TRUE(Legs(a).empty());
  EXPECT_FALSE(DataStorage.Routes[a]->Saved);
  EXPECT_EQ(DataStorage.MemoryUsed, 2 * 264);

  // Slot 1 stays slot 1, but its position drops from 1 to 0 once slot 0 is empty.
  DataStorage.DeleteRoute(a);
  EXPECT_EQ(DataStorage.GetRouteNumber(b, position), 0);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(DataStorage.GetRouteNumber(a, position), 2);
  // With the route still in slot 1 this makes 100, so the slot freed above has to be used again.
  // The next add is refused with 3 and resets the slot to 0.
  for (int32_t i = 0; i < 99; ++i) NewRoute();
  int16_t slot = 5;
  EXPECT_EQ(DataStorage.AddRoute(0, slot), 3);
  EXPECT_EQ(slot, 0);
  DataStorage.DeleteAllRoutes();
  EXPECT_EQ(DataStorage.MemoryUsed, 0);
}

TEST_F(RouteStoreTest, LegsInsertReverseAndDelete) {
  const int16_t route = NewRoute({7, 8});
  EXPECT_EQ(DataStorage.InsertRouteLeg(route, 2, 9), 0);  // append
  // The route has three legs, so 3 would be the last valid place to insert; 4 and -1 are refused.
  // An unused slot returns 2 instead.
  EXPECT_EQ(DataStorage.InsertRouteLeg(route, 4, 1), 3);
  EXPECT_EQ(DataStorage.InsertRouteLeg(route, -1, 1), 3);
  EXPECT_EQ(DataStorage.InsertRouteLeg(50, 0, 1), 2);
  EXPECT_EQ(Legs(route), (std::vector<int16_t>{7, 8, 9}));

  DataStorage.Routes[route]->Saved = true;
  // The legs turn round when the flag changes value. Setting 1 a second time must not turn them
  // back or mark the route unsaved.
  EXPECT_EQ(DataStorage.SetRouteFlag(route, 1), 0);
  EXPECT_EQ(Legs(route), (std::vector<int16_t>{9, 8, 7}));
  EXPECT_FALSE(DataStorage.Routes[route]->Saved);
  DataStorage.Routes[route]->Saved = true;
  EXPECT_EQ(DataStorage.SetRouteFlag(route, 1), 0);
  EXPECT_EQ(Legs(route), (std::vector<int16_t>{9, 8, 7}));
  EXPECT_TRUE(DataStorage.Routes[route]->Saved);

  DataStorage.DeleteRouteLeg(route, 0);
  // A delete past the end leaves the legs as they are.
  DataStorage.DeleteRouteLeg(route, 5);
  EXPECT_EQ(Legs(route), (std::vector<int16_t>{8, 7}));

  while (Legs(route).size() < 100) ASSERT_EQ(DataStorage.InsertRouteLeg(route, 0, 3), 0);
  // Place 0 is valid, so 4 reports a route with 100 legs and not a bad place.
  EXPECT_EQ(DataStorage.InsertRouteLeg(route, 0, 3), 4);
}

TEST_F(RouteStoreTest, ALegPastTheEndIsTraced) {
  const int16_t route = NewRoute({4});
  int16_t leg = 0;
  EXPECT_EQ(DataStorage.GetRouteLeg(route, 1, leg), 2);
  // A miss gives -1 because 0 can be a real leg value.
  EXPECT_EQ(leg, -1);
  EXPECT_TRUE(Traced("Leg DNE"));
  EXPECT_EQ(DataStorage.GetRouteLeg(99, 0, leg), 2);
  EXPECT_EQ(leg, -1);
}

TEST_F(RouteStoreTest, NameOptionBitAndVisibleMarkTheRouteUnsaved) {
  const int16_t route = NewRoute();
  DataStorage.Routes[route]->Saved = true;
  EXPECT_EQ(DataStorage.SetRouteName(route, Text("")), 0);
  EXPECT_TRUE(DataStorage.Routes[route]->Saved) << "an equal name changes nothing";
  EXPECT_EQ(DataStorage.SetRouteName(route, Text("Home")), 0);
  EXPECT_FALSE(DataStorage.Routes[route]->Saved);
  // The four letters of Home are charged on top of the 264 for the route.
  EXPECT_EQ(DataStorage.MemoryUsed, 264 + 4);
  EXPECT_EQ(DataStorage.SetRouteName(100, Text("x")), 3);
  // With the count at its limit, a name one letter longer than Home is refused with 2.
  DataStorage.MemoryUsed = kUserDataMemoryLimit;
  EXPECT_EQ(DataStorage.SetRouteName(route, Text("Homes")), 2);

  DataStorage.Routes[route]->Saved = true;
  EXPECT_EQ(DataStorage.SetRouteOptionBit(route, true), 0);
  EXPECT_FALSE(DataStorage.Routes[route]->Saved);
  bool bit = false;
  EXPECT_EQ(DataStorage.GetRouteOptionBit(route, bit), 0);
  EXPECT_TRUE(bit);
  DataStorage.Routes[route]->Saved = true;
  EXPECT_EQ(DataStorage.SetRouteVisible(route, 0), 0);
  EXPECT_FALSE(DataStorage.Routes[route]->Saved);
  EXPECT_EQ(DataStorage.GetRouteOptionBit(42, bit), 2);
  EXPECT_FALSE(bit);
}

TEST_F(RouteStoreTest, NextNameCountsOnlyPhraseBlankNumber) {
  UseShippedEnglishPhrases();
  struct Case {
    std::vector<const char*> names;
    const char* expected;
  };
  // The lowest free number wins: 1 and 3 leave 2, and a lone 7 leaves 1. Route1 has no blank
  // before its number and so does not take up number 1.
  const Case cases[] = {
      {{"Route 1", "Route 3"}, "Route 2"}, {{"Route 7"}, "Route 1"}, {{"Route1"}, "Route 1"},
      {{"Route 1", "Route 2"}, "Route 3"}, {{}, "Route 1"},
  };
  for (const Case& c : cases) {
    DataStorage.ResetForTest();
    for (const char* name : c.names) ASSERT_EQ(DataStorage.SetRouteName(NewRoute(), Text(name)), 0);
    tString name;
    EXPECT_EQ(DataStorage.GetNextRouteName(0, name), 0);
    EXPECT_EQ(Utf8(name), c.expected);
  }
}

TEST_F(RouteStoreTest, AFailedSaveOfAStoredRouteReturnsToTheStoredCopy) {
  DataStorage.Start();
  const int16_t route = NewRoute({1, 2, 3});
  DataStorage.SetRouteName(route, Text("Harbour"));
  ASSERT_EQ(DataStorage.SaveRoute(route), 0);
  EXPECT_TRUE(DataStorage.Routes[route]->Saved);
  // Saving again without a change succeeds too.
  EXPECT_EQ(DataStorage.SaveRoute(route), 0);
  const int32_t memory = DataStorage.MemoryUsed;

  DataStorage.SetRouteName(route, Text("Far away island"));
  // This also reverses the legs, so the failed save has to bring back their order along with the
  // flag.
  DataStorage.SetRouteFlag(route, 1);
  DataStorage.SetRouteVisible(route, 0);
  {
    tStoreFull full;
    EXPECT_EQ(DataStorage.SaveRoute(route), 2);
  }
  tString name;
  DataStorage.GetRouteName(route, name);
  EXPECT_EQ(Utf8(name), "Harbour");
  EXPECT_EQ(Legs(route), (std::vector<int16_t>{1, 2, 3}));
  uint8_t flag = 9, visible = 9;
  DataStorage.GetRouteFlag(route, flag);
  DataStorage.GetRouteVisible(route, visible);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(visible, 0) << "the show-on-chart flag stays as it was set";
  EXPECT_TRUE(DataStorage.Routes[route]->Saved);
  // The longer name was charged 15 letters and Harbour 7, so the count must come back down as
  // well.
  EXPECT_EQ(DataStorage.MemoryUsed, memory);
  EXPECT_EQ(DataStorage.SaveRoute(100), 3);
}

// A route that was never stored is kept when the store is full, and the
// save-everything call reports the failure; the next save with room writes
// it.
TEST_F(RouteStoreTest, ANeverStoredRouteSurvivesAFullStore) {
  DataStorage.Start();
  const int16_t route = NewRoute({5});
  DataStorage.SetRouteName(route, Text("New"));
  {
    tStoreFull full;
    EXPECT_EQ(DataStorage.SaveRoute(route), 2);
    EXPECT_EQ(DataStorage.SaveAll(), 2);
  }
  int16_t count = 0;
  DataStorage.GetRouteCount(count);
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(DataStorage.Routes[route]->Saved);
  EXPECT_EQ(DataStorage.SaveAll(), 0);
  // The restart drops the copy in memory, so the name and legs below prove that SaveAll wrote the
  // route.
  Restart();
  tString name;
  EXPECT_EQ(DataStorage.GetRouteName(route, name), 0);
  EXPECT_EQ(Utf8(name), "New");
  EXPECT_EQ(Legs(route), std::vector<int16_t>{5});
}

// A record that compaction could not place again is handed back to its
// owner, which keeps the route in memory and writes it at the next save.
TEST_F(RouteStoreTest, ARecordLostInCompactionIsWrittenAgain) {
  DataStorage.Start();
  const int16_t route = NewRoute({2});
  ASSERT_EQ(DataStorage.SaveRoute(route), 0);
  const int32_t offset = DataStorage.Routes[route]->RecordOffset;
  int32_t type = 0, length = 0;
  {
    // As the compaction calls it: under the data-storage lock, then the
    // store's, in the unit's order.
    tDataStorageLock lock(DataStorage);
    ASSERT_EQ(PersistantStore.ReadRecordLocked(offset, type, length), 0);
    // The offset decides which route is meant: one that matches no route must leave this one
    // saved.
    DataStorage.ForgetRecord(kRecordRoute, offset + 256);  // not its record
    EXPECT_TRUE(DataStorage.Routes[route]->Saved);
    // Takes the record away from the route. Offset -1 and a cleared Saved flag are what make the
    // next SaveAll write it afresh.
    DataStorage.ForgetRecord(kRecordRoute, offset);
    // Releases the store's lock that ReadRecordLocked took; the data-storage lock ends with the
    // block, before SaveAll runs.
    PersistantStore.Unlock();
  }
  EXPECT_FALSE(DataStorage.Routes[route]->Saved);
  EXPECT_EQ(DataStorage.Routes[route]->RecordOffset, -1);
  EXPECT_EQ(DataStorage.SaveAll(), 0);
  EXPECT_TRUE(DataStorage.Routes[route]->Saved);
  EXPECT_NE(DataStorage.Routes[route]->RecordOffset, -1);
}

}  // namespace
