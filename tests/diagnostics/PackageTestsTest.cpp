/*
 * Runs the burn-in counter and its stored history, the option records, the test text, the test
 * tune, idle waiting and shutdown against a test store and a clock moved by hand. A burn-in case
 * puts finished runs in the store, turns the mode on and counts the records, which opens the next
 * one in TestsData; each tick then updates that open record and, past a time limit, the store.
 * Restart drops what was not committed, so a read after it tells a commit from a plain write.
 * Clock, start mode and TestsData outlive a case, so the fixture resets them.
 */
#include "diagnostics/PackageTests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "alarms/AudioEngine.h"
#include "alarms/PackageAudio.h"
#include "alarms/SoundOptions.h"
#include "device/ModelTable.h"
#include "diagnostics/TestsData.h"
#include "kernel/KernelLock.h"
#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "kernel/Task.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/FlashStore.h"
#include "storage/store/StoreTestSupport.h"

namespace {

// The fake clock, in milliseconds. SetUp zeroes it before the first GetMilliseconds call, so a
// later value is the time elapsed since then.
uint32_t Now = 0;
uint32_t TestClock() { return Now; }

class PackageTestsTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    ThreadsStarted = 1;
    Restart();
    TestsData().ResetForTest();
    Now = 0;
    SetMillisecondSourceForTest(&TestClock);
    GetMilliseconds();  // takes the base: the clock reads Now from here on
  }
  // Start mode and clock source are process-wide: a start mode of 1 left behind by one case would
  // stop the ticks of the next.
  void TearDown() override {
    SetMillisecondSourceForTest(nullptr);
    SetStartMode(0);
    TestsData().ResetForTest();
    StoreTest::TearDown();
  }

  // Packs four 16-bit values into the slot that equals the run's index. Stored unpacks them in the
  // same order, so the two must change together.
  static void StoreRecord(const tBurnInRecord& r) {
    tPackedOptions options;
    options.WriteInt16(r.Index).WriteInt16(r.FixCycles).WriteInt16(r.Cycles).WriteInt16(r.RunCounter);
    int32_t id = kBurnInHistoryId;
    tInterfaceDataStorage().WriteObject(id, r.Index, options);
  }
  // False when the slot can't be read, and also when the record is shorter than four values; in
  // the second case r has already been overwritten.
  static bool Stored(int16_t slot, tBurnInRecord& r) {
    tPackedOptions options;
    int32_t id = kBurnInHistoryId;
    if (tInterfaceDataStorage().ReadObject(id, slot, options) != 0) return false;
    options.ReadInt16(r.Index).ReadInt16(r.FixCycles).ReadInt16(r.Cycles).ReadInt16(r.RunCounter);
    return !options.ReadPastEnd;
  }
  // Burn-in on with two finished runs in the history: the run opens record 2.
  static void OpenThirdRun() {
    StoreRecord({0, 5, 6, 3900});
    StoreRecord({1, 2, 3, 1200});
    tPackageTests::WriteBurnInMode(true);
    // The count is also what opens record 2, so it has to follow both stores and the mode switch.
    // Two stored runs and the open one make 3.
    ASSERT_EQ(tPackageTests::CountTestRecords(), 3);
  }
  // Counts lines, not occurrences: a line holding the text twice adds one. The kernel lock is held
  // for the whole walk of the shared ring.
  static int TraceLines(const char* text) {
    tKernelLockScope kernel;
    int n = 0;
    for (const auto& line : TraceRing.lines) n += std::strstr(line, text) != nullptr;
    return n;
  }
};

bool SameRecord(const tBurnInRecord& a, const tBurnInRecord& b) {
  return a.Index == b.Index && a.FixCycles == b.FixCycles && a.Cycles == b.Cycles &&
         a.RunCounter == b.RunCounter;
}

TEST_F(PackageTestsTest, TheVersionTextsAreTheUnitsOwn) {
  tString product, second, version, stamp;
  int32_t major = 0, minor = -1;
  EXPECT_EQ(GetSoftwareVersionInfo(product, major, minor, second, version, stamp), 0);
  EXPECT_STREQ(product.ToUtf8().Get(), GetProductName());
  EXPECT_EQ(major, 113);
  EXPECT_EQ(minor, 0);
  EXPECT_STREQ(second.ToUtf8().Get(), "");
  EXPECT_STREQ(version.ToUtf8().Get(), "2.0.2.dev.0");
  EXPECT_STREQ(stamp.ToUtf8().Get(), "May  6 2013  16:18:36");
}

