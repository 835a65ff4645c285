// Identity XML from overlay files through the identity reader: whatever the
// bytes, the identity stays within its fields' ranges and nothing crashes.

#include <cstddef>
#include <cstdint>

#include "format/DataCatalogue.h"
#include "format/DataIdentXml.h"
#include "kernel/String.h"
#include "storage/values/DataIdent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t length = size > 1 << 20 ? 1 << 20 : static_cast<int32_t>(size);
  tDeviceDataIdent ident;
  ReadDeviceDataIdentXml(data, length, ident);
  if (ident.Device.DeviceClass < 0 || ident.Device.DeviceClass > 6) __builtin_trap();
  if (ident.Device.DeviceType < 0 || ident.Device.DeviceType > 15) __builtin_trap();
  if (ident.Device.DeviceFlags > 15) __builtin_trap();
  // Any data type, in range or not, has a unit class and a caption.
  if (GetDataTypeUnitClass(ident.Data.DataType) < 0) __builtin_trap();
  (void)GetDataCaption(ident.Data, tString(), 0, false, false);
  return 0;
}
