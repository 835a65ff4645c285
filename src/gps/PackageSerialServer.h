#pragma once
// LEAST VERSION of the serial server's proxy (package 17), until the serial
// server is built here: its two settings records, read over their defaults
// and stored. Nothing applies them to the ports yet.
//
// Any task; data storage's lock guards the stored records.

#include <cstdint>

#include "kernel/Package.h"

inline constexpr int32_t kSerialServerPackageId = 17;
inline constexpr int32_t kNMEAOutputSettingsId = 19;
inline constexpr int32_t kSerialPortSettingsId = 20;

// Option 20.
struct tSerialPortSettings {
  int32_t Port0BaudIndex = 2;
  uint8_t NmeaOutput = 1;
  uint8_t ExternalGpsA = 0;
  uint8_t NmeaInput = 1;
  uint8_t BinaryBeacon = 0;
  uint8_t TextBeacon = 0;
  uint8_t Flag9 = 0;
  uint8_t Flag10 = 0;
  int32_t Port1BaudIndex = 3;
  uint8_t Flag16 = 0;
  uint8_t ExternalGpsB = 0;
  uint8_t Flag18 = 0;
  uint8_t Flag19 = 0;
  uint8_t Flag20 = 0;
  uint8_t Flag21 = 0;
};

// Option 19.
struct tNMEAOutputSettings {
  uint32_t SentenceMask = 0;
  bool AutomaticTuning = false;
  int32_t BitRateIndex = 3;
  float Frequency = 299.0f;  // kHz
};

class tPackageSerialServer : public tPackage {
public:
  tPackageSerialServer() : tPackage(kSerialServerPackageId) {}

  void ReadPortSettings(tSerialPortSettings& record);
  void WritePortSettings(const tSerialPortSettings& record);
  // The sentence mask defaults by what the model has.
  void ReadNMEAOutputSettings(tNMEAOutputSettings& record);
  void WriteNMEAOutputSettings(const tNMEAOutputSettings& record);
};
