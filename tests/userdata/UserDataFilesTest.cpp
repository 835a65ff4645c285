// The six user-data services through the real "DataSearch" task: requests
// posted with the proxy, progress and done messages in the requester's
// mailbox, files on a card folder, and the transfer frame on a
// pseudo-terminal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UserDataTestSupport.h"
#include "alarms/AlarmList.h"
#include "diagnostics/PackageTests.h"
#include "gps/SerialServer.h"
#include "kernel/Checksum.h"
#include "kernel/ComPort.h"
#include "kernel/Mailbox.h"
#include "kernel/MessagingFixture.h"
#include "kernel/PtyPair.h"
#include "kernel/StartupFlags.h"
#include "platform/HostFileIo.h"
#include "platform/SerialPort.h"
#include "search/DataSearchMessages.h"
#include "search/DataSearchRig.h"
#include "search/PackageDataSearch.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "userdata/UserDataFiles.h"
#include "userdata/UserDataFormat.h"

namespace {

// The card's device number: its folder is the fourth given to SetDeviceSlots, counted from zero.
constexpr int16_t kCard = 3;

// What one request sent back, with the progress values in order of arrival. Done stays -1 if no
// done message came.
struct tAnswers {
  std::vector<int16_t> Progress;
  int32_t Done = -1;
  int16_t DoneNumber = 0;
};

// Requests are handled by another task, and their messages all arrive in the one inbox_. A test
// therefore calls Answers after each request, before it posts the next or looks at the store or
// the files.
class UserDataFilesTest : public UserDataStoreTest {
protected:
  void SetUp() override {
    UserDataStoreTest::SetUp();
    card_ = folder_.Folder("card");
    // The folders have to be set before ResetForTest, which makes the store create its devices
    // again on them.
    tFlashTestFolder::SetDeviceSlots(folder_.Folder("demo"), folder_.Folder("maps"), folder_.Folder("orvane"),
                                     card_);
    // The store's devices take their folders when they are made: a case
    // before this one made them on its own folders.
    GetFlashStore().ResetForTest();
    data_search_rig::StartDataSearchTask();
    inbox_ = tMailboxRef::New();
    ASSERT_TRUE(inbox_);
  }
  // Progress until the done message of the request.
  tAnswers Answers() {
    // Blocks until the request is finished. The first message that is not progress ends the loop
    // and is read as the result, so nothing else may be sent to this mailbox meanwhile.
    tAnswers answers;
    for (;;) {
      EXPECT_EQ(inbox_->Wait(), 0);
      tMessageRef m;
      inbox_->Receive(&m);
      if (!m) break;
      if (m->number == kMsgDRSaveUserDataUpdate || m->number == kMsgDRLoadUserDataUpdate) {
        answers.Progress.push_back(m->number == kMsgDRSaveUserDataUpdate
                                       ? MessageAs<tMsgDRSaveUserDataUpdate>(m)->value
                                       : MessageAs<tMsgDRLoadUserDataUpdate>(m)->value);
        continue;
      }
      // Kept so that the caller can tell a save's answer from a load's; the value alone does not
      // show it.
      answers.DoneNumber = m->number;
      answers.Done = m->number == kMsgDRSaveUserDataDone ? MessageAs<tMsgDRSaveUserDataDone>(m)->value
                                                         : MessageAs<tMsgDRLoadUserDataDone>(m)->value;
      break;
    }
    return answers;
  }
  tMailAddress To() const { return inbox_->Address(); }
  // The flash store lists the card's files as they are now.
  static void StartCard() { GetFlashStore().Start(); }

