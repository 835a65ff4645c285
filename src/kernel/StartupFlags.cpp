#include "kernel/StartupFlags.h"

constinit std::atomic<uint8_t> ThreadsStarted{0};
constinit std::atomic<uint8_t> ShuttingDown{0};

void SetShuttingDown() { ShuttingDown.store(1); }

namespace {
std::atomic<int32_t> StartModeValue{0};
}  // namespace

void SetStartMode(int32_t mode) { StartModeValue.store(mode, std::memory_order_relaxed); }

int32_t GetStartMode() { return StartModeValue.load(std::memory_order_relaxed); }
