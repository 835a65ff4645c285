#pragma once
// The least of the NMEA 2000 display node (tVekt2kMFD) that the GPS package
// and the serial server hand their values to, until the node is built here:
// the simulator's navigation values, the averaged position error and the
// fixes assembled from NMEA 0183 (counted only), kept as the last ones handed over; the
// node answers that the unit itself is the selected GPS source. The node
// exists only while the NMEA 2000 host runs.
//
// Called from the GPS package's threads; the values are guarded by the
// host's lock.

#include <cstdint>

struct tGPSFix;

struct tNavigationValues {
  double Latitude = 0.0;   // radians
  double Longitude = 0.0;  // radians
  double Course = 0.0;     // radians
  uint8_t AltitudeValid = 0;
  double Altitude = 0.0;  // feet
  double Speed = 0.0;     // knots
};

class tVekt2kMFD {
public:
  void PublishNavigationValues(double latitude, double longitude, double course, uint8_t altitudeValid,
                               double altitude, double speed);
  // The averaged estimated position error, feet.
  void PublishValue4(double feet);
  // A fix assembled from NMEA 0183; true when the unit itself is the
  // selected source of GPS data, so that its GPS package takes the fix.
  bool PublishGpsFix(const tGPSFix& fix);
  int32_t GpsFixCount() const;

  tNavigationValues LastNavigationValues() const;
  double LastValue4() const;
  int32_t NavigationValuesCount() const;

private:
  tNavigationValues navigation_;
  int32_t navigationCount_ = 0;
  double value4_ = 0.0;
  int32_t gpsFixCount_ = 0;
};

// The display node while the NMEA 2000 host runs, else null.
tVekt2kMFD* GetNmea2000MfdNode();
