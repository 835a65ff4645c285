// Settings record 153: whether the data boxes show. The group manager's
// overlay menu and the views read and write it through the plotter's proxy
// header (PackagePlotter.h), which declares these two.

#include "kernel/Serialize.h"
#include "plotter/PackagePlotter.h"
#include "plotter/overlays/DataOverlays.h"
#include "storage/datastorage/InterfaceDataStorage.h"

bool ReadDataOverlaysShown() {
  tPackedOptions record;
  int32_t id = kDataOverlaysShownRecord;
  if (tInterfaceDataStorage().ReadObject(id, 0, record) != 0) return true;
  uint8_t shown = 1;
  record.ReadUInt8(shown);
  return shown != 0;
}

void WriteDataOverlaysShown(bool shown) {
  tPackedOptions record;
  record.WriteUInt8(shown ? 1 : 0);
  int32_t id = kDataOverlaysShownRecord;
  tInterfaceDataStorage().WriteObject(id, 0, record);
}
