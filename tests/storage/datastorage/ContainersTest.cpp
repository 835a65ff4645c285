/*
 * Exercises the growable array, the bit set, the linked node list and counted handles, then the
 * records that are stored with them. The container tests fix exact counts, capacities and handle
 * counts, because callers depend on when memory is taken and given back. The record tests go
 * through the text fields packed into a waypoint's comment, through a write and read back of a
 * waypoint, and through the limits on trail points and route legs. Each test builds its own
 * objects and needs no loaded store.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/Serialize.h"
#include "storage/datastorage/Containers.h"
#include "storage/datastorage/DataStorageEntries.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

// Reaching past the end extends the array to the index plus one. The expected capacities fit one
// and a half times the new count, rounded up: 6 gives 9, 1 gives 2, 3 gives 5 and 11 gives 17.
TEST(ContainersTest, GrowthAndShrinkFollowTheirRules) {
  tGrowArray<int32_t> numbers;
  numbers.At(5) = 1;
  EXPECT_EQ(numbers.GetCount(), 6);
  EXPECT_EQ(numbers.GetCapacity(), 9);
  tGrowArray<int16_t> list;
  list.At(0);
  EXPECT_EQ(list.GetCapacity(), 2);
  list.At(2);
  EXPECT_EQ(list.GetCapacity(), 5);
  list.At(10);
  EXPECT_EQ(list.GetCapacity(), 17);
  while (list.GetCount() > 3) list.RemoveOrdered(0);
  // Going from three elements to two must leave a capacity of 4, so removal gives memory back and
  // a pointer into the array may not outlive it.
  list.RemoveOrdered(0);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetCapacity(), 4);
}

TEST(ContainersTest, HandlesMoveAndRemoveUnordered) {
  tGrowArray<tRef<tIconEntry>> empty;
  EXPECT_TRUE(empty.At(4).IsEmpty());
  EXPECT_TRUE(empty[0].IsEmpty());  // places before are empty handles
  tGrowArray<tRef<tIconEntry>> handles;
  for (int i = 0; i < 3; ++i) {
    tRef<tIconEntry> icon = tRef<tIconEntry>::New();
    icon->Symbol = i;
    handles.Put(i, icon);
  }
  // The last element moves into the freed place, so Symbol 2 now sits at index 0 and the order is
  // lost. Code that walks by index while removing has to look at the same index again.
  handles.RemoveUnordered(0);
  EXPECT_EQ(handles[0]->Symbol, 2);
  EXPECT_EQ(handles.GetCount(), 2);
  // A value taken from the array itself survives a put that reallocates.
  tGrowArray<tRef<tIconEntry>> grown;
  grown.Put(0, tRef<tIconEntry>::New());
  grown[0]->Symbol = 77;
  // The argument refers to an element inside the buffer that this call replaces, since place 40
  // needs 41 elements. The handle must be secured before the old buffer goes. The count of 2 below
  // stands for places 0 and 40, with no extra reference left behind.
  grown.Put(40, grown[0]);
  EXPECT_EQ(grown[40]->Symbol, 77);
  EXPECT_EQ(HandleCountOf(grown[0].Get()), 2);
  grown.Release();
  EXPECT_EQ(grown.GetCapacity(), 0);
}

TEST(ContainersTest, BitSetFindsTheFirstClearBit) {
  tBitSet bits(40);
  for (int i = 0; i < 40; ++i) bits.Set(i);
  // A full set answers with its own size, 40, which is not a valid bit index, so a caller has to
  // compare the result with the size before using it.
  EXPECT_EQ(bits.FindFirstClearBit(), 40);
  tBitSet gap(40);
  for (int i = 0; i < 40; ++i)
    if (i != 3) gap.Set(i);
  EXPECT_EQ(gap.FindFirstClearBit(), 3);
}

TEST(ContainersTest, NodeListInsertUnlinkAndWalk) {
  tNodeList<tSublayerNode> list;
  auto make = [](uint32_t key) {
    tRef<tSublayerNode> node = tRef<tSublayerNode>::New();
    node->Key = key;
    return node;
  };
  tRef<tSublayerNode> two = make(2);
  // An empty handle as the second argument means "before nothing", which appends at the end. On an
  // empty list the node becomes both first and last.
  list.InsertBefore(two, tRef<tSublayerNode>());
  EXPECT_EQ(list.First(), two);
  EXPECT_EQ(list.Last(), two);
  list.InsertBefore(make(1), two);
  tRef<tSublayerNode> three = make(3);
  list.InsertBefore(three, tRef<tSublayerNode>());
  std::string keys;
  // Next of an empty handle gives the first node and Next of the last gives an empty one, so the
  // same call starts and ends the walk.
  for (tRef<tSublayerNode> n = list.Next(tRef<tSublayerNode>()); n; n = list.Next(n))
    keys += std::to_string(n->Key);
  EXPECT_EQ(keys, "123");
  // Unlinking has to clear the node's own links as well as those of its neighbours. The count of 1
  // is the local variable alone, so the list holds no reference to the node.
  list.Unlink(three);
  EXPECT_EQ(list.Last(), two);
  EXPECT_TRUE(three->Previous.IsEmpty());
  EXPECT_EQ(HandleCountOf(three.Get()), 1);
  EXPECT_EQ(list.GetCount(), 2);
  // Nodes 1 and 2 are still neighbours here. Dropping only the ends of the list could leave a link
  // between them that keeps a node alive.
  list.Clear();
  EXPECT_TRUE(list.First().IsEmpty());
  EXPECT_EQ(HandleCountOf(two.Get()), 1);  // no link keeps it any more
}

TEST(ContainersTest, ArrayOfWaypointRecordsIsDestroyedOnce) {
  tRef<tWaypointRecord> records;
  ASSERT_TRUE(records.Create(3));
  for (int i = 0; i < 3; ++i) records[i].Name = tString("a name long enough to need its own array");
  // Measured after the names are assigned, so the drop below covers the records together with the
  // strings they own.
  const size_t before = GetArenaUsage();
  records.Clear();
  EXPECT_LT(GetArenaUsage(), before);
}

// The separator is '~' and a comment has at most four fields. A leading separator makes all four
// read empty, even in "~abc", and in "a~~c~d~e" the fifth part is dropped.
TEST(UserDataRecordsTest, CommentFields) {
  struct Case {
    const char* comment;
    const char* fields[4];
  } cases[] = {
      {"~abc", {"", "", "", ""}},     {"abc", {"abc", "", "", ""}},      {"a~b", {"a", "", "", ""}},
      {"a~b~c", {"a", "b", "c", ""}}, {"a~~c~d~e", {"a", "", "c", "d"}},
  };
  for (const Case& c : cases) {
    tWaypointRecord record;
    record.Comment = tString(c.comment);
    tString field[4];
    record.GetCommentField1(field[0]);
    record.GetCommentField2(field[1]);
    record.GetCommentField3(field[2]);
    record.GetCommentField4(field[3]);
    for (int k = 0; k < 4; ++k)
      EXPECT_TRUE(field[k].Equals(tString(c.fields[k]))) << c.comment << " field " << k + 1;
  }
  tWaypointRecord record;
  record.Comment = tString("A~B~C~D");
  record.SetCommentField3(tString("x"));
  EXPECT_TRUE(record.Comment.Equals(tString("A~B~x~D")));
  // Setting a later field on a comment without separators adds the missing ones up to four fields,
  // so "A" becomes "A~~x~" and the old text stays as field 1.
  record.Comment = tString("A");
  record.SetCommentField3(tString("x"));
  EXPECT_TRUE(record.Comment.Equals(tString("A~~x~")));
  // Setting field 1 on plain text keeps that text by pushing it behind the new field: "C" becomes
  // "s~C".
  record.Comment = tString("C");
  record.SetCommentField1(tString("s"));
  EXPECT_TRUE(record.Comment.Equals(tString("s~C")));
}

TEST(UserDataRecordsTest, WaypointStreamVersions) {
  tWaypointRecord record;
  record.Name = tString("Buoy");
  record.Comment = tString("red");
  record.Depth = 123.5f;
  record.Kind = 1;
  tWaypointRecord other = record;
  other.Comment = tString("green");
  EXPECT_FALSE(record.Equals(other));
  // Depth comes back only from version 3 on, and 99999 stands for no depth. A negative depth also
  // comes back as 99999, while name and kind survive in both versions.
  struct Case {
    int32_t version;
    float written, read;
  } cases[] = {{2, 123.5f, 99999.0f}, {3, 123.5f, 123.5f}, {3, -1.0f, 99999.0f}};
  for (const Case& c : cases) {
    record.Depth = c.written;
    uint8_t buffer[512];
    tReadStream out;
    out.SetBuffer(buffer, sizeof buffer);
    WriteWaypointRecord(out, record, c.version);
    // The reader gets only the bytes written, so reading a field the chosen version does not hold
    // would run past the end.
    tReadStream in(buffer, out.WritePos);
    tWaypointRecord back;
    ReadWaypointRecord(in, back, c.version);
    EXPECT_EQ(back.Depth, c.read) << c.version;
    EXPECT_TRUE(back.Name.Equals(record.Name));
    EXPECT_EQ(back.Kind, 1);
  }
}

TEST(UserDataRecordsTest, TrailPointArrays) {
  tTrailPoints points;
  points.Resize(33);
  EXPECT_EQ(points.GetRoom(), 33);
  points.SetCount(3);
  // A count above 10000 is refused and the old count of 3 stays; it is not cut down to the limit.
  points.SetCount(10001);
  EXPECT_EQ(points.GetCount(), 3);
  points.SetCount(0);
  EXPECT_FALSE(points.HasBuffers());
  // Stream forms bound what they store.
  const uint8_t tooMany[] = {0x11, 0x27};  // 10001
  // The two bytes are the count with the low byte first, 0x2711. An excessive count leaves the
  // array empty, and so does the leg count of 101 below, one more than a route may have.
  tReadStream in(tooMany, 2);
  ReadTrailPoints(in, points);
  EXPECT_EQ(points.GetCount(), 0);
  tRouteRecord route;
  const uint8_t legs[] = {0, 0, 0, 0, 1, 101, 0, 0, 0, 0, 0};
  tReadStream routeIn(legs, sizeof legs);
  ReadRouteRecord(routeIn, route);
  EXPECT_EQ(route.LegCount, 0);
}

}  // namespace
