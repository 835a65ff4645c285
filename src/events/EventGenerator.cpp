#include "events/EventGenerator.h"

#include <atomic>

#include "events/PeriodicSave.h"
#include "kernel/PackageStandIn.h"
#include "kernel/Trace.h"

namespace {
constexpr int32_t kEventGeneratorPackage = 22;
std::atomic<uint32_t> Steps{0};
}  // namespace

void tEventGenerator::OnTimer() {
  Steps.fetch_add(1, std::memory_order_relaxed);
  // Serial tracing (diagnostic option) goes out on port 1 at the tick's pace.
  DrainTraceToSerial();
  // Everything unsaved reaches the store about every 25 minutes.
  PeriodicSaveStep();
}

uint32_t tEventGenerator::TimerSteps() { return Steps.load(std::memory_order_relaxed); }

void EventGeneratorTask(void*) {
  // The event generator's start-up enables the periodic save.
  tPeriodicSave::Enable();
  RunPackageTaskStandIn(kEventGeneratorPackage);
}