  tWatchdog watchdog_;
  tFlashTestFolder folder_;
  std::string card_;
  tMailboxRef inbox_;
};

TEST_F(UserDataFilesTest, ANamedSaveAndLoadReportProgressAndTheirResult) {
  StartCard();
  for (int i = 0; i < 4; ++i) AddStoredWaypoint(MakeWaypoint("W" + std::to_string(i), i, i));
  tPackageDataSearch().SaveNamedUserData(kSectionWaypoints | kSectionTrails, kCard, tString("Trip.usr"), 0, 2,
                                         To());
  tAnswers saved = Answers();
  EXPECT_EQ(saved.DoneNumber, kMsgDRSaveUserDataDone);
  EXPECT_EQ(saved.Done, kUserDataDone);
  // Four waypoints are 0, 25, 50 and 75 percent of their section, and the first of two sections
  // covers half the scale: 75 / 2 gives 37. The store has no trails, so the second section adds no
  // values.
  EXPECT_EQ(saved.Progress, (std::vector<int16_t>{0, 12, 25, 37})) << "the first of two sections";
  const std::string bytes = tFlashTestFolder::ReadFile(card_ + "Trip.usr");
  ASSERT_GE(bytes.size(), 4u);
  // The version is a little-endian int16, so its low byte comes first.
  EXPECT_EQ(bytes[0], 2) << "written as the version asked for";

  DataStorage.DeleteAllWaypoints();
  // The name differs from the saved one in case only and must still open the file.
  tPackageDataSearch().LoadNamedUserData(kSectionWaypoints, kCard, tString("trip.USR"), To());
  tAnswers loaded = Answers();
  EXPECT_EQ(loaded.DoneNumber, kMsgDRLoadUserDataDone);
  EXPECT_EQ(loaded.Done, kUserDataDone);
  // With a single section selected the same four steps cover the whole scale.
  EXPECT_EQ(loaded.Progress, (std::vector<int16_t>{0, 25, 50, 75}));
  EXPECT_EQ(StoredWaypoints().size(), 4u);

  tPackageDataSearch().LoadNamedUserData(kSectionWaypoints, kCard, tString("none.usr"), To());
  // A file that cannot be opened is still answered with a done message, so the requester does not
  // wait in vain.
  EXPECT_EQ(Answers().Done, kUserDataNotOpened);
}

// A file the reader finds damaged after good waypoints is reported
// unreadable and leaves nothing of itself, not its waypoints either.
TEST_F(UserDataFilesTest, ADamagedUsrFileMergesNothing) {
  tBytes file;
  file.I16(3).I16(0).I16(2).I16(0).Waypoint(3, 1, 1, "A").I16(1).Waypoint(3, 2, 2, "B");
  file.I16(0).I16(0).I16(1).Str("T").U8(1).I16(5).I16(100).I16(0);  // a trail chunk of no points
  tFlashTestFolder::WriteFile(card_ + "Cut.usr", std::string(file.bytes.begin(), file.bytes.end()));
  // The store lists the card's files when it starts, so a file written straight into the folder
  // has to be there first.
  StartCard();
  tPackageDataSearch().LoadNamedUserData(kAllSections, kCard, tString("Cut.usr"), To());
  tAnswers answers = Answers();
  EXPECT_EQ(answers.Done, kUserDataDamaged);
  // No progress was sent either, so the file is refused before any step of a merge is reported.
  EXPECT_TRUE(answers.Progress.empty());
  EXPECT_TRUE(StoredWaypoints().empty());
  EXPECT_EQ(TrailCount(), 0);
}

TEST_F(UserDataFilesTest, AFullCardAnswersFiveAndKeepsTheOldFile) {
  tFlashTestFolder::WriteFile(card_ + "Data.usr", "old content");
  StartCard();
  AddStoredWaypoint(MakeWaypoint("W"));
  // Fails each write to the host's files and lets other transfers through, which is how a full
  // card looks to the save.
  SetHostTransferHook(
      [](eHostTransfer kind, int32_t, uint8_t*, int64_t, int64_t) { return kind != eHostTransfer::Write; });
  // This save takes no file name and goes to Data.usr, so it is the one that could harm the old
  // file.
  tPackageDataSearch().SaveUserData(kAllSections, kCard, 0, To());
  const int32_t result = Answers().Done;
  tPackageDataSearch().SaveNamedUserData(kAllSections, kCard, tString("New.usr"), 0, 3, To());
  const int32_t fresh = Answers().Done;
  // The hook is global. It is removed before the first expectation, so the checks and the last
  // save work with normal writes again.
  SetHostTransferHook(nullptr);
  EXPECT_EQ(result, kUserDataNotWritten);
  EXPECT_EQ(fresh, kUserDataNotWritten);
  tFileRead none;
  EXPECT_FALSE(none.OpenByName(kCard, tString("New.usr"), true)) << "a failed new file is not listed";
  EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + "Data.usr"), "old content");
  // The folder holds nothing but the old file, so neither failed save leaves a partial or
  // temporary file behind.
  EXPECT_EQ(tFlashTestFolder::Names(card_), std::vector<std::string>{"Data.usr"});
  tFileRead back;
  ASSERT_TRUE(back.OpenByName(kCard, tString("Data.usr"), true));
  // The store's own listing still has the old size too, the 11 bytes of "old content".
  EXPECT_EQ(back.FileSize, 11);

  // A save that fits replaces it.
  tPackageDataSearch().SaveUserData(kAllSections, kCard, 0, To());
  EXPECT_EQ(Answers().Done, kUserDataDone);
  EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + "Data.usr")[0], 3);
}

