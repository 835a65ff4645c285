#include "gps/PackageGPS.h"

#include <gtest/gtest.h>

#include <functional>

#include "GPSTestSupport.h"
#include "device/ModelTable.h"
#include "events/PackageEventGenerator.h"
#include "gps/NMEAInput.h"
#include "gps/NMEAOutput.h"
#include "kernel/ComponentServer.h"
#include "kernel/Maths.h"
#include "kernel/Serialize.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kMFD.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr double kKnotSecond = 8.09288169518978e-08;  // radians a knot covers in a second

using PackageGPSTest = GPSTest;

bool RecordExists(int32_t id) {
  tPackedOptions record;
  return tInterfaceDataStorage().ReadObject(id, 0, record) == 0;
}

TEST_F(PackageGPSTest, OptionDefaultsAreWrittenOnTheFirstRead) {
  tPackageGPS gps;
  struct {
    int32_t id;
    std::function<bool()> readIsDefault;
  } const cases[] = {
      {21,
       [&] {
         bool f = true;
         gps.ReadOption21(f);
         return f == false;
       }},
      {68,
       [&] {
         bool f = false;
         gps.ReadOption68(f);
         return f == true;
       }},
      {79,
       [&] {
         bool f = true;
         gps.ReadOption79(f);
         return f == false;
       }},
      {80,
       [&] {
         bool f = false;
         gps.ReadOption80(f);
         return f == true;
       }},
      {23,
       [&] {
         tSimulatorSettings s;
         s.Speed = 5.0;
         gps.ReadSimulatorSettings(s);
         return s.Latitude == 0.63092808884 && s.Longitude == -1.6727756241 && s.Speed == 0.0 &&
                !s.Simulate && s.FreeRun && s.PageValue1 == 0;
       }},
      {81,
       [&] {
         int32_t v[6] = {};
         gps.ReadPowerSavingOptions(v);
         return v[0] == 0 && v[1] == 1000 && v[2] == 400 && v[3] == 30000 && v[4] == 120000 && v[5] == 10;
       }},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(RecordExists(c.id)) << c.id;
    EXPECT_TRUE(c.readIsDefault()) << c.id;
    EXPECT_TRUE(RecordExists(c.id)) << c.id;
    EXPECT_TRUE(c.readIsDefault()) << c.id << " (second read)";
  }
}

TEST_F(PackageGPSTest, WritesRoundTripAndApply) {
  tPackageGPS gps;
  gps.WriteOption80(false);
  bool flag = true;
  gps.ReadOption80(flag);
  EXPECT_FALSE(flag);
  gps.WriteOption68(false);
  EXPECT_FALSE(GetGPSState().GetPowerSaving());
  gps.WriteOption21(true);
  EXPECT_TRUE(GetGPSState().GetOption21());

  // The first power-saving value is signed 16-bit, the second unsigned.
  const int32_t written[6] = {-5, 60000, 1, 2, 2000000000, 10};
  gps.WritePowerSavingOptions(written);
  int32_t read[6] = {};
  gps.ReadPowerSavingOptions(read);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(read[i], written[i]) << i;
  int32_t copied[6] = {};
  tPackageEventGenerator::GetGpsInput(copied);
  EXPECT_EQ(copied[4], 2000000000);
}

