#pragma once
// What the node tells the device configuration pages: signal ids with the
// sender's NAME and the data (0 address claim with the address, 1 the
// acknowledgement of a NAME command, 2 the fields of a 65293, 8 a 128267
// depth; the parameter signals come with the parameters).
//
// LEAST VERSION until the pages' subscriptions are built here: one
// callback. The node has no signals object until then (GetNmea2000Signals
// answers null); tests hand it one. Called on the "Vekt2k" task under the
// NMEA 2000 host lock.

#include <cstddef>
#include <cstdint>

#include "n2k/Vekt2kDeviceList.h"

using tVekt2kSignalCallback = void (*)(void* context, int32_t id, const tVekt2kName& sender, const void* data,
                                       size_t size);

class tVekt2kSignals {
public:
  virtual ~tVekt2kSignals() = default;
  void Subscribe(tVekt2kSignalCallback callback, void* context) {
    callback_ = callback;
    context_ = context;
  }
  void Notify(int32_t id, const tVekt2kName& sender, const void* data, size_t size) {
    if (callback_ != nullptr) callback_(context_, id, sender, data, size);
  }

private:
  tVekt2kSignalCallback callback_ = nullptr;
  void* context_ = nullptr;
};

// The running node's signals object, or null.
tVekt2kSignals* GetNmea2000Signals();
