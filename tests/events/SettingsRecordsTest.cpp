// The event generator's settings records: defaults and stored sizes on an
// empty store, short records completed, the last-position rules and the
// hooks that hand a saved record to its owner.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EventGeneratorFixture.h"
#include "database/RegionFlag.h"
#include "events/PackageEventGenerator.h"
#include "kernel/ComponentServer.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

// Checks how settings become bytes in the data storage and come back through the
// tPackageEventGenerator proxy. Stored and Store go past the proxy to the raw record, so a test
// can look at what a load wrote back or plant a short or damaged record before one. The general
// rule is that a load keeps the stored fields up to the first incomplete one, takes defaults from
// there on and stores the completed record; records 13 and 25 differ. Some saves also change the
// running Generator(), which the tests read directly.
class SettingsRecordsTest : public EventGeneratorTest {
protected:
  // The stored bytes of a record; empty when there is none.
  static std::vector<uint8_t> Stored(int32_t id) {
    tPackedOptions options;
    // A failed read and a record of no bytes give the same empty result, so a size of 0 cannot
    // tell them apart.
    if (tInterfaceDataStorage().ReadObject(id, 0, options) != 0) return {};
    return std::vector<uint8_t>(options.Bytes(), options.Bytes() + options.Size());
  }
  static void Store(int32_t id, const std::vector<uint8_t>& bytes) {
    tPackedOptions options;
    for (uint8_t b : bytes) options.WriteUInt8(b);
    // ASSERT_EQ needs a void function and leaves just this helper when it fails; the calling test
    // goes on with whatever the store holds.
    ASSERT_EQ(tInterfaceDataStorage().WriteObject(id, 0, options), 0);
  }
  template <class T>
  static std::vector<uint8_t> Bytes(const T& value) {
    // Copies the value as it lies in memory, in the machine's byte order, so T has to be trivially
    // copyable. A struct with padding would bring its padding bytes along, which the records do
    // not have.
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
  }
  tPackageEventGenerator proxy;
};

// Loading each record with nothing stored stores it at its full length.
TEST_F(SettingsRecordsTest, AnEmptyStoreGetsEveryRecordAtItsFullLength) {
  struct tRow {
    int32_t id;
    // A plain function pointer is enough because the lambdas capture nothing; each wraps a load
    // with its own settings type.
    void (*load)(tPackageEventGenerator&);
    size_t bytes;
  };
  // The sizes are sums of the written fields without padding: record 41 is a one-byte flag and an
  // eight-byte double, 9 bytes. Record 11 depends on its text, stored as a four-byte count and
  // then the text's bytes; the 3 in its sum is the default file name.
  const tRow rows[] = {
      {9,
       [](tPackageEventGenerator& p) {
         tSonarAlarmSettings r;
         p.LoadSonarAlarms(r);
       },
       17},
      {10,
       [](tPackageEventGenerator& p) {
         tSonarInstallationSettings r;
         p.LoadSonarInstallation(r);
       },
       10},
      {11,
       [](tPackageEventGenerator& p) {
         tSonarLogSettings r;
         p.LoadSonarLogging(r);
       },
       1 + 4 + 3 + 4 + 2},
      {13,
       [](tPackageEventGenerator& p) {
         double r;
         p.LoadSettings13(r);
       },
       8},
      {24,
       [](tPackageEventGenerator& p) {
         tNavigationAlarmSettings r;
         p.LoadNavigationAlarms(r);
       },
       29},
      {33,
       [](tPackageEventGenerator& p) {
         int16_t r;
         p.LoadRecordingTrail(r);
       },
       2},
      {38,
       [](tPackageEventGenerator& p) {
         tTimerSettings r;
         p.LoadSettings38(r);
       },
       6},
      {39,
       [](tPackageEventGenerator& p) {
         tTimerSettings r;
         p.LoadSettings39(r);
       },
       6},
      {40,
       [](tPackageEventGenerator& p) {
         tAlarmClockSettings r;
         p.LoadSettings40(r);
       },
       7},
      {41,
       [](tPackageEventGenerator& p) {
         tTripSettings r;
         p.LoadSettings41(r);
       },
       9},
      {42,
       [](tPackageEventGenerator& p) {
         tTripValues r;
         p.LoadSettings42(r);
       },
       40},
      {43,
       [](tPackageEventGenerator& p) {
         tTrailRecordingSettings r;
         p.LoadTrailRecording(r);
       },
       17},
      {65,
       [](tPackageEventGenerator& p) {
         bool r;
         p.LoadSettings65(r);
       },
       1},
      {76,
       [](tPackageEventGenerator& p) {
         tAlarmLatches r;
         p.LoadSettings76(r);
       },
       4},
      {83,
       [](tPackageEventGenerator& p) {
         bool r;
         p.LoadSettings83(r);
       },
       1},
      {85,
       [](tPackageEventGenerator& p) {
         bool r;
         p.LoadDemoMode(r);
       },
       1},
      {86,
       [](tPackageEventGenerator& p) {
         tEventGeneratorCore r;
         p.LoadSettings86(r);
       },
       12},
      {89,
       [](tPackageEventGenerator& p) {
         int32_t r;
         p.LoadSettings89(r);
       },
       4},
      {162,
       [](tPackageEventGenerator& p) {
         tNetworkSettings162 r;
         p.LoadNetworkSettings162(r);
       },
       74},
      {166,
       [](tPackageEventGenerator& p) {
         tNetworkSettings166 r;
         p.LoadNetworkSettings166(r);
       },
       2},
      {167,
       [](tPackageEventGenerator& p) {
         tNetworkSettings167 r;
         p.LoadNetworkSettings167(r);
       },
       20},
      {168,
       [](tPackageEventGenerator& p) {
         tNetworkSettings168 r;
         p.LoadNetworkSettings168(r);
       },
       511},
  };
  for (const tRow& row : rows) {
    row.load(proxy);
    EXPECT_EQ(Stored(row.id).size(), row.bytes) << "record " << row.id;
  }
}

