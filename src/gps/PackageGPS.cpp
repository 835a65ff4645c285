#include "gps/PackageGPS.h"

#include "kernel/CriticalSection.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

struct tGpsSource {
  tCriticalSection Lock{8000, "GPS"};
  tDeviceIdent Source;
};

tGpsSource& Source() {
  static tGpsSource* source = new tGpsSource;  // lives for the whole run
  return *source;
}

}  // namespace

tPackageGPS::tPackageGPS() : tPackage(8) {}

void tPackageGPS::GetSourceSettings(tDeviceIdent& source) {
  tGpsSource& s = Source();
  s.Lock.Enter();
  source = s.Source;
  s.Lock.Leave();
}

void tPackageGPS::SetSourceSettings(const tDeviceIdent& source) {
  tGpsSource& s = Source();
  s.Lock.Enter();
  s.Source = source;
  s.Lock.Leave();
}

void tPackageGPS::RefreshClock() {
  // The GPS clock keeps no fields derived from the time-zone record yet, so
  // there is nothing to recompute; the lock still orders the call after any
  // clock update in progress.
  tGpsSource& s = Source();
  s.Lock.Enter();
  s.Lock.Leave();
}

void tPackageGPS::ReadSimulatorSettings(tGPSSimulatorSettings& record) {
  record = tGPSSimulatorSettings();
  tPackedOptions stream;
  int32_t id = 23;
  if (tInterfaceDataStorage().ReadObject(id, 0, stream) != 0) return;
  tGPSSimulatorSettings stored;
  stream.ReadDouble(stored.Latitude).ReadDouble(stored.Longitude).ReadDouble(stored.Course);
  stream.ReadDouble(stored.Speed).ReadDouble(stored.Altitude);
  stream.ReadBool(stored.Simulate).ReadBool(stored.FreeRun).ReadInt16(stored.First).ReadInt16(stored.Second);
  if (stream.ReadPastEnd == 0) record = stored;
}
