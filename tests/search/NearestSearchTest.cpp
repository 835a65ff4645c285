// The nearest search over the search tables of chart libraries written by
// the chart writer, run on the test's thread with the replies in the test's
// mailbox: ranking, duplicates, name keys, limits, cancels, partial lists
// and the libraries that take part.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "database/Database.h"
#include "database/PoiFiles.h"
#include "database/da5/DA5Library.h"
#include "gps/Positions.h"
#include "kernel/Mailbox.h"
#include "kernel/Maths.h"
#include "kernel/Time.h"
#include "kernel/UnitFactors.h"
#include "platform/HostPath.h"
#include "plotter/da5/ChartRig.h"
#include "search/CancelState.h"
#include "search/DataSearchMessages.h"
#include "search/NearestSearch.h"
#include "search/SearchRecords.h"
#include "search/SearchTableFixture.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FlashTestFolder.h"

namespace nearest_search_test {

using namespace search_fixture;

// Entries in the tables' collation order, as the chart files keep them.
tTable Sorted(std::vector<tFeature> entries, const char* category = "Marinas") {
  // The sort is stable, so entries whose names compare equal, such as two called "Dup", stay in
  // the order the test listed them.
  std::stable_sort(entries.begin(), entries.end(), [](const tFeature& a, const tFeature& b) {
    return CompareSearchTexts(tString(a.EntryName.c_str()), tString(b.EntryName.c_str()), false) < 0;
  });
  tTable table;
  table.Category = category;
  table.Entries = std::move(entries);
  return table;
}

// Each case installs libraries, runs the search to its end on this thread and then empties the
// mailbox, so no waiting is needed: once NearestSearch returns, its replies are already queued.
class NearestSearchTest : public chart_rig::tChartTest {
protected:
  void SetUp() override {
    tChartTest::SetUp();
    inbox = tMailboxRef::New();
    ASSERT_TRUE(inbox);
  }
  void TearDown() override {
    // Both hooks are set for the whole process. They are put back here because an ASSERT that
    // fails leaves the case early, while TearDown still runs.
    SetMillisecondSourceForTest(nullptr);
    SetLibraryStreamOpener(nullptr);
    tChartTest::TearDown();
  }

  // Builds a request at the origin, so the east and north given for a feature are also its offsets
  // from the search position. The sequence number is drawn here, not when the search runs, which
  // decides whether a cancel counts as later than the request. A name key takes part only when the
  // name is not empty.
  tRef<tMsgDRNearestSearch> Request(const char* category, const char* name = "", int16_t maximum = 50) {
    tRef<tMsgDRNearestSearch> request = tRef<tMsgDRNearestSearch>::New();
    request->sequenceNumber = uint32_t(NextSequenceNumber());
    request->key = 7;
    request->category = tString(category);
    request->name = tString(name);
    request->nameFlag = *name ? 1 : 0;
    request->position = MercatorToLatLon({0, 0});
    request->maximumCount = maximum;
    request->replyAddress = inbox->Address();
    return request;
  }
  // Takes everything off the queue, so that a second search in the same case sees only its own
  // replies.
  std::vector<tMessageRef> Replies() {
    std::vector<tMessageRef> replies;
    while (inbox->QueueCount() > 0) {
      tMessageRef message;
      inbox->Receive(&message);
      replies.push_back(message);
    }
    return replies;
  }
  // The final list's names, nearest first; the test fails when there is none.
  std::vector<std::string> Final() {
    std::vector<tMessageRef> replies = Replies();
    std::vector<std::string> names;
    if (replies.empty()) {
      ADD_FAILURE() << "no reply";
      return names;
    }
    // Replies before the last may be partial lists, so only the last one is judged. Key 7 is the
    // one Request put in, and the list has to carry it back.
    const auto& list = *MessageAs<tMsgDRNearestList>(replies.back());
    EXPECT_EQ(list.final, 1);
    EXPECT_EQ(list.key, 7);
    for (int32_t i = 0; i < list.count; ++i) names.push_back(list.entries.At(i)->Name.ToUtf8().Get());
    return names;
  }
  std::vector<std::string> Search(const char* category, const char* name = "", int16_t maximum = 50) {
    NearestSearch(*Request(category, name, maximum));
    return Final();
  }

