#include "events/PeriodicSave.h"

#include <gtest/gtest.h>

#include "kernel/KernelLock.h"
#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "platform/Clock.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"

namespace {

using SaveAllPeriodicTest = StoreTest;

int StateWrites = 0;
void CountStateWrite() { ++StateWrites; }

// Steps until a save falls due; the number of steps taken.
uint32_t StepsToSave(uint32_t limit) {
  for (uint32_t step = 1; step <= limit; ++step)
    if (tPeriodicSave::Step()) return step;
  return 0;
}

TEST_F(SaveAllPeriodicTest, SavesEvery300002StepsOnceEnabled) {
  tPeriodicSave::ResetForTest();
  EXPECT_EQ(StepsToSave(400000), 0u);  // not enabled: no counting
  EXPECT_EQ(tPeriodicSave::Counter(), 0u);

  ThreadsStarted = 1;
  tPeriodicSave::Enable();
  // Only the counting is looked at: the saving thread ends at its first
  // wake-up once the unit shuts down.
  SetShuttingDown();
  EXPECT_EQ(StepsToSave(400000), 300002u);
  EXPECT_EQ(tPeriodicSave::Counter(), 0u);
  EXPECT_EQ(StepsToSave(400000), 300002u);
}

TEST_F(SaveAllPeriodicTest, TheDueSaveRunsOffTheTickAndReachesTheFile) {
  Restart();
  tPeriodicSave::ResetForTest();
  tPeriodicSave::SetStateWriter(&CountStateWrite);
  ThreadsStarted = 1;
  tPeriodicSave::Enable();
  tInterfaceDataStorage storage;
  tPackedOptions options;
  options.WriteInt32(5);
  int32_t id = 65;
  ASSERT_EQ(storage.WriteObject(id, 0, options), 0);

  {
    // The tick holds the kernel lock while it steps.
    tKernelLockScope tick;
    ASSERT_EQ(StepsToSave(400000), 300002u);
  }
  for (int i = 0; i < 1000 && tPeriodicSave::SavesRun() == 0; ++i) SleepMilliseconds(10);
  ASSERT_EQ(tPeriodicSave::SavesRun(), 1u);
  EXPECT_EQ(StateWrites, 1);
  Restart();  // the next run finds the setting on the file
  tPackedOptions read;
  ASSERT_EQ(storage.ReadObject(id, 0, read), 0);
  int32_t value = 0;
  read.ReadInt32(value);
  EXPECT_EQ(value, 5);
  SetShuttingDown();
}

}  // namespace
