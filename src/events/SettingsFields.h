#pragma once
// The stream order of every settings record of SettingsRecords.h, one
// function per record that both the loader and the saver walk, and the two
// steps every accessor shares: load over the defaults (writing a missing or
// short record back completed) and save. Private to the event generator.
//
// Any task: data storage locks itself.

#include <type_traits>

#include "events/RouteNavigator.h"
#include "events/SettingsRecords.h"
#include "events/SonarLogSettings.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

template <class V>
void VisitFields(V& v, tSonarAlarmSettings& r) {
  // The four flags share the first byte.
  uint8_t bits =
      uint8_t((r.ShallowOn ? 1 : 0) | (r.DeepOn ? 2 : 0) | (r.BandOn ? 4 : 0) | (r.FourthFlag ? 8 : 0));
  v(bits);
  if constexpr (std::is_same_v<V, tFieldReader>) {
    r.ShallowOn = (bits & 1) != 0;
    r.DeepOn = (bits & 2) != 0;
    r.BandOn = (bits & 4) != 0;
    r.FourthFlag = (bits & 8) != 0;
  }
  v(r.ShallowDepth);
  v(r.DeepDepth);
  v(r.BandTop);
  v(r.BandBottom);
}

template <class V>
void VisitFields(V& v, tSonarInstallationSettings& r) {
  v(r.KeelOffset);
  v(r.SpeedCalibration);
  v(r.TemperatureOffset);
}

template <class V>
void VisitFields(V& v, tSonarLogSettings& r) {
  v(r.LoggingOn);
  v(r.FileName);
  v(r.StartTime);
  v(r.FrameSize);
}

template <class V>
void VisitFields(V& v, tNavigationAlarmSettings& r) {
  v(r.AnchorOn);
  v(r.AnchorRadius);
  v(r.ArrivalOn);
  v(r.ArrivalRadius);
  v(r.OffCourseOn);
  v(r.OffCourseLimit);
  v(r.PassingOn);
  v(r.ExtraFlag);
}

template <class V>
void VisitFields(V& v, tTimerSettings& r) {
  v(r.On);
  v(r.AlarmOn);
  v(r.Seconds);
}

template <class V>
void VisitFields(V& v, tAlarmClockSettings& r) {
  v(r.On);
  v(r.Time.Second);
  v(r.Time.Minute);
  v(r.Time.Hour);
}

template <class V>
void VisitFields(V& v, tTripSettings& r) {
  v(r.Counting);
  v(r.SpeedThreshold);
}

template <class V>
void VisitFields(V& v, tTripValues& r) {
  v(r.SecondsMoving);
  v(r.FirstDistance);
  v(r.SecondDistance);
  v(r.MaximumSpeed);
  v(r.SampleCount);
  v(r.AverageSpeed);
}

template <class V>
void VisitFields(V& v, tTrailRecordingSettings& r) {
  v(r.On);
  v(r.Mode);
  v(r.TimeInterval);
  v(r.DistanceInterval);
}

template <class V>
void VisitFields(V& v, tAlarmLatches& r) {
  v(r.Anchor);
  v(r.OffCourse);
  v(r.Arrival);
  v(r.Passing);
}

template <class V>
void VisitFields(V& v, tEventGeneratorCore& r) {
  v(r.DistanceLog);
  v(r.RunningSeconds);
}

template <class V>
void VisitFields(V& v, tNetworkSettings162& r) {
  for (bool& flag : r.Flags) v(flag);
  for (float& value : r.Values) v(value);
}

template <class V>
void VisitFields(V& v, tNetworkSettings166& r) {
  v(r.First);
  v(r.Second);
}

template <class V>
void VisitFields(V& v, tNetworkSettings167& r) {
  v(r.First);
  for (int32_t& value : r.Values) v(value);
  for (int16_t& value : r.Shorts) v(value);
  v(r.Last);
}

template <class V>
void VisitFields(V& v, tNetworkSettings168& r) {
  for (auto& triple : r.Triples)
    for (uint8_t& byte : triple) v(byte);
  for (int8_t& byte : r.Text) v(byte);
  v(r.Year);
  for (uint8_t& byte : r.Eight) v(byte);
  for (uint8_t& byte : r.Table) v(byte);
  for (tNetworkTableEntry& entry : r.Entries) {
    v(entry.First);
    v(entry.Second);
    v(entry.Flag);
  }
  v(r.FirstDouble);
  v(r.SecondDouble);
  v(r.Value);
  v(r.Flag);
}

template <class V>
void VisitLatLon(V& v, tLatLon& p) {
  v(p.latitude);
  v(p.longitude);
}

template <class V>
void VisitFields(V& v, tRouteNavigationState& s) {
  v(s.Navigating);
  v(s.NoSteer);
  v(s.WaypointMode);
  v(s.RouteMode);
  VisitLatLon(v, s.Origin);
  VisitLatLon(v, s.Destination);
  v(s.DestinationName);
  v(s.DestinationTag);
  v(s.RouteSlot);
  v(s.ActiveLeg);
  v(s.LegFromVessel);
  v(s.TargetWaypoint);
  v(s.GotoKind);
  v(s.Flagged);
  v(s.ReservedFlag);
  v(s.ReservedValue);
  VisitLatLon(v, s.FinalDestination);
  v(s.FinalDestinationName);
  v(s.FinalDestinationTag);
}

// A record of one value.
template <class V, class T>
requires std::is_arithmetic_v<T>
void VisitFields(V& v, T& value) { v(value); }

// The stream form of a record.
template <class T>
void WriteRecordFields(tSerialize& stream, const T& record) {
  tFieldWriter writer(stream);
  // The writer only reads the fields.
  VisitFields(writer, const_cast<T&>(record));
}

// Overwrites record with its defaults, then the stored fields; a missing
// or short object is written back as the record then stands. True when
// every field was read from storage.
template <class T>
bool LoadRecord(int32_t id, T& record, const T& defaults = T()) {
  record = defaults;
  tInterfaceDataStorage storage;
  bool complete = false;
  {
    tPackedOptions stored;
    int32_t readId = id;
    if (storage.ReadObject(readId, 0, stored) == 0) {
      tFieldReader reader(stored);
      VisitFields(reader, record);
      complete = !reader.Exhausted();
    }
  }
  if (complete) return true;
  tPackedOptions fresh;
  WriteRecordFields(fresh, record);
  int32_t writeId = id;
  storage.WriteObject(writeId, 0, fresh);
  return false;
}

// Stores the record; data storage's result (not reported to the callers).
template <class T>
int32_t SaveRecord(int32_t id, const T& record) {
  tPackedOptions stream;
  WriteRecordFields(stream, record);
  int32_t writeId = id;
  return tInterfaceDataStorage().WriteObject(writeId, 0, stream);
}
