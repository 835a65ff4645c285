#pragma once
// What the pages ask of the NMEA 2000 node about a GPS device on the bus:
// the device the position source selection names, the proxy that reads and
// sets its power mode, and the notifications of its signals.
//
// LEAST VERSION until the node keeps a device list, a source selection
// derived from the bus, proxies and signals: no device is ever found, so the
// callers take their "no GPS device" paths; a subscription is kept but no
// signal is ever delivered.
//
// Header only; any task.

#include <cstdint>

#include "n2k/Vekt2kSignals.h"
#include "storage/values/DataIdent.h"

// An entry of the node's device list.
struct tVekt2kDevice {
  tDeviceName Name;
  uint8_t Address = 255;
};

// The device the position source selection (entry 2) names, looked up in
// the node's device list; null when there is none or no node runs.
inline tVekt2kDevice* FindSelectedGpsDevice() { return nullptr; }

// The power-mode side of a GPS device: the internal receiver keeps it in its
// own option, an external antenna is asked over the bus.
class tVekt2kGpsProxy {
public:
  virtual ~tVekt2kGpsProxy() = default;
  virtual void SetPowerMode(tVekt2kDevice& device, bool on) = 0;
  virtual bool GetPowerMode(tVekt2kDevice& device) = 0;
  // Asks an external antenna for its power-mode message.
  virtual void RequestPowerMode(tVekt2kDevice& device) = 0;
};

// The proxy of a device; null when the device has none.
inline tVekt2kGpsProxy* GetGpsProxy(tVekt2kDevice&) { return nullptr; }

inline constexpr int32_t kSignalGpsPowerMode = 2;
// The byte of a 65293 record (signal 2) that carries the power mode.
inline constexpr int32_t kGpsPowerModeByte = 3;
