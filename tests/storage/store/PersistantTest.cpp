/*
 * Checks the record store that lives in one host file of 0x600000 bytes, where 0xFF means erased
 * and a deleted record is overwritten with zeros. A record is four header bytes, the payload and a
 * two-byte check word, written at NewDataAdd rounded up to a 256-byte unit and wrapping to offset
 * 0 at the end. The tests share the global PersistantStore: Restart brings it up, Append and
 * Readable drive it, and several tests set its positions and Remaining directly to reach an edge.
 * The fault tests spoil chosen reads through the host transfer hook.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "StoreImageBuilder.h"
#include "StoreTestSupport.h"
#include "platform/HostFileIo.h"
#include "storage/store/Persistant.h"

namespace {

using PersistantTest = StoreTest;

// A fault planned for the store file's reads: the reads of count bytes at
// offset (count -1: any) are spoilt, the first `times` of them.
struct tReadFault {
  // With its defaults the fault does nothing, since Times is 0. Assigning {} therefore switches
  // faults off.
  int64_t Offset = -1;
  int64_t Count = -1;
  int Times = 0;
  bool Fail = false;  // the read fails; else one byte comes back changed
  // Index into the bytes of the matching read, not an offset in the file, so it must be below that
  // read's length.
  int64_t FlippedByte = 0;
};
// Shared between the tests, which plan a fault, and the hook, which uses it up.
tReadFault PlannedFault;

// Returning true lets the transfer stand and false makes it fail. Only a matching read lowers
// Times, so other reads may come in between without using up the fault.
bool SpoilPlannedRead(eHostTransfer kind, int32_t, uint8_t* bytes, int64_t count, int64_t offset) {
  tReadFault& fault = PlannedFault;
  if (kind != eHostTransfer::Read || offset != fault.Offset || (fault.Count >= 0 && count != fault.Count) ||
      fault.Times <= 0)
    return true;
  --fault.Times;
  if (fault.Fail) return false;
  // Flips one bit in the buffer handed to the reader and leaves the file as it is. A byte 0x42
  // comes back as 0x02.
  bytes[fault.FlippedByte] ^= 0x40;
  return true;
}

// The plan is cleared before the hook goes in, so a fault left by an earlier test cannot strike.
// TearDown removes the hook before the base class cleans up.
class PersistantFaultTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    PlannedFault = {};
    SetHostTransferHook(SpoilPlannedRead);
  }
  void TearDown() override {
    SetHostTransferHook(nullptr);
    StoreTest::TearDown();
  }
};

// Returns the record's offset, or -1 - result when the commit fails, so failures never look like
// an offset. The -2 expected in many tests stands for a CommitRecord result of 1.
int32_t Append(int32_t type, int32_t payloadLength, uint8_t fill = 0x42) {
  PersistantStore.BeginRecord(type);
  for (int32_t i = 0; i < payloadLength; ++i) PersistantStore.WriteUInt8(fill);
  int32_t offset = -1;
  const int32_t result = PersistantStore.CommitRecord(offset);
  return result == 0 ? offset : -1 - result;
}

// ReadRecordLocked leaves the store locked whether or not it finds a record, so Unlock has to
// follow on both paths.
bool Readable(int32_t offset) {
  int32_t type = 0, length = 0;
  const bool valid = PersistantStore.ReadRecordLocked(offset, type, length) == 0;
  PersistantStore.Unlock();
  return valid;
}

// A batch holds back its thread's syncs and deletions until its outermost
// end; another thread meanwhile writes and deletes as without one.
TEST_F(PersistantTest, ASyncBatchSyncsOnceAtItsEndAndDeletesAfterTheSync) {
  Restart();
  const int32_t old = Append(kRecordSettingsObject, 8, 0x01);
  // Taken after the first Append, which did its own sync, so the later figures count from here.
  const int32_t syncs = PersistantStore.SyncCount;
  ASSERT_TRUE(PersistantStore.BeginSyncBatch());
  ASSERT_TRUE(PersistantStore.BeginSyncBatch());  // nested
  const int32_t replacement = Append(kRecordSettingsObject, 8, 0x02);
  Append(kRecordIcon, 20, 0x03);
  PersistantStore.DeleteRecord(old);
  EXPECT_TRUE(PersistantStore.EndSyncBatch());
  // The inner end returns true, as a batch was open, but syncs nothing, because the outer one is
  // still open.
  EXPECT_EQ(PersistantStore.SyncCount, syncs);
  EXPECT_TRUE(Readable(old)) << "deleted before the batch's sync";

  int32_t otherSyncs = 0;
  bool otherBatched = true, otherDeleted = false;
  // Written inside this thread's batch, so it adds no sync. The other thread then deletes it, to
  // show that its deletions are not held back.
  const int32_t otherOld = Append(kRecordIcon, 4, 0x04);
  std::thread other([&] {
    // Only one thread can hold the batch: this call returns false, and the commit below syncs at
    // once.
    otherBatched = PersistantStore.BeginSyncBatch();
    const int32_t before = PersistantStore.SyncCount;
    Append(kRecordIcon, 4, 0x05);
    otherSyncs = PersistantStore.SyncCount - before;
    PersistantStore.DeleteRecord(otherOld);
    otherDeleted = !Readable(otherOld);
  });
  // The results are plain variables, so they may be read only after the join.
  other.join();
  EXPECT_FALSE(otherBatched);
  EXPECT_EQ(otherSyncs, 1);
  EXPECT_TRUE(otherDeleted);

  EXPECT_TRUE(PersistantStore.EndSyncBatch());
  EXPECT_EQ(PersistantStore.SyncCount, syncs + 2);  // the other thread's and the batch's
  EXPECT_FALSE(Readable(old));
  EXPECT_TRUE(Readable(replacement));
  EXPECT_FALSE(PersistantStore.EndSyncBatch()) << "no batch is open";
  // Without a batch each commit syncs again.
  Append(kRecordIcon, 4, 0x06);
  EXPECT_EQ(PersistantStore.SyncCount, syncs + 3);
}

TEST_F(PersistantTest, NewStoreIsErasedAndHoldsNoRecord) {
  Restart();
  const std::vector<uint8_t> bytes = StoreImageBuilder::ReadFrom(Path);
  // 0x600000 bytes are 6 MB. A new store creates the whole file at once, filled with 0xFF.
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
  // The first record takes 4 + 3 + 2 = 9 bytes but uses up a whole unit, so the second begins at
  // 256.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 256);  // 256-byte alignment
  const std::vector<uint8_t> bytes = StoreImageBuilder::ReadFrom(Path);
  const std::vector<uint8_t> expected = StoreImageBuilder::Record(7, {1, 1, 1});
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
  EXPECT_EQ(bytes[expected.size()], 0xFF);  // the rest of the unit stays erased
  EXPECT_EQ(PersistantStore.Remaining, 0x600000 - 512);
  // NewDataAdd is the exact end of the last record, 256 + 4 + 10 + 2, and is rounded up only when
  // the next one is written. Remaining, in contrast, has already lost two full units.
  EXPECT_EQ(PersistantStore.NewDataAdd, 256 + 16);
}

TEST_F(PersistantTest, PayloadLimitIs4090) {
  Restart();
  // 4 + 4090 + 2 = 4096 bytes fill the record buffer exactly; one more payload byte would make
  // 4097.
  const int32_t offset = Append(kRecordSettingsObject, 4090);
  ASSERT_GE(offset, 0);
  int32_t type = 0, length = 0;
  // ReadRecord does not take the lock itself here, unlike ReadRecordLocked, so the caller brackets
  // it.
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
  // The length is stored low byte first: 0x0F * 256 + 0xFB = 4091. The bytes are then extended to
  // 4097 so that the record is not merely cut short.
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
  // A commit needs its own bytes plus the reserve of its type left in Remaining. The comparison
  // uses the exact 16 bytes, not the 256 the record will take, so one byte less is refused.
  PersistantStore.Remaining = size + ReserveOfType(kRecordWaypoint);
  EXPECT_GE(Append(kRecordWaypoint, 10), 0);
  PersistantStore.Remaining = size + ReserveOfType(kRecordWaypoint) - 1;
  const int32_t before = PersistantStore.Remaining;
  EXPECT_EQ(Append(kRecordWaypoint, 10), -2);
  EXPECT_EQ(PersistantStore.Remaining, before);
  // The first record lies in the unit at 0, so the refused one would have started at 256.
  EXPECT_EQ(StoreImageBuilder::ReadFrom(Path)[256], 0xFF);
}

TEST_F(PersistantTest, WrapZeroesTheTailOnceEvenWithoutRoom) {
  Restart();
  // Leaves a tail of 256 bytes, too short for the 406 bytes of the next record, with free room
  // from offset 0 up to StartDataAdd.
  PersistantStore.NewDataAdd = 0x600000 - 0x100;
  PersistantStore.StartDataAdd = 0x20000;
  PersistantStore.Remaining = 0x100 + 0x20000;
  // No room after the wrap: the tail is zeroed and counted, once.
  EXPECT_EQ(Append(kRecordWaypoint, 400), -2);
  EXPECT_EQ(PersistantStore.Remaining, 0x20000);
  EXPECT_EQ(PersistantStore.DeletedBytes, 0x100);
  EXPECT_EQ(PersistantStore.NewDataAdd, 0);
  // NewDataAdd is already 0, so this second attempt finds no tail to give up and the figures stay
  // as they are.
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
  // 600 + 6 = 606 bytes do not fit the 512 left before the end. The tail is given up and counted
  // as deleted, and the record goes to offset 0.
  EXPECT_EQ(Append(kRecordSettingsObject, 600), 0);
  EXPECT_EQ(PersistantStore.DeletedBytes, 0x200);
  EXPECT_EQ(PersistantStore.NewDataAdd, 606);
}

TEST_F(PersistantTest, DeleteZeroesValidRecordsOnly) {
  Restart();
  const int32_t offset = Append(kRecordSettingsObject, 300);
  // A negative offset is ignored without a read attempt being counted: ObjFailures is still only 1
  // after the next call.
  PersistantStore.DeleteRecord(-1);
  EXPECT_EQ(PersistantStore.DeletedBytes, 0);
  // The record covers offsets 0 to 305, so 256 is a unit boundary within it, where no header
  // starts.
  PersistantStore.DeleteRecord(offset + 256);  // erased bytes: no record there
  EXPECT_EQ(PersistantStore.DeletedBytes, 0);
  // The trace gives offsets in hex, so 100 is 256.
  EXPECT_EQ(CountTraced("Object Failed, retrying: 100"), 1);
  EXPECT_EQ(PersistantStore.ObjFailures, 1);
  EXPECT_EQ(InvObjs, 1);
  PersistantStore.DeleteRecord(offset);
  EXPECT_EQ(PersistantStore.DeletedBytes, 306);
  // The deleted bytes are counted exactly, as 306, while the areas are 2, matching the two units
  // the record reaches into.
  EXPECT_EQ(NuNumDeletedObjectsAreas, 2);
  const std::vector<uint8_t> bytes = StoreImageBuilder::ReadFrom(Path);
  for (int i = 0; i < 306; ++i) ASSERT_EQ(bytes[static_cast<size_t>(i)], 0);
  EXPECT_EQ(bytes[306], 0xFF);
}

TEST_F(PersistantTest, MoveNeedsMoreThanTheRecordSize) {
  Restart();
  const int32_t offset = Append(kRecordSettingsObject, 10);
  int32_t newOffset = -1, type = 0, length = 0;
  // The record is 4 + 10 + 2 = 16 bytes. A move needs strictly more than that, so 16 gives result
  // 2 (no room) and 17 succeeds. Result 1 means that no record is at the source offset.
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
  // Usage is measured against 0x600000 - 0x280000 = 0x380000 bytes, not the whole file, so
  // 0x1C0000 used bytes are one half.
  PersistantStore.Remaining = 0x600000 - 0x1C0000;
  EXPECT_NEAR(PersistantStore.GetUsage(), 0.5f, 1e-6);
  PersistantStore.Remaining = 0xBFFFF;
  PersistantStore.DeletedBytes = 0;
  EXPECT_TRUE(PersistantStore.IsSpaceLow());
  // Deleted bytes count as space that can be won back: 0xBFFFF + 1 reaches 0xC0000, and space is
  // no longer low.
  PersistantStore.DeletedBytes = 1;
  EXPECT_FALSE(PersistantStore.IsSpaceLow());
}

TEST_F(PersistantTest, ShortFileIsCompletedWithErasedBytes) {
  StoreImageBuilder image(0x600000);
  image.PutSettings(0, 3, 0, {9, 8, 7});
  // Cuts the file to its first 4096 bytes, which still hold the record at 0. Restart has to fill
  // up the rest without losing that record.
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
  // With no file open there is no room either, so the commit is refused like one on a full store.
  EXPECT_EQ(PersistantStore.Remaining, 0);
  EXPECT_EQ(Append(kRecordSettingsObject, 4), -2);
}

TEST_F(PersistantTest, MoveAcrossTheEndLeavesTheTailAndCountsNoDeletedBytes) {
  Restart();
  // Places the source well away from offset 0, where the copy will land, so that the two can be
  // compared at the end.
  PersistantStore.NewDataAdd = 0x10000;
  const int32_t source = Append(kRecordSettingsObject, 300);
  ASSERT_EQ(source, 0x10000);
  const int32_t size = 306, tail = 0x100;
  // The write position 0x100 short of the end: the copy goes to the start
  // and the tail stays as it was, erased.
  PersistantStore.StartDataAdd = 0x20000;
  PersistantStore.NewDataAdd = 0x600000 - tail;
  int32_t newOffset = -1, type = 0, length = 0;
  // The tail the copy skips is no room for it.
  PersistantStore.Remaining = tail + size;
  EXPECT_EQ(PersistantStore.MoveRecord(source, newOffset, type, length), 2);
  EXPECT_EQ(PersistantStore.Remaining, tail + size);
  EXPECT_EQ(PersistantStore.NewDataAdd, 0x600000 - tail);

  PersistantStore.Remaining = 0x1000;
  const int32_t deleted = PersistantStore.DeletedBytes;
  ASSERT_EQ(PersistantStore.MoveRecord(source, newOffset, type, length), 0);
  EXPECT_EQ(newOffset, 0);
  EXPECT_EQ(PersistantStore.NewDataAdd, size);
  EXPECT_EQ(PersistantStore.DeletedBytes, deleted);
  // 0x1000 loses the 256 bytes of tail and two units for the 306-byte record, which leaves 3328.
  EXPECT_EQ(PersistantStore.Remaining, 0x1000 - tail - 512);
  const std::vector<uint8_t> bytes = StoreImageBuilder::ReadFrom(Path);
  // A commit that wraps zeroes the tail and counts it as deleted; a move does neither. The source
  // record also stays in place, as the last comparison shows.
  for (int32_t i = 0x600000 - tail; i < 0x600000; ++i) ASSERT_EQ(bytes[static_cast<size_t>(i)], 0xFF) << i;
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + size, bytes.begin() + source));
}

TEST_F(PersistantFaultTest, ReadBackMismatchMovesTheRecordOnAndZeroesTheFailedCopy) {
  Restart();
  ASSERT_EQ(Append(kRecordSettingsObject, 3, 0x01), 0);
  const int32_t size = 4 + 20 + 2;
  // The read-back of the next record at 0x100 brings byte 5 back changed.
  PlannedFault = {0x100, size, 1, false, 5};
  const int32_t before = PersistantStore.Remaining;
  EXPECT_EQ(Append(kRecordSettingsObject, 20, 0x42), 0x200);
  EXPECT_TRUE(Traced("DS: Write failed - retrying 100"));
  // Byte 5 is the second payload byte, after four header bytes: 0x42 was written and the flipped
  // bit makes it 2.
  EXPECT_TRUE(Traced("Buffer[5]=42, Readback=2"));
  EXPECT_EQ(PersistantStore.Remaining, before - 2 * 256) << "the failed copy used its unit";
  EXPECT_EQ(PersistantStore.NewDataAdd, 0x200 + size);
  const std::vector<uint8_t> bytes = StoreImageBuilder::ReadFrom(Path);
  for (int32_t i = 0x100; i < 0x100 + size; ++i) ASSERT_EQ(bytes[static_cast<size_t>(i)], 0) << i;
  EXPECT_EQ(bytes[0x100 + size], 0xFF);
  const std::vector<uint8_t> expected = StoreImageBuilder::Record(7, std::vector<uint8_t>(20, 0x42));
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 0x200));

  // Every retry uses room: a mismatch each time ends in no room.
  PersistantStore.Remaining = 3 * 256 + ReserveOfType(kRecordSettingsObject);
  PlannedFault = {0x300, size, 1, false, 5};
  EXPECT_EQ(Append(kRecordSettingsObject, 20, 0x42), 0x400);
  PlannedFault = {0x500, -1, 1, false, 5};
  EXPECT_EQ(Append(kRecordSettingsObject, 20, 0x42), -2);
  EXPECT_EQ(CountTraced("DS: Write failed - retrying 500"), 1);
}

TEST_F(PersistantFaultTest, ReadsAreTriedOnceMoreFromTheFile) {
  struct Case {
    int failures;
    int32_t result;
    int32_t objFailures, invObjs;
    bool retryPassed;
  };
  // One failed read is made good by the retry, so only ObjFailures rises. When both fail,
  // ObjFailures still rises by one, InvObjs counts the record as invalid and the result is 1.
  const Case cases[] = {{0, 0, 0, 0, false}, {1, 0, 1, 0, true}, {2, 1, 1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    // The plan is cleared before Restart, so that a fault left from the previous case cannot hit
    // the reads made at start-up.
    PlannedFault = {};
    unlink(Path.c_str());
    Restart();
    Trace.clear();
    ASSERT_EQ(Append(kRecordSettingsObject, 30, 0x11), 0);
    PersistantStore.ObjFailures = 0;
    InvObjs = 0;
    // The payload and check word follow the four header bytes.
    PlannedFault = {4, 32, c.failures, true, 0};
    int32_t type = -1, length = -1;
    EXPECT_EQ(PersistantStore.ReadRecordLocked(0, type, length), c.result);
    PersistantStore.Unlock();
    // After a failure the outputs are set to 0 and do not keep the -1 they were given.
    EXPECT_EQ(type, c.result == 0 ? 7 : 0);
    EXPECT_EQ(length, c.result == 0 ? 30 : 0);
    EXPECT_EQ(PersistantStore.ObjFailures, c.objFailures);
    EXPECT_EQ(InvObjs, c.invObjs);
    EXPECT_EQ(CountTraced("Object Failed, retrying: 0"), c.failures > 0 ? 1 : 0);
    EXPECT_EQ(Traced("Object Retry Passed: 0"), c.retryPassed);
    if (c.result == 0) {
      // The buffer holds the record with its header, so the last of the 30 payload bytes is at 4 +
      // 29.
      EXPECT_EQ(PersistantStore.RecordBytes()[4 + 29], 0x11);
    }
  }
}

TEST_F(PersistantTest, EraseAllErasesTheFileAndLeavesPositionsAndCounters) {
  Restart();
  Append(kRecordSettingsObject, 100);
  const int32_t second = Append(kRecordWaypoint, 200);
  // Gives the deletion counters values other than zero, so that leaving them alone can be told
  // from clearing them.
  PersistantStore.DeleteRecord(second);
  const int32_t newData = PersistantStore.NewDataAdd, remaining = PersistantStore.Remaining,
                deleted = PersistantStore.DeletedBytes, areas = NuNumDeletedObjectsAreas;
  PersistantStore.EraseAll();
  const std::vector<uint8_t> bytes = StoreImageBuilder::ReadFrom(Path);
  ASSERT_EQ(bytes.size(), 0x600000u);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0xFF), 0x600000);
  EXPECT_EQ(PersistantStore.NewDataAdd, newData);
  EXPECT_EQ(PersistantStore.Remaining, remaining);
  EXPECT_EQ(PersistantStore.DeletedBytes, deleted);
  EXPECT_EQ(NuNumDeletedObjectsAreas, areas);
  // EraseAll leaves the figures in memory out of step with the empty file; starting again takes
  // them from the file and finds no records.
  Restart();
  EXPECT_TRUE(Traced("DS: ValObjs = 0"));
}

}  // namespace
