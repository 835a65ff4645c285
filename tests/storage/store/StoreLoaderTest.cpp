#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "StoreImageBuilder.h"
#include "StoreTestSupport.h"
#include "kernel/Serialize.h"
#include "platform/Thread.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/StoreLoader.h"

namespace {

using StoreLoaderTest = StoreTest;

std::vector<uint8_t> Read(int32_t id, int32_t slot) {
  tPackedOptions options;
  DataStorage.ReadObject(id, slot, options);
  return std::vector<uint8_t>(options.Bytes(), options.Bytes() + options.Size());
}

// Every slot in memory points at a valid record in the store that names it
// and holds its bytes.
void ExpectEverySlotOwnsItsRecord() {
  for (int32_t id = 0; id < 200; ++id) {
    tSettingsObject* object = DataStorage.SettingsObjects[id].Get();
    if (!object) continue;
    for (int32_t slot = 0; slot < object->SlotCount; ++slot) {
      const tSettingsSlot& s = object->Slots[slot];
      if (s.ByteCount == 0 || !s.Saved) continue;
      int32_t type = 0, length = 0;
      ASSERT_EQ(PersistantStore.ReadRecordLocked(s.RecordOffset, type, length), 0) << id << "/" << slot;
      const uint8_t* r = PersistantStore.RecordBuffer;
      EXPECT_EQ(type, 7);
      EXPECT_EQ(r[4] | r[5] << 8, id);
      EXPECT_EQ(r[6] | r[7] << 8, slot);
      EXPECT_EQ(r[8] | r[9] << 8, s.ByteCount);
      EXPECT_EQ(memcmp(r + 10, s.Bytes.Bytes(), static_cast<size_t>(s.ByteCount)), 0);
      PersistantStore.Unlock();
    }
  }
}

TEST_F(StoreLoaderTest, RecordsInOneStretchLeaveTheGapRoundTheEnd) {
  StoreImageBuilder image;
  int32_t at = 0x1000;
  for (int16_t id = 0; at < 0x3000; ++id) at = image.PutSettings(at, id, 0, std::vector<uint8_t>(200, 1));
  ASSERT_TRUE(image.WriteTo(Path));
  Restart();
  EXPECT_EQ(PersistantStore.NewDataAdd, 0x3000);
  EXPECT_EQ(PersistantStore.StartDataAdd, 0);
  EXPECT_EQ(PersistantStore.Remaining, 0x600000 - 0x3000);
  EXPECT_TRUE(Traced("DS: ValObjs = 32"));
  EXPECT_EQ(DataStorage.SettingsObjectCount, 32);
}

TEST_F(StoreLoaderTest, SmallDeletedRecordsCountAsFreeButDeleted) {
  StoreImageBuilder image;
  image.PutSettings(0, 1, 0, {1});
  image.Fill(0x100, 300, 0);  // a deleted record of 300 bytes
  image.PutSettings(0x400, 2, 0, {2});
  ASSERT_TRUE(image.WriteTo(Path));
  Restart();
  EXPECT_EQ(PersistantStore.DeletedBytes, 300);
  EXPECT_EQ(NuNumDeletedObjectsAreas, 2);
  EXPECT_EQ(PersistantStore.NewDataAdd, 0x500);
}

TEST_F(StoreLoaderTest, GarbageMarkerTracesOneRetry) {
  StoreImageBuilder image;
  image.PutSettings(0, 1, 0, {1});
  image.Fill(0x100, 1, 'Z');
  ASSERT_TRUE(image.WriteTo(Path));
  Restart();
  EXPECT_EQ(CountTraced("Object Failed, retrying: 100"), 1);
  EXPECT_EQ(PersistantStore.ObjFailures, 1);
  EXPECT_EQ(InvObjs, 1);
  EXPECT_TRUE(Traced("DS: ValObjs = 1"));
}

TEST_F(StoreLoaderTest, NewestDuplicateWinsAcrossTheWrap) {
  StoreImageBuilder image;
  // The data region runs from 0x500000 round the end to 0x2000: the copy at
  // 0x1000 was written after the one at 0x500000.
  image.PutSettings(0x500000, 9, 3, {0x01});
  image.PutSettings(0x500100, 9, 4, {0x44});
  image.Garbage(0x500200, 0x100000 - 0x200);
  image.Garbage(0, 0x1000);
  image.PutSettings(0x1000, 9, 3, {0x02});
  image.PutSettings(0x1100, 9, 4, {0x55});
  ASSERT_TRUE(image.WriteTo(Path));
  Restart();
  EXPECT_EQ(PersistantStore.NewDataAdd, 0x1200);
  EXPECT_EQ(PersistantStore.StartDataAdd, 0x500000);
  EXPECT_EQ(Read(9, 3), (std::vector<uint8_t>{0x02}));
  EXPECT_EQ(Read(9, 4), (std::vector<uint8_t>{0x55}));
  // The stale copies are gone from the file.
  const std::vector<uint8_t> bytes = StoreImageBuilder::ReadFrom(Path);
  EXPECT_EQ(bytes[0x500000], 0);
  EXPECT_EQ(bytes[0x500100], 0);
  Restart();
  EXPECT_EQ(Read(9, 3), (std::vector<uint8_t>{0x02}));
}

TEST_F(StoreLoaderTest, StartupEraseKeepsObjects85And86) {
  StoreImageBuilder image;
  int32_t at = 0;
  for (int16_t id : {84, 85, 86, 87}) at = image.PutSettings(at, id, 0, {1});
  at = image.Put(at, StoreImageBuilder::Record(0, std::vector<uint8_t>(30, 3)));
  ASSERT_TRUE(image.WriteTo(Path));
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
  DataStorage.StartupEraseMask = 0x01;
  DataStorage.Start();
  EXPECT_EQ(DataStorage.SettingsObjectCount, 2);
  EXPECT_EQ(DataStorage.SettingsIdList[0], 85);
  EXPECT_EQ(DataStorage.SettingsIdList[1], 86);
  EXPECT_EQ(StoreImageBuilder::ReadFrom(Path)[0x400], 'Z');  // the waypoint stays
}

TEST_F(StoreLoaderTest, StartupEraseDeletesTheKindsEachMaskBitSelects) {
  // One record of every type, settings objects 3, 85 and 86 among them.
  struct tPlaced {
    int32_t offset;
    uint8_t type;
    int16_t id;  // settings objects only
  };
  std::vector<tPlaced> placed;
  StoreImageBuilder image;
  int32_t at = 0;
  for (uint8_t type = 0; type < 12; ++type) {
    if (type == 7) {
      for (int16_t id : {3, 85, 86}) {
        placed.push_back({at, type, id});
        at = image.PutSettings(at, id, 0, {1});
      }
      continue;
    }
    placed.push_back({at, type, -1});
    at = image.Put(at, StoreImageBuilder::Record(type, std::vector<uint8_t>(40, type)));
  }
  // The kinds each bit deletes; objects 85 and 86 always stay.
  const std::pair<int32_t, std::vector<uint8_t>> bits[] = {
      {0x01, {7}}, {0x02, {5, 6, 8}}, {0x04, {0}}, {0x08, {1}}, {0x10, {2}}, {0x20, {3, 4}}, {0x40, {10}},
  };
  auto deletedBy = [&](int32_t mask, const tPlaced& p) {
    if (p.type == 7 && p.id != 3) return false;
    for (const auto& [bit, types] : bits)
      if ((mask & bit) && std::count(types.begin(), types.end(), p.type)) return true;
    return false;
  };
  for (int32_t mask : {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x7F}) {
    SCOPED_TRACE(mask);
    ASSERT_TRUE(image.WriteTo(Path));
    PersistantStore.ResetForTest();
    ASSERT_TRUE(PersistantStore.CreateFile());
    EraseSelected(mask);
    const std::vector<uint8_t> bytes = StoreImageBuilder::ReadFrom(Path);
    for (const tPlaced& p : placed)
      EXPECT_EQ(bytes[static_cast<size_t>(p.offset)], deletedBy(mask, p) ? 0 : 'Z')
          << "type " << int(p.type) << " id " << p.id;
  }
  // A single non-zero byte written to object 85 asks for all seven.
  DataStorage.ResetForTest();
  tPackedOptions options;
  options.WriteUInt8(1);
  DataStorage.WriteObject(85, 0, options);
  EXPECT_EQ(DataStorage.StartupEraseMask, 0x7F);
}

TEST_F(StoreLoaderTest, CollectionStopsWhereAMoveFindsNoRoom) {
  StoreImageBuilder image;
  image.PutSettings(0, 1, 0, {1});
  image.PutSettings(0x100, 2, 0, {2});
  ASSERT_TRUE(image.WriteTo(Path));
  Restart();
  NuNumDeletedObjectsAreas = 0x180000 / 256;
  // Room for the first record's copy and no more (a move needs more than
  // the record's 13 bytes, and each copy takes a whole unit).
  PersistantStore.Remaining = 256 + 13;
  {
    tDataStorageLock lock(DataStorage);
    EXPECT_TRUE(CollectGarbage([](int32_t newOffset, int32_t type, int32_t oldOffset) {
      return DataStorage.IsRecordLive(newOffset, type, oldOffset);
    }));
  }
  // The block is not erased and stays the oldest; what moved is relinked,
  // what did not stays where it was.
  EXPECT_EQ(PersistantStore.StartDataAdd, 0);
  EXPECT_EQ(NuNumDeletedObjectsAreas, 0x180000 / 256 + 1);
  EXPECT_EQ(DataStorage.SettingsObjects[1]->Slots[0].RecordOffset, 0x20000);
  EXPECT_EQ(DataStorage.SettingsObjects[2]->Slots[0].RecordOffset, 0x100);
  const std::vector<uint8_t> bytes = StoreImageBuilder::ReadFrom(Path);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[0x100], 'Z');
  ExpectEverySlotOwnsItsRecord();
  Restart();
  EXPECT_EQ(Read(1, 0), (std::vector<uint8_t>{1}));
  EXPECT_EQ(Read(2, 0), (std::vector<uint8_t>{2}));
}

