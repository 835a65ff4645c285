#include "events/PackageEventGenerator.h"

#include <cmath>

#include "events/DemoMode.h"
#include "kernel/KernelLock.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {
int32_t SoundRecord[3] = {};
int32_t GpsInput[6] = {};

constexpr int32_t kLastPositionRecord = 25;
constexpr int32_t kDemoModeRecord = 85;
constexpr double kPi = 3.141592653589793;
}  // namespace

void tPackageEventGenerator::SetSoundRecord(const int32_t (&record)[3]) {
  tKernelLockScope kernel;
  for (int i = 0; i < 3; ++i) SoundRecord[i] = record[i];
}

void tPackageEventGenerator::GetSoundRecord(int32_t (&record)[3]) {
  tKernelLockScope kernel;
  for (int i = 0; i < 3; ++i) record[i] = SoundRecord[i];
}

void tPackageEventGenerator::SaveDemoMode(bool on) {
  tPackedOptions record;
  record.WriteBool(on);
  int32_t id = kDemoModeRecord;
  tInterfaceDataStorage().WriteObject(id, 0, record);
  if (!on) DemoModeFlag.store(0, std::memory_order_relaxed);
}

void tPackageEventGenerator::LoadDemoMode(bool& on) {
  on = false;
  tPackedOptions record;
  int32_t id = kDemoModeRecord;
  if (tInterfaceDataStorage().ReadObject(id, 0, record) == 0) record.ReadBool(on);
}

void tPackageEventGenerator::LoadLastPosition(tLastPosition& record) {
  record = tLastPosition();
  tPackedOptions stored;
  int32_t id = kLastPositionRecord;
  if (tInterfaceDataStorage().ReadObject(id, 0, stored) == 0) {
    tLastPosition read;
    stored.ReadDouble(read.Latitude)
        .ReadDouble(read.Longitude)
        .ReadDouble(read.Altitude)
        .ReadDouble(read.Course);
    if (stored.ReadPastEnd == 0 && std::fabs(read.Latitude) <= kPi && std::fabs(read.Longitude) <= kPi)
      record = read;
  }
  record.Course = 0.0;
}

void tPackageEventGenerator::SetGpsInput(const int32_t (&values)[6]) {
  tKernelLockScope kernel;
  for (int i = 0; i < 6; ++i) GpsInput[i] = values[i];
}

void tPackageEventGenerator::GetGpsInput(int32_t (&values)[6]) {
  tKernelLockScope kernel;
  for (int i = 0; i < 6; ++i) values[i] = GpsInput[i];
}
