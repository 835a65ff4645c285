#pragma once
// The unit's NMEA 2000 node: its identity on the bus (the NAME and the
// product information, both derived from the emulated model and the unit's
// serial number), its network settings, and the per-tick schedule that
// drives the stack. The least node so far: it starts the stack with source
// 0 (which registers its product information, so requests for it and for
// the PGN lists are answered) and runs the stack's timers, port service and
// transmit pass; the services, the receive and transmit sides and the
// device list come later.
//
// Created once by the "Vekt2k" task (CreateNmea2000Node) and never
// destroyed while the program runs. Runs on the "Vekt2k" task; every call
// into it and into the stack is made under the NMEA 2000 host lock.

#include <cstdint>

#include "n2k/Vekt2kNetworkSettings.h"
#include "n2k/stack/N2kTypes.h"

// The identity by brand of the emulated model.
struct tVekt2kBrandIdentity {
  int32_t Brand;
  uint16_t ManufacturerCode;
  uint32_t UniqueNumber;
};
inline constexpr tVekt2kBrandIdentity kVekt2kBrandIdentities[] = {
    {0, 140, 0},
    {5, 381, 0x100000},
    {6, 1857, 0x100000},
};

// Product codes by the exact product name; any other name takes the first.
struct tVekt2kProductCode {
  const char* ProductName;
  uint16_t ProductCode;
};
inline constexpr tVekt2kProductCode kVekt2kProductCodes[] = {
    {"Velto-7 ZQM", 24758},
    {"Velto-7x ZQM", 7980},
    {"Velto-7m", 19543},
};

// The NAME's high word before the instances: device function 150, device
// class 80, industry group 4, self-configurable.
inline constexpr uint32_t kVekt2kNameHighBase = 0xC0A09600;

class tVekt2k {
public:
  // Countdowns of the tick schedule, in the node's order.
  enum eCountdown {
    kStackStep,
    kTransmitPass,
    kDeviceListPoll,
    kCalculatedData,
    kOwnNameChanges,
    kAlarmChecks,
    kBusCheck,
    kCountdownCount,
  };

  tVekt2k();
  virtual ~tVekt2k();
  tVekt2k(const tVekt2k&) = delete;
  tVekt2k& operator=(const tVekt2k&) = delete;

  virtual void StartUp();
  // One step of the schedule: each countdown is read, lowered and stored;
  // its job runs (and it is reloaded to N) when the value read was
  // negative, so a job runs every N + 2 calls, all first on the second.
  void Step();

  uint64_t GetOwnName(int32_t source) const;
  // The address source n claimed; 254 none, 255 claim in progress.
  uint8_t GetOwnAddress(int32_t source) const;
  const N2kProductInfo& GetProductInfo() const { return productInfo_; }
  const N2kSourceDescriptor& GetSourceDescriptor() const { return ownSource_; }
  uint32_t GetSerialNumber() const { return serialNumber_; }
  const tVekt2kNetworkSettings& GetSettings() const { return settings_; }
  int32_t Countdown(eCountdown which) const { return countdowns_[which]; }
  // Called by the factory reset after the stored settings (record 168) were
  // deleted: the node takes its settings again. It keeps no stored copy
  // yet, so that is the built-in defaults; storing the node's old copy here
  // would undo the reset. Under the host lock.
  void CommitSettings();

  // Subtracts the magnetic variation (for now the manual one of the unit
  // settings) and wraps into [0, 2π).
  static double TrueToMagnetic(double radians);
  // The reverse: adds the variation.
  static double MagneticToTrue(double radians);

  static uint16_t ManufacturerCodeOfBrand(int32_t brand);
  static uint32_t UniqueNumberOfBrand(int32_t brand);
  // The NAME's unique number of a unit with that serial number: the brand's
  // number with the serial's low part (mod 32768 for brands 5 and 6, else
  // mod 100000). Serial 0 gives the brand's number.
  static uint32_t UniqueNumberOfSerial(int32_t brand, uint32_t serial);
  // The unit's serial number, [NMEA 2000] SerialNumber of the ".ini" at
  // iniPath. A unit without one (or with one that is no number from 1 up)
  // draws one from 1 to 32767, a range in which the NAME and the product
  // information show the same number for every brand, and keeps it there,
  // so that two units on one bus have NAMEs of their own.
  static uint32_t OwnSerialNumber(const char* iniPath);
  static uint16_t ProductCodeOfName(const char* productName);
  // The four texts of the product information, blank-padded to 31
  // characters (a longer text is cut there; of the product name in the
  // model id, the first 23 characters are kept).
  static void WriteModelId(const char* productName, char out[32]);
  static void WriteSoftwareVersion(int32_t brand, char out[32]);
  static void WriteSerialCode(int32_t brand, int32_t number, char out[32]);

private:
  int32_t countdowns_[kCountdownCount] = {};
  uint32_t serialNumber_ = 0;
  uint32_t lastProductRequest_ = 0;
  N2kSourceDescriptor ownSource_;
  N2kProductInfo productInfo_;
  tVekt2kNetworkSettings settings_;
  uint8_t busCheckFlag_ = 0;  // 0: the bus check runs every 7 ticks
};

// Allows the stack to run (set once by the "Vekt2k" task).
void EnableNmea2000Stack();
bool IsNmea2000StackEnabled();
// Creates the one node, stores it and runs its start-up; under the host lock.
tVekt2k* CreateNmea2000Node();
// The node, or null while NMEA 2000 is off.
tVekt2k* GetNmea2000Node();
tVekt2k* GetNmea2000NodeAgain();
bool HasNmea2000Node();
// The NMEA 2000 host lock.
void LockNmea2000Host();
void UnlockNmea2000Host();
