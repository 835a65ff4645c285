/*
 * Keeps a list of data sources, finds them by NAME and answers which source can supply a wanted
 * item. Item searches pass through the entries in table order and leave the matching to each
 * entry's own readings. Lookups by NAME go through FindIndex, which remembers the last place
 * found; removal shifts later entries down and therefore has to drop that memory. Age first thins
 * out the readings of each source, then removes network sources that have stayed silent.
 */
#include "storage/values/DataSourceTable.h"

#include "kernel/Time.h"
#include "storage/values/DataRowArray.h"

const tDataSourceEntry& EmptyDataSourceEntry() {
  static const tDataSourceEntry empty;
  return empty;
}

bool tDataSourceEntry::FindValue(const tDataIdent& wanted, tDeviceDataIdent& out) const {
  // An out that already names a device type is left alone unless a flag asks for a search: a class
  // 4 identity has type 14 and is refused, a class 0 identity has type 0 and is searched.
  if ((wanted.Flags & (kDataAnySource | kDataFromFile)) == 0 && out.Device.DeviceType != 0) return false;
  if (wanted.DataType == 33) {
    // The answer is given through out.Device although the result is false, so a caller interested
    // in this type must look at out as well.
    out.Device = tDeviceIdent(1);
    return false;
  }
  for (int32_t i = 0; i < Readings.Count(); ++i) {
    const tDataValue& reading = Readings.At(i);
    if (!wanted.Matches(reading.Ident) || !reading.IsValid()) continue;
    out.Data = reading.Ident;
    out.Data.Flags &= static_cast<uint8_t>(~kDataFromFile);
    out.Device = Device;
    return true;
  }
  return false;
}

bool tDataSourceEntry::CollectIdents(const tDataIdent& wanted, tDataRowArray& rows, bool onlyValid,
                                     bool firstOnly) const {
  bool any = false;
  for (int32_t i = 0; i < Readings.Count(); ++i) {
    const tDataValue& reading = Readings.At(i);
    if (!wanted.Matches(reading.Ident) || (onlyValid && !reading.IsValid())) continue;
    rows.Append(tDeviceDataIdent(Device, reading.Ident));
    any = true;
    if (firstOnly) break;
  }
  return any;
}

bool tDataSourceEntry::CollectValidIdents(tDataRowArray& rows, bool onlyValid) const {
  bool any = false;
  for (int32_t i = 0; i < Readings.Count(); ++i) {
    const tDataValue& reading = Readings.At(i);
    if (onlyValid && !reading.IsValid()) continue;
    rows.Append(tDeviceDataIdent(Device, reading.Ident));
    any = true;
  }
  return any;
}

void tDataSourceTable::ForgetLastFound() {
  // The all-ones NAME can't produce a cache hit, because FindIndex turns such a NAME away before
  // it looks at the cache.
  LastFound = tDeviceIdent();
  LastFoundIndex = 255;
}

int32_t tDataSourceTable::FindIndex(const tDeviceIdent& device, int32_t& index) {
  if (device.Name.IsNone() || Active == 0) {
    index = 255;
    return kNoDevice;
  }
  // The cache is trusted only while it still names that entry; the index
  // byte cannot hold places from 255 on, which are never cached.
  if (device.Name == LastFound.Name && LastFoundIndex < count_ &&
      entries_[LastFoundIndex].Device.Name == device.Name) {
    index = LastFoundIndex;
    return kFound;
  }
  for (int32_t i = 0; i < count_; ++i) {
    if (entries_[i].Device.Name != device.Name) continue;
    if (i < 255) {
      LastFound = device;
      LastFoundIndex = static_cast<uint8_t>(i);
    }
    index = i;
    return kFound;
  }
  // index keeps the caller's value here, so it may be used only after kFound.
  return kNotFound;
}

const tDataSourceEntry& tDataSourceTable::FindEntry(const tDeviceIdent& device) {
  int32_t index = 0;
  return FindIndex(device, index) == kFound ? entries_[index] : EmptyDataSourceEntry();
}

int32_t tDataSourceTable::RemoveEntry(const tDeviceIdent& device) {
  int32_t index = 0;
  const int32_t result = FindIndex(device, index);
  if (result == kFound) RemoveAt(index);
  return result;
}

void tDataSourceTable::RemoveAt(int32_t index) {
  ForgetLastFound();
  if (index < 0 || index >= count_) return;
  for (int32_t i = index; i + 1 < count_; ++i) entries_[i] = entries_[i + 1];
  --count_;
  entries_[count_] = tDataSourceEntry();
}

bool tDataSourceTable::UpdateEntry(const tDataSourceEntry& entry) {
  // Growing moves the entries to a new array, so references obtained earlier from At or FindEntry
  // must not be used after this call.
  if (!MakeRoomForOne(entries_, count_, capacity_)) return false;
  entries_[count_] = entry;
  entries_[count_].LastUpdate = GetMilliseconds();
  ++count_;
  return true;
}

void tDataSourceTable::Age() {
  int32_t i = 0;
  while (i < count_) {
    tDataSourceEntry& entry = entries_[i];
    entry.Readings.Age();
    if (entry.Device.DeviceClass == 4) {
      const uint32_t now = GetMilliseconds();
      const uint32_t limit = entry.State == 8 ? kSilenceMsInState8 : kSilenceMs;
      // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFF00 to
      // 0x00000100 is 512 ms.
      if (now - entry.LastUpdate > limit) {
        // A silent source in state 4 goes to state 3 with LastUpdate unchanged, so the next pass
        // removes it unless it has been refreshed or its state changed meanwhile. In other states
        // the silence period simply starts again.
        if (entry.State == 3) {
          RemoveAt(i);
          continue;  // the next entry has moved into this place
        }
        if (entry.State == 4)
          entry.State = 3;
        else
          entry.LastUpdate = now;
      }
    }
    ++i;
  }
}

bool tDataSourceTable::FindValue(const tDataIdent& wanted, tDeviceDataIdent& out) const {
  for (int32_t i = 0; i < count_; ++i)
    if (entries_[i].FindValue(wanted, out)) return true;
  return false;
}

bool tDataSourceTable::CollectIdents(const tDataIdent& wanted, tDataRowArray& rows, bool onlyValid,
                                     bool firstOnly) const {
  bool any = false;
  for (int32_t i = 0; i < count_; ++i) {
    if (entries_[i].CollectIdents(wanted, rows, onlyValid, firstOnly)) {
      any = true;
      if (firstOnly) break;
    }
  }
  return any;
}

void tDataSourceTable::CollectAllIdents(tDataRowArray& rows) const {
  for (int32_t i = 0; i < count_; ++i) entries_[i].Readings.CollectSourceIdents(entries_[i].Device, rows);
}
