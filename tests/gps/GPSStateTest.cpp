#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "GPSTestSupport.h"
#include "device/ModelTable.h"
#include "kernel/ComPort.h"
#include "kernel/PtyPair.h"
#include "kernel/UnitFactors.h"
#include "platform/SerialPort.h"

namespace {

const int32_t kGPSStateStart = SecondsOf(2024, 6, 1, 12, 0, 0);

// 1e-7 degree, as NMEA 2000 carries positions.
int32_t Tenths7(double degrees) { return static_cast<int32_t>(std::lround(degrees * 1e7)); }

class GPSStateTest : public GPSTest {
protected:
  void SetUp() override {
    GPSTest::SetUp();
    Serial.Reset();  // an earlier case closed the link for good
    ASSERT_TRUE(state_.SubscribeFix(1, Box()));
    ASSERT_TRUE(state_.SubscribeSatellites(2, Box()));
  }
  std::vector<tGPSFix> Fixes() {
    std::vector<tMessageRef> keep;
    std::vector<tGPSFix> fixes;
    for (tMsgGPGPSUpdate* m : Take<tMsgGPGPSUpdate>(kMsgGPGPSUpdate, keep)) fixes.push_back(m->Fix);
    return fixes;
  }
  tGPSState state_{kGPSStateStart};
};

void NoBytes(const tRef<uint8_t>&, int32_t, void*) {}

TEST_F(GPSStateTest, FixIsLost10SecondsAfterTheLastInputAndSatellitesAreClearedOnce) {
  ResetProductForTest("Velto-5");  // with an internal receiver
  tN2kSatellitesInView record;
  record.Count = 2;
  record.Satellites[0] = {5, 1000, 2000, 4550, 2};
  record.Satellites[1] = {9, 1000, 2000, 3000, 1};
  state_.SetPosition(Tenths7(36.1), Tenths7(-95.9));
  state_.SetSatellitesInView(record);
  EXPECT_TRUE(state_.HasReceivedFix());
  Drain();

  Advance(9999);
  state_.OnNewUTCTime(kGPSStateStart + 1);
  EXPECT_EQ(state_.GetPublishedFix().Valid, 1);
  EXPECT_TRUE(Drain().empty());

  Advance(1);  // 10000 ms after the last input
  int32_t satelliteBroadcasts = 0;
  for (int32_t second = 2; second < 6; ++second) {
    state_.OnNewUTCTime(kGPSStateStart + second);
    EXPECT_EQ(state_.GetPublishedFix().Valid, 0);
    std::vector<tMessageRef> keep;
    for (tMsgGPSatUpdate* m : Take<tMsgGPSatUpdate>(kMsgGPSatUpdate, keep)) {
      ++satelliteBroadcasts;
      EXPECT_EQ(m->SatelliteCount, 0);
      EXPECT_EQ(m->Satellites[0].SatelliteNumber, 0);
      EXPECT_EQ(m->Key, 2);
    }
    Advance(1000);
  }
  EXPECT_EQ(satelliteBroadcasts, 1);
  EXPECT_FALSE(state_.HasReceivedFix());

  // Data again: receiving, the next deadline 10 s ahead.
  state_.SetPosition(Tenths7(36.1), Tenths7(-95.9));
  EXPECT_EQ(state_.GetPublishedFix().Valid, 1);
  EXPECT_TRUE(state_.HasReceivedFix());
}

std::string WithChecksum(const std::string& text) {
  uint8_t sum = 0;
  for (size_t i = 1; i < text.size(); ++i) sum ^= static_cast<uint8_t>(text[i]);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return text + tail;
}

TEST_F(GPSStateTest, LostFixRecommandsTheReceiverEachSecondOnAModelWithoutOne) {
  ResetProductForTest("Velto-5x");
  tPtyPair pty;
  ASSERT_FALSE(pty.path.empty());
  SetSerialDevicePath(1, pty.path.c_str());
  ASSERT_TRUE(Serial.Open(1, 115200, &NoBytes, nullptr));
  pty.Read(1);  // the zero that settles the line

  state_.SetPosition(Tenths7(36.1), Tenths7(-95.9));
  Advance(10000);
  for (int32_t second = 0; second < 3; ++second) {
    state_.OnNewUTCTime(kGPSStateStart + second);
    Advance(1000);
  }
  const std::string expected = WithChecksum("$PRWIIPRO,,RBIN");
  std::string sent;
  for (const uint8_t byte : pty.Read(3 * expected.size(), 1000))
    if (byte != 0) sent.push_back(static_cast<char>(byte));  // a rate switch settles with zeros
  EXPECT_EQ(sent, expected + expected + expected);
  Serial.CloseAll();
}

TEST_F(GPSStateTest, NoReceiverCommandOnAModelWithAReceiver) {
  ResetProductForTest("Velto-5");
  tPtyPair pty;
  SetSerialDevicePath(1, pty.path.c_str());
  ASSERT_TRUE(Serial.Open(1, 115200, &NoBytes, nullptr));
  pty.Read(1);
  Advance(10000);
  for (int32_t second = 0; second < 3; ++second) state_.OnNewUTCTime(kGPSStateStart + second);
  EXPECT_TRUE(pty.QuietFor(200));
  Serial.CloseAll();
}

TEST_F(GPSStateTest, SlowSpeedsArePublishedAsZero) {
  struct {
    uint16_t speed;  // 0.01 m/s
    double expected;
  } const cases[] = {
      {15, 0.0}, {16, MetresPerSecondToKnots(0.16)}, {0, 0.0}, {257, MetresPerSecondToKnots(2.57)}};
  state_.SetPosition(Tenths7(36.1), Tenths7(-95.9));
  for (const auto& c : cases) {
    state_.SetCOGSOG(0, 10000, c.speed);
    EXPECT_NEAR(state_.GetPublishedFix().SpeedOverGround, c.expected, 1e-6) << c.speed;
  }
  EXPECT_LT(MetresPerSecondToKnots(0.15), 0.3);  // 15 is below 0.3 knots, 16 above
}

TEST_F(GPSStateTest, GNSSPositionDataWithoutAFixPublishesNoValidPosition) {
  struct {
    uint8_t method;
    int64_t latitude;
    uint8_t positionValid;
    uint8_t differential;
  } const cases[] = {
      {0, 361000000000000000, 0, 0},  // no fix: the position is stale
      {1, 361000000000000000, 1, 0},    {2, 361000000000000000, 1, 1}, {4, 361000000000000000, 1, 1},
      {5, 361000000000000000, 1, 0},    {1, INT64_MAX - 2, 0, 0},  // not available
      {0x21, 361000000000000000, 1, 0},                            // only the low nibble is the method
  };
  for (const auto& c : cases) {
    tGNSSPositionData data;
    data.Days = 19875;  // 2024-06-01
    data.TimeOfDay = 12 * 3600 * 10000;
    data.Latitude = c.latitude;
    data.Longitude = -959000000000000000;
    data.Altitude = 12000000;  // 12 m
    data.Method = c.method;
    data.Dilution = 150;
    data.GeoidalSeparation = -2890;  // -28.9 m: -28 whole metres
    state_.SetGNSSPositionData(data);
    const tGPSFix fix = state_.GetPublishedFix();
    EXPECT_EQ(fix.PositionValid, c.positionValid) << int(c.method);
    EXPECT_EQ(fix.Differential, c.differential) << int(c.method);
    if (c.positionValid) {
      EXPECT_NEAR(fix.Latitude, 36.1 * kRadiansPerDegree, 1e-12);
      EXPECT_NEAR(fix.Altitude, MetresToFeet(40.0), 1e-9);
    }
  }
  // The fix time set the clock.
  EXPECT_EQ(state_.ClockSeconds(), SecondsOf(2024, 6, 1, 12));
}

// Each field of PGN 129029 that its sender marks "not available" is no
// value: the fix keeps what it had (or has no position), and the clock is
// not set from a date without its time.
TEST_F(GPSStateTest, GNSSPositionDataFieldsNotAvailableAreNoValues) {
  tGNSSPositionData good;
  good.Days = 19875;  // 2024-06-01
  good.TimeOfDay = 12 * 3600 * 10000;
  good.Latitude = 361000000000000000;
  good.Longitude = -959000000000000000;
  good.Altitude = 12000000;  // 12 m
  good.Method = 1;
  good.Dilution = 150;
  good.GeoidalSeparation = -2890;
  state_.SetGNSSPositionData(good);
  ASSERT_EQ(state_.ClockSeconds(), SecondsOf(2024, 6, 1, 12));

  // A position, and nothing else the sender knows.
  tGNSSPositionData partial = good;
  partial.TimeOfDay = 0xFFFFFFFF;
  partial.Altitude = INT64_MAX;
  partial.Method = 0xF1;  // the type not available
  partial.Dilution = 0x7FFF;
  partial.GeoidalSeparation = 0x7FFFFFFF;
  Drain();
  state_.SetGNSSPositionData(partial);
  tGPSFix fix = state_.GetPublishedFix();
  EXPECT_EQ(fix.PositionValid, 1);
  EXPECT_NEAR(fix.Altitude, MetresToFeet(40.0), 1e-9);  // as before
  std::vector<tMessageRef> keep;
  auto updates = Take<tMsgGPSatUpdate>(kMsgGPSatUpdate, keep);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_FLOAT_EQ(updates[0]->Dops.PositionDilution, 1.5f);
  EXPECT_EQ(state_.ClockSeconds(), SecondsOf(2024, 6, 1, 12));

  // Every field not available: no position.
  tGNSSPositionData none;
  none.Days = 0xFFFF;
  none.TimeOfDay = 0xFFFFFFFF;
  none.Latitude = none.Longitude = none.Altitude = INT64_MAX;
  none.Method = 0xFF;
  none.Dilution = 0x7FFF;
  none.GeoidalSeparation = 0x7FFFFFFF;
  state_.SetGNSSPositionData(none);
  fix = state_.GetPublishedFix();
  EXPECT_EQ(fix.PositionValid, 0);
  EXPECT_NEAR(fix.Latitude, 36.1 * kRadiansPerDegree, 1e-12);
  EXPECT_EQ(state_.ClockSeconds(), SecondsOf(2024, 6, 1, 12));
}

// GNSS position data of a fix at 36.1 N 95.9 W.
tGNSSPositionData GnssFix() {
  tGNSSPositionData fix;
  fix.Latitude = 361000000000000000;
  fix.Longitude = -959000000000000000;
  fix.Method = 1;
  return fix;
}

// A heading needs no position: after a receiver's "no fix" record the fix
// carries the heading its source sends now, not the one the last fix had,
// and no altitude, which came with that fix's position.
TEST_F(GPSStateTest, WithoutAPositionTheHeadingSentNowIsPublishedAndNoAltitude) {
  tGNSSPositionData fix = GnssFix();
  fix.Altitude = 12000000;
  state_.SetGNSSPositionData(fix);
  state_.SetHeading(90.0);
  state_.SetDOP(120, 150, 100, 2);
  ASSERT_EQ(state_.GetPublishedFix().HeadingValid, 1);
  ASSERT_EQ(state_.GetPublishedFix().AltitudeValid, 1);

  tGNSSPositionData noFix;
  noFix.Latitude = noFix.Longitude = noFix.Altitude = INT64_MAX;
  noFix.Dilution = 0x7FFF;
  noFix.Method = 0;
  state_.SetGNSSPositionData(noFix);
  EXPECT_EQ(state_.GetPublishedFix().AltitudeValid, 0) << "right after the record";
  Drain();
  state_.SetHeading(180.0);
  const std::vector<tGPSFix> broadcast = Fixes();
  ASSERT_FALSE(broadcast.empty());
  const struct {
    const char* What;
    tGPSFix Fix;
  } seen[] = {{"published", state_.GetPublishedFix()}, {"broadcast", broadcast.back()}};
  for (const auto& s : seen) {
    SCOPED_TRACE(s.What);
    EXPECT_EQ(s.Fix.Valid, 1);
    EXPECT_EQ(s.Fix.PositionValid, 0);
    EXPECT_EQ(s.Fix.AltitudeValid, 0);
    EXPECT_EQ(s.Fix.HeadingValid, 1);
    EXPECT_EQ(s.Fix.Heading, 180.0);
  }
}

// When the fix times out its satellites are cleared and broadcast once:
// the dilutions that fix had go with them, so that no page shows an HDOP
// beside no satellites.
TEST_F(GPSStateTest, TheLostFixsDilutionsAreClearedWithItsSatellites) {
  tGNSSPositionData fix = GnssFix();
  fix.Dilution = 150;
  tN2kSatellitesInView view;
  view.Count = 2;
  view.Satellites[0] = {5, 1000, 2000, 4550, 2};
  view.Satellites[1] = {9, 1000, 2000, 3000, 2};
  state_.SetGNSSPositionData(fix);
  state_.SetDOP(120, 160, 100, 2);
  state_.SetSatellitesInView(view);
  {
    std::vector<tMessageRef> keep;
    const auto given = Take<tMsgGPSatUpdate>(kMsgGPSatUpdate, keep);
    ASSERT_FALSE(given.empty());
    ASSERT_FLOAT_EQ(given.back()->Dops.HorizontalDilution, 1.2f);
    ASSERT_FLOAT_EQ(given.back()->Dops.PositionDilution, 1.5f);
  }

  Advance(kFixTimeoutMs);
  state_.OnNewUTCTime(kGPSStateStart + 1);
  std::vector<tMessageRef> keep;
  const auto lost = Take<tMsgGPSatUpdate>(kMsgGPSatUpdate, keep);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0]->SatelliteCount, 0);
  EXPECT_EQ(lost[0]->Dops.PositionDilution, 0.0f);
  EXPECT_EQ(lost[0]->Dops.HorizontalDilution, 0.0f);
  EXPECT_EQ(lost[0]->Dops.VerticalDilution, 0.0f);
  EXPECT_EQ(lost[0]->Dops.TimeDilution, 0.0f);
}

