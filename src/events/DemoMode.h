#pragma once
// The event generator's demo-mode byte: set while demo mode runs. Written by
// the event generator's task, read without a lock by other packages (the
// flash package draws no card-access image while it is set).

#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> DemoModeFlag;
