// The recent places: the list's rules, its record form and the
// load-change-save cycles through the store.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "search/PackageDataSearch.h"
#include "search/RecentPlaces.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"

namespace {

std::string PlaceText(const tString& text) { return text.ToUtf8().Get(); }

// The two coordinates differ in sign and size, so a record that swapped them would not compare
// equal, except for n = 0.
tMercatorPoint At(int32_t n) { return tMercatorPoint{1000 * n, -2000 * n}; }

// The names, most recent first.
std::vector<std::string> Names(const tRecentPlaceList& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.Count(); ++i) names.push_back(PlaceText(list.At(i).Name));
  return names;
}

// Each place goes to the front, so the list ends up as P(n-1) down to P0, with P0 the oldest.
void Fill(tRecentPlaceList& list, int n) {
  for (int i = 0; i < n; ++i) AddRecentPlace(list, At(i), tString(("P" + std::to_string(i)).c_str()));
}

TEST(RecentPlaceListTest, AddingFollowsTheMostRecentFirstRules) {
  tRecentPlaceList list;
  Fill(list, 3);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"P2", "P1", "P0"}));

  AddRecentPlace(list, At(0), tString("P0"));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"P0", "P2", "P1"})) << "an equal place moves to the front";

  // A place is known by position and name together, so this one stands beside P1 instead of
  // replacing it.
  AddRecentPlace(list, At(1), tString("Fuel dock"));
  EXPECT_EQ(list.Count(), 4) << "same position, another name: a second entry";
  EXPECT_EQ(Names(list)[0], "Fuel dock");

  // Removal needs both to match as well: two entries lie at this position, but neither has this
  // name, so nothing goes.
  RemoveRecentPlace(list, At(1), tString("Nowhere"));
  EXPECT_EQ(list.Count(), 4);
  RemoveRecentPlace(list, At(2), tString("P2"));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Fuel dock", "P0", "P1"}));
}

TEST(RecentPlaceListTest, TheTwentyFirstPlaceDropsTheOldest) {
  tRecentPlaceList list;
  // The list is now full, from P19 in front to P0 at the back.
  Fill(list, 20);
  AddRecentPlace(list, At(99), tString("New"));
  ASSERT_EQ(list.Count(), 20);
  EXPECT_EQ(Names(list).front(), "New");
  EXPECT_EQ(Names(list).back(), "P1") << "P0, the oldest, is gone";
}

TEST(RecentPlaceListTest, AFullListGrowsByHalfPlusOne) {
  tRecentPlaceList list;
  list.InsertAt(tRecentPlace{tString("a"), {}}, 0);
  EXPECT_EQ(list.Capacity(), 1) << "an empty list grows to 1";
  ASSERT_TRUE(list.Reserve(4));
  for (const char* name : {"b", "c", "d"}) list.InsertAt(tRecentPlace{tString(name), {}}, list.Count());
  EXPECT_EQ(list.Capacity(), 4);
  // The fifth entry does not fit in 4, so the capacity becomes 4 + 4 / 2 + 1 = 7. By the same rule
  // an empty list went from 0 to 1 above.
  list.InsertAt(tRecentPlace{tString("e"), {}}, 2);
  EXPECT_EQ(list.Capacity(), 7);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "e", "c", "d"}));
  // The target index comes first and the source second: "b" goes from 1 to 4 and the entries
  // between move down by one.
  list.MoveEntry(4, 1);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "e", "c", "d", "b"}));
}

// A record of n places named Name<i>, as a store would hold it.
tPackedOptions& Record(tPackedOptions& record, int16_t count, int places) {
  // The count is passed apart from the number of places, so that a case can store one that does
  // not fit what follows.
  record.WriteInt16(count);
  for (int i = 0; i < places; ++i) {
    record.WriteString(tString(("Name" + std::to_string(i)).c_str()));
    record.WritePoint(At(i));
  }
  return record;
}

TEST(RecentPlaceRecordTest, AtMostTwentyAreWrittenAndRead) {
  tRecentPlaceList list;
  // InsertAt does not apply the limit of twenty that AddRecentPlace keeps, so the list really
  // holds 25 and the writer has to do the cutting.
  for (int i = 0; i < 25; ++i) list.InsertAt(tRecentPlace{tString("x"), At(i)}, list.Count());
  tPackedOptions written;
  WriteRecentPlaces(written, list);
  tReadStream back(written.Bytes(), written.Size());
  int16_t count = 0;
  back.ReadInt16(count);
  EXPECT_EQ(count, 20);
  // Two bytes of count, then for each place a 4-byte length, the single letter and 8 bytes of
  // position: 262 in all.
  EXPECT_EQ(written.Size(), 2 + 20 * (4 + 1 + 8));

  tPackedOptions stored;
  Record(stored, 25, 25);
  tReadStream stream(stored.Bytes(), stored.Size());
  tRecentPlaceList read;
  ReadRecentPlaces(stream, read);
  ASSERT_EQ(read.Count(), 20);
  EXPECT_EQ(PlaceText(read.At(19).Name), "Name19");
  EXPECT_EQ(read.At(19).Position, At(19));
  // Name20 to Name24 have six letters each, so 5 x 18 = 90 bytes remain.
  EXPECT_EQ(stream.ReadPos, stored.Size() - 5 * (4 + 6 + 8)) << "the rest stays unread";
}

