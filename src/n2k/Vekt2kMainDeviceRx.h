#pragma once
// The node's receive side for navigation and environment data: the
// handlers it registers by PGN turn each message into values in the unit's
// units (radians, knots, degrees Celsius, feet, nautical miles, inches of
// mercury), drop what is not available or out of range, and store the rest
// as data values of the sender in the node's table of data sources.
// tVekt2kMainDeviceRxMFD, the display's version, also feeds the GPS state
// from the selected position source (or the one standing in for it while it
// is quiet) and takes the makers' backlight level, satellites in view and
// waypoints sent by other displays.
//
// Created by the display node and living as long as it; the handlers run
// on the "Vekt2k" task inside the stack step, under the NMEA 2000 host lock.

#include <cstdint>

#include "kernel/UnitFactors.h"
#include "n2k/Vekt2kDeviceList.h"
#include "n2k/Vekt2kPositionFeed.h"
#include "n2k/stack/NodePgns.h"
#include "n2k/stack/Unpack.h"
#include "storage/values/DataIdent.h"

class tDataSourceEntry;

class tVekt2k;
struct tGPSInputSource;

// Bounds of the stored values.
inline constexpr double kVekt2kLowestTemperature = -273.15;  // degrees Celsius
inline constexpr double kVekt2kHighestTemperature = 382.17;
inline constexpr double kVekt2kHighestSpeed = 1273.8401727861772;  // knots
inline constexpr double kVekt2kInchesHgPerHectopascal = 0.029529980164712324;
// The temperature modifier of a source the handlers do not map.
inline constexpr uint8_t kVekt2kOtherTemperatureSource = 37;

class tVekt2kMainDeviceRx {
public:
  // Registers the handlers with the node (and so with the stack).
  explicit tVekt2kMainDeviceRx(tVekt2k* node);
  virtual ~tVekt2kMainDeviceRx();
  tVekt2kMainDeviceRx(const tVekt2kMainDeviceRx&) = delete;
  tVekt2kMainDeviceRx& operator=(const tVekt2kMainDeviceRx&) = delete;

  // One operation per message kind: the unpacked record, the sender's NAME
  // and its address.
  virtual void OnVesselHeading(const N2kVesselHeading& r, const tVekt2kName& sender, uint8_t address);
  virtual void OnRateOfTurn(const N2kRateOfTurn& r, const tVekt2kName& sender, uint8_t address);
  virtual void OnAttitude(const N2kAttitude& r, const tVekt2kName& sender, uint8_t address);
  virtual void OnRudder(const N2kRudder& r, const tVekt2kName& sender, uint8_t address);
  virtual void OnSpeedWaterReferenced(const N2kSpeed& r, const tVekt2kName& sender, uint8_t address);
  virtual void OnPositionRapidUpdate(const N2kPositionRapid& r, const tVekt2kName& sender, uint8_t address);
  virtual void OnCogSogRapidUpdate(const N2kCogSogRapid& r, const tVekt2kName& sender, uint8_t address);
  virtual void OnGnssPositionData(const N2kGnssPosition& r, const tVekt2kName& sender, uint8_t address);
  virtual void OnWindData(const N2kWindData& r, const tVekt2kName& sender, uint8_t address);
  virtual void OnEnvironmentalParameters130310(const N2kEnvironment130310& r, const tVekt2kName& sender,
                                               uint8_t address);
  virtual void OnEnvironmentalParameters(const N2kEnvironment130311& r, const tVekt2kName& sender,
                                         uint8_t address);
  virtual void OnTemperature(const N2kTemperature& r, const tVekt2kName& sender, uint8_t address);
  virtual void OnProprietary65285(const N2kProprietaryTemperature& r, const tVekt2kName& sender,
                                  uint8_t address);
  virtual void OnGnssDops(const N2kGnssDops& r, const tVekt2kName& sender, uint8_t address);

  // Called before a handler's first store.
  virtual void BeginUpdate() {}
  // The stores; each keeps the value only within [lowest, highest] (a value
  // that is not a number never).
  void StoreValue(int32_t dataType, const tVekt2kName& sender, uint8_t address, double value, double lowest,
                  double highest);
  void StoreIdentValue(const tDataIdent& ident, const tVekt2kName& sender, uint8_t address, double value,
                       double lowest, double highest);
  // The sender's item, when it has one, keeps its last value and is no
  // longer valid.
  void StoreNoValue(int32_t dataType, const tVekt2kName& sender, uint8_t address);
  void StoreHeading(const tVekt2kName& sender, uint8_t address, double radians);
  void StorePressure(int32_t dataType, const tVekt2kName& sender, uint8_t address, double inches,
                     double lowest, double highest);
  void StoreHumidity(uint8_t modifier, const tVekt2kName& sender, uint8_t address, double fraction);
  void StorePosition(const tVekt2kName& sender, uint8_t address, double latitude, double longitude);
  void StoreSpeed(uint8_t modifier, const tVekt2kName& sender, uint8_t address, double knots);
  void StoreTemperature(uint8_t modifier, const tVekt2kName& sender, uint8_t address, double celsius);
  void StoreWind(int32_t dataType, const tVekt2kName& sender, uint8_t address, double radians);