TEST_F(StoreLoaderTest, EmergencyCompactionWithASmallGapElsewhereKeepsEveryObject) {
  StoreImageBuilder image;
  image.Fill(0, 0x600000, 0);
  // The only erased stretch: 64 KB in the middle, too small to work in.
  image.Fill(0x300000, 0x10000, 0xFF);
  std::vector<std::pair<int16_t, std::vector<uint8_t>>> live;
  int16_t id = 0;
  // Records in the two gathered blocks, around the gap and near the end.
  for (int32_t at : {0x0, 0x20100, 0x2FFF00, 0x310000, 0x400000, 0x5FFE00}) {
    std::vector<uint8_t> bytes(300, static_cast<uint8_t>(0x40 + id));
    image.PutSettings(at, id, 0, bytes);
    live.emplace_back(id++, bytes);
  }
  ASSERT_TRUE(image.WriteTo(Path));
  Restart();
  EXPECT_TRUE(Traced("**Not Enough DS: Entering FreeDataStorage()!"));
  for (const auto& [i, bytes] : live) EXPECT_EQ(Read(i, 0), bytes) << i;
  ExpectEverySlotOwnsItsRecord();
  EXPECT_GE(PersistantStore.Remaining, 0x40000);
  // New records go to reclaimed room, never over a live one.
  for (const auto& [i, bytes] : live) {
    tPackedOptions options;
    options.WriteUInt8(static_cast<uint8_t>(i));
    DataStorage.WriteObject(i, 1, options);
    ASSERT_EQ(DataStorage.CommitObject(i, 1), 0) << i;
  }
  ExpectEverySlotOwnsItsRecord();
  Restart();
  for (const auto& [i, bytes] : live) {
    EXPECT_EQ(Read(i, 0), bytes) << i;
    EXPECT_EQ(Read(i, 1), (std::vector<uint8_t>{static_cast<uint8_t>(i)})) << i;
  }
}

