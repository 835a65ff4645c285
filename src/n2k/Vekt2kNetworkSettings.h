#pragma once
// The NMEA 2000 node's network settings (settings record 168) with their
// built-in defaults: per source the preferred address and instances, the
// share flags, the group values, the parameters' change counters, the
// selected sources and the magnetic model's position and time.
//
// The node's copy is read and written under the NMEA 2000 host lock.

#include <cstdint>

struct tVekt2kSourceSettings {
  uint8_t PreferredAddress = 0;
  uint8_t DeviceInstance = 0;
  uint8_t SystemInstance = 0;
};

// A selected data source: NAME all ones is the unit itself, low 0xFFFFFFFE
// with high 0xFFFFFFFF the automatic choice, 0 no source.
struct tVekt2kSelectedSource {
  uint32_t NameLow = 0xFFFFFFFF;
  uint32_t NameHigh = 0xFFFFFFFF;
  uint8_t SourceInstance = 0;
};

struct tVekt2kNetworkSettings {
  static constexpr int kChangeCounters = 125;
  static constexpr int kSelectedSources = 35;

  tVekt2kSourceSettings Sources[2] = {{0, 0, 0}, {16, 0, 0}};
  int8_t Reserved[32] = {};  // carried and stored, never read by the node
  int32_t ReservedValue = 2011;
  uint8_t AlarmShare = 1;    // alarm settings shared with the network
  uint8_t DisplayShare = 1;  // display settings
  uint8_t ThirdShare = 1;
  uint8_t UnitsShare = 1;  // unit selections
  uint8_t GroupValues[4] = {2, 2, 2, 2};
  uint8_t ChangeCounters[kChangeCounters];
  tVekt2kSelectedSource SelectedSources[kSelectedSources];
  double MagneticLatitude = 0.0;  // radians
  double MagneticLongitude = 0.0;
  uint32_t MagneticModelTime = 0;  // seconds since 2000-01-01
  bool SimulatorEnabled = false;

  // The built-in defaults: 120 change counters at 255, then 5 at 0.
  tVekt2kNetworkSettings() {
    for (int i = 0; i < kChangeCounters; ++i) ChangeCounters[i] = i < 120 ? 255 : 0;
  }
};

// Record 168 as the event generator's proxy keeps it (fields by position).
struct tNetworkSettings168;
void FromRecord168(const tNetworkSettings168& record, tVekt2kNetworkSettings& settings);
void ToRecord168(const tVekt2kNetworkSettings& settings, tNetworkSettings168& record);
// Reads record 168 (the proxy writes the defaults when it is absent) and
// stores it, in data storage's memory only.
void LoadVekt2kNetworkSettings(tVekt2kNetworkSettings& settings);
void SaveVekt2kNetworkSettings(const tVekt2kNetworkSettings& settings);
