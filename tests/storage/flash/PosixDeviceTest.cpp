/*
 * Runs the folder device against real folders on the host and checks both its answers and the
 * files it leaves behind. A test points a slot at a folder, creates the device of the matching
 * kind (0 demo, 1 Tembra, 2 Orvane, 3 card) and usually calls Scan, which fills the list that file
 * indices refer to. Writes take the path CreateFile, WriteUnit, CloseFile, and the old content
 * stays visible until the close. The last test goes through the flash store instead, where Start
 * mounts the devices and PingDevices notices the card coming and going.
 */
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "kernel/String.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "storage/flash/PosixDevice.h"

namespace {

// The device references handed out by Device stay valid because devices_ holds a tRef to each.
// Members are destroyed in reverse order, so the fixture lets go of its devices before folder_
// goes.
class PosixDeviceTest : public ::testing::Test {
protected:
  // The kind doubles as the array position, so it must be 0 to 3. Asking for the same kind again
  // replaces the held reference, and a reference returned earlier must then no longer be used.
  tPosixDevice& Device(int32_t kind) {
    devices_[kind] = CreateDevice(kind, static_cast<int16_t>(kind));
    return *static_cast<tPosixDevice*>(devices_[kind].Get());
  }
  // Gives the full host path, or an empty string when the index has no file behind it.
  static std::string NameOf(tPosixDevice& device, int32_t index) {
    tString name;
    device.GetFileName(name, index);
    return name.ToUtf8().Get();
  }
  // Sorted, because a host directory has no fixed listing order. A path without a slash would be
  // kept whole, as npos + 1 wraps to 0.
  static std::vector<std::string> Listed(tPosixDevice& device) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < device.GetFileCount(); ++i) {
      const std::string path = NameOf(device, i);
      names.push_back(path.substr(path.find_last_of('/') + 1));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  tFlashTestFolder folder_;
  tRef<tDevice> devices_[4];
};

TEST_F(PosixDeviceTest, ScanListsRegularFilesWithKindsFromTheLastThreeCharacters) {
  const std::string demo = folder_.Folder("demo");
  // The names probe the rule at its edges: "ab" is shorter than three characters, "oldnv2" has no
  // dot yet ends in nv2 and gets kind 12, and "photo.jpeg" is judged by "peg", which gives 0.
  for (const char* name : {"ab", "chart.ap", "oldnv2", "photo.jpeg", "Data.usr", "sonar.sl2"})
    tFlashTestFolder::WriteFile(demo + name, "12345");
  // The directory carries a name that would get a kind as a file, so it can be left out only for
  // not being a regular file.
  folder_.Folder("demo/sub.usr");
  tFlashTestFolder::SetSlot(tFlashTestFolder::kSimulatorSlot, demo);

  tPosixDevice& device = Device(0);
  EXPECT_FALSE(device.IsReady());
  device.Scan();
  EXPECT_TRUE(device.IsReady());
  EXPECT_EQ(device.MountedFlag, 1);
  EXPECT_EQ(device.ReadOnly, 1);
  EXPECT_EQ(device.GetFileCount(), 6) << "the sub-directory is not listed";
  for (int32_t i = 0; i < device.GetFileCount(); ++i) {
    const std::string path = NameOf(device, i);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    EXPECT_EQ(path, demo + name) << "one separator between folder and name";
    EXPECT_EQ(device.GetFileSize(i), 5);
    const int32_t expected = name == "oldnv2" ? 12 : name == "Data.usr" ? 3 : name == "sonar.sl2" ? 50 : 0;
    EXPECT_EQ(device.GetFileKind(i), expected) << name;
  }
  // Index 6 is one past the last of the six files. Indices out of range, negative ones included,
  // answer with 0 or an empty name.
  EXPECT_EQ(device.GetFileSize(6), 0);
  EXPECT_EQ(device.GetFileKind(-1), 0);
  EXPECT_EQ(NameOf(device, 99), "");
  tString display;
  EXPECT_STREQ(device.GetName(display).ToUtf8().Get(), "Demo file directory");
}

TEST_F(PosixDeviceTest, AFolderOfMoreThan1024FilesListsTheFirst1024) {
  const std::string maps = folder_.Folder("maps");
  // Empty files are enough here, since only the listing is tested. With 1500 files the valid
  // indices end at 1023, and which files made the list is left unchecked because the host decides
  // the order.
  for (int i = 0; i < 1500; ++i) tFlashTestFolder::WriteFile(maps + "m" + std::to_string(i) + ".da5", "");
  tFlashTestFolder::SetSlot(tFlashTestFolder::kTembraSlot, maps);
  tPosixDevice& device = Device(1);
  device.Scan();
  EXPECT_EQ(device.GetFileCount(), 1024);
  EXPECT_TRUE(device.IsValidFileIndex(1023));
  EXPECT_FALSE(device.IsValidFileIndex(1024));
}

TEST_F(PosixDeviceTest, AnOrvaneChartsFolderListsOnlyOrvaneCharts) {
  // Both folders get the same five files and go through the same slot, so the difference in the
  // listing can come only from the folder's path. "b.NV3" shows that the endings match in either
  // case.
  const std::string charts = folder_.Folder("data/orvane/Charts");
  const std::string plain = folder_.Folder("data/other");
  for (const std::string& dir : {charts, plain}) {
    for (const char* name : {"a.nv2", "b.NV3", "c.nav", "d.da5", "e.txt"})
      tFlashTestFolder::WriteFile(dir + name, "x");
  }
  tFlashTestFolder::SetSlot(tFlashTestFolder::kOrvaneSlot, charts);
  tPosixDevice& device = Device(2);
  device.Scan();
  EXPECT_EQ(Listed(device), (std::vector<std::string>{"a.nv2", "b.NV3", "c.nav"}));

  tFlashTestFolder::SetSlot(tFlashTestFolder::kOrvaneSlot, plain);
  // Scanning again reads the slot's new value and starts a fresh list: the count is 5, not the
  // earlier 3 plus 5.
  device.Scan();
  EXPECT_EQ(device.GetFileCount(), 5);
}

TEST_F(PosixDeviceTest, TheCardIsPresentWhileItsFolderExists) {
  // The path is put together by hand because Folder() would create the directory, and the test has
  // to start without it.
  const std::string card = folder_.Root + "/card/";
  tFlashTestFolder::SetSlot(tFlashTestFolder::kCardSlot, card);
  tPosixDevice& device = Device(3);
  EXPECT_EQ(device.GetPresence(), -1);
  EXPECT_FALSE(device.IsPresent());
  folder_.Folder("card");
  // Presence follows the host folder at each call, with no Scan in between, and by now the card
  // also counts as writable.
  EXPECT_EQ(device.GetPresence(), 1);
  EXPECT_EQ(device.ReadOnly, 0);
  std::filesystem::remove_all(card);
  EXPECT_EQ(device.GetPresence(), -1);

  tFlashTestFolder::SetSlot(tFlashTestFolder::kCardSlot, "");
  EXPECT_EQ(device.GetPresence(), -1) << "no card folder named, no card";
  tFlashTestFolder::SetSlot(tFlashTestFolder::kSimulatorSlot, folder_.Root + "/missing/");
  EXPECT_EQ(Device(0).GetPresence(), 1) << "the folder devices are always present";
}

TEST_F(PosixDeviceTest, OnlyTheCardIsWritable) {
  const std::string demo = folder_.Folder("demo");
  tFlashTestFolder::WriteFile(demo + "keep.usr", "old");
  tFlashTestFolder::SetSlot(tFlashTestFolder::kSimulatorSlot, demo);
  tPosixDevice& device = Device(0);
  device.Scan();
  EXPECT_EQ(device.EraseFile(0), kDeviceReadOnly);
  EXPECT_EQ(device.RenameFile(0, tString("new.usr")), kDeviceReadOnly);
  // Starts at 7 so that the -1 below proves the failed call wrote the index itself.
  int32_t index = 7;
  // The refusal code depends on the operation: on this scanned read-only device, erasing, renaming
  // a file and formatting answer kDeviceReadOnly, while CreateFile and FormatQuarvell answer
  // kDeviceNotMounted and renaming the volume answers kDeviceFailed.
  EXPECT_EQ(device.CreateFile(1, tString("x.usr"), 0, 0, 0, 0, &index), kDeviceNotMounted);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(tFlashTestFolder::ReadFile(demo + "keep.usr"), "old");
  EXPECT_EQ(device.Format(tString("V")), kDeviceReadOnly);
  EXPECT_EQ(device.FormatQuarvell(tString("V")), kDeviceNotMounted);
  EXPECT_EQ(device.Rename(tString("V")), kDeviceFailed);
}

TEST_F(PosixDeviceTest, TheCardReportsTheFreeSpaceOfItsVolume) {
  const std::string card = folder_.Folder("card");
  tFlashTestFolder::SetSlot(tFlashTestFolder::kCardSlot, card);
  tPosixDevice& device = Device(3);
  device.Scan();
  struct statvfs info;
  ASSERT_EQ(::statvfs(card.c_str(), &info), 0);
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize, so the product is
  // in bytes.
  const int64_t expected = static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
  EXPECT_GT(device.FreeBytes, 0);
  // Other processes may write to the same volume between Scan and statvfs, so the two figures may
  // differ by up to 256 MB.
  EXPECT_NEAR(static_cast<double>(device.FreeBytes), static_cast<double>(expected), 256.0 * 1024 * 1024);
}

TEST_F(PosixDeviceTest, NamesThatCouldLeaveTheCardFolderAreRejected) {
  const std::string card = folder_.Folder("card");
  tFlashTestFolder::SetSlot(tFlashTestFolder::kCardSlot, card);
  tPosixDevice& device = Device(3);
  device.Scan();
  // Built unit by unit, since a C string would end at the zero and leave the harmless name "a".
  // The next name ends in a lone high surrogate, which has no valid UTF-8 form.
  tString withNul("a");
  withNul.AppendUnit(0);
  withNul.AppendChar('b');
  tString withSurrogate("a");
  withSurrogate.AppendUnit(MakeUnit(0xD800));
  // Covers parent and absolute paths, both kinds of slash, a drive letter, the dot names, an empty
  // name and a control character. The 300-character name exceeds the 255 bytes that common Linux
  // file systems allow.
  const tString bad[] = {tString("../escape.usr"),
                         tString("/tmp/abs.usr"),
                         tString("sub/x.usr"),
                         tString("sub\\x.usr"),
                         tString("C:\\x.usr"),
                         tString(".."),
                         tString("."),
                         tString(""),
                         tString("tab\there"),
                         withNul,
                         withSurrogate,
                         tString(std::string(300, 'n').c_str()),
                         tString(".~partial1~x")};
  for (const tString& name : bad) {
    int32_t index = 5;
    EXPECT_EQ(device.CreateFile(1, name, 0, 0, 0, 0, &index), kDeviceNameRejected) << name.ToUtf8().Get();
    EXPECT_EQ(index, -1);
  }
  // An empty folder also shows that no temporary file was begun for a refused name.
  EXPECT_TRUE(tFlashTestFolder::Names(card).empty());
  EXPECT_FALSE(std::filesystem::exists(folder_.Root + "/escape.usr"));
}

TEST_F(PosixDeviceTest, AFolderValueWithoutSeparatorStillCreatesInsideIt) {
  folder_.Folder("card");
  // Without the trailing slash, simply joining folder and name would give "cardData.usr" beside
  // the folder, which is checked for below.
  tFlashTestFolder::SetSlot(tFlashTestFolder::kCardSlot, folder_.Root + "/card");
  tPosixDevice& device = Device(3);
  device.Scan();
  int32_t index = -1;
  // The first argument, 4, is the tag that GetFileTag returns later. Closing with size 0 and no
  // unit written still creates the file.
  ASSERT_EQ(device.CreateFile(4, tString("Data.usr"), 0, 0, 0, 0, &index), kDeviceDone);
  device.CloseFile(index, 0);
  EXPECT_TRUE(std::filesystem::exists(folder_.Root + "/card/Data.usr"));
  EXPECT_FALSE(std::filesystem::exists(folder_.Root + "/cardData.usr"));
  EXPECT_EQ(NameOf(device, index), folder_.Root + "/card/Data.usr");
  EXPECT_EQ(device.GetFileKind(index), 3);
  EXPECT_EQ(device.GetFileTag(index), 4);
}

TEST_F(PosixDeviceTest, ANewFileReplacesTheOldOnlyWhenItsWriterCloses) {
  const std::string card = folder_.Folder("card");
  tFlashTestFolder::WriteFile(card + "Data.usr", std::string(700, 'o'));
  tFlashTestFolder::SetSlot(tFlashTestFolder::kCardSlot, card);
  tPosixDevice& device = Device(3);
  device.Scan();
  int32_t index = -1;
  ASSERT_EQ(device.CreateFile(9, tString("Data.usr"), 0, 0, 0, 0, &index), kDeviceDone);
  EXPECT_EQ(device.GetFileSize(index), 700) << "the current length of the file";
  uint8_t unit[512];
  std::memset(unit, 'n', sizeof unit);
  device.WriteUnit(index, 0, unit);
  // Two units make 1024 bytes written, but the close below passes 600, and the file is cut to that
  // length.
  device.WriteUnit(index, 512, unit);
  // Until the close, the file keeps its old content.
  EXPECT_EQ(tFlashTestFolder::ReadFile(card + "Data.usr"), std::string(700, 'o'));
  const uint8_t* read = device.ReadUnit(index, 0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read[0], 'o');

  device.CloseFile(index, 600);
  EXPECT_EQ(tFlashTestFolder::ReadFile(card + "Data.usr"), std::string(600, 'n')) << "exactly the final size";
  EXPECT_EQ(device.GetFileSize(index), 600);
  // The listing holds a single name, so nothing used during the write is left beside the finished
  // file.
  EXPECT_EQ(tFlashTestFolder::Names(card), std::vector<std::string>{"Data.usr"});
  EXPECT_TRUE(device.IsWriteAccepted(index));
}

TEST_F(PosixDeviceTest, RenameStaysInTheFolderAndNeverReplacesAnotherFile) {
  const std::string card = folder_.Folder("card");
  tFlashTestFolder::WriteFile(card + "a.usr", "A");
  tFlashTestFolder::WriteFile(card + "b.usr", "B");
  tFlashTestFolder::SetSlot(tFlashTestFolder::kCardSlot, card);
  tPosixDevice& device = Device(3);
  device.Scan();
  // The listing order is the host's, so the index of a.usr has to be looked up between the two
  // entries.
  const int32_t a = NameOf(device, 0) == card + "a.usr" ? 0 : 1;
  // "b.usr" is a well-formed name and is refused because another file already has it; its content
  // is checked afterwards.
  for (const char* bad : {"../out.usr", "/tmp/out.usr", "x/y.usr", "b.usr", ""}) {
    EXPECT_EQ(device.RenameFile(a, tString(bad)), kDeviceNameRejected) << bad;
  }
  EXPECT_EQ(tFlashTestFolder::ReadFile(card + "b.usr"), "B");
  EXPECT_FALSE(std::filesystem::exists(folder_.Root + "/out.usr"));
  ASSERT_EQ(device.RenameFile(a, tString("Trip.gpx")), kDeviceDone);
  EXPECT_EQ(tFlashTestFolder::ReadFile(card + "Trip.gpx"), "A");
  EXPECT_FALSE(std::filesystem::exists(card + "a.usr"));
  EXPECT_EQ(NameOf(device, a), card + "Trip.gpx");
  // The kind is worked out again from the new name: "gpx" gives 32, where "usr" would give 3.
  EXPECT_EQ(device.GetFileKind(a), 32);
}

TEST_F(PosixDeviceTest, AVanishedFileReadsAsFailureUntilTheNextScan) {
  const std::string card = folder_.Folder("card");
  tFlashTestFolder::WriteFile(card + "gone.sl2", std::string(2000, 'g'));
  tFlashTestFolder::SetSlot(tFlashTestFolder::kCardSlot, card);
  tPosixDevice& device = Device(3);
  device.Scan();
  // The file's last unit starts at 1536 and holds 2000 - 1536 = 464 bytes, so index 463 is the
  // last byte of the file and the rest of the unit is filled with zeros.
  const uint8_t* unit = device.ReadUnit(0, 1536);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit[463], 'g');
  EXPECT_EQ(unit[464], 0) << "past the end of the file reads zeros";
  std::filesystem::remove(card + "gone.sl2");
  EXPECT_EQ(device.ReadUnit(0, 0), nullptr);
  // The entry is still addressed by index 0 after its file has gone, but it has no name and cannot
  // be erased.
  EXPECT_EQ(NameOf(device, 0), "");
  EXPECT_EQ(device.EraseFile(0), kDeviceFailed);
}

