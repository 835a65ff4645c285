#include "windows/PopupTimeout.h"

#include <atomic>

namespace {
std::atomic<tArmTimeoutHook> Arm{nullptr};
std::atomic<tDisarmTimeoutHook> Disarm{nullptr};
}  // namespace

void SetPopupTimeoutHooks(tArmTimeoutHook arm, tDisarmTimeoutHook disarm) {
  Arm = arm;
  Disarm = disarm;
}

void ArmPopupTimeout(int32_t ms) {
  if (const tArmTimeoutHook arm = Arm.load()) arm(ms);
}

void DisarmPopupTimeout() {
  if (const tDisarmTimeoutHook disarm = Disarm.load()) disarm();
}
