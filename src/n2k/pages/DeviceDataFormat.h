#pragma once
// The texts of one row of a device data window: the value as the data pages
// write it (headings in three digits, signed angles, times, dates, the
// variation's side), its unit and its caption. Pure functions of the
// reading and the user's settings, so that the pages' rules can be checked
// without a bus; the unit text comes from the value formatting.
//
// Runs on the calling window's task; no lock.

#include <cstdint>

#include "kernel/String.h"
#include "storage/values/DataIdent.h"

// What the rows of one rebuild share.
struct tDeviceDataFormat {
  int32_t Language = 0;
  int32_t TimeStyle = 0;  // 0 24-hour, 1 12-hour
  int32_t DateOrder = 0;
  // Settings record 166: the decimals of speeds below 10 and of
  // temperatures.
  uint8_t SpeedDecimals = 1;
  uint8_t TemperatureDecimals = 1;
};

// Decimals of a value of the data type.
int32_t DeviceDataDecimals(int32_t dataType, double value, const tDeviceDataFormat& format);
// The value text of a reading in display units; positionText is what the
// value formatting wrote for a latitude or longitude (types 2 and 3).
tString DeviceDataValueText(const tDataIdent& ident, double value, const tDeviceDataFormat& format,
                            const tString& positionText);
// The unit text: the formatting's unit, and for the variation (type 59) the
// side it lies on.
tString DeviceDataUnitText(const tDataIdent& ident, double value, const tString& formattedUnit,
                           const tDeviceDataFormat& format);
// The caption of the row, without the instance.
tString DeviceDataCaption(const tDataIdent& ident, const tDeviceDataFormat& format);
// " [n]" for an item of instance n, nothing for instance 0.
tString DeviceDataInstanceSuffix(uint8_t instance);
// The value of a reading that formats to nothing: one decimal when it has
// a fractional part, else none.
tString DeviceDataRawNumber(double value);
// Whether a reading (as stored, and as shown) is a value at all: not a
// number, infinity and magnitudes from the bus's reserved, error and "not
// available" codes of a 32-bit field (0xFFFFFFFD..0xFFFFFFFF) up are none;
// no row could write them (the number formatting stops at 4294967295).
bool DeviceDataHasValue(double value);
