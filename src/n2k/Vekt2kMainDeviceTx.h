#pragma once
// The node's transmit side. The display's version keeps the two records it
// sends on demand: a waypoint (PGN 130074, the waypoint editor sends it)
// and the unit's backlight level (the makers' PGN 65291, sent when the
// display settings change the brightness).
//
// Created by the display node; its sends run under the NMEA 2000 host lock,
// which the callers hold.

#include <cstdint>

#include "n2k/stack/NodePgns.h"

class tVekt2k;
class tWaypointRecord;

// The most name bytes a waypoint carries: a longer length byte is read by
// the displays of the family as a 60-byte text.
inline constexpr int32_t kWaypointNameBytes = 60;

class tVekt2kMainDeviceTx {
public:
  explicit tVekt2kMainDeviceTx(tVekt2k* node) : node_(node) {}
  virtual ~tVekt2kMainDeviceTx() = default;
  tVekt2kMainDeviceTx(const tVekt2kMainDeviceTx&) = delete;
  tVekt2kMainDeviceTx& operator=(const tVekt2kMainDeviceTx&) = delete;
  virtual void Update() {}

protected:
  tVekt2k* node_;
};

class tVekt2kMainDeviceTxMFD : public tVekt2kMainDeviceTx {
public:
  explicit tVekt2kMainDeviceTxMFD(tVekt2k* node);

  // The stack's result of the send.
  int16_t SendWaypoint(const tWaypointRecord& waypoint);
  int16_t SendBacklightLevel(uint8_t percent);

  const N2kWaypointList& WaypointRecord() const { return waypoint_; }

private:
  N2kWaypointList waypoint_{};
  uint8_t backlight_[8] = {};
  N2kTransmitRegistration registrations_[2];
};

// The bytes of a name as the waypoint record carries it: its UTF-8 form,
// cut at a character boundary so that at most kWaypointNameBytes remain.
int32_t WaypointNameBytes(const char* utf8, int32_t length);
