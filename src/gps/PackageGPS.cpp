/*
 * Carries calls from other packages to the shared GPS state, posts some events to the package as
 * messages, and keeps the GPS options in settings records. A write stores the record first and
 * then, where something running uses the value, hands it on; a read starts from a default, so the
 * caller gets a usable value even without a record. Position feeds start the simulator when needed
 * and then pass through the state. At startup the stored options are read back and applied without
 * going through the write methods.
 */
#include "gps/PackageGPS.h"

#include "device/ModelTable.h"
#include "events/PackageEventGenerator.h"
#include "gps/SerialServer.h"
#include "kernel/ComPort.h"
#include "kernel/Serialize.h"
#include "kernel/Time.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/SettingsIds.h"

namespace {

// These two give a plain bool the reader and writer shape that the settings functions take by
// pointer.
void WriteFlag(tSerialize& stream, const bool& flag) { stream.WriteBool(flag); }
void ReadFlag(tSerialize& stream, bool& flag) { stream.ReadBool(flag); }

void ReadFlagOption(int32_t id, bool defaultValue, bool& flag) {
  // The default has to be in place before the read, since the same variable serves as the fallback
  // and as the result.
  flag = defaultValue;
  ReadSettingsWithDefaults(id, 0, flag, &ReadFlag, &WriteFlag);
}

void WriteFlagOption(int32_t id, bool flag) { SaveSettings(id, 0, flag, &WriteFlag, false); }

// The order and widths of these fields are the record's layout. ReadSimulator must match them one
// for one, or every field after the first difference is read from the wrong bytes.
void WriteSimulator(tSerialize& stream, const tSimulatorSettings& s) {
  stream.WriteDouble(s.Latitude).WriteDouble(s.Longitude).WriteDouble(s.Course).WriteDouble(s.Speed);
  stream.WriteDouble(s.Altitude).WriteBool(s.Simulate).WriteBool(s.FreeRun);
  stream.WriteInt16(s.PageValue1).WriteInt16(s.PageValue2);
}

void ReadSimulator(tSerialize& stream, tSimulatorSettings& s) {
  stream.ReadDouble(s.Latitude).ReadDouble(s.Longitude).ReadDouble(s.Course).ReadDouble(s.Speed);
  stream.ReadDouble(s.Altitude).ReadBool(s.Simulate).ReadBool(s.FreeRun);
  stream.ReadInt16(s.PageValue1).ReadInt16(s.PageValue2);
}

// Wraps the array so that it can be handled as one record by the settings functions.
struct tPowerSaving {
  int32_t Values[kPowerSavingValueCount];
};

// The first two travel as 16-bit values; the first is signed.
void WritePowerSaving(tSerialize& stream, const tPowerSaving& p) {
  // A value too large for its 16 bits is cut: 70000 in the second place would be read back as
  // 4464.
  stream.WriteInt16(static_cast<int16_t>(p.Values[0])).WriteUInt16(static_cast<uint16_t>(p.Values[1]));
  for (int32_t i = 2; i < kPowerSavingValueCount; ++i) stream.WriteUInt32(static_cast<uint32_t>(p.Values[i]));
}

void ReadPowerSaving(tSerialize& stream, tPowerSaving& p) {
  // The locals start from the current values, so the defaults the caller put in the record are
  // what the reads begin with. The differing types matter on the way back: the first value may be
  // negative, while the second comes back as 0 to 65535.
  int16_t mode = static_cast<int16_t>(p.Values[0]);
  uint16_t interval = static_cast<uint16_t>(p.Values[1]);
  stream.ReadInt16(mode).ReadUInt16(interval);
  p.Values[0] = mode;
  p.Values[1] = interval;
  for (int32_t i = 2; i < kPowerSavingValueCount; ++i) {
    // The values travel unsigned but are kept signed; -1 goes out as 4294967295 and is turned back
    // into -1 here.
    uint32_t value = static_cast<uint32_t>(p.Values[i]);
    stream.ReadUInt32(value);
    p.Values[i] = static_cast<int32_t>(value);
  }
}

}  // namespace