  tMailboxRef inbox;
};

using tNames = std::vector<std::string>;

TEST_F(NearestSearchTest, EqualDistancesRankTheLaterFirstAndCloseNamesakesMerge) {
  // Alpha and Bravo are both 1000 m away and Bravo, the later in the table, comes first. The two
  // Dup entries differ by 2 m on each axis and become one line, while the two Trip entries, 3 m
  // apart, stay two.
  Install({WriteSearchLibrary({Sorted({{"Alpha", "Alpha", kPointCode, 1000, 0},
                                       {"Bravo", "Bravo", kPointCode, -1000, 0},
                                       {"Dup", "Dup", kPointCode, 5000, 0},
                                       {"Dup", "Dup", kPointCode, 5002, 2},
                                       {"Trip", "Trip", kPointCode, 7000, 0},
                                       {"Trip", "Trip", kPointCode, 7000, 3}})})});
  EXPECT_EQ(Search("Marinas"), (tNames{"Bravo", "Alpha", "Dup", "Trip", "Trip"}));
  // The category compares without case; another category finds nothing.
  EXPECT_EQ(Search("marinas").size(), 5u);
  // Nothing found still means a final list with no entries: Final() fails the test when there is
  // no reply at all.
  EXPECT_TRUE(Search("Lakes").empty());
}

TEST_F(NearestSearchTest, NameKeysFindPrefixesEqualNamesOrTheTextWithItsStar) {
  // The distances grow in the order listed, so each expected row is simply the matching names in
  // this order.
  Install({WriteSearchLibrary({Sorted({{"abc", "abc", kPointCode, 100, 0},
                                       {"ABC", "ABC", kPointCode, 200, 0},
                                       {"abcd", "abcd", kPointCode, 300, 0},
                                       {"abd", "abd", kPointCode, 400, 0},
                                       {"xabc", "xabc", kPointCode, 500, 0},
                                       {"*abc", "*abc", kPointCode, 600, 0}})})});
  // A star at the end asks for a prefix without regard to case, so "abc*" takes "abcd" but not
  // "abd". Without it the whole name must match. A star in front is plain text: "*abc" finds the
  // entry spelt that way and not "xabc".
  const struct {
    const char* Key;
    tNames Expected;
  } rows[] = {
      {"abc*", {"abc", "ABC", "abcd"}},
      {"abc", {"abc", "ABC"}},
      {"*abc", {"*abc"}},
      {"zz*", {}},
  };
  for (const auto& row : rows) EXPECT_EQ(Search("Marinas", row.Key), row.Expected) << row.Key;
}

TEST_F(NearestSearchTest, TheMaximumBoundsTheListAndZeroGivesAnEmptyOne) {
  Install({WriteSearchLibrary({Sorted({{"Near", "Near", kPointCode, 100, 0},
                                       {"Middle", "Middle", kPointCode, 0, 2000},
                                       {"Far", "Far", kPointCode, -9000, 0}})})});
  // The three lie 100, 2000 and 9000 m away in different directions, so a maximum of 1 or 2 must
  // keep the nearest ones and not the first of the table, which is sorted by name.
  EXPECT_EQ(Search("Marinas", "", 1), (tNames{"Near"}));
  EXPECT_EQ(Search("Marinas", "", 2), (tNames{"Near", "Middle"}));
  EXPECT_TRUE(Search("Marinas", "", 0).empty());
}

TEST_F(NearestSearchTest, ARequestPostedBeforeACancelGetsNoReplyALaterOneRuns) {
  Install({WriteSearchLibrary({Sorted({{"Near", "Near", kPointCode, 100, 0}})})});
  // The request has to be built before Cancel() for its sequence number to be the older one.
  // Search() below draws a new number after the cancel and therefore runs. A cancelled request
  // sends nothing, not even an empty final list.
  tRef<tMsgDRNearestSearch> early = Request("Marinas");
  NearestSearchCancelMark.Cancel();
  NearestSearch(*early);
  EXPECT_TRUE(Replies().empty());
  EXPECT_EQ(Search("Marinas"), (tNames{"Near"}));
  // The stale one stays stale after a later request cleared the flag.
  NearestSearch(*early);
  EXPECT_TRUE(Replies().empty());
}

TEST_F(NearestSearchTest, OnlyTheVersion10LibrariesTablesOnceOneIsLoaded) {
  // The old library's entry is the nearer one, 100 m against 200 m, so it would head the list if
  // its table were still searched.
  Install({WriteSearchLibrary({Sorted({{"Old", "Old", kPointCode, 100, 0}})}, 9),
           WriteSearchLibrary({Sorted({{"New", "New", kPointCode, 200, 0}})}, 10)});
  EXPECT_EQ(Search("Marinas"), (tNames{"New"}));
}

TEST_F(NearestSearchTest, AreasRankAtTheCentreOfTheirExtentAndLinesAreLeftOut) {
  // The area starts at 900 east, -100 north and is 200 m wide and high, which puts its centre at
  // 1000 east, 0 north.
  tTable lakes = Sorted({{"Big lake", "Big lake", kAreaCode, 900, -100, 200}}, "Lakes");
  lakes.Definition = kAreaCode;
  Install({WriteSearchLibrary({lakes, Sorted({{"Point", "Point", kPointCode, 1500, 0}})})});
  NearestSearch(*Request("Lakes"));
  const std::vector<tMessageRef> replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  const auto& list = *MessageAs<tMsgDRNearestList>(replies[0]);
  ASSERT_EQ(list.count, 1);
  const tNearestListItem& lake = *list.entries.At(0);
  EXPECT_EQ(std::string(lake.Name.ToUtf8().Get()), "Big lake");
  EXPECT_EQ(lake.Kind, 7);
  // 1000 m is about 0.54 nautical miles. Measured to the corner it would be some 906 m, or 0.49,
  // and the bearing would be about 0.11 radians past east, so both tolerances tell the centre from
  // the corner.
  EXPECT_NEAR(lake.Distance, MetresToNauticalMiles(1000), 0.01);
  EXPECT_NEAR(lake.Bearing, kHalfPi, 0.01);
}

TEST_F(NearestSearchTest, LowerCaseSearchAllStillListsThePointsOfInterestOfTheSquare) {
  Install({WriteSearchLibrary({Sorted({{"Near", "Near", kPointCode, 100, 0}})})});
  {
    // The database is changed under the exclusive lock, and the block gives the lock up before the
    // search starts on this same thread.
    tEventLockExclusive libraries(LibraryLock());
    tDatabase& database = GetDatabase();
    const struct {
      const char* Name;
      int32_t East;
    } pois[] = {{"Fuel dock", 2500}, {"Outside", 3500}, {"Bait shop", -1000}};
    for (const auto& poi : pois) {
      tPoiTextRecord record;
      record.Name = tString(poi.Name);
      // Positions are written north first, the opposite of the east, north order of tFeature.
      record.Position = {0, poi.East};
      record.Symbol = 31;
      database.PoiTexts.Add(record);
    }
  }
  NearestSearch(*Request("search all"));
  const std::vector<tMessageRef> replies = Replies();
  ASSERT_FALSE(replies.empty());
  const auto& list = *MessageAs<tMsgDRNearestList>(replies.back());
  // With 3000 m each way, 2500 and -1000 are inside and 3500 is outside. The chart's own "Near",
  // closer than both, is not in this list.
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(std::string(list.entries.At(0)->Name.ToUtf8().Get()), "Bait shop");
  EXPECT_EQ(std::string(list.entries.At(1)->Name.ToUtf8().Get()), "Fuel dock");
  EXPECT_EQ(list.entries.At(1)->Kind, 0);
  EXPECT_EQ(list.entries.At(1)->Category, 31);
  EXPECT_FALSE(list.entries.At(1)->Feature.IsSet());
  // With a name, every point of that name whatever its distance.
  EXPECT_EQ(Search("Search All", "Outside"), (tNames{"Outside"}));
  {
    // The database outlives the case, so points left in it would turn up in the searches of later
    // ones.
    tEventLockExclusive libraries(LibraryLock());
    GetDatabase().PoiTexts.Clear();
  }
}

TEST_F(NearestSearchTest, AnAliasInACitiesSearchRanksTheEntryOfItsCanonicalName) {
  const std::vector<tFeature> cities = {{"Boston", "Boston", kPointCode, 9000, 0},
                                        {"New York", "New York", kPointCode, 1000, 0},
                                        {"Newark", "Newark", kPointCode, 2000, 0}};
  Install({WriteSearchLibrary({Sorted(cities, "Cities"), Sorted(cities, "Towns")})});
  // Sorted by alias; a canonical name the tables lack adds nothing.
  tNameAliasTable aliases;
  // Each pair is the canonical name, then the alias, so the order that matters is that of the
  // second column: Gotham, Gotham, New Amsterdam. Two canonical names share one alias, and
  // Atlantis is the one without an entry.
  const std::pair<const char*, const char*> pairs[] = {
      {"Atlantis", "Gotham"}, {"New York", "Gotham"}, {"New York", "New Amsterdam"}};
  ASSERT_TRUE(AllocateResults(aliases.Pairs, 3));
  for (const auto& [canonical, alias] : pairs)
    *aliases.Pairs.At(aliases.Count++) = {tString(canonical), tString(alias)};
  SetNameAliasTable(aliases);
  // Aliases follow the same key rules as names: "Goth*" is a prefix, while "Got" without a star
  // would have to be the whole alias. "New*" meets New York twice, through "New Amsterdam" and by
  // its own name.
  const struct {
    const char* Category;
    const char* Key;
    tNames Expected;
  } rows[] = {
      {"Cities", "Gotham", {"New York"}},
      {"Cities", "gotham", {"New York"}},
      {"Cities", "Goth*", {"New York"}},
      {"Cities", "Got", {}},
      // Found by its alias and by its own name: listed once.
      {"Cities", "New*", {"New York", "Newark"}},
      // Only a "Cities" search looks at the aliases.
      {"Towns", "Gotham", {}},
  };
  for (const auto& row : rows) EXPECT_EQ(Search(row.Category, row.Key), row.Expected) << row.Key;
  // The alias table is shared by all searches, so an empty one is put back for the cases that
  // follow.
  SetNameAliasTable({});
}

// An OV2 file: POI records {type 2, length, longitude, latitude in 1e-5
// degrees, name}, blocks {type 1, length, two corners, records}.
struct tOv2Bytes {
  std::string Bytes;
  // Writes the lowest byte first. The cast to unsigned keeps the shifts well defined for western
  // and southern values: -1000 becomes 18 FC FF FF.
  tOv2Bytes& Int(int32_t value) {
    for (int i = 0; i < 4; ++i) Bytes += char((uint32_t(value) >> (8 * i)) & 0xFF);
    return *this;
  }
  // The length covers the whole record, including these five bytes of type and length.
  tOv2Bytes& Header(uint8_t type, size_t length) {
    Bytes += char(type);
    return Int(int32_t(length));
  }
  tOv2Bytes& Poi(const std::string& name, double lon, double lat) {
    // "Pier" gives 5 + 8 + 4 + 1 = 18 bytes, the last being the zero that ends the name.
    Header(2, 5 + 8 + name.size() + 1).Int(int32_t(lon * 1e5)).Int(int32_t(lat * 1e5));
    Bytes += name + '\0';
    return *this;
  }
  tOv2Bytes& Block(double lon1, double lat1, double lon2, double lat2, const tOv2Bytes& body) {
    Header(1, 5 + 16 + body.Bytes.size()).Int(int32_t(lon1 * 1e5)).Int(int32_t(lat1 * 1e5));
    Int(int32_t(lon2 * 1e5)).Int(int32_t(lat2 * 1e5));
    Bytes += body.Bytes;
    return *this;
  }
};

class NearestOv2Test : public NearestSearchTest {
protected:
  void SetUp() override {
    NearestSearchTest::SetUp();
    ASSERT_TRUE(SetDriveFolder('A', drive.Root.c_str()));
    // AddOv2 writes through this host folder but reads through kPoiFolder, so both must lead to
    // the same place on drive A.
    folder = drive.Folder("MapData/ov2 bmp files");
  }
  void TearDown() override {
    {
      // The files leave the database while drive A still points at their folder, and only then is
      // the drive unset.
      tEventLockExclusive libraries(LibraryLock());
      GetDatabase().Ov2Files.Clear();
      GetDatabase().PoiTexts.Clear();
    }
    SetDriveFolder('A', "");
    NearestSearchTest::TearDown();
  }
  void AddOv2(const std::string& name, const tOv2Bytes& file) {
    tFlashTestFolder::WriteFile(folder + name, file.Bytes);
    tEventLockExclusive libraries(LibraryLock());
    ASSERT_EQ(GetDatabase().ReadOv2File((std::string(kPoiFolder) + name).c_str()), 0);
  }
  tFlashTestFolder drive;
  std::string folder;
};

TEST_F(NearestOv2Test, SearchAllListsThePointsOfOv2FilesInTheSquareThroughTheirBlocks) {
  Install({WriteSearchLibrary({Sorted({{"Chart point", "Chart point", kPointCode, 100, 0}})})});
  // At the equator 0.01 degree is about 1113 m: the square reaches 0.027.
  tOv2Bytes near, far, inside;
  // The type 3 record has 4 bytes after its header and stands between the points. It must be
  // stepped over by its length of 9, or "Bait shop" behind it would be lost.
  near.Poi("Fuel dock", 0.02, 0).Poi("Outside", 0.05, 0).Header(3, 9).Int(0).Poi("Bait shop", -0.01, 0);
  far.Poi("Remote", 10, 10);
  // A block whose box lies far away is passed over, whatever it holds.
  inside.Poi("Behind a far box", 0.001, 0);
  tOv2Bytes children, blocks;
  // The outer box spans both children, so the search has to go down a level and decide again for
  // each: the first box meets the square, the second does not.
  children.Block(-0.02, -0.01, 0.06, 0.01, near).Block(9, 9, 11, 11, far);
  blocks.Block(-0.02, -0.01, 11, 11, children);
  AddOv2("blocks.ov2", blocks);
  tOv2Bytes boxed;
  boxed.Block(20, 20, 21, 21, inside);
  AddOv2("boxed.ov2", boxed);
  // A file of points alone has no box.
  tOv2Bytes flat;
  flat.Poi("Speed camera", 0, 0.015).Poi("Pier", 0, -0.5);
  AddOv2("flat.ov2", flat);

  NearestSearch(*Request("Search All"));
  const std::vector<tMessageRef> replies = Replies();
  ASSERT_FALSE(replies.empty());
  const auto& list = *MessageAs<tMsgDRNearestList>(replies.back());
  tNames names;
  for (int32_t i = 0; i < list.count; ++i) names.push_back(list.entries.At(i)->Name.ToUtf8().Get());
  // The points lie 0.01, 0.015 and 0.02 degree away. "Behind a far box" at 0.001 would lead the
  // list if its block were opened.
  ASSERT_EQ(names, (tNames{"Bait shop", "Speed camera", "Fuel dock"}));
  for (int32_t i = 0; i < list.count; ++i) {
    EXPECT_EQ(list.entries.At(i)->Kind, 0) << i;
    EXPECT_FALSE(list.entries.At(i)->Feature.IsSet()) << i;
  }
  // One minute of arc is one nautical mile, so 0.02 degree is 1.2.
  EXPECT_NEAR(list.entries.At(2)->Distance, 0.02 * 60, 0.01);
  EXPECT_NEAR(list.entries.At(2)->Bearing, kHalfPi, 0.01);
  // With a name the boxes do not matter.
  EXPECT_EQ(Search("Search All", "Behind*"), (tNames{"Behind a far box"}));
  EXPECT_EQ(Search("Search All", "Pier"), (tNames{"Pier"}));
  // Another category leaves the points of interest out.
  EXPECT_EQ(Search("Marinas"), (tNames{"Chart point"}));
}

// The test's clock, moved on by 40 ms at every reading (a slow search);
// each reply's time is the clock at the first reading after it was posted.
std::atomic<uint32_t> Now{0};
tMailbox* Watched = nullptr;
int32_t RepliesSeen = 0;
std::vector<uint32_t> ReplyTimes;
// The time noted is Now before this reading's 40 ms are added, that is, the value the previous
// reading returned. Comparing queue lengths works only because nothing is taken from the mailbox
// while the search runs.
uint32_t SlowClock() {
  if (Watched && Watched->QueueCount() > RepliesSeen) {
    RepliesSeen = Watched->QueueCount();
    ReplyTimes.push_back(Now.load());
  }
  return Now += 40;
}

TEST_F(NearestSearchTest, PartialListsComeAfter250MsThenAtLeast500MsApart) {
  std::vector<tFeature> entries;
  for (int32_t i = 0; i < 60; ++i) {
    const std::string name = "Slip " + std::to_string(100 + i);
    // As 7 and 60 have no common factor, the 60 distances all differ, from 1000 to 3183 m, and
    // near and far are mixed through the table: i = 0 gives 1000, i = 1 gives 1259 and i = 43
    // gives 1037.
    entries.push_back({name, name, kPointCode, 1000 + 37 * ((i * 7) % 60), 0});
  }
  Install({WriteSearchLibrary({Sorted(entries)})});
  Now = 5000;
  Watched = &*inbox;
  SetMillisecondSourceForTest(SlowClock);
  NearestSearch(*Request("Marinas", "", 20));
  SetMillisecondSourceForTest(nullptr);
  Watched = nullptr;
  const std::vector<tMessageRef> replies = Replies();
  ASSERT_GE(replies.size(), 3u);
  // The clock's first reading (the search's start) counts as 0: the times
  // are relative to 5040.
  ASSERT_GE(ReplyTimes.size(), 2u);
  // Times move in steps of 40, so the earliest that passes is 280 after the start, at 5320.
  EXPECT_GE(ReplyTimes[0] - 5040, 250u);
  // The partial lists are spaced; the final one follows whenever the search ends.
  const size_t partials = std::min(ReplyTimes.size(), replies.size() - 1);
  for (size_t i = 1; i < partials; ++i) EXPECT_GE(ReplyTimes[i] - ReplyTimes[i - 1], 500u) << i;
  for (size_t i = 0; i < replies.size(); ++i) {
    const auto& list = *MessageAs<tMsgDRNearestList>(replies[i]);
    EXPECT_EQ(list.final, i + 1 == replies.size() ? 1 : 0);
    EXPECT_LE(list.count, 20);
    for (int32_t k = 1; k < list.count; ++k)
      EXPECT_LE(list.entries.At(k - 1)->Distance, list.entries.At(k)->Distance);
  }
  const auto& last = *MessageAs<tMsgDRNearestList>(replies.back());
  ASSERT_EQ(last.count, 20);
  EXPECT_EQ(std::string(last.entries.At(0)->Name.ToUtf8().Get()), "Slip 100");
}

TEST(NearestPruningTest, AtAPoleEveryLongitudeIsNear) {
  // 89.9 degrees is near the pole but not on it, and the rectangle must open to every longitude
  // there too.
  for (const double latitude : {kHalfPi, 89.9 * kRadiansPerDegree, -kHalfPi}) {
    const tPruningRect pole = PruningRectAround(latitude, 30);
    EXPECT_LE(pole.EastMin, -19970325) << latitude;
    EXPECT_GE(pole.EastMax, 19970325) << latitude;
    // Mercator northing grows without bound towards a pole, so this checks that the rectangle
    // still has a proper height there.
    EXPECT_LT(pole.NorthMin, pole.NorthMax) << latitude;
  }
  const tPruningRect equator = PruningRectAround(0, 60);
  EXPECT_GT(equator.EastMax, 0);
  EXPECT_LT(equator.EastMax, 19970325);
  EXPECT_EQ(equator.EastMin, -equator.EastMax);
  EXPECT_LT(equator.NorthMin, 0);
  EXPECT_GT(equator.NorthMax, 0);
}

}  // namespace nearest_search_test
