// The "FlashProgrammer" jobs: copies with their progress, a card pulled
// while a job runs, and the shutdown flush.

#include "storage/flash/FlashPackageTestFixture.h"

#include "diagnostics/PackageTests.h"
#include "kernel/ByteBlock.h"
#include "kernel/String.h"
#include "storage/flash/PackageFlash.h"

namespace {

// Every test here begins with a card inserted but nothing mounted, so files written before Start
// or StartFlashTasks are found by the first scan. Copy tests call RunNextJob to run each queued
// job on the test's own thread, which keeps the state between queueing and running observable. The
// last two tests use the running tasks instead.
class FlashProgrammerTest : public FlashPackageFixture {
protected:
  void SetUp() override {
    FlashPackageFixture::SetUp();
    InsertCard();
  }

  // The progress notices in the mailbox as {done, total} pairs.
  static std::vector<std::pair<int32_t, int32_t>> Progress(tMailbox& mailbox, int32_t fileId) {
    // Draining empties the mailbox: messages of other kinds are dropped, and a second call sees
    // only notices sent since the first.
    std::vector<std::pair<int32_t, int32_t>> steps;
    for (const tMessageRef& message : Drain(mailbox)) {
      if (message->number != kMsgFLCopyFileUpdate) continue;
      auto* update = MessageAs<tMsgFLCopyFileUpdate>(message);
      EXPECT_EQ(update->FileId, fileId);
      steps.emplace_back(update->BytesDone, update->TotalBytes);
    }
    return steps;
  }

  bool NoPartialFilesOnTheCard() const {
    // With a start position of 0, rfind can match only at index 0, so this is a prefix test.
    for (const std::string& name : tFlashTestFolder::Names(card_))
      if (name.rfind(".~partial", 0) == 0) return false;
    return true;
  }

  // Kept apart from the subscribers' mailboxes, so progress notices never mix with list notices.
  tMailbox progress_;
};

TEST_F(FlashProgrammerTest, ACopyLandsInTheCardFolderUnderItsOwnNameWithProgress) {
  // 70000 bytes make two full steps of 32768 and a rest of 4464, which gives the three notices
  // expected below, at 32768, 65536 and 70000.
  const std::string bytes = tFlashTestFolder::Pattern(70000, 3);
  tFlashTestFolder::WriteFile(demo_ + "Track.slg", bytes);
  tFlashStore& store = GetFlashStore();
  store.Start();
  tMailbox listener;
  tInterfaceFlash flash;
  flash.Subscribe(1, listener.Address());
  // A new subscriber is told at once about the files already listed. Clearing that notice leaves
  // only the one the copy causes.
  Drain(listener);

  int32_t copyId = -1;
  // CopyFile only queues the job, but the id of the copy is handed out already and counts as busy
  // until the job has run.
  ASSERT_EQ(flash.CopyFile(FileIdOf("Track.slg"), 3, progress_.Address(), &copyId), 0);
  ASSERT_GE(copyId, 0);
  EXPECT_TRUE(store.IsFileBusy(copyId));
  ASSERT_TRUE(store.RunNextJob());

  EXPECT_EQ(Progress(progress_, copyId),
            (std::vector<std::pair<int32_t, int32_t>>{{32768, 70000}, {65536, 70000}, {70000, 70000}}));
  EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + "Track.slg"), bytes);
  EXPECT_TRUE(NoPartialFilesOnTheCard());
  EXPECT_FALSE(store.IsFileBusy(copyId));
  EXPECT_EQ(Describe(Drain(listener)), "files");
  tFlashFileInfo info;
  ASSERT_EQ(flash.GetFileInfoById(copyId, info), 0);
  EXPECT_EQ(info.Size, 70000);
  EXPECT_EQ(info.DeviceIndex, 3);
}

