/*
 * Exercises a three-level tree of modes, entries and windows, together with the current mode, the
 * current entry and the focused window. Setting an entry or adding a window creates the missing
 * levels above it, modes and entries stay sorted by id, and windows sit in the order the calls
 * leave them. Mode ids end at 14, entry ids at 29, and an entry holds 30 windows. The later tests
 * load a hand-built mode list and follow entries through saving, a full store and a restart.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UserDataRestartSupport.h"
#include "kernel/Rect.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/values/DataIdent.h"

namespace {

using ModeTreeTest = StoreTest;

// Adds a window whose id goes into the second half of its identifier, where WindowId finds it
// again, so that a test can tell which window sits at an index. The status is handed out only on
// request.
int16_t AddWindow(int32_t mode, int32_t entry, int32_t id, int32_t* result = nullptr) {
  int16_t index = -1;
  const int32_t r = DataStorage.AddModeEntryWindow(mode, entry, tInt32Pair{1, id}, tShortPair{int16_t(id), 2},
                                                   tShortPair{3, 4}, tDeviceDataIdent(5, 1, false), index);
  if (result) *result = r;
  return index;
}

int32_t WindowId(int32_t mode, int32_t entry, int32_t n) {
  tInt32Pair id;
  tShortPair first, second;
  tDeviceDataIdent data;
  EXPECT_EQ(DataStorage.GetModeEntryWindow(mode, entry, n, id, first, second, data), 0);
  return id.Second;
}

TEST_F(ModeTreeTest, AnEntryOfAnEmptyTreeCreatesItsMode) {
  int32_t mode = 9;
  EXPECT_EQ(DataStorage.GetCurrentMode(mode), 2);
  EXPECT_EQ(mode, 0);
  ASSERT_EQ(DataStorage.SetModeEntry(3, 7, Text("Chart"), 2, 1, 0, 0), 0);
  // One mode and one entry cost 388 together, and the five letters of the name add 5.
  EXPECT_EQ(DataStorage.MemoryUsed, 88 + 300 + 5);
  int16_t count = 0;
  DataStorage.GetModeListCount(count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(DataStorage.GetModeListEntry(0, mode), 0);
  EXPECT_EQ(mode, 3);
  int32_t entry = -1;
  EXPECT_EQ(DataStorage.GetModeEntryId(3, 0, entry), 0);
  EXPECT_EQ(entry, 7);
  // 15 and 30 are the first ids out of range: a bad mode returns 3, a bad entry 4.
  EXPECT_EQ(DataStorage.SetModeEntry(15, 0, Text(""), 0, 0, 0, 0), 3);
  EXPECT_EQ(DataStorage.SetModeEntry(0, 30, Text(""), 0, 0, 0, 0), 4);
  EXPECT_EQ(DataStorage.SetMode(15, Text(""), 0, 0, 0), 3);
}

TEST_F(ModeTreeTest, EntriesAndModesKeepAscendingOrderWithPositions) {
  // Added out of order on purpose: 5, 2, 9 must be listed as 2, 5, 9, and the modes 1, 4, 0 as 0,
  // 1, 4.
  for (int32_t e : {5, 2, 9}) ASSERT_EQ(DataStorage.SetModeEntry(1, e, Text("e"), 0, 0, 0, 0), 0);
  for (int32_t m : {4, 0}) ASSERT_EQ(DataStorage.SetModeEntry(m, 0, Text("e"), 0, 0, 0, 0), 0);
  for (int32_t position = 0; position < 3; ++position) {
    int32_t entry = -1;
    EXPECT_EQ(DataStorage.GetModeEntryId(1, position, entry), 0);
    EXPECT_EQ(entry, (std::vector<int32_t>{2, 5, 9})[position]);
    int16_t back = -1;
    EXPECT_EQ(DataStorage.GetModeEntryPosition(1, entry, back), 0);
    EXPECT_EQ(back, position);
  }
  int16_t position = -1;
  EXPECT_EQ(DataStorage.GetModeListPosition(4, position), 0);
  EXPECT_EQ(position, 2);
  // Positions close up after a removal: entry 9 moves from position 2 to 1, and so does mode 4
  // once mode 0 is gone.
  DataStorage.DeleteModeEntry(1, 2);
  EXPECT_EQ(DataStorage.GetModeEntryPosition(1, 9, position), 0);
  EXPECT_EQ(position, 1);
  DataStorage.DeleteMode(0);
  EXPECT_EQ(DataStorage.GetModeListPosition(4, position), 0);
  EXPECT_EQ(position, 1);
  DataStorage.ClearModeTree();
  EXPECT_EQ(DataStorage.MemoryUsed, 0);
  EXPECT_EQ(DataStorage.ModeListCount, 0);
}

TEST_F(ModeTreeTest, WindowsAppendUpToThirtyAndDeleteByMovingTheLast) {
  EXPECT_EQ(AddWindow(3, 7, 100), 0);
  EXPECT_EQ(DataStorage.MemoryUsed, 88 + 300 + 56);
  EXPECT_EQ(AddWindow(3, 7, 101), 1);
  EXPECT_EQ(AddWindow(3, 7, 102), 2);
  // The last window fills the gap, so 100, 101, 102 becomes 102, 101. An index kept from before a
  // delete may therefore name another window.
  DataStorage.DeleteModeEntryWindow(3, 7, 0);
  EXPECT_EQ(WindowId(3, 7, 0), 102);
  EXPECT_EQ(WindowId(3, 7, 1), 101);
  // Two windows are left, and 28 more fill the entry to 30.
  for (int32_t i = 2; i < 30; ++i) AddWindow(3, 7, i);
  int32_t result = 0;
  // A refused call hands back index 0, the same as for a first window, so the status has to be
  // checked as well.
  EXPECT_EQ(AddWindow(3, 7, 31, &result), 0);
  EXPECT_EQ(result, 5);

  // The sevens show that a failed read resets its outputs instead of leaving them as they were.
  tInt32Pair id{7, 7};
  tShortPair first{7, 7}, second{7, 7};
  tDeviceDataIdent data;
  EXPECT_EQ(DataStorage.GetModeEntryWindow(3, 7, 30, id, first, second, data), 2);
  EXPECT_EQ(id.First | id.Second | first.first | second.second, 0);
  EXPECT_EQ(data.Data.DataType, 163);
  EXPECT_NE(data.Data.Flags & kDataAnySource, 0);

  // A window keeps its data source.
  tDeviceDataIdent source(42, 3, false);
  // Device name and instance are set so that the comparison covers the whole source, not just the
  // data type.
  source.Device.Name = {0x12345678u, 0x9ABCDEF0u};
  source.Data.Instance = 2;
  int16_t index = -1;
  ASSERT_EQ(DataStorage.AddModeEntryWindow(2, 0, tInt32Pair{9, 8}, tShortPair{10, 20}, tShortPair{30, 40},
                                           source, index),
            0);
  ASSERT_EQ(DataStorage.GetModeEntryWindow(2, 0, 0, id, first, second, data), 0);
  EXPECT_EQ(id.First, 9);
  EXPECT_EQ(second, (tShortPair{30, 40}));
  EXPECT_EQ(data.Data.DataType, 42);
  EXPECT_EQ(data.Data.Instance, 2);
  EXPECT_EQ(data.Device.Name, source.Device.Name);
}

TEST_F(ModeTreeTest, FlagSettersRewriteTheEntry) {
  ASSERT_EQ(DataStorage.SetModeEntry(0, 1, Text("e"), 4, 0, 0, 0), 0);
  EXPECT_EQ(DataStorage.SetModeEntryFlag2(0, 1, 1), 0);
  uint8_t flag = 0;
  DataStorage.GetModeEntryFlag1(0, 1, flag);
  EXPECT_EQ(flag, 1) << "a changed flag 2 is copied to flag 1";
  // Flag 1 is put back to 0 so that a second copy from flag 2 would be visible.
  DataStorage.SetModeEntryFlag1(0, 1, 0);
  EXPECT_EQ(DataStorage.SetModeEntryFlag2(0, 1, 1), 0);
  DataStorage.GetModeEntryFlag1(0, 1, flag);
  EXPECT_EQ(flag, 0) << "an unchanged flag 2 leaves flag 1";
  EXPECT_EQ(DataStorage.SetModeEntryFlag3(0, 1, 6), 0);
  DataStorage.GetModeEntryFlag3(0, 1, flag);
  EXPECT_EQ(flag, 6);
  // A missing entry is reported, not answered with its index.
  EXPECT_EQ(DataStorage.SetModeEntryFlag1(0, 0, 1), 2);
}

TEST_F(ModeTreeTest, CheckClearsFocusPastTheWindowsAndMissingCurrents) {
  AddWindow(1, 0, 1);
  AddWindow(1, 0, 2);
  // Two windows allow a focus of 0 or 1, so 4 points past them.
  DataStorage.SetModeEntryFocus(1, 0, 4);
  DataStorage.SetModeEntry(1, 3, Text(""), 0, 0, 0, 0);
  DataStorage.SetModeEntryFocus(1, 3, 0);
  // Neither entry 5 nor mode 6 exists; after the check both getters must answer 2, as they do when
  // nothing is current.
  DataStorage.SetModeCurrentEntry(1, 5);
  DataStorage.SetCurrentMode(6);
  DataStorage.CheckModeTree();
  int16_t focus = 9;
  EXPECT_EQ(DataStorage.GetModeEntryFocus(1, 0, focus), 2);
  EXPECT_EQ(DataStorage.GetModeEntryFocus(1, 3, focus), 2) << "a focus of 0 without windows";
  int32_t value = 9;
  EXPECT_EQ(DataStorage.GetModeCurrentEntry(1, value), 2);
  EXPECT_EQ(DataStorage.GetCurrentMode(value), 2);
}

// A mode-list payload of one mode with the given number of entries behind
// a first mode with one entry.
std::vector<uint8_t> ModeListPayload(int16_t entries) {
  // The layout is a mode count and the current mode, then for each mode its id, its entry count
  // and one more value, followed by a pair of numbers per entry.
  tWriteStream s;
  s.WriteInt16(2).WriteInt16(1);
  s.WriteInt16(1).WriteInt16(1).WriteInt16(0).WriteInt16(0).WriteInt16(0);
  s.WriteInt16(4).WriteInt16(entries).WriteInt16(0);
  // The remainder keeps ids within 0 to 29: with 31 entries the last id is 30 % 30 = 0, so no id
  // is out of range when the count is refused.
  for (int16_t e = 0; e < entries; ++e) s.WriteInt16(e % 30).WriteInt16(0);
  return std::vector<uint8_t>(s.Data, s.Data + s.WritePos);
}

// The loader takes every entry count the tree allows (30), not only 28.
TEST_F(ModeTreeTest, TheModeListLoaderTakesThirtyEntries) {
  for (int16_t entries : {29, 30}) {
    // Without the reset, the second pass would load on top of the modes from the first.
    DataStorage.ResetForTest();
    const std::vector<uint8_t> payload = ModeListPayload(entries);
    tReadStream stream(payload.data(), static_cast<int32_t>(payload.size()));
    EXPECT_TRUE(DataStorage.LoadModeList(stream)) << entries;
    int16_t count = 0;
    DataStorage.GetModeEntryCount(4, count);
    EXPECT_EQ(count, entries);
  }
  DataStorage.ResetForTest();
  const std::vector<uint8_t> payload = ModeListPayload(31);
  tReadStream stream(payload.data(), static_cast<int32_t>(payload.size()));
  // The load stops at the second mode, but mode 1 and its place as current mode are already taken
  // over.
  EXPECT_FALSE(DataStorage.LoadModeList(stream));
  int16_t count = 0;
  DataStorage.GetModeListCount(count);
  EXPECT_EQ(count, 1) << "the modes before the bad one stay";
  int32_t mode = 0;
  EXPECT_EQ(DataStorage.GetCurrentMode(mode), 0);
  EXPECT_EQ(mode, 1);
}

TEST_F(ModeTreeTest, SavingWritesUnsavedEntriesAndAFailedModeWriteIsRetried) {
  DataStorage.Start();
  ASSERT_EQ(DataStorage.SetModeEntry(0, 0, Text("e"), 0, 0, 0, 0), 0);
  EXPECT_EQ(DataStorage.SaveModeEntry(0, 0), 0);
  // An offset of -1 stands for an entry without a record.
  const int32_t offset = DataStorage.Modes[0]->Entries[0]->RecordOffset;
  EXPECT_NE(offset, -1);
  EXPECT_EQ(DataStorage.SaveModeEntry(0, 0), 0);
  EXPECT_EQ(DataStorage.Modes[0]->Entries[0]->RecordOffset, offset) << "a saved entry is not written again";
  EXPECT_EQ(DataStorage.SaveModeEntry(0, 1), 3);
  {
    tStoreFull full;
    // SetMode writes at once and reports the failed write with 2, yet the new name stays in memory
    // for SaveAll to write later.
    EXPECT_EQ(DataStorage.SetMode(0, Text("Main"), 1, 0, 0), 2);
    // The added window makes the stored entry unsaved again, which gives the next save something
    // to fail on.
    AddWindow(0, 0, 1);
    EXPECT_EQ(DataStorage.SaveModeEntry(0, 0), 2);
    EXPECT_FALSE(DataStorage.Modes[0]->Entries[0]->Saved);
    EXPECT_EQ(DataStorage.SaveAll(), 2);
  }
  EXPECT_EQ(DataStorage.SaveAll(), 0);
  // What is read from here on comes from the stored records.
  Restart();
  tString name;
  int16_t value = 0;
  uint8_t a = 0, b = 0;
  EXPECT_EQ(DataStorage.GetMode(0, name, value, a, b), 0);
  EXPECT_EQ(Utf8(name), "Main");
  int16_t windows = 0;
  DataStorage.GetModeEntryWindowCount(0, 0, windows);
  EXPECT_EQ(windows, 1);
}

}  // namespace
