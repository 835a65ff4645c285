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

namespace {

// One byte of a settings object; a missing or unreadable one reads 0 and is
// written back.
void ReadByteOption(int32_t id, uint8_t& value) {
  value = 0;
  tInterfaceDataStorage storage;
  tPackedOptions options;
  int32_t object = id;
  if (storage.ReadObject(object, 0, options) == 0) {
    bool stored = false;
    options.ReadBool(stored);
    if (options.ReadPastEnd == 0) {
      value = stored ? 1 : 0;
      return;
    }
  }
  tPackedOptions defaults;
  defaults.WriteBool(false);
  object = id;
  storage.WriteObject(object, 0, defaults);
}

void WriteByteOption(int32_t id, uint8_t value) {
  tPackedOptions options;
  options.WriteBool(value != 0);
  tInterfaceDataStorage().WriteObject(id, 0, options);
}

}  // namespace

void tPackageTests::ReadBurnInMode(uint8_t& mode) { ReadByteOption(kBurnInModeOptionId, mode); }
void tPackageTests::WriteBurnInMode(uint8_t mode) { WriteByteOption(kBurnInModeOptionId, mode); }
void tPackageTests::ReadSetting154(uint8_t& option) { ReadByteOption(kStartOptionId, option); }
void tPackageTests::WriteSetting154(uint8_t option) { WriteByteOption(kStartOptionId, option); }
