#include "n2k/Vekt2kSimulator.h"

#include <atomic>

namespace {
std::atomic<bool> Enabled{false};
}  // namespace

void Vekt2kEnableSimulatorSource() { Enabled.store(true); }
bool Vekt2kSimulatorSourceEnabled() { return Enabled.load(); }
