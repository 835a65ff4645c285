#include "sonar/Sonar.h"

#include "kernel/Event.h"
#include "kernel/PackageStandIn.h"

namespace {
constexpr int32_t kSonarPackage = 18;
}  // namespace

tEvent SonarStartEvent;

void tSonar::SimulatorTick() {}

void tSonar::SonarTask(void*) { RunPackageTaskStandIn(kSonarPackage); }

// Both helper tasks work for the "Sonar" task's package and register nothing
// of their own.
void SonarMasterTask(void*) { RunPackageTaskStandIn(0); }
void SonarSPITask(void*) { RunPackageTaskStandIn(0); }
