/*
 * Turns calls made with a device-list entry into bus traffic or into a change of the unit's own
 * NAME. The caller gets a proxy from an accessor and passes it an entry; a null entry makes most
 * calls do nothing. The base class sends standard group commands, and subclasses replace single
 * operations with proprietary records, parameters or events. Records are buffers shared inside the
 * node, so a fill and its send stay under one host lock. Parameter 55 comes the other way: a
 * handler, once installed, takes a serial number from the bus and applies it through the generic
 * proxy.
 */
#include "n2k/Vekt2kDeviceProxy.h"

#include "kernel/UnitFactors.h"
#include "n2k/Vekt2kGpsDevice.h"

#include <cstring>
#include <new>

#include "device/ModelTable.h"
#include "events/UnitConfiguration.h"
#include "gps/PackageGPS.h"
#include "groups/InterfaceGroupManager.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kEvents.h"
#include "n2k/Vekt2kParams.h"
#include "n2k/stack/N2kApi.h"

namespace {

constexpr uint8_t kProxyLeavePriority = 0x08;
// The instance fields of the NAME that a 60928 command names.
constexpr uint8_t kProxyInstanceLowerField = 3;
constexpr uint8_t kProxyInstanceUpperField = 4;
constexpr uint8_t kProxyDepthOffsetField = 3;
constexpr uint32_t kProxyPgnDepth = 128267;
constexpr uint32_t kProxyPgnReceiverSettings = 65293;
// Commands of the maker's speed and temperature sensors.
constexpr uint8_t kProxySetInstanceCommand = 0;
constexpr uint8_t kProxySecondCommand = 2;
// Events of the table the compass and the display take.
constexpr int32_t kProxyStartCalibrationEvent = 0;
constexpr int32_t kProxyStopCalibrationEvent = 1;
constexpr int32_t kProxyDisplayEvent = 74;
// The angle unit of parameters 28 and 33: 0.0001 rad as a float.
constexpr double kProxyParameterAngleUnit = static_cast<double>(0.0001f);
// The receiver flag's power-saving options.
constexpr int32_t kProxyFlagOnMode = 0, kProxyFlagOnPeriod = 400, kProxyFlagOffMode = 2,
                  kProxyFlagOffPeriod = 1000;
// The 65293 record: destination, instance, b2..b7.
constexpr int32_t kProxyRecordDestination = 0, kProxyRecordInstance = 1, kProxyRecordFlag = 3,
                  kProxyRecordB4 = 4, kProxyRecordB5 = 5;
// Template copied into the 65293 record before one setting is put in. Index 5 holds 0x0F, the same
// four bits to which SetReceiverSettingB5 masks its value, so the two must be changed together.
constexpr uint8_t kProxyRecordAllOnes[8] = {0xFF, 0xFF, 0x0F, 0x03, 0xFF, 0x0F, 0x0F, 0x0F};
// The serial-number makers of parameter 55.
constexpr uint16_t kProxyCommandMaker = 140;

// Each T gets its own static object. C++ runs the initialisation once even when two tasks arrive
// together, which matters because the window task and the "Vekt2k" task both come here. A null
// from a failed allocation is kept too and not tried again, so callers have to be ready for it.
template <class T>
T* ProxyAccessor() {
  // Made on first use and kept for the run; a failed allocation answers null.
  static T* proxy = new (std::nothrow) T;
  return proxy;
}

// SendBuffer gets no length, so the value is first copied into a full-size zeroed buffer: the
// bytes behind a one- or two-byte value go in as zero instead of stack contents. count must not
// exceed kVekt2kValueBufferSize.
void ProxySendParameterBytes(const tVekt2kDeviceEntry& device, int32_t p, const uint8_t* first,
                             size_t count) {
  uint8_t bytes[kVekt2kValueBufferSize] = {};
  std::memcpy(bytes, first, count);
  GetNmea2000Params().SendBuffer(device.Address, p, bytes);
}

// Only starts the request; it returns nothing, so the value does not come back to the caller
// through the proxy.
void ProxyRequestParameter(const tVekt2kDeviceEntry* device, int32_t p) {
  if (device != nullptr) GetNmea2000Params().RequestRemote(p, device->Address, 0);
}

// A null entry or a missing event table drops the event without notice. The calibration events
// pass -1 as value, the display event a byte from 0 to 255.
void ProxyTriggerEvent(const tVekt2kDeviceEntry* device, int32_t entry, int32_t value) {
  if (device == nullptr) return;
  if (tVekt2kEvents* events = GetNmea2000Events()) events->TriggerEvent(entry, device->Address, 255, value);
}

// Fills one of the maker's 8-byte commands and sends it; the buffer's
// destination byte says it is pending.
void ProxySendSensorCommand(const tVekt2kDeviceEntry& device, bool speed, uint8_t command, uint8_t value) {
  // Held from fetching the node to the send, because the record belongs to the node and another
  // task could overwrite it between the copy and the send.
  tNmea2000HostScope lock;
  tVekt2k* node = GetNmea2000Node();
  if (node == nullptr) return;
  if (speed) {
    uint8_t* r = node->Command65290();
    // Command, destination and value are the first three bytes here. Instance 5 for address 0x23
    // gives 00 23 05 FF FF 7F FF FF.
    const uint8_t record[8] = {command, device.Address, value, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF};
    std::memcpy(r, record, 8);
    node->SendCommand65290();
  } else {
    uint8_t* r = node->Command65287();
    // The same three values sit at bytes 3 to 5 behind a fixed start. Instance 5 for address 0x23
    // gives 8C 00 04 00 23 05 FF FF.
    const uint8_t record[8] = {0x8C, 0x00, 0x04, command, device.Address, value, 0xFF, 0xFF};
    std::memcpy(r, record, 8);
    node->SendCommand65287();
  }
}

// Handler for parameter 55. The sender's NAME is not used: the serial is meant for the unit
// itself, and the unit's own maker code decides how it is applied. Values shorter than four bytes
// are dropped.
void ProxyOnParameter55(const tVekt2kName&, const uint8_t* value, uint8_t length) {
  tVekt2k* node = GetNmea2000Node();
  if (node == nullptr || value == nullptr || length < 4) return;
  uint32_t serial = 0;
  // The value is little-endian, so the loop starts at the last byte: 78 56 34 12 gives 0x12345678.
  for (int i = 3; i >= 0; --i) serial = serial << 8 | value[i];
  tVekt2kDeviceEntry own;
  if (!node->LookUpDevice(tVekt2kName::Of(node->GetOwnName(0)), own)) return;
  // The maker code is the top 11 bits of the NAME's low word, above the 21-bit unique number. A
  // low word of 0x11800000 gives 140.
  const uint16_t maker = static_cast<uint16_t>(own.Name.Low >> 21);
  tGenericDeviceProxy* proxy = GetGenericDeviceProxy();
  if (proxy == nullptr) return;
  // Maker 140 takes the serial and also sends 130828; 381 and 1857 only change the unit itself.
  // For any other maker the serial is ignored.
  if (maker == kProxyCommandMaker)
    proxy->SetSerialNumber(&own, serial, 0);
  else if (maker == 381 || maker == 1857)
    proxy->SetOwnSerialNumber(&own, serial);
}

}  // namespace

