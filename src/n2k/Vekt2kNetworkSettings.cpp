/*
 * Copies the node's network settings to and from settings record 168, whose fields are matched by
 * position. The two conversions mirror each other, so a field moved in one must be moved in the
 * other, or a load after a save brings back different settings. Loading fetches the record through
 * the event generator and then converts it; saving converts into a new record and hands that over.
 */
#include "n2k/Vekt2kNetworkSettings.h"

#include <cstring>

#include "events/PackageEventGenerator.h"
#include "events/SettingsRecords.h"

void FromRecord168(const tNetworkSettings168& record, tVekt2kNetworkSettings& settings) {
  for (int source = 0; source < 2; ++source) {
    settings.Sources[source].PreferredAddress = record.Triples[source][0];
    settings.Sources[source].DeviceInstance = record.Triples[source][1];
    settings.Sources[source].SystemInstance = record.Triples[source][2];
  }
  // Both directions size this copy by the settings' array, 32 bytes.
  std::memcpy(settings.Reserved, record.Text, sizeof settings.Reserved);
  settings.ReservedValue = static_cast<int32_t>(record.Year);
  settings.AlarmShare = record.Eight[0];
  settings.DisplayShare = record.Eight[1];
  settings.ThirdShare = record.Eight[2];
  settings.UnitsShare = record.Eight[3];
  // The group values share Eight with the four flags and take bytes 4 to 7.
  std::memcpy(settings.GroupValues, record.Eight + 4, 4);
  std::memcpy(settings.ChangeCounters, record.Table, sizeof settings.ChangeCounters);
  for (int i = 0; i < tVekt2kNetworkSettings::kSelectedSources; ++i) {
    // The casts keep the bits, so ToRecord168 can undo them: a stored -2 becomes 0xFFFFFFFE, the
    // low half of the automatic choice.
    settings.SelectedSources[i].NameLow = static_cast<uint32_t>(record.Entries[i].First);
    settings.SelectedSources[i].NameHigh = static_cast<uint32_t>(record.Entries[i].Second);
    settings.SelectedSources[i].SourceInstance = record.Entries[i].Flag;
  }
  settings.MagneticLatitude = record.FirstDouble;
  settings.MagneticLongitude = record.SecondDouble;
  settings.MagneticModelTime = static_cast<uint32_t>(record.Value);
  settings.SimulatorEnabled = record.Flag;
}

void ToRecord168(const tVekt2kNetworkSettings& settings, tNetworkSettings168& record) {
  for (int source = 0; source < 2; ++source) {
    record.Triples[source][0] = settings.Sources[source].PreferredAddress;
    record.Triples[source][1] = settings.Sources[source].DeviceInstance;
    record.Triples[source][2] = settings.Sources[source].SystemInstance;
  }
  std::memcpy(record.Text, settings.Reserved, sizeof settings.Reserved);
  record.Year = static_cast<uint32_t>(settings.ReservedValue);
  record.Eight[0] = settings.AlarmShare;
  record.Eight[1] = settings.DisplayShare;
  record.Eight[2] = settings.ThirdShare;
  record.Eight[3] = settings.UnitsShare;
  std::memcpy(record.Eight + 4, settings.GroupValues, 4);
  std::memcpy(record.Table, settings.ChangeCounters, sizeof settings.ChangeCounters);
  for (int i = 0; i < tVekt2kNetworkSettings::kSelectedSources; ++i) {
    record.Entries[i].First = static_cast<int32_t>(settings.SelectedSources[i].NameLow);
    record.Entries[i].Second = static_cast<int32_t>(settings.SelectedSources[i].NameHigh);
    record.Entries[i].Flag = settings.SelectedSources[i].SourceInstance;
  }
  record.FirstDouble = settings.MagneticLatitude;
  record.SecondDouble = settings.MagneticLongitude;
  record.Value = static_cast<int32_t>(settings.MagneticModelTime);
  record.Flag = settings.SimulatorEnabled;
}

void LoadVekt2kNetworkSettings(tVekt2kNetworkSettings& settings) {
  tNetworkSettings168 record;
  tPackageEventGenerator().LoadNetworkSettings168(record);
  FromRecord168(record, settings);
}

void SaveVekt2kNetworkSettings(const tVekt2kNetworkSettings& settings) {
  // Built from the settings alone: what was stored before is not read or merged here, so the
  // caller must pass a complete set.
  tNetworkSettings168 record;
  ToRecord168(settings, record);
  tPackageEventGenerator().SaveNetworkSettings168(record);
}
