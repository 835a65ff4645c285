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

void tPackageTests::ReadBurnInMode(bool& mode) {
  int32_t id = 97;
  tInterfaceDataStorage storage;
  tPackedOptions stream;
  mode = false;
  if (storage.ReadObject(id, 0, stream) == 0) {
    stream.ReadBool(mode);
    if (!stream.ReadPastEnd) return;
    mode = false;
  }
  tPackedOptions written;
  written.WriteBool(false);
  storage.WriteObject(id, 0, written);
}
