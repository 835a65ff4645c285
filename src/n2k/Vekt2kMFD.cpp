#include "n2k/Vekt2kMFD.h"

#include "gps/GPSState.h"
#include "gps/PackageGPS.h"
#include "n2k/Vekt2kHost.h"

bool tVekt2kMFD::IsSimulatedPositionActive() const {
  tSimulatorSettings settings;
  tPackageGPS().ReadSimulatorSettings(settings);
  return settings.Simulate;
}

tVekt2kName tVekt2kMFD::GetSimulatedSourceName() const { return tVekt2kName::Of(GetOwnName(0)); }

void tVekt2kMFD::PublishNavigationValues(double latitude, double longitude, double course,
                                         uint8_t altitudeValid, double altitude, double speed) {
  tVekt2kHost& host = GetVekt2kHost();
  host.Lock.Enter();
  navigation_ = {latitude, longitude, course, altitudeValid, altitude, speed};
  ++navigationCount_;
  host.Lock.Leave();
}

void tVekt2kMFD::PublishValue4(double feet) {
  tVekt2kHost& host = GetVekt2kHost();
  host.Lock.Enter();
  value4_ = feet;
  host.Lock.Leave();
}

bool tVekt2kMFD::PublishGpsFix(const tGPSFix&) {
  tVekt2kHost& host = GetVekt2kHost();
  host.Lock.Enter();
  ++gpsFixCount_;
  host.Lock.Leave();
  return true;
}

int32_t tVekt2kMFD::GpsFixCount() const {
  tVekt2kHost& host = GetVekt2kHost();
  host.Lock.Enter();
  const int32_t count = gpsFixCount_;
  host.Lock.Leave();
  return count;
}

tNavigationValues tVekt2kMFD::LastNavigationValues() const {
  tVekt2kHost& host = GetVekt2kHost();
  host.Lock.Enter();
  tNavigationValues values = navigation_;
  host.Lock.Leave();
  return values;
}

double tVekt2kMFD::LastValue4() const {
  tVekt2kHost& host = GetVekt2kHost();
  host.Lock.Enter();
  double value = value4_;
  host.Lock.Leave();
  return value;
}

int32_t tVekt2kMFD::NavigationValuesCount() const {
  tVekt2kHost& host = GetVekt2kHost();
  host.Lock.Enter();
  int32_t count = navigationCount_;
  host.Lock.Leave();
  return count;
}

tVekt2kMFD* GetNmea2000MfdNode() {
  // The one node is always the display's.
  return HasNmea2000Node() ? static_cast<tVekt2kMFD*>(GetNmea2000Node()) : nullptr;
}
