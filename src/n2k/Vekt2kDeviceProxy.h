#pragma once
// The device proxies: what a configuration page asks of a device on the bus
// (a new instance, a serial number, a GPS receiver setting, a compass
// calibration) turned into the traffic the device understands: a group
// function command (126208), one of the maker's proprietary commands
// (65287, 65290, 65293, 130828), a device parameter, an event, or, for the
// unit itself, a change of its own NAME. Each kind of device has one proxy
// object, made on first use and reached through its accessor; proxies keep
// no state of their own.
//
// Threads: called from the window task (the pages) and, for the serial
// number operations, from the "Vekt2k" task (parameter 55 from the bus).
// Every fill of a node record and its send happen as one step under the
// NMEA 2000 host lock, which is recursive; the parameter and event calls
// take it themselves.

#include <cstdint>

#include "n2k/Vekt2kDeviceList.h"

class tVekt2kDeviceProxy {
public:
  tVekt2kDeviceProxy() = default;
  tVekt2kDeviceProxy(const tVekt2kDeviceProxy&) = delete;
  tVekt2kDeviceProxy& operator=(const tVekt2kDeviceProxy&) = delete;
  virtual ~tVekt2kDeviceProxy() = default;

  // Group function command for 60928: field 3 the instance's low 3 bits,
  // field 4 the next 5.
  virtual void SetInstance(const tVekt2kDeviceEntry* device, int32_t instance);
  // The unit itself first takes the serial; then 130828 goes to the device.
  virtual void SetSerialNumber(const tVekt2kDeviceEntry* device, uint32_t serial, int32_t value);
  // Only the unit itself takes it; nothing is sent.
  virtual void SetOwnSerialNumber(const tVekt2kDeviceEntry* device, uint32_t serial);

  // Keeps the serial in the unit's configuration and renames the unit: the
  // NAME's unique number follows the serial by the brand's rule.
  static void SetOwnUniqueNumber(uint32_t serial);
  // The unique number a serial gives for a brand index.
  static uint32_t UniqueNumberOfSerial(int32_t brand, uint32_t serial);

protected:
  // Replaces the device-instance byte of the unit's NAME whose source holds
  // the device's address; false when no source of port 0 does.
  static bool SetOwnInstance(const tVekt2kDeviceEntry& device, int32_t instance);
  // The 126208 command for the PGN with the pairs (field, one value byte).
  static void SendGroupCommand(const tVekt2kDeviceEntry& device, uint32_t pgn, const uint8_t* pairs,
                               uint8_t pairBytes, uint8_t pairCount);
};

class tCompassProxy : public tVekt2kDeviceProxy {
public:
  void StartCalibration(const tVekt2kDeviceEntry* device);
  void StopCalibration(const tVekt2kDeviceEntry* device);
  void RequestParameter28(const tVekt2kDeviceEntry* device);
  void RequestParameter30(const tVekt2kDeviceEntry* device);
  void RequestParameter31(const tVekt2kDeviceEntry* device);
  void RequestParameter32(const tVekt2kDeviceEntry* device);
  void SetParameter28(const tVekt2kDeviceEntry* device, float radians);
  // The 16-bit wire value (0.0001 rad) of an angle in radians.
  static uint16_t Parameter28Of(float radians);
};

class tGenericDeviceProxy : public tVekt2kDeviceProxy {
public:
  // The unit itself changes its own NAME; any other device gets the command.
  void SetInstance(const tVekt2kDeviceEntry* device, int32_t instance) override;
  // 128267's offset field in millimetres.
  void SetDepthOffset(const tVekt2kDeviceEntry* device, float feet);
};

class tSpeedSensorProxy : public tVekt2kDeviceProxy {
public:
  void SetInstance(const tVekt2kDeviceEntry* device, int32_t instance) override;
  void SendCommand2(const tVekt2kDeviceEntry* device);
};

class tTempSensorProxy : public tVekt2kDeviceProxy {
public:
  void SetInstance(const tVekt2kDeviceEntry* device, int32_t instance) override;
  void SendCommand2(const tVekt2kDeviceEntry* device);
};

class tHVDisplayProxy : public tVekt2kDeviceProxy {
public:
  void RequestParameter116(const tVekt2kDeviceEntry* device);
  void RequestParameter117(const tVekt2kDeviceEntry* device);
  void RequestParameter118(const tVekt2kDeviceEntry* device);
  void RequestParameter119(const tVekt2kDeviceEntry* device);
  void SetParameter118(const tVekt2kDeviceEntry* device, uint8_t value);
  void SetParameter119(const tVekt2kDeviceEntry* device, uint8_t value);
  void SendDisplayEvent(const tVekt2kDeviceEntry* device, uint8_t value);
  void SetParameter116ByDataType(const tVekt2kDeviceEntry* device, int32_t dataType);
  void SetParameter117ByDataType(const tVekt2kDeviceEntry* device, int32_t dataType);
  // The display's code of a data type; false for 163 or a type not listed.
  static bool CodeOfDataType(int32_t dataType, int16_t& code);
  // The first data type listed with the code; false when none.
  static bool DataTypeOfCode(int16_t code, int32_t& dataType);
};