tPackageGPS::tPackageGPS() : tPackage(kGPSPackageId) {}

void tPackageGPS::Initialize(const tLatLon& position, double altitude) {
  GetGPSState().SetInitialPosition(position, altitude);
}

void tPackageGPS::SetClock(const tDateTime& local) { GetGPSState().SetClock(local); }

// The result is 0 in every case; the time itself comes back through the parameter.
int32_t tPackageGPS::GetLocalDateTime(tDateTime& local) {
  local = GetGPSState().GetLocalDateTime();
  return 0;
}

bool tPackageGPS::SubscribeTime(int16_t key, tMailAddress address) {
  return GetGPSState().SubscribeTime(key, address);
}
void tPackageGPS::UnsubscribeTime(int16_t key, tMailAddress address) {
  GetGPSState().UnsubscribeTime(key, address);
}
bool tPackageGPS::SubscribeFix(int16_t key, tMailAddress address) {
  return GetGPSState().SubscribeFix(key, address);
}
void tPackageGPS::UnsubscribeFix(int16_t key, tMailAddress address) {
  GetGPSState().UnsubscribeFix(key, address);
}
bool tPackageGPS::SubscribeSatellites(int16_t key, tMailAddress address) {
  return GetGPSState().SubscribeSatellites(key, address);
}
void tPackageGPS::UnsubscribeSatellites(int16_t key, tMailAddress address) {
  GetGPSState().UnsubscribeSatellites(key, address);
}
bool tPackageGPS::SubscribeDGPSStatus(int16_t key, tMailAddress address) {
  return GetGPSState().SubscribeDGPSStatus(key, address);
}
void tPackageGPS::UnsubscribeDGPSStatus(int16_t key, tMailAddress address) {
  GetGPSState().UnsubscribeDGPSStatus(key, address);
}

void tPackageGPS::DGPSSignalInformation(int16_t first, int16_t second, int16_t third, float fourth) {
  Send(tMessageRef(tRef<tMsgGPDGPSSignalInformation>::New(tDGPSSignalValues{first, second, third, fourth})));
}

void tPackageGPS::IntegratedEngineEvent(int32_t first, int32_t second) {
  Send(tMessageRef(tRef<tMsgGPIntegratedEngineEvent>::New(first, second)));
}

// The words are copied into a buffer made for the message, so the caller may change or free its
// own as soon as this returns. With no words, only the id and the count are sent.
void tPackageGPS::ReceiveGPSMessage(const tGPSReceiverData& data) {
  tGPSReceiverData copy;
  copy.MessageId = data.MessageId;
  copy.WordCount = data.WordCount;
  if (data.WordCount > 0 && data.Words && copy.Words.Create(data.WordCount))
    for (int32_t i = 0; i < data.WordCount; ++i) copy.Words.Get()[i] = data.Words.Get()[i];
  Send(tMessageRef(tRef<tMsgGPReceiveGPSMessage>::New(copy)));
}

uint8_t tPackageGPS::GetSourceFlag() { return GetGPSState().GetSourceFlag(); }
void tPackageGPS::SetSourceFlag(uint8_t flag) { GetGPSState().SetSourceFlag(flag); }
void tPackageGPS::GetSourceSettings(tDeviceIdent& source) { GetGPSState().GetSourceSettings(source); }

void tPackageGPS::SetSourceSettings(const tDeviceIdent& source) {
  // An ident of another device type changes nothing: not the record, not the ports and not the
  // state.
  if (source.DeviceType != 0) return;
  tPackedOptions record;
  // The record is stored and committed before the ports and the state change, so ApplyStoredSource
  // finds the same source after a restart.
  WriteDeviceIdent(record, source);
  tInterfaceDataStorage storage;
  int32_t id = kGPSSourceRecord;
  storage.WriteObject(id, 0, record);
  storage.CommitObject(id, 0);
  // A product without its own GPS has its ports left alone, but the state below still gets the new
  // source.
  if (ProductHasGps()) {
    // An external source frees the receiver port; the internal one opens it.
    if (source.DeviceClass != 0)
      Serial.Close(kReceiverPort);
    else
      tSerialServer::OpenPorts();
  }
  GetGPSState().SetSourceSettings(source);
}

