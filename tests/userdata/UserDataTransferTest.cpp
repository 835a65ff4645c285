// The transfer buffer: packed waypoints, the whole buffer out of one store
// and into another, texts one byte per unit both ways, the size limit, and
// received buffers that end early or lie.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "UserDataTestSupport.h"
#include "search/DataSearchMessages.h"
#include "search/UserDataTransfer.h"
#include "userdata/UserDataFormat.h"

namespace {

using TransferTest = UserDataStoreTest;

// Empties the store between a send and a receive, so that what is found afterwards can only come
// from the buffer. Routes go before the waypoints their legs refer to.
void ClearUserData() {
  DataStorage.DeleteAllRoutes();
  DataStorage.DeleteAllTrails();
  DataStorage.DeleteAllWaypoints();
  DataStorage.DeleteAllIcons();
}

// The block is made exactly as long as the data and ByteCount agrees with it; tests that need a
// false count change it afterwards. Empty input skips the copy, since an empty vector may have no
// data pointer.
tUserDataBuffer BufferOf(const std::vector<uint8_t>& bytes) {
  tUserDataBuffer buffer;
  EXPECT_TRUE(buffer.Buffer.Create(static_cast<int32_t>(bytes.size())));
  if (!bytes.empty()) std::memcpy(buffer.Buffer.Get(), bytes.data(), bytes.size());
  buffer.ByteCount = static_cast<int32_t>(bytes.size());
  return buffer;
}

// Copies only the ByteCount bytes in use, as the block itself may be larger.
std::vector<uint8_t> BytesOf(const tUserDataBuffer& buffer) {
  return {buffer.Buffer.Get(), buffer.Buffer.Get() + buffer.ByteCount};
}

TEST(PackedWaypointTest, APackedWaypointIsThirtyBytesAndItsTextsOneByteAUnit) {
  tWaypointRecord record = MakeWaypoint(
      "Bou\xc3\xa9"
      "e");  // five units, one of them U+00E9
  record.Kind = 1;
  uint8_t bytes[64] = {};
  // The fixed 30 bytes plus five for the name; the comment is empty.
  ASSERT_EQ(PackedWaypointSize(record), 35);
  EXPECT_EQ(PackWaypointForTransfer(bytes, 34, record), 0) << "refused without room";
  ASSERT_EQ(PackWaypointForTransfer(bytes, sizeof bytes, record), 35);
  const tBytes expected = tBytes().I32(100).I32(200).I32(7).I32(5);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 16), expected.bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes + 16, bytes + 21), (std::vector<uint8_t>{'B', 'o', 'u', 0xE9, 'e'}));
  // The name ends at 21. The comment's count, the time and the symbol take four bytes each, so the
  // kind starts at 21 + 12 = 33 and fills the last two bytes.
  EXPECT_EQ(bytes[33], 1);

  tWaypointRecord back;
  // Set to a value the packed record does not have, to show that unpacking leaves the depth alone.
  back.Depth = 4.0f;
  ASSERT_EQ(UnpackWaypointFromTransfer(bytes, 35, back), 35);
  EXPECT_EQ(Utf8(back.Name),
            "Bou\xc3\xa9"
            "e");
  EXPECT_EQ(back.Depth, 4.0f) << "the depth is not carried";
  // The depth did not travel, so it is filled in before the records are compared.
  back.Depth = record.Depth;
  EXPECT_TRUE(back.Equals(record));
  for (int32_t cut = 0; cut < 35; ++cut) {
    // A record cut short must be refused before any field is written, so the target keeps its old
    // name.
    tWaypointRecord untouched = MakeWaypoint("keep");
    EXPECT_EQ(UnpackWaypointFromTransfer(bytes, cut, untouched), 0) << cut;
    EXPECT_EQ(Utf8(untouched.Name), "keep");
  }
}

TEST(PackedWaypointTest, ProgressSpreadsEverySectionOverItsShare) {
  struct tCase {
    int32_t sections, index, percent, expected;
  };
  // The expected values follow (index * 100 + percent) / sections, rounded down: (1 * 100 + 50) /
  // 3 is 50, and 99 / 4 is 24. No sections at all gives 0 instead of a division by zero.
  for (const tCase& c : {tCase{3, 1, 50, 50}, tCase{3, 2, 100, 100}, tCase{4, 0, 99, 24}, tCase{1, 0, 37, 37},
                         tCase{0, 0, 50, 0}})
    EXPECT_EQ(SectionProgress(c.sections, c.index, c.percent), c.expected) << c.sections << "/" << c.index;
}

