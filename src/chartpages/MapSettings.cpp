#include "chartpages/MapSettings.h"

#include "kernel/CriticalSection.h"

namespace {
tCriticalSection MapSettingsLock;
tMapSettings Records[kMapSettingsInstances];

bool IsInstance(int32_t instance) { return instance >= 0 && instance < kMapSettingsInstances; }
}  // namespace

void GetMapSettings(int32_t instance, tMapSettings& settings) {
  settings = tMapSettings{};
  if (!IsInstance(instance)) return;
  tLockScope lock(MapSettingsLock);
  settings = Records[instance];
}

void PutMapSettings(int32_t instance, const tMapSettings& settings) {
  if (!IsInstance(instance)) return;
  tLockScope lock(MapSettingsLock);
  Records[instance] = settings;
}
