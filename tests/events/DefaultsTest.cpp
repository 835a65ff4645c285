#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "EventGeneratorFixture.h"
#include "alarms/SoundOptions.h"
#include "gps/PackageSerialServer.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

using DefaultsTest = EventGeneratorTest;

int16_t AddWaypoint(const char* name, int32_t kind) {
  tWaypointRecord record;
  record.Name = tString(name);
  record.Kind = kind;
  int16_t slot = -1;
  EXPECT_EQ(tInterfaceDataStorage().AddWaypoint(record, slot), 0);
  return slot;
}

std::vector<std::string> WaypointNames() {
  tInterfaceDataStorage storage;
  int16_t count = 0;
  storage.GetWaypointCount(count);
  std::vector<std::string> names;
  for (int32_t i = 0; i < count; ++i) {
    int16_t slot = -1;
    tWaypointRecord record;
    storage.GetWaypointSlot(i, slot);
    storage.GetWaypoint(slot, record);
    names.push_back(record.Name.ToUtf8().Get());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(DefaultsTest, OnlyRoutePointsAndTargetsNoRouteUsesAreDeleted) {
  tInterfaceDataStorage storage;
  AddWaypoint("user, unused", 0);
  const int16_t userInRoute = AddWaypoint("user, in a route", 0);
  AddWaypoint("route point, unused", 1);
  const int16_t pointInRoute = AddWaypoint("route point, in a route", 1);
  AddWaypoint("target, unused", 2);
  int16_t route = -1;
  ASSERT_EQ(storage.AddRoute(0, route), 0);
  ASSERT_EQ(storage.InsertRouteLeg(route, 0, userInRoute), 0);
  ASSERT_EQ(storage.InsertRouteLeg(route, 1, pointInRoute), 0);

  Generator().DeleteUnusedWaypoints();
  EXPECT_EQ(WaypointNames(),
            (std::vector<std::string>{"route point, in a route", "user, in a route", "user, unused"}));
}

TEST_F(DefaultsTest, TheNmeaOutputFollowsTheSlowestFlaggedPort) {
  struct tRow {
    uint8_t port0On;
    int32_t port0Speed;
    uint8_t port1On;
    int32_t port1Speed;
    int period;
  };
  const tRow rows[] = {
      {0, 0, 0, 0, 1},  // no port flagged: every second
      {1, 0, 0, 3, 8}, {1, 2, 1, 1, 4}, {0, 0, 1, 2, 2}, {1, 5, 0, 0, 1},
  };
  for (const tRow& row : rows) {
    tSerialPortSettings ports;
    ports.NmeaOutputOn = row.port0On;
    ports.Port0Baud = row.port0Speed;
    ports.Flag16 = row.port1On;
    ports.Port1Baud = row.port1Speed;
    tPackageSerialServer().WritePortSettings(ports);
    // The counter runs on from the last output: start from one.
    while (!Generator().PaceNmeaOutput()) {}
    std::vector<int> sent;
    for (int second = 1; second <= 16; ++second)
      if (Generator().PaceNmeaOutput()) sent.push_back(second);
    std::vector<int> expected;
    for (int second = row.period; second <= 16; second += row.period) expected.push_back(second);
    EXPECT_EQ(sent, expected) << "period " << row.period;
  }
}

TEST_F(DefaultsTest, SerialSettingsAreWrittenBackWithTheirDefaults) {
  Generator().ReapplySerialSettings();
  tSerialPortSettings ports;
  tPackageSerialServer().ReadPortSettings(ports);
  EXPECT_EQ(ports.Port0Baud, 2);
  EXPECT_EQ(ports.Port1Baud, 3);
  EXPECT_EQ(ports.NmeaOutputOn, 1);
  int32_t id = 20;
  tPackedOptions stored;
  EXPECT_EQ(tInterfaceDataStorage().ReadObject(id, 0, stored), 0);
  id = 19;
  EXPECT_EQ(tInterfaceDataStorage().ReadObject(id, 0, stored), 0);
}

TEST_F(DefaultsTest, TheResetHandsTheStoredSoundOptionsOnAndKeepsOption104) {
  tPackedOptions sound;
  tSoundOptions stored;
  stored.AlarmSounds = false;
  stored.ToneStyle = 2;
  stored.VolumeLevel = 600;
  WriteSoundOptions(sound, stored);
  int32_t id = kSoundOptionsObject;
  ASSERT_EQ(tInterfaceDataStorage().WriteObject(id, 0, sound), 0);

  Generator().ResetToDefaults();
  int32_t words[3];
  stored.ToWords(words);
  {
    tLockScope lock(Generator().Lock);
    EXPECT_EQ(std::vector<int32_t>(Generator().SoundSettings, Generator().SoundSettings + 3),
              std::vector<int32_t>(words, words + 3));
  }
  // A missing option 104 is written back with its defaults.
  id = kAudioRecord104Object;
  tPackedOptions option104;
  EXPECT_EQ(tInterfaceDataStorage().ReadObject(id, 0, option104), 0);
}

}  // namespace
