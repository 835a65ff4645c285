#include "events/PackageEventGenerator.h"

#include "kernel/KernelLock.h"

namespace {
int32_t SoundRecord[3] = {};
}  // namespace

void tPackageEventGenerator::SetSoundRecord(const int32_t (&record)[3]) {
  tKernelLockScope kernel;
  for (int i = 0; i < 3; ++i) SoundRecord[i] = record[i];
}

void tPackageEventGenerator::GetSoundRecord(int32_t (&record)[3]) {
  tKernelLockScope kernel;
  for (int i = 0; i < 3; ++i) record[i] = SoundRecord[i];
}