TEST_F(TransferTest, EverySectionTravelsToAnotherStoreWithItsLatinText) {
  tWaypointRecord zoe = MakeWaypoint("Zo\xc3\xab", 10, 20, "caf\xc3\xa9~x");
  const int16_t a = AddStoredWaypoint(zoe);
  const int16_t b = AddStoredWaypoint(MakeWaypoint("B", 30, 40));
  AddStoredRoute("Caf\xc3\xa9", {a, b}, 1);
  AddStoredTrail("Trail", 450, {0, 201});
  const std::vector<tTrailPoint> trail = TrailPointsOf(SlotAt(0, true));

  tUserDataBuffer request;
  // Only waypoints are asked for, yet the buffer must come back holding all sections and marked
  // so.
  request.Sections = kSectionWaypoints;
  ASSERT_EQ(SerialiseUserData(request, kNoMailAddress), kUserDataDone);
  EXPECT_EQ(request.Sections, kAllSections);
  // Copied now because the merge empties the request, and the same bytes are needed again for the
  // second merge.
  const std::vector<uint8_t> bytes = BytesOf(request);
  // The version takes four bytes here, against two in a ".usr" file, and the int16 count of the
  // two waypoints follows.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6), (tBytes().I32(3).I16(2).bytes));
  const std::vector<uint8_t> routeName = {4, 0, 0, 0, 'C', 'a', 'f', 0xE9};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), routeName.begin(), routeName.end()), bytes.end());

  ClearUserData();
  ASSERT_EQ(DeserialiseUserData(request, kAllSections, kNoMailAddress), kUserDataDone);
  EXPECT_TRUE(request.Buffer.IsEmpty()) << "the merge releases the buffer";
  const std::vector<tWaypointRecord> stored = StoredWaypoints();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(Utf8(stored[0].Name), "Zo\xc3\xab");
  EXPECT_EQ(Utf8(stored[0].Comment), "caf\xc3\xa9~x");
  ASSERT_EQ(RouteCount(), 1);
  tString name;
  uint8_t flag = 0;
  DataStorage.GetRouteName(SlotAt(0), name);
  DataStorage.GetRouteFlag(SlotAt(0), flag);
  EXPECT_EQ(Utf8(name), "Caf\xc3\xa9");
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(TrailPointsOf(SlotAt(0, true)), trail);

  // The same buffer again: everything is found stored already.
  tUserDataBuffer again = BufferOf(bytes);
  // Merged into a store that still holds the first copy, so the counts must not grow.
  ASSERT_EQ(DeserialiseUserData(again, kAllSections, kNoMailAddress), kUserDataDone);
  EXPECT_EQ(StoredWaypoints().size(), 2u);
  EXPECT_EQ(RouteCount(), 1);
  EXPECT_EQ(TrailCount(), 1);
}

TEST_F(TransferTest, DataPastTheBufferAreRefusedWhole) {
  for (int i = 0; i < 5; ++i) AddStoredTrail("T" + std::to_string(i), kMaxTrailPoints);
  tUserDataBuffer request;
  EXPECT_EQ(SerialiseUserData(request, kNoMailAddress), kUserDataNoBuffer);
  // A refused request keeps no part of the data: the block is released and the count is 0, so it
  // cannot be sent by mistake. The same request is used again below.
  EXPECT_TRUE(request.Buffer.IsEmpty());
  EXPECT_EQ(request.ByteCount, 0);
  // With one trail fewer the data fit, so the limit lies between four and five full trails.
  DataStorage.DeleteTrail(SlotAt(4, true));
  EXPECT_EQ(SerialiseUserData(request, kNoMailAddress), kUserDataDone) << "four full trails fit";
  EXPECT_LE(request.ByteCount, kTransferBufferSize);
}

TEST_F(TransferTest, AReceivedBufferIsReadOnlyAsFarAsItGoes) {
  const int16_t a = AddStoredWaypoint(MakeWaypoint("A"));
  AddStoredRoute("R", {a});
  AddStoredTrail("T", 3, {0, 2});
  tUserDataBuffer request;
  ASSERT_EQ(SerialiseUserData(request, kNoMailAddress), kUserDataDone);
  const std::vector<uint8_t> whole = BytesOf(request);
  ClearUserData();
  // Tries each length short of the whole. The store is cleared after each, so data merged from one
  // cut cannot be found as duplicates by the next.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    tUserDataBuffer part = BufferOf(std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut)));
    const int32_t result = DeserialiseUserData(part, kAllSections, kNoMailAddress);
    EXPECT_TRUE(result == kUserDataDamaged || result == kUserDataStorageFailed) << cut << ": " << result;
    ClearUserData();
  }
  std::vector<uint8_t> otherVersion = whole;
  // Turns the version from 3 into 4 and leaves the other bytes intact, so the version alone causes
  // the refusal.
  otherVersion[0] = 4;
  tUserDataBuffer refused = BufferOf(otherVersion);
  EXPECT_EQ(DeserialiseUserData(refused, kAllSections, kNoMailAddress), kUserDataDamaged);
  tUserDataBuffer lying = BufferOf(whole);
  // Claims more than the largest buffer allowed while the block holds only the real data, so the
  // count has to be refused before it is used for reading.
  lying.ByteCount = kTransferBufferSize + 1;
  EXPECT_EQ(DeserialiseUserData(lying, kAllSections, kNoMailAddress), kUserDataDamaged);
  EXPECT_TRUE(StoredWaypoints().empty());
}

}  // namespace
