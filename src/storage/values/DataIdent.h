#pragma once
// Identities of the data items the unit shows and of the sources they come
// from: tDataIdent (what), tDeviceName (the 64-bit network NAME),
// tDeviceIdent (which source) and tDeviceDataIdent (both). Pages keep them in
// their settings records in a packed form; overlay files carry them as XML.
//
// Plain values: whoever holds one owns it; no lock.

#include <cstdint>

class tSerialize;
class tString;
class tFileWriteBuffer;

// Flag bits of tDataIdent (the same byte serves tDataValue).
inline constexpr uint8_t kDataOwnCaption = 0x01;
inline constexpr uint8_t kDataValid = 0x02;
inline constexpr uint8_t kDataConverted = 0x04;
inline constexpr uint8_t kDataWildcard = 0x08;
inline constexpr uint8_t kDataAnySource = 0x10;
inline constexpr uint8_t kDataNeverAged = 0x20;
inline constexpr uint8_t kDataNotOffered = 0x40;
inline constexpr uint8_t kDataFromFile = 0x80;

inline constexpr int32_t kDataTypeCount = 162;  // 0..161
inline constexpr int32_t kNoDataType = 163;
// Relative humidity, kept as a fraction (1.0 = 100 %).
inline constexpr int32_t kHumidityDataType = 82;

struct tDataIdent {
  int32_t DataType = kNoDataType;
  uint8_t Modifier = 0;
  uint8_t Instance = 0;
  uint8_t Flags = 0;

  // True when this (wanted) identity names the held one: equal data types,
  // and instance and modifier equal or, with the wildcard flag, wanted 255.
  bool Matches(const tDataIdent& held) const {
    if (DataType != held.DataType) return false;
    const bool wildcard = (Flags & kDataWildcard) != 0;
    if (Instance != held.Instance && !(wildcard && Instance == 255)) return false;
    return Modifier == held.Modifier || (wildcard && Modifier == 255);
  }

  // Captions (DataCatalogue.cpp); selector as GetPhrase takes it.
  tString GetModifierText(int32_t selector, bool shortForm) const;
  tString GetInstanceText(int32_t selector, bool shortForm) const;

  void WriteXml(tFileWriteBuffer& buffer, int32_t handle) const;
};

// The NAME of a network device, low word first. Both words all ones: no
// device.
struct tDeviceName {
  uint32_t Low = 0xFFFFFFFFu;
  uint32_t High = 0xFFFFFFFFu;

  static constexpr tDeviceName Zero() { return {0, 0}; }
  bool IsNone() const { return Low == 0xFFFFFFFFu && High == 0xFFFFFFFFu; }
  bool operator==(const tDeviceName& other) const { return Low == other.Low && High == other.High; }
  bool operator!=(const tDeviceName& other) const { return !(*this == other); }

  uint32_t UniqueNumber() const { return Low & 0x1FFFFFu; }
  uint32_t ManufacturerCode() const { return Low >> 21; }
  uint32_t DeviceInstance() const { return High & 0xFFu; }
  uint32_t DeviceFunction() const { return (High >> 8) & 0xFFu; }
  uint32_t Reserved() const { return (High >> 16) & 1u; }
  uint32_t DeviceClassCode() const { return (High >> 17) & 0x7Fu; }
  uint32_t SystemInstance() const { return (High >> 24) & 0xFu; }
  uint32_t IndustryGroup() const { return (High >> 28) & 0x7u; }

  void WriteXml(tFileWriteBuffer& buffer, int32_t handle) const;
};

struct tDeviceIdent {
  int32_t DeviceClass = 6;
  int32_t DeviceType = 14;
  tDeviceName Name;
  uint8_t SourceAddress = 255;
  uint8_t DeviceFlags = 0;  // bit 0 enabled for selection, bit 1 named

  tDeviceIdent() = default;
  // The identity a source of that class starts with.
  explicit tDeviceIdent(int32_t deviceClass);

  // Two identities name one device when their NAMEs are equal.
  bool operator==(const tDeviceIdent& other) const { return Name == other.Name; }
  bool operator!=(const tDeviceIdent& other) const { return !(*this == other); }

  void WriteXml(tFileWriteBuffer& buffer, int32_t handle) const;
};

struct tDeviceDataIdent {
  tDeviceIdent Device;
  tDataIdent Data;

  tDeviceDataIdent() = default;
  // A network item by type and modifier; anySource asks for the selected one.
  tDeviceDataIdent(int32_t dataType, uint8_t modifier, bool anySource);
  explicit tDeviceDataIdent(const tDataIdent& data);
  tDeviceDataIdent(const tDeviceIdent& device, const tDataIdent& data) : Device(device), Data(data) {}

  void WriteXml(tFileWriteBuffer& buffer, int32_t handle) const;
};

// Packed forms (5, 14 and 19 bytes). Reading never restores the valid flag.
void WriteDataIdent(tSerialize& stream, const tDataIdent& ident);
void ReadDataIdent(tSerialize& stream, tDataIdent& ident);
void WriteDeviceIdent(tSerialize& stream, const tDeviceIdent& ident);
void ReadDeviceIdent(tSerialize& stream, tDeviceIdent& ident);
void WriteDeviceDataIdent(tSerialize& stream, const tDeviceDataIdent& ident);
void ReadDeviceDataIdent(tSerialize& stream, tDeviceDataIdent& ident);

struct tInt32Pair {
  int32_t First = 0;
  int32_t Second = 0;
};
void WriteInt32Pair(tSerialize& stream, const tInt32Pair& pair);
void ReadInt32Pair(tSerialize& stream, tInt32Pair& pair);