TEST(RecentPlaceRecordTest, ShortOrNegativeRecordsGiveWhatIsWhole) {
  // The cut bytes come off the end of the second place, which is 4 + 5 + 8 = 17 bytes long.
  // Cutting 3 damages its position; cutting 12 takes the whole position and four of the five
  // letters of "Name1". Either way only the first place is whole.
  const struct {
    const char* What;
    int16_t Count;
    int Places;
    int CutBytes;
    int32_t Expected;
  } cases[] = {
      {"negative count", -3, 2, 0, 0},        {"zero", 0, 2, 0, 0},
      {"count above the places", 5, 2, 0, 2}, {"last position cut", 2, 2, 3, 1},
      {"last name cut", 2, 2, 12, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    tPackedOptions stored;
    Record(stored, c.Count, c.Places);
    tReadStream stream(stored.Bytes(), stored.Size() - c.CutBytes);
    tRecentPlaceList list;
    // The list starts with three places, so a result of 0 shows that reading a record replaces
    // what was there.
    Fill(list, 3);
    ReadRecentPlaces(stream, list);
    EXPECT_EQ(list.Count(), c.Expected);
  }
}

TEST(RecentPlaceRecordTest, LongNamesLeaveOutTheOldestRatherThanTearTheRecord) {
  tRecentPlaceList list;
  const std::string longName(300, 'n');
  // The names have 301 letters up to index 9 and 302 from index 10 on, which makes the places 313
  // and 314 bytes long. Index 0 is the most recent, so what is left out at the end is the oldest.
  for (int i = 0; i < 20; ++i)
    list.InsertAt(tRecentPlace{tString((longName + std::to_string(i)).c_str()), At(i)}, list.Count());
  tPackedOptions written;
  WriteRecentPlaces(written, list);
  ASSERT_LE(written.Size(), tPackedOptions::kMaxSize);
  tReadStream back(written.Bytes(), written.Size());
  tRecentPlaceList read;
  ReadRecentPlaces(back, read);
  ASSERT_EQ(read.Count(), 13);  // 2 + 10 x 313 + 3 x 314 bytes fit in 4096, one more would not
  EXPECT_EQ(PlaceText(read.At(0).Name), longName + "0");
  EXPECT_EQ(read.At(12).Position, At(12));
}

class RecentPlacesStoreTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    ThreadsStarted = 1;  // the kernel lock guards the proxies' mailboxes
    Restart();
  }
  // Loads into a new list each time, so the cases judge what was saved and not something still
  // held in memory.
  static std::vector<std::string> Stored() {
    tRecentPlaceList list;
    tPackageDataSearch().LoadRecentPlaces(list);
    return Names(list);
  }
};

TEST_F(RecentPlacesStoreTest, AMissingRecordLeavesTheListAsItWas) {
  tRecentPlaceList list;
  Fill(list, 2);
  // A missing record is not the same as one with a count of 0, which would empty the list.
  tPackageDataSearch().LoadRecentPlaces(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"P1", "P0"}));
}

TEST_F(RecentPlacesStoreTest, EachCycleLoadsChangesAndSavesTheRecord) {
  tPackageDataSearch search;
  search.AddRecentPlaceToStore(At(1), tString("Marina"));
  search.AddRecentPlaceToStore(At(2), tString("Fuel dock"));
  // An equal place added again moves to the front, so two entries remain, not three.
  search.AddRecentPlaceToStore(At(1), tString("Marina"));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Marina", "Fuel dock"}));
  search.RemoveRecentPlaceFromStore(At(1), tString("Marina"));
  EXPECT_EQ(Stored(), std::vector<std::string>{"Fuel dock"});
}

// The navigator adds on one task while a page removes on another: each
// cycle must see the other's change.
TEST_F(RecentPlacesStoreTest, CyclesOnTwoThreadsLoseNoChange) {
  tPackageDataSearch().AddRecentPlaceToStore(At(0), tString("Keep"));
  // The positions differ, so these are eight separate places. With "Keep" and the eight new ones
  // there are never more than 17, and the limit of twenty cannot drop one and hide a lost change.
  for (int i = 1; i <= 8; ++i) tPackageDataSearch().AddRecentPlaceToStore(At(i), tString("Gone"));
  std::thread adder([] {
    for (int i = 1; i <= 8; ++i) tPackageDataSearch().AddRecentPlaceToStore(At(100 + i), tString("New"));
  });
  std::thread remover([] {
    for (int i = 1; i <= 8; ++i) tPackageDataSearch().RemoveRecentPlaceFromStore(At(i), tString("Gone"));
  });
  adder.join();
  remover.join();
  const std::vector<std::string> names = Stored();
  // 9 + 8 - 8 leaves 9. A lost removal would leave a "Gone" in the list, and a lost addition would
  // show in the count of "New".
  EXPECT_EQ(names.size(), 9u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "New"), 8);
  // "Keep" was added first and never touched again, so it is still the oldest.
  EXPECT_EQ(names.back(), "Keep");
}

}  // namespace