class tKorvattWindProxy : public tVekt2kDeviceProxy {
public:
  void SetInstance(const tVekt2kDeviceEntry* device, int32_t instance) override;
  void RequestParameter33(const tVekt2kDeviceEntry* device);
  void SetParameter33(const tVekt2kDeviceEntry* device, float radians);
};

class tGpsCommonProxy : public tVekt2kDeviceProxy {
public:
  virtual void SetReceiverFlag(const tVekt2kDeviceEntry* device, bool flag) = 0;
  virtual bool GetReceiverFlag(const tVekt2kDeviceEntry*) { return false; }
  virtual void SetReceiverSettingB5(const tVekt2kDeviceEntry* device, int32_t value) = 0;
  virtual void SetReceiverSettingB4(const tVekt2kDeviceEntry* device, int32_t value) = 0;
  virtual void RequestReceiverSettings(const tVekt2kDeviceEntry* device) = 0;
};

// A receiver on the bus: 65293 commands, each followed by a request for
// the receiver's 65293.
class tGpsAntennaProxy : public tGpsCommonProxy {
public:
  void SetInstance(const tVekt2kDeviceEntry* device, int32_t instance) override;
  void SetReceiverFlag(const tVekt2kDeviceEntry* device, bool flag) override;
  void SetReceiverSettingB5(const tVekt2kDeviceEntry* device, int32_t value) override;
  void SetReceiverSettingB4(const tVekt2kDeviceEntry* device, int32_t value) override;
  void RequestReceiverSettings(const tVekt2kDeviceEntry* device) override;

private:
  // Writes one byte of the 65293 record (the rest all ones) and sends it.
  void SendSetting(const tVekt2kDeviceEntry& device, int32_t index, uint8_t value);
};

// The unit's own receiver: the flag is its power-saving option; the other
// settings have no meaning for it.
class tGpsInternalProxy : public tGpsCommonProxy {
public:
  void SetInstance(const tVekt2kDeviceEntry* device, int32_t instance) override;
  void SetReceiverFlag(const tVekt2kDeviceEntry* device, bool flag) override;
  bool GetReceiverFlag(const tVekt2kDeviceEntry* device) override;
  void SetReceiverSettingB5(const tVekt2kDeviceEntry*, int32_t) override {}
  void SetReceiverSettingB4(const tVekt2kDeviceEntry*, int32_t) override {}
  void RequestReceiverSettings(const tVekt2kDeviceEntry*) override {}
  virtual void Reserved() {}
};

tCompassProxy* GetCompassProxy();
tGenericDeviceProxy* GetGenericDeviceProxy();
tSpeedSensorProxy* GetSpeedSensorProxy();
tTempSensorProxy* GetTempSensorProxy();
tHVDisplayProxy* GetHVDisplayProxy();
tKorvattWindProxy* GetKorvattWindProxy();
tGpsAntennaProxy* GetGpsAntennaProxy();
tGpsInternalProxy* GetGpsInternalProxy();
// The internal receiver's proxy while port 0 is off the bus or the device
// is one of the unit's own sources, else the antenna's; null for null.
tGpsCommonProxy* GetGpsProxy(const tVekt2kDeviceEntry* device);

// The display's data-code table: data type and the 16-bit code.
struct tHVDisplayCode {
  int32_t DataType;
  int16_t Code;
};
inline constexpr int32_t kHVDisplayTableEnd = 163;
inline constexpr tHVDisplayCode kHVDisplayCodes[] = {
    {147, 234}, {6, 230},   {9, 238},   {125, 232}, {124, 236}, {141, 73},  {55, -1},
    {83, 11},   {58, 52},   {31, 31},   {151, 135}, {49, 141},  {50, -1},   {126, 132},
    {127, 131}, {33, 194},  {148, 235}, {140, 65},  {150, 100}, {153, 127}, {20, 205},
    {21, 207},  {142, 109}, {143, 89},  {144, 81},  {145, 85},  {146, 77},  {kHVDisplayTableEnd, 0},
};

// Parameter 55 from the bus (a production test): the serial number it
// carries, applied to the unit through the generic proxy.
void InstallDeviceProxyParam55Handler();
