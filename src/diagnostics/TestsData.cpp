#include "diagnostics/TestsData.h"

#include "kernel/KernelLock.h"
#include "kernel/PackageStandIn.h"

namespace {
constexpr int32_t kTestsPackage = 20;

struct tRing {
  int32_t samples[tTestsData::kRingSize] = {};
  int32_t count = 0;
  int32_t next = 0;
  int64_t sum = 0;
};
tRing Rings[tTestsData::kKindCount];
}  // namespace

void tTestsData::AddSample(int32_t value, int32_t kind) {
  if (kind < 0 || kind >= kKindCount) return;
  tKernelLockScope lock;
  tRing& ring = Rings[kind];
  if (ring.count == kRingSize)
    ring.sum -= ring.samples[ring.next];
  else
    ++ring.count;
  ring.samples[ring.next] = value;
  ring.sum += value;
  ring.next = (ring.next + 1) % kRingSize;
}

int32_t tTestsData::Average(int32_t kind) {
  if (kind < 0 || kind >= kKindCount) return 0;
  tKernelLockScope lock;
  const tRing& ring = Rings[kind];
  return ring.count ? static_cast<int32_t>(ring.sum / ring.count) : 0;
}

void tTestsData::GetStatusPair(int32_t& value, uint8_t& flag) {
  tKernelLockScope lock;
  value = Rings[0].count ? static_cast<int32_t>(Rings[0].sum / Rings[0].count) : 1470;
  flag = 1;
}

void TestsTask(void* record) { StartCallbackPackageStandIn(record, kTestsPackage); }
