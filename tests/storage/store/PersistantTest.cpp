#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "StoreImageBuilder.h"
#include "StoreTestSupport.h"
#include "storage/store/Persistant.h"

namespace {

using PersistantTest = StoreTest;

int32_t Append(int32_t type, int32_t payloadLength, uint8_t fill = 0x42) {
  PersistantStore.BeginRecord(type);
  for (int32_t i = 0; i < payloadLength; ++i) PersistantStore.WriteUInt8(fill);
  int32_t offset = -1;
  const int32_t result = PersistantStore.CommitRecord(offset);
  return result == 0 ? offset : -1 - result;
}

TEST_F(PersistantTest, NewStoreIsErasedAndHoldsNoRecord) {
  Restart();
  const std::vector<uint8_t> bytes = StoreImageBuilder::ReadFrom(Path);
  ASSERT_EQ(bytes.size(), 0x600000u);
  for (uint8_t b : bytes) ASSERT_EQ(b, 0xFF);
  EXPECT_EQ(PersistantStore.NewDataAdd, 0);
  EXPECT_EQ(PersistantStore.StartDataAdd, 0);
  EXPECT_EQ(PersistantStore.Remaining, 0x600000);
  EXPECT_TRUE(Traced("DS: ValObjs = 0"));
  EXPECT_FLOAT_EQ(PersistantStore.GetUsage(), 0.0f);
}

TEST_F(PersistantTest, CommittedRecordHasTheDocumentedLayout) {
  Restart();
  const int32_t first = Append(kRecordSettingsObject, 3, 0x01);
  const int32_t second = Append(kRecordIcon, 10, 0x02);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 256);  // 256-byte alignment
  const std::vector<uint8_t> bytes = StoreImageBuilder::ReadFrom(Path);
  const std::vector<uint8_t> expected = StoreImageBuilder::Record(7, {1, 1, 1});
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
  EXPECT_EQ(bytes[expected.size()], 0xFF);  // the rest of the unit stays erased
  EXPECT_EQ(PersistantStore.Remaining, 0x600000 - 512);
  EXPECT_EQ(PersistantStore.NewDataAdd, 256 + 16);
}

TEST_F(PersistantTest, PayloadLimitIs4090) {
  Restart();
  const int32_t offset = Append(kRecordSettingsObject, 4090);
  ASSERT_GE(offset, 0);
  int32_t type = 0, length = 0;
  PersistantStore.Lock();
  EXPECT_EQ(PersistantStore.ReadRecord(offset, type, length), 0);
  PersistantStore.Unlock();
  EXPECT_EQ(length, 4090);
  EXPECT_EQ(PersistantStore.NewDataAdd, 4096);
  // A writer that runs past the buffer never reaches the file.
  const int32_t before = PersistantStore.NewDataAdd;
  EXPECT_EQ(Append(kRecordSettingsObject, 4091), -2);
  EXPECT_EQ(Append(kRecordSettingsObject, 5000), -2);
  EXPECT_EQ(PersistantStore.NewDataAdd, before);
  // A header whose length says 4091 is not a record.
  StoreImageBuilder image(0x600000);
  std::vector<uint8_t> bad = {'Z', 7, 0xFB, 0x0F};
  bad.resize(4097, 0);
  image.Put(0, bad);
  PersistantStore.ResetForTest();
  ASSERT_TRUE(image.WriteTo(Path));
  ASSERT_TRUE(PersistantStore.CreateFile());
  PersistantStore.Lock();
  EXPECT_EQ(PersistantStore.ReadRecord(0, type, length), 1);
  PersistantStore.Unlock();
}

TEST_F(PersistantTest, ReserveEdge) {
  Restart();
  const int32_t size = 4 + 10 + 2;
  PersistantStore.Remaining = size + ReserveOfType(kRecordWaypoint);
  EXPECT_GE(Append(kRecordWaypoint, 10), 0);
  PersistantStore.Remaining = size + ReserveOfType(kRecordWaypoint) - 1;
  const int32_t before = PersistantStore.Remaining;
  EXPECT_EQ(Append(kRecordWaypoint, 10), -2);
  EXPECT_EQ(PersistantStore.Remaining, before);
  EXPECT_EQ(StoreImageBuilder::ReadFrom(Path)[256], 0xFF);
}

