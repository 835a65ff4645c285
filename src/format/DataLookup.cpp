#include "format/DataLookup.h"

#include <cmath>

#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "format/Units.h"
#include "kernel/CriticalSection.h"
#include "n2k/Vekt2kHost.h"
#include "storage/values/DataRowArray.h"
#include "storage/values/DataSourceTable.h"
#include "storage/values/DataValue.h"

// In list order.
const tCalculatedItem CalculatedItems[kCalculatedItemCount] = {
    {6, 0, 0},  {7, 0, 0},  {30, 3, 0}, {8, 0, 0},  {9, 0, 0},  {10, 0, 0}, {11, 0, 0},
    {12, 0, 0}, {13, 0, 0}, {14, 0, 0}, {15, 0, 0}, {16, 0, 0}, {17, 0, 0}, {18, 0, 0},
    {19, 0, 0}, {20, 0, 0}, {30, 4, 0}, {21, 0, 0}, {30, 5, 0}, {22, 0, 0}, {23, 0, 0},
    {26, 0, 0}, {24, 0, 0}, {25, 0, 0}, {96, 0, 0}, {97, 0, 0},
};

namespace {

// The items of the fix, and what they hold.
enum : int32_t {
  kLatitudeItem = 2,
  kLongitudeItem = 3,
  kCourseOverGroundItem = 5,
  kSpeedItem = 30,
  kFixTimeItem = 25,  // seconds since midnight
  kFixStatusItem = 114,
  kFixDateItem = 139,  // days since 2000
};
constexpr uint8_t kOverGround = 0;  // the speed's modifier
// The fix status as the receivers' methods give it.
constexpr double kNoFix = 0.0, kFix = 1.0, kDifferentialFix = 2.0;

bool IsEmptyReading(const tDataValue& value) {
  return value.Ident.DataType == kNoDataType && value.Ident.Modifier == 0 && value.Ident.Instance == 0;
}

tDeviceIdent CalculatedSource() {
  tDeviceIdent device(5);
  device.DeviceFlags = 0;
  return device;
}

// The calculated item names the data item (its flags aside).
bool IsItem(const tCalculatedItem& item, const tDataIdent& ident) {
  return item.DataType == ident.DataType && item.Modifier == ident.Modifier &&
         item.Instance == ident.Instance;
}

bool IsCalculatedItem(const tDataIdent& ident) {
  for (const tCalculatedItem& item : CalculatedItems)
    if (IsItem(item, ident)) return true;
  return false;
}

// The data item of a calculated item, with the given flags.
tDataIdent ItemIdent(const tCalculatedItem& item, uint8_t flags) {
  tDataIdent data;
  data.DataType = item.DataType;
  data.Modifier = item.Modifier;
  data.Instance = item.Instance;
  data.Flags = flags;
  return data;
}

// A request for whichever source is selected for the item, rather than for
// the named device.
bool IsSelectionRequest(const tDeviceDataIdent& request) {
  return request.Device.DeviceClass == 6 || (request.Data.Flags & kDataAnySource) != 0;
}

// The item from the network's selected source; the selection names the
// instance, which replaces the wanted one. Leaves reading alone when no
// source is selected.
void ReadSelectedSource(tDeviceDataIdent& request, tDataValue& reading) {
  tVekt2kHost& node = GetVekt2kHost();
  tNmea2000HostScope lock;
  uint8_t instance = request.Data.Instance;
  const tDataSourceEntry& entry = node.FindSelectedSource(request, request.Data, instance);
  if (entry.Device.Name.IsNone()) return;
  request.Data.Instance = instance;
  reading = entry.Readings.Get(request.Data);
}

// The first valid reading of the item among the unit's own sources, asked in
// the order FindDataSource asks them: sonar depth, temperature, NMEA 0183,
// then the class-0 table (the unit's position source). When none is valid,
// the first that keeps the last value its source gave (the position of a
// fix that was lost); leaves reading alone when none holds a value.
void ReadOwnSources(const tDataIdent& wanted, tDataValue& reading) {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  const tDataValue* last = nullptr;
  auto take = [&](const tDataSourceEntry& entry) {
    const tDataValue& held = entry.Readings.Get(wanted);
    if (!held.IsValid()) {
      if (last == nullptr && held.HasValue()) last = &held;
      return false;
    }
    reading = held;
    return true;
  };
  for (int32_t deviceClass = 1; deviceClass <= 3; ++deviceClass)
    if (take(*generator.SourceEntry(deviceClass))) return;
  const tDataSourceTable& table = generator.SourceTable;
  for (int32_t i = 0; i < table.Count(); ++i)
    if (take(table.At(i))) return;
  if (last != nullptr) reading = *last;
}

// The items of the vessel's fix: its position, its course and speed over
// ground, and the fix's time, date and status.
bool IsFixItem(const tDataIdent& item) {
  switch (item.DataType) {
    case kLatitudeItem:
    case kLongitudeItem:
    case kCourseOverGroundItem:
    case kFixTimeItem:
    case kFixDateItem:
    case kFixStatusItem: return true;
    case kSpeedItem: return item.Modifier == kOverGround;
    default: return false;
  }
}

// The wanted item valid, or invalid with the last value (when it had one),
// or with none.
tDataValue Judged(const tDataIdent& wanted, double value, bool valid, bool hadValue) {
  tDataValue reading(wanted, valid || hadValue, value);
  reading.SetValid(valid);
  return reading;
}

// The unit judges its fix once, in the navigation state: RMC, the vessel
// symbol and the fix alarms follow that judgement, and so does every value
// of the fix that follows the selected source. Such a value is valid
// exactly while the unit holds a fix, whichever source gives it, and once
// the fix is lost it is the unit's last fix, marked so, never an older
// position of a receiver that lost its own fix earlier. The time and date
// of the fix are the unit's clock, which the fixes set; its status is the
// unit's: a fix (differential or not) or none.
tDataValue ReadUnitFix(const tDataIdent& wanted) {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  const tGPSKV& nav = generator.Navigation;
  const bool fix = nav.Current.Fix.PositionValid != 0;
  switch (wanted.DataType) {
    case kFixStatusItem:
      return tDataValue(wanted, true,
                        !fix                                ? kNoFix
                        : nav.Current.Fix.Differential != 0 ? kDifferentialFix
                                                            : kFix);
    case kFixTimeItem:
    case kFixDateItem: {
      const bool valid = fix && nav.ClockKnown;
      const int32_t seconds = (valid ? nav.UtcDate : nav.FixClock).ToSeconds();
      const double days = std::floor(seconds / kDateItemDaySeconds);
      const double value = wanted.DataType == kFixDateItem ? days : seconds - days * kDateItemDaySeconds;
      return Judged(wanted, value, valid, nav.FixClockKnown);
    }
    default: {
      // Where the navigation state publishes each of its fixes.
      const tDataValue& reading = nav.PositionSource.Readings.Get(wanted);
      return Judged(wanted, reading.Value, fix && reading.IsValid(), reading.HasValue());
    }
  }
}

// The item from the named device: the unit's own sources by their class
// (the ones FindDataSource and the pick list name), every other class from
// the network node. False when there is no such device.
bool ReadNamedSource(const tDeviceDataIdent& request, tDataValue& reading) {
  auto readEntry = [&](const tDataSourceEntry& entry) {
    if (entry.Device.Name.IsNone()) return false;
    reading = entry.Readings.Get(request.Data);
    return true;
  };
  const int32_t deviceClass = request.Device.DeviceClass;
  if (deviceClass >= 0 && deviceClass <= 3) {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    if (deviceClass == 0) return readEntry(generator.SourceTable.FindEntry(request.Device));
    return readEntry(*generator.SourceEntry(deviceClass));
  }
  tVekt2kHost& node = GetVekt2kHost();
  tNmea2000HostScope lock;
  return readEntry(node.FindSource(request.Device));
}

}  // namespace

