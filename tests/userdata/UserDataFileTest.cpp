// The ".usr" file: bytes written by hand are read and merged, the writer's
// bytes are checked field by field, and damaged files end the read without
// running past their end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UserDataTestSupport.h"
#include "search/UserDataTransfer.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/UserDataFormat.h"

namespace {

using UsrFileTest = UserDataStoreTest;

// Wraps the bytes in a stream that ends where the file ends, and returns the reader's result
// unjudged, so callers can expect failures as well as success. The merge goes into the shared
// DataStorage, and nothing is cleared between two calls in one test.
int32_t Read(const tBytes& file, int32_t flags = kAllSections) {
  tExactStream in(file.bytes);
  return ReadUserData(flags, in.Stream(), kNoMailAddress);
}

// The growing stream enlarges itself whenever it fills up, so the size of the data cannot make the
// write fail. The result is checked here and callers compare only bytes.
std::vector<uint8_t> Written(int32_t flags, int32_t version = 3) {
  tGrowingStream out;
  EXPECT_EQ(WriteUserData(flags, version, out, kNoMailAddress), kUserDataDone);
  return out.Bytes();
}

// A version-3 file: two waypoints; a route through the second and a third;
// two icons; a trail of three points in two segments.
tBytes SampleFile() {
  // No section carries a byte length, only a count, so a reader reaches a later section by parsing
  // the ones before it. The order is waypoints, routes, icons, trails.
  tBytes file;
  file.I16(3).I16(0);
  // The count comes first, then an int16 in front of each waypoint record, here 0 and 1.
  file.I16(2).I16(0).Waypoint(3, 10, 20, "A").I16(1).Waypoint(3, 30, 40, "B", "shoal");
  // A route carries whole waypoint records instead of references. B repeats the record above in
  // each field, so it must be matched, while C appears only here and has to be added by the route.
  file.I16(1).Str("R1").I16(2).U8(1).Waypoint(3, 30, 40, "B", "shoal").Waypoint(3, 50, 60, "C");
  // An icon is y, x and symbol, twelve bytes in all.
  file.I16(2).I32(70).I32(80).I32(10031).I32(90).I32(100).I32(10032);
  file.I16(1).Str("T1").U8(1).I16(3).I16(500);
  // The chunk starts with its own point count. The flags 0, 1, 0 mean that the second point joins
  // the first and the third starts afresh, which makes the two segments.
  file.I16(3).I32(1).I32(2).U8(0).I32(3).I32(4).U8(1).I32(5).I32(6).U8(0);
  return file;
}

TEST_F(UsrFileTest, NoSectionsGiveTwelveBytesAndTrailsAloneFollowThreeZeroCounts) {
  AddStoredWaypoint(MakeWaypoint("A"));
  AddStoredTrail("T", 2);
  // The store holds a waypoint and a trail, so the zero counts come from the flags and not from an
  // empty store. Six int16 fields make the twelve bytes.
  EXPECT_EQ(Written(0), (tBytes().I16(3).I16(0).I16(0).I16(0).I16(0).I16(0).bytes));

  tBytes expected;
  expected.I16(3).I16(0).I16(0).I16(0).I16(0);
  expected.I16(1).Str("T").U8(1).I16(2).I16(kMaxTrailPoints);
  // AddStoredTrail starts a segment at point 0 by default, so the first point has flag 0 and the
  // second has flag 1.
  expected.I16(2).I32(1000).I32(-2000).U8(0).I32(1001).I32(-2001).U8(1);
  EXPECT_EQ(Written(kSectionTrails), expected.bytes);
}

TEST_F(UsrFileTest, WaypointRecordsAreWrittenInTheirVersionsLayout) {
  tWaypointRecord record = MakeWaypoint("N", 5, 6, "c");
  record.Depth = 3.5f;
  AddStoredWaypoint(record);
  for (int32_t version : {2, 3}) {
    tBytes expected;
    // tBytes::Waypoint appends the depth for version 3 only, so the version 2 file expected here
    // is four bytes shorter although the stored record has a depth of 3.5.
    expected.I16(version).I16(0).I16(1).I16(0).Waypoint(version, 5, 6, "N", "c", 3.5f);
    expected.I16(0).I16(0).I16(0);
    EXPECT_EQ(Written(kAllSections, version), expected.bytes) << version;
  }
}

TEST_F(UsrFileTest, DepthsOfVersionTwoAndOutOfRangeDepthsReadAsNone) {
  struct tCase {
    int32_t version;
    float depth;
    float read;
  };
  const tCase cases[] = {
      {2, 50.0f, kNoDepth}, {3, -5.0f, kNoDepth}, {3, 123456.0f, kNoDepth}, {3, 50.5f, 50.5f}};
  int32_t y = 0;
  for (const tCase& c : cases) {
    tBytes file;
    // Each case gets its own y, from 1 to 4. With equal positions a waypoint could match one
    // stored by an earlier case, and back() would then not be the record just read.
    file.I16(c.version).I16(0).I16(1).I16(0).Waypoint(c.version, ++y, 0, "D", "", c.depth);
    file.I16(0).I16(0).I16(0);
    ASSERT_EQ(Read(file), kUserDataDone);
    EXPECT_EQ(StoredWaypoints().back().Depth, c.read) << c.version << " " << c.depth;
  }
}

TEST_F(UsrFileTest, ASecondReadAddsNothingAndADifferentCommentAddsOne) {
  // The icons are left out because they would be stored as waypoints too and upset the names and
  // counts checked below.
  ASSERT_EQ(Read(SampleFile(), kSectionWaypoints | kSectionRoutes | kSectionTrails), kUserDataDone);
  EXPECT_EQ(StoredWaypointNames(), (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_EQ(RouteCount(), 1);
  int16_t legs = 0;
  DataStorage.GetRouteLegCount(SlotAt(0), legs);
  EXPECT_EQ(legs, 2);
  int16_t firstLeg = -1;
  DataStorage.GetRouteLeg(SlotAt(0), 0, firstLeg);
  EXPECT_EQ(Utf8(StoredWaypoints()[1].Name), "B");
  tWaypointRecord leg;
  // A route leg is a waypoint slot, so the record has to be fetched through it before it can be
  // compared.
  DataStorage.GetWaypoint(firstLeg, leg);
  EXPECT_TRUE(leg.Equals(StoredWaypoints()[1])) << "the matched waypoint is the leg";
  ASSERT_EQ(TrailCount(), 1);
  EXPECT_EQ(TrailPointsOf(SlotAt(0, true)),
            (std::vector<tTrailPoint>{{1, 2, false}, {3, 4, true}, {5, 6, false}}));
  uint16_t word = 0;
  uint8_t byte = 0;
  // The file has no field for a trail's style, so these are the values a trail gets when it is
  // read in.
  DataStorage.GetTrailStyle(SlotAt(0, true), word, byte);
  EXPECT_EQ(word, 0xFFFF);
  EXPECT_EQ(byte, 13);

  // The store still holds the first read. Unchanged counts of 3, 1 and 1 show that waypoints, the
  // route and the trail were each recognised by their content.
  ASSERT_EQ(Read(SampleFile(), kSectionWaypoints | kSectionRoutes | kSectionTrails), kUserDataDone);
  EXPECT_EQ(StoredWaypoints().size(), 3u);
  EXPECT_EQ(RouteCount(), 1);
  EXPECT_EQ(TrailCount(), 1);

  tBytes other;
  // Name and position equal those of the stored A and only the comment differs, so this is a
  // second waypoint of the same name. The three zero counts close the route, icon and trail
  // sections.
  other.I16(3).I16(0).I16(1).I16(0).Waypoint(3, 10, 20, "A", "another comment").I16(0).I16(0).I16(0);
  ASSERT_EQ(Read(other), kUserDataDone);
  EXPECT_EQ(StoredWaypointNames(), (std::vector<std::string>{"A", "B", "C", "A"}));
}

TEST_F(UsrFileTest, UnselectedSectionsAreReadPastAndLeftAlone) {
  // The waypoint and route sections still have to be parsed to find where the trails begin.
  // Waypoint C, which only the route holds, must not be stored either.
  ASSERT_EQ(Read(SampleFile(), kSectionTrails), kUserDataDone);
  EXPECT_TRUE(StoredWaypoints().empty());
  EXPECT_EQ(RouteCount(), 0);
  EXPECT_EQ(TrailCount(), 1);
}

TEST_F(UsrFileTest, IconsBecomeWaypointsCountedFromZero) {
  ASSERT_EQ(Read(SampleFile(), kSectionIcons), kUserDataDone);
  const std::vector<tWaypointRecord> stored = StoredWaypoints();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(Utf8(stored[0].Name), "(icon0)");
  EXPECT_EQ(Utf8(stored[1].Name), "(icon1)");
  EXPECT_EQ(stored[1].Position, (tMercatorPoint{90, 100}));
  EXPECT_EQ(stored[1].Symbol, 10032);
  // An icon brings no depth, elevation, kind or comment, so these are the values filled in for it.
  EXPECT_EQ(stored[1].Depth, kNoDepth);
  EXPECT_EQ(stored[1].Elevation, 0);
  EXPECT_EQ(stored[1].Kind, 0);
  EXPECT_TRUE(stored[1].Comment.IsEmpty());
}

TEST_F(UsrFileTest, ATrailGoesOutInChunksOf200AndAnEmptyOneHasNone) {
  AddStoredTrail("L", 450);
  AddStoredTrail("E", 0);
  const std::vector<uint8_t> bytes = Written(kSectionTrails);
  // After version, 0, three zero counts, the trail count and "L", flag,
  // count, limit: chunk counts at each chunk's start.
  size_t at = 10 + 2 + 5 + 1 + 2 + 2;
  std::vector<int> chunks;
  for (int i = 0; i < 3; ++i) {
    const int n = bytes[at] | (bytes[at + 1] << 8);
    chunks.push_back(n);
    // Steps over the count and its points of nine bytes each: y, x and the flag. A full chunk
    // takes 2 + 200 * 9 = 1802 bytes, so the counts sit at 22, 1824 and 3626, and the walk ends at
    // 4078.
    at += 2 + size_t(n) * 9;
  }
  EXPECT_EQ(chunks, (std::vector<int>{200, 200, 50}));
  // "E" follows with no chunk.
  EXPECT_EQ(bytes.size(), at + 5 + 1 + 2 + 2);
}

TEST_F(UsrFileTest, VersionsWithoutAWaypointLayoutAreRefused) {
  for (int32_t version : {4, 1, 0, -1}) {
    tBytes file;
    // The waypoint is laid out as in version 3 whatever the version says, so the version number is
    // the only reason to refuse the file.
    file.I16(version).I16(0).I16(1).I16(0).Waypoint(3, 1, 2, "V").I16(0).I16(0).I16(0);
    EXPECT_EQ(Read(file), kUserDataDamaged) << version;
  }
  EXPECT_TRUE(StoredWaypoints().empty());
}

TEST_F(UsrFileTest, AFullStoreEndsTheReadWithTheRouteLeftUncommitted) {
  AddStoredWaypoint(MakeWaypoint("B", 30, 40, "shoal"));
  tBytes file;
  file.I16(3).I16(0).I16(0);
  // The first leg needs no new waypoint because it matches the stored B. The second does, and that
  // is where the full store ends the read.
  file.I16(1).Str("R").I16(2).U8(0).Waypoint(3, 30, 40, "B", "shoal", 12.5f).Waypoint(3, 5, 5, "new");
  file.I16(0).I16(0);
  // The stored B has depth 12.5 and elevation 7 as the file's: it matches.
  tStoreFull full;
  EXPECT_EQ(Read(file), kUserDataStorageFailed);
  ASSERT_EQ(RouteCount(), 1);
  int16_t legs = 0;
  DataStorage.GetRouteLegCount(SlotAt(0), legs);
  // The leg inserted before the failure stays in the route, and the waypoint count of 1 below
  // shows that B was reused, not copied.
  EXPECT_EQ(legs, 1);
  EXPECT_FALSE(DataStorage.Routes[SlotAt(0)]->Saved);
  EXPECT_EQ(StoredWaypoints().size(), 1u);
}

TEST_F(UsrFileTest, DamagedCountsAndChunksEndTheReadWithTwo) {
  struct tCase {
    const char* what;
    tBytes file;
  };
  // The count a chunk claims and the points that follow it are set separately, so the two can
  // disagree.
  auto trailWithChunk = [](int32_t n, int32_t pointsGiven) {
    tBytes file;
    file.I16(3).I16(0).I16(0).I16(0).I16(0).I16(1).Str("T").U8(1).I16(20000).I16(10000).I16(n);
    for (int32_t i = 0; i < pointsGiven; ++i) file.I32(i).I32(i).U8(1);
    return file;
  };
  // Each case breaks one count. The chunk of 100 is short by a single point, 891 bytes where 900
  // are due, and the last case claims a name of 900 bytes with only four left.
  const tCase cases[] = {
      {"a waypoint count past the data", tBytes().I16(3).I16(0).I16(30000).I16(0).Waypoint(3, 1, 1, "x")},
      {"a negative icon count", tBytes().I16(3).I16(0).I16(0).I16(0).I16(-1)},
      {"a chunk of 0 points", trailWithChunk(0, 0)},
      {"a chunk above 10000", trailWithChunk(10001, 3)},
      {"a chunk longer than the file", trailWithChunk(100, 99)},
      {"a text longer than the file",
       tBytes().I16(3).I16(0).I16(1).I16(0).I32(1).I32(1).I32(1).I32(900).I32(0)},
  };
  for (const tCase& c : cases) EXPECT_EQ(Read(c.file), kUserDataDamaged) << c.what;
  // The first case holds one complete waypoint after its count of 30000, and even that one is not
  // stored.
  EXPECT_TRUE(StoredWaypoints().empty());
}

TEST_F(UsrFileTest, AFileCutAtAnyByteEndsWithTwoOrThree) {
  const tBytes whole = SampleFile();
  for (size_t cut = 0; cut < whole.bytes.size(); ++cut) {
    tBytes part;
    part.bytes.assign(whole.bytes.begin(), whole.bytes.begin() + long(cut));
    const int32_t result = Read(part);
    EXPECT_TRUE(result == kUserDataDamaged || result == kUserDataStorageFailed) << cut << ": " << result;
    // Whatever a cut file merged before its end is removed, so the next, longer cut starts from an
    // empty store and cannot find its data stored already.
    DataStorage.DeleteAllRoutes();
    DataStorage.DeleteAllTrails();
    DataStorage.DeleteAllWaypoints();
  }
  // The uncut file succeeds, so the failures above come from the cuts alone, and even the last
  // byte is needed.
  EXPECT_EQ(Read(whole), kUserDataDone);
}

TEST_F(UsrFileTest, WrittenFilesReadBackIntoAnEmptyStore) {
  const int16_t a = AddStoredWaypoint(MakeWaypoint("A", 1, 2));
  const int16_t b = AddStoredWaypoint(MakeWaypoint("B", 3, 4, "x~y"));
  AddStoredRoute("Out", {a, b}, 1);
  // 450 points fill three chunks, and the second segment starts at point 300, inside the second
  // chunk and not at its edge.
  AddStoredTrail("Track", 450, {0, 300});
  const std::vector<uint8_t> bytes = Written(kAllSections);
  // Taken before the store is cleared, as the trail is compared with it after the read.
  const std::vector<tTrailPoint> trail = TrailPointsOf(SlotAt(0, true));
  DataStorage.DeleteAllRoutes();
  DataStorage.DeleteAllTrails();
  DataStorage.DeleteAllWaypoints();

  tBytes file;
  file.bytes = bytes;
  ASSERT_EQ(Read(file), kUserDataDone);
  EXPECT_EQ(StoredWaypointNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Utf8(StoredWaypoints()[1].Comment), "x~y");
  ASSERT_EQ(RouteCount(), 1);
  uint8_t flag = 0;
  DataStorage.GetRouteFlag(SlotAt(0), flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(TrailPointsOf(SlotAt(0, true)), trail);
}

// A flag byte is set whenever it is nonzero, whatever the writer used for
// it: the route and trail read in carry the flag as the unit stores it, so
// the same data read again, with another byte, is a duplicate.
TEST_F(UsrFileTest, AnyNonzeroFlagByteReadsAsASetFlag) {
  for (const uint8_t byte : {uint8_t{1}, uint8_t{2}, uint8_t{0xFF}}) {
    tBytes file;
    file.I16(3).I16(0).I16(0);
    file.I16(1).Str("R").I16(1).U8(byte).Waypoint(3, 10, 20, "A");
    file.I16(0);
    file.I16(1).Str("T").U8(byte).I16(1).I16(500).I16(1).I32(1).I32(2).U8(0);
    ASSERT_EQ(Read(file), kUserDataDone) << int(byte);
    // The store is not cleared between passes, so a count of 1 for the bytes 2 and 0xFF means that
    // the route was recognised as the one stored in the first pass.
    ASSERT_EQ(RouteCount(), 1) << int(byte);
    ASSERT_EQ(TrailCount(), 1) << int(byte);
    uint8_t flag = 0;
    DataStorage.GetRouteFlag(SlotAt(0), flag);
    EXPECT_EQ(flag, 1) << int(byte);
    DataStorage.GetTrailFlag(SlotAt(0, true), flag);
    EXPECT_EQ(flag, 1) << int(byte);
  }
}

// --- Duplicate tests ------------------------------------------------------------

TEST_F(UsrFileTest, RoutesAreDuplicatesByTheirWaypointsRecordsNotSlotsAndFlags) {
  const int16_t a = AddStoredWaypoint(MakeWaypoint("A", 1, 1));
  const int16_t b = AddStoredWaypoint(MakeWaypoint("B", 2, 2));
  // AddWaypoint does not look for duplicates, so the same record now lies in two slots, and r1 and
  // r2 differ only in the slots of their first legs.
  const int16_t aAgain = AddStoredWaypoint(MakeWaypoint("A", 1, 1));
  const int16_t r1 = AddStoredRoute("R", {a, b}, 0);
  const int16_t r2 = AddStoredRoute("R", {aAgain, b}, 0);
  EXPECT_TRUE(IsDuplicateRoute(r1));
  EXPECT_TRUE(IsDuplicateRoute(r2));
  DataStorage.SetRouteFlag(r2, 1);
  EXPECT_FALSE(IsDuplicateRoute(r1));
  // The flag is 0 again as in r1, so only the order of the legs sets this route apart.
  const int16_t r3 = AddStoredRoute("R", {b, a}, 0);
  EXPECT_FALSE(IsDuplicateRoute(r3));
}

TEST_F(UsrFileTest, TrailsAreDuplicatesOnlyWhenEveryPointAndFlagAgrees) {
  const int16_t t1 = AddStoredTrail("T", 450, {0});
  const int16_t t2 = AddStoredTrail("T", 450, {0});
  EXPECT_TRUE(IsDuplicateTrail(t1));
  // Point 449 starts a segment here and is connected in t1; positions and count agree. The trail
  // is renamed to T and t2 is deleted, so t3 is the only one left to compare with and that flag
  // decides.
  const int16_t t3 = AddStoredTrail("U", 450, {0, 449});
  DataStorage.SetTrailName(t3, tString("T"));
  DataStorage.DeleteTrail(t2);
  EXPECT_FALSE(IsDuplicateTrail(t1)) << "the last point's connected flag differs";
  int16_t found = -1;
  // No waypoint has been stored in this test, so the search has nothing to find.
  EXPECT_FALSE(FindMatchingWaypoint(MakeWaypoint("A"), found));
}

}  // namespace
