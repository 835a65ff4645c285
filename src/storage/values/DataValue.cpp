/*
 * Holds the readings of one source in an array whose first count_ places are in use, in the order
 * they were added. Lookups and updates share IndexOf, so the first match wins. Add, Update and the
 * stamping lookups renew a reading's time stamp, and Age removes those not renewed in time.
 * Growth, removal and ageing move readings, so pointers and references to them don't outlast such
 * a call.
 */
#include "storage/values/DataValue.h"

#include <utility>

#include "kernel/Time.h"
#include "storage/values/DataRowArray.h"

tDataValue::tDataValue(const tDataIdent& ident, bool valid, double value) : Ident(ident), Value(value) {
  // The identity may come in with its valid bit set; making it invalid would then set lastValue_,
  // which the next line undoes.
  SetValid(valid);
  lastValue_ = false;  // a new reading was given no value before this one
}

void tDataValue::SetCaption(const tString& text) {
  Caption = text;
  Ident.Flags |= kDataOwnCaption;
}

const tDataValue& EmptyDataValue() {
  static const tDataValue empty;
  return empty;
}

bool tDataValueList::IndexOf(const tDataIdent& wanted, int32_t& index) const {
  for (int32_t i = 0; i < count_; ++i) {
    if (wanted.Matches(readings_[i].Ident)) {
      index = i;
      return true;
    }
  }
  return false;
}

const tDataValue& tDataValueList::Get(const tDataIdent& wanted) const {
  int32_t index = 0;
  return IndexOf(wanted, index) ? readings_[index] : EmptyDataValue();
}

tDataValue* tDataValueList::FindStored(const tDataIdent& wanted) {
  int32_t index = 0;
  if (!IndexOf(wanted, index)) return nullptr;
  // Looking a reading up renews it, so an item that is asked for regularly does not age; Get
  // leaves the stamp alone.
  readings_[index].TimeStamp = GetMilliseconds();
  return &readings_[index];
}

const tDataValue& tDataValueList::Find(const tDataIdent& wanted) {
  const tDataValue* found = FindStored(wanted);
  return found != nullptr ? *found : EmptyDataValue();
}

bool tDataValueList::Add(const tDataValue& value) {
  // Nothing to store counts as success, since false means that memory ran out.
  if (value.Ident.DataType == kNoDataType) return true;
  if (!MakeRoomForOne(readings_, count_, capacity_)) return false;
  readings_[count_] = value;
  readings_[count_].TimeStamp = GetMilliseconds();
  ++count_;
  return true;
}

void tDataValueList::Update(const tDataValue& value) {
  int32_t index = 0;
  if (IndexOf(value.Ident, index)) {
    tDataValue& held = readings_[index];
    held.TimeStamp = GetMilliseconds();
    // After a valid 5.2, an invalid update leaves Value at 5.2, with IsValid() false and
    // HasValue() true.
    if (value.IsValid()) held.Value = value.Value;
    held.Ident.Instance = value.Ident.Instance;
    held.Ident.Modifier = value.Ident.Modifier;
    held.SetValid(value.IsValid());
    return;
  }
  if (value.IsValid()) Add(value);
}

void tDataValueList::RemoveAt(int32_t index) {
  if (index < 0 || index >= count_) return;
  for (int32_t i = index; i + 1 < count_; ++i) readings_[i] = std::move(readings_[i + 1]);
  --count_;
  readings_[count_] = tDataValue();  // let go of the caption
}

void tDataValueList::Age() {
  const uint32_t now = GetMilliseconds();
  int32_t kept = 0;
  for (int32_t i = 0; i < count_; ++i) {
    tDataValue& reading = readings_[i];
    const bool stale = (reading.Ident.Flags & kDataNeverAged) == 0 && now - reading.TimeStamp > kAgeLimitMs;
    if (stale) continue;
    // Survivors close up in order: if the second of three is stale, the third moves to place 1 and
    // place 2 is reset below.
    if (kept != i) readings_[kept] = std::move(reading);
    ++kept;
  }
  for (int32_t i = kept; i < count_; ++i) readings_[i] = tDataValue();
  count_ = kept;
}

void tDataValueList::CollectSourceIdents(const tDeviceIdent& device, tDataRowArray& rows) const {
  for (int32_t i = 0; i < count_; ++i) rows.Append(tDeviceDataIdent(device, readings_[i].Ident));
}
