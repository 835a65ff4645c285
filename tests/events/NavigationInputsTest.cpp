// What reaches the navigation state from outside the fix: the NMEA 2000
// inputs of the selected position source, the GPS settings it starts, the
// network's source choice, the no-data watch and the once-a-second output.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NavigationFixture.h"
#include "device/ModelTable.h"
#include "events/N2kGpsInputs.h"
#include "events/NmeaSentenceSink.h"
#include "gps/GPSState.h"
#include "gps/MagneticModel.h"
#include "gps/PackageGPS.h"
#include "gps/PackageSerialServer.h"
#include "kernel/Maths.h"
#include "kernel/StartupFlags.h"
#include "kernel/UnitFactors.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kStack.h"

namespace {

using NavigationInputsTest = NavigationTest;

constexpr double kDegree = kRadiansPerDegree;

TEST_F(NavigationInputsTest, NetworkInputsReachTheGpsState) {
  tGPSState& state = GetGPSState();
  // Positions come in as whole 1e-7 degrees: 361981111 is 36.1981111.
  N2kInputPosition(361981111, -958887778);
  tGPSFix fix = state.GetPublishedFix();
  EXPECT_TRUE(fix.PositionValid);
  EXPECT_NEAR(fix.Latitude / kDegree, 36.1981111, 1e-7);
  EXPECT_NEAR(fix.Longitude / kDegree, -95.8887778, 1e-7);

  N2kInputCOGSOG(0, 15708, 500);  // true course, 1.5708 rad, 5 m/s
  fix = state.GetPublishedFix();
  EXPECT_NEAR(fix.SpeedOverGround, MetresPerSecondToKnots(5.0), 1e-3);

  N2kInputDOP(120, 200, 90, 2);
  EXPECT_TRUE(state.GetPublishedFix().AltitudeValid) << "fix mode 2 gives the altitude";

  tN2kSatellitesInView view;
  view.Count = 3;
  for (uint8_t i = 0; i < 3; ++i) view.Satellites[i] = {uint8_t(i + 1), 5000, 10000, 4000, 2};
  N2kInputSatellitesInView(view);
  EXPECT_EQ(state.GetSatelliteCount(), 3);

  tGNSSPositionData data;
  data.Days = 20000;
  // Noon: 43200 s in steps of 0.0001 s is 432000000, which still fits 32 bits.
  data.TimeOfDay = 43200 * 10000u;
  // This message counts in 1e-16 degree, so 10 degrees is 1e17 and needs the 64-bit type.
  data.Latitude = int64_t(10) * 10000000000000000;
  data.Longitude = int64_t(-20) * 10000000000000000;
  data.Method = 1;
  N2kInputGNSSPositionData(data);
  fix = state.GetPublishedFix();
  EXPECT_NEAR(fix.Latitude / kDegree, 10.0, 1e-9);
  EXPECT_NEAR(fix.Longitude / kDegree, -20.0, 1e-9);

  // Set below its full value of 10, so the check at the end shows that the heading itself wound it
  // up again.
  Nav().NoDataCountdown = 3;
  N2kInputGpsValue(state, 271.5);
  fix = state.GetPublishedFix();
  EXPECT_TRUE(fix.HeadingValid);
  EXPECT_DOUBLE_EQ(fix.Heading, 271.5);
  EXPECT_EQ(Nav().NoDataCountdown, 10) << "the heading counts as data from the source";
}

TEST_F(NavigationInputsTest, StartingTheGpsSettings) {
  SetStartMode(1);
  tPackageGPS gps;
  tSimulatorSettings simulator;
  simulator.Simulate = true;
  gps.WriteSimulatorSettings(simulator);
  gps.WriteOption79(true);
  tDeviceIdent stored(0);
  stored.Name = tDeviceName{0x12345678u, 0x9ABCDEF0u};
  gps.SetSourceSettings(stored);
  // The GPS state gets a default source after the package was given the named one, so it does not
  // start out with the name expected below.
  GetGPSState().SetSourceSettings(tDeviceIdent());
  Nav().TimeSettingsOffered = true;

  Nav().ApplyGpsSettings();

  gps.ReadSimulatorSettings(simulator);
  EXPECT_FALSE(simulator.Simulate) << "the simulator does not survive a restart";
  EXPECT_FALSE(GetGPSState().IsSimulating());
  // Starts as the opposite of the expected value, so a read that left it untouched would fail the
  // check.
  bool option79 = true;
  gps.ReadOption79(option79);
  EXPECT_FALSE(option79) << "cleared in test mode 1";
  tDeviceIdent source;
  gps.GetSourceSettings(source);
  EXPECT_EQ(source.Name.Low, 0x12345678u) << "the stored source is taken";
  EXPECT_EQ(source.Name.High, 0x9ABCDEF0u);
  EXPECT_FALSE(Nav().TimeSettingsOffered);

  // Outside test mode option 79 stays as stored.
  SetStartMode(0);
  // Written again because the pass in test mode 1 cleared it. The variable is false from the check
  // above, so the true expected below has to come from the read.
  gps.WriteOption79(true);
  Nav().ApplyGpsSettings();
  gps.ReadOption79(option79);
  EXPECT_TRUE(option79);
}

TEST_F(NavigationInputsTest, ThePendingSourceChoiceWaitsForTheNode) {
  Generator().GpsSourcePending = true;
  Generator().ApplyPendingGpsSource();
  EXPECT_TRUE(Generator().GpsSourcePending) << "no node, no selection yet";
  EXPECT_EQ(Nmea2000Event16Count(), 0);

  tInProcessBus::Get().Reset();
  tInProcessBus::Attach(tN2kStack::Process());
  GetVekt2kHost().Start();
  tVekt2kSourceSelection* selection = GetNmea2000SourceSelection();
  // Stops the case here on null, since the selection is dereferenced below.
  ASSERT_NE(selection, nullptr);
  Generator().ApplyPendingGpsSource();
  EXPECT_TRUE(Generator().GpsSourcePending) << "the pass has not reported the position yet";
  // The pass reports three kinds; the third (the position) found a device
  // the list does not know, so it names record 2's source: the unit.
  LockNmea2000Host();
  // The reports are made under the host lock, and the pending choice is applied only after it is
  // released. Kinds 0 and 1 report nothing found; kind 2 completes the pass.
  selection->OnChange(0, 0, 0);
  selection->OnChange(1, 0, 0);
  selection->OnChange(2, 1, 0x40);
  UnlockNmea2000Host();
  const uint64_t own = GetNmea2000Node()->GetOwnName(0);

  Generator().ApplyPendingGpsSource();
  EXPECT_FALSE(Generator().GpsSourcePending);
  EXPECT_EQ(Nmea2000Event16Count(), 1);
  tDeviceIdent source;
  tPackageGPS().GetSourceSettings(source);
  // The unit as its own source has class, type and address 0, and is told apart by the node's
  // 64-bit name, compared below as its low and high halves.
  EXPECT_EQ(source.DeviceClass, 0);
  EXPECT_EQ(source.DeviceType, 0);
  EXPECT_EQ(source.SourceAddress, 0);
  EXPECT_EQ(source.Name.Low, static_cast<uint32_t>(own));
  EXPECT_EQ(source.Name.High, static_cast<uint32_t>(own >> 32));

  Generator().ApplyPendingGpsSource();
  EXPECT_EQ(Nmea2000Event16Count(), 1) << "nothing pending, nothing sent";
}

TEST_F(NavigationInputsTest, TheNoDataWatch) {
  ASSERT_TRUE(ProductHasSonar());
  tDateTime t;
  tPackageSerialServer serial;
  tSerialPortSettings ports;
  serial.ReadPortSettings(ports);
  ports.ExternalGpsA = 1;
  serial.WritePortSettings(ports);
  // Ten updates would run the countdown from 10 to 0, so finding it at 10 afterwards shows that
  // the configured port keeps winding it up.
  for (int second = 0; second < 10; ++second) Nav().OnTimeUpdate(t, t);
  EXPECT_FALSE(Nav().NoData) << "an external GPS is configured: the watch starts again";
  EXPECT_EQ(Nav().NoDataCountdown, 10);

  ports.ExternalGpsA = 0;
  serial.WritePortSettings(ports);
  // Nine updates take the countdown from 10 to 1, one short of the alarm state; the next one
  // reaches 0 and sets NoData.
  for (int second = 0; second < 9; ++second) Nav().OnTimeUpdate(t, t);
  EXPECT_FALSE(Nav().NoData);
  Nav().OnTimeUpdate(t, t);
  EXPECT_TRUE(Nav().NoData) << "ten silent seconds";
  Nav().OnTimeUpdate(t, t);
  EXPECT_EQ(Nav().NoDataCountdown, 0) << "held at 0";

  Nav().OnNavigationRecord(Fix(36.0, -95.0));
  EXPECT_FALSE(Nav().NoData) << "new data ends it";
  EXPECT_EQ(Nav().NoDataCountdown, 10);
}

// The sink lambda captures nothing, so it reaches the collected sentences through this function's
// static. They outlive a single test and have to be cleared before use.
std::vector<std::string>& Sent() {
  static std::vector<std::string> sent;
  return sent;
}

TEST_F(NavigationInputsTest, TheSecondsPaceTheSentencesByThePortSpeed) {
  tPackageSerialServer serial;
  tNmeaOutputSettings output;
  serial.ReadNMEAOutputSettings(output);
  output.SentenceMask = 0x1;  // GLL alone
  serial.WriteNMEAOutputSettings(output);
  SetNmeaSentenceSink([](const tString& sentence) { Sent().push_back(sentence.ToUtf8().Get()); });
  Nav().OnNavigationRecord(Fix(36.0, -95.0));
  for (int32_t speed : {0, 1, 2, 3}) {
    SCOPED_TRACE(speed);
    tSerialPortSettings ports;
    serial.ReadPortSettings(ports);
    ports.NmeaOutputOn = 1;
    ports.Port0Baud = speed;
    serial.WritePortSettings(ports);
    tDateTime t;
    std::vector<int> seconds;
    // Sixteen seconds hold a whole number of periods at each of the four speeds, so the count does
    // not depend on where in its period the output starts.
    for (int second = 0; second < 16; ++second) {
      // Emptied each second, so a sentence found after the update belongs to that second.
      Sent().clear();
      // A fresh record each second keeps the fix from timing out during the run.
      Nav().OnNavigationRecord(Fix(36.0, -95.0));
      Nav().OnTimeUpdate(t, t);
      if (!Sent().empty()) seconds.push_back(second);
    }
    // The period halves with each speed step: 8, 4, 2 and 1 seconds for 0 to 3, which gives 2, 4,
    // 8 and 16 sentences in the run.
    const int period = 8 >> speed;
    // With fewer than two sentences the loop below would have no gap to compare and would pass
    // without checking anything.
    ASSERT_GE(seconds.size(), 2u);
    for (size_t i = 1; i < seconds.size(); ++i) EXPECT_EQ(seconds[i] - seconds[i - 1], period);
    EXPECT_EQ(int(seconds.size()), 16 / period) << "one GLL each period";
  }
  // The sink is set outside the fixture, whose TearDown does not remove it, so it is taken back
  // here before the next test.
  SetNmeaSentenceSink(nullptr);
}

}  // namespace

namespace {

TEST_F(NavigationInputsTest, TheVariationFollowsThePosition) {
  Nav().Start(own->Address());
  // Two places far apart, visited in one run, so a variation worked out once and then kept would
  // fail at the second.
  for (const tLatLon& at : {Degrees(28.6, -71.6), Degrees(60.0, 20.0)}) {
    // Degrees() gave radians and Fix() takes degrees, hence the conversion back.
    tNavRecord r = Fix(at.latitude * kDegreesPerRadian, at.longitude * kDegreesPerRadian);
    Nav().OnNavigationRecord(r);
    tMagneticModel model;
    // The model is set to the navigation state's own date, because the declination depends on time
    // as well as place and the comparison below is near exact.
    MagneticModelSetTime(model, Nav().UtcDate.ToSeconds());
    MagneticModelSetPosition(model, at);
    // Guards the comparison that follows: a zero declination would also match a variation that was
    // never set.
    EXPECT_NE(model.Declination, 0.0);
    EXPECT_DOUBLE_EQ(Nav().AutomaticVariation.BaseAngle, model.Declination);
  }
}

}  // namespace