// Every value the state publishes comes from the source that feeds it now,
// or from none. A bus device that stood in gave a heading, course and
// speed, dilutions with a 3D mode and satellites; whichever way it gives
// way (another bus source taken, the serial receiver taken, or the fix
// time-out), the next fix, from a receiver that sends only its position
// data, carries none of them: no heading, no speed, no altitude, no
// satellites, and as used the count its own position data gave (or 0).
TEST_F(GPSStateTest, EveryValuePublishedComesFromTheSourceFeedingNowOrFromNone) {
  constexpr uint64_t kStandIn = 0x21, kReceiver = 0x22, kSerial = 0x23;
  tGNSSPositionData fix;
  fix.Latitude = 361000000000000000;
  fix.Longitude = -959000000000000000;
  fix.Method = 1;
  fix.Satellites = 7;
  tGPSAssembledFix serial;
  serial.Fix.Valid = 1;
  serial.Fix.PositionValid = 1;
  serial.Fix.Latitude = 36.1 * kRadiansPerDegree;
  serial.Fix.Longitude = -95.9 * kRadiansPerDegree;
  serial.SatellitesUsed = 8;
  tN2kSatellitesInView view;
  view.Count = 3;
  for (int i = 0; i < 3; ++i) view.Satellites[i] = {uint8_t(5 + i), 3000, 10000, 4000, 2};
  const struct {
    const char* What;
    int GivesWay;  // 0 another bus source, 1 the serial receiver, 2 the time-out
    int16_t Used;
  } cases[] = {{"another bus source", 0, 5}, {"the serial receiver", 1, 8}, {"the fix time-out", 2, 5}};
  int32_t second = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    state_.TakeSource({kStandIn, kPositionQuietMs});
    state_.SetGNSSPositionData(fix);
    state_.SetCOGSOG(0, 15708, 500);
    state_.SetHeading(90.0);
    state_.SetDOP(120, 150, 100, 2);
    state_.SetSatellitesInView(view);
    ASSERT_EQ(state_.GetPublishedFix().HeadingValid, 1);
    ASSERT_EQ(state_.GetPublishedFix().AltitudeValid, 1);
    ASSERT_GT(state_.GetPublishedFix().SpeedOverGround, 9.0);
    ASSERT_EQ(state_.GetSatelliteCount(), 3);
    if (c.GivesWay == 2) {
      Advance(kFixTimeoutMs);
      state_.OnNewUTCTime(kGPSStateStart + second++);
      EXPECT_EQ(state_.GetPublishedFix().HeadingValid, 0) << "a lost fix has no heading";
    }
    Drain();
    if (c.GivesWay == 1) {
      state_.TakeSource({kSerial, kPositionQuietMs});
      state_.SetAssembledFix(serial);
    } else {
      // After the time-out the same device may come back: still nothing
      // of what it gave before.
      state_.TakeSource({c.GivesWay == 2 ? kStandIn : kReceiver, kPositionQuietMs});
      tGNSSPositionData own = fix;
      own.Satellites = 5;
      state_.SetGNSSPositionData(own);
    }
    std::vector<tMessageRef> keep = Drain();
    std::vector<tGPSFix> fixes;
    std::vector<tMsgGPSatUpdate*> satellites;
    for (const tMessageRef& m : keep)
      if (m->number == kMsgGPGPSUpdate)
        fixes.push_back(MessageAs<tMsgGPGPSUpdate>(m)->Fix);
      else if (m->number == kMsgGPSatUpdate)
        satellites.push_back(MessageAs<tMsgGPSatUpdate>(m));
    ASSERT_FALSE(fixes.empty());
    EXPECT_EQ(fixes.back().PositionValid, 1);
    EXPECT_EQ(fixes.back().HeadingValid, 0);
    EXPECT_EQ(fixes.back().AltitudeValid, 0);
    EXPECT_EQ(fixes.back().SpeedOverGround, 0.0);
    ASSERT_FALSE(satellites.empty());
    EXPECT_EQ(satellites.back()->SatelliteCount, 0);
    EXPECT_EQ(satellites.back()->SatellitesUsed, c.Used);
    EXPECT_EQ(satellites.back()->Dops.HorizontalDilution, 0.0f);
    EXPECT_EQ(satellites.back()->Satellites[0].SatelliteNumber, 0);
    Advance(1000);
  }
}

