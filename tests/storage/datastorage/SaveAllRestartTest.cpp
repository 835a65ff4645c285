// Two runs of the unit's whole start-up against one store file, each in a
// process of its own: what the first changes through the package and leaves
// to the shutdown's save is there in the second.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

#include "app/Startup.h"
#include "events/EventGenerator.h"
#include "groups/GroupManager.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/ComponentServer.h"
#include "kernel/FileNames.h"
#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "platform/Clock.h"
#include "storage/datastorage/DataStorageMessages.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kLogDistanceId = 13;

enum tRunResult : int {
  kRunOk = 0,
  kNotRegistered = 10,
  kWriteFailed,
  kSettingMissing,
  kWaypointMissing,
  kRouteMissing,
  kSaveFailed,
  kNotStarted,
  kNotShutDown,
};

bool WaitForPackage() {
  for (int i = 0; i < 3000; ++i) {
    tMailAddress address;
    if (ComponentServer.GetPrimaryComponent(kDataStoragePackage, &address) == 0) return true;
    SleepMilliseconds(10);
  }
  return false;
}

// The unit has finished its start: the event generator has taken the store's
// settings and started the navigation, and the first page is open. A shutdown in the middle of the start
// would leave those tasks working on while every package lock is already
// inert.
bool WaitForStart() {
  tGroupManager& manager = tGroupManager::Global();
  for (int i = 0; i < 3000; ++i) {
    int16_t windows = 0;
    manager.CallAsManagerForTest([&] { windows = manager.GroupWindowCount(); });
    const tStartupFlags startup = EventGenerator().Startup();
    if (windows > 0 && startup.DataStorageReady && startup.NavigationStarted) return true;
    SleepMilliseconds(10);
  }
  return false;
}

// The first run: a setting left unsaved, a new waypoint and a new route,
// then the shutdown, asked of the group manager's task as the power key
// asks it (on that task no page is drawn once the locks are inert), and
// waited for.
int FirstRun() {
  if (!WaitForPackage()) return kNotRegistered;
  tInterfaceDataStorage storage;
  tPackedOptions log;
  log.WriteDouble(12.5);
  int32_t id = kLogDistanceId;
  if (storage.WriteObject(id, 0, log) != 0) return kWriteFailed;
  tWaypointRecord waypoint;
  waypoint.Name = tString("HARBOUR");
  waypoint.Position.y = 1234567;
  waypoint.Position.x = -7654321;
  int16_t slot = -1, route = -1;
  if (storage.AddWaypoint(waypoint, slot) != 0) return kWriteFailed;
  if (storage.AddRoute(0, route) != 0 || storage.SetRouteName(route, tString("HOME")) != 0 ||
      storage.InsertRouteLeg(route, 0, slot) != 0)
    return kWriteFailed;
  if (storage.SaveAll() != 0) return kSaveFailed;  // the periodic save's call
  tPackedOptions later;
  later.WriteDouble(99.25);
  if (storage.WriteObject(id, 0, later) != 0) return kWriteFailed;
  if (!WaitForStart()) return kNotStarted;
  tInterfaceGroupManager().ShutDown();
  for (int i = 0; i < 6000 && !IsShuttingDown(); ++i) SleepMilliseconds(10);
  return IsShuttingDown() ? kRunOk : kNotShutDown;
}

int SecondRun() {
  if (!WaitForPackage()) return kNotRegistered;
  tInterfaceDataStorage storage;
  tPackedOptions log;
  int32_t id = kLogDistanceId;
  if (storage.ReadObject(id, 0, log) != 0) return kSettingMissing;
  double distance = 0;
  log.ReadDouble(distance);
  if (distance != 99.25) return kSettingMissing;

  int16_t count = 0, slot = -1;
  storage.GetWaypointCount(count);
  if (count != 1 || storage.GetWaypointSlot(0, slot) != 0) return kWaypointMissing;
  tWaypointRecord waypoint;
  if (storage.GetWaypoint(slot, waypoint) != 0 || !(waypoint.Name == tString("HARBOUR")) ||
      waypoint.Position.y != 1234567 || waypoint.Position.x != -7654321)
    return kWaypointMissing;

  int16_t routes = 0, route = -1, legs = 0, leg = -1;
  storage.GetRouteCount(routes);
  if (routes != 1 || storage.GetRouteSlot(0, route) != 0) return kRouteMissing;
  tString name;
  storage.GetRouteName(route, name);
  storage.GetRouteLegCount(route, legs);
  storage.GetRouteLeg(route, 0, leg);
  if (!(name == tString("HOME")) || legs != 1 || leg != slot) return kRouteMissing;
  return kRunOk;
}

// Runs the unit's start-up and then run() in a child process.
int RunUnit(const fs::path& executable, int (*run)()) {
  const pid_t child = fork();
  if (child == 0) {
    if (!DeriveFileNames(executable.string())) _exit(2);
    InitApplication();
    _exit(run());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SaveAllRestart, SettingsAndUserDataChangedInOneRunAreThereInTheNext) {
  char pattern[] = "/tmp/saveall-restart.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  const fs::path executable = folder / "Unit";

  EXPECT_EQ(RunUnit(executable, &FirstRun), kRunOk);
  EXPECT_TRUE(fs::exists(folder / "Unit.dat"));
  EXPECT_EQ(RunUnit(executable, &SecondRun), kRunOk);
  fs::remove_all(folder);
}

}  // namespace
