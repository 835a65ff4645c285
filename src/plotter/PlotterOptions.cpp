/*
 * Moves the plotter's settings between plain structs and the settings store. Records 31 and 32
 * share one path: a field reader and a field writer are handed to the store's helpers, which
 * decide when each runs. The stream carries no field names, so reader and writer must list the
 * fields in the same order. Record 30 bypasses the store and lives in a single process-wide copy
 * behind a mutex, shared by all view slots.
 */
#include "plotter/PlotterOptions.h"

#include <algorithm>
#include <mutex>

#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/SettingsIds.h"

namespace {

// Wraps the array in a type that can be passed by reference through the store's templates like any
// other record.
struct tFlags31 {
  uint8_t flags[kOptions31Size];
};

void ReadFlags(tSerialize& stream, tFlags31& record) { ReadOptions31Fields(stream, record.flags); }
void WriteFlags(tSerialize& stream, const tFlags31& record) { WriteOptions31Fields(stream, record.flags); }

// Reads the record of a slot over the defaults the caller filled; a record
// written back goes to the store file at once.
template <class T, class tReader, class tWriter>
void ReadRecord(int32_t id, int16_t slot, T& record, tReader read, tWriter write) {
  if (ReadSettingsWithDefaults(id, slot, record, read, write)) tInterfaceDataStorage().CommitObject(id, slot);
}

// One field of a record; false, leaving the field and every later one as
// it is, when the record ends before it. (A field cut short must not let
// the next, smaller one read its bytes.)
template <class T>
bool ReadField(tSerialize& stream, T& field, tSerialize& (tSerialize::*read)(T&)) {
  // An unmoved read position is the sign that the stream had nothing left for this field. The read
  // goes into a copy, so a failed one cannot disturb the default.
  const int32_t at = stream.ReadPos;
  T value = field;
  (stream.*read)(value);
  if (stream.ReadPos == at) return false;
  field = value;
  return true;
}

// Record 30's least copy.
struct tCopies {
  std::mutex Lock;
  tChartWindowOptions30 Options30;
  int32_t Writes30 = 0;
};

tCopies& Copies() {
  // Initialisation of a local static is thread-safe, so two tasks arriving first still share one
  // object. As it is never destroyed, no task can find the mutex gone during shutdown.
  static tCopies* copies = new tCopies;  // lives to the end of the process
  return *copies;
}

}  // namespace

void ReadOptions31Fields(tSerialize& stream, uint8_t (&flags)[kOptions31Size]) {
  for (uint8_t& flag : flags) {
    bool value = flag != 0;
    if (!ReadField(stream, value, &tSerialize::ReadBool)) return;
    flag = value ? 1 : 0;
  }
}

void WriteOptions31Fields(tSerialize& stream, const uint8_t (&flags)[kOptions31Size]) {
  for (uint8_t flag : flags) stream.WriteBool(flag != 0);
}

void ReadOptions32Fields(tSerialize& s, tPlotterOptions32& o) {
  // The && chain stops at the first field that fails, which leaves that field and all later ones
  // at their defaults.
  ReadField(s, o.chartOption1, &tSerialize::ReadInt16) &&
      ReadField(s, o.chartOption2, &tSerialize::ReadBool) &&
      ReadField(s, o.chartOption3, &tSerialize::ReadInt16) &&
      ReadField(s, o.chartOption4, &tSerialize::ReadBool) &&
      ReadField(s, o.chartOption5, &tSerialize::ReadBool) &&
      ReadField(s, o.chartOption6, &tSerialize::ReadInt16) &&
      ReadField(s, o.chartOption7, &tSerialize::ReadBool) &&
      ReadField(s, o.chartOption8, &tSerialize::ReadBool) &&
      ReadField(s, o.chartOption9, &tSerialize::ReadBool);
}

void WriteOptions32Fields(tSerialize& s, const tPlotterOptions32& o) {
  // Must match ReadOptions32Fields call for call. The struct declares options 8 and 9 before 6 and
  // 7, so following the declaration order here would mix up the fields.
  s.WriteInt16(o.chartOption1).WriteBool(o.chartOption2).WriteInt16(o.chartOption3).WriteBool(o.chartOption4);
  s.WriteBool(o.chartOption5).WriteInt16(o.chartOption6).WriteBool(o.chartOption7).WriteBool(o.chartOption8);
  s.WriteBool(o.chartOption9);
}

void ReadPlotterOptions31(int16_t slot, uint8_t (&flags)[kOptions31Size]) {
  tFlags31 record;
  // The defaults go in first because a short record replaces only its leading flags: with four
  // stored, indices 4 to 8 stay 1, 0, 1, 1, 0.
  std::copy(std::begin(kOptions31Defaults), std::end(kOptions31Defaults), record.flags);
  ReadRecord(kPlotterOptions31Id, slot, record, &ReadFlags, &WriteFlags);
  std::copy(std::begin(record.flags), std::end(record.flags), flags);
}

int32_t WritePlotterOptions31(int16_t slot, const uint8_t (&flags)[kOptions31Size]) {
  tFlags31 record;
  std::copy(std::begin(flags), std::end(flags), record.flags);
  return SaveSettings(kPlotterOptions31Id, slot, record, &WriteFlags, true);
}

void ReadPlotterOptions32(int16_t slot, tPlotterOptions32& options) {
  options = tPlotterOptions32();
  ReadRecord(kPlotterOptions32Id, slot, options, &ReadOptions32Fields, &WriteOptions32Fields);
}

int32_t WritePlotterOptions32(int16_t slot, const tPlotterOptions32& options) {
  return SaveSettings(kPlotterOptions32Id, slot, options, &WriteOptions32Fields, true);
}

void ReadChartWindowOptions30(int16_t, tChartWindowOptions30& record) {
  // Held across the whole copy, so a reader never gets bytes from two different writes.
  std::lock_guard<std::mutex> lock(Copies().Lock);
  record = Copies().Options30;
}

void WriteChartWindowOptions30(int16_t, const tChartWindowOptions30& record) {
  std::lock_guard<std::mutex> lock(Copies().Lock);
  Copies().Options30 = record;
  ++Copies().Writes30;
}

int32_t PlotterOptionsWrites(int32_t record) {
  // Records 31 and 32 are not counted and answer 0.
  if (record != 30) return 0;
  std::lock_guard<std::mutex> lock(Copies().Lock);
  return Copies().Writes30;
}
