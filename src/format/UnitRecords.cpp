/*
 * Moves two settings records between storage and plain values. The date and time selectors go
 * through the shared settings helpers, which are handed a reader and a writer; the daylight-saving
 * record is packed and unpacked here. In both, reader and writer must keep the same field order,
 * since the fields are told apart by position alone.
 */
#include "format/UnitRecords.h"

#include "gps/PackageGPS.h"
#include "kernel/Serialize.h"
#include "kernel/UnitOptions.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/SettingsIds.h"

namespace {

struct tDateTimeOptions {
  int32_t TimeStyle;
  int32_t DateOrder;
};

// The model table has no column for the date order; every model starts with
// the first order.
constexpr tDateTimeOptions kDefaultDateTimeOptions = {1, 0};

void WriteDateTimeOptions(tSerialize& stream, const tDateTimeOptions& options) {
  WriteInt16Pair(stream, options.TimeStyle, options.DateOrder);
}

void ReadDateTimeOptions(tSerialize& stream, tDateTimeOptions& options) {
  ReadInt16Pair(stream, options.TimeStyle, options.DateOrder);
}

}  // namespace

void LoadDateTimeOptions(int32_t& timeStyle, int32_t& dateOrder) {
  tDateTimeOptions options = kDefaultDateTimeOptions;
  ReadSettingsWithDefaults(kDateTimeOptionsRecord, 0, options, &ReadDateTimeOptions, &WriteDateTimeOptions);
  timeStyle = options.TimeStyle;
  dateOrder = options.DateOrder;
}

void SaveDateTimeOptions(int32_t timeStyle, int32_t dateOrder) {
  SaveSettings(kDateTimeOptionsRecord, 0, tDateTimeOptions{timeStyle, dateOrder}, &WriteDateTimeOptions,
               false);
}

// The values are matched to the fields of tDstRule by position, so reordering that struct changes
// this rule.
tDstRule DefaultOwnDstRule() { return tDstRule{0, 0, 1, 4, 5, 0, 1, 10, 2}; }

bool LoadOptionRecord88(int32_t& region, tDstRule& rule) {
  // Both results are set before storage is asked, so a caller that ignores a false return still
  // holds usable values.
  region = kNoDaylightSavingRegion;
  rule = DefaultOwnDstRule();
  tInterfaceDataStorage storage;
  tPackedOptions record;
  int32_t id = kDaylightSavingRecord;
  if (storage.ReadObject(id, 0, record) != 0) return false;
  record.ReadInt32(region);
  ReadDstRule(record, rule);
  return true;
}

void SaveOptionRecord88(int32_t region, const tDstRule& rule) {
  tInterfaceDataStorage storage;
  tPackedOptions record;
  record.WriteInt32(region);
  WriteDstRule(record, rule);
  int32_t id = kDaylightSavingRecord;
  storage.WriteObject(id, 0, record);
  // Comes after the write, so that a refresh that consults the stored record finds the new rule.
  tPackageGPS().RefreshClock();
}
