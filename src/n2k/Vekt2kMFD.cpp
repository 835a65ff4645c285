#include "n2k/Vekt2kMFD.h"

#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"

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
  static tVekt2kMFD* node = new tVekt2kMFD;  // lives for the whole run
  return HasNmea2000Node() ? node : nullptr;
}