// The flag is returned twice, through the parameter and as the result.
uint8_t tPackageGPS::GetManualClockFlag(uint8_t& flag) {
  flag = GetGPSState().GetManualClockFlag();
  return flag;
}

void tPackageGPS::StoreLastPosition(const tLatLon& position, uint8_t positionValid, float course, float speed,
                                    float altitude, uint8_t altitudeValid, bool moved) {
  // Takes the switch-off count at the moment of the call, so only a switch-off that comes in
  // between can cause the position to be dropped.
  StoreLastPositionTaken(position, positionValid, course, speed, altitude, altitudeValid,
                         GetGPSState().SimulatorSwitchOffs(), moved);
}

// Checks for real data, then whether the position is still current, starts the simulator if it is
// not running, and finally feeds it.
void tPackageGPS::StoreLastPositionTaken(const tLatLon& position, uint8_t positionValid, float course,
                                         float speed, float altitude, uint8_t altitudeValid,
                                         uint32_t switchOffs, bool moved) {
  tGPSState& state = GetGPSState();
  if (state.GetFeedingCountdown() > 0) return;  // real data came in just now
  {
    // Under the state's lock, which every switch-off takes to count: one
    // made after the test cannot be undone by the start below.
    tLockScope lock(state.Lock());
    // A position taken at count 3 is dropped once a switch-off has made the count 4.
    if (state.SimulatorSwitchOffs() != switchOffs) return;
    // Only the feed that starts the simulator writes the settings record; later feeds go straight
    // to the state and spare the storage.
    if (!state.IsSimulating()) {
      tSimulatorSettings settings;
      // Reading first keeps the fields that are not set below, such as the stored altitude and the
      // page values. The altitude given by the caller reaches the simulator only through the feed.
      ReadSimulatorSettings(settings);
      settings.Latitude = position.latitude;
      settings.Longitude = position.longitude;
      settings.Course = course;
      settings.Speed = speed;
      settings.Simulate = true;
      settings.FreeRun = false;
      WriteSimulatorSettings(settings);
    }
  }
  state.FeedSimulator(position, positionValid, course, speed, altitude, altitudeValid, GetMilliseconds(),
                      moved);
}

uint32_t tPackageGPS::SimulatorSwitchOffs() { return GetGPSState().SimulatorSwitchOffs(); }

void tPackageGPS::CountSimulatorSwitchOff() { GetGPSState().CountSimulatorSwitchOff(); }

void tPackageGPS::RefreshClock() { GetGPSState().RefreshClock(); }

void tPackageGPS::EnsureLastPosition() {
  // A valid published position makes the stored one unnecessary, so nothing is loaded then.
  if (GetGPSState().GetPublishedFix().PositionValid) return;
  tLastPosition last;
  tPackageEventGenerator().LoadLastPosition(last);
}

void tPackageGPS::ReadOption21(bool& flag) { ReadFlagOption(kGPSOption21Record, false, flag); }

void tPackageGPS::WriteOption21(bool flag) {
  WriteFlagOption(kGPSOption21Record, flag);
  GetGPSState().SetOption21(flag);
}

void tPackageGPS::ReadSimulatorSettings(tSimulatorSettings& settings) {
  // Clears whatever the caller passed in, so that old contents cannot end up as the defaults.
  settings = tSimulatorSettings();
  ReadSettingsWithDefaults(kSimulatorSettingsRecord, 0, settings, &ReadSimulator, &WriteSimulator);
}

