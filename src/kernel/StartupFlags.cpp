#include "kernel/StartupFlags.h"

constinit std::atomic<uint8_t> ThreadsStarted{0};
constinit std::atomic<uint8_t> ShuttingDown{0};

void SetShuttingDown() { ShuttingDown.store(1); }
