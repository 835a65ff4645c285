// A ".usr" user-data file from a card, read and merged into a fresh store
// with every section selected: the read never runs past the bytes, and
// ends with one of its results.

#include <cstddef>
#include <cstdint>

#include "UserDataFuzzStore.h"
#include "kernel/Serialize.h"
#include "userdata/UserDataFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  FreshUserDataFuzzStore();
  tReadStream stream(data, int32_t(size));
  const int32_t result = ReadUserData(kAllSections, stream, kNoMailAddress);
  if (result != kUserDataDone && result != kUserDataDamaged && result != kUserDataStorageFailed)
    __builtin_trap();
  return 0;
}
