/*
 * Forwards the arming and disarming of a pop-up box's time-out to two installed functions. Each
 * request loads its pointer once, so the test and the call use the same value; without a hook it
 * does nothing.
 */
#include "windows/PopupTimeout.h"

#include <atomic>

#include "kernel/UpwardHooks.h"

namespace {
std::atomic<tArmTimeoutHook> Arm{nullptr};
std::atomic<tDisarmTimeoutHook> Disarm{nullptr};
const tUpwardHook PopupTimeoutHooksEntry("SetPopupTimeoutHooks",
                                         [] { return Arm.load() != nullptr && Disarm.load() != nullptr; });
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