TEST_F(FlashProgrammerTest, ACopyOverAFileOfTheSameNameLeavesOneListing) {
  tFlashTestFolder::WriteFile(demo_ + "route.gpx", "new content");
  // The two names differ only in case, and the copy still has to replace this file rather than sit
  // beside it.
  tFlashTestFolder::WriteFile(card_ + "ROUTE.gpx", "old");
  tFlashStore& store = GetFlashStore();
  store.Start();
  tInterfaceFlash flash;
  const int32_t old = FileIdOf("ROUTE.gpx");
  ASSERT_GE(old, 0);
  int32_t copyId = -1;
  ASSERT_EQ(flash.CopyFile(FileIdOf("route.gpx"), 3, progress_.Address(), &copyId), 0);
  tFlashFileInfo info;
  EXPECT_EQ(flash.GetFileInfoById(old, info), 0) << "the old file stays listed until the copy is complete";
  ASSERT_TRUE(store.RunNextJob());
  EXPECT_NE(flash.GetFileInfoById(old, info), 0);
  ASSERT_EQ(flash.GetFileInfoById(copyId, info), 0);
  // "new content" has 11 characters and "old" has 3, so the size tells which content the listing
  // describes.
  EXPECT_EQ(info.Size, 11);
  int16_t count = 0;
  flash.GetFileCount(&count);
  // The two are the source on device 0 and the copy on the card.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(tFlashTestFolder::Names(card_).size(), 1u);

  // A file is not copied onto itself.
  EXPECT_EQ(flash.CopyFile(copyId, 3, progress_.Address(), &copyId), 5);
}

TEST_F(FlashProgrammerTest, CopyRefusalsAnswerTheirCodes) {
  tFlashTestFolder::WriteFile(demo_ + "a.slg", std::string(5000, 'a'));
  tFlashStore& store = GetFlashStore();
  store.Start();
  tInterfaceFlash flash;
  const int32_t source = FileIdOf("a.slg");
  // Preset to a value that is neither a failure nor a likely id, so the -1 below proves that a
  // refusal writes the output.
  int32_t id = 7;
  EXPECT_EQ(flash.CopyFile(999, 3, progress_.Address(), &id), 3);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(flash.CopyFile(source, 0, progress_.Address(), &id), 4)
      << "a folder device other than the card has no room";
  EXPECT_EQ(flash.CopyFile(source, 8, progress_.Address(), &id), 1);
  // Lowering the field directly makes the card too small for the 5000 bytes without filling a real
  // volume.
  store.Devices[3]->FreeBytes = 100;
  EXPECT_EQ(flash.CopyFile(source, 3, progress_.Address(), &id), 4);
  RemoveCard();
  // The store learns of the removal only through a poll. After it the card slot answers 1, the
  // same code as device index 8, which does not exist.
  store.PingDevices();
  EXPECT_EQ(flash.CopyFile(source, 3, progress_.Address(), &id), 1);
  // Each refusal is decided before anything is queued, so no job is left to fail later.
  EXPECT_EQ(store.JobCount(), 0);
}

TEST_F(FlashProgrammerTest, PullingTheCardDuringACopyEndsItWithAFailureNotice) {
  const std::string bytes = tFlashTestFolder::Pattern(70000, 5);
  tFlashTestFolder::WriteFile(demo_ + "Track.slg", bytes);
  tFlashTestFolder::WriteFile(maps_ + "chart.lcm", "chart");
  tFlashStore& store = GetFlashStore();
  store.Start();
  const int32_t chartId = FileIdOf("chart.lcm");
  tInterfaceFlash flash;
  int32_t copyId = -1;
  ASSERT_EQ(flash.CopyFile(FileIdOf("Track.slg"), 3, progress_.Address(), &copyId), 0);

  RemoveCard();
  // The copy was accepted while the card was there. Its job stays queued through the poll and must
  // still run, because whoever waits on the progress mailbox needs a last notice.
  store.PingDevices();
  ASSERT_TRUE(store.RunNextJob());

  const auto steps = Progress(progress_, copyId);
  // Checked first because back() on an empty vector is undefined.
  ASSERT_FALSE(steps.empty());
  EXPECT_LT(steps.back().first, 70000) << "the last notice must not read as a finished copy";
  EXPECT_EQ(steps.back().second, 70000);
  // Nothing of the other devices is touched.
  EXPECT_EQ(tFlashTestFolder::ReadFile(demo_ + "Track.slg"), bytes);
  tByteBlock data;
  // Asking for 100 bytes of a five-byte file returns just the five.
  ASSERT_EQ(flash.ReadFileRange(chartId, 0, 100, data), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.Bytes()), static_cast<size_t>(data.Length())),
            "chart");
  EXPECT_TRUE(store.Devices[0]->IsReady());
  EXPECT_TRUE(store.Devices[1]->IsReady());
}

