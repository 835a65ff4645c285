// A GPX or LOC document from a card, imported into a fresh store: every
// stored waypoint is whole, and the import ends with one of its results.

#include <cstddef>
#include <cstdint>

#include "UserDataFuzzStore.h"
#include "userdata/GpxImport.h"
#include "userdata/UserDataFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  FreshUserDataFuzzStore();
  const int32_t result = ImportGpxOrLocBuffer(data, int32_t(size), kNoMailAddress);
  if (result != kUserDataDone && result != kUserDataDamaged && result != kUserDataStorageFailed &&
      result != kUserDataEndedEarly)
    __builtin_trap();
  return 0;
}
