/*
 * Moves two settings records per chart page instance between memory and data storage. A get
 * unpacks the stored bytes, bounds the values and hands them out, or falls back to defaults and
 * stores those; a put packs the record as it is given. The packed forms carry no field names or
 * tags, so each writer and its reader must list the same fields in the same order and widths. The
 * bounds are applied on the way out only, so stored bytes may hold values that a get would
 * replace.
 */
#include "plotter/MapSettings.h"

#include <cmath>
#include <cstring>

#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

bool ValidInstance(int32_t instance) { return instance >= 0 && instance < kChartViewInstances; }

// Serves the fields that are int32 in memory but 16 bits in the stream; the fallback comes back
// when the stream has run out.
int16_t ReadWord(tSerialize& stream, int16_t fallback) {
  int16_t value = fallback;
  stream.ReadInt16(value);
  return value;
}

// Zero, negative numbers, infinities and NaN all yield the fallback.
double BoundedRange(double range, double fallback) {
  return std::isfinite(range) && range > 0.0 ? range : fallback;
}

int32_t BoundedIndex(int32_t value, int32_t count, int32_t fallback) {
  return value >= 0 && value < count ? value : fallback;
}

// The stored record of an instance read through reader; false when it is
// missing or ends early.
template <class T, class tReader>
bool ReadStored(int32_t id, int32_t instance, T& record, tReader reader) {
  // The reader fills a copy, so a record that ends halfway leaves the caller's one unchanged
  // instead of half old and half new.
  tPackedOptions stored;
  if (tInterfaceDataStorage().ReadObject(id, instance, stored) != 0) return false;
  T read = record;
  reader(stored, read);
  if (stored.ReadPastEnd != 0) return false;
  record = read;
  return true;
}

// Gives 0 on success, otherwise the storage's own code. The commit is tried only after a
// successful write, so a failed commit can still leave the new bytes written.
template <class T, class tWriter>
int32_t Store(int32_t id, int32_t instance, const T& record, tWriter writer, bool commit) {
  tPackedOptions options;
  writer(options, record);
  tInterfaceDataStorage storage;
  const int32_t result = storage.WriteObject(id, instance, options);
  if (result != 0 || !commit) return result;
  return storage.CommitObject(id, instance);
}

}  // namespace

// The order here is the stored layout and differs from the struct: range is its first member but
// comes close to the end of the stream. Reordering or widening a field would make records already
// stored read back wrongly.
void WriteMapSettings(tSerialize& s, const tMapSettings& r) {
  s.WriteInt16(0).WriteBool(r.cursorActive).WritePoint(r.cursorPosition).WritePoint(r.movedPosition);
  s.WriteBool(r.cursorRecallable).WritePoint(r.viewCentre).WriteInt16(int16_t(r.mode));
  s.WriteBool(r.measureAnchorSet).WritePoint(r.measureAnchor).WriteInt16(r.routeSlot);
  s.WriteInt16(r.routePointIndex).WriteInt16(int16_t(r.returnGroup)).WriteInt16(int16_t(r.returnVariant));
  s.WriteInt16(0).WriteBool(r.savedCursorActive).WritePoint(r.savedCursorPosition);
  s.WritePoint(r.savedViewCentre).WriteDouble(r.range).WriteDouble(r.savedRange);
  s.WriteInt16(r.spare1).WriteInt16(r.spare2).WriteInt16(r.spare3);
}

void ReadMapSettings(tSerialize& s, tMapSettings& r) {
  ReadWord(s, 0);  // the leading word is written as 0 and means nothing
  s.ReadBool(r.cursorActive).ReadPoint(r.cursorPosition).ReadPoint(r.movedPosition);
  s.ReadBool(r.cursorRecallable).ReadPoint(r.viewCentre);
  // The current value is passed as the fallback, so a short stream leaves the field as it was,
  // like the direct reads around it.
  r.mode = ReadWord(s, int16_t(r.mode));
  s.ReadBool(r.measureAnchorSet)
      .ReadPoint(r.measureAnchor)
      .ReadInt16(r.routeSlot)
      .ReadInt16(r.routePointIndex);
  r.returnGroup = ReadWord(s, int16_t(r.returnGroup));
  r.returnVariant = ReadWord(s, int16_t(r.returnVariant));
  ReadWord(s, 0);  // reserved
  s.ReadBool(r.savedCursorActive).ReadPoint(r.savedCursorPosition).ReadPoint(r.savedViewCentre);
  s.ReadDouble(r.range).ReadDouble(r.savedRange);
  s.ReadInt16(r.spare1).ReadInt16(r.spare2).ReadInt16(r.spare3);
}

