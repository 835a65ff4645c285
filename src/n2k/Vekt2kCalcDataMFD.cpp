// The display's calculated data: the unit's own GPS fix, navigation, trip
// and sensor values published as data values of its source, the automatic
// position source and the local date and time.

#include <cmath>

#include "events/PackageEventGenerator.h"
#include "format/DataLookup.h"
#include "gps/NMEAInput.h"
#include "kernel/Serialize.h"
#include "kernel/UnitFactors.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kCalcData.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/values/DataSourceTable.h"

namespace {

constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kLocalOffsetRecord = 22;

// Items copied from the unit's own sources every periodic update.
struct tOwnItem {
  int32_t DataType;
  uint8_t Modifier;
};
constexpr tOwnItem kOwnItems[] = {{33, 0}, {30, 1}, {31, 0}, {29, 0}};

// The navigation and trip values of the event generator, by data item.
constexpr tOwnItem kNavigationItems[] = {{6, 0},  {30, 3}, {8, 0},  {9, 0}, {11, 0},
                                         {12, 0}, {14, 0}, {19, 0}, {13, 0}};
constexpr tOwnItem kTripItems[] = {{20, 0}, {30, 4}, {21, 0}, {30, 5}, {22, 0}};

// Seconds to add to UTC. Stays 0 when the record cannot be read or is too short to hold the
// number.
int32_t LocalOffset() {
  tPackedOptions stored;
  int32_t id = kLocalOffsetRecord;
  int32_t offset = 0;
  if (tInterfaceDataStorage().ReadObject(id, 0, stored) == 0) stored.ReadInt32(offset);
  return stored.ReadPastEnd ? 0 : offset;
}

}  // namespace

// Stores the unit's sensor items first, then picks the position source, then reads the temperature
// back, so a temperature stored in this pass can already be the one selected.
void tVekt2kCalcDataMFD::PeriodicUpdate() {
  tPackageEventGenerator generator;
  for (const tOwnItem& item : kOwnItems) {
    double value = 0.0;
    if (generator.GetOwnValue(item.DataType, item.Modifier, value))
      StoreOwnValue(item.DataType, item.Modifier, 0, 0, value);
    else
      StoreOwnInvalid(item.DataType, item.Modifier, 0, 0);
  }
  // The automatic position source: the device with the smallest estimated
  // position error, the unit itself when none offers a positive one.
  LockNmea2000Host();
  // The lock is held for the whole walk because the entry and reading references point into the
  // table, which other calls change.
  tDataSourceTable& table = node_->DataSources();
  // Negative stands for "nothing found yet".
  double best = -1.0;
  tDeviceName bestName;
  tDataIdent error;
  error.DataType = 4;
  for (int32_t i = 0; i < table.Count(); ++i) {
    const tDataSourceEntry& entry = table.At(i);
    for (int32_t k = 0; k < entry.Readings.Count(); ++k) {
      const tDataValue& reading = entry.Readings.At(k);
      if (reading.Ident.DataType != error.DataType || !reading.IsValid()) continue;
      // The first valid reading is taken because best starts negative; after that only a smaller
      // one replaces it. Errors of 0.004 and then 0.002 select the second device, and equal errors
      // keep the earlier one.
      if (reading.Value < best || best < 0.0) {
        best = reading.Value;
        bestName = entry.Device.Name;
      }
    }
  }
  // With no valid error reading best is still -1, and the unit's own name is used.
  const tVekt2kName chosen =
      best > 0.0 ? tVekt2kName{bestName.Low, bestName.High} : tVekt2kName::Of(node_->GetOwnName(0));
  node_->GetSourceSelection()->SetAutomaticSource(kPositionSelection, chosen);
  UnlockNmea2000Host();

  double temperature = 0.0;
  // Comes from the selected source, which may be another device; the validity is handed on with
  // the number.
  const bool valid = GetValue(31, 0, 0, 0, temperature);
  generator.SetNetworkTemperature(static_cast<float>(temperature), valid);
}

void tVekt2kCalcDataMFD::PublishGpsFix(const tNMEAFixAssembly& assembly) {
  const tGPSFix& fix = assembly.Fix;
  if (fix.Valid == 0) {
    // Item 4 is stored by PublishValue4 but made invalid here as well. Otherwise an old error
    // estimate would keep the unit in the running in PeriodicUpdate, which skips invalid readings.
    for (int32_t type : {2, 3, 5, 30, 4, 117, 116, 129, 139, 25}) StoreOwnInvalid(type, 0, 0, 0);
    return;
  }
  StoreOwnValue(2, 0, 0, 0, fix.Latitude);
  StoreOwnValue(3, 0, 0, 0, fix.Longitude);
  StoreOwnValue(30, 0, 0, 0, fix.SpeedOverGround);
  StoreOwnValue(5, 0, 0, 0, fix.CourseOverGround);
  StoreOwnValue(117, 0, 0, 0, assembly.Dops.PositionDilution);
  StoreOwnValue(116, 0, 0, 0, assembly.Dops.HorizontalDilution);
  StoreOwnValue(129, 0, 0, 0, assembly.Dops.VerticalDilution);
  const tDateTime& time = assembly.FixTime;
  // Seconds since midnight UTC: 13:05:30 gives 30 + 300 + 46800 = 47130. PublishTimeAndTrip reads
  // this item and the date in the next line back to derive local time.
  StoreOwnValue(25, 0, 0, 0, time.Second + 60.0 * time.Minute + 3600.0 * time.Hour);
  // Rounded down to whole days, since the time of day is stored separately.
  StoreOwnValue(139, 0, 0, 0, std::floor(time.ToSeconds() / double(kSecondsPerDay)));
  // Without a valid altitude the item is left as it was.
  if (fix.AltitudeValid == 1) StoreOwnValue(0, 0, 0, 0, fix.Altitude);
}