TEST_F(PosixDeviceTest, ResetForgetsTheCardAndDropsUnfinishedWrites) {
  const std::string card = folder_.Folder("card");
  tFlashTestFolder::WriteFile(card + "log.sl2", "old");
  tFlashTestFolder::SetSlot(tFlashTestFolder::kCardSlot, card);
  tPosixDevice& device = Device(3);
  device.Scan();
  int32_t index = -1;
  ASSERT_EQ(device.CreateFile(2, tString("log.sl2"), 0, 0, 0, 0, &index), kDeviceDone);
  // The writer is still open here. Reset drops it without putting anything in place of log.sl2, so
  // the old content and a single name remain, and ReadOnly returns to 1.
  device.Reset();
  EXPECT_FALSE(device.IsReady());
  EXPECT_EQ(device.GetFileCount(), 0);
  EXPECT_EQ(device.ReadOnly, 1);
  EXPECT_EQ(tFlashTestFolder::Names(card), std::vector<std::string>{"log.sl2"});
  EXPECT_EQ(tFlashTestFolder::ReadFile(card + "log.sl2"), "old");
}

int CardAccessNotices = 0;
void CountCardAccess() { ++CardAccessNotices; }

TEST_F(PosixDeviceTest, CardReadsTellTheComposerAndOtherDevicesDoNot) {
  const std::string card = folder_.Folder("card");
  tFlashTestFolder::WriteFile(card + "a.sl2", "data");
  tFlashTestFolder::SetSlot(tFlashTestFolder::kCardSlot, card);
  tPosixDevice& device = Device(3);
  device.Scan();
  // Cleared before the read without a hook, so the expected 2 covers exactly the two reads made
  // after the hook is set.
  CardAccessNotices = 0;
  device.ReadUnit(0, 0);  // without a hook nobody is told, and nothing breaks
  SetCardAccessHook(&CountCardAccess);
  ASSERT_NE(device.ReadUnit(0, 0), nullptr);
  device.ReadUnit(0, 0);
  EXPECT_EQ(CardAccessNotices, 2) << "every card read tells; the composer keeps it to once a frame";

  // The demo device gets the card's own folder, so the same file is read and only the kind of
  // device differs.
  tFlashTestFolder::SetSlot(tFlashTestFolder::kSimulatorSlot, card);
  tPosixDevice& demo = Device(0);
  demo.Scan();
  demo.ReadUnit(0, 0);
  EXPECT_EQ(CardAccessNotices, 2) << "units of the other devices never show it";
  // The hook outlives the test's device unless it is cleared, and card reads in later tests of
  // this process would still call it.
  SetCardAccessHook(nullptr);
}

