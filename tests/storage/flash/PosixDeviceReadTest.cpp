// Reading through the host files the folder device keeps open: what is read
// must follow the files on the host, and the kept files must stay few and be
// closed with the card.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kernel/String.h"
#include "platform/HostFileIo.h"
#include "storage/flash/Cache.h"
#include "storage/flash/FlashTestFolder.h"
#include "storage/flash/PosixDevice.h"

namespace {

// "f<n>.sl2", formatted rather than concatenated: GCC 12 at -O3 takes the
// concatenation for an overlapping copy.
std::string LogName(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "f%d.sl2", n);
  return text;
}

int OpenDescriptors() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

class PosixDeviceReadTest : public ::testing::Test {
protected:
  tPosixDevice& Card(const std::string& folder) {
    tFlashTestFolder::SetSlot(tFlashTestFolder::kCardSlot, folder);
    device_ = CreateDevice(3, 3);
    auto& device = *static_cast<tPosixDevice*>(device_.Get());
    device.Scan();
    return device;
  }
  static int32_t IndexOf(tPosixDevice& device, const std::string& name) {
    for (int32_t i = 0; i < device.GetFileCount(); ++i) {
      tString path;
      device.GetFileName(path, i);
      const std::string text = path.ToUtf8().Get();
      if (text.substr(text.find_last_of('/') + 1) == name) return i;
    }
    return -1;
  }
  static char FirstByte(tPosixDevice& device, int32_t index, int32_t offset) {
    const uint8_t* unit = device.ReadUnit(index, offset);
    return unit != nullptr ? static_cast<char>(unit[0]) : '\0';
  }
  tFlashTestFolder folder_;
  tRef<tDevice> device_;
};

TEST_F(PosixDeviceReadTest, ReadsFollowAFileReplacedOnTheHostOrByAWriter) {
  const std::string card = folder_.Folder("card");
  tFlashTestFolder::WriteFile(card + "chart.da5", std::string(2048, 'a'));
  tPosixDevice& device = Card(card);
  const int32_t chart = IndexOf(device, "chart.da5");
  ASSERT_GE(chart, 0);
  EXPECT_EQ(FirstByte(device, chart, 0), 'a');

  // A new copy put over the old one by the host, as a file manager does,
  // is seen by the next read that does not just continue the last one.
  tFlashTestFolder::WriteFile(card + "new.tmp", std::string(2048, 'b'));
  std::filesystem::rename(card + "new.tmp", card + "chart.da5");
  EXPECT_EQ(FirstByte(device, chart, 1024), 'b');

  // The unit's own writer replacing the file under its name.
  int32_t writer = -1;
  ASSERT_EQ(device.CreateFile(9, tString("chart.da5"), 0, 0, 0, 0, &writer), kDeviceDone);
  const std::string unit(tPosixDevice::kUnitSize, 'c');
  device.WriteUnit(writer, 0, reinterpret_cast<const uint8_t*>(unit.data()));
  EXPECT_EQ(FirstByte(device, chart, 0), 'b') << "readers see the old file until the writer closes";
  device.CloseFile(writer, tPosixDevice::kUnitSize);
  EXPECT_EQ(FirstByte(device, chart, 0), 'c');
  EXPECT_EQ(FirstByte(device, writer, 0), 'c');

  // Renamed away by the device: the entry keeps reading it by its new name.
  ASSERT_EQ(device.RenameFile(chart, tString("moved.da5")), kDeviceDone);
  EXPECT_EQ(FirstByte(device, chart, 0), 'c');
}

TEST_F(PosixDeviceReadTest, FewHostFilesStayOpenAndTheCardsCloseWithIt) {
  const std::string card = folder_.Folder("card");
  for (int i = 0; i < 10; ++i)
    tFlashTestFolder::WriteFile(card + LogName(i), std::string(1536, char('0' + i)));
  const int before = OpenDescriptors();
  tPosixDevice& device = Card(card);
  ASSERT_EQ(device.GetFileCount(), 10);
  for (int pass = 0; pass < 3; ++pass) {
    for (int n = 0; n < 10; ++n) {
      const int32_t index = IndexOf(device, LogName(n));
      for (int32_t offset = 0; offset < 1536; offset += tPosixDevice::kUnitSize)
        ASSERT_EQ(FirstByte(device, index, offset), char('0' + n)) << n << " at " << offset;
      EXPECT_LE(OpenDescriptors(), before + tPosixDevice::kReadHandleCount);
    }
  }
  // Erasing, renaming and taking the card out leave nothing open.
  EXPECT_EQ(device.EraseFile(IndexOf(device, "f3.sl2")), kDeviceDone);
  EXPECT_EQ(OpenDescriptors(), before);
  device.ReadUnit(IndexOf(device, "f4.sl2"), 0);
  ASSERT_EQ(device.RenameFile(IndexOf(device, "f4.sl2"), tString("g4.sl2")), kDeviceDone);
  EXPECT_EQ(OpenDescriptors(), before);
  device.ReadUnit(IndexOf(device, "f5.sl2"), 0);
  device.Reset();
  EXPECT_EQ(OpenDescriptors(), before);
}

// Reads through the block cache: one that goes on where the file's last
// one ended takes 64 KB of the file at once, so that a stream through the
// file reads the host a few times only; scattered reads take their block
// alone. Every byte read is the file's.
int64_t HostReads = 0, HostBytesRead = 0;

TEST_F(PosixDeviceReadTest, ReadsThatGoOnReadAheadThroughTheCache) {
  const std::string card = folder_.Folder("card");
  constexpr int32_t kSize = 300000;
  std::string bytes(kSize, '\0');
  for (int32_t i = 0; i < kSize; ++i) bytes[size_t(i)] = char(i * 13 + i / 512);
  tFlashTestFolder::WriteFile(card + "chart.da5", bytes);
  tPosixDevice& device = Card(card);
  const int32_t chart = IndexOf(device, "chart.da5");
  ASSERT_GE(chart, 0);
  FlashCache().DropAll();
  SetHostTransferHook([](eHostTransfer kind, int32_t, uint8_t*, int64_t count, int64_t) {
    if (kind == eHostTransfer::Read) ++HostReads, HostBytesRead += count;
    return true;
  });
  auto expectBlock = [&](int32_t offset) {
    tRef<uint8_t> block;
    int32_t length = 0;
    ASSERT_TRUE(device.Read(chart, offset, nullptr, 0, block, length, true, nullptr)) << offset;
    ASSERT_EQ(length, 512);
    for (int32_t i = 0; i < 512 && offset + i < kSize; ++i)
      ASSERT_EQ(char(block.Get()[i]), bytes[size_t(offset + i)]) << offset + i;
  };
  for (int32_t offset = 0; offset < kSize; offset += 512) expectBlock(offset);
  EXPECT_LE(HostReads, kSize / 65536 + 2);

  FlashCache().DropAll();
  HostReads = HostBytesRead = 0;
  for (int32_t offset : {100352, 3072, 250368, 200704}) expectBlock(offset);
  EXPECT_EQ(HostReads, 4);
  EXPECT_EQ(HostBytesRead, 4 * 512);
  SetHostTransferHook(nullptr);
}

}  // namespace