TEST_F(UserDataFilesTest, GpxAndLocNamesAreImportedWhateverTheirCase) {
  tFlashTestFolder::WriteFile(
      card_ + "track.GPX",
      "<?xml version=\"1.0\"?>\n<gpx><wpt lat=\"1\" lon=\"2\"><name>g</name></wpt></gpx>\n");
  // The whole name is these three letters with no dot, so it must not pass for an extension. Read
  // as user data, the content starts with the bytes of "no", the version 0x6F6E, which no layout
  // has.
  tFlashTestFolder::WriteFile(card_ + "gpx", "not a user-data file");
  StartCard();
  // With flags of 0 a ".usr" file would merge no section, so the waypoint found below shows that
  // the import ignores them.
  tPackageDataSearch().LoadNamedUserData(0, kCard, tString("track.GPX"), To());
  tAnswers imported = Answers();
  EXPECT_EQ(imported.Done, kUserDataDone) << "the flags do not apply to an import";
  EXPECT_FALSE(imported.Progress.empty());
  EXPECT_EQ(StoredWaypointNames(), std::vector<std::string>{"g"});
  tPackageDataSearch().LoadNamedUserData(kAllSections, kCard, tString("gpx"), To());
  EXPECT_EQ(Answers().Done, kUserDataDamaged) << "three units go to the user-data reader";
  EXPECT_EQ(StoredWaypointNames(), std::vector<std::string>{"g"});
}

TEST_F(UserDataFilesTest, ASendPutsOneFrameOnTheFirstPort) {
  tPtyPair port;
  ASSERT_FALSE(port.path.empty());
  // The path must be in place before the settings are applied, so that the port is opened on the
  // pseudo-terminal.
  SetSerialDevicePath(0, port.path.c_str());
  tSerialPortSettings settings;
  settings.NmeaOutputOn = 1;
  GetSerialServer().ApplyPortSettings(settings);
  // Left unread, it would shift the frame by one byte and break each offset below.
  port.Read(1);  // the byte the opened port settles with
  AddStoredWaypoint(MakeWaypoint("Caf\xc3\xa9"));

  // The buffer passed in is empty; what is sent is taken from the store.
  tPackageDataSearch().SendUserData(tUserDataBuffer{}, To());
  const tAnswers sent = Answers();
  EXPECT_EQ(sent.DoneNumber, kMsgDRSaveUserDataDone);
  EXPECT_EQ(sent.Done, kUserDataDone);
  EXPECT_EQ(sent.Progress, std::vector<int16_t>{0});
  // Version, four counts, the waypoint's slot and its packed 34 bytes.
  const size_t length = 4 + 8 + 2 + 34;
  // The payload is 48 bytes, where 34 is the fixed 30 plus the four units of the name. Around it
  // go 11 more: eight of header, one header checksum and two of payload checksum, 59 in all.
  const std::vector<uint8_t> frame = port.Read(length + 11);
  // Closed before the assertion, which would leave the test on failure with the port still open.
  Serial.CloseAll();
  ASSERT_EQ(frame.size(), length + 11);
  const std::vector<uint8_t> header = {0xAA, 0x55, 7, 0, 0, static_cast<uint8_t>(length), 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 8), header);
  EXPECT_EQ(frame[8], Crc8(header.data(), 8));
  // The payload starts after the eight header bytes and their checksum. Its own checksum follows
  // with the high byte first, unlike the little-endian fields inside the payload.
  const uint16_t crc = Crc16(frame.data() + 9, static_cast<int32_t>(length));
  EXPECT_EQ(frame[frame.size() - 2], crc >> 8);
  EXPECT_EQ(frame[frame.size() - 1], crc & 0xFF);
  EXPECT_EQ(frame[9], 3);
  // The count is in units, not UTF-8 bytes: the accented letter travels as the single byte 0xE9,
  // so the name is four long.
  const std::vector<uint8_t> name = {4, 0, 0, 0, 'C', 'a', 'f', 0xE9};
  EXPECT_NE(std::search(frame.begin(), frame.end(), name.begin(), name.end()), frame.end());
}

TEST_F(UserDataFilesTest, AFailedReceiveStillReturnsTheUnitToNormalOperation) {
  // These three settings take the unit out of normal operation, and the receive has to undo each
  // of them although its data are refused.
  SetStartMode(1);
  tAlarmList::Enable(false);
  tPackageTests::WriteBurnInMode(true);
  tUserDataBuffer damaged;
  ASSERT_TRUE(damaged.Buffer.Create(4));
  // The low byte of the version. Four bytes are just enough to hold a version, and one that starts
  // with 9 cannot be 3.
  damaged.Buffer[0] = 9;
  damaged.ByteCount = 4;
  damaged.Sections = kAllSections;
  tPackageDataSearch().ReceivedUserData(damaged, To());
  const tAnswers received = Answers();
  EXPECT_EQ(received.DoneNumber, kMsgDRLoadUserDataDone);
  EXPECT_EQ(received.Done, kUserDataDamaged);
  EXPECT_EQ(GetStartMode(), 0);
  EXPECT_TRUE(tAlarmList::Enabled());
  // Starts as 1, so a read that changed nothing would fail the check.
  uint8_t burnIn = 1;
  tPackageTests::ReadBurnInMode(burnIn);
  EXPECT_EQ(burnIn, 0);
  int32_t mode = -1;
  DataStorage.GetCurrentMode(mode);
  EXPECT_EQ(mode, 2);
}

}  // namespace
