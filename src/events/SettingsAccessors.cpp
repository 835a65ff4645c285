// The settings-record accessors of the event generator's proxy: load over
// the defaults, save and hand over to the record's owner.

#include <cmath>
#include <cstring>

#include "database/RegionFlag.h"
#include "events/EventGenerator.h"
#include "events/Messages.h"
#include "events/PackageEventGenerator.h"
#include "events/SettingsFields.h"
#include "events/SonarLogger.h"
#include "kernel/MailboxTable.h"
#include "kernel/Maths.h"
#include "kernel/Serialize.h"
#include "kernel/Trace.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

// Angles here are radians, as the check against kPi in LoadLastPosition shows.
constexpr double kHomeLatitude = 0.63092808884;
constexpr double kHomeLongitude = -1.6727756241;
constexpr double kRegionLatitude = 0.8530008739795707;
constexpr double kRegionLongitude = 0.04004541031641106;
constexpr double kDefaultAltitude = 700.0;
// Tolerance, also in radians, within which a position counts as the home default.
constexpr double kSameDefault = 0.01;

// Saves and traces a failed write, which the callers are not told of.
template <class T>
void Store(int32_t id, const T& record) {
  // Callers go on to hand the record to its owner whatever the result, so a failed write does not
  // keep the new values from taking effect in the running unit.
  const int32_t result = SaveRecord(id, record);
  if (result != 0) TellUser("Settings record %d not saved (%d)", int(id), int(result));
}

// Runs f on the generator with its lock held for the whole call, for savers that reach into its
// members directly. The savers below write to storage first, so this lock is not yet taken by them
// during the write.
template <class tFunction>
void WithGenerator(tFunction f) {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  f(generator);
}

// The sonar package keeps record 9 as its 32-byte in-memory form.
void PackAlarmRecord(const tSonarAlarmSettings& r, uint8_t (&bytes)[32]) {
  // Clearing first gives the gaps after the one-byte flags (bytes 1 to 3, 9 to 11, 17 to 19 and 29
  // to 31) a fixed value, so equal settings give equal bytes.
  std::memset(bytes, 0, sizeof bytes);
  auto put = [&](int32_t at, const void* value, size_t n) { std::memcpy(bytes + at, value, n); };
  // Each value starts on a multiple of four, and the sizes must match the fields of
  // tSonarAlarmSettings, because put copies raw bytes without conversion. The last write ends at
  // byte 28, inside the 32.
  put(0, &r.ShallowOn, 1);
  put(4, &r.ShallowDepth, 4);
  put(8, &r.DeepOn, 1);
  put(12, &r.DeepDepth, 4);
  put(16, &r.BandOn, 1);
  put(20, &r.BandTop, 4);
  put(24, &r.BandBottom, 4);
  put(28, &r.FourthFlag, 1);
}

}  // namespace

// The settings have three holders: the stored record, the sonar package with its packed copy, and
// the generator's sonar data. A new field must reach each of them that uses it, and the packed
// form has its own layout to extend.
void tPackageEventGenerator::SaveSonarAlarms(const tSonarAlarmSettings& record) {
  Store(kSonarAlarmsRecord, record);
  uint8_t packed[32];
  PackAlarmRecord(record, packed);
  tPackageSonar().StoreSettingsRecord9(packed);
  EventGenerator().SonarData.ApplyAlarmSettings(record);
}

void tPackageEventGenerator::LoadSonarAlarms(tSonarAlarmSettings& record) {
  LoadRecord(kSonarAlarmsRecord, record);
}

void tPackageEventGenerator::SaveSonarInstallation(const tSonarInstallationSettings& record) {
  Store(kSonarInstallationRecord, record);
  EventGenerator().SonarData.ApplyInstallation(record);
}

void tPackageEventGenerator::LoadSonarInstallation(tSonarInstallationSettings& record) {
  LoadRecord(kSonarInstallationRecord, record);
}

