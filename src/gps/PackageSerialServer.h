#pragma once
// The serial server's proxy (package 17) and its two settings records: the
// port settings (record 20) and the NMEA 0183 output and beacon settings
// (record 19). Every operation runs on the caller's thread; those that touch
// the ports take the serial server's lock (7500).
//
// Built on the caller's stack for the call at hand; any task.

#include <cstdint>

#include "gps/SerialServerMessages.h"
#include "kernel/Package.h"

class tString;

inline constexpr int16_t kNmeaPort = 0;
inline constexpr int16_t kReceiverPort = 1;
inline constexpr int32_t kNmeaOutputRecord = 19;
inline constexpr int32_t kPortSettingsRecord = 20;

// Record 20. In memory in this order; the stream has an order of its own.
struct tSerialPortSettings {
  int32_t Port0Baud = 2;  // index into kSerialBaudRates
  uint8_t NmeaOutputOn = 1;
  // With ExternalGpsB: GPS sentences are taken from ports other than the
  // receiver's; either one closes the receiver port.
  uint8_t ExternalGpsA = 0;
  uint8_t NmeaInputOn = 1;   // waypoints, DSC calls and headings are taken
  uint8_t BinaryBeacon = 0;  // a beacon with the binary status protocol on port 0
  uint8_t TextBeacon = 0;    // a beacon driven by "$PSLIB" sentences on port 0
  uint8_t Flag9 = 0;
  uint8_t Flag10 = 0;
  int32_t Port1Baud = 3;  // stored only
  uint8_t Flag16 = 0;
  uint8_t ExternalGpsB = 0;
  uint8_t Flag18 = 0;
  uint8_t Flag19 = 0;
  uint8_t Flag20 = 0;
  uint8_t Flag21 = 0;
};

// Record 19.
struct tNmeaOutputSettings {
  uint32_t SentenceMask = 0;  // the output sentences' bits; the model decides the default
  uint8_t BeaconAutomaticTuning = 0;
  int32_t BeaconBitRateIndex = 3;  // 25, 50, 100, 200 bit/s
  float BeaconFrequency = 299.0f;  // kHz
};

inline constexpr int32_t kSerialBaudRates[] = {1200,  2400,   4800,   9600,   19200, 38400,
                                               57600, 115200, 230400, 460800, 921600};
inline constexpr int32_t kSerialBaudRateCount = sizeof kSerialBaudRates / sizeof kSerialBaudRates[0];
inline constexpr int32_t kBeaconBitRates[] = {25, 50, 100, 200};

enum eLoopbackResult : int32_t {
  kLoopbackPassed = 0,
  kLoopbackFailed = 1,
};

class tPackageSerialServer : public tPackage {
public:
  tPackageSerialServer() : tPackage(kSerialServerPackageId) {}

  // Appends "*hh" and CR LF; written to port 0 only while NMEA output is on.
  void SendSentence(const tString& text);
  // Appends "*hh" and CR LF and writes the text to the receiver (port 1).
  void SendToReceiver(const tString& text);
  void SetReceiverBaud(int32_t baud);
  // A framed block on port 0; nothing for an empty one.
  void SendBytes(const uint8_t* bytes, int32_t length);
  // Port 0 or 1; another index passes at once.
  eLoopbackResult LoopbackTest(int32_t port);

  // Defaults first; the record is written back when missing or short. The
  // write applies the settings to the ports.
  void ReadPortSettings(tSerialPortSettings& settings);
  void WritePortSettings(const tSerialPortSettings& settings);
  // The mask's default follows the model; the write copies the record into
  // the server, which tunes the beacon anew.
  void ReadNMEAOutputSettings(tNmeaOutputSettings& settings);
  void WriteNMEAOutputSettings(const tNmeaOutputSettings& settings);
};

// The output mask of a model without a stored record 19.
uint32_t DefaultNmeaSentenceMask();
