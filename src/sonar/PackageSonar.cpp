#include "sonar/PackageSonar.h"

#include "device/ModelTable.h"

#include <cmath>

#include "kernel/CriticalSection.h"
#include "kernel/MailAddress.h"
#include "kernel/ResourceID.h"
#include "kernel/Serialize.h"
#include "sonar/SonarMessages.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/SettingsIds.h"

namespace {

constexpr int32_t kChannelRecord = 5;
constexpr int32_t kGainRecord = 6;
constexpr int32_t kChartRecord = 7;
constexpr int32_t kChartSourceRecord = 8;
constexpr int32_t kSetupRecord = 108;
constexpr int32_t kListCapacity = 3;
constexpr int32_t kDefaultPingPeriodMs = 100;

struct tSubscriber {
  int32_t Key = 0;
  tMailAddress Address;
  bool Used = false;
};

enum eSubscriberList : int32_t {
  kDepthList,
  kTemperatureList,
  kWaterSpeedList,
  kPositionList,
  kSensitivityList,
  kRangeCellList,
  kChartUpdateList,
  kListCount
};

// The package object's share that the proxy acts on so far.
struct tSonarState {
  tCriticalSection Lock{5700, "ComponentServer"};
  tSubscriber Lists[kListCount][kListCapacity];
  uint8_t AlarmRecord[32] = {};
  tSonarLoggingOptions Logging;
  int16_t Levels[kSonarChannelCount] = {};
  bool HasSoftwareInfo = false;
  tCSMSoftwareInfo SoftwareInfo;
};

tSonarState& State() {
  static tSonarState* state = new tSonarState;
  return *state;
}

void Add(eSubscriberList list, int32_t key, tMailAddress address) {
  tLockScope lock(State().Lock);
  for (tSubscriber& entry : State().Lists[list]) {
    if (entry.Used) continue;
    entry = {key, address, true};
    return;
  }
}

void Remove(eSubscriberList list, int32_t key, tMailAddress address) {
  tLockScope lock(State().Lock);
  for (tSubscriber& entry : State().Lists[list]) {
    if (entry.Used && entry.Key == key && entry.Address == address) entry = {};
  }
}

int32_t ValidSetup(int32_t setup) { return setup >= 0 && setup < kSonarSetupCount ? setup : 0; }

void ReadBlock(tSerialize& s, tSonarChannelBlock& b) {
  s.ReadBool(b.AutoRange).ReadInt32(b.PrimaryChannel).ReadInt32(b.SecondaryChannel);
  s.ReadBool(b.FishSymbols).ReadBool(b.FishDepth).ReadBool(b.ThirdFlag);
}

void WriteBlock(tSerialize& s, const tSonarChannelBlock& b) {
  s.WriteBool(b.AutoRange).WriteInt32(b.PrimaryChannel).WriteInt32(b.SecondaryChannel);
  s.WriteBool(b.FishSymbols).WriteBool(b.FishDepth).WriteBool(b.ThirdFlag);
}

void ReadGain(tSerialize& s, tSonarGainSettings& g) {
  int16_t skipped = 0, valueA = int16_t(g.ValueA), level = int16_t(g.SurfaceFilterLevel);
  s.ReadInt16(skipped).ReadBool(g.AutoSensitivity).ReadBool(g.SecondAutoFlag);
  s.ReadInt16(skipped).ReadInt16(skipped).ReadInt16(valueA).ReadInt16(level);
  g.ValueA = valueA;
  g.SurfaceFilterLevel = level;
}

void WriteGain(tSerialize& s, const tSonarGainSettings& g) {
  s.WriteInt16(0).WriteBool(g.AutoSensitivity).WriteBool(g.SecondAutoFlag).WriteInt16(0).WriteInt16(0);
  s.WriteInt16(int16_t(g.ValueA)).WriteInt16(int16_t(g.SurfaceFilterLevel));
}

void ReadChart(tSerialize& s, tSonarChartSettings& c) {
  s.ReadBool(c.ScrollChart).ReadInt16(c.ChartSpeed).ReadFloat(c.UpperLimit).ReadFloat(c.LowerLimit);
  s.ReadBool(c.FlagAt12).ReadFloat(c.ValueAt16).ReadBool(c.LastFlag);
}

void WriteChart(tSerialize& s, const tSonarChartSettings& c) {
  s.WriteBool(c.ScrollChart).WriteInt16(c.ChartSpeed).WriteFloat(c.UpperLimit).WriteFloat(c.LowerLimit);
  s.WriteBool(c.FlagAt12).WriteFloat(c.ValueAt16).WriteBool(c.LastFlag);
}

// Writes a record with the trailing notify flag the writers append.
template <class T, class tWriter>
void WriteWithNotify(int32_t id, int32_t slot, const T& record, tWriter write, bool notify) {
  SaveSettings(
      id, slot, record,
      [&](tSerialize& s, const T& r) {
        write(s, r);
        s.WriteBool(notify);
      },
      false);
}

}  // namespace