TEST_F(StoreLoaderTest, CollectionStartsAtAQuarterOfTheFileDeleted) {
  StoreImageBuilder image;
  image.PutSettings(0, 1, 0, {1});
  image.PutSettings(0x100, 2, 0, {2});
  image.Put(0x200, StoreImageBuilder::Record(9, std::vector<uint8_t>(12, 4)));  // a kind nobody loads
  ASSERT_TRUE(image.WriteTo(Path));
  Restart();
  NuNumDeletedObjectsAreas = 0x180000 / 256 - 1;
  DataStorage.CompactNow(false);
  EXPECT_EQ(PersistantStore.StartDataAdd, 0);

  NuNumDeletedObjectsAreas = 0x180000 / 256;
  DataStorage.CompactNow(false);
  EXPECT_EQ(PersistantStore.StartDataAdd, 0x20000);
  EXPECT_EQ(NuNumDeletedObjectsAreas, 0x180000 / 256 + 3 - 512);
  const std::vector<uint8_t> bytes = StoreImageBuilder::ReadFrom(Path);
  for (int32_t i = 0; i < 0x20000; ++i) ASSERT_EQ(bytes[static_cast<size_t>(i)], 0xFF);
  // The write position lay in the reclaimed block, so it moved on to the next.
  EXPECT_EQ(DataStorage.SettingsObjects[1]->Slots[0].RecordOffset, 0x20000);
  EXPECT_EQ(DataStorage.SettingsObjects[2]->Slots[0].RecordOffset, 0x20100);
  EXPECT_EQ(bytes[0x20200], 'Z');  // the type-9 record moved as it was
  EXPECT_EQ(bytes[0x20201], 9);
  ExpectEverySlotOwnsItsRecord();
  Restart();
  EXPECT_EQ(Read(1, 0), (std::vector<uint8_t>{1}));
  EXPECT_EQ(Read(2, 0), (std::vector<uint8_t>{2}));
}