// What the source feeding the state stops sending lapses within the fix
// time-out while its positions go on: a heading given once is published
// for 10 s, not longer; the same for course and speed, dilutions and
// satellites.
TEST_F(GPSStateTest, AValueItsSourceStopsSendingLapsesWithinTheFixTimeOut) {
  tN2kSatellitesInView view;
  view.Count = 2;
  state_.TakeSource({0x21, kPositionQuietMs});
  state_.SetHeading(180.0);
  state_.SetCOGSOG(0, 31416, 400);
  state_.SetDOP(120, 150, 100, 2);
  state_.SetSatellitesInView(view);
  for (uint32_t ms = 1000; ms <= 11000; ms += 1000) {
    Advance(1000);
    state_.SetPosition(Tenths7(36.1), Tenths7(-95.9));
    const tGPSFix fix = state_.GetPublishedFix();
    const bool kept = ms <= kFixTimeoutMs;
    SCOPED_TRACE(ms);
    EXPECT_EQ(fix.PositionValid, 1);
    EXPECT_EQ(fix.HeadingValid, kept ? 1 : 0);
    EXPECT_EQ(fix.AltitudeValid, kept ? 1 : 0);
    EXPECT_EQ(fix.SpeedOverGround > 0.0, kept);
    EXPECT_EQ(state_.GetSatelliteCount(), kept ? 2 : 0);
  }
}

