#pragma once
// The display's NMEA 2000 node (tVekt2kMFD): the node with the display's
// answers (the simulated position while the GPS simulator setting is on,
// the unit's own NAME as the simulated source) and what the GPS package and
// the serial server hand it.
//
// LEAST VERSION of the display's side: its parameters, events, simulator,
// receive and transmit sides and calculated data are not built yet (the
// node's pointers stay null); the simulator's navigation values, the
// averaged position error and the fixes assembled from NMEA 0183 (counted
// only) are kept as the last ones handed over, and the node answers that
// the unit itself is the selected GPS source. The node exists only while
// the NMEA 2000 host runs.
//
// Called from the GPS package's threads; the values are guarded by the
// host's lock.

#include <cstdint>

#include "n2k/Vekt2k.h"

struct tGPSFix;

struct tNavigationValues {
  double Latitude = 0.0;   // radians
  double Longitude = 0.0;  // radians
  double Course = 0.0;     // radians
  uint8_t AltitudeValid = 0;
  double Altitude = 0.0;  // feet
  double Speed = 0.0;     // knots
};

class tVekt2kMFD : public tVekt2k {
public:
  // Reads the GPS package's stored simulator setting (data storage only, so
  // no GPS lock is taken under the host lock).
  bool IsSimulatedPositionActive() const override;
  tVekt2kName GetSimulatedSourceName() const override;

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
