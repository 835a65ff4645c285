#include "gps/GPSTasks.h"

#include <gtest/gtest.h>

#include "GPSTestSupport.h"
#include "gps/NavigationMessages.h"
#include "gps/PackageGPS.h"
#include "gps/PackageNavigation.h"
#include "kernel/CallbackPackage.h"
#include "kernel/ComponentServer.h"

namespace {

// The GPS and navigation packages started as the task table starts them,
// served one message at a time as the "Initialization" thread serves them.
class GPSTasksTest : public GPSTest {
protected:
  void SetUp() override {
    GPSTest::SetUp();
    shared_ = tMailboxRef::New();
    for (void (*entry)(void*) : {&GPSTask, &NavigationTask}) {
      tRegistrationRecord record;
      record.sharedMailbox = shared_;
      entry(&record);
      ASSERT_GE(record.slot, 0);
      CallbackTable[record.slot] = record.callback;
    }
    Serve();
    // Off the whole second, so that each second of ticks carries one.
    GetGPSState().ClockTick(1);
    Serve();
  }
  // Serves what waits in the shared mailbox; the number served.
  int Serve() {
    int served = 0;
    tMessageRef message;
    while (shared_->Receive(&message) == 0) {
      const int16_t slot = message->targetSlot;
      if (slot >= 0 && slot < kMailboxSlotCount && CallbackTable[slot]) CallbackTable[slot](&message);
      ++served;
    }
    return served;
  }
  // One second of the clock (the tick's calls) and the epoch it posts.
  void Second() {
    Advance(1000);
    for (int i = 0; i < 200; ++i) GetGPSState().ClockTick(5);
    Serve();
  }
  std::vector<tMsgNVNavUpdate*> NavUpdates() {
    keep_ = Drain();
    std::vector<tMsgNVNavUpdate*> updates;
    for (const tMessageRef& m : keep_)
      if (m->packageId == kNavigationPackageId && m->number == kMsgNVNavUpdate)
        updates.push_back(MessageAs<tMsgNVNavUpdate>(m));
    return updates;
  }
  tMailboxRef shared_;
  std::vector<tMessageRef> keep_;
};

TEST_F(GPSTasksTest, StoredSimulatorMovesTheBoatEverySecondThroughNavigation) {
  // Option 23 stored with the simulator on, as a previous run left it.
  tPackageGPS gps;
  tSimulatorSettings settings;
  settings.Simulate = true;
  settings.Speed = 60.0;
  gps.WriteSimulatorSettings(settings);
  GetGPSState().ApplySimulatorSettings(tSimulatorSettings());  // a fresh start: off
  ASSERT_FALSE(GetGPSState().IsSimulating());

  // Data storage registers: the package applies its stored options.
  ComponentServer.RegisterComponent(6, kPackagePriority, Box());
  Serve();
  Drain();
  EXPECT_TRUE(GetGPSState().IsSimulating());

  ASSERT_TRUE(tPackageNavigation().SubscribeNavUpdate(3, Box()));
  double latitude = 0.0;
  for (int second = 0; second < 5; ++second) {
    Second();
    auto updates = NavUpdates();
    ASSERT_EQ(updates.size(), 1u) << second;
    EXPECT_EQ(updates[0]->Simulated, 1);
    EXPECT_EQ(updates[0]->Key, 3);
    if (second > 0) {
      EXPECT_NEAR(updates[0]->Latitude - latitude, 60 * 8.09288169518978e-08, 1e-12);
    }
    latitude = updates[0]->Latitude;
  }
}

TEST_F(GPSTasksTest, TimeReachesSubscribersOncePerSecondAndPowerSavingClearsTheSourceFlag) {
  tPackageGPS gps;
  ASSERT_TRUE(gps.SubscribeTime(1, Box()));
  for (int second = 0; second < 3; ++second) Second();
  int32_t updates = 0;
  for (const tMessageRef& m : Drain()) updates += m->number == kMsgGPTimeUpdate;
  EXPECT_EQ(updates, 3);

  gps.SetSourceFlag(1);
  const int32_t values[6] = {0, 400, 1000, 1000, 2000000000, 10};
  gps.WritePowerSavingOptions(values);
  EXPECT_EQ(gps.GetSourceFlag(), 1);
  Serve();
  EXPECT_EQ(gps.GetSourceFlag(), 0);
}

}  // namespace