TEST_F(PackageGPSTest, WritingPowerSavingOptionsPostsOneMessageWithTheSixValues) {
  ComponentServer.RegisterComponent(kGPSPackageId, kPackagePriority, Box());
  GetGPSState().SetSourceFlag(1);
  tPackageGPS gps;
  const int32_t values[6] = {2, 1000, 1000, 1000, 2000000000, 10};
  gps.WritePowerSavingOptions(values);
  std::vector<tMessageRef> keep;
  auto posted = Take<tMsgGPSetPowerSavingOptions>(kMsgGPSetPowerSavingOptions, keep);
  ASSERT_EQ(posted.size(), 1u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(posted[0]->Values[i], values[i]);
  EXPECT_EQ(keep.size(), 1u);
}

TEST_F(PackageGPSTest, SourceSettingsOnlyForDeviceType0AndCommitted) {
  tPackageGPS gps;
  tDeviceIdent other(3);
  other.DeviceType = 14;
  other.Name = {1, 2};
  gps.SetSourceSettings(other);
  EXPECT_FALSE(RecordExists(125));
  tDeviceIdent source(4);
  source.DeviceType = 0;
  source.Name = {0x1234, 0x5678};
  gps.SetSourceSettings(source);
  EXPECT_TRUE(RecordExists(125));
  tDeviceIdent read;
  gps.GetSourceSettings(read);
  EXPECT_EQ(read.Name, source.Name);
}

TEST_F(PackageGPSTest, ManualClockFlagFollowsOption22) {
  tPackageGPS gps;
  uint8_t flag = 7;
  EXPECT_EQ(gps.GetManualClockFlag(flag), 0);
  EXPECT_EQ(flag, 0);
  gps.SetClock(DateTimeOf(SecondsOf(2024, 1, 1, 9)));
  EXPECT_EQ(gps.GetManualClockFlag(flag), 1);
  tDateTime local;
  EXPECT_EQ(gps.GetLocalDateTime(local), 0);
  EXPECT_EQ(local.ToSeconds(), SecondsOf(2024, 1, 1, 9));
}

// --- Simulator -----------------------------------------------------------------

class SimulatorTest : public GPSTest {
protected:
  void SetUp() override {
    GPSTest::SetUp();
    ASSERT_TRUE(gps_.SubscribeFix(5, Box()));
  }
  void Start(double latitude, double longitude, double courseDegrees, double speed) {
    tSimulatorSettings s;
    s.Latitude = latitude;
    s.Longitude = longitude;
    s.Course = courseDegrees * kRadiansPerDegree;
    s.Speed = speed;
    s.Simulate = true;
    gps_.WriteSimulatorSettings(s);
  }
  // One epoch a second later; the simulated fix it broadcast.
  tGPSFix Step() {
    Advance(1000);
    GetGPSState().OnNewUTCTime(++second_);
    std::vector<tMessageRef> keep;
    auto fixes = Take<tMsgGPGPSUpdate>(kMsgGPGPSUpdate, keep);
    EXPECT_EQ(fixes.size(), 1u);
    return fixes.empty() ? tGPSFix() : fixes.back()->Fix;
  }
  tPackageGPS gps_;
  int32_t second_ = SecondsOf(2024, 6, 1);
};

TEST_F(SimulatorTest, DeadReckoningCases) {
  struct {
    const char* name;
    double latitude, longitude, course, speed;
    double dLatitude, dLongitude;  // per second
  } const cases[] = {
      {"north at 60 knots: a mile a minute", 0.5, 0.2, 0.0, 60.0, 60 * kKnotSecond, 0.0},
      {"east at the equator", 0.0, 0.2, 90.0, 60.0, 0.0, 60 * kKnotSecond},
      {"east at 60 degrees: twice as fast in longitude", 60 * kRadiansPerDegree, 0.2, 90.0, 60.0, 0.0,
       2 * 60 * kKnotSecond},
      {"standing still", 0.5, 0.2, 45.0, 0.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    gps_.WriteSimulatorSettings(tSimulatorSettings());  // off
    Start(c.latitude, c.longitude, c.course, c.speed);
    // The first step lands far from the last case's boat: the jump check
    // marks it; the steps after it are valid.
    tGPSFix previous = Step();
    EXPECT_EQ(previous.Simulated, 1) << c.name;
    EXPECT_EQ(previous.SimulatorMarker, 1) << c.name;
    for (int i = 0; i < 3; ++i) {
      const tGPSFix fix = Step();
      EXPECT_EQ(fix.PositionValid, 1) << c.name;
      EXPECT_NEAR(fix.Latitude - previous.Latitude, c.dLatitude, 1e-12) << c.name;
      EXPECT_NEAR(fix.Longitude - previous.Longitude, c.dLongitude, 1e-9 * kKnotSecond * 60 + 1e-13)
          << c.name;
      previous = fix;
    }
  }
}

TEST_F(SimulatorTest, HeadingNorthThroughThePoleStopsAtIt) {
  Start(kPi / 2 - 10 * kKnotSecond, 0.3, 0.0, 6.0);
  double longitude = 0.0;
  for (int i = 0; i < 4; ++i) {
    const tGPSFix fix = Step();
    EXPECT_LE(fix.Latitude, kPi / 2);
    longitude = fix.Longitude;
  }
  EXPECT_EQ(Step().Latitude, kPi / 2);
  EXPECT_EQ(Step().Longitude, longitude);
}

TEST_F(SimulatorTest, ANewSpeedWhileRunningKeepsThePosition) {
  Start(0.5, 0.2, 0.0, 10.0);
  Step();
  const tGPSFix moved = Step();
  tSimulatorSettings s;
  gps_.ReadSimulatorSettings(s);
  s.Speed = 20.0;  // the stored position is still the start
  gps_.WriteSimulatorSettings(s);
  const tGPSFix next = Step();
  EXPECT_NEAR(next.Latitude - moved.Latitude, 20 * kKnotSecond, 1e-12);
  EXPECT_EQ(next.SpeedOverGround, 20.0);
}

TEST_F(SimulatorTest, AFedPositionHoldsTheBoatFor5SecondsThenItMovesOn) {
  GetVekt2kHost().Start();  // the node takes the simulator's values
  const tLatLon fed{0.6, -1.5};
  gps_.StoreLastPosition(fed, 1, 0.0f, 30.0f, 120.0f, 1);
  EXPECT_TRUE(GetGPSState().IsSimulating());
  tSimulatorSettings stored;
  gps_.ReadSimulatorSettings(stored);
  EXPECT_TRUE(stored.Simulate);
  EXPECT_FALSE(stored.FreeRun);
  EXPECT_DOUBLE_EQ(stored.Latitude, 0.6);
  for (int i = 0; i < 4; ++i) {
    const tGPSFix fix = Step();
    EXPECT_EQ(fix.Latitude, fed.latitude) << i;
    EXPECT_EQ(fix.Altitude, 120.0);
  }
  const tGPSFix moved = Step();  // 5 s after the feed
  EXPECT_NEAR(moved.Latitude - fed.latitude, 30 * kKnotSecond, 1e-12);
  const tNavigationValues values = GetNmea2000MfdNode()->LastNavigationValues();
  EXPECT_EQ(values.Latitude, moved.Latitude);
  EXPECT_EQ(values.Speed, 30.0);
  EXPECT_EQ(values.Altitude, 120.0);
}

TEST_F(SimulatorTest, OutOfRangeFeedsLeaveTheSimulatorButStillHoldIt) {
  gps_.StoreLastPosition({0.6, -1.5}, 1, 0.0f, 30.0f, 0.0f, 1);
  Advance(3000);
  for (const tLatLon bad : {tLatLon{4.0, 0.0}, tLatLon{0.6, -3.2}})
    gps_.StoreLastPosition(bad, 1, 0, 30, 0, 1);
  gps_.StoreLastPosition({0.7, -1.5}, 1, 0.0f, 5000.0f, 0.0f, 1);
  gps_.StoreLastPosition({0.7, -1.5}, 1, 0.0f, 30.0f, 60000.0f, 1);
  EXPECT_EQ(GetGPSState().GetSimulatorPosition().latitude, 0.6);
  // The refused feeds 3 s after the first one hold the boat until 8 s.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Step().Latitude, 0.6) << i;
  EXPECT_GT(Step().Latitude, 0.6);
}

TEST_F(SimulatorTest, RealDataStopsTheSimulatorOnAModelWithoutAReceiverAndBlocksFeeding) {
  ResetProductForTest("Velto-5x");
  Start(0.5, 0.2, 0.0, 10.0);
  GetGPSState().SetPosition(361000000, -959000000);
  EXPECT_FALSE(GetGPSState().IsSimulating());
  // Two fixes block feeding; the feed after the second one goes through.
  gps_.StoreLastPosition({0.6, -1.5}, 1, 0.0f, 30.0f, 0.0f, 1);
  EXPECT_FALSE(GetGPSState().IsSimulating());
  GetGPSState().SetPosition(361000000, -959000000);
  gps_.StoreLastPosition({0.6, -1.5}, 1, 0.0f, 30.0f, 0.0f, 1);
  EXPECT_TRUE(GetGPSState().IsSimulating());
}

TEST_F(SimulatorTest, WhileSimulatingOnlySimulatedFixesAreBroadcast) {
  Start(0.5, 0.2, 0.0, 10.0);
  GetGPSState().SetPosition(361000000, -959000000);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(GetGPSState().GetPublishedFix().PositionValid, 1);
  EXPECT_EQ(Step().Simulated, 1);
}

// Simulation switched off as the menu does: the subscribers (the pages, the
// unit's own sentences) get the real inputs' fix at once, or a lost one; a
// replayed position never goes on as a fix of its own.
TEST_F(SimulatorTest, SwitchedOffTheSimulatorHandsBackTheRealFixAtOnce) {
  const tLatLon lake{36.15 * kRadiansPerDegree, -95.84 * kRadiansPerDegree};  // the replayed track
  auto rmc = [](const tGPSFix& fix) {
    tString sentence;
    BuildGPRMC(fix, DateTimeOf(SecondsOf(2024, 6, 1, 12)), 0.0, sentence);
    return std::string(sentence.ToUtf8().Get());
  };
  auto switchOff = [&] {
    tSimulatorSettings s;
    gps_.ReadSimulatorSettings(s);
    s.Simulate = s.FreeRun = false;
    gps_.WriteSimulatorSettings(s);
    std::vector<tMessageRef> keep;
    auto fixes = Take<tMsgGPGPSUpdate>(kMsgGPGPSUpdate, keep);
    EXPECT_EQ(fixes.size(), 1u);
    return fixes.empty() ? tGPSFix() : fixes.back()->Fix;
  };

  // A live feed off Miami, then a replay feeds the simulator: only the
  // replayed fixes go out.
  GetGPSState().SetPosition(257743000, -801937000);
  Drain();
  gps_.StoreLastPosition(lake, 1, 0.0f, 1.0f, 0.0f, 0);
  ASSERT_TRUE(GetGPSState().IsSimulating());
  Step();
  ASSERT_EQ(Step().Simulated, 1);
  GetGPSState().SetPosition(257743100, -801937000);
  EXPECT_TRUE(Drain().empty());

  const tGPSFix live = switchOff();
  EXPECT_EQ(live.Simulated, 0);
  EXPECT_EQ(live.PositionValid, 1) << "the real fix is no jump from the simulated track";
  EXPECT_NEAR(live.Latitude * kDegreesPerRadian, 25.77431, 1e-6);
  EXPECT_EQ(rmc(live).substr(0, 34), "$GPRMC,120000,A,2546.4586,N,08011.");
  // The next live fix goes out as it came.
  GetGPSState().SetPosition(257743200, -801937000);
  std::vector<tMessageRef> keep;
  auto next = Take<tMsgGPGPSUpdate>(kMsgGPGPSUpdate, keep);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0]->Fix.PositionValid, 1);

  // Without a live fix within its timeout the simulator's end is a lost fix.
  gps_.StoreLastPosition(lake, 1, 0.0f, 1.0f, 0.0f, 0);
  Advance(kFixTimeoutMs);
  ASSERT_EQ(Step().Simulated, 1);
  const tGPSFix lost = switchOff();
  EXPECT_EQ(lost.Simulated, 0);
  EXPECT_EQ(lost.PositionValid, 0);
  EXPECT_EQ(rmc(lost).substr(0, 16), "$GPRMC,120000,V,");
  EXPECT_EQ(rmc(lost).find("3609."), std::string::npos) << "no replayed digits";
}

