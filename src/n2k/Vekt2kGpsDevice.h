#pragma once
// What the GPS pages ask of the NMEA 2000 node about the GPS device the
// position source selection names: its record in the node's device list
// (to be given to its proxy, GetGpsProxy in Vekt2kDeviceProxy.h) and the
// signal that carries its receiver settings.
//
// Any task that holds no lock after the NMEA 2000 host lock.

#include <cstdint>

#include "n2k/Vekt2kDeviceList.h"
#include "n2k/Vekt2kDeviceProxy.h"
#include "n2k/Vekt2kSignals.h"

// The device of selection 2 (position), the unit's own entry when the unit
// is its source; false when no node runs or the device is not listed.
bool FindSelectedGpsDevice(tVekt2kDeviceEntry& entry);

inline constexpr int32_t kSignalGpsPowerMode = 2;
// The byte of a 65293 record (signal 2) that carries the power mode.
inline constexpr int32_t kGpsPowerModeByte = 3;
