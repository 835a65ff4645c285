/*
 * Checks the settings table of the data storage: numbered objects with slots of bytes, kept in
 * memory, charged against a budget and written to the store file on commit. A write changes memory
 * and marks the slot unsaved; a commit or SaveAll adds a new record to the file and then deletes
 * the copy it replaces. Restart loads the table again from the file, which is how the tests prove
 * what was really stored. Several tests read or set the table's fields and the store's counters
 * directly, so changing those fields or the charging rules means changing the expected numbers
 * here.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/Event.h"
#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/StoreImageBuilder.h"
#include "storage/store/StoreTestSupport.h"

namespace {

using DataStorageTest = StoreTest;

void Put(tPackedOptions& options, const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) options.WriteUInt8(b);
}

// Copies the bytes out before the stream is destroyed. The result code is optional, so a plain
// comparison can ignore it.
std::vector<uint8_t> Read(int32_t id, int32_t slot, int32_t* result = nullptr) {
  tPackedOptions options;
  const int32_t r = DataStorage.ReadObject(id, slot, options);
  if (result) *result = r;
  return std::vector<uint8_t>(options.Bytes(), options.Bytes() + options.Size());
}

// Ids run from 0 to 199 and slots from 0 to 35. Code 3 is a bad id, 4 a bad slot and 2 too many
// bytes; 4084 bytes still fit in a slot and 4085 do not.
TEST_F(DataStorageTest, WriteObjectResultCodes) {
  Restart();
  struct Case {
    int32_t id, slot, bytes, result;
  } cases[] = {
      {200, 0, 1, 3}, {199, 36, 1, 4}, {-1, 0, 1, 3}, {0, -1, 1, 4}, {10, 0, 4084, 0}, {10, 1, 4085, 2},
  };
  for (const Case& c : cases) {
    tPackedOptions options;
    Put(options, std::vector<uint8_t>(static_cast<size_t>(c.bytes), 7));
    EXPECT_EQ(DataStorage.WriteObject(c.id, c.slot, options), c.result) << c.id << "/" << c.slot;
  }
}

TEST_F(DataStorageTest, NewObjectChargesAndCreatesSlots) {
  Restart();
  tPackedOptions options;
  Put(options, {1, 2, 3});
  ASSERT_EQ(DataStorage.WriteObject(20, 5, options), 0);
  // Writing slot 5 creates slots 0 to 5. The object with its first slot costs 64, each of the five
  // further slots 32 and the data 3, which makes 227.
  EXPECT_EQ(DataStorage.MemoryUsed, 64 + 32 * 5 + 3);
  int16_t count = 0;
  DataStorage.GetObjectSlotCount(20, count);
  EXPECT_EQ(count, 6);
  int32_t result = 0;
  // Code 3 means the object exists but the slot holds nothing, whether it lies inside the slot
  // count or beyond it. Code 2 means there is no such object.
  Read(20, 2, &result);
  EXPECT_EQ(result, 3);  // inside the slot count, never written
  Read(20, 6, &result);
  EXPECT_EQ(result, 3);
  Read(21, 0, &result);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(Read(20, 5), (std::vector<uint8_t>{1, 2, 3}));
  // Deleting gives back exactly what was charged, empty slots included.
  DataStorage.DeleteObject(20);
  EXPECT_EQ(DataStorage.MemoryUsed, 0);
}

TEST_F(DataStorageTest, ShorterWriteReplacesBytesAndBudgetHolds) {
  Restart();
  tPackedOptions longer;
  Put(longer, {1, 2, 3, 4});
  tPackedOptions shorter;
  Put(shorter, {9});
  DataStorage.WriteObject(3, 0, longer);
  // A write replaces the whole slot, so no tail of the four older bytes remains and the charge
  // falls from 68 to 65.
  DataStorage.WriteObject(3, 0, shorter);
  EXPECT_EQ(Read(3, 0), (std::vector<uint8_t>{9}));
  EXPECT_EQ(DataStorage.MemoryUsed, 64 + 1);
  // Leaves exactly 64 of the budget. A new object with two bytes needs 66 and is refused, while
  // object 3 grows from one byte to two and is charged only for the difference.
  DataStorage.MemoryUsed = kSettingsMemoryLimit - 64;
  tPackedOptions big;
  Put(big, {1, 2});
  EXPECT_EQ(DataStorage.WriteObject(4, 0, big), 2);
  EXPECT_EQ(DataStorage.WriteObject(3, 0, big), 0);  // only one more byte
}

TEST_F(DataStorageTest, CommitWritesOnceAndReplacesTheOldRecord) {
  Restart();
  // Code 1 means there is no object yet. After slot 1 is written, slot 0 exists but is empty,
  // which gives code 2.
  EXPECT_EQ(DataStorage.CommitObject(5, 0), 1);
  tPackedOptions a;
  Put(a, {1});
  DataStorage.WriteObject(5, 1, a);
  EXPECT_EQ(DataStorage.CommitObject(5, 0), 2);  // empty slot
  EXPECT_EQ(DataStorage.CommitObject(5, 1), 0);
  const int32_t first = DataStorage.SettingsObjects[5]->Slots[1].RecordOffset;
  EXPECT_EQ(first, 0);
  EXPECT_EQ(DataStorage.CommitObject(5, 1), 0);  // saved: nothing written
  // The sum, 13, holds after two commits, so the second commit added nothing to the file.
  EXPECT_EQ(PersistantStore.NewDataAdd, 4 + 7 + 2);
  DataStorage.WriteObject(5, 1, a);  // same bytes: stays saved
  EXPECT_TRUE(DataStorage.SettingsObjects[5]->Slots[1].Saved);
  tPackedOptions b;
  Put(b, {2});
  DataStorage.WriteObject(5, 1, b);
  EXPECT_EQ(DataStorage.CommitObject(5, 1), 0);
  // A changed value gets a new place and is not written over the record at 0. The old record is
  // then deleted by zeroing its first byte.
  EXPECT_EQ(DataStorage.SettingsObjects[5]->Slots[1].RecordOffset, 256);
  EXPECT_EQ(StoreImageBuilder::ReadFrom(Path)[0], 0);  // the old copy is deleted
  EXPECT_TRUE(DataStorageEvent().IsSignalled());
}

TEST_F(DataStorageTest, CommitWithoutRoomKeepsTheSlotUnsaved) {
  Restart();
  tPackedOptions a;
  Put(a, {1});
  DataStorage.WriteObject(5, 0, a);
  // 0x40000 already counts as no room, so the store keeps a reserve and refuses before it is
  // really full. The slot must stay unsaved with offset -1, so that a later save tries again.
  PersistantStore.Remaining = 0x40000;
  EXPECT_EQ(DataStorage.CommitObject(5, 0), 3);
  EXPECT_FALSE(DataStorage.SettingsObjects[5]->Slots[0].Saved);
  EXPECT_EQ(DataStorage.SettingsObjects[5]->Slots[0].RecordOffset, -1);
}

TEST_F(DataStorageTest, IdListStaysOrderedAndDeleteAllKeeps85And86) {
  Restart();
  for (int32_t id : {86, 3, 150, 85, 40}) {
    tPackedOptions o;
    // Object 85 gets 0 because a 1 there would also set the startup erase mask.
    Put(o, {static_cast<uint8_t>(id == 85 ? 0 : 1)});
    DataStorage.WriteObject(id, 0, o);
  }
  std::vector<int32_t> ids;
  for (int32_t p = 0; p < DataStorage.SettingsObjectCount; ++p) {
    int32_t id = 0;
    DataStorage.GetObjectId(p, id);
    ids.push_back(id);
    int16_t position = -1;
    // Position and id must be the inverse of each other, whatever order the objects were written
    // in.
    DataStorage.GetObjectListPosition(id, position);
    EXPECT_EQ(position, p);
  }
  EXPECT_EQ(ids, (std::vector<int32_t>{3, 40, 85, 86, 150}));
  int32_t id = 7;
  // Five objects fill positions 0 to 4, so 5 is the first past the end. The output is overwritten
  // with 0, which is also a possible id, so only the code tells failure apart.
  EXPECT_EQ(DataStorage.GetObjectId(5, id), 2);
  EXPECT_EQ(id, 0);
  DataStorage.DeleteAllObjects();
  int16_t count = 0;
  DataStorage.GetObjectCount(count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DataStorage.SettingsIdList[0], 85);
  EXPECT_EQ(DataStorage.SettingsIdList[1], 86);
}

// A shutdown may come while tasks still start and store their defaults: the
// data-storage lock still orders them, so the settings table stays whole.
TEST_F(DataStorageTest, WritersOnSeveralThreadsAfterShutdownKeepTheTableWhole) {
  Restart();
  ThreadsStarted = 1;
  ShuttingDown = 1;
  constexpr int32_t kThreads = 4, kEach = 40, kRounds = 50;
  // Each thread counts itself in and spins until all four are there, so their writes overlap from
  // the first round.
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ++ready;
      while (ready < kThreads) std::this_thread::yield();
      for (int32_t round = 0; round < kRounds; ++round)
        for (int32_t i = 0; i < kEach; ++i) {
          // Thread 1, for example, owns 1, 5, 9 up to 157. No two threads share an id, so each
          // final value is predictable, while inserts and removals from all threads meet in the
          // same ordered list.
          const int32_t id = i * kThreads + t;  // the threads' ids interleave in the list
          // Even rounds write and odd rounds delete, except the last, round 49, which writes. That
          // leaves all 160 ids present with the value id * 1000 + 49.
          if (round % 2 && round + 1 < kRounds) {
            DataStorage.DeleteObject(id);
            continue;
          }
          tPackedOptions o;
          o.WriteInt32(id * 1000 + round);
          DataStorage.WriteObject(id, 0, o);
        }
    });
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(DataStorage.SettingsObjectCount, kThreads * kEach);
  for (int32_t p = 0; p < kThreads * kEach; ++p) {
    int32_t id = -1;
    ASSERT_EQ(DataStorage.GetObjectId(p, id), 0);
    // Ids 0 to 159 are all present, so in an ordered list without gaps or duplicates each position
    // equals its id.
    ASSERT_EQ(id, p) << "the list is out of order";
    tPackedOptions o;
    ASSERT_EQ(DataStorage.ReadObject(id, 0, o), 0) << id;
    int32_t value = 0;
    o.ReadInt32(value);
    EXPECT_EQ(value, id * 1000 + kRounds - 1);
  }
}

// Writing 1 to object 85 sets the low seven bits of the mask, and writing 0 leaves it clear.
TEST_F(DataStorageTest, Object85SetsTheEraseMask) {
  Restart();
  tPackedOptions zero;
  Put(zero, {0});
  DataStorage.WriteObject(85, 0, zero);
  EXPECT_EQ(DataStorage.StartupEraseMask, 0);
  tPackedOptions one;
  Put(one, {1});
  DataStorage.WriteObject(85, 0, one);
  EXPECT_EQ(DataStorage.StartupEraseMask, 0x7F);
}

TEST_F(DataStorageTest, SettingsSurviveARestart) {
  Restart();
  for (int32_t id = 0; id < 200; id += 7) {
    for (int32_t slot = 0; slot < 36; slot += 11) {
      // Gives sizes between 1 and 300 bytes, so loading meets records of many lengths. Id 7 with
      // slot 11 gives 33 bytes of value 18, the entry that is replaced below.
      std::vector<uint8_t> bytes(static_cast<size_t>(1 + (id * 3 + slot) % 300),
                                 static_cast<uint8_t>(id + slot));
      tPackedOptions o;
      Put(o, bytes);
      ASSERT_EQ(DataStorage.WriteObject(id, slot, o), 0);
    }
  }
  DataStorage.SaveAll();
  // A later change replaces the first copy.
  tPackedOptions changed;
  Put(changed, {0xAB, 0xCD});
  DataStorage.WriteObject(7, 11, changed);
  DataStorage.CommitObject(7, 11);
  const int32_t memory = DataStorage.MemoryUsed;

  Restart();
  // Loading has to charge the same amounts as the writes did, empty slots included, or the budget
  // would drift with each start.
  EXPECT_EQ(DataStorage.MemoryUsed, memory);
  for (int32_t id = 0; id < 200; id += 7) {
    for (int32_t slot = 0; slot < 36; slot += 11) {
      std::vector<uint8_t> bytes(static_cast<size_t>(1 + (id * 3 + slot) % 300),
                                 static_cast<uint8_t>(id + slot));
      if (id == 7 && slot == 11) bytes = {0xAB, 0xCD};
      ASSERT_EQ(Read(id, slot), bytes) << id << "/" << slot;
      // Loaded slots count as saved; otherwise the next save would write every setting again.
      EXPECT_TRUE(DataStorage.SettingsObjects[id]->Slots[slot].Saved);
    }
  }
}

// The shutdown's save: every changed object reaches the file with one sync,
// and the copies the new records replace are deleted only after it.
TEST_F(DataStorageTest, SaveAllSyncsOnceAndDeletesReplacedCopiesAfterTheSync) {
  Restart();
  tPackedOptions first;
  Put(first, {1});
  ASSERT_EQ(DataStorage.WriteObject(9, 0, first), 0);
  ASSERT_EQ(DataStorage.CommitObject(9, 0), 0);
  // Taken before the save, because the slot's offset moves to the new record.
  const int32_t replaced = DataStorage.SettingsObjects[9]->Slots[0].RecordOffset;
  for (int32_t id = 10; id < 40; ++id) {
    tPackedOptions o;
    Put(o, {uint8_t(id), 2});
    ASSERT_EQ(DataStorage.WriteObject(id, 0, o), 0);
  }
  tPackedOptions second;
  Put(second, {3});
  ASSERT_EQ(DataStorage.WriteObject(9, 0, second), 0);
  const int32_t syncs = PersistantStore.SyncCount;
  EXPECT_EQ(DataStorage.SaveAll(), 0);
  // Thirty new objects and one replaced one share a single sync. Deleting the old copy only
  // afterwards means that a power loss before the sync still leaves one readable version.
  EXPECT_EQ(PersistantStore.SyncCount - syncs, 1);
  EXPECT_EQ(StoreImageBuilder::ReadFrom(Path)[size_t(replaced)], 0);  // the old copy is deleted

  Restart();
  EXPECT_EQ(Read(9, 0), std::vector<uint8_t>({3}));
  for (int32_t id = 10; id < 40; ++id) ASSERT_EQ(Read(id, 0), std::vector<uint8_t>({uint8_t(id), 2})) << id;
}

TEST_F(DataStorageTest, StorageLowAndUse) {
  Restart();
  bool low = true;
  DataStorage.IsStorageLow(low);
  EXPECT_FALSE(low);
  // One byte over the threshold counts as low. The storage use below still reads 0, so it does not
  // follow the memory figure.
  DataStorage.MemoryUsed = kMemoryLowBytes + 1;
  DataStorage.IsStorageLow(low);
  EXPECT_TRUE(low);
  float use = -1;
  DataStorage.GetStorageUse(use);
  EXPECT_FLOAT_EQ(use, 0.0f);
}

}  // namespace

#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

// The proxy must pass on the result codes and also clear its outputs: the failed read leaves a
// stream with no capacity, and the position past the single object overwrites 4 with 0.
TEST_F(DataStorageTest, ProxyWritesFailureValues) {
  Restart();
  tInterfaceDataStorage proxy;
  int16_t value = 0;
  EXPECT_EQ(proxy.GetMaxObjects(value), 200);
  EXPECT_EQ(proxy.GetMaxObjectSlots(value), 36);
  int32_t id = 12;
  tPackedOptions options;
  options.WriteUInt8(3);
  EXPECT_EQ(proxy.WriteObject(id, -1, options), 4);
  EXPECT_EQ(proxy.WriteObject(id, 2, options), 0);
  tPackedOptions out;
  EXPECT_EQ(proxy.ReadObject(id, 5, out), 3);
  EXPECT_EQ(out.Capacity, 0);
  int32_t position = 4;
  EXPECT_EQ(proxy.GetObjectId(1, position), 2);
  EXPECT_EQ(position, 0);
  int32_t missing = 13;
  EXPECT_EQ(proxy.CommitObject(missing, 0), 1);
  EXPECT_EQ(proxy.CommitObject(id, 2), 0);
  EXPECT_EQ(proxy.SaveAll(), 0);
}

}  // namespace
