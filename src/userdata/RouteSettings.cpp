#include "userdata/RouteSettings.h"

#include <atomic>

namespace {
std::atomic<int32_t> Setting{0};
}  // namespace

int32_t ReadRouteSettings() { return Setting.load(); }

void WriteRouteSettings(int32_t setting) { Setting.store(setting); }