// A source that reports every 12 s (quiet time 18 s, as the node learned
// its rhythm) keeps its fix between its reports: the fix time-out waits its
// quiet time and a stand-in's first position, 20 s.
TEST_F(GPSStateTest, ASourceReportingLessOftenThanTheFixTimeOutKeepsItsFixBetweenReports) {
  state_.TakeSource({0x21, 18000});
  EXPECT_EQ(state_.PositionQuietMs(), 18000u);
  for (int32_t report = 0; report < 3; ++report) {
    SCOPED_TRACE(report);
    state_.SetPosition(Tenths7(36.1), Tenths7(-95.9));
    Advance(11000);
    state_.OnNewUTCTime(kGPSStateStart + 12 * report + 11);
    EXPECT_EQ(state_.GetPublishedFix().Valid, 1);
    Advance(1000);
  }
  Advance(7500);
  state_.OnNewUTCTime(kGPSStateStart + 55);
  EXPECT_EQ(state_.GetPublishedFix().Valid, 1) << "19.5 s after the last report";
  Advance(500);
  state_.OnNewUTCTime(kGPSStateStart + 56);
  EXPECT_EQ(state_.GetPublishedFix().Valid, 0) << "20 s";
}

TEST_F(GPSStateTest, SatellitesInViewStoreAndCountAtMost13) {
  tN2kSatellitesInView record;
  record.Count = 18;
  for (int i = 0; i < 18; ++i) record.Satellites[i] = {static_cast<uint8_t>(i + 1), 5236, 31416, -250, 5};
  state_.SetSatellitesInView(record);
  EXPECT_EQ(state_.GetSatelliteCount(), 13);
  std::vector<tMessageRef> keep;
  auto updates = Take<tMsgGPSatUpdate>(kMsgGPSatUpdate, keep);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0]->SatelliteCount, 13);
  EXPECT_EQ(updates[0]->Satellites[12].SatelliteNumber, 13);
  EXPECT_EQ(updates[0]->Satellites[12].SignalToNoiseRatio, -2);  // toward zero
  EXPECT_EQ(updates[0]->Satellites[0].UsedInSolution, 1);
  EXPECT_EQ(updates[0]->Satellites[0].DifferentialCorrectionsApplied, 1);
  EXPECT_NEAR(updates[0]->Tracks[3].Azimuth, 3.1416, 1e-12);
  EXPECT_NEAR(updates[0]->Tracks[3].Elevation, 0.5236, 1e-12);
}

