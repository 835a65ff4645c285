#include "events/PackageEventGenerator.h"

#include <utility>

#include "events/DemoMode.h"
#include "events/EventGeneratorMessages.h"
#include "kernel/KernelLock.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {
int32_t SoundRecord[3] = {};
// The send time-out every post records (not enforced).
constexpr int32_t kPostTimeout = 1000;
constexpr int32_t kDemoModeObject = 85;
}  // namespace

void tPackageEventGenerator::SetSoundRecord(const int32_t (&record)[3]) {
  tKernelLockScope kernel;
  for (int i = 0; i < 3; ++i) SoundRecord[i] = record[i];
}

void tPackageEventGenerator::GetSoundRecord(int32_t (&record)[3]) {
  tKernelLockScope kernel;
  for (int i = 0; i < 3; ++i) record[i] = SoundRecord[i];
}

void tPackageEventGenerator::RequestPulseUpdate(int32_t intervalMs, tMailAddress requester) {
  tRef<tMsgEGRequestPulseUpdate> message = tRef<tMsgEGRequestPulseUpdate>::New();
  if (!message) return;
  message->Interval = intervalMs;
  message->Requester = requester;
  Send(tMessageRef(std::move(message)), kPostTimeout);
}

void tPackageEventGenerator::CancelPulseUpdate(int32_t intervalMs, tMailAddress requester) {
  tRef<tMsgEGCancelPulseUpdate> message = tRef<tMsgEGCancelPulseUpdate>::New();
  if (!message) return;
  message->Interval = intervalMs;
  message->Requester = requester;
  Send(tMessageRef(std::move(message)), kPostTimeout);
}

void tPackageEventGenerator::RequestDelayedCallback(int32_t delayMs, uint16_t key, tMailAddress requester) {
  tRef<tMsgEGRequestDelayedCallback> message = tRef<tMsgEGRequestDelayedCallback>::New();
  if (!message) return;
  message->Delay = delayMs;
  message->Key = key;
  message->Requester = requester;
  Send(tMessageRef(std::move(message)), kPostTimeout);
}

void tPackageEventGenerator::SaveDemoMode(bool on) {
  tPackedOptions record;
  record.WriteBool(on);
  int32_t id = kDemoModeObject;
  tInterfaceDataStorage().WriteObject(id, 0, record);
  DemoModeFlag.store(on ? 1 : 0, std::memory_order_relaxed);
}