TEST_F(SettingsRecordsTest, DefaultsOfAnEmptyStore) {
  tTripSettings trip;
  proxy.LoadSettings41(trip);
  EXPECT_TRUE(trip.Counting);
  EXPECT_DOUBLE_EQ(trip.SpeedThreshold, 4.34488120952);
  // Compares the record byte for byte, where EXPECT_DOUBLE_EQ would let a tiny difference pass:
  // the flag as one byte, then the double at full precision.
  const std::vector<uint8_t> expected41 = [] {
    std::vector<uint8_t> b{1};
    const double v = 4.34488120952;
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 8);
    return b;
  }();
  EXPECT_EQ(Stored(41), expected41);

  tNetworkSettings162 network;
  proxy.LoadNetworkSettings162(network);
  // Flags 9 to 29 and flag 57 are on by default, 22 in all.
  for (int i = 0; i < tNetworkSettings162::kFlagCount; ++i)
    EXPECT_EQ(network.Flags[i], (i >= 9 && i <= 29) || i == 57) << "flag " << i;
  EXPECT_FLOAT_EQ(network.Values[3], 35.0f);

  tNetworkSettings168 tables;
  proxy.LoadNetworkSettings168(tables);
  const std::vector<uint8_t> stored = Stored(168);
  // Has to stop the test on a wrong size, because the lines below index straight into the bytes.
  ASSERT_EQ(stored.size(), 511u);
  EXPECT_EQ(stored[3], 16);
  // The offsets add up the blocks before a field. 2011 is 0x07DB and starts at 6 + 32 = 38, low
  // byte first. The next table starts at 50, so its entries 119 and 120 are bytes 169 and 170, and
  // the first entry of the table after it is at 175.
  EXPECT_EQ(stored[6 + 32], 0xDB) << "2011, little-endian";
  EXPECT_EQ(stored[6 + 32 + 4 + 8 + 119], 255);
  EXPECT_EQ(stored[6 + 32 + 4 + 8 + 120], 0);
  EXPECT_EQ(stored[6 + 32 + 4 + 8 + 125], 0xFF) << "the first entry is {-1, -1, 0}";

  // Both values start at 0, which is not their default, so the checks show that the load set them.
  int32_t waypointValue = 0;
  proxy.LoadSettings89(waypointValue);
  EXPECT_EQ(waypointValue, 10000);
  int16_t trail = 0;
  proxy.LoadRecordingTrail(trail);
  EXPECT_EQ(trail, -1);
}

