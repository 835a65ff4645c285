/*
 * Checks that record payloads come out of the store as they went in, and that readers cope with
 * short or malformed bytes. A round trip runs from a WriteStored function to a record offset,
 * through Payload, which copies the raw bytes, and into the matching ReadStored function for
 * comparison. Other tests skip the store and feed hand-built bytes straight to a reader. Those
 * byte lists fix the layout, with the low byte of a number first, so a change of field order or
 * width has to be matched here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/Serialize.h"
#include "storage/datastorage/RecordPayloads.h"
#include "storage/store/StoreImageBuilder.h"
#include "storage/store/StoreTestSupport.h"

namespace {

using RecordPayloadsTest = StoreTest;

// The payload of the record at offset, as a stream over exactly its bytes.
struct Payload {
  // ReadRecordLocked leaves the record in the shared RecordBuffer with the store locked, so the
  // bytes are copied before Unlock lets others use the buffer. The payload starts after the first
  // 4 bytes of the buffer. EXPECT does not stop the test, so a failed read shows up as a failure
  // and the constructor runs on.
  explicit Payload(int32_t offset) {
    int32_t length = 0;
    EXPECT_EQ(PersistantStore.ReadRecordLocked(offset, Type, length), 0);
    Bytes.assign(PersistantStore.RecordBuffer + 4, PersistantStore.RecordBuffer + 4 + length);
    PersistantStore.Unlock();
    Stream.SetBuffer(Bytes.data(), static_cast<int32_t>(Bytes.size()));
  }
  int32_t Type = -1;
  std::vector<uint8_t> Bytes;
  tReadStream Stream;
};

TEST_F(RecordPayloadsTest, WaypointRoundTripKeepsTheComment) {
  Restart();
  tWaypointRecord record;
  record.Position = {-1234567, 7654321};
  record.Elevation = -12;
  record.Depth = 123.5f;
  // Longer than the 128 characters a stored name keeps, to show the cut.
  record.Name = tString(std::string(200, 'A').c_str());
  record.Comment = tString("first~second");
  record.CreationTime = 86400 * 365;
  record.Symbol = 10043;
  record.Kind = 1;
  int32_t offset = -1;
  ASSERT_EQ(WriteStoredWaypoint(17, record, offset), 0);
  Payload payload(offset);
  EXPECT_EQ(payload.Type, kRecordWaypoint);
  tStoredWaypoint stored;
  ASSERT_TRUE(ReadStoredWaypoint(payload.Stream, stored));
  EXPECT_EQ(stored.Slot, 17);
  EXPECT_EQ(stored.Record.Name.Length(), 128);
  // The cut name has been checked, so the full one is put back and Equals can compare the
  // remaining fields.
  stored.Record.Name = record.Name;
  EXPECT_TRUE(stored.Record.Equals(record));
}

TEST_F(RecordPayloadsTest, WaypointWithoutCommentAndOutOfRangeDepthLoads) {
  for (float depth : {-5.0f, 123456.0f}) {
    // The fixed fields only, as records without a comment hold them.
    std::vector<uint8_t> bytes(2 + 1 + 4 * 4 + 2 + 1 + 4, 0);
    // Bytes 0 and 1 hold the slot, low byte first, and the last 4 of the 26 bytes hold the depth.
    bytes[0] = 3;
    memcpy(&bytes[bytes.size() - 4], &depth, 4);
    tReadStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    tStoredWaypoint stored;
    // An old comment is planted to show that the reader empties the field when the payload has
    // none.
    stored.Record.Comment = tString("old");
    ASSERT_TRUE(ReadStoredWaypoint(stream, stored));
    EXPECT_EQ(stored.Slot, 3);
    // Depths below zero or too large both load as 99999.
    EXPECT_EQ(stored.Record.Depth, 99999.0f);
    EXPECT_TRUE(stored.Record.Comment.IsEmpty());
  }
}

TEST_F(RecordPayloadsTest, TrailPointCoding) {
  Restart();
  tTrailPoints points;
  points.SetCount(5);
  // The first coordinate is y and the second x. The last step crosses the seam: x falls by
  // 39,940,640, and the expected difference of 10 means that positions wrap after 39,940,650
  // units.
  const tMercatorPoint p[] = {{100, 200}, {150, 180}, {40150, 180}, {40150, 19970320}, {40160, -19970320}};
  for (int i = 0; i < 5; ++i) {
    points.PointAt(i) = p[i];
    points.SetConnected(i, true);
  }
  // The step to point 1 is just 50 and -20 and would fit as a difference; it is the break that
  // forces the full form.
  points.SetConnected(1, false);
  int32_t offset = -1;
  ASSERT_EQ(WriteStoredTrailPoints(8, points, 77, offset), 0);
  Payload payload(offset);
  const std::vector<uint8_t>& b = payload.Bytes;
  // Joins two bytes, low byte first, into a signed value, so that -32768 and negative steps read
  // correctly.
  auto i16 = [&](size_t at) { return static_cast<int16_t>(b[at] | b[at + 1] << 8); };
  // The points start after 8 bytes of slot, serial and point count.
  size_t at = 8;
  // First point connected: written in full with b = 1.
  EXPECT_EQ(i16(at), -32768);
  EXPECT_EQ(i16(at + 2), 1);
  // A point in full takes 12 bytes: the marker -32768, then b, then 8 bytes for the position. A
  // difference takes two 16-bit values, y before x.
  at += 12;
  // A break: in full with b = 0.
  EXPECT_EQ(i16(at + 2), 0);
  at += 12;
  // 40,000 units away in y: in full with b = 1.
  EXPECT_EQ(i16(at), -32768);
  EXPECT_EQ(i16(at + 2), 1);
  at += 12;
  // A large x step is in full; the step across the seam is a difference of 10.
  at += 12;
  EXPECT_EQ(i16(at), 10);
  EXPECT_EQ(i16(at + 2), 10);
  tStoredTrailPoints stored;
  ASSERT_TRUE(ReadStoredTrailPoints(payload.Stream, stored));
  EXPECT_EQ(stored.Serial, 77u);
  EXPECT_TRUE(stored.Points.Equals(points));
}

TEST_F(RecordPayloadsTest, EveryOtherTypeRoundTrips) {
  Restart();
  int32_t offset = -1;
  tRouteEntry route;
  route.Name = tString("Harbour run");
  route.Reversed = 1;
  route.LegCount = 3;
  route.Legs[0] = 5;
  route.Legs[1] = 2999;
  route.Legs[2] = 0;
  route.ShowOnChart = 0;
  // The highest and lowest bits are both set, so a field cut to 16 bits would be noticed.
  route.OptionWord = 0x80000001u;
  ASSERT_EQ(WriteStoredRoute(42, route, offset), 0);
  {
    Payload payload(offset);
    tStoredRoute stored;
    ASSERT_TRUE(ReadStoredRoute(payload.Stream, stored));
    EXPECT_EQ(stored.Slot, 42);
    EXPECT_TRUE(stored.Route.Name.Equals(route.Name));
    EXPECT_EQ(stored.Route.Reversed, 1);
    EXPECT_EQ(stored.Route.LegCount, 3);
    EXPECT_EQ(stored.Route.Legs[1], 2999);
    EXPECT_EQ(stored.Route.ShowOnChart, 0);
    EXPECT_EQ(stored.Route.OptionWord, 0x80000001u);
  }
  tTrail trail;
  trail.Name = tString("Morning");
  trail.PointLimit = 5000;
  trail.Flag = 0;
  trail.StyleWord = 0x1234;
  trail.StyleByte = 7;
  ASSERT_EQ(WriteStoredTrailHeader(99, trail, offset), 0);
  {
    Payload payload(offset);
    tStoredTrailHeader stored;
    ASSERT_TRUE(ReadStoredTrailHeader(payload.Stream, stored));
    EXPECT_EQ(stored.Slot, 99);
    EXPECT_EQ(stored.Header.PointLimit, 5000);
    EXPECT_EQ(stored.Header.Flag, 0);
    EXPECT_EQ(stored.Header.StyleWord, 0x1234);
    EXPECT_EQ(stored.Header.StyleByte, 7);
  }
  tModeTreeMode mode;
  mode.Name = tString("Chart");
  mode.Value = 12;
  mode.FlagB = 1;
  ASSERT_EQ(WriteStoredMode(14, mode, offset), 0);
  {
    Payload payload(offset);
    tStoredMode stored;
    ASSERT_TRUE(ReadStoredMode(payload.Stream, stored));
    EXPECT_EQ(stored.Mode, 14);
    EXPECT_EQ(stored.Value, 12);
    EXPECT_FALSE(stored.FlagA);
    EXPECT_TRUE(stored.FlagB);
  }
  tModeTreeEntry entry;
  entry.Name = tString("Split");
  entry.Value = 3;
  entry.WindowCount = 2;
  entry.Flags[2] = 1;
  for (int i = 0; i < 2; ++i) {
    // A window has to be created before its fields can be filled.
    ASSERT_TRUE(entry.Windows[i].Create());
    entry.Windows[i]->Identifier[0] = 0x1FF;  // only the low byte is kept
    entry.Windows[i]->Identifier[1] = 70000 + i;
    entry.Windows[i]->Position[1] = -5;
    entry.Windows[i]->Size[0] = 400;
    // Index 20 is the last of the 21 identifier bytes, so a copy that stops short would lose it.
    entry.Windows[i]->DataIdent[20] = static_cast<uint8_t>(i + 1);
  }
  ASSERT_EQ(WriteStoredModeEntry(2, 29, entry, offset), 0);
  {
    Payload payload(offset);
    tStoredModeEntry stored;
    ASSERT_TRUE(ReadStoredModeEntry(payload.Stream, stored));
    EXPECT_EQ(stored.Mode, 2);
    EXPECT_EQ(stored.Entry, 29);
    EXPECT_EQ(stored.WindowCount, 2);
    EXPECT_TRUE(stored.Flags[2]);
    EXPECT_EQ(stored.Windows[1].Identifier[0], 0xFF);
    EXPECT_EQ(stored.Windows[1].Identifier[1], 70001);
    EXPECT_EQ(stored.Windows[1].Position[1], -5);
    EXPECT_EQ(stored.Windows[1].Size[0], 400);
    EXPECT_EQ(stored.Windows[1].DataIdent[20], 2);
    // The fixed part is 20 bytes, including a 4-byte length and the five letters of Split, and
    // each window adds 34, which makes 20 + 2 * 34 = 88.
    EXPECT_EQ(payload.Bytes.size(), 2 + 2 + 4 + 5 + 2 + 2 + 3 + 2 * (1 + 4 + 8 + 21u));
  }
  tStoredModeList list;
  list.ModeCount = 2;
  list.CurrentMode = 1;
  // The entry lists differ in length, so the reader must use each mode's own count to find where
  // the next mode starts.
  list.Modes[0] = {0, 1, 0, {{0, 3}}};
  list.Modes[1] = {4, 2, 1, {{0, 0}, {1, 2}}};
  ASSERT_EQ(WriteStoredModeList(list, offset), 0);
  {
    Payload payload(offset);
    tStoredModeList stored;
    ASSERT_TRUE(ReadStoredModeList(payload.Stream, stored));
    EXPECT_EQ(stored.ModeCount, 2);
    EXPECT_EQ(stored.Modes[1].Mode, 4);
    EXPECT_EQ(stored.Modes[1].Entries[1].FocusedWindow, 2);
  }
  tStoredLayerFlags layers;
  layers.Layers.push_back({0xDEADBEEF, 1, {{1, 0}, {2, 1}}});
  // A layer without sublayers covers the empty inner list.
  layers.Layers.push_back({7, 0, {}});
  ASSERT_EQ(WriteStoredLayerFlags(layers, offset), 0);
  {
    Payload payload(offset);
    tStoredLayerFlags stored;
    ASSERT_TRUE(ReadStoredLayerFlags(payload.Stream, stored));
    ASSERT_EQ(stored.Layers.size(), 2u);
    EXPECT_EQ(stored.Layers[0].Key, 0xDEADBEEFu);
    EXPECT_EQ(stored.Layers[0].Sublayers[1].Flag, 1);
  }
  ASSERT_EQ(WriteStoredIcon({5, 6, 7}, offset), 0);
  {
    Payload payload(offset);
    tIconRecord stored;
    ASSERT_TRUE(ReadStoredIcon(payload.Stream, stored));
    EXPECT_TRUE(stored.Equals({5, 6, 7}));
  }
}

// Each lambda captures nothing and so converts to a plain function pointer, which lets one table
// drive readers of different record types. The settings cases separate two faults: the first
// announces 100 bytes and brings 2, while the second has a matching count of 1 and fails on its id
// alone.
TEST_F(RecordPayloadsTest, CountsBeyondTheLimitsAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool (*read)(tSerialize&);
  } cases[] = {
      {"route with 101 legs",
       {1, 0, 0, 0, 0, 0, 0, 101, 0, 1},
       [](tSerialize& s) {
         tStoredRoute r;
         return ReadStoredRoute(s, r);
       }},
      {"segment with 201 points",
       {1, 0, 0, 0, 0, 0, 201, 0},
       [](tSerialize& s) {
         tStoredTrailPoints t;
         return ReadStoredTrailPoints(s, t);
       }},
      {"entry with 31 windows",
       {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 31, 0, 0, 0, 0},
       [](tSerialize& s) {
         tStoredModeEntry e;
         return ReadStoredModeEntry(s, e);
       }},
      {"mode list with 16 modes",
       {16, 0, 0, 0},
       [](tSerialize& s) {
         tStoredModeList l;
         return ReadStoredModeList(s, l);
       }},
      {"settings count past the payload",
       {1, 0, 0, 0, 100, 0, 1, 2},
       [](tSerialize& s) {
         tStoredObject o;
         return ReadStoredObject(s, o);
       }},
      {"settings id 200",
       {200, 0, 0, 0, 1, 0, 1},
       [](tSerialize& s) {
         tStoredObject o;
         return ReadStoredObject(s, o);
       }},
  };
  for (Case& c : cases) {
    tReadStream stream(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_FALSE(c.read(stream)) << c.name;
  }
}

TEST_F(RecordPayloadsTest, TrailHeaderWithoutStyle) {
  // Slot 4, an empty name, the limit 0x2710 = 10000 stored as 0x10, 0x27, and the flag. The bytes
  // end there, so the reader has to fill in the style itself.
  const std::vector<uint8_t> bytes = {4, 0, 0, 0, 0, 0, 0x10, 0x27, 1};
  tReadStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
  tStoredTrailHeader stored;
  // Set to something other than the default, to show that the reader overwrites it.
  stored.Header.StyleWord = 1;
  ASSERT_TRUE(ReadStoredTrailHeader(stream, stored));
  EXPECT_EQ(stored.Header.StyleWord, 0xFFFF);
  EXPECT_EQ(stored.Header.StyleByte, 13);
  EXPECT_EQ(stored.Header.Flag, 1);
  EXPECT_EQ(stored.Header.PointLimit, 10000);
}

}  // namespace