TEST_F(GPSStateTest, JumpCheckNearThePolesComputesWithoutOverflow) {
  struct {
    double from, to;  // latitudes, degrees
    uint8_t valid;
  } const cases[] = {
      {89.9999, 89.99995, 1},  // 5.6 m north: Mercator metres of ~4e6, their square beyond 32 bits
      {-89.9999, -89.99995, 1},
      {36.1, 36.11, 1},  // 1.1 km
      {36.1, 36.13, 0},  // 3.3 km in a second
  };
  for (const auto& c : cases) {
    tGPSState state(kGPSStateStart);
    ASSERT_TRUE(state.SubscribeFix(1, Box()));
    state.SetPosition(Tenths7(c.from), Tenths7(10.0));
    state.SetPosition(Tenths7(c.to), Tenths7(10.0));
    const std::vector<tGPSFix> fixes = Fixes();
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_EQ(fixes[1].PositionValid, c.valid) << c.from << " to " << c.to;
  }
}

TEST_F(GPSStateTest, EachFixGoesToEverySubscriptionWithItsOwnKey) {
  ASSERT_TRUE(state_.SubscribeFix(4, Box()));
  state_.SetPosition(Tenths7(36.1), Tenths7(-95.9));
  std::vector<tMessageRef> keep;
  auto fixes = Take<tMsgGPGPSUpdate>(kMsgGPGPSUpdate, keep);
  ASSERT_EQ(fixes.size(), 2u);
  EXPECT_EQ(fixes[0]->Key, 1);
  EXPECT_EQ(fixes[1]->Key, 4);
  EXPECT_EQ(fixes[0]->Fix.Valid, 1);
  state_.UnsubscribeAll(Box());
  state_.SetPosition(Tenths7(36.1), Tenths7(-95.9));
  EXPECT_TRUE(Drain().empty());
}

