#pragma once
// The least of the serial server (package 17) until it is built here: its
// two settings records (read with their defaults and written back; nothing
// applies them to the ports yet), text to the receiver port (port 1)
// finished with its checksum and line end, the receiver port's rate, the
// start-up port opening and the differential-source flag that the GPS fix
// update reads.
//
// Built on the caller's stack; any task (the records through the
// DataStorage proxy, the ports under the kernel lock of tSerial).

#include <cstdint>

#include "kernel/Package.h"

inline constexpr int32_t kSerialServerPackageId = 17;
inline constexpr int16_t kReceiverPort = 1;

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

  // Appends "*hh" and CR LF and writes the text to port 1 when it is open.
  void SendToReceiver(const char* text);
  void SetReceiverBaud(int32_t baud);
};

class tSerialServer {
public:
  // The receiver's differential corrections come from the beacon, not from
  // an SBAS satellite; set from the start.
  uint8_t DifferentialSource = 1;

  // The ports are opened by the serial server itself; without it there is
  // nothing to open.
  static void OpenPorts() {}
};

tSerialServer& GetSerialServer();