TEST_F(SettingsRecordsTest, AShortRecordKeepsItsFieldsAndIsCompletedWithTheDefaults) {
  // Record 24 as an older layout: the anchor flag and radius only.
  std::vector<uint8_t> shortRecord{1};
  const std::vector<uint8_t> radius = Bytes(0.25);
  // Nine of the record's 29 bytes: one for the flag and eight for the radius.
  shortRecord.insert(shortRecord.end(), radius.begin(), radius.end());
  Store(24, shortRecord);

  tNavigationAlarmSettings alarms;
  alarms.ArrivalOn = false;  // overwritten by the defaults
  proxy.LoadNavigationAlarms(alarms);
  EXPECT_TRUE(alarms.AnchorOn);
  EXPECT_DOUBLE_EQ(alarms.AnchorRadius, 0.25);
  EXPECT_TRUE(alarms.ArrivalOn);
  EXPECT_DOUBLE_EQ(alarms.ArrivalRadius, 0.0082);
  EXPECT_DOUBLE_EQ(alarms.OffCourseLimit, 0.0165);
  EXPECT_FALSE(alarms.ExtraFlag);
  const std::vector<uint8_t> stored = Stored(24);
  ASSERT_EQ(stored.size(), 29u);
  // The old nine bytes have to stand unchanged at the front of the completed record; the size
  // check above keeps this comparison inside the stored bytes.
  EXPECT_TRUE(std::equal(shortRecord.begin(), shortRecord.end(), stored.begin()));

  // A field cut in the middle keeps its default, and so does every later
  // one even when a byte would be left for it.
  Store(38, {0, 0, 0x10, 0x20});
  // Both flags are whole, but Seconds needs four bytes and finds two. They are dropped rather than
  // read as 0x2010, 8208 seconds, and the default 60 is written over them.
  tTimerSettings timer;
  proxy.LoadSettings38(timer);
  EXPECT_FALSE(timer.On);
  EXPECT_FALSE(timer.AlarmOn);
  EXPECT_EQ(timer.Seconds, 60);
  EXPECT_EQ(Stored(38), (std::vector<uint8_t>{0, 0, 60, 0, 0, 0}));
}