TEST_F(FlashProgrammerTest, PullingTheCardDuringWritesEndsThemWithFailureAnswers) {
  StartFlashTasks();
  tFlashTestFolder::WriteFile(demo_ + "keep.slg", "keep");
  tPackageFlash flash;
  int32_t id = -1;
  ASSERT_EQ(flash.OpenFileForWrite(3, 100, tString("trip.txt"), 0, 0, 4, &id), 0);
  const std::string chunk = tFlashTestFolder::Pattern(10000);
  // The size of 100 given at the open does not cap the data: 10000 bytes are accepted.
  EXPECT_EQ(flash.WriteFileData(id, tByteBlock(chunk.data(), static_cast<int32_t>(chunk.size()))), 0);
  RemoveCard();
  GetFlashStore().PollDevices();
  // The poll runs on the flash task; the card's files are gone once it has.
  auto cardReady = [&flash] {
    uint8_t ready = 0;
    flash.GetDeviceInfo(3, nullptr, &ready, nullptr, nullptr, nullptr, nullptr, nullptr);
    return ready != 0;
  };
  // The deadline of 20 seconds turns a poll that never takes effect into a failed test instead of
  // a hang.
  for (uint32_t start = MonotonicMilliseconds(); cardReady();) {
    ASSERT_LT(MonotonicMilliseconds() - start, 20000u);
    SleepMilliseconds(1);
  }
  EXPECT_EQ(flash.WriteFileData(id, tByteBlock(chunk.data(), static_cast<int32_t>(chunk.size()))), 1);
  // The close reports the loss as well, so a caller that had stopped writing before the card left
  // would still learn of it.
  EXPECT_EQ(flash.CloseFile(id), 1);
  uint8_t demoReady = 0;
  flash.GetDeviceInfo(0, nullptr, &demoReady, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(demoReady, 1);
  EXPECT_EQ(tFlashTestFolder::ReadFile(demo_ + "keep.slg"), "keep");
}

TEST_F(FlashProgrammerTest, TheShutdownFlushLeavesEveryWrittenFileComplete) {
  StartFlashTasks();
  tPackageFlash flash;
  std::string expected[3];
  int32_t ids[3];
  for (int f = 0; f < 3; ++f) {
    ASSERT_EQ(flash.OpenFileForWrite(3, 100, tString(("log" + std::to_string(f) + ".txt").c_str()), 0, 0, 4,
                                     &ids[f]),
              0);
  }
  // Writes faster than the programmer: several jobs are still queued when
  // the unit shuts down.
  for (int round = 0; round < 4; ++round) {
    for (int f = 0; f < 3; ++f) {
      // The rounds write 5000, 5037, 5074 and 5111 bytes, 20222 per file. Changing lengths and
      // seeds make a lost, repeated or swapped chunk show up in the comparison.
      const std::string chunk = tFlashTestFolder::Pattern(5000 + 37 * round, f + round);
      expected[f] += chunk;
      flash.FlushFile(ids[f]);
      ASSERT_EQ(flash.WriteFileData(ids[f], tByteBlock(chunk.data(), static_cast<int32_t>(chunk.size()))), 0);
    }
  }
  // None of the three files is closed, so the shutdown itself has to finish them. The files are
  // read right after this call, which therefore must not return before the queued data is written.
  EnterShutdownMode(0);
  EXPECT_TRUE(IsShuttingDown());
  for (int f = 0; f < 3; ++f)
    EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + "log" + std::to_string(f) + ".txt"), expected[f]) << f;
  EXPECT_TRUE(NoPartialFilesOnTheCard());
}

}  // namespace