// The stream order is again not the struct's: flag14 and headingBar come before the extension and
// its two flags. The fields add up to 24 bytes.
void SerializeLayoutRecord(tSerialize& s, const tChartWindowOptions& r) {
  s.WriteInt16(int16_t(r.option0));
  s.WriteUInt8(r.rangeRings).WriteUInt8(r.autoRange).WriteUInt8(r.destinationView).WriteUInt8(r.flag14);
  s.WriteUInt8(r.headingBar).WriteUInt8(r.flag12).WriteUInt8(r.flag13);
  uint32_t pattern = 0;
  // The float travels as its raw bit pattern, so 1.0f is written as 0x3F800000 and no rounding or
  // conversion takes place.
  std::memcpy(&pattern, &r.cogExtension, sizeof pattern);
  s.WriteUInt32(pattern);
  s.WriteUInt8(r.flag16).WriteUInt8(r.flag17).WriteUInt8(r.flag18).WriteUInt8(r.cursorLabel);
  s.WriteUInt8(r.flag20).WriteInt16(int16_t(r.orientation)).WriteInt16(int16_t(r.option28));
  s.WriteInt16(int16_t(r.savedOrientation));
}

void ReadLayoutRecord(tSerialize& s, tChartWindowOptions& r) {
  r.option0 = ReadWord(s, int16_t(r.option0));
  s.ReadUInt8(r.rangeRings).ReadUInt8(r.autoRange).ReadUInt8(r.destinationView).ReadUInt8(r.flag14);
  s.ReadUInt8(r.headingBar).ReadUInt8(r.flag12).ReadUInt8(r.flag13);
  uint32_t pattern = 0;
  // Starting from the present pattern means that a stream ending before this field puts the old
  // extension back unchanged.
  std::memcpy(&pattern, &r.cogExtension, sizeof pattern);
  s.ReadUInt32(pattern);
  std::memcpy(&r.cogExtension, &pattern, sizeof pattern);
  s.ReadUInt8(r.flag16).ReadUInt8(r.flag17).ReadUInt8(r.flag18).ReadUInt8(r.cursorLabel).ReadUInt8(r.flag20);
  r.orientation = ReadWord(s, int16_t(r.orientation));
  r.option28 = ReadWord(s, int16_t(r.option28));
  r.savedOrientation = ReadWord(s, int16_t(r.savedOrientation));
}

// Repairs each field on its own, so one bad value does not discard the rest of the record.
void BoundMapSettings(tMapSettings& r) {
  r.range = BoundedRange(r.range, kDefaultChartRange);
  r.savedRange = BoundedRange(r.savedRange, kDefaultSavedChartRange);
  r.mode = BoundedIndex(r.mode, kChartPageModeCount, kChartModeNormal);
  // 99 is kept and 100 becomes -1. A stored -1 also fails the test and comes back as -1, so an
  // unset slot survives, and the result fits int16.
  r.routeSlot = int16_t(BoundedIndex(r.routeSlot, kChartRouteTableSize, -1));
  r.routePointIndex = int16_t(BoundedIndex(r.routePointIndex, kChartRouteTableSize, -1));
}

void BoundChartWindowOptions(tChartWindowOptions& r) {
  r.orientation = BoundedIndex(r.orientation, kChartOrientationCount, kNorthUp);
  r.savedOrientation = BoundedIndex(r.savedOrientation, kChartOrientationCount, kNorthUp);
  // The finite test is needed besides the comparison, because NaN < 0 is false and NaN would
  // otherwise be kept.
  if (!std::isfinite(r.cogExtension) || r.cogExtension < 0.0f) r.cogExtension = 0.0f;
}

// True for every valid instance, even when nothing was stored: the caller then gets defaults, and
// the result of storing them is ignored.
bool GetMapSettings(int32_t instance, tMapSettings& record) {
  if (!ValidInstance(instance)) return false;
  tMapSettings read;
  if (ReadStored(kMapSettingsId, instance, read, &ReadMapSettings)) {
    BoundMapSettings(read);
    record = read;
    return true;
  }
  record = tMapSettings();
  Store(kMapSettingsId, instance, record, &WriteMapSettings, false);
  return true;
}

// Stores without bounding, so a range of 0 is written as given and turns into the default at the
// next get.
bool PutMapSettings(int32_t instance, const tMapSettings& record) {
  if (!ValidInstance(instance)) return false;
  return Store(kMapSettingsId, instance, record, &WriteMapSettings, false) == 0;
}

bool GetChartWindowOptions(int32_t instance, tChartWindowOptions& record) {
  if (!ValidInstance(instance)) return false;
  tChartWindowOptions read;
  if (ReadStored(kChartWindowOptionsId, instance, read, &ReadLayoutRecord)) {
    // Only the two orientations and the extension are bounded; the flags, option0 and option28 are
    // handed out as stored.
    BoundChartWindowOptions(read);
    record = read;
    return true;
  }
  record = tChartWindowOptions();
  Store(kChartWindowOptionsId, instance, record, &SerializeLayoutRecord, true);
  return true;
}

// False may mean that the write or the commit failed, so after a false the storage may already
// hold the new options uncommitted.
bool PutChartWindowOptions(int32_t instance, const tChartWindowOptions& record) {
  if (!ValidInstance(instance)) return false;
  return Store(kChartWindowOptionsId, instance, record, &SerializeLayoutRecord, true) == 0;
}