// A replayed track moved to another chart (the demonstration's harbour
// rows) starts the vessel again there: the subscribers have the new place
// at once, as a good fix. Fed as an ordinary position, that far off is a
// jump, which waits for the next second and is taken for a bad fix.
TEST_F(SimulatorTest, AMovedFeedIsANewStartAtOnceNotAJump) {
  const tLatLon lake{36.42 * kRadiansPerDegree, -95.67 * kRadiansPerDegree};
  const tLatLon harbour{25.79 * kRadiansPerDegree, -80.17 * kRadiansPerDegree};
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved" : "fed");
    gps_.StoreLastPosition(lake, 1, 0.0f, 1.0f, 0.0f, 0);
    Step();
    ASSERT_EQ(Step().PositionValid, 1);
    gps_.StoreLastPosition(harbour, 1, 0.0f, 0.0f, 0.0f, 0, moved);
    std::vector<tMessageRef> keep;
    const auto atOnce = Take<tMsgGPGPSUpdate>(kMsgGPGPSUpdate, keep);
    ASSERT_EQ(atOnce.size(), moved ? 1u : 0u);
    if (moved) {
      EXPECT_EQ(atOnce[0]->Fix.PositionValid, 1);
      EXPECT_EQ(atOnce[0]->Fix.Latitude, harbour.latitude);
    }
    const tGPSFix next = Step();
    EXPECT_EQ(next.Latitude, harbour.latitude);
    EXPECT_EQ(next.PositionValid, moved ? 1 : 0);
  }
}