TEST_F(SettingsRecordsTest, EveryRecordReadsBackWhatWasSaved) {
  tSonarLogSettings logging;
  logging.FileName = tString("D:\\logs\\Chart [2].sl2");
  logging.StartTime = 123456;
  logging.FrameSize = 3000;
  proxy.SaveSonarLogging(logging);
  // Each record is read into a new struct, so a value that the load failed to set cannot pass as
  // one left from the save.
  tSonarLogSettings loggingBack;
  proxy.LoadSonarLogging(loggingBack);
  EXPECT_EQ(loggingBack.FileName, logging.FileName);
  EXPECT_EQ(loggingBack.StartTime, 123456);
  EXPECT_EQ(loggingBack.FrameSize, 3000);
  proxy.SaveNetworkSettings166({7, 9});
  tNetworkSettings166 small;
  proxy.LoadNetworkSettings166(small);
  EXPECT_EQ(small.First, 7);
  EXPECT_EQ(small.Second, 9);

  tNetworkSettings168 tables;
  // The values sit in different tables and two are negative, so a shifted offset or a lost sign
  // would show.
  tables.Text[5] = -3;
  tables.Entries[34] = {12, -7, 1};
  tables.Flag = true;
  proxy.SaveNetworkSettings168(tables);
  tNetworkSettings168 back;
  proxy.LoadNetworkSettings168(back);
  EXPECT_EQ(back.Text[5], -3);
  EXPECT_EQ(back.Entries[34].Second, -7);
  EXPECT_TRUE(back.Flag);

  tTrailRecordingSettings trails{false, kTrailRecordByDistance, 9, 0.5};
  proxy.SaveTrailRecording(trails);
  tTrailRecordingSettings trailsBack;
  proxy.LoadTrailRecording(trailsBack);
  EXPECT_EQ(trailsBack.Mode, kTrailRecordByDistance);
  EXPECT_DOUBLE_EQ(trailsBack.DistanceInterval, 0.5);
  // Saving does more than store the record: it hands the options to the running trail recorder at
  // once.
  EXPECT_EQ(Generator().Navigation.TrailRecorder.Options().TimeInterval, 9) << "the recorder took a copy";

  tSonarAlarmSettings alarms;
  alarms.DeepOn = true;
  alarms.FourthFlag = true;
  alarms.BandBottom = 55.5f;
  proxy.SaveSonarAlarms(alarms);
  // The switches share the record's first byte, 2 + 8 = 0x0A. A changed bit order would make
  // existing records switch on the wrong alarms.
  EXPECT_EQ(Stored(9)[0], 0x0A) << "deep water is bit 1, the fourth flag bit 3";
  tSonarAlarmSettings alarmsBack;
  proxy.LoadSonarAlarms(alarmsBack);
  EXPECT_TRUE(alarmsBack.DeepOn);
  EXPECT_FALSE(alarmsBack.ShallowOn);
  EXPECT_FLOAT_EQ(alarmsBack.BandBottom, 55.5f);

  tAlarmClockSettings clock;
  clock.On = true;
  clock.Time.Hour = 6;
  clock.Time.Minute = 30;
  proxy.SaveSettings40(clock);
  tAlarmClockSettings clockBack;
  proxy.LoadSettings40(clockBack);
  EXPECT_TRUE(clockBack.On);
  EXPECT_EQ(clockBack.Time.Hour, 6);
  EXPECT_EQ(clockBack.Time.Minute, 30);
  // The save has also set the generator's own alarm clock, with no message handled in between.
  EXPECT_TRUE(Generator().Navigation.AlarmClock.On);
}

TEST_F(SettingsRecordsTest, AStoredTextOfABadLengthReadsEmptyAndTheNextFieldsFollow) {
  std::vector<uint8_t> bytes{1};
  // The count announces 5000 bytes of text where six bytes follow. The load has to take up the
  // four count bytes and nothing more, so that the start time is read right behind them.
  const std::vector<uint8_t> badCount = Bytes(int32_t(5000));
  bytes.insert(bytes.end(), badCount.begin(), badCount.end());
  const std::vector<uint8_t> start = Bytes(int32_t(77));
  bytes.insert(bytes.end(), start.begin(), start.end());
  // Low byte first: 0x07B2 is 1970, the frame size expected below.
  bytes.push_back(0xB2);
  bytes.push_back(0x07);
  Store(11, bytes);
  tSonarLogSettings logging;
  proxy.LoadSonarLogging(logging);
  EXPECT_TRUE(logging.LoggingOn);
  EXPECT_TRUE(logging.FileName.IsEmpty());
  EXPECT_EQ(logging.StartTime, 77);
  EXPECT_EQ(logging.FrameSize, 1970);
}

TEST_F(SettingsRecordsTest, TheWaterLogIsWrittenBackOnlyWhenMissing) {
  // Starts away from 0 so that the check shows the load has written the default.
  double log = 5.0;
  proxy.LoadSettings13(log);
  EXPECT_EQ(log, 0.0);
  EXPECT_EQ(Stored(13).size(), 8u);
  // Three bytes cannot hold the double. Other short records are completed on loading, but this one
  // must keep its three bytes.
  Store(13, {1, 2, 3});
  proxy.LoadSettings13(log);
  EXPECT_EQ(Stored(13).size(), 3u) << "a short record stays as it is";
}