bool tRangeCellArray::Allocate(int32_t length) {
  Data = tRef<uint8_t>();
  Length = 0;
  if (length <= 0) return length == 0;
  tRef<uint8_t> cells;
  if (!cells.Allocate(length)) return false;
  for (int32_t i = 0; i < length; ++i) cells.Get()[i] = 0;
  Data = std::move(cells);
  Length = length;
  return true;
}

tPackageSonar::tPackageSonar() : tPackage(kSonarPackageId) {}

void tPackageSonar::SubscribeDepth(int32_t key, tMailAddress a) { Add(kDepthList, key, a); }
void tPackageSonar::UnsubscribeDepth(int32_t key, tMailAddress a) { Remove(kDepthList, key, a); }
void tPackageSonar::SubscribeTemperature(int32_t key, tMailAddress a) { Add(kTemperatureList, key, a); }
void tPackageSonar::UnsubscribeTemperature(int32_t key, tMailAddress a) { Remove(kTemperatureList, key, a); }
void tPackageSonar::SubscribeWaterSpeed(int32_t key, tMailAddress a) { Add(kWaterSpeedList, key, a); }
void tPackageSonar::UnsubscribeWaterSpeed(int32_t key, tMailAddress a) { Remove(kWaterSpeedList, key, a); }
void tPackageSonar::SubscribeSonarPosition(int32_t key, tMailAddress a) { Add(kPositionList, key, a); }
void tPackageSonar::UnsubscribeSonarPosition(int32_t key, tMailAddress a) { Remove(kPositionList, key, a); }
void tPackageSonar::SubscribeSensitivity(int32_t key, tMailAddress a) { Add(kSensitivityList, key, a); }
void tPackageSonar::UnsubscribeSensitivity(int32_t key, tMailAddress a) { Remove(kSensitivityList, key, a); }
void tPackageSonar::SubscribeRangeCellUpdate(int32_t key, int32_t, tMailAddress a) {
  Add(kRangeCellList, key, a);
}
void tPackageSonar::UnsubscribeRangeCellUpdate(int32_t key, tMailAddress a) {
  Remove(kRangeCellList, key, a);
}
void tPackageSonar::SubscribeChartUpdate(int32_t key, const tResourceID&, tMailAddress a) {
  Add(kChartUpdateList, key, a);
}
void tPackageSonar::UnsubscribeChartUpdate(int32_t key, tMailAddress a) { Remove(kChartUpdateList, key, a); }

int32_t tPackageSonar::CreateChart(const tShortPair&, int32_t, int32_t, int32_t, int32_t, int32_t, bool, bool,
                                   int32_t, int32_t, tResourceID& view) {
  view = tResourceID();
  return 1;
}

void tPackageSonar::GetChannelState(int32_t& a, int32_t& b, int32_t& c, int32_t& d, int32_t& pingPeriod,
                                    int32_t& f, int32_t& g, int32_t& h) {
  a = b = c = d = f = g = h = 0;
  pingPeriod = kDefaultPingPeriodMs;
}

void tPackageSonar::GetDualChannelMode(bool& dual) { dual = false; }