tDataValue GetDataValue(const tDeviceDataIdent& wanted, bool convert) {
  tDeviceDataIdent request = wanted;
  tDataValue reading;
  if (IsSelectionRequest(request) && IsFixItem(request.Data)) {
    reading = ReadUnitFix(request.Data);
  } else if (IsSelectionRequest(request)) {
    // The network's choice first; the unit's own sensors and fix stand in
    // for whatever it does not offer, the calculated items after them.
    ReadSelectedSource(request, reading);
    if (!reading.HasValue()) ReadOwnSources(request.Data, reading);
    if (!reading.HasValue()) reading = MakeDataValue(request.Data);
  } else if (!ReadNamedSource(request, reading)) {
    reading = MakeDataValue(request.Data);
  }
  if (IsEmptyReading(reading)) {
    // Nothing answered: the wanted item, never valid, with no value.
    reading = tDataValue(request.Data, false, 0.0);
  }
  if (convert) ConvertToDisplayUnits(reading);
  return reading;
}

tDataValue MakeDataValue(const tDataIdent& wanted) {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  const tGPSKV& nav = generator.Navigation;
  // The leg values are worked out from the vessel's position: without a
  // fix they are the last position's, no longer the vessel's.
  const bool position = nav.Current.Fix.PositionValid != 0;
  const bool navigating = nav.Navigating;
  const bool route = nav.RouteData && position;
  const bool clock = nav.ClockKnown;
  const bool trip = nav.TripValid;
  auto value = [&](double v, bool valid) { return tDataValue(wanted, valid, v); };
  auto seconds = [&](const tDateTime& t, bool valid) { return tDataValue(wanted, valid, t.ToSeconds()); };
  switch (wanted.DataType) {
    case 6: return value(nav.BearingToWaypoint, navigating && route);
    case 9: return value(nav.CrossTrackError, navigating && route);
    case 11:
    case 12: return value(nav.DistanceToWaypoint, navigating && route);
    case 19: return value(nav.DistanceToRouteEnd, navigating && route);
    case 8: return value(nav.CourseToSteer, navigating && position);
    case 13: return seconds(nav.WaypointEta, clock && navigating && route && nav.WaypointEtaKnown);
    case 15: return seconds(nav.WaypointEtaUtc, clock && navigating && route && nav.WaypointEtaKnown);
    case 16: return seconds(nav.RouteEta, clock && navigating && route && nav.RouteEtaKnown);
    case 18: return seconds(nav.RouteEtaUtc, clock && navigating && route && nav.RouteEtaKnown);
    case 14: return seconds(nav.WaypointTimeToGo, navigating && route);
    case 17: return seconds(nav.RouteTimeToGo, navigating && route);
    case 20: return value(generator.CoreRecord.DistanceLog, true);
    case 21: return value(nav.TripDistance, trip);
    case 22: return value(nav.TripTime, trip);
    case 24:
    case 97: return seconds(nav.CurrentDate, clock);
    // The local date as the sources keep a date: days since 2000.
    case 23:
    case 96: return value(std::floor(nav.CurrentDate.ToSeconds() / kDateItemDaySeconds), clock);
    case 25: return seconds(nav.UtcDate, clock);
    case 26: return value(generator.CoreRecord.RunningSeconds / 3600.0, true);
    case 30:
      if (wanted.Modifier == 3) return value(nav.VelocityMadeGood, navigating && route);
      if (wanted.Modifier == 4) return value(nav.TripAverageSpeed, trip);
      if (wanted.Modifier == 5) return value(nav.TripMaximumSpeed, trip);
      return tDataValue();
    default:
      // Not calculated here: the wanted item with nothing behind it.
      return value(0.0, false);
  }
}