TEST_F(SettingsRecordsTest, TheLastPositionFollowsItsOwnRules) {
  struct tCase {
    const char* what;
    bool regionFlag;
    std::vector<double> stored;  // empty: nothing stored
    tLastPosition expected;
    size_t storedAfter;  // bytes of record 25 afterwards
  };
  const tLastPosition home{0.63092808884, -1.6727756241, 700.0, 0.0};
  // A size of 0 afterwards means the load gave a default without storing it, as happens with the
  // flag clear; with the flag set, another default is returned and stored as four doubles, 32
  // bytes. Among the short records, 0.631 is within 0.0001 of the home latitude and stays at 8
  // bytes, while 0.1 is far from it and is filled up to 32.
  const tCase cases[] = {
      {"nothing stored, flag clear", false, {}, home, 0},
      {"nothing stored, flag set", true, {}, {0.8530008739795707, 0.04004541031641106, 700.0, 0.0}, 32},
      {"a latitude outside the circle", false, {4.0, 0.1, 50.0, 1.0}, home, 32},
      {"a stored course is never returned", false, {0.5, 0.25, 12.0, 2.0}, {0.5, 0.25, 12.0, 0.0}, 32},
      {"a short record near the second default", false, {0.631}, {0.631, -1.6727756241, 700.0, 0.0}, 8},
      {"a short record elsewhere is completed", false, {0.1}, {0.1, -1.6727756241, 700.0, 0.0}, 32},
  };
  for (const tCase& c : cases) {
    int32_t id = 25;
    // Each case needs a store without record 25, or the bytes left by the case before would decide
    // its result.
    tInterfaceDataStorage().DeleteObject(id);
    RegionFlag = c.regionFlag ? 1 : 0;
    if (!c.stored.empty()) {
      std::vector<uint8_t> bytes;
      // The doubles go in as latitude, longitude, altitude and course; a shorter list makes a
      // record cut after a whole field.
      for (double v : c.stored) {
        const std::vector<uint8_t> b = Bytes(v);
        bytes.insert(bytes.end(), b.begin(), b.end());
      }
      Store(25, bytes);
    }
    tLastPosition position;
    proxy.LoadLastPosition(position);
    EXPECT_DOUBLE_EQ(position.Latitude, c.expected.Latitude) << c.what;
    EXPECT_DOUBLE_EQ(position.Longitude, c.expected.Longitude) << c.what;
    EXPECT_DOUBLE_EQ(position.Altitude, c.expected.Altitude) << c.what;
    EXPECT_EQ(position.Course, 0.0) << c.what;
    EXPECT_EQ(Stored(25).size(), c.storedAfter) << c.what;
  }
  // The flag is global and outlives the test, so it goes back to 0 for the tests that follow.
  RegionFlag = 0;
}

TEST_F(SettingsRecordsTest, SwitchingADepthAlarmOffForgetsThatItWasRaised) {
  tSonarAlarmSettings alarms;
  alarms.ShallowOn = true;
  alarms.DeepOn = true;
  proxy.SaveSonarAlarms(alarms);
  // The latches are set by hand, so no depth has to come in; what changes them below is the save
  // alone.
  Generator().SonarData.ShallowRaised = true;
  Generator().SonarData.DeepRaised = true;
  // DeepOn stays set in the same struct, so one save shows both outcomes: the latch of the alarm
  // going off is cleared and the other is left alone.
  alarms.ShallowOn = false;
  proxy.SaveSonarAlarms(alarms);
  EXPECT_FALSE(Generator().SonarData.ShallowRaised);
  EXPECT_TRUE(Generator().SonarData.DeepRaised) << "still on: its latch stays";
}

TEST_F(SettingsRecordsTest, TheDemoModeLoadsAtOnceAndTakesEffectWithItsMessage) {
  // Puts this test's own address in the event generator's place, so that the message sent by the
  // save waits here until DrainOwn handles it.
  ComponentServer.RegisterComponent(kEventGeneratorPackage, 128, own->Address());
  // Made after the registration; the fixture's proxy was constructed before it.
  tPackageEventGenerator fresh;
  fresh.SaveDemoMode(true);
  bool on = false;
  fresh.LoadDemoMode(on);
  EXPECT_TRUE(on);
  // The record already says on while the running flag is still 0; code that needs the mode in
  // effect has to wait for the message.
  EXPECT_EQ(Generator().DemoModeFlag.load(), 0) << "not before the task handles the message";
  DrainOwn();
  EXPECT_EQ(Generator().DemoModeFlag.load(), 1);
}

}  // namespace
