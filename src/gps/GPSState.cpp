#include "gps/GPSState.h"

#include <atomic>

namespace {
std::atomic<uint64_t> Clock{0};
}  // namespace

void tGPSState::ClockTick(uint32_t elapsedMs) { Clock.fetch_add(elapsedMs, std::memory_order_relaxed); }

uint64_t tGPSState::ClockMilliseconds() { return Clock.load(std::memory_order_relaxed); }