void tPackageSonar::StoreSettingsRecord9(const uint8_t (&record)[32]) {
  tLockScope lock(State().Lock);
  for (int32_t i = 0; i < 32; ++i) State().AlarmRecord[i] = record[i];
}

void tPackageSonar::SetLoggingOptions(const tSonarLoggingOptions& options) {
  tLockScope lock(State().Lock);
  State().Logging = options;
}

void tPackageSonar::ReadSetting108(int32_t& setup) {
  setup = 0;
  ReadSettingsWithDefaults(
      kSetupRecord, 0, setup, [](tSerialize& s, int32_t& v) { s.ReadInt32(v); },
      [](tSerialize& s, const int32_t& v) { s.WriteInt32(v); });
}

void tPackageSonar::WriteSetting108(int32_t setup, bool notify) {
  WriteWithNotify(
      kSetupRecord, 0, setup, [](tSerialize& s, const int32_t& v) { s.WriteInt32(v); }, notify);
}

void tPackageSonar::ReadSetting5(int32_t setup, tSonarChannelSelection& record) {
  record = tSonarChannelSelection();
  ReadSettingsWithDefaults(
      kChannelRecord, setup, record,
      [](tSerialize& s, tSonarChannelSelection& r) {
        ReadBlock(s, r.Conventional);
        ReadBlock(s, r.Imaging);
      },
      [](tSerialize& s, const tSonarChannelSelection& r) {
        WriteBlock(s, r.Conventional);
        WriteBlock(s, r.Imaging);
      });
}

void tPackageSonar::WriteSetting5(int32_t setup, const tSonarChannelSelection& record, bool notify) {
  WriteWithNotify(
      kChannelRecord, setup, record,
      [](tSerialize& s, const tSonarChannelSelection& r) {
        WriteBlock(s, r.Conventional);
        WriteBlock(s, r.Imaging);
      },
      notify);
}

namespace {

tSonarGainSettings DefaultGain(int32_t setup) {
  const int32_t row = ValidSetup(setup);
  tSonarGainSettings record;
  if (row == 8) record.AutoSensitivity = record.SecondAutoFlag = false;
  if (row == 7) record.ValueA = 2;
  if (row == 3) record.SurfaceFilterLevel = 1;
  return record;
}

}  // namespace

void tPackageSonar::ReadSetting6(int16_t entry, int16_t setup, tSonarGainSettings& record) {
  record = DefaultGain(setup);
  ReadSettingsWithDefaults(kGainRecord, setup * 4 + entry, record, ReadGain, WriteGain);
}

void tPackageSonar::WriteSetting6(int16_t entry, int16_t setup, const tSonarGainSettings& record,
                                  bool notify) {
  WriteWithNotify(kGainRecord, setup * 4 + entry, record, WriteGain, notify);
}

void tPackageSonar::ReadSetting7(int32_t setup, tSonarChartSettings& record) {
  record = tSonarChartSettings();
  ReadSettingsWithDefaults(kChartRecord, setup, record, ReadChart, WriteChart);
}

void tPackageSonar::WriteSetting7(int32_t setup, const tSonarChartSettings& record, bool notify) {
  WriteWithNotify(kChartRecord, setup, record, WriteChart, notify);
}

void tPackageSonar::ReadSetting8(tSonarChartSource& record) {
  record = tSonarChartSource();
  ReadSettingsWithDefaults(
      kChartSourceRecord, 0, record,
      [](tSerialize& s, tSonarChartSource& r) {
        s.ReadBool(r.Replay).ReadUInt32(r.ReplayFileId).ReadBool(r.GpsFlag);
      },
      [](tSerialize& s, const tSonarChartSource& r) {
        s.WriteBool(r.Replay).WriteUInt32(r.ReplayFileId).WriteBool(r.GpsFlag);
      });
}

void tPackageSonar::WriteSetting8(const tSonarChartSource& record) {
  SaveSettings(
      kChartSourceRecord, 0, record,
      [](tSerialize& s, const tSonarChartSource& r) {
        s.WriteBool(r.Replay).WriteUInt32(r.ReplayFileId).WriteBool(r.GpsFlag);
      },
      false);
}

