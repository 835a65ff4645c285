#include "n2k/Vekt2kHost.h"

#include <cmath>

#include "kernel/Maths.h"
#include "kernel/UnitOptions.h"

tVekt2kHost::tVekt2kHost() = default;

const tDataSourceEntry& tVekt2kHost::FindSelectedSource(const tDeviceDataIdent& wanted,
                                                        const tDataIdent& data, uint8_t& instance) {
  if (!running_) return EmptyDataSourceEntry();
  // Until source selection exists the first source offering a valid reading
  // is the selected one.
  tDataIdent any = data;
  any.Instance = 255;  // the selection names the instance
  any.Flags |= kDataAnySource | kDataWildcard;
  tDeviceDataIdent found = wanted;
  if (!sources_.FindValue(any, found)) return EmptyDataSourceEntry();
  instance = found.Data.Instance;
  return sources_.FindEntry(found.Device);
}

const tDataSourceEntry& tVekt2kHost::FindSource(const tDeviceIdent& device) {
  if (!running_) return EmptyDataSourceEntry();
  return sources_.FindEntry(device);
}

void tVekt2kHost::Start() {
  Lock.Enter();
  running_ = true;
  sources_.Active = 1;
  Lock.Leave();
}

void tVekt2kHost::Stop() {
  Lock.Enter();
  running_ = false;
  Lock.Leave();
}

tVekt2kHost& GetVekt2kHost() {
  static tVekt2kHost* host = new tVekt2kHost;  // lives for the whole run
  return *host;
}

tVekt2kParams& GetNmea2000Params() {
  static tVekt2kParams params;
  return params;
}

bool HasNmea2000Node() { return GetVekt2kHost().IsRunning(); }
tVekt2kHost* GetNmea2000NodeAgain() { return HasNmea2000Node() ? &GetVekt2kHost() : nullptr; }
int32_t ReturnTrue1(int32_t) { return 1; }
int32_t ReturnTrue2(int32_t) { return 1; }

double tVekt2k::TrueToMagnetic(double radians) {
  // No network variation is heard yet: the manual one of the unit settings.
  const tUnitOptions options = GetUnitOptions();
  return WrapAngle2Pi(radians - options.Variation * (M_PI / 180.0));
}
