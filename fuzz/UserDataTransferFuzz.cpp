// A transfer buffer received from another unit, merged into a fresh store:
// the merge stays inside the buffer, releases it, and ends with one of its
// results.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "UserDataFuzzStore.h"
#include "search/DataSearchMessages.h"
#include "userdata/UserDataFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  FreshUserDataFuzzStore();
  tUserDataBuffer request;
  if (!request.Buffer.Create(size > 0 ? int32_t(size) : 1)) return 0;
  if (size > 0) std::memcpy(request.Buffer.Get(), data, size);
  request.ByteCount = int32_t(size);
  const int32_t result = DeserialiseUserData(request, kAllSections, kNoMailAddress);
  if (result != kUserDataDone && result != kUserDataDamaged && result != kUserDataStorageFailed)
    __builtin_trap();
  if (!request.Buffer.IsEmpty()) __builtin_trap();
  return 0;
}
