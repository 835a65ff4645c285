/*
 * Each case puts records in a fresh store, calls one operation on the event generator or the sonar
 * package, and reads the outcome back. Nothing is passed between the steps directly. The
 * short-lived tInterfaceDataStorage, tPackageSonar and tPackageSerialServer objects all reach the
 * same settings, so a value written through one is seen through another. The seeding must
 * therefore come before the operation under test, as a later write would hide what the operation
 * did.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "EventGeneratorFixture.h"
#include "alarms/SoundOptions.h"
#include "device/ModelTable.h"
#include "gps/PackageSerialServer.h"
#include "kernel/Serialize.h"
#include "plotter/MapSettings.h"
#include "sonar/PackageSonar.h"
#include "sonarpages/SonarPageOptions.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

using DefaultsTest = EventGeneratorTest;

// Returns the slot the storage gave the record, which the route legs need. A failed add is
// reported with EXPECT, because ASSERT can't be used in a function that returns a value; the test
// then runs on with whatever slot holds, -1 if it was not set.
int16_t AddWaypoint(const char* name, int32_t kind) {
  tWaypointRecord record;
  record.Name = tString(name);
  record.Kind = kind;
  int16_t slot = -1;
  EXPECT_EQ(tInterfaceDataStorage().AddWaypoint(record, slot), 0);
  return slot;
}

// Goes from index to slot to record, since a waypoint's position in the count is not its slot. The
// names are sorted so that the comparison doesn't depend on the order of the slots.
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

// Kind 0 is a user waypoint, 1 a route point and 2 a target. Of the five added, the unused route
// point and the unused target go; the unused user waypoint stays, so being in no route is not
// enough to be deleted.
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
  // Speed codes 0, 1 and 2 give periods of 8, 4 and 2 seconds, and code 5 gives 1. With both ports
  // flagged the lower code decides: codes 2 and 1 give 4. An unflagged port's speed is ignored, as
  // the 3 in the second row shows.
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
    // The loop above stopped right on an output, so second 1 is the first call after it. A period
    // of 8 must then send at 8 and 16 only.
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
  // Only the status is checked here: 0 means the record could be read. The reapply must have
  // stored it, as this case wrote nothing itself.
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
  // The expected words come from the options' own conversion, so this checks the handing over and
  // not the layout of the words.
  stored.ToWords(words);
  {
    // SoundSettings is read under the generator's lock, and both vectors are built before the
    // scope ends.
    tLockScope lock(Generator().Lock);
    EXPECT_EQ(std::vector<int32_t>(Generator().SoundSettings, Generator().SoundSettings + 3),
              std::vector<int32_t>(words, words + 3));
  }
  // A missing option 104 is written back with its defaults.
  id = kAudioRecord104Object;
  tPackedOptions option104;
  EXPECT_EQ(tInterfaceDataStorage().ReadObject(id, 0, option104), 0);
}

TEST_F(DefaultsTest, TheResetLeavesTheChartModesAndReappliesTheSonarSetup) {
  // Chart pages in modes of their own, the sonar replaying a log with its
  // test options on, sonar page 0 held at full zoom.
  for (int32_t instance = 0; instance < kChartViewInstances; ++instance) {
    tMapSettings chart;
    ASSERT_TRUE(GetMapSettings(instance, chart));
    // No mode starts at 0, so the reset is visible in each instance, and the ranges differ (500,
    // 1000 and so on) so that mixed-up instances would show.
    chart.mode = 3 + instance;
    chart.range = 500.0 * (instance + 1);
    ASSERT_TRUE(PutMapSettings(instance, chart));
  }
  tPackageSonar sonar;
  tSonarTestOptions test;
  // All bytes start at 1, so a cleared one stands out. The two integers cover 4 + 2 = 6 bytes,
  // which leaves byte 6 as the only 1 afterwards.
  for (uint8_t& byte : test.Bytes) byte = 1;
  sonar.WriteSetting16(test);
  tSonarChartSource source;
  source.Replay = true;
  source.ReplayFileId = 7;
  sonar.WriteSetting8(source);
  tSonarPageOptions page;
  page.FullRangeOnly = true;
  page.AmplitudeStrip = true;
  WriteSonarPageOptions(0, page);

  Generator().ResetToDefaults();

  for (int32_t instance = 0; instance < kChartViewInstances; ++instance) {
    tMapSettings chart;
    ASSERT_TRUE(GetMapSettings(instance, chart));
    EXPECT_EQ(chart.mode, 0) << instance;
    EXPECT_EQ(chart.range, 500.0 * (instance + 1)) << "the rest is kept";
  }
  sonar.ReadSetting16(test);
  EXPECT_EQ(std::vector<uint8_t>(test.Bytes, test.Bytes + kSonarTestOptionBytes),
            (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1}))
      << "the int32 and the int16 cleared, byte 6 kept";
  sonar.ReadSetting8(source);
  EXPECT_FALSE(source.Replay) << "the live sonar";
  EXPECT_EQ(source.ReplayFileId, 0xFFFFFFFFu);
  ReadSonarPageOptions(0, page);
  EXPECT_FALSE(page.FullRangeOnly);
  // AmplitudeStrip was set along with FullRangeOnly and shows that the page's record is changed,
  // not replaced by defaults.
  EXPECT_TRUE(page.AmplitudeStrip);
  // The current setup's records and the setup-free ones are in the store.
  struct tStored {
    int32_t Id, Slot;
  };
  for (const tStored record :
       {tStored{5, 0}, tStored{6, 3}, tStored{7, 0}, tStored{12, 0}, tStored{72, 0}, tStored{73, 0},
        tStored{74, 0}, tStored{94, 0}, tStored{94, 3}, tStored{108, 0}, tStored{141, 0}}) {
    int32_t id = record.Id;
    tPackedOptions stored;
    EXPECT_EQ(tInterfaceDataStorage().ReadObject(id, record.Slot, stored), 0)
        << "record " << record.Id << " slot " << record.Slot;
  }
}

TEST_F(DefaultsTest, TheSonarRecordsKeepTheirStreamOrderAndSetupDefaults) {
  tPackageSonar sonar;
  tInterfaceDataStorage storage;
  // Gives the raw stored bytes, so the stream order is checked without the reader, which could
  // hide a swap by undoing it.
  const auto storedBytes = [&](int32_t id, int32_t slot) {
    tPackedOptions stored;
    EXPECT_EQ(storage.ReadObject(id, slot, stored), 0);
    return std::vector<uint8_t>(stored.Bytes(), stored.Bytes() + stored.Size());
  };
  // Record 12: memory order 1, 2, 3, 4 is stored 1, 3, 2, 4.
  sonar.WriteSetting12(1, tSonarPaletteChoice{1, 2, 3, 4}, false);
  const std::vector<uint8_t> bytes = storedBytes(12, 1);
  ASSERT_GE(bytes.size(), 16u);
  // Each field takes four bytes with the low one first, so offsets 0, 4, 8 and 12 hold the small
  // values. The size check above guards these indexes.
  EXPECT_EQ((std::vector<uint8_t>{bytes[0], bytes[4], bytes[8], bytes[12]}),
            (std::vector<uint8_t>{1, 3, 2, 4}));
  tSonarPaletteChoice choice;
  sonar.ReadSetting12(1, choice);
  EXPECT_EQ((std::vector<int32_t>{choice.Conventional, choice.Imaging, choice.ConventionalNight,
                                  choice.ImagingNight}),
            (std::vector<int32_t>{1, 2, 3, 4}));
  // Defaults by setup on a model without the chart, a setup outside 0..8
  // taking setup 0's.
  ResetProductForTest("Velto-7x-ZQM");
  // Setup 9 must match setup 0 in full. Setup 1 is left out because its record was written above
  // and would no longer show defaults.
  const struct {
    int32_t Setup;
    std::vector<int32_t> Kinds;
    uint16_t Scale;
  } rows[] = {
      {0, {3, 12, 4, 16}, 31}, {3, {5, 12, 4, 16}, 31}, {8, {3, 3, 3, 3}, 30}, {9, {3, 12, 4, 16}, 31}};
  for (const auto& row : rows) {
    tSonarPaletteChoice fresh;
    sonar.ReadSetting12(row.Setup, fresh);
    EXPECT_EQ((std::vector<int32_t>{fresh.Conventional, fresh.Imaging, fresh.ConventionalNight,
                                    fresh.ImagingNight}),
              row.Kinds)
        << "setup " << row.Setup;
    tSonarPaletteScale scale;
    sonar.ReadSetting94(2, int16_t(row.Setup), scale);
    EXPECT_EQ(scale.Conventional, row.Scale) << "setup " << row.Setup;
  }
  // A model with the chart starts the sonar on the imaging channel: every
  // setup's palette scales are 32.
  ResetProductForTest("Quillonex7");
  for (const int32_t setup : {0, 8}) {
    tSonarPaletteScale scale;
    sonar.ReadSetting94(3, int16_t(setup), scale);
    EXPECT_EQ(scale.Conventional, 32) << "setup " << setup;
    EXPECT_EQ(scale.Imaging, 32) << "setup " << setup;
  }
  // Record 16: bytes b2, b0, b1, b4, b3, b5, b6 in the stream.
  tSonarTestOptions test;
  // Byte i holds 10 + i, so a stored value names its origin: 12 in front means that byte 2 is
  // written first.
  for (uint8_t i = 0; i < kSonarTestOptionBytes; ++i) test.Bytes[i] = uint8_t(10 + i);
  sonar.WriteSetting16(test);
  EXPECT_EQ(storedBytes(16, 0), (std::vector<uint8_t>{12, 10, 11, 14, 13, 15, 16}));
  // Record 141 holds its notify flag only.
  sonar.WriteSetting141(true);
  // Comparing the whole vector also fixes the record's length at one byte.
  EXPECT_EQ(storedBytes(141, 0), std::vector<uint8_t>{1});
}

}  // namespace
