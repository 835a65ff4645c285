#pragma once
// The display's NMEA 2000 node (tVekt2kMFD): the node with the display's
// sub-objects, made in this order after the node itself: parameters,
// events, simulator, receive side, transmit side, calculated data, and the
// production-test answers; it also owns the events and the simulator. It
// feeds the GPS state from the selected bus source, stores waypoints and follows the backlight of other
// displays, sends waypoints and its own backlight level, and publishes the unit's own navigation values as
// data values of its source.
//
// The publishing operations are called from the GPS package's and the
// serial server's threads and take the NMEA 2000 host lock; the sends are
// made with that lock held by the caller.

#include <cstdint>
#include <memory>

#include "n2k/Vekt2k.h"

struct tNMEAFixAssembly;
struct tGPSInputSource;
class tWaypointRecord;
class tVekt2kAte;
class tVekt2kMainDeviceRxMFD;
class tVekt2kMainDeviceTxMFD;
class tVekt2kCalcDataMFD;
class tVekt2kEvents;
class tVekt2kSimulator;

// The unit's own navigation values as the node holds them.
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
  tVekt2kMFD();
  ~tVekt2kMFD() override;

  // Reads the GPS package's stored simulator setting (data storage only, so
  // no GPS lock is taken under the host lock).
  bool IsSimulatedPositionActive() const override;
  tVekt2kName GetSimulatedSourceName() const override;

  // The simulator's values (not while it is off: they are its own).
  void PublishNavigationValues(double latitude, double longitude, double course, uint8_t altitudeValid,
                               double altitude, double speed);
  // The simulator has stopped: its values leave the unit's own entry, so
  // that the items come from the sources that give them (an NMEA 0183
  // feed) as before it ran, not as items of the unit's that never come
  // valid again.
  void WithdrawNavigationValues();
  // The averaged estimated position error, feet; not while simulating.
  void PublishValue4(double feet);
  // A fix assembled from NMEA 0183 (not published while simulating); true
  // when the unit itself is the selected source of GPS data, or stands in
  // for a chosen source that is quiet, so that its GPS package takes the
  // fix, and then the source the GPS state is to take with it. Always false
  // while simulating.
  bool PublishGpsFix(const tNMEAFixAssembly& fix, tGPSInputSource* source = nullptr);

  // Sends, the caller holding the host lock.
  int16_t SendWaypoint(const tWaypointRecord& waypoint);
  int16_t SendBacklightLevel(int32_t percent);

  // The unit's own position, course, speed and altitude items.
  tNavigationValues LastNavigationValues() const;

  tVekt2kMainDeviceRxMFD* ReceiveSide() const { return receive_.get(); }
  tVekt2kMainDeviceTxMFD* TransmitSide() const { return transmit_.get(); }
  tVekt2kCalcDataMFD* CalcData() const { return calc_.get(); }
  tVekt2kAte* Ate() const { return ate_.get(); }
  // The production test answers by the clock: it wants every step while on.
  bool WantsEveryStep() const override;
  tVekt2kSimulator* Simulator() const { return simulatorObject_.get(); }

protected:
  void RunCalculatedData() override;
  void RunAlarmChecks() override;
  void RunEachStep() override;

private:
  std::unique_ptr<tVekt2kMainDeviceRxMFD> receive_;
  std::unique_ptr<tVekt2kMainDeviceTxMFD> transmit_;
  std::unique_ptr<tVekt2kCalcDataMFD> calc_;
  std::unique_ptr<tVekt2kAte> ate_;
  std::unique_ptr<tVekt2kEvents> eventsObject_;
  std::unique_ptr<tVekt2kSimulator> simulatorObject_;
};

// The display node while the NMEA 2000 host runs, else null.
tVekt2kMFD* GetNmea2000MfdNode();

// The graphics package's backlight hook: a brightness change goes to the
// bus when the host is started and ready. It takes no lock: the level is
// sent by the node's next step, so a caller holding a later lock never
// waits for the host lock.
void SendNmea2000BacklightLevel(uint8_t percent);