TEST_F(StoreLoaderTest, CollectionDropsCopiesNobodyHolds) {
  Restart();
  tPackedOptions options;
  options.WriteUInt8(5);
  DataStorage.WriteObject(4, 0, options);
  DataStorage.CommitObject(4, 0);
  // A stale copy of the same slot that the loader never saw.
  const std::vector<uint8_t> record =
      StoreImageBuilder::Record(7, StoreImageBuilder::SettingsPayload(4, 0, {6}));
  PersistantStore.WriteAt(0x100, record.data(), static_cast<int32_t>(record.size()));
  PersistantStore.NewDataAdd = 0x200;
  NuNumDeletedObjectsAreas = 0x180000 / 256;
  DataStorage.CompactNow(false);
  EXPECT_EQ(Read(4, 0), (std::vector<uint8_t>{5}));
  EXPECT_EQ(DataStorage.SettingsObjects[4]->Slots[0].RecordOffset, 0x20000);
  EXPECT_EQ(StoreImageBuilder::ReadFrom(Path)[0x20100], 0);  // the stale copy was not kept
  Restart();
  EXPECT_EQ(Read(4, 0), (std::vector<uint8_t>{5}));
}

TEST_F(StoreLoaderTest, FileWithoutGapIsFullAndCompactedWithEveryObjectRelinked) {
  StoreImageBuilder image;
  image.Fill(0, 0x600000, 0);  // all deleted: not one erased byte
  std::vector<std::pair<int16_t, std::vector<uint8_t>>> live;
  int16_t id = 0;
  // Records in the two blocks that are gathered, one of them running into
  // the third block, and records further on.
  for (int32_t at : {0x0, 0x1000, 0x21000, 0x3F800, 0x100000, 0x300000, 0x5FF000}) {
    std::vector<uint8_t> bytes(at == 0x3F800 ? 4000 : 500, static_cast<uint8_t>(0x30 + id));
    image.PutSettings(at, id, 1, bytes);
    live.emplace_back(id++, bytes);
  }
  ASSERT_TRUE(image.WriteTo(Path));
  Restart();
  EXPECT_TRUE(Traced("**Not Enough DS: Entering FreeDataStorage()!"));
  for (const auto& [i, bytes] : live) EXPECT_EQ(Read(i, 1), bytes) << i;
  ExpectEverySlotOwnsItsRecord();
  EXPECT_GT(PersistantStore.Remaining, 0x100000);
  // Later saves never delete another object's record.
  for (const auto& [i, bytes] : live) {
    tPackedOptions options;
    options.WriteUInt8(static_cast<uint8_t>(i));
    DataStorage.WriteObject(i, 2, options);
    DataStorage.CommitObject(i, 2);
  }
  tPackedOptions again;
  again.WriteUInt8(0x77);
  DataStorage.WriteObject(3, 1, again);
  ASSERT_EQ(DataStorage.CommitObject(3, 1), 0);
  live[3].second = {0x77};
  ExpectEverySlotOwnsItsRecord();
  Restart();
  for (const auto& [i, bytes] : live) {
    EXPECT_EQ(Read(i, 1), bytes) << i;
    EXPECT_EQ(Read(i, 2), (std::vector<uint8_t>{static_cast<uint8_t>(i)}));
  }
}