  // Whether the sender is the selected source of that selection, both
  // words of the NAME equal.
  bool IsSelectedSource(int32_t selection, const tVekt2kName& sender) const;
  tVekt2k* Node() const { return node_; }

  // The GPS state's position feed (tVekt2kPositionFeed). A position message
  // is noted first; then whether the sender's data feed the GPS state now:
  // the chosen position source, or the one standing in for it while it is
  // quiet. The GPS state is told whose its data are, and that source's quiet
  // time, whenever either changes, before the data. Another source is taken
  // only at a position message (FeedsPosition): its heading, course, speed,
  // dilutions and satellites (FeedsValues) follow its position, never join
  // the position of the one before. NotePosition and FeedsValues count
  // the message as a report of its sender, with a fix or without.
  void NotePosition(const tVekt2kName& sender, bool valid);
  bool FeedsPosition(const tVekt2kName& sender);
  bool FeedsValues(const tVekt2kName& sender);
  // The unit's own receiver's fix: noted, and whether it feeds the GPS
  // state; when it does, the source the GPS state is to take with it. The
  // caller holds the host lock.
  bool FeedsOwnFix(bool valid, tGPSInputSource* source = nullptr);
  // The source the GPS state takes now; no choice stored: none. The caller
  // holds the host lock.
  tVekt2kName FedPositionSource(uint32_t now) const;
  // Whether a valid position of the source is taken now
  // (tVekt2kPositionFeed::Takes).
  bool TakesPositionOf(const tVekt2kName& source, uint32_t now) const;
  // How long the device of a NAME may send no valid position before the
  // source selection counts a choice of its own gone (tVekt2kPositionFeed::
  // GoneAfterMs). The caller holds the host lock.
  uint32_t PositionGoneAfterMs(const uint8_t name[8]) const;

protected:
  // The sender's entry in the data sources; one not entered yet is entered
  // when asked. Null when there is none.
  tDataSourceEntry* SenderEntry(const tVekt2kName& sender, uint8_t address, bool enter);
  // The position choice stored; none: false.
  bool ChosenPositionSource(tVekt2kName& chosen) const;
  tVekt2kName OwnName() const;
  // The fed source as the GPS state takes it: its NAME and quiet time.
  tGPSInputSource SourceOf(const tVekt2kName& fed) const;

  tVekt2k* node_;
  tVekt2kPositionFeed positionFeed_;
  uint8_t dateTaken_ = 0;
  uint16_t lastDate_ = 0;  // days since 1970
};

// The display's receive side.
class tVekt2kMainDeviceRxMFD : public tVekt2kMainDeviceRx {
public:
  // Registers the base's handlers, then 65291, 129540 and 130074.
  explicit tVekt2kMainDeviceRxMFD(tVekt2k* node);
  ~tVekt2kMainDeviceRxMFD() override;

  void OnPositionRapidUpdate(const N2kPositionRapid& r, const tVekt2kName& sender, uint8_t address) override;
  void OnCogSogRapidUpdate(const N2kCogSogRapid& r, const tVekt2kName& sender, uint8_t address) override;
  void OnGnssPositionData(const N2kGnssPosition& r, const tVekt2kName& sender, uint8_t address) override;
  void OnGnssDops(const N2kGnssDops& r, const tVekt2kName& sender, uint8_t address) override;

  // Another display's backlight level: applied, never sent back (two
  // displays would step each other up to full brightness).
  void OnBacklightLevel(const N2kPgn65291& r);
  void OnSatellitesInView(const N2kSatellitesInView& r, const tVekt2kName& sender);
  // Item 0 of a waypoint list becomes a stored waypoint.
  void OnWaypointList(const N2kWaypointList& r);
};

// The receive side of the running node, or null.
tVekt2kMainDeviceRx* GetNmea2000ReceiveSide();
// The brightness (0..10) a received level in percent stands for.
int32_t BrightnessOfBacklightLevel(uint8_t percent);
