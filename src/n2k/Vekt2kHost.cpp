#include "n2k/Vekt2kHost.h"

#include "n2k/Vekt2k.h"

tVekt2kHost::tVekt2kHost() = default;

const tDataSourceEntry& tVekt2kHost::FindSelectedSource(const tDeviceDataIdent& wanted,
                                                        const tDataIdent& data, uint8_t& instance) {
  if (!IsStarted()) return EmptyDataSourceEntry();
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
  if (!IsStarted()) return EmptyDataSourceEntry();
  return sources_.FindEntry(device);
}

void tVekt2kHost::Start() {
  tLockScope lock(Lock);
  if (IsStarted()) return;
  EnableNmea2000Stack();
  CreateNmea2000Node();
  sources_.Active = 1;
  started_.store(1, std::memory_order_release);
  ready_.store(1, std::memory_order_release);
}

void tVekt2kHost::Step() {
  tVekt2k* node = GetNmea2000Node();
  if (node == nullptr) return;
  node->Step();
  if (ageingCountdown_-- > 0) return;
  sources_.Age();
  ageingCountdown_ = kAgeingReload;
}

void tVekt2kHost::SetStartedForTest(bool started) {
  tLockScope lock(Lock);
  sources_.Active = started ? 1 : 0;
  started_.store(started ? 1 : 0, std::memory_order_release);
  ready_.store(started ? 1 : 0, std::memory_order_release);
}

tVekt2kHost& GetVekt2kHost() {
  static tVekt2kHost* host = new tVekt2kHost;  // lives for the whole run
  return *host;
}

int32_t ReturnTrue1(int32_t) { return 1; }
int32_t ReturnTrue2(int32_t) { return 1; }