bool ReadSetting5FlagClear() {
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChannelSelection record;
  sonar.ReadSetting5(setup, record);
  return !record.Conventional.AutoRange;
}

uint8_t ReadSetting7Step() {
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChartSettings record;
  sonar.ReadSetting7(setup, record);
  const float v = record.ValueAt16 >= -1.0f && record.ValueAt16 <= 1.0f ? record.ValueAt16 : 0.0f;
  return uint8_t(std::lround(10.0f * v + 10.0f));
}

uint8_t ReadSetting6First() {
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarGainSettings record;
  sonar.ReadSetting6(0, int16_t(setup), record);
  return record.AutoSensitivity ? 1 : 0;
}

int16_t GetChannelLevel(int32_t channel) {
  if (channel < 0 || channel >= kSonarChannelCount) return 0;
  tLockScope lock(State().Lock);
  return State().Levels[channel];
}

void SetChannelLevel(int32_t channel, int16_t level) {
  if (channel < 0 || channel >= kSonarChannelCount) return;
  tLockScope lock(State().Lock);
  State().Levels[channel] = level;
}

uint8_t GetModuleStateByte() { return 0; }

namespace {
// The default transducer's channels (200, 83, 455 and 800 kHz).
constexpr int32_t kDefaultTransducerBits = 29;
constexpr int32_t kConventionalBits = 0x7;
constexpr int32_t kImagingBits = 0x18;

int32_t CapabilityMask() { return GetProductFeatureMask() & kDefaultTransducerBits; }
}  // namespace

void tPackageSonar::GetDepth(float& depth, uint8_t& valid) {
  depth = 0.0f;
  valid = 0;
}

bool tPackageSonar::HasPlumbeamCapability() { return (CapabilityMask() & kImagingBits) != 0; }

bool tPackageSonar::HasConventionalCapability() { return (CapabilityMask() & kConventionalBits) != 0; }

bool tPackageSonar::HasTransducerCapability(int32_t bit) {
  return bit >= 0 && bit < kSonarChannelCount && (CapabilityMask() >> bit & 1) != 0;
}

void tPackageSonar::ReadSetting5(int32_t setup, tSonarChannelBlock& block1, tSonarChannelBlock& block2) {
  tSonarChannelSelection record;
  ReadSetting5(setup, record);
  block1 = record.Conventional;
  block2 = record.Imaging;
}

void tPackageSonar::WriteSetting5(int32_t setup, const tSonarChannelBlock& block1,
                                  const tSonarChannelBlock& block2) {
  WriteSetting5(setup, tSonarChannelSelection{block1, block2}, true);
}

void tPackageSonar::ResetSettingsToDefaults(int32_t setup) {
  const int32_t row = ValidSetup(setup);
  WriteSetting7(row, tSonarChartSettings(), false);
  WriteSetting5(row, tSonarChannelSelection(), false);
  for (int16_t entry = 0; entry < 4; ++entry) WriteSetting6(entry, int16_t(row), DefaultGain(row), false);
  tInterfaceDataStorage storage;
  for (int32_t id : {kChartRecord, kChannelRecord}) storage.CommitObject(id, row);
  for (int32_t entry = 0; entry < 4; ++entry) {
    int32_t id = kGainRecord;
    storage.CommitObject(id, row * 4 + entry);
  }
}

void SetCSMSoftwareInfo(const tCSMSoftwareInfo& info) {
  tLockScope lock(State().Lock);
  State().SoftwareInfo = info;
  State().HasSoftwareInfo = true;
}

void ClearCSMSoftwareInfo() {
  tLockScope lock(State().Lock);
  State().HasSoftwareInfo = false;
}

tString FormatCSMSoftwareInfo() {
  tLockScope lock(State().Lock);
  tString text;
  if (!State().HasSoftwareInfo) return text;
  for (int32_t n = 0; n < 3; ++n) {
    if (n > 0) text.AppendChar('.');
    text.AppendNumber(State().SoftwareInfo.Version[n]);
  }
  return text;
}
