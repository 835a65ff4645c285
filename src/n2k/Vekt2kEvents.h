#pragma once
// The node's side of the network event service: events it sends for the
// unit and what it does with events from other devices.
//
// LEAST VERSION until the event service is built here: the alarm-to-network
// code map and the send the alarms package makes; there is no events object
// yet (GetNmea2000Events answers null), so nothing is sent.
//
// TriggerEvent takes the NMEA 2000 host lock itself; any thread.

#include <cstdint>

class tVekt2kEvents {
public:
  // Sends the event of that table entry (under the host lock).
  void TriggerEvent(int32_t entry, uint8_t first, uint8_t second, int32_t value);
  // The network alarm code of an alarm number; 1023 for an alarm the
  // network does not know.
  static int32_t EventForAlarm(int32_t alarm);
};

// The event table's entry of a network alarm acknowledged here.
inline constexpr int32_t kNetworkAlarmAcknowledgedEntry = 13;

// The events object of the running node, or null.
tVekt2kEvents* GetNmea2000Events();
