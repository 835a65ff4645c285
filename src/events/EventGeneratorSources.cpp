/*
 * Keeps one state object behind four accessors, so callers share a single lock, source table, set
 * of entries and navigation state. The object is built on the first call to any of them. They hand
 * out bare references and take no lock themselves: a caller holds the lock for as long as it uses
 * the rest.
 */
#include "events/EventGeneratorSources.h"

#include "events/GPSKV.h"
#include "kernel/CriticalSection.h"
#include "storage/values/DataSourceTable.h"

namespace {

struct tEventGeneratorData {
  tCriticalSection Lock{5500, "ComponentServer"};
  tDataSourceTable Sources;
  tDataSourceEntry Entries[3] = {tDataSourceEntry(tDeviceIdent(1)), tDataSourceEntry(tDeviceIdent(2)),
                                 tDataSourceEntry(tDeviceIdent(3))};
  tGPSKV Navigation;
};

tEventGeneratorData* MakeData() {
  auto* data = new tEventGeneratorData;  // lives for the whole run
  data->Sources.Active = 1;              // the event generator's own sources are always there
  return data;
}

tEventGeneratorData& Data() {
  static tEventGeneratorData* data = MakeData();
  return *data;
}

}  // namespace

tCriticalSection& GetEventGeneratorLock() { return Data().Lock; }
tDataSourceTable& GetEventGeneratorSourceTable() { return Data().Sources; }
tDataSourceEntry* GetEventGeneratorSourceEntry(int32_t deviceClass) {
  // Classes count from 1 and the array from 0: class 3 gives Entries[2], while 0 and 4 give null.
  return deviceClass >= 1 && deviceClass <= 3 ? &Data().Entries[deviceClass - 1] : nullptr;
}
tGPSKV& GetNavigationState() { return Data().Navigation; }