TEST_F(PosixDeviceTest, ThePathsFoldersMountAsDevicesAndTheCardComesAndGoes) {
  const std::string demo = folder_.Folder("demo");
  tFlashTestFolder::WriteFile(demo + "demo.slg", "d");
  const std::string card = folder_.Root + "/card/";
  // The slots are filled before Start, which mounts what they name. The card's folder is named but
  // not yet created, so device 3 alone starts out not ready.
  tFlashTestFolder::SetDeviceSlots(demo, folder_.Folder("maps"), folder_.Folder("orvane"), card);
  tFlashStore& store = GetFlashStore();
  store.Start();
  const char* names[] = {"Demo file directory", "Tembra map directory", "Orvane map directory",
                         "Card slot 0"};
  for (int32_t i = 0; i < 4; ++i) {
    tString name;
    EXPECT_STREQ(store.Devices[i]->GetName(name).ToUtf8().Get(), names[i]);
    EXPECT_EQ(store.Devices[i]->IsReady(), i < 3) << i;
  }
  // Counts the store's file records of one device, to show that records come and go together with
  // the card.
  auto recordsOf = [&](int16_t device) {
    int32_t n = 0;
    for (const auto& record : store.Files) n += record.DeviceIndex == device ? 1 : 0;
    return n;
  };
  EXPECT_EQ(recordsOf(0), 1);

  folder_.Folder("card");
  tFlashTestFolder::WriteFile(card + "a.usr", "a");
  // The store learns of the new folder through this call: the card is mounted and its one file
  // gets a record. The same call after remove_all takes both away again.
  store.PingDevices();
  ASSERT_TRUE(store.Devices[3]->IsReady());
  EXPECT_EQ(recordsOf(3), 1);
  std::filesystem::remove_all(card);
  store.PingDevices();
  EXPECT_FALSE(store.Devices[3]->IsReady());
  EXPECT_EQ(recordsOf(3), 0);
  EXPECT_EQ(recordsOf(0), 1) << "the folder devices stay";
}

}  // namespace