void GetPositionValue(const tDeviceDataIdent& wanted, double& latitude, double& longitude, bool& valid,
                      bool* hasValue) {
  tDeviceDataIdent item = wanted;
  item.Data.DataType = 2;
  const tDataValue lat = GetDataValue(item, false);
  item.Data.DataType = 3;
  const tDataValue lon = GetDataValue(item, false);
  latitude = lat.Value;
  longitude = lon.Value;
  valid = lat.IsValid();
  if (hasValue != nullptr) *hasValue = lat.HasValue() && lon.HasValue();
}

bool FindDataSource(const tDataIdent& wanted, tDeviceDataIdent& out) {
  {
    tLockScope lock(EventGenerator().Lock);
    for (int32_t deviceClass = 1; deviceClass <= 3; ++deviceClass)
      if (EventGenerator().SourceEntry(deviceClass)->FindValue(wanted, out)) return true;
    if (EventGenerator().SourceTable.FindValue(wanted, out)) return true;
  }
  if (wanted.DataType != 33 && (wanted.Flags & (kDataAnySource | kDataFromFile)) != 0 &&
      IsCalculatedItem(wanted)) {
    out.Device = CalculatedSource();
    out.Data = wanted;
    out.Data.Flags &= static_cast<uint8_t>(~kDataFromFile);
    return true;
  }
  return false;
}

tDataSourceEntry FindDataSourceEntry(const tDeviceIdent& device) {
  switch (device.DeviceClass) {
    case 0: {
      tLockScope lock(EventGenerator().Lock);
      return EventGenerator().SourceTable.FindEntry(device);
    }
    case 1:
    case 2:
    case 3: {
      tLockScope lock(EventGenerator().Lock);
      return *EventGenerator().SourceEntry(device.DeviceClass);
    }
    case 4: {
      tVekt2kHost& node = GetVekt2kHost();
      tNmea2000HostScope lock;
      return node.FindSource(device);
    }
    default: return EmptyDataSourceEntry();
  }
}