void tPackageGPS::WriteSimulatorSettings(const tSimulatorSettings& settings) {
  // Stored before it is applied, so a reader of the record that reacts to the new state finds the
  // matching values. The navigation steering also comes through here whenever it sets a course.
  SaveSettings(kSimulatorSettingsRecord, 0, settings, &WriteSimulator, false);
  GetGPSState().ApplySimulatorSettings(settings);
}

// This option and option 80 default to on; options 21 and 79 default to off.
void tPackageGPS::ReadOption68(bool& flag) { ReadFlagOption(kPowerSavingFlagRecord, true, flag); }

void tPackageGPS::WriteOption68(bool flag) {
  WriteFlagOption(kPowerSavingFlagRecord, flag);
  GetGPSState().SetPowerSaving(flag);
}

void tPackageGPS::ReadOption79(bool& flag) { ReadFlagOption(kGPSOption79Record, false, flag); }
// Stored only: unlike the other flags this one is not passed to the GPS state, here or in
// ApplyStoredOptions.
void tPackageGPS::WriteOption79(bool flag) { WriteFlagOption(kGPSOption79Record, flag); }

void tPackageGPS::ReadOption80(bool& flag) { ReadFlagOption(kCourseFilterRecord, true, flag); }

void tPackageGPS::WriteOption80(bool flag) {
  WriteFlagOption(kCourseFilterRecord, flag);
  GetGPSState().SetCourseFilterEnabled(flag);
}

// The array is taken by reference with its size, so an array of another length does not compile.
// Without a stored record the caller gets kDefaultPowerSavingOptions.
void tPackageGPS::ReadPowerSavingOptions(int32_t (&values)[kPowerSavingValueCount]) {
  tPowerSaving record;
  for (int32_t i = 0; i < kPowerSavingValueCount; ++i) record.Values[i] = kDefaultPowerSavingOptions[i];
  ReadSettingsWithDefaults(kPowerSavingOptionsRecord, 0, record, &ReadPowerSaving, &WritePowerSaving);
  for (int32_t i = 0; i < kPowerSavingValueCount; ++i) values[i] = record.Values[i];
}

void tPackageGPS::WritePowerSavingOptions(const int32_t (&values)[kPowerSavingValueCount]) {
  tPowerSaving record;
  for (int32_t i = 0; i < kPowerSavingValueCount; ++i) record.Values[i] = values[i];
  SaveSettings(kPowerSavingOptionsRecord, 0, record, &WritePowerSaving, false);
  // The values go to two users after being stored: the event generator by a direct call and the
  // GPS package by a message.
  tPackageEventGenerator().SetGpsInput(values);
  Send(tMessageRef(tRef<tMsgGPSetPowerSavingOptions>::New(values)));
}

// Goes to the state directly instead of through the proxy's SetSourceSettings, which would store
// the record again and open or close ports. Without a record the state keeps its present source.
bool tPackageGPS::ApplyStoredSource() {
  tPackedOptions record;
  int32_t id = kGPSSourceRecord;
  if (tInterfaceDataStorage().ReadObject(id, 0, record) != 0) return false;
  tDeviceIdent source;
  ReadDeviceIdent(record, source);
  GetGPSState().SetSourceSettings(source);
  return true;
}

void tPackageGPS::ApplyStoredOptions() {
  tGPSState& state = GetGPSState();
  // One variable can serve all three options because each read presets it with its own default. A
  // read of a missing record also writes that default, so the first start creates the records.
  bool flag = false;
  ReadOption21(flag);
  state.SetOption21(flag);
  ReadOption68(flag);
  state.SetPowerSaving(flag);
  ReadOption80(flag);
  state.SetCourseFilterEnabled(flag);
  ApplyStoredSource();
  // A simulator left on keeps running after a restart, as the pages and the
  // network, which read the stored flag, take it to be.
  tSimulatorSettings settings;
  ReadSimulatorSettings(settings);
  // Applied directly, since the settings were just read and need no storing. With Simulate off the
  // state is left untouched.
  if (settings.Simulate) state.ApplySimulatorSettings(settings);
}
