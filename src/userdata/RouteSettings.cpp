/*
 * Keeps the list mode as one packed 32-bit number, so the reader and the writer must agree on that
 * layout.
 */
#include "userdata/RouteSettings.h"

#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {
constexpr int32_t kRouteSettingsRecord = 45;
}  // namespace

int32_t ReadRouteSettings() {
  tPackedOptions options;
  int32_t id = kRouteSettingsRecord;
  if (tInterfaceDataStorage().ReadObject(id, 0, options) != 0) return kRouteListLegs;
  int32_t mode = kRouteListLegs;
  options.ReadInt32(mode);
  // A number read whole is returned as it stands, without a range test: 7 comes back as 7.
  if (options.ReadPastEnd != 0) return kRouteListLegs;
  return mode;
}

void WriteRouteSettings(int32_t setting) {
  tPackedOptions options;
  options.WriteInt32(setting);
  int32_t id = kRouteSettingsRecord;
  tInterfaceDataStorage().WriteObject(id, 0, options);
}
