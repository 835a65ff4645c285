/*
 * Writes the flash records to a byte stream, reads them back and compares the fields, which pins
 * down the layout both sides have to share. Fields follow each other without names or tags, so a
 * reader must take them in the writer's order and widths and end exactly where the writer ended.
 * Data blocks also have a length check, and a refused block leaves the target as it was.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/ByteBlock.h"
#include "kernel/Serialize.h"
#include "storage/flash/FlashInfo.h"

namespace {

TEST(FlashInfo, FileInfoTravelsInItsOrderWithTheKindAs16Bits) {
  tFlashFileInfo info;
  info.FileId = 0x01020304;
  info.Size = 1000;
  info.DeviceIndex = 3;
  info.FileFlags = 7;
  info.FileKind = 0x12345;  // wider than 16 bits: only the low half travels
  info.Name = tString("Data.usr");
  info.FileStamp = -5;
  info.Busy = 1;

  tWriteStream out;
  info.Write(out);
  // The 15 bytes compared below must exist, or memcmp would read past the written data.
  ASSERT_GE(out.WritePos, 4 + 4 + 2 + 1 + 2 + 2);
  // id, size, device index, then the busy byte before the flags.
  const uint8_t head[] = {0x04, 0x03, 0x02, 0x01, 0xE8, 0x03, 0, 0, 3, 0, 1, 7, 0, 0x45, 0x23};
  // Numbers go low byte first: 1000 is E8 03 00 00, and of the kind 0x12345 only 45 23 is left.
  EXPECT_EQ(std::memcmp(out.Data, head, sizeof head), 0);

  tReadStream in(out.Data, out.WritePos);
  tFlashFileInfo back;
  back.Read(in);
  EXPECT_EQ(back.FileId, info.FileId);
  EXPECT_EQ(back.Size, 1000);
  EXPECT_EQ(back.DeviceIndex, 3);
  EXPECT_EQ(back.FileFlags, 7);
  EXPECT_EQ(back.FileKind, 0x2345);
  EXPECT_TRUE(back.Name == info.Name);
  EXPECT_EQ(back.FileStamp, -5);
  EXPECT_EQ(back.Busy, 1);
  EXPECT_EQ(in.ReadPos, out.WritePos);
}

TEST(FlashInfo, DeviceInfoKeepsNegativeUsedAndOptionalDetails) {
  tFlashDeviceInfo info;
  info.DeviceKind = 3;
  info.Ready = 1;
  info.Mounted = 1;
  info.Capacity = 0;
  // -10 GiB does not fit in 32 bits, so it comes back intact only if all 8 bytes and the sign are
  // kept.
  info.Used = -10LL * 1024 * 1024 * 1024;
  info.UnitSize = 512;
  info.MaxFileCount = 1024;

  tWriteStream out;
  info.Write(out);
  // The sum is 29 bytes; the last one is the DetailsPresent flag, and with 0 there no detail
  // fields follow.
  EXPECT_EQ(out.WritePos, 4 + 1 + 1 + 8 + 8 + 4 + 2 + 1);
  tReadStream in(out.Data, out.WritePos);
  tFlashDeviceInfo back;
  back.Read(in);
  EXPECT_EQ(back.DeviceKind, 3);
  EXPECT_EQ(back.Used, info.Used);
  EXPECT_EQ(back.Capacity, 0);
  EXPECT_EQ(back.MaxFileCount, 1024);
  EXPECT_EQ(back.DetailsPresent, 0);

  info.DetailsPresent = 1;
  info.DetailText = tString("VOL");
  info.DetailF = -2;
  tWriteStream withDetails;
  info.Write(withDetails);
  tReadStream in2(withDetails.Data, withDetails.WritePos);
  tFlashDeviceInfo back2;
  back2.Read(in2);
  EXPECT_EQ(back2.DetailsPresent, 1);
  EXPECT_TRUE(back2.DetailText == tString("VOL"));
  EXPECT_EQ(back2.DetailF, -2);
  EXPECT_EQ(in2.ReadPos, withDetails.WritePos);
}

TEST(FlashInfo, DataBlocksOutsideOneTo20479AreRefused) {
  const uint8_t original[] = {9, 9};
  // Zero, a negative count and the first count above the limit. The block must keep its two old
  // bytes each time.
  for (int32_t count : {0, -1, 20480}) {
    tByteBlock block(original, 2);
    tWriteStream out;
    out.WriteInt32(count);
    out.WriteUInt8(1);
    tReadStream in(out.Data, out.WritePos);
    EXPECT_FALSE(ReadFlashDataBlock(in, block)) << count;
    EXPECT_EQ(block.Length(), 2);
    EXPECT_EQ(block.Bytes()[0], 9);
  }
  const uint8_t bytes[] = {1, 2, 3};
  tWriteStream out;
  WriteFlashDataBlock(out, tByteBlock(bytes, 3));
  tReadStream in(out.Data, out.WritePos);
  tByteBlock block;
  ASSERT_TRUE(ReadFlashDataBlock(in, block));
  EXPECT_EQ(block, tByteBlock(bytes, 3));
}

TEST(FlashInfo, MapFoldersDefaultAndRoundTrip) {
  tFlashMapFolders folders;
  EXPECT_TRUE(folders.Folders[1] == tString("maps\\basemaps\\"));
  EXPECT_TRUE(folders.Folders[4].IsEmpty());
  tWriteStream out;
  folders.Write(out);
  tFlashMapFolders back;
  // Replaces a default, so that the comparison below fails if Read leaves this entry alone.
  back.Folders[0] = tString("other");
  tReadStream in(out.Data, out.WritePos);
  back.Read(in);
  for (int i = 0; i < tFlashMapFolders::kCount; ++i) EXPECT_TRUE(back.Folders[i] == folders.Folders[i]) << i;
}

}  // namespace
