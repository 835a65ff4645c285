/*
 * Moves the two per-kind records between memory and data storage. A read starts from defaults,
 * unpacks whatever the slot holds over them and, if that was missing or short, writes the
 * completed record back. A write packs the record into a stream and hands it to the storage. The
 * Pack and Unpack pairs fix the stored layout, so the two halves of a pair must change together.
 * Option numbers reach their fields through one helper, which both Get and Set use.
 */
#include "sonarpages/SonarPageOptions.h"

#include <algorithm>

#include "device/ModelTable.h"
#include "events/EventListeners.h"
#include "kernel/Serialize.h"
#include "sonar/SonarTables.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

// With eleven options this is 0x7FF, bits 0 to 10.
constexpr uint16_t kStoredOptionBits = (1u << tSonarPageOptions::kOptionCount) - 1;
constexpr int32_t kSonarDefaultFirstValue = 3;
// The rows of a full-height view; a half-height one keeps inside them.
constexpr int32_t kDefaultOnOptions[] = {2, 7};

// The field of option n in either constness; null outside 0..10.
template <class tRecord>
auto* OptionField(tRecord& record, int32_t n) {
  using tField = decltype(&record.FullRangeOnly);
  // Only options 0 to 7 lie in the array. Options 8 to 10 are separate fields declared in another
  // order, so each needs its own case and cannot be reached by indexing onward.
  if (n >= 0 && n < 8) return &record.Options[n];
  switch (n) {
    case tSonarPageOptions::kFullRangeOnly: return &record.FullRangeOnly;
    case tSonarPageOptions::kAmplitudeStrip: return &record.AmplitudeStrip;
    case tSonarPageOptions::kTemperatureGraph: return &record.TemperatureGraph;
    // The cast gives this return the same pointer type as the others, which the deduced return
    // type requires.
    default: return tField(nullptr);
  }
}

// Stores the record's stored form in the slot; the results are not acted
// on: a refused write leaves the defaults in use for this run.
template <class T, class tPacker>
void Store(int32_t object, int32_t slot, const T& record, tPacker pack, bool commit) {
  tPackedOptions stream;
  pack(stream, record);
  tInterfaceDataStorage storage;
  int32_t id = object;
  if (storage.WriteObject(id, slot, stream) != 0 || !commit) return;
  // Set afresh, so that the commit names the same object whatever the write left in id. A refused
  // write is never committed.
  id = object;
  storage.CommitObject(id, slot);
}

// Reads the slot's object over the record; false when it was missing or
// ended before the record did.
template <class T, class tUnpacker>
bool Load(int32_t object, int32_t slot, T& record, tUnpacker unpack) {
  tPackedOptions stream;
  int32_t id = object;
  if (tInterfaceDataStorage().ReadObject(id, slot, stream) != 0) return false;
  unpack(stream, record);
  // Fields read before the stream ran out stay in the record even when this is false, so the
  // callers save a mix of stored values and defaults.
  return stream.ReadPastEnd == 0;
}

}  // namespace

bool tSonarPageOptions::Get(int32_t n) const {
  const bool* field = OptionField(*this, n);
  return field != nullptr && *field;
}

void tSonarPageOptions::Set(int32_t n, bool on) {
  if (bool* field = OptionField(*this, n)) *field = on;
}

// With a sonar the result packs as first value 3 and option bits 0x84, which is bit 2 plus bit 7.
tSonarPageOptions DefaultSonarPageOptions(bool productHasSonar) {
  tSonarPageOptions record;
  if (!productHasSonar) return record;
  record.FirstValue = kSonarDefaultFirstValue;
  for (int32_t n : kDefaultOnOptions) record.Set(n, true);
  return record;
}

// The widths add up to 2 + 1 + 2 + 4 + 3 x 2 = 15 bytes, the size the header gives for object 14.
// PendingScroll is left out.
tSerialize& PackSonarViewSettings(tSerialize& stream, const tSonarViewSettings& record) {
  stream.WriteInt16(record.ZoomLevel).WriteBool(record.CursorMode).WriteInt16(record.CursorRow);
  stream.WriteInt32(record.CursorColumn);
  for (int16_t offset : record.ZoomOffsets) stream.WriteInt16(offset);
  return stream;
}