// The simulator hands its values to the node as the unit's own items; once
// it stops they leave, so that a ground speed or position box reads the
// live feed again, rather than an item of the unit's that each NMEA 0183
// fix keeps invalid ("No data" for good).
TEST_F(SimulatorTest, SwitchedOffTheSimulatorTakesItsValuesOffTheNode) {
  GetVekt2kHost().Start();
  tVekt2kMFD* node = GetNmea2000MfdNode();
  ASSERT_NE(node, nullptr);
  auto held = [node](int32_t type) {
    tNmea2000HostScope lock;
    tDeviceIdent own(kVekt2kDeviceClass);
    const tVekt2kName name = tVekt2kName::Of(node->GetOwnName(0));
    own.Name = tDeviceName{name.Low, name.High};
    tDataIdent ident;
    ident.DataType = type;
    return node->DataSources().FindEntry(own).Readings.Get(ident).Ident.DataType == type;
  };
  const int32_t items[] = {2, 3, 5, 30, 0};  // position, course, speed, altitude
  gps_.StoreLastPosition({0.6, -1.5}, 1, 0.0f, 30.0f, 120.0f, 1);
  Step();
  for (int32_t type : items) EXPECT_TRUE(held(type)) << type;
  tSimulatorSettings s;
  gps_.ReadSimulatorSettings(s);
  s.Simulate = false;
  gps_.WriteSimulatorSettings(s);
  node->PublishGpsFix(tNMEAFixAssembly());  // the live feed's next fix
  for (int32_t type : items) EXPECT_FALSE(held(type)) << type;
}

}  // namespace
