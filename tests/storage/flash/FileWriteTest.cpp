/*
 * Writes files through tFileWrite and checks which blocks reach the device, what the finished file
 * holds and what survives a failed or interrupted save. The stream collects bytes in a buffer and
 * sends them out as 8192-byte blocks; Close writes the remainder, hands over the exact size and
 * releases the file's busy mark. The first group of tests records each write on an in-memory
 * device. The second works on a real card folder, where a rewrite must leave the old file in place
 * until Close has succeeded.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "kernel/String.h"
#include "platform/HostFileIo.h"
#include "storage/flash/Device.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FileReadTestFixture.h"
#include "storage/flash/FileWrite.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "storage/flash/MemoryDevice.h"

namespace {

constexpr int32_t kMemoryDevice = 4;

// The fifth device slot holds an in-memory device, so that every block write
// and the final size can be watched.
class FileWriteMemoryTest : public ::testing::Test {
protected:
  // Only the cache and the one slot are set up, and Start is not called. The count of 5 brings
  // slot 4 into the range of devices in use.
  void SetUp() override {
    tFlashStore& store = GetFlashStore();
    store.Cache.Initialize();
    store.Devices[kMemoryDevice] = tRef<tDevice>(&device_);
    store.DeviceCount = kMemoryDevice + 1;
  }
  // The slot refers to a member of this fixture, so it must be cleared before the fixture and its
  // device are destroyed; the store lives on.
  void TearDown() override { GetFlashStore().Devices[kMemoryDevice] = nullptr; }
  // Offsets of the units written, grouped as the 8192-byte blocks they form.
  std::vector<int32_t> BlockOffsets() const {
    // A block goes out as 16 units of 512 bytes, and only its first unit has an offset divisible
    // by 8192. Units at 0, 512, ... 15872 therefore give the blocks 0 and 8192.
    std::vector<int32_t> blocks;
    for (const auto& [file, offset] : device_.UnitWrites) {
      if (offset % 8192 == 0) blocks.push_back(offset);
    }
    return blocks;
  }
  tMemoryDevice device_{kMemoryDevice};
};

TEST_F(FileWriteMemoryTest, BytesCollectInWholeBlocksAndTheExactSizeIsPassedOn) {
  tFileWrite stream;
  int32_t index = -1;
  ASSERT_EQ(stream.Open(kMemoryDevice, tString("x.bin"), 0, 0, 0, 0, &index), 0);
  EXPECT_EQ(stream.State, tFileWrite::kStateOpen);
  EXPECT_TRUE(GetFlashStore().IsFileBusy(stream.FileId));
  // 8200 is one block plus 8 bytes, the most the stream holds before it has to send a block.
  const std::string bytes = tFlashTestFolder::Pattern(8200);
  for (char c : bytes) stream.WriteChar(c);
  EXPECT_TRUE(device_.UnitWrites.empty()) << "8200 bytes still fit the buffer";
  EXPECT_EQ(stream.Close(), tFileWrite::kStateClosed);
  EXPECT_EQ(BlockOffsets(), (std::vector<int32_t>{0, 8192}));
  // Both blocks are written in full, 2 * 16 units, though the second carries only 8 bytes of data.
  // The size given at the close is what marks the real end, and the padding after it is zero.
  EXPECT_EQ(device_.UnitWrites.size(), 32u);
  ASSERT_EQ(device_.Closes.size(), 1u);
  EXPECT_EQ(device_.Closes[0].second, 8200);
  EXPECT_EQ(device_.Files[index].Bytes.substr(0, 8200), bytes);
  EXPECT_EQ(device_.Files[index].Bytes[8200], 0);
  EXPECT_FALSE(GetFlashStore().IsFileBusy(stream.FileId));
}

TEST_F(FileWriteMemoryTest, TenBytesMakeOneBlock) {
  tFileWrite stream;
  int32_t index = -1;
  ASSERT_EQ(stream.Open(kMemoryDevice, tString("x.bin"), 0, 0, 0, 0, &index), 0);
  for (int i = 0; i < 10; ++i) stream.WriteUInt8(static_cast<uint8_t>(i + 1));
  stream.Close();
  EXPECT_EQ(BlockOffsets(), std::vector<int32_t>{0});
  EXPECT_EQ(device_.Closes.at(0).second, 10);
  EXPECT_EQ(device_.Files[index].Bytes[9], 10);
}

TEST_F(FileWriteMemoryTest, AValueAcrossTheBlockEdgeStartsTheNextBlock) {
  tFileWrite stream;
  int32_t index = -1;
  ASSERT_EQ(stream.Open(kMemoryDevice, tString("x.bin"), 0, 0, 0, 0, &index), 0);
  for (int i = 0; i < 8190; ++i) stream.WriteUInt8(0x11);
  stream.WriteUInt32(0xA1B2C3D4);  // bytes 8190..8193
  stream.WriteDouble(1.5);         // 8194..8201: passes block + 8, so block 0 goes out
  EXPECT_EQ(BlockOffsets(), std::vector<int32_t>{0});
  // 8190 + 4 + 8 = 8202 bytes were written; with block 0 gone, 8202 - 8192 = 10 remain at the
  // front of the buffer.
  EXPECT_EQ(stream.WritePos, 10);
  stream.Close();
  const std::string& bytes = device_.Files[index].Bytes;
  // The value is stored low byte first: D4 at 8190, C3 at 8191, then B2 at 8192 as the first byte
  // of the next block.
  EXPECT_EQ(static_cast<uint8_t>(bytes[8191]), 0xC3);
  EXPECT_EQ(static_cast<uint8_t>(bytes[8192]), 0xB2);
  EXPECT_EQ(device_.Closes.at(0).second, 8202);
}

TEST_F(FileWriteMemoryTest, AppendingReadsBackThePartialBlock) {
  const std::string original = tFlashTestFolder::Pattern(9000, 5);
  const int32_t index = device_.AddFile(original);
  // The file was put on the device directly, so the store has to be told of it before its id can
  // be opened.
  GetFlashStore().RegisterDeviceFiles(kMemoryDevice);
  const int32_t id = device_.GetFileTag(index);
  tFileWrite stream;
  ASSERT_TRUE(stream.OpenForAppend(id));
  // 9000 = 8192 + 808: the stream resumes inside the second block, whose first 808 bytes it must
  // load, because the block is later written again as a whole.
  EXPECT_EQ(stream.WritePos, 808);
  EXPECT_EQ(stream.FileOffset, 8192);
  EXPECT_TRUE(GetFlashStore().IsFileBusy(id));
  tFileWrite second;
  EXPECT_FALSE(second.OpenForAppend(id)) << "one writer per file";
  stream.WriteUInt8(0x5A);
  stream.Close();
  // Block 0 is not touched by the append; only the block with the new byte goes out.
  EXPECT_EQ(BlockOffsets(), std::vector<int32_t>{8192});
  EXPECT_EQ(device_.Closes.at(0).second, 9001);
  EXPECT_EQ(device_.Files[index].Bytes.substr(0, 9000), original);
  EXPECT_EQ(device_.Files[index].Bytes[9000], 0x5A);
  EXPECT_FALSE(second.OpenForAppend(9999));
}

TEST_F(FileWriteMemoryTest, ARejectedBlockFailsTheStreamAndDropsLaterWrites) {
  tFileWrite stream;
  int32_t index = -1;
  ASSERT_EQ(stream.Open(kMemoryDevice, tString("x.bin"), 0, 0, 0, 0, &index), 0);
  device_.RejectWrites = true;
  // 9000 bytes exceed the 8200 the buffer takes, so one block is sent, and rejected, within this
  // loop.
  for (int i = 0; i < 9000; ++i) stream.WriteUInt8(1);
  EXPECT_EQ(stream.State, tFileWrite::kStateFailed);
  // Far more than the buffer could hold: a failed stream has to drop these bytes and not store
  // them.
  for (int i = 0; i < 100000; ++i) stream.WriteUInt8(2);
  EXPECT_EQ(stream.Close(), tFileWrite::kStateFailed);
  // Even a failed stream closes its file on the device, once, and gives up the busy mark;
  // otherwise the file would stay locked.
  EXPECT_EQ(device_.Closes.size(), 1u);
  EXPECT_FALSE(GetFlashStore().IsFileBusy(stream.FileId));

  // A rejection of the last block shows in the state Close leaves.
  tFileWrite last;
  device_.RejectWrites = false;
  ASSERT_EQ(last.Open(kMemoryDevice, tString("y.bin"), 0, 0, 0, 0, &index), 0);
  // One byte stays in the buffer, so the rejection set next can only strike the write made by
  // Close.
  last.WriteUInt8(1);
  device_.RejectWrites = true;
  EXPECT_EQ(last.Close(), tFileWrite::kStateFailed);
}

TEST_F(FileWriteMemoryTest, AClosedStreamTakesWritesQuietly) {
  tFileWrite stream;
  // This stream was never opened. The writes must neither change its state nor reach a device.
  for (int i = 0; i < 100; ++i) stream.WriteUInt32(7);
  EXPECT_EQ(stream.State, tFileWrite::kStateClosed);
  EXPECT_TRUE(device_.UnitWrites.empty());
  uint8_t end = 0;
  EXPECT_FALSE(stream.Refill(&end));
  EXPECT_EQ(end, 1);
}

class FileWriteCardTest : public tDeviceFoldersTest {
protected:
  // Counts the store's records for the card, so that a record left over from a replaced file, or a
  // duplicate, shows up.
  int32_t CardRecords() {
    int32_t n = 0;
    for (const auto& record : GetFlashStore().Files) n += record.DeviceIndex == 3 ? 1 : 0;
    return n;
  }
};

TEST_F(FileWriteCardTest, AFileOnTheCardHoldsExactlyTheBytesWritten) {
  GetFlashStore().Start();
  // The sizes cover an empty file, part of a block, exactly one block, the full buffer of 8192 +
  // 8, and 20000 bytes, which send blocks while writing and leave 20000 - 16384 = 3616 for the
  // last one.
  for (size_t size : {size_t{0}, size_t{10}, size_t{8192}, size_t{8200}, size_t{20000}}) {
    const std::string name = "f" + std::to_string(size) + ".usr";
    const std::string bytes = tFlashTestFolder::Pattern(size, static_cast<int>(size));
    tFileWrite stream;
    int32_t index = -1;
    ASSERT_EQ(stream.Open(3, tString(name.c_str()), 0, 0, 3, 0, &index), 0);
    for (char c : bytes) stream.WriteChar(c);
    EXPECT_EQ(stream.Close(), tFileWrite::kStateClosed);
    EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + name), bytes) << size;

    tFileRead back;
    ASSERT_TRUE(back.Open(stream.FileId, true));
    EXPECT_EQ(back.FileSize, static_cast<int32_t>(size));
  }
  tFileWrite readOnly;
  int32_t index = -1;
  // Open returns 0 on success. Device 0 refuses the new file with 4, and a name that leads out of
  // the card folder is refused with 5; the stream stays closed after both.
  EXPECT_EQ(readOnly.Open(0, tString("x.usr"), 0, 0, 0, 0, &index), 4);
  EXPECT_EQ(readOnly.Open(3, tString("../x.usr"), 0, 0, 0, 0, &index), 5);
  EXPECT_EQ(readOnly.State, tFileWrite::kStateClosed);
}

TEST_F(FileWriteCardTest, RewritingByNameKeepsTheOldFileUntilTheNewOneIsComplete) {
  tFlashTestFolder::WriteFile(card_ + "Data.usr", std::string(20000, 'o'));
  GetFlashStore().Start();
  int32_t oldId = -1;
  ASSERT_TRUE(tFileRead::FindFileIdByName(3, tString("Data.usr"), &oldId));

  tFileWrite stream;
  ASSERT_TRUE(stream.OpenByName(3, tString("Data.usr"), 0, 0, 3, false));
  // 9000 characters are more than the buffer takes, so new data has already left the stream when
  // the old file is checked.
  for (int i = 0; i < 9000; ++i) stream.WriteChar('n');
  // A crash now would leave the old file whole, and until the new one
  // replaces it the old file is there under its id; it cannot be erased
  // while the rewrite is under way.
  EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + "Data.usr"), std::string(20000, 'o'));
  EXPECT_TRUE(GetFlashStore().FindFileById(oldId, nullptr, nullptr));
  EXPECT_EQ(GetFlashStore().EraseFileNow(oldId), kDeviceBusy);
  EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + "Data.usr"), std::string(20000, 'o'));
  EXPECT_EQ(stream.Close(), tFileWrite::kStateClosed);
  EXPECT_FALSE(GetFlashStore().FindFileById(oldId, nullptr, nullptr)) << "the old id is retired";
  EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + "Data.usr"), std::string(9000, 'n'));
  // No working file may remain beside the finished one, and the store must hold one record for it,
  // not one for each version.
  EXPECT_EQ(tFlashTestFolder::Names(card_), std::vector<std::string>{"Data.usr"});
  EXPECT_EQ(CardRecords(), 1);

  tFileRead back;
  ASSERT_TRUE(back.OpenByName(3, tString("data.USR"), true));
  EXPECT_EQ(back.FileSize, 9000);
}

TEST_F(FileWriteCardTest, AFailedRewriteLeavesTheOldFileAndItsId) {
  tFlashTestFolder::WriteFile(card_ + "Data.usr", "old content");
  GetFlashStore().Start();
  int32_t oldId = -1;
  ASSERT_TRUE(tFileRead::FindFileIdByName(3, tString("Data.usr"), &oldId));
  tFileWrite stream;
  ASSERT_TRUE(stream.OpenByName(3, tString("Data.usr"), 0, 0, 3, false));
  // 100 bytes fit the buffer, so nothing is written until Close, when the hook is already in
  // place.
  for (int i = 0; i < 100; ++i) stream.WriteChar('n');
  // The card refuses every write from now on (a full or failing medium).
  SetHostTransferHook(
      [](eHostTransfer kind, int32_t, uint8_t*, int64_t, int64_t) { return kind != eHostTransfer::Write; });
  EXPECT_EQ(stream.Close(), tFileWrite::kStateFailed);
  // The hook is not tied to this test, so it has to be removed before other files are written.
  SetHostTransferHook(nullptr);
  EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + "Data.usr"), "old content");
  EXPECT_TRUE(GetFlashStore().FindFileById(oldId, nullptr, nullptr)) << "the old file keeps its id";
  EXPECT_EQ(tFlashTestFolder::Names(card_), std::vector<std::string>{"Data.usr"});
  tFileRead back;
  ASSERT_TRUE(back.Open(oldId, true));
  EXPECT_EQ(back.FileSize, 11);
}

TEST_F(FileWriteCardTest, AppendingToACardFileContinuesIt) {
  tFlashTestFolder::WriteFile(card_ + "trip.txt", std::string(9000, 'a'));
  GetFlashStore().Start();
  tFileWrite stream;
  ASSERT_TRUE(stream.OpenByName(3, tString("trip.txt"), 0, 0, 4, true));
  EXPECT_EQ(stream.FileOffset, 8192);
  for (int i = 0; i < 100; ++i) stream.WriteChar('b');
  // The appended bytes are not visible in the card's file before Close, so an append is as safe
  // from interruption as a rewrite.
  EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + "trip.txt"), std::string(9000, 'a'));
  EXPECT_EQ(stream.Close(), tFileWrite::kStateClosed);
  EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + "trip.txt"), std::string(9000, 'a') + std::string(100, 'b'));
  // Reopen goes on at the end of the file just closed: 9000 + 100 + 1 = 9101 bytes.
  EXPECT_TRUE(stream.Reopen());
  stream.WriteChar('c');
  stream.Close();
  EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + "trip.txt").size(), 9101u);
  EXPECT_EQ(tFlashTestFolder::Names(card_), std::vector<std::string>{"trip.txt"});
}

TEST_F(FileWriteCardTest, AStreamTheCardWasPulledFromFailsAndLeavesTheOldFile) {
  tFlashTestFolder::WriteFile(card_ + "keep.usr", "old");
  GetFlashStore().Start();
  tFileWrite stream;
  ASSERT_TRUE(stream.OpenByName(3, tString("keep.usr"), 0, 0, 3, false));
  stream.WriteChar('n');
  // Renaming the folder stands for pulling the card: its path is gone while its content can still
  // be inspected. The store notices at the next PingDevices.
  std::filesystem::rename(card_, folder_.Root + "/pulled");
  GetFlashStore().PingDevices();
  EXPECT_FALSE(GetFlashStore().Devices[3]->IsReady());
  EXPECT_EQ(stream.Close(), tFileWrite::kStateFailed);
  EXPECT_EQ(tFlashTestFolder::ReadFile(folder_.Root + "/pulled/keep.usr"), "old");
  // Back in the slot, the card lists its file and the unfinished write's
  // remains are cleared away.
  std::filesystem::rename(folder_.Root + "/pulled", card_);
  GetFlashStore().PingDevices();
  EXPECT_TRUE(GetFlashStore().Devices[3]->IsReady());
  EXPECT_EQ(tFlashTestFolder::Names(card_), std::vector<std::string>{"keep.usr"});
  EXPECT_EQ(CardRecords(), 1);
}

TEST_F(FileWriteCardTest, ACrashWhileWritingLeavesTheOldFile) {
  tFlashTestFolder::WriteFile(card_ + "Data.usr", "old content");
  // The child works on its own copy of the process, so the store it starts leaves the parent's
  // store unstarted; the two share only the files on disk.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The process dies in the middle of a save: blocks are out, no close.
    GetFlashStore().Start();
    tFileWrite stream;
    // Exit code 2 separates a failed open from the planned end with 0. _exit runs no destructors,
    // so the stream gets no chance to close the file.
    if (!stream.OpenByName(3, tString("Data.usr"), 0, 0, 3, false)) ::_exit(2);
    for (int i = 0; i < 20000; ++i) stream.WriteChar('n');
    ::_exit(0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + "Data.usr"), "old content");
  // The next start lists the file as it was and clears the remains.
  GetFlashStore().Start();
  EXPECT_EQ(CardRecords(), 1);
  EXPECT_EQ(tFlashTestFolder::Names(card_), std::vector<std::string>{"Data.usr"});
}

}  // namespace