void tPackageEventGenerator::SaveSonarLogging(const tSonarLogSettings& record) {
  Store(kSonarLoggingRecord, record);
  tSonarLoggingOptions options;
  options.On = record.LoggingOn ? 1 : 0;
  options.FileName = record.FileName;
  options.StartTime = record.StartTime;
  options.FrameSize = record.FrameSize;
  // The rate cap is a constant and not part of the record, so loading and saving the settings
  // cannot change it.
  options.RateCap = kSonarLogRateCap;
  tPackageSonar().SetLoggingOptions(options);
  // Called whether logging is on or off, with the full record, so the logger itself has to look at
  // LoggingOn.
  EventGenerator().SonarData.Logger.Start(record);
}

void tPackageEventGenerator::LoadSonarLogging(tSonarLogSettings& record) {
  LoadRecord(kSonarLoggingRecord, record);
}

void tPackageEventGenerator::SaveSettings13(double log) { Store(kWaterLogRecord, log); }

// Reads the stream directly instead of through LoadRecord, so that a short record can be told from
// a failed read. Only a failed read writes zero back.
void tPackageEventGenerator::LoadSettings13(double& log) {
  log = 0.0;
  tPackedOptions stored;
  int32_t id = kWaterLogRecord;
  if (tInterfaceDataStorage().ReadObject(id, 0, stored) == 0) {
    // A short record leaves the value as read so far and is not rewritten.
    stored.ReadDouble(log);
    return;
  }
  log = 0.0;
  Store(kWaterLogRecord, log);
}

void tPackageEventGenerator::SaveNavigationAlarms(const tNavigationAlarmSettings& record) {
  Store(kNavigationAlarmsRecord, record);
  EventGenerator().Navigation.SetNavigationAlarms(record);
}

void tPackageEventGenerator::LoadNavigationAlarms(tNavigationAlarmSettings& record) {
  LoadRecord(kNavigationAlarmsRecord, record);
}

// Four doubles in the order latitude, longitude, altitude, course. LoadLastPosition reads them by
// position, so a change of order here must be made there too and would misread records already
// stored.
void tPackageEventGenerator::SaveLastPosition(const tLastPosition& record) {
  tPackedOptions stream;
  stream.WriteDouble(record.Latitude).WriteDouble(record.Longitude).WriteDouble(record.Altitude);
  stream.WriteDouble(record.Course);
  int32_t id = kLastPositionRecord;
  if (tInterfaceDataStorage().WriteObject(id, 0, stream) != 0) TellUser("Settings record 25 not saved");
}

// Fills in defaults chosen by the region flag, lays the stored fields over them, and writes the
// result back if the record was missing or short. The range check comes last and changes just the
// caller's copy.
void tPackageEventGenerator::LoadLastPosition(tLastPosition& record) {
  record.Course = 0.0;
  if (RegionFlag.load() != 0) {
    // These lie about 0.22 rad from the home latitude, well over kSameDefault, so with the flag
    // set a missing record is created from them.
    record.Latitude = kRegionLatitude;
    record.Longitude = kRegionLongitude;
  } else {
    record.Latitude = kHomeLatitude;
    record.Longitude = kHomeLongitude;
  }
  record.Altitude = kDefaultAltitude;
  tPackedOptions stored;
  int32_t id = kLastPositionRecord;
  bool complete = false;
  if (tInterfaceDataStorage().ReadObject(id, 0, stored) == 0) {
    tFieldReader reader(stored);
    reader(record.Latitude);
    reader(record.Longitude);
    reader(record.Altitude);
    reader(record.Course);
    // A reader that ran out before the fourth field leaves complete false, the same as a failed
    // read.
    complete = !reader.Exhausted();
  }
  // The second default is never stored: it is what a missing record
  // gives anyway.
  if (!complete && (std::fabs(record.Latitude - kHomeLatitude) > kSameDefault ||
                    std::fabs(record.Longitude - kHomeLongitude) > kSameDefault))
    SaveLastPosition(record);
  // NaN needs its own tests, since a comparison with it is false and would let it through. The
  // fallback is the home position even when the region flag is set.
  if (std::fabs(record.Latitude) > kPi || std::fabs(record.Longitude) > kPi || std::isnan(record.Latitude) ||
      std::isnan(record.Longitude))
    record = tLastPosition{kHomeLatitude, kHomeLongitude, kDefaultAltitude, 0.0};
  // The caller gets a zero course whatever was stored. Reading it above still matters, because it
  // is the last field of the completeness test.
  record.Course = 0.0;
}

