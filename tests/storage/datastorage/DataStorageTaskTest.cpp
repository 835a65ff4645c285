/*
 * Runs the data-storage task's startup and its message handler against a real store file. One test
 * starts the task on its own thread and checks that other code can find the package only after the
 * load has finished. The others call the message handler directly on the test's thread and look at
 * the result through the interface proxy. The store, the component registration and the waypoint
 * deletion hook are global, so each test first restarts the store and sets the hook it needs.
 */
#include "storage/datastorage/DataStorageTask.h"

#include <gtest/gtest.h>

#include "kernel/ComponentServer.h"
#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "kernel/Task.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "storage/datastorage/DataStorageMessages.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/store/StoreTestSupport.h"
#include "userdata/WaypointDeletion.h"

namespace {

using DataStorageTaskTest = StoreTest;

// x is the negative of y, so two waypoints with different y differ in both coordinates and a
// mix-up of the two would show.
tWaypointRecord Waypoint(const char* name, int32_t y) {
  tWaypointRecord record;
  record.Name = tString(name);
  record.Position.y = y;
  record.Position.x = -y;
  return record;
}

// A result of 0 from the component server means the package is registered; the address itself is
// not used.
bool PackageRegistered() {
  tMailAddress address;
  return ComponentServer.GetPrimaryComponent(kDataStoragePackage, &address) == 0;
}

TEST_F(DataStorageTaskTest, RegistersThePackageOnlyOnceTheStoreIsLoaded) {
  // A run before: one setting on the file.
  Restart();
  {
    // The block ends the proxy and its stream before both stores are reset, and the commit puts
    // the value on the file, the only place it can come back from after the reset.
    tInterfaceDataStorage storage;
    tPackedOptions options;
    options.WriteInt32(77);
    int32_t id = 65;
    ASSERT_EQ(storage.WriteObject(id, 0, options), 0);
    ASSERT_EQ(storage.CommitObject(id, 0), 0);
  }
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();

  ThreadsStarted = 1;
  // Held here, the lock keeps the task inside its load.
  DataStorage.Lock();
  tThread task;
  ASSERT_TRUE(task.Start("DataStorage", tThreadPriority::Normal, &DataStorageTaskEntry, nullptr));
  task.Detach();
  // The task reports that it has started and then waits for the second event before it loads, so
  // the lock above is already held when the load begins.
  TaskStartedEvent.Wait();
  AllTasksCreatedEvent.Set();
  // Gives the task time to reach the lock. Registration before the load would show up here, when
  // clients could still read an empty table.
  SleepMilliseconds(100);
  EXPECT_FALSE(PackageRegistered());
  DataStorage.Unlock();

  // Polls for up to 5 seconds, 500 times 10 ms, because the load ends at an unknown moment after
  // the unlock.
  for (int i = 0; i < 500 && !PackageRegistered(); ++i) SleepMilliseconds(10);
  ASSERT_TRUE(PackageRegistered());
  tInterfaceDataStorage storage;
  EXPECT_TRUE(storage.IsConnected());
  tPackedOptions read;
  int32_t id = 65;
  ASSERT_EQ(storage.ReadObject(id, 0, read), 0);
  int32_t value = 0;
  read.ReadInt32(value);
  EXPECT_EQ(value, 77);
  // The thread is detached and nothing joins it, so the shutdown flag is the signal it gets at the
  // end.
  SetShuttingDown();
}

TEST_F(DataStorageTaskTest, DeleteAllWaypointsKeepsEveryRouteWhole) {
  SetWaypointDeletionHook(&DeleteWaypoint);
  Restart();
  tInterfaceDataStorage storage;
  int16_t slots[4];
  const char* names[] = {"001", "002", "003", "004"};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(storage.AddWaypoint(Waypoint(names[i], 100 * (i + 1)), slots[i]), 0);
  int16_t route = 0;
  ASSERT_EQ(storage.AddRoute(0, route), 0);
  // Only the third waypoint, "003" at y 300, is used by the route; the other three are free to go.
  ASSERT_EQ(storage.InsertRouteLeg(route, 0, slots[2]), 0);

  HandleDataStorageMessage(tRef<tMsgDSDeleteAllWaypointsExceptInRoute>::New());

  int16_t count = 0;
  storage.GetWaypointCount(count);
  ASSERT_EQ(count, 1);  // only the route point, which may reuse a freed slot
  // A route leg stores a waypoint slot. The replacement may sit in another slot than the original,
  // so the leg is compared with the slot that is left and not with slots[2].
  int16_t remaining = -1;
  ASSERT_EQ(storage.GetWaypointSlot(0, remaining), 0);
  int16_t legs = 0;
  storage.GetRouteLegCount(route, legs);
  ASSERT_EQ(legs, 1);
  int16_t leg = -1;
  ASSERT_EQ(storage.GetRouteLeg(route, 0, leg), 0);
  EXPECT_EQ(leg, remaining);
  tWaypointRecord point;
  ASSERT_EQ(storage.GetWaypoint(remaining, point), 0);
  EXPECT_EQ(point.Kind, 1);
  EXPECT_EQ(point.Symbol, 10043);
  EXPECT_EQ(point.Position.y, 300);  // the replaced waypoint's place
  EXPECT_TRUE(point.Name == tString("(1)"));
}

// Without a hook the handler must leave both the waypoints and the route leg as they were, and
// must not stop halfway with the leg already changed.
TEST_F(DataStorageTaskTest, DeleteAllWaypointsDeletesNothingUntilItsDeletionIsInstalled) {
  SetWaypointDeletionHook(nullptr);
  Restart();
  tInterfaceDataStorage storage;
  int16_t slots[2];
  ASSERT_EQ(storage.AddWaypoint(Waypoint("001", 100), slots[0]), 0);
  ASSERT_EQ(storage.AddWaypoint(Waypoint("002", 200), slots[1]), 0);
  int16_t route = 0;
  ASSERT_EQ(storage.AddRoute(0, route), 0);
  ASSERT_EQ(storage.InsertRouteLeg(route, 0, slots[1]), 0);

  HandleDataStorageMessage(tRef<tMsgDSDeleteAllWaypointsExceptInRoute>::New());

  int16_t count = 0;
  storage.GetWaypointCount(count);
  EXPECT_EQ(count, 2);
  int16_t leg = -1;
  ASSERT_EQ(storage.GetRouteLeg(route, 0, leg), 0);
  EXPECT_EQ(leg, slots[1]);
  // The hook outlives this test, so it is put back for whatever runs next.
  SetWaypointDeletionHook(&DeleteWaypoint);
}

TEST_F(DataStorageTaskTest, MessagesWithoutAHandlerOrWithNothingToDoChangeNothing) {
  Restart();
  tInterfaceDataStorage storage;
  int16_t slot = 0;
  ASSERT_EQ(storage.AddWaypoint(Waypoint("001", 5), slot), 0);

  // Number 23 has the right package but no handler. The other message carries 22, the number of
  // the delete-all request, under package 7, so the handler must check the package before the
  // number or the waypoint would be lost.
  tRef<tMessage> unknown = tRef<tMessage>::New(kDataStoragePackage, int16_t(23));
  tRef<tMessage> foreign = tRef<tMessage>::New(7, int16_t(22));
  uint8_t bytes[512] = {1, 2, 3};
  HandleDataStorageMessage(unknown);
  HandleDataStorageMessage(foreign);
  HandleDataStorageMessage(tRef<tMsgDSReceiveVoxaMessage>::New(bytes, uint16_t(512)));
  HandleDataStorageMessage(tMessageRef());

  int16_t count = 0;
  storage.GetWaypointCount(count);
  EXPECT_EQ(count, 1);

  // With no waypoints the delete-all has nothing to do.
  storage.DeleteWaypoint(slot);
  HandleDataStorageMessage(tRef<tMsgDSDeleteAllWaypointsExceptInRoute>::New());
  storage.GetWaypointCount(count);
  EXPECT_EQ(count, 0);
}

TEST_F(DataStorageTaskTest, SaveModeTreeKeepsTheCurrentModeForTheNextRun) {
  Restart();
  tInterfaceDataStorage storage;
  int32_t mode = 4;
  ASSERT_EQ(storage.SetMode(mode, tString("Chart"), 1, 0, 0), 0);
  ASSERT_EQ(storage.SetCurrentMode(mode), 0);

  // No SaveAll or commit follows, so the mode and the current choice can reach the next run only
  // through this message.
  HandleDataStorageMessage(tRef<tMsgDSSaveModeTree>::New());

  Restart();
  int32_t current = -1;
  ASSERT_EQ(storage.GetCurrentMode(current), 0);
  EXPECT_EQ(current, 4);
  int16_t listed = 0;
  storage.GetModeListCount(listed);
  EXPECT_EQ(listed, 1);
}

}  // namespace
