// The "SonarSPI" task: replays the sonar module's recorded stream through
// the I/O object once the sonar master is ready. The whole data path, down
// to the hand-over of each processed column to the sonar package, runs on
// this thread inside the replay.

#include "kernel/Event.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "platform/Clock.h"
#include "sonar/Sonar.h"
#include "sonar/module/SonarIO.h"

namespace {
constexpr uint32_t kSonarLinkRetry = 1000;  // ms
}

void ServeSonarLink(tQuillonexIO& io) {
  SonarServerReadyEvent.WaitAndReset();
  if (!IsShuttingDown()) io.Link().ReadDataFile();
}

void SonarSPITask(void*) {
  tQuillonexIO& io = SonarIO();
  TaskStartedEvent.Set();
  for (;;) {
    if (IsShuttingDown()) StopTaskForShutdown();
    // The master sets its ready event once, at start-up: after a data file
    // that could not be opened the link stays silent until the next start.
    if (IsSonarModulePresent()) ServeSonarLink(io);
    SleepUnlessShuttingDown(kSonarLinkRetry);
  }
}
