#include "events/DemoMode.h"

constinit std::atomic<uint8_t> DemoModeFlag{0};
