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

// A decoded signal record: field 3 of signal 2 (the power-mode message of a
// GPS device) is its power mode.
struct tVekt2kSignalRecord {
  int32_t Fields[8] = {};
};

inline constexpr int32_t kSignalGpsPowerMode = 2;

// The second base of a window that wants signal notifications: it lists the
// signal numbers (below 14) it takes, and no notification reaches it once it
// has unsubscribed.
class tVekt2kSignalCallback {
public:
  virtual ~tVekt2kSignalCallback() { Unsubscribe(); }
  virtual void OnSignal(int32_t signal, const tDeviceName& device, const tVekt2kSignalRecord& record) = 0;

  void Subscribe(const int32_t* signals, int32_t count) {
    subscribed_ = 0;
    for (int32_t i = 0; i < count; ++i)
      if (signals[i] >= 0 && signals[i] < 14) subscribed_ |= uint16_t(1u << signals[i]);
  }
  void Unsubscribe() { subscribed_ = 0; }
  bool Subscribed(int32_t signal) const { return signal >= 0 && signal < 14 && (subscribed_ >> signal) & 1u; }

private:
  uint16_t subscribed_ = 0;
};