// The scan's counts as the file's bytes make them one at a time: records
// (where the builder put them, by offset and whole length) skip their
// bytes, every other byte is erased or garbage. Answers the scan's trace
// lines of the counts and of where writing goes on.
std::vector<std::string> ScanTracesByteByByte(const std::vector<uint8_t>& image,
                                              const std::map<int32_t, int32_t>& records) {
  const int32_t size = static_cast<int32_t>(image.size());
  int32_t firstData = 0, lastDataEnd = 0, gapLength = 0, gapStart = 0, valid = 0;
  int32_t erasedRun = 0, garbageRun = 0, unitCounter = 0, deleted = 0, areas = 0;
  bool seenData = false, erasedAtEnd = false;
  auto candidate = [&](int32_t start, int32_t length) {
    if (length > gapLength) gapLength = length, gapStart = start;
  };
  for (int32_t at = 0; at < size;) {
    const uint8_t byte = image[static_cast<size_t>(at)];
    if (byte == 'Z') {
      garbageRun = unitCounter = 0;
      if (const auto record = records.find(at); record != records.end()) {
        erasedAtEnd = false;
        if (!seenData) firstData = at, seenData = true;
        if (erasedRun > 256) candidate(lastDataEnd, at - lastDataEnd);
        lastDataEnd = at + record->second;
        ++valid;
        erasedRun = 0;
        at += record->second;
        continue;
      }
    }
    if (byte == 0xFF) {
      if (garbageRun >= 1 && garbageRun <= 511) erasedRun += garbageRun, garbageRun = 0;
      if (++erasedRun >= 256) erasedAtEnd = true;
      if (unitCounter > 0 && ++unitCounter == 256) ++areas, unitCounter = 0;
    } else {
      ++deleted;
      if (++unitCounter == 256) ++areas, unitCounter = 0;
      if (++garbageRun >= 512) {
        if (!seenData) firstData = at - garbageRun + 1, seenData = true;
        if (erasedRun > 0) candidate(lastDataEnd, at - lastDataEnd);
        lastDataEnd = at + 1;
        erasedRun = 0;
      }
    }
    ++at;
  }
  if (seenData && firstData > 0) candidate(lastDataEnd, size - lastDataEnd + firstData);
  if (erasedAtEnd) candidate(lastDataEnd, size - lastDataEnd);
  int32_t newData = gapStart, startData = gapStart + gapLength;
  if (startData >= size) startData -= size;
  startData &= ~(0x20000 - 1);
  if (newData & 255) newData = (newData + 255) & ~255;
  if (newData >= size) newData = 0;
  const int32_t remaining = startData - newData + (newData >= startData ? size : 0);
  char lines[6][64];
  std::snprintf(lines[0], 64, "DS: NewDataAdd: %X", static_cast<unsigned>(newData));
  std::snprintf(lines[1], 64, "DS: StartDataAdd: %X", static_cast<unsigned>(startData));
  std::snprintf(lines[2], 64, "DS: Remaining: %i", remaining);
  std::snprintf(lines[3], 64, "DS: Deleted Bytes: %i", deleted);
  std::snprintf(lines[4], 64, "DS: NuNumDeletedObjectsAreas: %i", areas);
  std::snprintf(lines[5], 64, "DS: ValObjs = %i", valid);
  return std::vector<std::string>(std::begin(lines), std::end(lines));
}

