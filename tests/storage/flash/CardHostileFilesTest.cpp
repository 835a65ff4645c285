// A card whose folder holds what a PC can put there and a unit never
// would: names that read as paths out of the folder, names that are no
// UTF-8, a named pipe, a socket and links. Every file operation on a listed
// file acts on that file's own bytes in the card folder, nothing outside
// the folder is ever listed, read, erased or replaced, and nothing on the
// card can make a scan wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "kernel/String.h"
#include "storage/flash/FlashTestFolder.h"
#include "storage/flash/PosixDevice.h"

namespace {

struct tHostileName {
  const char* Label;
  std::string Bytes;
};

// The first three read, through a backslash or a decoder that accepts
// overlong forms, as "../simulator/DemoChart.sl2": the demonstration's own
// log beside the card folder.
const tHostileName kHostileNames[] = {
    {"backslashes", "..\\simulator\\DemoChart.sl2"},
    {"overlong dots and slashes",
     "\xC0\xAE\xC0\xAE\xC0\xAFsimulator\xC0\xAF"
     "DemoChart.sl2"},
    {"overlong three-byte forms",
     "\xE0\x80\xAE\xE0\x80\xAE\xE0\x80\xAFsimulator\xE0\x80\xAF"
     "DemoChart.sl2"},
    {"Latin-1, no UTF-8",
     "Fl\xF6"
     "de.sl2"},
    {"above U+FFFF", "Fish \xF0\x9F\x90\x9F.sl2"},
};

class CardHostileFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    demo_ = folder_.Folder("demo");
    outside_ = folder_.Folder("demo/simulator") + "DemoChart.sl2";
    tFlashTestFolder::WriteFile(outside_, kOutsideBytes);
    card_ = folder_.Folder("demo/card");
    tFlashTestFolder::SetSlot(tFlashTestFolder::kCardSlot, card_);
  }

  // Each hostile name holds its own bytes: its label, so that every read
  // shows whose bytes it got.
  void WriteHostileFiles() {
    for (const tHostileName& name : kHostileNames)
      tFlashTestFolder::WriteFile(card_ + name.Bytes, name.Label);
  }

  tPosixDevice& Card() {
    device_ = CreateDevice(3, 3);
    return *static_cast<tPosixDevice*>(device_.Get());
  }

  // The index of the listed file whose content is text, or -1.
  static int32_t IndexHolding(tPosixDevice& device, const std::string& text) {
    for (int32_t i = 0; i < device.GetFileCount(); ++i) {
      if (ContentOf(device, i) == text) return i;
    }
    return -1;
  }
  static std::string ContentOf(tPosixDevice& device, int32_t index) {
    const int32_t size = device.GetFileSize(index);
    const uint8_t* unit = device.ReadUnit(index, 0);
    if (unit == nullptr || size > tPosixDevice::kUnitSize) return "<unreadable>";
    return std::string(reinterpret_cast<const char*>(unit), static_cast<size_t>(size));
  }
  static std::string DisplayName(tPosixDevice& device, int32_t index) {
    tString name;
    device.GetFileName(name, index);
    return name.ToUtf8().Get();
  }
  bool OutsideIntact() const { return tFlashTestFolder::ReadFile(outside_) == kOutsideBytes; }

  static constexpr const char* kOutsideBytes = "the demonstration's own log, outside the card";
  tFlashTestFolder folder_;
  std::string demo_, outside_, card_;
  tRef<tDevice> device_;
};

TEST_F(CardHostileFilesTest, EveryListedNameIsReadByItsOwnBytesAndNeverReadsAsAPathOut) {
  WriteHostileFiles();
  tPosixDevice& device = Card();
  device.Scan();
  ASSERT_EQ(device.GetFileCount(), static_cast<int32_t>(std::size(kHostileNames)));
  for (const tHostileName& name : kHostileNames) {
    const int32_t index = IndexHolding(device, name.Label);
    ASSERT_GE(index, 0) << name.Label << ": listed, and read from its own bytes";
    EXPECT_EQ(device.GetFileSize(index), static_cast<int32_t>(std::strlen(name.Label))) << name.Label;
    // The display text stays a name in the card folder: no decoded dots or
    // slashes climb out of it.
    const std::string display = DisplayName(device, index);
    EXPECT_EQ(display.find("/../"), std::string::npos) << name.Label << ": " << display;
    EXPECT_EQ(display.find('/', card_.size()), std::string::npos) << name.Label << ": " << display;
  }
  EXPECT_EQ(IndexHolding(device, kOutsideBytes), -1) << "the outside file is never read";
}

TEST_F(CardHostileFilesTest, EraseAndRenameActOnlyOnTheListedFile) {
  WriteHostileFiles();
  tPosixDevice& device = Card();
  device.Scan();
  int renamed = 0;
  for (const tHostileName& name : kHostileNames) {
    const int32_t index = IndexHolding(device, name.Label);
    ASSERT_GE(index, 0) << name.Label;
    if (renamed % 2 == 0) {
      const std::string plain = "Renamed" + std::to_string(renamed) + ".sl2";
      EXPECT_EQ(device.RenameFile(index, tString(plain.c_str())), kDeviceDone) << name.Label;
      EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + plain), name.Label) << name.Label;
      EXPECT_EQ(ContentOf(device, index), name.Label) << name.Label << ": the entry follows its file";
    } else {
      EXPECT_EQ(device.EraseFile(index), kDeviceDone) << name.Label;
    }
    EXPECT_FALSE(std::filesystem::exists(card_ + name.Bytes)) << name.Label;
    EXPECT_TRUE(OutsideIntact()) << name.Label;
    ++renamed;
  }
  EXPECT_TRUE(std::filesystem::exists(outside_));
  EXPECT_EQ(tFlashTestFolder::Names(card_).size(), (std::size(kHostileNames) + 1) / 2);
}