// --- the base

void tVekt2kDeviceProxy::SendGroupCommand(const tVekt2kDeviceEntry& device, uint32_t pgn,
                                          const uint8_t* pairs, uint8_t pairBytes, uint8_t pairCount) {
  tNmea2000HostScope lock;
  tVekt2k* node = GetNmea2000Node();
  if (node == nullptr) return;
  N2kGroupFunction& command = node->GroupCommand();
  // The node's command record is reused, so it is reset first; otherwise fields of an earlier
  // command could go out with this one.
  command = N2kGroupFunction();
  command.Destination = device.Address;
  command.Function = kN2kGroupCommand;
  command.Pgn = pgn;
  command.Fields[kN2kCommandPriority] = kProxyLeavePriority;
  command.Fields[kN2kCommandPairs] = pairCount;
  // Bytes and pairs are counted separately because a value may be wider than one byte: the depth
  // offset is one pair of three bytes. pairBytes must fit in the room behind
  // kN2kCommandParameters.
  std::memcpy(command.Fields + kN2kCommandParameters, pairs, pairBytes);
  command.ParameterBytes = pairBytes;
  node->SendGroupFunctionReply(0);
}

void tVekt2kDeviceProxy::SetInstance(const tVekt2kDeviceEntry* device, int32_t instance) {
  if (device == nullptr) return;
  // Only the low 8 bits of the instance are used. Instance 13 splits into 5 for the lower field
  // and 1 for the upper one (1 * 8 + 5).
  const uint8_t pairs[4] = {kProxyInstanceLowerField, static_cast<uint8_t>(instance & 7),
                            kProxyInstanceUpperField, static_cast<uint8_t>((instance >> 3) & 0x1F)};
  SendGroupCommand(*device, kPgnAddressClaim, pairs, sizeof pairs, 2);
}