void tPackageEventGenerator::SaveRecordingTrail(int16_t slot) {
  Store(kRecordingTrailRecord, slot);
  WithGenerator([&](tEventGenerator& g) { g.Navigation.TrailRecorder.SetActiveTrail(slot); });
}

void tPackageEventGenerator::LoadRecordingTrail(int16_t& slot) {
  // The default of -1 is cast so that it has the slot's own type.
  LoadRecord(kRecordingTrailRecord, slot, int16_t(-1));
}

// Records 38 and 39 share one type and differ only in their id and in the timer they are handed
// to, so a change to tTimerSettings affects both stored records.
void tPackageEventGenerator::SaveSettings38(const tTimerSettings& record) {
  Store(kCountUpTimerRecord, record);
  EventGenerator().Navigation.SetCountUpTimer(record);
}

void tPackageEventGenerator::LoadSettings38(tTimerSettings& record) {
  LoadRecord(kCountUpTimerRecord, record);
}

void tPackageEventGenerator::SaveSettings39(const tTimerSettings& record) {
  Store(kCountdownTimerRecord, record);
  EventGenerator().Navigation.SetCountdownTimer(record);
}

void tPackageEventGenerator::LoadSettings39(tTimerSettings& record) {
  LoadRecord(kCountdownTimerRecord, record);
}

void tPackageEventGenerator::SaveSettings40(const tAlarmClockSettings& record) {
  Store(kAlarmClockRecord, record);
  EventGenerator().Navigation.SetAlarmClock(record);
}

void tPackageEventGenerator::LoadSettings40(tAlarmClockSettings& record) {
  tAlarmClockSettings defaults;
  // The default time is set explicitly to zero seconds and passed in, where most loaders here give
  // LoadRecord no defaults of their own.
  defaults.Time.FromSeconds(0);
  LoadRecord(kAlarmClockRecord, record, defaults);
}

void tPackageEventGenerator::SaveSettings41(const tTripSettings& record) {
  Store(kTripSettingsRecord, record);
  EventGenerator().Navigation.SetTripSettings(record);
}

void tPackageEventGenerator::LoadSettings41(tTripSettings& record) {
  LoadRecord(kTripSettingsRecord, record);
}

// Stored only: unlike record 41, these values are not passed on to the navigation.
void tPackageEventGenerator::SaveSettings42(const tTripValues& record) { Store(kTripValuesRecord, record); }

void tPackageEventGenerator::LoadSettings42(tTripValues& record) { LoadRecord(kTripValuesRecord, record); }

void tPackageEventGenerator::SaveTrailRecording(const tTrailRecordingSettings& record) {
  Store(kTrailRecordingRecord, record);
  WithGenerator([&](tEventGenerator& g) { g.Navigation.TrailRecorder.SetOptions(record); });
}

void tPackageEventGenerator::LoadTrailRecording(tTrailRecordingSettings& record) {
  LoadRecord(kTrailRecordingRecord, record);
}

void tPackageEventGenerator::SaveSettings65(bool differentialOnly) {
  Store(kDifferentialOnlyRecord, differentialOnly);
  EventGenerator().Navigation.SetDifferentialOnly(differentialOnly);
}

void tPackageEventGenerator::LoadSettings65(bool& differentialOnly) {
  LoadRecord(kDifferentialOnlyRecord, differentialOnly);
}