TEST_F(GPSStateTest, OutOfRangePositionsArePublishedInvalidAndKeepTheLastPosition) {
  state_.SetPosition(Tenths7(36.1), Tenths7(-95.9));
  state_.SetPosition(0x7FFFFFFF, 0x7FFFFFFF);  // not available
  const tGPSFix fix = state_.GetPublishedFix();
  EXPECT_EQ(fix.PositionValid, 0);
  EXPECT_EQ(fix.Valid, 1);
  EXPECT_NEAR(fix.Latitude, 36.1 * kRadiansPerDegree, 1e-9);
}

TEST_F(GPSStateTest, DifferentialStatusIsCurrentFor2SecondsAfterSignalInformation) {
  ASSERT_TRUE(state_.SubscribeDGPSStatus(3, Box()));
  state_.OnDGPSSignalInformation({11, 22, 33, 4.5f});
  Advance(2000);
  state_.SetHeading(12.0);
  Advance(1);
  state_.SetHeading(13.0);
  std::vector<tMessageRef> keep;
  auto updates = Take<tMsgGPDGPSStatusUpdate>(kMsgGPDGPSStatusUpdate, keep);
  ASSERT_EQ(updates.size(), 3u);
  EXPECT_EQ(updates[0]->Status, kDGPSStatusCurrent);
  EXPECT_EQ(updates[1]->Status, kDGPSStatusCurrent);
  EXPECT_EQ(updates[2]->Status, kDGPSStatusStale);
  EXPECT_EQ(updates[0]->SignalInformation, 1);
  EXPECT_EQ(updates[0]->Signal.Third, 33);
  EXPECT_FLOAT_EQ(updates[0]->Signal.Fourth, 4.5f);
}

}  // namespace
