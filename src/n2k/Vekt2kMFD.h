#pragma once
// The least of the NMEA 2000 display node (tVekt2kMFD) that the GPS package
// hands its values to, until the node is built here: the simulator's
// navigation values and the averaged position error, kept as the last ones
// handed over. The node exists only while the NMEA 2000 host runs.
//
// Called from the GPS package's threads; the values are guarded by the
// host's lock.

#include <cstdint>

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

  tNavigationValues LastNavigationValues() const;
  double LastValue4() const;
  int32_t NavigationValuesCount() const;

private:
  tNavigationValues navigation_;
  int32_t navigationCount_ = 0;
  double value4_ = 0.0;
};

// The display node while the NMEA 2000 host runs, else null.
tVekt2kMFD* GetNmea2000MfdNode();
