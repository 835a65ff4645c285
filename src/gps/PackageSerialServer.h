#pragma once
// The least of the serial server's proxy (package 17) that the event
// generator needs until the serial server is built here: its two settings
// records, read with their defaults and written back. Nothing applies them
// to the ports yet.
//
// Built on the caller's stack; any task (through the DataStorage proxy).

#include <cstdint>

#include "kernel/Package.h"

inline constexpr int32_t kSerialServerPackageId = 17;

// Settings record 20: the two ports.
struct tSerialPortSettings {
  int32_t Port0Baud = 2;  // index into the baud table
  uint8_t NmeaOutputOn = 1;
  uint8_t ExternalGpsA = 0;
  uint8_t NmeaInputOn = 1;
  uint8_t BinaryBeacon = 0;
  uint8_t TextBeacon = 0;
  uint8_t Flag9 = 0;
  uint8_t Flag10 = 0;
  int32_t Port1Baud = 3;
  uint8_t Flag16 = 0;
  uint8_t ExternalGpsB = 0;
  uint8_t Flag18 = 0;
  uint8_t Flag19 = 0;
  uint8_t Flag20 = 0;
  uint8_t Flag21 = 0;
};

// Settings record 19: the NMEA 0183 output sentences and the beacon.
struct tNmeaOutputSettings {
  uint32_t SentenceMask = 0;
  uint8_t BeaconAutomaticTuning = 0;
  int32_t BeaconBitRateIndex = 3;
  float BeaconFrequency = 299.0f;  // kHz
};

class tPackageSerialServer : public tPackage {
public:
  tPackageSerialServer() : tPackage(kSerialServerPackageId) {}

  // Defaults, then the stored fields; written back when missing or short.
  void ReadPortSettings(tSerialPortSettings& settings);
  void WritePortSettings(const tSerialPortSettings& settings);
  void ReadNMEAOutputSettings(tNmeaOutputSettings& settings);
  void WriteNMEAOutputSettings(const tNmeaOutputSettings& settings);
};