// Item 4 is kept in nautical miles; it is the error PeriodicUpdate compares between devices.
void tVekt2kCalcDataMFD::PublishValue4(double feet) {
  StoreOwnValue(4, 0, 0, 0, feet * kNauticalMilesPerFoot);
}

// Writes the same items as PublishGpsFix for position, course, speed and altitude, so whichever
// ran last determines what is stored.
void tVekt2kCalcDataMFD::PublishNavigationValues(double latitude, double longitude, double course,
                                                 uint8_t altitudeValid, double altitude, double speed) {
  StoreOwnValue(30, 0, 0, 0, speed);
  StoreOwnValue(5, 0, 0, 0, course);
  StoreOwnValue(2, 0, 0, 0, latitude);
  StoreOwnValue(3, 0, 0, 0, longitude);
  if (altitudeValid == 1) StoreOwnValue(0, 0, 0, 0, altitude);
}

void tVekt2kCalcDataMFD::WithdrawNavigationValues() {
  // Removes the items instead of marking them invalid. Altitude is included even if it was never
  // stored, since removing a missing item does nothing.
  for (int32_t type : {30, 5, 2, 3, 0}) RemoveOwnValue(type, 0, 0);
}

void tVekt2kCalcDataMFD::LocalDateAndTime(double days, double seconds, int32_t offset, double& localDays,
                                          double& localSeconds) {
  localDays = days;
  // With offset -18000, 3600 s becomes -14400, which is 72000 on the day before. With offset 7200,
  // 79200 s becomes 86400, which is 0 on the next day. Only one day is carried, so the offset must
  // be shorter than a day either way.
  localSeconds = offset + seconds;
  // A local time of exactly midnight belongs to the next day.
  if (localSeconds < 0) {
    localDays -= 1;
    localSeconds += kSecondsPerDay;
  } else if (localSeconds >= kSecondsPerDay) {
    localDays += 1;
    localSeconds -= kSecondsPerDay;
  }
}

void tVekt2kCalcDataMFD::PublishTimeAndTrip() {
  const int32_t offset = LocalOffset();
  LockNmea2000Host();
  tDataSourceTable& table = node_->DataSources();
  tDeviceIdent own(kVekt2kDeviceClass);
  const tVekt2kName name = tVekt2kName::Of(node_->GetOwnName(0));
  own.Name = tDeviceName{name.Low, name.High};
  const tDataSourceEntry& entry = table.FindEntry(own);
  tDataIdent wanted;
  wanted.DataType = 139;
  // Copied by value, so both readings stay usable after the lock is released.
  const tDataValue days = entry.Readings.Get(wanted);
  wanted.DataType = 25;
  const tDataValue seconds = entry.Readings.Get(wanted);
  UnlockNmea2000Host();
  // The type is compared as well as the validity, so that a reading of some other item is not
  // taken for the date or time.
  if (days.Ident.DataType == 139 && days.IsValid() && seconds.Ident.DataType == 25 && seconds.IsValid()) {
    double localDays = 0.0;
    double localSeconds = 0.0;
    LocalDateAndTime(days.Value, seconds.Value, offset, localDays, localSeconds);
    // The local date goes out under two items, 23 and 96, and the local time likewise under 24 and
    // 97.
    StoreOwnValue(23, 0, 0, 0, localDays);
    StoreOwnValue(96, 0, 0, 0, localDays);
    StoreOwnValue(24, 0, 0, 0, localSeconds);
    StoreOwnValue(97, 0, 0, 0, localSeconds);
  }
  // The event generator's values carry their own validity: the navigation
  // ones are valid only while a route or goto is followed.
  auto publish = [this](const tOwnItem& item) {
    tDataIdent ident;
    ident.DataType = item.DataType;
    ident.Modifier = item.Modifier;
    const tDataValue value = MakeDataValue(ident);
    if (value.IsValid())
      StoreOwnValue(item.DataType, item.Modifier, 0, 0, value.Value);
    else
      StoreOwnInvalid(item.DataType, item.Modifier, 0, 0);
  };
  for (const tOwnItem& item : kNavigationItems) publish(item);
  for (const tOwnItem& item : kTripItems) publish(item);
}