TEST_F(PersistantTest, WrapZeroesTheTailOnceEvenWithoutRoom) {
  Restart();
  PersistantStore.NewDataAdd = 0x600000 - 0x100;
  PersistantStore.StartDataAdd = 0x20000;
  PersistantStore.Remaining = 0x100 + 0x20000;
  // No room after the wrap: the tail is zeroed and counted, once.
  EXPECT_EQ(Append(kRecordWaypoint, 400), -2);
  EXPECT_EQ(PersistantStore.Remaining, 0x20000);
  EXPECT_EQ(PersistantStore.DeletedBytes, 0x100);
  EXPECT_EQ(PersistantStore.NewDataAdd, 0);
  EXPECT_EQ(Append(kRecordWaypoint, 400), -2);
  EXPECT_EQ(PersistantStore.Remaining, 0x20000);
  EXPECT_EQ(PersistantStore.DeletedBytes, 0x100);
  // A settings record fits and is written at the start.
  EXPECT_EQ(Append(kRecordIcon, 400), -2);  // needs 0x20000 left after it
  PersistantStore.Remaining = 0x80000;
  EXPECT_EQ(Append(kRecordSettingsObject, 400), 0);
  const std::vector<uint8_t> bytes = StoreImageBuilder::ReadFrom(Path);
  for (int32_t i = 0x600000 - 0x100; i < 0x600000; ++i) ASSERT_EQ(bytes[static_cast<size_t>(i)], 0);
}

TEST_F(PersistantTest, WrapWritesRecordAtOffsetZero) {
  Restart();
  PersistantStore.NewDataAdd = 0x600000 - 0x200;
  PersistantStore.StartDataAdd = 0x300000;
  PersistantStore.Remaining = 0x300000 + 0x200;
  EXPECT_EQ(Append(kRecordSettingsObject, 600), 0);
  EXPECT_EQ(PersistantStore.DeletedBytes, 0x200);
  EXPECT_EQ(PersistantStore.NewDataAdd, 606);
}

TEST_F(PersistantTest, DeleteZeroesValidRecordsOnly) {
  Restart();
  const int32_t offset = Append(kRecordSettingsObject, 300);
  PersistantStore.DeleteRecord(-1);
  EXPECT_EQ(PersistantStore.DeletedBytes, 0);
  PersistantStore.DeleteRecord(offset + 256);  // erased bytes: no record there
  EXPECT_EQ(PersistantStore.DeletedBytes, 0);
  EXPECT_EQ(CountTraced("Object Failed, retrying: 100"), 1);
  EXPECT_EQ(PersistantStore.ObjFailures, 1);
  EXPECT_EQ(InvObjs, 1);
  PersistantStore.DeleteRecord(offset);
  EXPECT_EQ(PersistantStore.DeletedBytes, 306);
  EXPECT_EQ(NuNumDeletedObjectsAreas, 2);
  const std::vector<uint8_t> bytes = StoreImageBuilder::ReadFrom(Path);
  for (int i = 0; i < 306; ++i) ASSERT_EQ(bytes[static_cast<size_t>(i)], 0);
  EXPECT_EQ(bytes[306], 0xFF);
}

TEST_F(PersistantTest, MoveNeedsMoreThanTheRecordSize) {
  Restart();
  const int32_t offset = Append(kRecordSettingsObject, 10);
  int32_t newOffset = -1, type = 0, length = 0;
  PersistantStore.Remaining = 16;
  EXPECT_EQ(PersistantStore.MoveRecord(offset, newOffset, type, length), 2);
  PersistantStore.Remaining = 17;
  EXPECT_EQ(PersistantStore.MoveRecord(offset, newOffset, type, length), 0);
  EXPECT_EQ(newOffset, 256);
  EXPECT_EQ(PersistantStore.MoveRecord(offset + 1, newOffset, type, length), 1);
}

TEST_F(PersistantTest, UsageAndSpaceFigures) {
  Restart();
  PersistantStore.Remaining = 0x280000 - 1;
  EXPECT_FLOAT_EQ(PersistantStore.GetUsage(), 1.0f);
  PersistantStore.Remaining = 0x600000 - 0x1C0000;
  EXPECT_NEAR(PersistantStore.GetUsage(), 0.5f, 1e-6);
  PersistantStore.Remaining = 0xBFFFF;
  PersistantStore.DeletedBytes = 0;
  EXPECT_TRUE(PersistantStore.IsSpaceLow());
  PersistantStore.DeletedBytes = 1;
  EXPECT_FALSE(PersistantStore.IsSpaceLow());
}

TEST_F(PersistantTest, ShortFileIsCompletedWithErasedBytes) {
  StoreImageBuilder image(0x600000);
  image.PutSettings(0, 3, 0, {9, 8, 7});
  image.Image.resize(0x1000);
  ASSERT_TRUE(image.WriteTo(Path));
  Restart();
  EXPECT_EQ(StoreImageBuilder::ReadFrom(Path).size(), 0x600000u);
  int16_t count = 0;
  DataStorage.GetObjectSlotCount(3, count);
  EXPECT_EQ(count, 1);
}

TEST_F(PersistantTest, MissingFolderLeavesTheStoreClosedAndRefusingWrites) {
  tPersistant::SetFileName((Folder + "/missing/unit.dat").c_str());
  Restart();
  EXPECT_FALSE(PersistantStore.IsOpen());
  EXPECT_EQ(PersistantStore.Remaining, 0);
  EXPECT_EQ(Append(kRecordSettingsObject, 4), -2);
}

}  // namespace
