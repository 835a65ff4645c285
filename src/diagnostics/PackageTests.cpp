#include "diagnostics/PackageTests.h"

#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/PackageFlash.h"

void EnterShutdownMode(int32_t argument) {
  (void)argument;
  // The audio engine's lock is taken here too once the audio package
  // exists, so that no tone step is half done.
  tInterfaceFlash().FlushDevices();
  SetShuttingDown();
}

void tPackageTests::ReadBurnInMode(uint8_t& mode) {
  mode = 0;
  tInterfaceDataStorage storage;
  tPackedOptions options;
  int32_t id = kBurnInModeOptionId;
  if (storage.ReadObject(id, 0, options) == 0) {
    bool stored = false;
    options.ReadBool(stored);
    if (options.ReadPastEnd == 0) {
      mode = stored ? 1 : 0;
      return;
    }
  }
  tPackedOptions defaults;
  defaults.WriteBool(false);
  id = kBurnInModeOptionId;
  storage.WriteObject(id, 0, defaults);
}