// The scan takes runs of erased bytes and of garbage whole: the counts are
// those of the bytes one at a time, at every length round the unit (256)
// and the 512-byte garbage limit, and with markers that start no record.
TEST_F(StoreLoaderTest, RunsAreCountedAsTheirBytesOneByOne) {
  std::mt19937 random(11);
  const int32_t lengths[] = {1, 7, 8, 9, 255, 256, 257, 300, 510, 511, 512, 513, 700, 1024, 5000};
  for (int round = 0; round < 6; ++round) {
    StoreImageBuilder image;
    std::map<int32_t, int32_t> records;
    int16_t id = 0;
    // The first 4 MB get a mix; the rest stays erased, the free gap.
    for (int32_t at = static_cast<int32_t>(random() % 3000); at < 0x400000;) {
      const int32_t length = lengths[random() % std::size(lengths)];
      const uint32_t kind = random() % 4;
      switch (kind == 2 && id >= 200 ? 0 : kind) {
        case 0: at += length; break;  // erased
        case 1:
          image.Garbage(at, length, static_cast<uint8_t>(random()));
          if (random() % 3 == 0) image.Image[static_cast<size_t>(at + length / 2)] = 'Z';  // no record
          at += length;
          break;
        case 2: {
          const std::vector<uint8_t> record =
              StoreImageBuilder::Record(7, StoreImageBuilder::SettingsPayload(id++, 0, {1}));
          image.Put(at, record);
          records[at] = static_cast<int32_t>(record.size());
          at += static_cast<int32_t>(record.size());
          break;
        }
        default: image.Fill(at, length, 0); at += length;  // a deleted record
      }
    }
    ASSERT_TRUE(image.WriteTo(Path));
    Trace.clear();
    Restart();
    for (const std::string& line : ScanTracesByteByByte(image.Image, records))
      EXPECT_TRUE(Traced(line)) << "round " << round << ": " << line;
  }
}

TEST_F(StoreLoaderTest, CorruptFilesLoadAsFarAsTheyAreValid) {
  std::mt19937 random(7);
  for (int round = 0; round < 4; ++round) {
    StoreImageBuilder image;
    for (uint8_t& b : image.Image) {
      const uint32_t r = random();
      b = (r & 63) == 0 ? 'Z' : (r & 0x30) ? 0xFF : static_cast<uint8_t>(r >> 8);
    }
    image.PutSettings(0x10000, 12, 0, {4, 5, 6});
    // A torn record: its tail never reached the file.
    std::vector<uint8_t> torn =
        StoreImageBuilder::Record(7, StoreImageBuilder::SettingsPayload(13, 0, {1, 2}));
    torn.resize(torn.size() - 3);
    image.Put(0x20000, torn);
    if (round == 3) image.Image.resize(0x123457);
    ASSERT_TRUE(image.WriteTo(Path));
    Restart();
    EXPECT_EQ(Read(12, 0), (std::vector<uint8_t>{4, 5, 6}));
    EXPECT_TRUE(DataStorage.SettingsObjects[13].IsEmpty());
    ExpectEverySlotOwnsItsRecord();
  }
}

}  // namespace

namespace {

TEST_F(StoreLoaderTest, CompactionTaskWakesOnADeletion) {
  StoreImageBuilder image;
  image.PutSettings(0, 1, 0, {1});
  image.PutSettings(0x100, 2, 0, {2});
  ASSERT_TRUE(image.WriteTo(Path));
  Restart();
  // The task stops at the case's end as at the shutdown, however the case
  // ends: left running, it would compact the stores of the cases after.
  struct tStopAtEnd {
    tThread Task;
    ~tStopAtEnd() {
      if (!Task.Started()) return;
      SetShuttingDown();
      Task.Join();
      ShuttingDown = 0;
    }
  } compaction;
  tThread& task = compaction.Task;
  ASSERT_TRUE(task.Start("Compaction", tThreadPriority::Normal, CompactionTaskEntry, nullptr));
  {
    tDataStorageLock lock(DataStorage);
    NuNumDeletedObjectsAreas = 0x180000 / 256;
  }
  DataStorage.DeleteObject(2);  // deletes a record and sets the event
  for (int i = 0; i < 2000; ++i) {
    {
      tDataStorageLock lock(DataStorage);
      if (PersistantStore.StartDataAdd != 0) break;
    }
    usleep(5000);
  }
  tDataStorageLock lock(DataStorage);
  EXPECT_EQ(PersistantStore.StartDataAdd, 0x20000);
  EXPECT_EQ(DataStorage.SettingsObjects[1]->Slots[0].RecordOffset, 0x20000);
}

}  // namespace