TEST_F(PackageTestsTest, BoolOptionsReadFalseOnANewStoreAndAreWrittenBack) {
  for (int32_t object : {kBurnInModeOptionId, kTestsStartOptionId}) {
    SCOPED_TRACE(object);
    // Neither false nor true, so the 0 expected below must have been written by the read.
    uint8_t value = 7;
    if (object == kBurnInModeOptionId)
      tPackageTests::ReadBurnInMode(value);
    else
      tPackageTests::ReadSetting154(value);
    EXPECT_EQ(value, 0);
    tPackedOptions stored;
    int32_t id = object;
    // Reading a missing option also stores its default, so the slot now holds one byte, 0.
    ASSERT_EQ(tInterfaceDataStorage().ReadObject(id, 0, stored), 0);
    EXPECT_EQ(stored.Size(), 1);
    EXPECT_EQ(stored.Bytes()[0], 0);
  }
  tPackageTests::WriteBurnInMode(true);
  tPackageTests::WriteSetting154(true);
  uint8_t mode = 0, option = 0;
  tPackageTests::ReadBurnInMode(mode);
  tPackageTests::ReadSetting154(option);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(option, 1);
  // A write updates the copy in TestsData as well as the stored record.
  EXPECT_EQ(TestsData().BurnInMode, 1);
  EXPECT_EQ(TestsData().TestsStartOption, 1);
}

TEST_F(PackageTestsTest, WithBurnInOffNothingIsCountedOrRead) {
  StoreRecord({0, 1, 1, 10});
  tBurnInRecord record;
  // The record in slot 0 is ignored while the mode is off: the count stays 0 and a read reports
  // the mode instead of a missing record.
  EXPECT_EQ(tPackageTests::CountTestRecords(), 0);
  EXPECT_EQ(tPackageTests::ReadTestRecord(0, record), kTestRecordBurnInOff);
}

TEST_F(PackageTestsTest, CountingOpensTheNextRecordAndReadsGiveOpenStoredOrMissing) {
  OpenThirdRun();
  tBurnInRecord record;
  EXPECT_EQ(tPackageTests::ReadTestRecord(1, record), kTestRecordFound);
  EXPECT_TRUE(SameRecord(record, {1, 2, 3, 1200}));
  // Slot 2 is still empty in the store; the open record answers from memory, with its index set
  // and its counters at zero.
  EXPECT_EQ(tPackageTests::ReadTestRecord(2, record), kTestRecordFound);
  EXPECT_TRUE(SameRecord(record, {2, 0, 0, 0}));
  EXPECT_EQ(tPackageTests::ReadTestRecord(3, record), kTestRecordMissing);
  // Counted once per run.
  StoreRecord({2, 0, 0, 0});
  // A fresh count would now find slots 0 to 2 filled, open record 3 and return 4.
  EXPECT_EQ(tPackageTests::CountTestRecords(), 3);
}

TEST_F(PackageTestsTest, ATickInTheFirstFifteenMinutesCountsButStoresNothing) {
  OpenThirdRun();
  // Exactly 15 x 60 x 1000 ms. The limit itself still belongs to the quiet period; one millisecond
  // more and the tick stores.
  Now = 900000;
  bool running = false;
  tPackageTests::BurnInTick(running);
  EXPECT_TRUE(running);
  // One tick adds 1 to Cycles and 10 to RunCounter, however far the clock moved.
  EXPECT_TRUE(SameRecord(TestsData().CurrentRecord, {2, 0, 1, 10}));
  tBurnInRecord stored;
  EXPECT_FALSE(Stored(2, stored));
  Now = 900001;
  tPackageTests::BurnInTick(running);
  ASSERT_TRUE(Stored(2, stored));
  EXPECT_TRUE(SameRecord(stored, {2, 0, 2, 20}));
}

TEST_F(PackageTestsTest, TheFirstStoreCommitsThenEverySeventh) {
  OpenThirdRun();
  Now = 1000000;
  bool running = false;
  tPackageTests::BurnInTick(running);  // commits
  // Seven ticks bring Cycles to 7 in memory, but these six commit nothing, so slot 2 reads 1 after
  // the restart.
  for (int i = 0; i < 6; ++i) tPackageTests::BurnInTick(running);
  Restart();  // a power cut: what was committed survives
  tBurnInRecord stored;
  ASSERT_TRUE(Stored(2, stored));
  EXPECT_EQ(stored.Cycles, 1);
}

TEST_F(PackageTestsTest, TheLastTickEndsTheRunAndCommitsAtOnce) {
  OpenThirdRun();
  Now = 1000000;
  bool running = true;
  tPackageTests::BurnInTick(running);  // the first store commits; countdown 6
  tPackageTests::BurnInTick(running);  // countdown 5
  // One tick short of the end: 3890 + 10 = 3900 finishes the run. The commit happens although the
  // countdown stands at 5, and Cycles is 3 after three ticks.
  TestsData().CurrentRecord.RunCounter = 3890;
  tPackageTests::BurnInTick(running);
  EXPECT_FALSE(running);
  Restart();
  tBurnInRecord stored;
  ASSERT_TRUE(Stored(2, stored));
  EXPECT_TRUE(SameRecord(stored, {2, 0, 3, 3900}));
}

TEST_F(PackageTestsTest, TheFactoryTestStartAndBurnInOffStopTheTicks) {
  bool running = true;
  tPackageTests::BurnInTick(running);
  EXPECT_FALSE(running);
  OpenThirdRun();
  SetStartMode(1);
  // Set back to true so that the false below is this tick's own answer. Cycles staying 0 shows
  // that a refused tick counts nothing.
  running = true;
  tPackageTests::BurnInTick(running);
  EXPECT_FALSE(running);
  EXPECT_EQ(TestsData().CurrentRecord.Cycles, 0);
}

