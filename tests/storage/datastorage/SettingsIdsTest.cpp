/*
 * Checks the table of settings ids and the helpers that load, default, save and delete settings on
 * top of the data storage. A small display record plays the owner: its write and read functions
 * are handed to the helpers, which run them against the packed bytes of a slot. StoredLength then
 * looks at that slot through an interface object of its own. Restart drops what was not committed,
 * so a test calls it again where it must see what reached the file.
 */
#include "storage/datastorage/SettingsIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/Serialize.h"
#include "platform/Clock.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"

namespace {

using SettingsIdsTest = StoreTest;

// The display settings as their owner keeps them (record 1).
struct tDisplay {
  // Packed, the fields take 2 + 2 + 4 + 4 + 4 = 16 bytes, the length the tests expect of a
  // complete slot.
  int16_t Level = 10;
  int16_t Brightness = 10;
  int32_t Third = 10;
  int32_t Theme = 0;
  int32_t Fifth = 30;
};

void WriteDisplay(tSerialize& s, const tDisplay& d) {
  s.WriteInt16(d.Level).WriteInt16(d.Brightness).WriteInt32(d.Third).WriteInt32(d.Theme).WriteInt32(d.Fifth);
}
// Must read in the order WriteDisplay writes. Fields beyond the end of a short slot keep the
// values d came in with, which is how defaults fill them.
void ReadDisplay(tSerialize& s, tDisplay& d) {
  s.ReadInt16(d.Level).ReadInt16(d.Brightness).ReadInt32(d.Third).ReadInt32(d.Theme).ReadInt32(d.Fifth);
}

// Answers -1 when the read fails, so a missing slot differs from a stored one of length 0.
int32_t StoredLength(int32_t id) {
  tInterfaceDataStorage storage;
  tPackedOptions options;
  if (storage.ReadObject(id, 0, options) != 0) return -1;
  return options.Size();
}

TEST(SettingsIdTable, IdsAreAscendingInRangeAndOwned) {
  int32_t previous = -1;
  for (const tSettingsId& row : SettingsIds) {
    // Strictly greater, so a duplicate id fails as well as one out of order; starting from -1
    // admits id 0.
    EXPECT_GT(row.Id, previous);
    EXPECT_LT(row.Id, kSettingsIdCount);
    previous = row.Id;
  }
  struct tCase {
    int32_t Id;
    int16_t Owner;
  } cases[] = {{4, kOwnerKernel},       {18, kOwnerKernel},         {88, kOwnerKernel},
               {1, kOwnerGraphics},     {85, kOwnerEventGenerator}, {102, kOwnerDataSearch},
               {122, kOwnerDiagnostics}};
  for (const tCase& c : cases) {
    const tSettingsId* row = FindSettingsId(c.Id);
    ASSERT_NE(row, nullptr) << c.Id;
    EXPECT_EQ(row->Owner, c.Owner) << c.Id;
  }
  EXPECT_EQ(FindSettingsId(34), nullptr);
  EXPECT_EQ(FindSettingsId(200), nullptr);
}

TEST_F(SettingsIdsTest, AMissingObjectIsStoredWithItsDefaultsOnce) {
  Restart();
  tDisplay display;
  // True says that the slot was written: nothing was stored, so the 16 bytes of defaults went in.
  EXPECT_TRUE(ReadSettingsWithDefaults(1, 0, display, &ReadDisplay, &WriteDisplay));
  EXPECT_EQ(StoredLength(1), 16);

  tDisplay again;
  again.Level = 99;  // a different default must not win over the stored value
  EXPECT_FALSE(ReadSettingsWithDefaults(1, 0, again, &ReadDisplay, &WriteDisplay));
  EXPECT_EQ(again.Level, 10);
  EXPECT_EQ(again.Fifth, 30);
}

// The unit's tasks start together, and one may read its settings before
// the "DataStorage" task has loaded the store: the read waits for the load
// and answers the user's record, which no default replaces.
TEST_F(SettingsIdsTest, AReadBeforeTheStoreIsLoadedWaitsForTheUsersRecord) {
  Restart();
  tDisplay user;
  user.Level = 4;
  ASSERT_EQ(SaveSettings(1, 0, user, &WriteDisplay, true), 0);
  // Emptying both objects leaves the record only on the file. Marking the task as running is what
  // makes the storage count as not loaded; without it a storage driven by hand counts as loaded
  // and the reader would not wait.
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
  MarkDataStorageTaskRunning();
  EXPECT_FALSE(DataStorageLoaded());

  std::atomic<bool> answered{false};
  tDisplay read;
  std::thread reader([&] {
    ReadSettingsWithDefaults(1, 0, read, &ReadDisplay, &WriteDisplay);
    answered = true;
  });
  SleepMilliseconds(100);
  // A reader that waits properly cannot have set the flag, however the threads are scheduled,
  // because the loaded mark comes later.
  EXPECT_FALSE(answered) << "read before the store was loaded";
  DataStorage.Start();
  MarkDataStorageLoaded();
  reader.join();
  EXPECT_EQ(read.Level, 4);
  tDisplay again;
  ReadSettingsWithDefaults(1, 0, again, &ReadDisplay, &WriteDisplay);
  EXPECT_EQ(again.Level, 4);
  DataStorage.ResetForTest();
  EXPECT_TRUE(DataStorageLoaded()) << "a storage driven by hand counts as loaded";
}

TEST_F(SettingsIdsTest, AShortSlotKeepsItsValuesAndGainsTheNewDefaults) {
  Restart();
  {
    // An older layout: level and brightness only.
    tInterfaceDataStorage storage;
    tPackedOptions old;
    old.WriteInt16(3).WriteInt16(7);
    int32_t id = 1;
    ASSERT_EQ(storage.WriteObject(id, 0, old), 0);
  }
  tDisplay display;
  // True again, because the 4-byte slot is rewritten at full length: 3 and 7 from the store, then
  // 10, 0 and 30 from the defaults.
  EXPECT_TRUE(ReadSettingsWithDefaults(1, 0, display, &ReadDisplay, &WriteDisplay));
  EXPECT_EQ(display.Level, 3);
  EXPECT_EQ(display.Brightness, 7);
  EXPECT_EQ(display.Fifth, 30);
  EXPECT_EQ(StoredLength(1), 16);
  tDisplay again;
  EXPECT_FALSE(ReadSettingsWithDefaults(1, 0, again, &ReadDisplay, &WriteDisplay));
  EXPECT_EQ(again.Brightness, 7);
}

TEST_F(SettingsIdsTest, FactoryResetDeletesAllButTheKeptIds) {
  Restart();
  tInterfaceDataStorage storage;
  for (int32_t id = 0; id < kSettingsIdCount; ++id) {
    tPackedOptions options;
    options.WriteInt16(static_cast<int16_t>(id + 1));
    int32_t key = id;
    ASSERT_EQ(storage.WriteObject(key, 0, options), 0);
  }
  DeleteSettingsForFactoryReset(storage);

  for (int32_t id = 0; id < kSettingsIdCount; ++id) {
    // Id 0 and the ids above 169 lie outside the range the reset goes through; inside 1 to 169 the
    // kept ids decide.
    const bool kept = id == 0 || id > 169 || IsKeptAtFactoryReset(id);
    EXPECT_EQ(StoredLength(id) == 2, kept) << id;
  }
  EXPECT_EQ(StoredLength(25), 2);   // last position
  EXPECT_EQ(StoredLength(102), 2);  // recent places
  // The display settings come back with their defaults.
  tDisplay display;
  display.Level = 10;
  EXPECT_TRUE(ReadSettingsWithDefaults(1, 0, display, &ReadDisplay, &WriteDisplay));
  tDisplay read;
  read.Level = read.Brightness = 0;
  EXPECT_FALSE(ReadSettingsWithDefaults(1, 0, read, &ReadDisplay, &WriteDisplay));
  EXPECT_EQ(read.Level, 10);
  EXPECT_EQ(read.Brightness, 10);
  EXPECT_EQ(read.Third, 10);
  EXPECT_EQ(read.Theme, 0);
  EXPECT_EQ(read.Fifth, 30);
}

TEST_F(SettingsIdsTest, SaveSettingsCommitsOnlyWhenAsked) {
  Restart();
  tDisplay display;
  display.Theme = 2;
  EXPECT_EQ(SaveSettings(1, 0, display, &WriteDisplay, true), 0);
  display.Theme = 3;
  EXPECT_EQ(SaveSettings(1, 1, display, &WriteDisplay, false), 0);
  Restart();  // without SaveAll: only the committed slot survives
  EXPECT_EQ(StoredLength(1), 16);
  tInterfaceDataStorage storage;
  tPackedOptions options;
  int32_t id = 1;
  EXPECT_EQ(storage.ReadObject(id, 1, options), 3);
}

TEST(PackedOptionsStreamTest, SlotsTravelWithTheirLengthAndShortOnesReadEmpty) {
  tPackedOptions slot;
  slot.WriteInt32(0x01020304).WriteUInt8(9);
  tPackedOptions written;
  WritePackedOptions(written, slot);
  std::vector<uint8_t> bytes(written.Bytes(), written.Bytes() + written.Size());
  const std::vector<uint8_t> tail = {0, 0, 0x88, 0x13};  // an empty slot, then one of 5000 bytes
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  bytes.insert(bytes.end(), 5000, 1);  // longer than a slot can be: skipped
  bytes.push_back(0xFD);               // length -3
  bytes.push_back(0xFF);
  tReadStream in(bytes.data(), static_cast<int32_t>(bytes.size()));

  tPackedOptions read;
  ReadPackedOptions(in, read);
  ASSERT_EQ(read.Size(), 5);
  int32_t value = 0;
  uint8_t last = 0;
  read.ReadInt32(value).ReadUInt8(last);
  EXPECT_EQ(value, 0x01020304);
  EXPECT_EQ(last, 9);
  EXPECT_EQ(read.ReadPastEnd, 0);
  for (int k = 0; k < 3; ++k) {
    tPackedOptions empty;
    empty.WriteUInt8(1);
    // The turns meet length 0, length 5000 (0x88 0x13 is 0x1388) and length -3 (0xFFFD), and each
    // must clear the byte already in the slot. The third gets its length only if the 5000 bytes
    // were skipped; otherwise it would read 0x0101 = 257.
    ReadPackedOptions(in, empty);
    EXPECT_EQ(empty.Capacity, 0) << k;
    EXPECT_EQ(empty.Size(), 0) << k;
  }
}

}  // namespace