tDataValue FindDataValue(const tDeviceDataIdent& wanted) {
  auto findIn = [&](tDataSourceTable& table) -> tDataValue {
    int32_t index = 0;
    if (table.FindIndex(wanted.Device, index) != tDataSourceTable::kFound) return EmptyDataValue();
    return table.At(index).Readings.Find(wanted.Data);
  };
  switch (wanted.Device.DeviceClass) {
    case 0: {
      tLockScope lock(EventGenerator().Lock);
      return findIn(EventGenerator().SourceTable);
    }
    case 1:
    case 2:
    case 3: {
      tLockScope lock(EventGenerator().Lock);
      return EventGenerator().SourceEntry(wanted.Device.DeviceClass)->Readings.Find(wanted.Data);
    }
    case 4: {
      tVekt2kHost& node = GetVekt2kHost();
      tNmea2000HostScope lock;
      if (!node.IsStarted()) return EmptyDataValue();
      return findIn(node.GetDataSourceTable());
    }
    default: return EmptyDataValue();
  }
}

bool SetDataValueCaption(const tDeviceDataIdent& wanted, const tString& caption) {
  auto setIn = [&](tDataValueList& readings) {
    tDataValue* stored = readings.FindStored(wanted.Data);
    if (stored == nullptr) return false;
    stored->SetCaption(caption);
    return true;
  };
  auto setInTable = [&](tDataSourceTable& table) {
    int32_t index = 0;
    return table.FindIndex(wanted.Device, index) == tDataSourceTable::kFound &&
           setIn(table.At(index).Readings);
  };
  switch (wanted.Device.DeviceClass) {
    case 0: {
      tLockScope lock(EventGenerator().Lock);
      return setInTable(EventGenerator().SourceTable);
    }
    case 1:
    case 2:
    case 3: {
      tLockScope lock(EventGenerator().Lock);
      return setIn(EventGenerator().SourceEntry(wanted.Device.DeviceClass)->Readings);
    }
    case 4: {
      tVekt2kHost& node = GetVekt2kHost();
      tNmea2000HostScope lock;
      return node.IsStarted() && setInTable(node.GetDataSourceTable());
    }
    default: return false;
  }
}

bool CollectDataIdents(const tDataIdent& wanted, tDataRowArray& rows, bool onlyValid, bool firstOnly) {
  bool any = false;
  // Adds the rows of one source (an entry or a table); true when the first
  // row found was all that was wanted.
  auto collectFrom = [&](const auto& source) {
    any |= source.CollectIdents(wanted, rows, onlyValid, firstOnly);
    return any && firstOnly;
  };
  {
    tLockScope lock(EventGenerator().Lock);
    if (collectFrom(*EventGenerator().SourceEntry(2)) || collectFrom(*EventGenerator().SourceEntry(1)))
      return true;
  }
  {
    tVekt2kHost& node = GetVekt2kHost();
    tNmea2000HostScope lock;
    if (node.IsStarted() && collectFrom(node.GetDataSourceTable())) return true;
  }
  {
    tLockScope lock(EventGenerator().Lock);
    if (collectFrom(*EventGenerator().SourceEntry(3))) return true;
  }
  for (const tCalculatedItem& item : CalculatedItems) {
    if (!IsItem(item, wanted)) continue;
    rows.Append(tDeviceDataIdent(CalculatedSource(), ItemIdent(item, wanted.Flags)));
    any = true;
    if (firstOnly) break;
  }
  return any;
}

void BuildDataSourceList(tDataRowArray& rows) {
  {
    tLockScope lock(EventGenerator().Lock);
    EventGenerator().SourceTable.CollectAllIdents(rows);
    if (ProductHasSonar() != 0) {
      EventGenerator().SourceEntry(2)->Readings.CollectSourceIdents(tDeviceIdent(2), rows);
      EventGenerator().SourceEntry(1)->Readings.CollectSourceIdents(tDeviceIdent(1), rows);
    }
    EventGenerator().SourceEntry(3)->Readings.CollectSourceIdents(tDeviceIdent(3), rows);
  }
  const tDeviceIdent anySource(6);
  for (const tCalculatedItem& item : CalculatedItems)
    rows.Append(tDeviceDataIdent(anySource, ItemIdent(item, 0)));
}
