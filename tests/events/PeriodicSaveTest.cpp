#include "events/PeriodicSave.h"

#include <gtest/gtest.h>

#include <thread>

#include "EventGeneratorFixture.h"
#include "kernel/MessagingFixture.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

using PeriodicSaveTest = EventGeneratorTest;

TEST_F(PeriodicSaveTest, EverythingIsSavedEvery300002TicksOnceTheDataSearchIsThere) {
  RunTicks(1000);  // not counted before the data search registers
  Generator().HandleStartupProgress(5, tMailAddress{3, 1});
  {
    tLockScope lock(Generator().Lock);
    Generator().CoreRecord.RunningSeconds = 4242;
  }
  // Without a saving thread the save runs on the task itself. The count is
  // the process's.
  const uint32_t before = tPeriodicSave::SavesRun();
  for (int tick = 1; tick <= 300001; ++tick) Generator().ProcessInterval();
  EXPECT_EQ(tPeriodicSave::SavesRun(), before);
  Generator().ProcessInterval();
  EXPECT_EQ(tPeriodicSave::SavesRun(), before + 1);
  Restart();  // the next run finds the core record on the file
  int32_t id = 86;
  tPackedOptions read;
  ASSERT_EQ(tInterfaceDataStorage().ReadObject(id, 0, read), 0);
  double log = -1;
  uint32_t seconds = 0;
  read.ReadDouble(log);
  read.ReadUInt32(seconds);
  EXPECT_GE(seconds, 4242u);
}

// The saving thread is one per process and runs for good once started, as
// on the unit: its case is a suite of its own, which CTest runs in a process
// of its own, so that the case above saves on the task as a process
// without the thread does.
using PeriodicSaveThreadTest = EventGeneratorTest;

TEST_F(PeriodicSaveThreadTest, TheSavingThreadWritesEverythingUnsavedToTheFile) {
  tWatchdog watchdog;
  ASSERT_TRUE(tPeriodicSave::Start());
  tPackedOptions options;
  options.WriteInt32(5);
  int32_t id = 65;
  ASSERT_EQ(tInterfaceDataStorage().WriteObject(id, 0, options), 0);
  const uint32_t before = tPeriodicSave::SavesRun();
  tPeriodicSave::Request();
  while (tPeriodicSave::SavesRun() == before) std::this_thread::yield();
  Restart();
  tPackedOptions read;
  ASSERT_EQ(tInterfaceDataStorage().ReadObject(id, 0, read), 0);
  int32_t value = 0;
  read.ReadInt32(value);
  EXPECT_EQ(value, 5);
  SetShuttingDown();
}

}  // namespace
