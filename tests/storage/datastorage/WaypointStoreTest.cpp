/*
 * Drives the global DataStorage through its waypoint and icon calls and checks the result codes,
 * the slot list, the memory count and, after Restart, what the store file gives back. A waypoint
 * has a fixed slot and a list position that shifts as lower slots fill or empty. Cases about the
 * file call Start first or write a file image and Restart; the others work on memory alone. Code 2
 * stands for an empty slot on a lookup and for lack of room on a write, while 3 means a slot out
 * of range or a full table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UserDataRestartSupport.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/RecordPayloads.h"
#include "storage/store/StoreImageBuilder.h"

namespace {

using WaypointStoreTest = StoreTest;

// Position and symbol are non-zero by default, so a record that a failed lookup cleared can be
// told from one it left alone.
tWaypointRecord WaypointStoreWaypoint(const char* name, int32_t y = 100, int32_t x = 200) {
  tWaypointRecord record;
  record.Name = tString(name);
  record.Position = {y, x};
  record.Symbol = 10000;
  return record;
}

// Walks the list by position and maps each slot back, so every use also checks that the two
// lookups are inverses. It returns a value, which rules out the ASSERT macros here.
std::vector<int16_t> ListedSlots() {
  std::vector<int16_t> slots;
  int16_t count = 0;
  DataStorage.GetWaypointCount(count);
  for (int32_t position = 0; position < count; ++position) {
    int16_t slot = -1;
    EXPECT_EQ(DataStorage.GetWaypointSlot(position, slot), 0);
    int16_t back = -1;
    EXPECT_EQ(DataStorage.GetWaypointNumber(slot, back), 0);
    EXPECT_EQ(back, position) << "slot " << slot;
    slots.push_back(slot);
  }
  return slots;
}

TEST_F(WaypointStoreTest, ListKeepsSlotsAscendingWithTheirPositions) {
  DataStorage.Start();
  ASSERT_EQ(DataStorage.StoreWaypoint(10, WaypointStoreWaypoint("A")), 0);
  ASSERT_EQ(DataStorage.StoreWaypoint(4, WaypointStoreWaypoint("B")), 0);
  EXPECT_EQ(ListedSlots(), (std::vector<int16_t>{4, 10}));
  int16_t position = -1;
  EXPECT_EQ(DataStorage.GetWaypointNumber(10, position), 0);
  EXPECT_EQ(position, 1);

  ASSERT_EQ(DataStorage.StoreWaypoint(12, WaypointStoreWaypoint("C")), 0);
  DataStorage.DeleteWaypoint(4);
  EXPECT_EQ(ListedSlots(), (std::vector<int16_t>{10, 12}));
  // position still holds 1 from the lookup above, so the 0 below shows that a failed lookup
  // overwrites its output.
  EXPECT_EQ(DataStorage.GetWaypointNumber(4, position), 2);
  EXPECT_EQ(position, 0);

  // The lowest free slot is taken.
  for (int16_t slot : {0, 1, 2}) ASSERT_EQ(DataStorage.StoreWaypoint(slot, WaypointStoreWaypoint("D")), 0);
  int16_t slot = -1;
  EXPECT_EQ(DataStorage.AddWaypoint(WaypointStoreWaypoint("E"), slot), 0);
  EXPECT_EQ(slot, 3);
  EXPECT_EQ(ListedSlots(), (std::vector<int16_t>{0, 1, 2, 3, 10, 12}));
}

TEST_F(WaypointStoreTest, BadSlotsAndAFullTable) {
  // Filled before the failed read, so the empty name and zeros below can only come from
  // GetWaypoint clearing the record.
  tWaypointRecord record = WaypointStoreWaypoint("Full");
  record.Comment = tString("kept");
  EXPECT_EQ(DataStorage.GetWaypoint(3000, record), 2);
  EXPECT_EQ(record.Name.Length(), 0);
  EXPECT_EQ(record.Position, tMercatorPoint());
  EXPECT_EQ(record.Symbol, 0);
  EXPECT_EQ(record.Depth, 0.0f);
  EXPECT_EQ(DataStorage.StoreWaypoint(3000, WaypointStoreWaypoint("X")), 3);
  EXPECT_EQ(DataStorage.StoreWaypoint(-1, WaypointStoreWaypoint("X")), 3);
  DataStorage.DeleteWaypoint(3000);  // nothing

  for (int32_t slot = 0; slot < 3000; ++slot)
    ASSERT_EQ(DataStorage.StoreWaypoint(slot, WaypointStoreWaypoint("W"), false), 0);
  // The preset 77 shows that a failed add writes 0. Since 0 is also a valid slot, a caller must go
  // by the result code.
  int16_t slot = 77;
  EXPECT_EQ(DataStorage.AddWaypoint(WaypointStoreWaypoint("X"), slot), 3);
  EXPECT_EQ(slot, 0);
  // Each waypoint is charged 88 plus its name length, here 1 for "W".
  EXPECT_EQ(DataStorage.MemoryUsed, 3000 * (88 + 1));
  DataStorage.DeleteAllWaypoints();
  EXPECT_EQ(DataStorage.MemoryUsed, 0);
  EXPECT_EQ(DataStorage.WaypointList.GetCount(), 0);
}

TEST_F(WaypointStoreTest, RenameChargesTheNameLengthDifference) {
  ASSERT_EQ(DataStorage.StoreWaypoint(5, WaypointStoreWaypoint("A"), false), 0);
  EXPECT_EQ(DataStorage.MemoryUsed, 89);
  ASSERT_EQ(DataStorage.StoreWaypoint(5, WaypointStoreWaypoint("ABCD"), false), 0);
  EXPECT_EQ(DataStorage.MemoryUsed, 92);
  ASSERT_EQ(DataStorage.StoreWaypoint(5, WaypointStoreWaypoint("A"), false), 0);
  // Leaves room for 2 more. Going from "A" to "ABCD" needs 3, so the rename is refused and the old
  // name stays; a new waypoint would need 89.
  DataStorage.MemoryUsed = kUserDataMemoryLimit - 2;
  EXPECT_EQ(DataStorage.StoreWaypoint(5, WaypointStoreWaypoint("ABCD"), false), 2);
  tWaypointRecord record;
  DataStorage.GetWaypoint(5, record);
  EXPECT_EQ(Utf8(record.Name), "A");
  EXPECT_EQ(DataStorage.StoreWaypoint(6, WaypointStoreWaypoint("B"), false), 2);
}

// One limit for a name, kept from the start: the list shows before a
// restart the name it shows after one, and the budget is charged for it.
TEST_F(WaypointStoreTest, ALongNameIsCutWhenStoredToWhatTheStoreFileKeeps) {
  DataStorage.Start();
  std::string accented;
  for (int i = 0; i < 100; ++i) accented += "\xC3\xA9";  // "é", two bytes
  // The limit is 128 bytes of UTF-8. In the last case "x" takes 1 byte and 63 accented letters
  // take 126, which makes 127; a 64th would end at byte 129, so it is dropped whole.
  const struct {
    std::string Name;
    std::string Kept;
  } cases[] = {{std::string(1000, 'L'), std::string(128, 'L')},
               {std::string(1900, 'M'), std::string(128, 'M')},
               {std::string(128, 'N'), std::string(128, 'N')},
               {"x" + accented, "x" + accented.substr(0, 126)}};  // never half a character
  std::vector<int16_t> slots;
  for (const auto& c : cases) {
    int16_t slot = -1;
    ASSERT_EQ(DataStorage.AddWaypoint(WaypointStoreWaypoint(c.Name.c_str()), slot), 0);
    slots.push_back(slot);
  }
  // Reads through the slots handed out at the start, so the check after Restart also proves that
  // slots survive it.
  const auto names = [&] {
    std::vector<std::string> kept;
    for (int16_t slot : slots) {
      tWaypointRecord record;
      EXPECT_EQ(DataStorage.GetWaypoint(slot, record), 0);
      kept.push_back(Utf8(record.Name));
    }
    return kept;
  };
  std::vector<std::string> expected;
  int32_t charged = 0;
  for (const auto& c : cases) {
    expected.push_back(c.Kept);
    // Charged for the kept name, not the given one: the 872 letters cut from the first case cost
    // nothing.
    charged += 88 + tString(c.Kept.c_str()).Length();
  }
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(DataStorage.MemoryUsed, charged);
  Restart();
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(DataStorage.MemoryUsed, charged);
}

TEST_F(WaypointStoreTest, NextNameFillsTheFirstGapOfThreeAndFourDigitNames) {
  struct Case {
    std::vector<const char*> names;
    const char* expected;
  };
  // A name that is no number, such as "ABC", takes none, and the order of the names does not
  // matter: "003" before "001" still gives "002".
  const Case cases[] = {
      {{}, "001"},
      {{"001", "002", "005"}, "003"},
      {{"001", "002", "004"}, "003"},
      {{"001", "ABC"}, "002"},
      {{"12", "00012", "002"}, "001"},
      {{"003", "001"}, "002"},
  };
  for (const Case& c : cases) {
    // Names left from the previous case would fill gaps in this one.
    DataStorage.ResetForTest();
    int32_t slot = 0;
    for (const char* name : c.names)
      ASSERT_EQ(DataStorage.StoreWaypoint(slot++, WaypointStoreWaypoint(name), false), 0);
    tString name;
    EXPECT_EQ(DataStorage.GetNextWaypointName(0, name), 0);
    EXPECT_EQ(Utf8(name), c.expected);
  }
  DataStorage.ResetForTest();
  // Takes 001 to 999 in slots 0 to 998. With no three-digit gap left, the next name grows to four
  // digits.
  for (int32_t n = 1; n <= 999; ++n) {
    char text[8];
    snprintf(text, sizeof text, "%03d", n);
    ASSERT_EQ(DataStorage.StoreWaypoint(n - 1, WaypointStoreWaypoint(text), false), 0);
  }
  tString name;
  DataStorage.GetNextWaypointName(0, name);
  EXPECT_EQ(Utf8(name), "1000");
}

TEST_F(WaypointStoreTest, IconsAreNeverHeld) {
  int16_t position = 9;
  EXPECT_EQ(DataStorage.AddIcon(tIconRecord{1, 2, 3}, position), 3);
  EXPECT_EQ(position, 0);
  int16_t count = -1;
  DataStorage.GetIconCount(count);
  EXPECT_EQ(count, 0);
  int32_t y = 1, x = 1, symbol = 1;
  EXPECT_EQ(DataStorage.GetIcon(0, y, x, symbol), 2);
  // The OR is zero only if all three outputs were reset from 1.
  EXPECT_EQ(y | x | symbol, 0);
  DataStorage.DeleteIcon(0);
  DataStorage.DeleteAllIcons();
  EXPECT_EQ(DataStorage.MemoryUsed, 0);
}

TEST_F(WaypointStoreTest, ANewWaypointWithoutRoomInTheStoreIsRemovedAgain) {
  DataStorage.Start();
  tStoreFull full;
  int16_t slot = -1;
  // A new waypoint that cannot be saved leaves no trace in the list or the memory count, unlike
  // the failed rewrite in the next case.
  EXPECT_EQ(DataStorage.AddWaypoint(WaypointStoreWaypoint("New"), slot), 2);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(ListedSlots(), std::vector<int16_t>{});
  EXPECT_EQ(DataStorage.MemoryUsed, 0);
}

// A rewrite that finds no room keeps the new content in memory, unsaved;
// the next save that finds room writes it, so it survives a restart.
TEST_F(WaypointStoreTest, AFailedRewriteStaysUnsavedAndTheNextSaveWritesIt) {
  DataStorage.Start();
  ASSERT_EQ(DataStorage.StoreWaypoint(7, WaypointStoreWaypoint("Old")), 0);
  {
    // The store is full only until the closing brace, so the later SaveAll finds room.
    tStoreFull full;
    // Here 2 does not mean that the change was dropped: the new name is already in memory. A
    // rename refused by the memory budget also gives 2 but keeps the old name.
    EXPECT_EQ(DataStorage.StoreWaypoint(7, WaypointStoreWaypoint("Newer")), 2);
    EXPECT_FALSE(DataStorage.Waypoints[7]->Saved);
    EXPECT_EQ(DataStorage.SaveAll(), 2);
  }
  tWaypointRecord record;
  DataStorage.GetWaypoint(7, record);
  EXPECT_EQ(Utf8(record.Name), "Newer");
  EXPECT_EQ(DataStorage.SaveAll(), 0);
  EXPECT_TRUE(DataStorage.Waypoints[7]->Saved);
  Restart();
  DataStorage.GetWaypoint(7, record);
  EXPECT_EQ(Utf8(record.Name), "Newer");
  EXPECT_EQ(DataStorage.WaypointList.GetCount(), 1);
}

// Of two records of one slot the later one is loaded and the earlier one is
// deleted, so compaction can never hand the stale copy back.
TEST_F(WaypointStoreTest, AStaleDuplicateRecordIsDeletedAtLoad) {
  StoreImageBuilder image;
  auto payload = [](const char* name) {
    tWriteStream stream;
    // Both payloads carry slot 3, which makes the two records duplicates; only the name differs.
    WriteWaypointPayload(stream, 3, WaypointStoreWaypoint(name));
    return std::vector<uint8_t>(stream.Data, stream.Data + stream.WritePos);
  };
  image.Put(0, StoreImageBuilder::Record(0, payload("Stale")));
  image.Put(0x100, StoreImageBuilder::Record(0, payload("Fresh")));
  ASSERT_TRUE(image.WriteTo(Path));
  Restart();
  tWaypointRecord record;
  ASSERT_EQ(DataStorage.GetWaypoint(3, record), 0);
  EXPECT_EQ(Utf8(record.Name), "Fresh");
  // The offset shows which of the two records the waypoint is now tied to.
  EXPECT_EQ(DataStorage.Waypoints[3]->RecordOffset, 0x100);
  const std::vector<uint8_t> file = StoreImageBuilder::ReadFrom(Path);
  EXPECT_EQ(file[0], 0) << "the stale copy is deleted";
  // Only one copy is charged: 88 plus 5 for "Fresh".
  EXPECT_EQ(DataStorage.MemoryUsed, 88 + 5);
}

// Without room the store's garbage is collected once and the write tried
// again: here two thirds of the file are deleted records.
TEST_F(WaypointStoreTest, AFullStoreIsCollectedBeforeTheSecondTry) {
  StoreImageBuilder image;
  // One live record ahead of the garbage, to show that collecting keeps what is still in use.
  image.PutSettings(0, 1, 0, {1});
  image.Fill(0x100, 0x430000 - 0x100, 0x00);
  ASSERT_TRUE(image.WriteTo(Path));
  Restart();
  // Loading must not have collected the garbage already, or the check after the add would prove
  // nothing.
  ASSERT_LT(PersistantStore.Remaining, 0x200000);
  ASSERT_EQ(PersistantStore.StartDataAdd, 0);
  int16_t slot = -1;
  EXPECT_EQ(DataStorage.AddWaypoint(WaypointStoreWaypoint("After"), slot), 0);
  // The start of the data has moved from 0, the sign that the add set off a collection.
  EXPECT_GT(PersistantStore.StartDataAdd, 0);
  EXPECT_EQ(DataStorage.SettingsObjects[1]->Slots[0].RecordOffset >= 0, true);
  Restart();
  tWaypointRecord record;
  EXPECT_EQ(DataStorage.GetWaypoint(slot, record), 0);
  EXPECT_EQ(Utf8(record.Name), "After");
  int16_t count = 0;
  DataStorage.GetObjectCount(count);
  EXPECT_EQ(count, 1);
}

}  // namespace