void tPackageEventGenerator::SaveSettings76(const tAlarmLatches& record) {
  Store(kAlarmLatchesRecord, record);
  EventGenerator().Navigation.SetAlarmLatches(record);
}

void tPackageEventGenerator::LoadSettings76(tAlarmLatches& record) {
  LoadRecord(kAlarmLatchesRecord, record);
}

void tPackageEventGenerator::SaveSettings83(bool on) {
  Store(kNavigationSwitchRecord, on);
  EventGenerator().Navigation.SetKind1Alarms(on);
}

void tPackageEventGenerator::LoadSettings83(bool& on) { LoadRecord(kNavigationSwitchRecord, on); }

void tPackageEventGenerator::SaveDemoMode(bool on) {
  Store(kDemoModeRecord, on);
  // The switch goes to the generator as a message, not as a direct call, so it may not have taken
  // effect when this returns. If no message can be created, the setting is stored but not
  // announced.
  tRef<tMsgEGSetDemoMode> message = tRef<tMsgEGSetDemoMode>::New(on ? 1 : 0);
  if (message) MailboxTable.Send(targetAddress_, tMessageRef(std::move(message)), kEventGeneratorPostWait);
}

void tPackageEventGenerator::LoadDemoMode(bool& on) { LoadRecord(kDemoModeRecord, on); }

void tPackageEventGenerator::SaveSettings86(const tEventGeneratorCore& record) { Store(kCoreRecord, record); }

void tPackageEventGenerator::LoadSettings86(tEventGeneratorCore& record) { LoadRecord(kCoreRecord, record); }

void tPackageEventGenerator::SaveSettings89(int32_t value) {
  Store(kNewWaypointValueRecord, value);
  // Keeps the generator's copy in step with the record, since GetNewWaypointValue answers from
  // that copy and does not read storage.
  WithGenerator([&](tEventGenerator& g) { g.NewWaypointValue = value; });
}

// Reads the stored record and leaves the generator's live copy as it is.
void tPackageEventGenerator::LoadSettings89(int32_t& value) {
  LoadRecord(kNewWaypointValueRecord, value, kDefaultNewWaypointValue);
}

int32_t tPackageEventGenerator::GetNewWaypointValue() {
  // The lock covers just the copy into a local, which is then returned without it.
  int32_t value = kDefaultNewWaypointValue;
  WithGenerator([&](tEventGenerator& g) { value = g.NewWaypointValue; });
  return value;
}

// The four network records are only stored and loaded here, with no hand-over to an owner, so
// saving one does not by itself change anything running.
void tPackageEventGenerator::SaveNetworkSettings162(const tNetworkSettings162& record) {
  Store(kNetworkRecord162, record);
}

void tPackageEventGenerator::LoadNetworkSettings162(tNetworkSettings162& record) {
  LoadRecord(kNetworkRecord162, record);
}

void tPackageEventGenerator::SaveNetworkSettings166(const tNetworkSettings166& record) {
  Store(kNetworkRecord166, record);
}

void tPackageEventGenerator::LoadNetworkSettings166(tNetworkSettings166& record) {
  LoadRecord(kNetworkRecord166, record);
}

void tPackageEventGenerator::SaveNetworkSettings167(const tNetworkSettings167& record) {
  Store(kNetworkRecord167, record);
}

void tPackageEventGenerator::LoadNetworkSettings167(tNetworkSettings167& record) {
  LoadRecord(kNetworkRecord167, record);
}

// Each network record pairs its own id with its own type, and save and load must use the same
// pair.
void tPackageEventGenerator::SaveNetworkSettings168(const tNetworkSettings168& record) {
  Store(kNetworkRecord168, record);
}

void tPackageEventGenerator::LoadNetworkSettings168(tNetworkSettings168& record) {
  LoadRecord(kNetworkRecord168, record);
}