TEST_F(PackageTestsTest, AFullHistoryKeepsTheRunInMemoryAndSaysSoOnce) {
  for (int16_t i = 0; i < kBurnInHistorySlots; ++i) StoreRecord({i, 0, 1, 10});
  tPackageTests::WriteBurnInMode(true);
  // The slots run from 0 to 35, so the open run gets index 36, which has no slot, and the count is
  // 36 + 1.
  EXPECT_EQ(tPackageTests::CountTestRecords(), 37);
  Now = 1000000;
  bool running = false;
  tPackageTests::BurnInTick(running);
  tPackageTests::BurnInTick(running);
  EXPECT_TRUE(running);
  tBurnInRecord record;
  EXPECT_EQ(tPackageTests::ReadTestRecord(36, record), kTestRecordFound);
  EXPECT_EQ(record.Cycles, 2);
  // Both ticks are past the fifteen minutes and find no slot, yet the message is traced once.
  EXPECT_EQ(TraceLines("Burn-in history full"), 1);
}

TEST_F(PackageTestsTest, ClearingTheHistoryOpensRecordZero) {
  OpenThirdRun();
  tPackageTests::ClearBurnInHistory();
  // Clearing also replaces the open record: the run that had index 2 starts again as record 0 and
  // is the one record counted.
  EXPECT_TRUE(SameRecord(TestsData().CurrentRecord, {0, 0, 0, 0}));
  EXPECT_EQ(tPackageTests::CountTestRecords(), 1);
  tBurnInRecord record;
  EXPECT_EQ(tPackageTests::ReadTestRecord(1, record), kTestRecordMissing);
}

TEST_F(PackageTestsTest, TheTestTextIsCommittedAndEmptyWhenMissing) {
  // A missing text is no error: the call returns kTestTextOk and must replace this x with an empty
  // string.
  tString text("x");
  EXPECT_EQ(ReadTestText(text), kTestTextOk);
  EXPECT_STREQ(text.ToUtf8().Get(), "");
  EXPECT_EQ(WriteTestText(tString("factory 7")), kTestTextOk);
  Restart();
  EXPECT_EQ(ReadTestText(text), kTestTextOk);
  EXPECT_STREQ(text.ToUtf8().Get(), "factory 7");
}

TEST_F(PackageTestsTest, ATestTuneReplacesTheToneAndModeThreeOnlySetsTheVolume) {
  // Each program handed to the engine takes the next play id, whether or
  // not a sound device could be opened.
  auto currentId = [] {
    tKernelLockScope kernel;
    return AudioEngine.CurrentId();
  };
  tSoundOptions options;
  const int32_t before = currentId();
  // The volume, 300, is saved to the sound options, but no program reaches the engine, so the play
  // id stays.
  PlayTestTune({1, 0, 300, kTestTuneVolumeOnly});
  tPackageAudio().LoadSoundOptions(options);
  EXPECT_EQ(options.VolumeLevel, 300);
  EXPECT_EQ(currentId(), before);

  PlayTestTune({1, 1000, 512, 0});
  const int32_t tone = currentId();
  EXPECT_NE(tone, before);
  // Even with 0 as its first value a tune is handed to the engine and moves the play id on.
  PlayTestTune({0, 1000, 512, 0});
  EXPECT_NE(currentId(), tone);
  tPackageAudio().LoadSoundOptions(options);
  EXPECT_EQ(options.VolumeLevel, 512);
}

TEST_F(PackageTestsTest, WaitForIdleReturnsOnceTheIdleTaskHasRun) {
  // Stands in for the idle task. It runs on its own thread because WaitForIdle blocks the caller,
  // and it sets the event only after seeing the request, which WaitForIdle has taken back by the
  // time it returns.
  std::thread idle([] {
    while (IdleRequested.load() == 0) std::this_thread::yield();
    IdleEvent.Set();
  });
  WaitForIdle();
  idle.join();
  EXPECT_EQ(IdleRequested.load(), 0);
}

// The shutdown runs while other tasks may still run: it makes nothing on
// its way. A flash package that never started has nothing to flush, so its
// state object is not made just to be flushed.
TEST(EnterShutdownModeTest, MakesNoFlashStateAndSetsTheFlag) {
  // The flags go back as they were: the cases after this one in the same
  // process need live locks and mailboxes.
  struct tFlagsBack {
    // A destructor does this so that the flags are restored even when the ASSERT below leaves the
    // test early.
    ~tFlagsBack() {
      ShuttingDown = 0;
      ThreadsStarted = 0;
    }
  } back;
  ThreadsStarted = 1;
  // The precondition: had a store object existed already, the same check after the shutdown would
  // say nothing about who made it.
  ASSERT_EQ(ExistingFlashStore(), nullptr);
  tPackageTests::PrepareShutdown();
  EXPECT_EQ(ExistingFlashStore(), nullptr);
  EXPECT_TRUE(IsShuttingDown());
}

}  // namespace