tSerialize& UnpackSonarViewSettings(tSerialize& stream, tSonarViewSettings& record) {
  // Starts from the present value, so a stream that ends early leaves the mode alone. Any byte
  // other than 0 reads as on.
  uint8_t cursor = record.CursorMode ? 1 : 0;
  stream.ReadInt16(record.ZoomLevel).ReadUInt8(cursor).ReadInt16(record.CursorRow);
  record.CursorMode = cursor != 0;
  stream.ReadInt32(record.CursorColumn);
  for (int16_t& offset : record.ZoomOffsets) stream.ReadInt16(offset);
  return stream;
}

tSerialize& PackSonarPageOptions(tSerialize& stream, const tSonarPageOptions& record) {
  uint16_t bits = 0;
  for (int32_t n = 0; n < tSonarPageOptions::kOptionCount; ++n)
    if (record.Get(n)) bits = uint16_t(bits | (1u << n));
  // Only the low 16 bits of FirstValue are kept.
  return stream.WriteInt16(int16_t(record.FirstValue)).WriteUInt16(bits);
}

tSerialize& UnpackSonarPageOptions(tSerialize& stream, tSonarPageOptions& record) {
  int16_t first = int16_t(record.FirstValue);
  stream.ReadInt16(first);
  record.FirstValue = first;
  uint16_t bits = 0;
  // A stored 0 and an absent value both leave bits at 0; the read position tells them apart.
  // Without this test a short object would switch off the defaults.
  const int32_t before = stream.ReadPos;
  stream.ReadUInt16(bits);
  if (stream.ReadPos == before) return stream;  // nothing there: the options stay
  bits &= kStoredOptionBits;
  for (int32_t n = 0; n < tSonarPageOptions::kOptionCount; ++n) record.Set(n, (bits >> n) & 1u);
  return stream;
}

void BoundSonarViewSettings(tSonarViewSettings& record) {
  record.ZoomLevel = int16_t(std::clamp<int32_t>(record.ZoomLevel, 0, kSonarZoomLevels - 1));
  for (int32_t level = 0; level < kSonarZoomLevels; ++level) {
    // The last first row that still leaves a full view: 0 at level 0, 471 at level 1 and 1413 at
    // level 2. A stored offset of 2000 at level 2 therefore becomes 1413.
    const int32_t last = (kSonarRangeRows << level) - kSonarRangeRows;
    record.ZoomOffsets[level] = int16_t(std::clamp<int32_t>(record.ZoomOffsets[level], 0, last));
  }
  record.CursorRow = std::max<int16_t>(record.CursorRow, 0);
  record.CursorColumn = std::max(record.CursorColumn, 0);
}

void ReadSonarViewSettings(int32_t slot, tSonarViewSettings& record) {
  // The reset comes first because unpacking leaves unread fields untouched. It also clears
  // PendingScroll on each read.
  record = tSonarViewSettings();
  const bool whole = Load(kSonarViewSettingsObject, slot, record, UnpackSonarViewSettings);
  // Stored bytes are outside input: a level or offset out of range would
  // index past the page's tables.
  BoundSonarViewSettings(record);
  // A complete object with values out of range is corrected in the record only, not in storage.
  if (whole) return;
  Store(kSonarViewSettingsObject, slot, record, PackSonarViewSettings, false);
}

void ReadSonarPageOptions(int32_t slot, tSonarPageOptions& record) {
  record = DefaultSonarPageOptions(ProductHasSonar() != 0);
  if (Load(kSonarPageOptionsObject, slot, record, UnpackSonarPageOptions)) return;
  Store(kSonarPageOptionsObject, slot, record, PackSonarPageOptions, true);
}

void WriteSonarViewSettings(int32_t slot, const tSonarViewSettings& record) {
  Store(kSonarViewSettingsObject, slot, record, PackSonarViewSettings, false);
}

void WriteSonarPageOptions(int32_t slot, const tSonarPageOptions& record) {
  Store(kSonarPageOptionsObject, slot, record, PackSonarPageOptions, true);
  // Sent after the write, so a page that rereads the options on hearing it finds the stored ones.
  // Store reports nothing back, so the event does not depend on its success.
  tEventListeners::NotifyEvent(kSonarPageOptionsChangedEvent);
}