void tVekt2kDeviceProxy::SetSerialNumber(const tVekt2kDeviceEntry* device, uint32_t serial, int32_t value) {
  if (device == nullptr) return;
  // The unit's own change comes before the node check, so the serial is stored even when there is
  // no node to send with.
  if (device->OwnNode) SetOwnUniqueNumber(serial);
  tNmea2000HostScope lock;
  tVekt2k* node = GetNmea2000Node();
  if (node == nullptr) return;
  N2kPgn130828& record = node->Record130828();
  record.Target = device->Address;
  for (int i = 0; i < 4; ++i) {
    // Both numbers go out little-endian, the serial in bytes 0 to 3 and value in bytes 4 to 7.
    // value is made unsigned before the shift, so -1 becomes four 0xFF bytes.
    record.Data[i] = static_cast<uint8_t>(serial >> (8 * i));
    record.Data[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  }
  node->Send130828();
}

void tVekt2kDeviceProxy::SetOwnSerialNumber(const tVekt2kDeviceEntry* device, uint32_t serial) {
  if (device != nullptr && device->OwnNode) SetOwnUniqueNumber(serial);
}

uint32_t tVekt2kDeviceProxy::UniqueNumberOfSerial(int32_t brand, uint32_t serial) {
  return tVekt2k::UniqueNumberOfSerial(brand, serial);
}

// The configuration is written before the node is looked up, so the serial is kept even if the
// NAME cannot be changed now.
void tVekt2kDeviceProxy::SetOwnUniqueNumber(uint32_t serial) {
  tUnitConfiguration& configuration = GetUnitConfiguration();
  configuration.SerialNumber = serial;
  configuration.SerialNumberNext = 0;
  configuration.Changed = 1;
  tNmea2000HostScope lock;
  tVekt2k* node = GetNmea2000Node();
  if (node == nullptr) return;
  uint8_t bytes[8];
  N2kNameBytes(node->GetOwnName(0), bytes);
  // The NAME is split and joined again so that only the unique number changes; maker, instances
  // and the other fields keep their values. Source 0 of port 0 is the one renamed.
  N2kNameFields name = N2kSplitName(bytes);
  name.UniqueNumber = UniqueNumberOfSerial(GetProductBrand(), serial);
  N2kJoinName(name, bytes);
  N2kSetDeviceName(0, 0, bytes);
}

bool tVekt2kDeviceProxy::SetOwnInstance(const tVekt2kDeviceEntry& device, int32_t instance) {
  tNmea2000HostScope lock;
  tVekt2k* node = GetNmea2000Node();
  // 255 means that no source of port 0 holds the address. The index found is used both to read the
  // NAME and to write it back, so the instance changes on that source alone.
  const uint8_t source = N2kSourceIndexOfAddress(0, device.Address);
  if (node == nullptr || source == 255) return false;
  uint8_t bytes[8];
  N2kNameBytes(node->GetOwnName(source), bytes);
  // Byte 4 is the lowest byte of the NAME's high word, which kVekt2kIdentityMask leaves out, so
  // SameDevice still matches the NAME after this change.
  bytes[4] = static_cast<uint8_t>(instance);  // the device-instance byte
  N2kSetDeviceName(0, source, bytes);
  return true;
}

// --- the generic device

void tGenericDeviceProxy::SetInstance(const tVekt2kDeviceEntry* device, int32_t instance) {
  if (device == nullptr) return;
  if (device->OwnNode) {
    // The result is discarded: if the entry's address is no longer one of the unit's sources,
    // nothing changes and the caller is not told.
    SetOwnInstance(*device, instance);
    return;
  }
  tVekt2kDeviceProxy::SetInstance(device, instance);
}

void tGenericDeviceProxy::SetDepthOffset(const tVekt2kDeviceEntry* device, float feet) {
  if (device == nullptr) return;
  // The fraction is cut off, not rounded: 3 feet is 914.4 mm, so 914 (0x0392) is sent as 92 03.
  // Negative offsets go out in two's complement. The result must fit 16 bits, which allows about
  // 107 feet either way.
  const auto millimetres = static_cast<int16_t>(FeetToMetres(feet) * 1000);
  const uint8_t pairs[3] = {kProxyDepthOffsetField, static_cast<uint8_t>(millimetres & 0xFF),
                            static_cast<uint8_t>((millimetres >> 8) & 0xFF)};
  SendGroupCommand(*device, kProxyPgnDepth, pairs, sizeof pairs, 1);
}

// --- the compass

void tCompassProxy::StartCalibration(const tVekt2kDeviceEntry* device) {
  ProxyTriggerEvent(device, kProxyStartCalibrationEvent, -1);
}
void tCompassProxy::StopCalibration(const tVekt2kDeviceEntry* device) {
  ProxyTriggerEvent(device, kProxyStopCalibrationEvent, -1);
}
void tCompassProxy::RequestParameter28(const tVekt2kDeviceEntry* device) {
  ProxyRequestParameter(device, 28);
}
void tCompassProxy::RequestParameter30(const tVekt2kDeviceEntry* device) {
  ProxyRequestParameter(device, 30);
}
void tCompassProxy::RequestParameter31(const tVekt2kDeviceEntry* device) {
  ProxyRequestParameter(device, 31);
}
void tCompassProxy::RequestParameter32(const tVekt2kDeviceEntry* device) {
  ProxyRequestParameter(device, 32);
}

// Adding 0.5 before the cut rounds a positive angle to the nearest step: 0.00018 rad is 1.8 steps
// and gives 2. The detour through int32_t is needed for negative angles, since converting a
// negative double straight to an unsigned type is undefined.
uint16_t tCompassProxy::Parameter28Of(float radians) {
  return static_cast<uint16_t>(
      static_cast<int32_t>(static_cast<double>(radians) / kProxyParameterAngleUnit + 0.5));
}

void tCompassProxy::SetParameter28(const tVekt2kDeviceEntry* device, float radians) {
  if (device != nullptr) GetNmea2000Params().SendValue28(Parameter28Of(radians), device->Address);
}

// --- speed and temperature sensors

void tSpeedSensorProxy::SetInstance(const tVekt2kDeviceEntry* device, int32_t instance) {
  // Replaces the base's group command: the instance travels as one whole byte in 65290, not split
  // into two fields.
  if (device != nullptr)
    ProxySendSensorCommand(*device, true, kProxySetInstanceCommand, static_cast<uint8_t>(instance));
}
void tSpeedSensorProxy::SendCommand2(const tVekt2kDeviceEntry* device) {
  if (device != nullptr) ProxySendSensorCommand(*device, true, kProxySecondCommand, 0xFF);
}
void tTempSensorProxy::SetInstance(const tVekt2kDeviceEntry* device, int32_t instance) {
  // As for the speed sensor, but the command goes out in 65287.
  if (device != nullptr)
    ProxySendSensorCommand(*device, false, kProxySetInstanceCommand, static_cast<uint8_t>(instance));
}
void tTempSensorProxy::SendCommand2(const tVekt2kDeviceEntry* device) {
  if (device != nullptr) ProxySendSensorCommand(*device, false, kProxySecondCommand, 0xFF);
}

// --- the display

void tHVDisplayProxy::RequestParameter116(const tVekt2kDeviceEntry* device) {
  ProxyRequestParameter(device, 116);
}
void tHVDisplayProxy::RequestParameter117(const tVekt2kDeviceEntry* device) {
  ProxyRequestParameter(device, 117);
}
void tHVDisplayProxy::RequestParameter118(const tVekt2kDeviceEntry* device) {
  ProxyRequestParameter(device, 118);
}
void tHVDisplayProxy::RequestParameter119(const tVekt2kDeviceEntry* device) {
  ProxyRequestParameter(device, 119);
}

void tHVDisplayProxy::SetParameter118(const tVekt2kDeviceEntry* device, uint8_t value) {
  if (device != nullptr) ProxySendParameterBytes(*device, 118, &value, 1);
}
void tHVDisplayProxy::SetParameter119(const tVekt2kDeviceEntry* device, uint8_t value) {
  if (device != nullptr) ProxySendParameterBytes(*device, 119, &value, 1);
}
void tHVDisplayProxy::SendDisplayEvent(const tVekt2kDeviceEntry* device, uint8_t value) {
  ProxyTriggerEvent(device, kProxyDisplayEvent, value);
}

// The return value, not the code, tells whether a type was found: types 55 and 50 are listed with
// code -1 and answer true. The end row is tested before the match, so asking for 163 fails instead
// of giving its code 0. code is left untouched on failure.
bool tHVDisplayProxy::CodeOfDataType(int32_t dataType, int16_t& code) {
  for (const tHVDisplayCode& row : kHVDisplayCodes) {
    if (row.DataType == kHVDisplayTableEnd) return false;
    if (row.DataType == dataType) {
      code = row.Code;
      return true;
    }
  }
  return false;
}

// Not a full inverse of CodeOfDataType: type 50 has code -1, but -1 leads back to 55, which is
// listed earlier. Code 0 stands only in the end row and so answers false.
bool tHVDisplayProxy::DataTypeOfCode(int16_t code, int32_t& dataType) {
  for (const tHVDisplayCode& row : kHVDisplayCodes) {
    if (row.DataType == kHVDisplayTableEnd) return false;
    if (row.Code == code) {
      dataType = row.DataType;
      return true;
    }
  }
  return false;
}

void tHVDisplayProxy::SetParameter116ByDataType(const tVekt2kDeviceEntry* device, int32_t dataType) {
  int16_t code = 0;
  if (device == nullptr || !CodeOfDataType(dataType, code)) return;
  // Low byte first: type 9 has code 238 and is sent as EE 00, while code -1 becomes FF FF. An
  // unlisted type has already returned, so nothing is sent for it.
  const uint8_t bytes[2] = {static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>((code >> 8) & 0xFF)};
  ProxySendParameterBytes(*device, 116, bytes, 2);
}
void tHVDisplayProxy::SetParameter117ByDataType(const tVekt2kDeviceEntry* device, int32_t dataType) {
  int16_t code = 0;
  if (device == nullptr || !CodeOfDataType(dataType, code)) return;
  const uint8_t bytes[2] = {static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>((code >> 8) & 0xFF)};
  ProxySendParameterBytes(*device, 117, bytes, 2);
}

// --- the wind sensor

void tKorvattWindProxy::SetInstance(const tVekt2kDeviceEntry* device, int32_t instance) {
  // This sensor takes its instance as parameter 34 and not as a group command; only the low 8 bits
  // are kept.
  if (device != nullptr) GetNmea2000Params().SendValue34(static_cast<uint8_t>(instance), device->Address);
}
void tKorvattWindProxy::RequestParameter33(const tVekt2kDeviceEntry* device) {
  ProxyRequestParameter(device, 33);
}
void tKorvattWindProxy::SetParameter33(const tVekt2kDeviceEntry* device, float radians) {
  if (device == nullptr) return;
  // Cuts off where Parameter28Of rounds, so 0.00018 rad gives 1 here. The divisor being 0.0001f
  // matters for that: 0.01f gives 100, whereas the double 0.0001 would give 99.
  const auto wire =
      static_cast<uint16_t>(static_cast<int32_t>(static_cast<double>(radians) / kProxyParameterAngleUnit));
  GetNmea2000Params().SendValue33(wire, device->Address);
}

// --- GPS receivers

void tGpsAntennaProxy::SendSetting(const tVekt2kDeviceEntry& device, int32_t index, uint8_t value) {
  {
    // The inner block ends the lock before the settings are requested. Without a node the method
    // returns here and the request is skipped as well.
    tNmea2000HostScope lock;
    tVekt2k* node = GetNmea2000Node();
    if (node == nullptr) return;
    uint8_t* r = node->Command65293();
    // Starting from the template keeps an earlier setting from being sent again. Instance 3 for
    // address 0x20 gives 20 03 0F 03 FF 0F 0F 0F.
    std::memcpy(r, kProxyRecordAllOnes, 8);
    r[index] = value;
    r[kProxyRecordDestination] = device.Address;
    node->SendCommand65293();
  }
  RequestReceiverSettings(&device);
}

void tGpsAntennaProxy::SetInstance(const tVekt2kDeviceEntry* device, int32_t instance) {
  if (device != nullptr) SendSetting(*device, kProxyRecordInstance, static_cast<uint8_t>(instance));
}
// This class does not override GetReceiverFlag, so reading the flag back through the proxy answers
// false whatever was sent.
void tGpsAntennaProxy::SetReceiverFlag(const tVekt2kDeviceEntry* device, bool flag) {
  if (device != nullptr) SendSetting(*device, kProxyRecordFlag, flag ? 1 : 0);
}
void tGpsAntennaProxy::SetReceiverSettingB5(const tVekt2kDeviceEntry* device, int32_t value) {
  // Only the low four bits go out, so 20 is sent as 4; SetReceiverSettingB4 keeps all eight.
  if (device != nullptr) SendSetting(*device, kProxyRecordB5, static_cast<uint8_t>(value & 0x0F));
}
void tGpsAntennaProxy::SetReceiverSettingB4(const tVekt2kDeviceEntry* device, int32_t value) {
  if (device != nullptr) SendSetting(*device, kProxyRecordB4, static_cast<uint8_t>(value));
}
void tGpsAntennaProxy::RequestReceiverSettings(const tVekt2kDeviceEntry* device) {
  if (device == nullptr) return;
  if (tVekt2k* node = GetNmea2000Node()) node->RequestPgn(kProxyPgnReceiverSettings, device->Address);
}

void tGpsInternalProxy::SetInstance(const tVekt2kDeviceEntry* device, int32_t instance) {
  // GetGpsProxy also picks this proxy for a foreign device while port 0 is off the bus. Its
  // address then matches no own source, and the call changes nothing.
  if (device != nullptr) SetOwnInstance(*device, instance);
}

// The entry is ignored, since the flag belongs to the unit. Only the first two power-saving values
// depend on it (0 and 400 when on, 2 and 1000 when off); the other four are fixed. OptionsChanged
// comes last, after both options are written.
void tGpsInternalProxy::SetReceiverFlag(const tVekt2kDeviceEntry*, bool flag) {
  tPackageGPS gps;
  gps.WriteOption68(flag);
  const int32_t values[kPowerSavingValueCount] = {flag ? kProxyFlagOnMode : kProxyFlagOffMode,
                                                  flag ? kProxyFlagOnPeriod : kProxyFlagOffPeriod,
                                                  1000,
                                                  1000,
                                                  2000000000,
                                                  10};
  gps.WritePowerSavingOptions(values);
  tInterfaceGroupManager().OptionsChanged();
}

bool tGpsInternalProxy::GetReceiverFlag(const tVekt2kDeviceEntry*) {
  // Preset so that the answer is false if the read leaves the flag alone.
  bool flag = false;
  tPackageGPS().ReadOption68(flag);
  return flag;
}

// --- accessors

tCompassProxy* GetCompassProxy() { return ProxyAccessor<tCompassProxy>(); }
tGenericDeviceProxy* GetGenericDeviceProxy() { return ProxyAccessor<tGenericDeviceProxy>(); }
tSpeedSensorProxy* GetSpeedSensorProxy() { return ProxyAccessor<tSpeedSensorProxy>(); }
tTempSensorProxy* GetTempSensorProxy() { return ProxyAccessor<tTempSensorProxy>(); }
tHVDisplayProxy* GetHVDisplayProxy() { return ProxyAccessor<tHVDisplayProxy>(); }
tKorvattWindProxy* GetKorvattWindProxy() { return ProxyAccessor<tKorvattWindProxy>(); }
tGpsAntennaProxy* GetGpsAntennaProxy() { return ProxyAccessor<tGpsAntennaProxy>(); }
tGpsInternalProxy* GetGpsInternalProxy() { return ProxyAccessor<tGpsInternalProxy>(); }

tGpsCommonProxy* GetGpsProxy(const tVekt2kDeviceEntry* device) {
  if (device == nullptr) return nullptr;
  bool internal = false;
  {
    tNmea2000HostScope lock;
    // Both port queries are made under one lock, which ends before the accessor is called. The
    // proxy is chosen from the state at this moment, so callers should ask again instead of
    // keeping the pointer.
    internal = N2kPortBusOff(0) == 1 || N2kSourceIndexOfAddress(0, device->Address) != 255;
  }
  if (internal) return GetGpsInternalProxy();
  return GetGpsAntennaProxy();
}

// Until this has been called, ProxyOnParameter55 is not registered and serial numbers from the bus
// do not reach the proxies.
void InstallDeviceProxyParam55Handler() { GetNmea2000Params().SetParam55Handler(&ProxyOnParameter55); }

// Looks up the selected source by its NAME, so a changed address does not matter. It answers false
// without a node, without a selection, or when the selected device is not found. Whether the
// selection was automatic is read but makes no difference.
bool FindSelectedGpsDevice(tVekt2kDeviceEntry& entry) {
  tVekt2k* node = GetNmea2000Node();
  if (node == nullptr) return false;
  constexpr int32_t kPositionSelection = 2;
  tVekt2kSelectedSource record;
  bool automatic = false;
  if (!node->GetSelectedSource(kPositionSelection, record, automatic)) return false;
  return node->LookUpDevice(tVekt2kName{record.NameLow, record.NameHigh}, entry);
}
