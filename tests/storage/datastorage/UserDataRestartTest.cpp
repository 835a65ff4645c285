// Each kind of user data is written by one run of the program (a child
// process that ends without clean-up) and read back by the next run from
// the real store file.

#include <gtest/gtest.h>

#include <vector>

#include "UserDataRestartSupport.h"
#include "kernel/Rect.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/LayerFlags.h"
#include "storage/store/StoreImageBuilder.h"
#include "storage/values/DataIdent.h"

namespace {

using UserDataRestartTest = StoreTest;

// Everything but name, kind and symbol is fixed, so a record read back in the next run can be
// compared whole with a freshly built one.
tWaypointRecord Waypoint(const char* name, int32_t kind, int32_t symbol) {
  tWaypointRecord record;
  record.Name = tString(name);
  record.Comment = tString("Anchorage~good holding~5 m");
  record.Position = {-4000000, 19970000};
  record.Elevation = 12;
  record.Depth = 33.5f;
  record.CreationTime = 800000000;
  record.Symbol = symbol;
  record.Kind = kind;
  return record;
}

// Kinds and symbols keep their meaning: a user waypoint (kind 0) with any
// symbol, a route point (kind 1) with the route-point symbol; nothing at
// start-up removes either.
TEST_F(UserDataRestartTest, WaypointsWithTheirCommentsKindsAndSymbols) {
  // An ASSERT that fails in the child leaves just the lambda; the child then exits with 1, and the
  // comparison with 0 reports it here.
  ASSERT_EQ(RunProgramInChild([] {
              ASSERT_EQ(DataStorage.StoreWaypoint(12, Waypoint("Cove", 0, 10043)), 0);
              ASSERT_EQ(DataStorage.StoreWaypoint(2999, Waypoint("(1)", 1, 10043)), 0);
              ASSERT_EQ(DataStorage.StoreWaypoint(40, Waypoint("Gone", 0, 10000)), 0);
              DataStorage.DeleteWaypoint(40);
              // Slot 12 is stored twice and slot 40 deleted, so the file has seen records that
              // must not come back: the later one wins and the count is 2.
              ASSERT_EQ(DataStorage.StoreWaypoint(12, Waypoint("Cove 2", 0, 10019)), 0);
            }),
            0);
  // The child's changes never touched this process's memory; what follows comes from the file.
  Restart();
  int16_t count = 0;
  DataStorage.GetWaypointCount(count);
  EXPECT_EQ(count, 2);
  tWaypointRecord record;
  ASSERT_EQ(DataStorage.GetWaypoint(12, record), 0);
  EXPECT_TRUE(record.Equals(Waypoint("Cove 2", 0, 10019)));
  ASSERT_EQ(DataStorage.GetWaypoint(2999, record), 0);
  EXPECT_TRUE(record.Equals(Waypoint("(1)", 1, 10043)));
  // Each waypoint is charged 88 bytes plus the characters of its name, 6 for "Cove 2" and 3 for
  // "(1)", 185 in total; the comment text adds nothing.
  EXPECT_EQ(DataStorage.MemoryUsed, 2 * 88 + 6 + 3);
}

TEST_F(UserDataRestartTest, RoutesWithLegsFlagsAndOptionWord) {
  ASSERT_EQ(RunProgramInChild([] {
              int16_t slot = -1;
              ASSERT_EQ(DataStorage.AddRoute(0, slot), 0);
              // The second route gets slot 1, the one that is filled and saved below; slot 0 is
              // renamed but not saved and must be missing after the restart.
              ASSERT_EQ(DataStorage.AddRoute(0, slot), 0);
              DataStorage.SetRouteName(1, Text("Out and back"));
              // With 0 as the second argument a leg goes behind the ones already there, so the
              // legs read back as 4, 5, 6 and not reversed.
              for (int16_t leg : {4, 5, 6}) DataStorage.InsertRouteLeg(1, 0, leg);
              DataStorage.SetRouteFlag(1, 1);
              DataStorage.SetRouteVisible(1, 0);
              DataStorage.SetRouteOptionBit(1, true);
              DataStorage.SetRouteName(0, Text("Never saved"));
              DataStorage.SaveRoute(1);
            }),
            0);
  Restart();
  int16_t count = 0;
  DataStorage.GetRouteCount(count);
  EXPECT_EQ(count, 1);
  tString name;
  EXPECT_EQ(DataStorage.GetRouteName(1, name), 0);
  EXPECT_EQ(Utf8(name), "Out and back");
  std::vector<int16_t> legs;
  for (int32_t i = 0; i < 3; ++i) {
    int16_t leg = 0;
    DataStorage.GetRouteLeg(1, i, leg);
    legs.push_back(leg);
  }
  EXPECT_EQ(legs, (std::vector<int16_t>{4, 5, 6}));
  // The start values are the opposite of the stored ones, so an output left untouched shows.
  uint8_t flag = 0, visible = 1;
  bool option = false;
  DataStorage.GetRouteFlag(1, flag);
  DataStorage.GetRouteVisible(1, visible);
  DataStorage.GetRouteOptionBit(1, option);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(visible, 0);
  EXPECT_TRUE(option) << "the option word is loaded as well as written";
  EXPECT_TRUE(DataStorage.Routes[1]->Saved);
}

// Builds points that depend on the absolute index alone, so Track(401, 1) equals the 401st point
// of Track(1, 600) and any stretch can be rebuilt for comparison.
tTrailPoints Track(int32_t first, int32_t n) {
  tTrailPoints points;
  points.SetCount(n);
  for (int32_t i = 0; i < n; ++i) {
    // Steps small and large, across the date line, with a break at 50.
    const int32_t k = first + i;
    // Index 6 gives y 222 and index 7 gives 259 + 50000 = 50259, a step far larger than the usual
    // 37, while x falls by 3 a point.
    points.PointAt(i) = {k * 37 + (k % 7 == 0 ? 50000 : 0), 19970300 - k * 3};
    points.SetConnected(i, k % 50 != 0);
  }
  return points;
}

TEST_F(UserDataRestartTest, TrailsWithSegmentsStyleAndSerials) {
  ASSERT_EQ(RunProgramInChild([] {
              ASSERT_TRUE(DataStorage.CreateTrail(6));
              DataStorage.SetTrailName(6, Text("Sunday"));
              DataStorage.SetTrailStyle(6, 0x1234, 7);
              DataStorage.SetTrailFlag(6, 0);
              DataStorage.SetTrailPointLimit(6, 5000);
              ASSERT_EQ(DataStorage.AddTrailPoints(6, Track(0, 450)), 0);
              // 450 points make segments of 200, 200 and 50. SaveAll is needed for the last,
              // partly filled one and for the trail's name, style and limit.
              ASSERT_EQ(DataStorage.SaveAll(), 0);
            }),
            0);
  Restart();
  tString name;
  ASSERT_EQ(DataStorage.GetTrailName(6, name), 0);
  EXPECT_EQ(Utf8(name), "Sunday");
  uint16_t word = 0;
  uint8_t byte = 0, flag = 1;
  int16_t limit = 0, count = 0;
  DataStorage.GetTrailStyle(6, word, byte);
  DataStorage.GetTrailFlag(6, flag);
  DataStorage.GetTrailPointLimit(6, limit);
  DataStorage.GetTrailPointCount(6, count);
  EXPECT_EQ(word, 0x1234);
  EXPECT_EQ(byte, 7);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(limit, 5000);
  ASSERT_EQ(count, 450);
  tTrailPoints points;
  ASSERT_EQ(DataStorage.GetTrailPoints(6, 0, 450, points), 0);
  EXPECT_TRUE(points.Equals(Track(0, 450)));
  EXPECT_EQ(DataStorage.Trails[6]->NextSerial, 3);
  // Recording goes on from the next serial.
  ASSERT_EQ(DataStorage.AddTrailPoints(6, Track(450, 200)), 0);
  // 650 points need a fourth segment, whose serial has to continue the stored ones rather than
  // start again at 0.
  EXPECT_EQ(DataStorage.Trails[6]->Segments[3]->Serial, 3);
}

// A missing middle segment breaks the line where it was; a trail known only
// from its segments gets a limit of what they hold.
TEST_F(UserDataRestartTest, AMissingSegmentBreaksTheLine) {
  ASSERT_EQ(RunProgramInChild([] {
              ASSERT_TRUE(DataStorage.CreateTrail(0));
              // Three full segments: points 1 to 200, 201 to 400 and 401 to 600.
              ASSERT_EQ(DataStorage.AddTrailPoints(0, Track(1, 600)), 0);
              ASSERT_EQ(DataStorage.SaveTrail(0), 0);
              ASSERT_TRUE(DataStorage.CreateTrail(1));
              // Both segments are written as they fill, but trail 1 is never saved, so the next
              // run knows it from its segments alone.
              ASSERT_EQ(DataStorage.AddTrailPoints(1, Track(1, 400)), 0);
              // The middle segment of trail 0 and the header of trail 1 are
              // lost.
              tDataStorage::DeleteStoredRecord(DataStorage.Trails[0]->Segments[1]->RecordOffset);
            }),
            0);
  Restart();
  int16_t count = 0;
  DataStorage.GetTrailPointCount(0, count);
  ASSERT_EQ(count, 400);
  tTrailPoints points;
  ASSERT_EQ(DataStorage.GetTrailPoints(0, 200, 2, points), 0);
  EXPECT_EQ(points.PointAt(0), Track(401, 1).PointAt(0));
  // Point 401 was joined when it was written (401 is not divisible by 50), so the break here comes
  // from loading across the gap; 402 keeps its join.
  EXPECT_FALSE(points.IsConnected(0)) << "point 401 follows point 200 across the gap";
  EXPECT_TRUE(points.IsConnected(1));
  int16_t limit = 0;
  DataStorage.GetTrailPointLimit(1, limit);
  EXPECT_EQ(limit, 400);
  DataStorage.GetTrailPointCount(1, count);
  EXPECT_EQ(count, 400);
}

TEST_F(UserDataRestartTest, TheModeTreeWithItsListRecord) {
  tDeviceDataIdent source(17, 2, false);
  source.Device.Name = {0xCAFEu, 0xBEEFu};
  ASSERT_EQ(RunProgramInChild([&source] {
              ASSERT_EQ(DataStorage.SetMode(2, Text("Charts"), 5, 1, 0), 0);
              ASSERT_EQ(DataStorage.SetModeEntry(2, 4, Text("Split"), 9, 1, 0, 1), 0);
              // The window's number goes into its id and first pair, so window 2 is known below by
              // 302 and 2.
              for (int16_t w = 0; w < 3; ++w) {
                int16_t index = 0;
                ASSERT_EQ(DataStorage.AddModeEntryWindow(2, 4, tInt32Pair{7, 300 + w}, tShortPair{w, 0},
                                                         tShortPair{400, 240}, source, index),
                          0);
              }
              ASSERT_EQ(DataStorage.SetModeEntry(2, 29, Text("Last"), 0, 0, 0, 0), 0);
              // Comes after the windows, as an entry without windows has no focus, which entry 29
              // shows below.
              DataStorage.SetModeEntryFocus(2, 4, 2);
              DataStorage.SetModeCurrentEntry(2, 4);
              DataStorage.SetCurrentMode(2);
              ASSERT_EQ(DataStorage.SaveAll(), 0);
            }),
            0);
  Restart();
  int32_t mode = 0, entry = 0;
  EXPECT_EQ(DataStorage.GetCurrentMode(mode), 0);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(DataStorage.GetModeCurrentEntry(2, entry), 0);
  EXPECT_EQ(entry, 4);
  tString name;
  int16_t value = 0;
  uint8_t a = 0, b = 9;
  ASSERT_EQ(DataStorage.GetMode(2, name, value, a, b), 0);
  EXPECT_EQ(Utf8(name), "Charts");
  EXPECT_EQ(value, 5);
  EXPECT_EQ(a, 1);
  uint8_t f1 = 0, f2 = 9, f3 = 0;
  ASSERT_EQ(DataStorage.GetModeEntry(2, 4, name, value, f1, f2, f3), 0);
  EXPECT_EQ(Utf8(name), "Split");
  EXPECT_EQ(f1 + f2 * 2 + f3 * 4, 5);
  int16_t focus = 0, count = 0;
  EXPECT_EQ(DataStorage.GetModeEntryFocus(2, 4, focus), 0);
  EXPECT_EQ(focus, 2);
  EXPECT_EQ(DataStorage.GetModeEntryFocus(2, 29, focus), 2) << "no windows: no focus";
  DataStorage.GetModeEntryCount(2, count);
  EXPECT_EQ(count, 2);
  tInt32Pair id;
  tShortPair first, second;
  tDeviceDataIdent data;
  ASSERT_EQ(DataStorage.GetModeEntryWindow(2, 4, 2, id, first, second, data), 0);
  EXPECT_EQ(id.First, 7);
  EXPECT_EQ(id.Second, 302);
  EXPECT_EQ(first.first, 2);
  EXPECT_EQ(second.first, 400);
  EXPECT_EQ(data.Data.DataType, 17);
  EXPECT_EQ(data.Device.Name, source.Device.Name);
  // 88 for the mode, 300 for each entry and 56 for each window, plus the name lengths 6, 5 and 4:
  // 871 together.
  EXPECT_EQ(DataStorage.MemoryUsed, 88 + 6 + 300 + 5 + 3 * 56 + 300 + 4);
}

TEST_F(UserDataRestartTest, LayerFlagsKeepKeysAndTheFirstFlag) {
  ASSERT_EQ(RunProgramInChild([] {
              DataStorage.SetLayerFlag1(Text("Depth Areas"), 0);
              // Only Buoys has its marks set, yet after the restart both layers read f2 1 and f3
              // 0; the marks do not travel to the file.
              DataStorage.SetLayerMarks(Text("Buoys"), true, true);
              DataStorage.SetSublayerFlag1(Text("Buoys"), Text("Cardinal"), 0);
              ASSERT_EQ(DataStorage.SaveAll(), 0);
            }),
            0);
  Restart();
  int16_t count = 0;
  DataStorage.GetLayerCount(count);
  ASSERT_EQ(count, 2);
  tString name;
  uint8_t f1 = 9, f2 = 9, f3 = 9;
  for (int32_t i = 0; i < 2; ++i) {
    DataStorage.GetLayerAt(i, name, f1, f2, f3);
    // The file holds keys instead of names, so a loaded layer is nameless until something looks it
    // up by name.
    EXPECT_EQ(Utf8(name), "<Unknown name>");
    EXPECT_EQ(f2, 1);
    EXPECT_EQ(f3, 0);
  }
  EXPECT_TRUE(DataStorage.LayerFlagsSaved);
  bool notFound = true;
  EXPECT_EQ(DataStorage.GetLayerFlags(Text("Depth Areas"), f1, f2, f3, notFound), 0);
  EXPECT_EQ(f1, 0);
  // Looking up the sublayer also names its layer, as the last check on Buoys shows.
  EXPECT_EQ(DataStorage.GetSublayerFlags(Text("Buoys"), Text("Cardinal"), f1, f2, f3, notFound), 0);
  EXPECT_EQ(f1, 0);
  // Layers are in key order, and a lookup gives the node its name.
  const bool buoysFirst = LayerNameKey(Text("Buoys")) < LayerNameKey(Text("Depth Areas"));
  // Key order need not be alphabetical, so the index is worked out from the keys.
  DataStorage.GetLayerAt(buoysFirst ? 0 : 1, name, f1, f2, f3);
  EXPECT_EQ(Utf8(name), "Buoys");
  EXPECT_EQ(DataStorage.MemoryUsed, 2 * 94 + 74);
}

// Compaction moves records of every kind; each owner follows its record,
// and a restart afterwards reads the same content.
TEST_F(UserDataRestartTest, CompactionRelinksEveryKind) {
  constexpr int32_t kSmallStore = 24 * kStoreBlockSize;
  Restart(kSmallStore);
  ASSERT_EQ(DataStorage.StoreWaypoint(1, Waypoint("Keep", 0, 10000)), 0);
  int16_t route = -1;
  DataStorage.AddRoute(0, route);
  DataStorage.SetRouteName(route, Text("Steady"));
  DataStorage.InsertRouteLeg(route, 0, 1);
  ASSERT_TRUE(DataStorage.CreateTrail(0));
  // A full segment and one of 30 points, so that two segment records take part in the move.
  ASSERT_EQ(DataStorage.AddTrailPoints(0, Track(0, 230)), 0);
  ASSERT_EQ(DataStorage.SetMode(0, Text("M"), 0, 0, 0), 0);
  ASSERT_EQ(DataStorage.SetModeEntry(0, 0, Text("E"), 0, 0, 0, 0), 0);
  DataStorage.SetLayerFlag1(Text("Buoys"), 0);
  DataStorage.SetCurrentMode(0);
  ASSERT_EQ(DataStorage.SaveAll(), 0);
  // Rewrite one settings slot until the oldest block has been reclaimed.
  const int32_t firstOffset = DataStorage.Routes[route]->RecordOffset;
  // A changed record offset shows that the route was moved; the bound of 2000 ends the loop if
  // that never happens, and the ASSERT after it reports that.
  for (int32_t i = 0; DataStorage.Routes[route]->RecordOffset == firstOffset && i < 2000; ++i) {
    tPackedOptions options;
    for (int32_t b = 0; b < 3500; ++b) options.WriteUInt8(static_cast<uint8_t>(i + b));
    ASSERT_EQ(DataStorage.WriteObject(50, 0, options), 0);
    // Each commit puts another 3500 bytes on the file and leaves the earlier record dead, which
    // fills blocks for the compaction to reclaim.
    ASSERT_EQ(DataStorage.CommitObject(50, 0), 0);
    DataStorage.CompactNow(false);
  }
  ASSERT_NE(DataStorage.Routes[route]->RecordOffset, firstOffset) << "no compaction moved the route";
  // A move changes where the record lies and not its content, so the route must not count as
  // unsaved.
  EXPECT_TRUE(DataStorage.Routes[route]->Saved);
  Restart(kSmallStore);
  tWaypointRecord record;
  ASSERT_EQ(DataStorage.GetWaypoint(1, record), 0);
  EXPECT_EQ(Utf8(record.Name), "Keep");
  tString text;
  EXPECT_EQ(DataStorage.GetRouteName(route, text), 0);
  EXPECT_EQ(Utf8(text), "Steady");
  int16_t count = 0;
  DataStorage.GetTrailPointCount(0, count);
  EXPECT_EQ(count, 230);
  int16_t value = 0;
  uint8_t a = 0, b = 0, c = 0;
  EXPECT_EQ(DataStorage.GetMode(0, text, value, a, b), 0);
  EXPECT_EQ(Utf8(text), "M");
  EXPECT_EQ(DataStorage.GetModeEntry(0, 0, text, value, a, b, c), 0);
  int32_t mode = 9;
  EXPECT_EQ(DataStorage.GetCurrentMode(mode), 0);
  EXPECT_EQ(mode, 0);
  bool notFound = true;
  EXPECT_EQ(DataStorage.GetLayerFlags(Text("Buoys"), a, b, c, notFound), 0);
  EXPECT_EQ(a, 0);
}

}  // namespace
