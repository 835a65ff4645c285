#pragma once
// The pop-up box's time-out is the event generator's one-shot event 0: the
// box arms it as it opens and disarms it as it goes. The event generator
// sits above the windows, so it installs its two operations here at
// start-up; until then a timed box never times out (it still closes by its
// buttons, EXIT and event 63).
//
// Any task; the hooks are set once before windows open.

#include <cstdint>

using tArmTimeoutHook = void (*)(int32_t ms);
using tDisarmTimeoutHook = void (*)();

void SetPopupTimeoutHooks(tArmTimeoutHook arm, tDisarmTimeoutHook disarm);
void ArmPopupTimeout(int32_t ms);
void DisarmPopupTimeout();
