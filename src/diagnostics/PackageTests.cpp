#include "diagnostics/PackageTests.h"

#include "kernel/StartupFlags.h"
#include "storage/flash/PackageFlash.h"

void EnterShutdownMode(int32_t argument) {
  (void)argument;
  // The audio engine's lock is taken here too once the audio package
  // exists, so that no tone step is half done.
  tInterfaceFlash().FlushDevices();
  SetShuttingDown();
}
