/*
 * Reads files of known content through tFileRead and checks what arrives at block edges, past the
 * end and after the file changed on disk. A stream on a card file loads blocks of up to 512 bytes
 * on demand: BufferOffset is the block's place in the file, ReadPos the place inside the block and
 * Capacity the bytes it holds. Reads past the end deliver zeros instead of failing. Most streams
 * are opened by an id looked up in the started store; one test reads a plain host handle instead.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <string>

#include "kernel/HostFile.h"
#include "kernel/String.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FileReadTestFixture.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"

namespace {

class FileReadTest : public tDeviceFoldersTest {
protected:
  // Writes the file on the card and mounts the devices.
  int32_t Mount(const std::string& name, const std::string& bytes) {
    // The file must be written before Start, which lists what the folders hold at that moment; a
    // later file would have no id to find.
    tFlashTestFolder::WriteFile(card_ + name, bytes);
    GetFlashStore().Start();
    int32_t id = -1;
    EXPECT_TRUE(tFileRead::FindFileIdByName(3, tString(name.c_str()), &id));
    return id;
  }
};

TEST_F(FileReadTest, SequentialReadsRefillBlockByBlockThenZeros) {
  const std::string bytes = tFlashTestFolder::Pattern(1000);
  tFileRead stream;
  ASSERT_TRUE(stream.Open(Mount("log.sl2", bytes), true));
  EXPECT_EQ(stream.FileSize, 1000);
  EXPECT_EQ(stream.Capacity, 0) << "nothing is read before the first read";
  EXPECT_EQ(stream.GetDeviceKind(), 3);

  std::string got;
  for (int i = 0; i < 250; ++i) {
    uint32_t value = 0;
    stream.ReadUInt32(value);
    // Values are little-endian, so pushing the low byte first rebuilds the byte order of the file.
    for (int k = 0; k < 4; ++k) got.push_back(static_cast<char>(value >> (8 * k)));
    if (i == 0) {
      EXPECT_EQ(stream.Capacity, 512);
    }
    // The first 128 reads of 4 bytes used up block 0, so this one loads the block at 512, which
    // has 1000 - 512 = 488 bytes.
    if (i == 128) {
      EXPECT_EQ(stream.BufferOffset, 512);
      EXPECT_EQ(stream.Capacity, 488) << "cut at the file size";
    }
  }
  EXPECT_EQ(got, bytes);
  EXPECT_FALSE(stream.AtEnd()) << "the last byte was delivered, the end not yet reached";
  uint32_t past = 0xFFFFFFFF;
  stream.ReadUInt32(past);
  EXPECT_EQ(past, 0u);
  // AtEnd does not turn true at the size itself, so the loop reads another 800 bytes of zeros
  // before checking it.
  for (int i = 0; i < 200; ++i) stream.ReadUInt32(past);
  EXPECT_EQ(past, 0u);
  EXPECT_TRUE(stream.AtEnd());
}

TEST_F(FileReadTest, SeekLandsInTheBlockThatHoldsTheOffset) {
  const std::string bytes = tFlashTestFolder::Pattern(1000);
  tFileRead stream;
  ASSERT_TRUE(stream.Open(Mount("log.sl2", bytes), true));
  // 700 = 512 + 188: the seek loads the block at 512 and stands 188 bytes into it.
  stream.Seek(700);
  EXPECT_EQ(stream.BufferOffset, 512);
  EXPECT_EQ(stream.ReadPos, 188);
  EXPECT_EQ(stream.Capacity, 488);
  uint8_t b = 0;
  stream.ReadUInt8(b);
  EXPECT_EQ(b, static_cast<uint8_t>(bytes[700]));
  // A value across a block edge.
  stream.Seek(510);
  // Bytes 510 and 511 come from the first block, 512 and 513 from the second, so the buffer is
  // refilled in the middle of the value.
  uint32_t across = 0;
  stream.ReadUInt32(across);
  uint32_t expected = 0;
  for (int k = 3; k >= 0; --k) expected = (expected << 8) | static_cast<uint8_t>(bytes[510 + k]);
  EXPECT_EQ(across, expected);
  stream.Seek(1000);
  EXPECT_EQ(stream.Capacity, 0) << "at the size no buffer is left";
  b = 0xAA;
  stream.ReadUInt8(b);
  EXPECT_EQ(b, 0);
}

TEST_F(FileReadTest, AFileThatShrankOrVanishedEndsInZeros) {
  // Written ahead of Mount so that the Start inside it lists this file too.
  tFlashTestFolder::WriteFile(card_ + "other.da5", "x");
  const int32_t shrinking = Mount("chart.da5", tFlashTestFolder::Pattern(3000));
  int32_t vanishing = -1;
  ASSERT_TRUE(tFileRead::FindFileIdByName(3, tString("other.da5"), &vanishing));

  tFileRead stream;
  ASSERT_TRUE(stream.Open(shrinking, true));
  // The stream took its size of 3000 at Open but has loaded nothing yet. With 600 bytes left on
  // the card, ReadBytes still reports 3000 and fills the rest with zeros.
  tFlashTestFolder::WriteFile(card_ + "chart.da5", tFlashTestFolder::Pattern(600));
  uint8_t bytes[3000];
  // The 0xEE fill shows that the zeros checked below were stored by the read and were not there
  // before.
  std::memset(bytes, 0xEE, sizeof bytes);
  EXPECT_EQ(stream.ReadBytes(bytes, 3000), 3000);
  EXPECT_EQ(bytes[599], static_cast<uint8_t>(tFlashTestFolder::Pattern(600)[599]));
  EXPECT_EQ(bytes[600], 0);
  EXPECT_EQ(bytes[2999], 0);

  std::filesystem::remove(card_ + "other.da5");
  tFileRead gone;
  // Open succeeds because the store still lists the removed file; the loss shows only when the
  // first read goes to the device.
  ASSERT_TRUE(gone.Open(vanishing, true));
  uint32_t value = 7;
  gone.ReadUInt32(value);
  EXPECT_EQ(value, 0u);
  EXPECT_TRUE(gone.AtEnd());
  EXPECT_EQ(gone.FileId, -1) << "a failed device read closes the stream";
}

TEST_F(FileReadTest, FilesAreFoundByFullPathOrPlainNameIgnoringCase) {
  const int32_t id = Mount("Route.GPX", "<gpx/>");
  int32_t found = -1;
  EXPECT_TRUE(tFileRead::FindFileIdByName(3, tString((card_ + "route.gpx").c_str()), &found));
  EXPECT_EQ(found, id);
  EXPECT_TRUE(tFileRead::FindFileIdByName(3, tString("ROUTE.gpx"), &found));
  // A path into another folder is not cut down to its plain name, so it finds nothing.
  EXPECT_FALSE(tFileRead::FindFileIdByName(3, tString("other/Route.GPX"), &found));
  EXPECT_FALSE(tFileRead::FindFileIdByName(0, tString("Route.GPX"), &found)) << "another device";
  EXPECT_FALSE(tFileRead::FindFileIdByName(9, tString("Route.GPX"), &found));
  tFileRead stream;
  EXPECT_FALSE(stream.Open(12345, true));
  EXPECT_TRUE(stream.AtEnd());
  EXPECT_EQ(stream.GetDeviceKind(), -1);
}

TEST_F(FileReadTest, AHostHandleIsReadDirectly) {
  const std::string bytes = tFlashTestFolder::Pattern(3000, 3);
  tFlashTestFolder::WriteFile(card_ + "raw.bin", bytes);
  tFileRead stream;
  stream.OpenHandle(PosixOpen((card_ + "raw.bin").c_str(), O_RDONLY));
  EXPECT_EQ(stream.FileSize, 3000);
  std::string got(3000, '\0');
  EXPECT_EQ(stream.ReadBytes(got.data(), 3000), 3000);
  EXPECT_EQ(got, bytes);
  stream.Seek(1500);
  uint8_t b = 0;
  stream.ReadUInt8(b);
  EXPECT_EQ(b, static_cast<uint8_t>(bytes[1500]));
  stream.Seek(10);
  stream.ReadUInt8(b);
  EXPECT_EQ(b, static_cast<uint8_t>(bytes[10]));
  // Past the end into zeros, then back into the file.
  stream.Seek(2999);
  // Only byte 2999 is left: the first value runs over the end and the second lies wholly past it.
  uint32_t tail = 0xFFFFFFFF;
  stream.ReadUInt32(tail);
  stream.ReadUInt32(tail);
  EXPECT_EQ(tail, 0u);
  stream.Seek(20);
  std::string again(2000, '\0');
  EXPECT_EQ(stream.ReadBytes(again.data(), 2000), 2000);
  EXPECT_EQ(again, bytes.substr(20, 2000));
  EXPECT_EQ(stream.Close(), 0);
  EXPECT_EQ(stream.Close(), -1);
}

}  // namespace

namespace {

class FileReadEndTest : public tDeviceFoldersTest {};

TEST_F(FileReadEndTest, TheLastBytesStayReadableForLongerReadsAndCheckErrorMarksThePastEnd) {
  std::string bytes(10, '\0');
  bytes[9] = 0x0B;  // a one-byte compact 5 as the file's last byte
  tFlashTestFolder::WriteFile(card_ + "end.da5", bytes);
  GetFlashStore().Start();
  int32_t id = -1;
  ASSERT_TRUE(tFileRead::FindFileIdByName(3, tString("end.da5"), &id));
  tFileRead stream;
  ASSERT_TRUE(stream.Open(id, true));
  EXPECT_EQ(stream.GetDeviceNumber(), 3);
  EXPECT_FALSE(stream.CheckError());
  stream.Seek(8);
  uint8_t first = 0xFF;
  stream.ReadUInt8(first);
  int32_t value = 0;
  stream.ReadCompactInt32(value);  // asks for four bytes where one is left
  EXPECT_EQ(value, 5);
  // The value took up one byte, so the position goes from 9 to 10 and not on by the four bytes
  // asked for.
  EXPECT_EQ(stream.GetPosition(), 10);
  EXPECT_EQ(stream.BytesLeft(), 0);
  // CheckError allows positions up to 511 bytes past the size: with 10 bytes, 521 still passes and
  // 522 is an error.
  stream.Seek(10 + 511);
  EXPECT_FALSE(stream.CheckError());
  stream.Seek(10 + 512);
  EXPECT_TRUE(stream.CheckError());
  stream.Close();
  EXPECT_TRUE(stream.CheckError());
  EXPECT_EQ(stream.GetDeviceNumber(), -1);
}

}  // namespace