TEST_F(CardHostileFilesTest, AppendingWritesTheListedFileAndNoOther) {
  tFlashTestFolder::WriteFile(card_ + kHostileNames[0].Bytes, std::string(512, 'c'));
  tPosixDevice& device = Card();
  device.Scan();
  ASSERT_EQ(device.GetFileCount(), 1);
  ASSERT_TRUE(device.CanAppend(0));
  uint8_t unit[tPosixDevice::kUnitSize];
  std::memset(unit, 'n', sizeof unit);
  device.WriteUnit(0, 512, unit);
  device.CloseFile(0, 1024);
  EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + kHostileNames[0].Bytes),
            std::string(512, 'c') + std::string(512, 'n'));
  EXPECT_TRUE(OutsideIntact());
}

// Binds a socket at path (the caller closes the descriptor).
int BindSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  return fd;
}

TEST_F(CardHostileFilesTest, OnlyRegularFilesInsideTheFolderAreListedAndNothingMakesTheScanWait) {
  tFlashTestFolder::WriteFile(card_ + "real.sl2", "real");
  ASSERT_EQ(::mkfifo((card_ + "pipe.sl2").c_str(), 0644), 0);
  const std::string socketPath = card_ + "s.sl2";
  ASSERT_LT(socketPath.size(), sizeof(sockaddr_un{}.sun_path));
  const int socketFd = BindSocket(socketPath);
  ASSERT_GE(socketFd, 0);
  std::filesystem::create_symlink("../simulator/DemoChart.sl2", card_ + "outside.sl2");
  std::filesystem::create_symlink(outside_, card_ + "absolute.sl2");
  std::filesystem::create_symlink("real.sl2", card_ + "inside.sl2");
  std::filesystem::create_symlink("pipe.sl2", card_ + "to-pipe.sl2");
  std::filesystem::create_directory(card_ + "folder.sl2");

  tPosixDevice& device = Card();
  // Run where a wait can be seen and ended: a scan that opens the pipe
  // waits for a writer, which the test then plays to let it go.
  auto scan = std::async(std::launch::async, [&device] { device.Scan(); });
  const bool finished = scan.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!finished) {
    const int writer = ::open((card_ + "pipe.sl2").c_str(), O_WRONLY | O_NONBLOCK);
    scan.wait();
    if (writer >= 0) ::close(writer);
  }
  ::close(socketFd);
  ASSERT_TRUE(finished) << "the scan waited on the named pipe";

  std::map<std::string, std::string> listed;
  for (int32_t i = 0; i < device.GetFileCount(); ++i) {
    const std::string display = DisplayName(device, i);
    listed[display.substr(display.find_last_of('/') + 1)] = ContentOf(device, i);
  }
  const std::map<std::string, std::string> expected = {{"inside.sl2", "real"}, {"real.sl2", "real"}};
  EXPECT_EQ(listed, expected);

  // A name swapped for a pipe or an outside link after the scan is refused
  // when it is opened, never waited on or followed out.
  device.Scan();
  ASSERT_EQ(DisplayName(device, 0), card_ + "inside.sl2");
  ASSERT_EQ(DisplayName(device, 1), card_ + "real.sl2");
  std::filesystem::remove(card_ + "real.sl2");
  std::filesystem::remove(card_ + "inside.sl2");
  ASSERT_EQ(::mkfifo((card_ + "real.sl2").c_str(), 0644), 0);
  std::filesystem::create_symlink(outside_, card_ + "inside.sl2");
  auto reads = std::async(std::launch::async, [&device] {
    return device.ReadUnit(0, 0) == nullptr && device.ReadUnit(1, 0) == nullptr;
  });
  const bool readsEnded = reads.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!readsEnded) {
    const int writer = ::open((card_ + "real.sl2").c_str(), O_WRONLY | O_NONBLOCK);
    reads.wait();
    if (writer >= 0) ::close(writer);
  }
  EXPECT_TRUE(readsEnded) << "a read waited on a pipe swapped in";
  EXPECT_TRUE(reads.get()) << "neither the pipe nor the outside file is read";
  EXPECT_TRUE(OutsideIntact());
}

TEST_F(CardHostileFilesTest, ACrowdedFolderListsItsFirstFilesByNameAndCountsTheRest) {
  // Written in reverse order, so that the folder's own order is not the
  // names' order on most hosts.
  for (int i = 1499; i >= 0; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%04d.png", i);
    tFlashTestFolder::WriteFile(card_ + name, "");
  }
  tPosixDevice& device = Card();
  device.Scan();
  ASSERT_EQ(device.GetFileCount(), tPosixDevice::kMaxFiles);
  EXPECT_EQ(device.GetUnlistedFileCount(), 1500 - tPosixDevice::kMaxFiles);
  for (int32_t i = 0; i < device.GetFileCount(); ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%04d.png", i);
    ASSERT_EQ(DisplayName(device, i), card_ + name) << i;
  }
  std::filesystem::remove(card_ + "p1499.png");
  std::filesystem::remove(card_ + "p0000.png");
  device.Scan();
  EXPECT_EQ(device.GetUnlistedFileCount(), 1498 - tPosixDevice::kMaxFiles);
  EXPECT_EQ(DisplayName(device, 0), card_ + "p0001.png");
  device.Reset();
  EXPECT_EQ(device.GetUnlistedFileCount(), 0);
}

}  // namespace
