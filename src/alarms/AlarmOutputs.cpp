/*
 * Passes the alarm list's requests straight on to the packages that carry them out; the object
 * holds no state, so the play id kept by the caller is all that ties a StopSequence to its
 * PlaySequence.
 */
#include "alarms/AlarmOutputs.h"

#include "alarms/AlarmList.h"
#include "alarms/PackageAudio.h"
#include "events/PackageEventGenerator.h"
#include "groups/GroupManager.h"
#include "groups/InterfaceGroupManager.h"
#include "storage/values/DataIdent.h"

namespace {

class tUnitAlarmOutputs : public tAlarmOutputs {
public:
  bool FirstPageOpened() override { return tGroupManager::Global().AlarmsAllowed() != 0; }
  void PlaySequence(const tAudioSequenceRef& program, int32_t noInterrupt, int32_t& id) override {
    tPackageAudio().PlaySequence(program, noInterrupt, id);
  }
  void StopSequence(int32_t id) override { tPackageAudio().StopSequence(id); }
  void OpenAlarmWindow() override {
    // The pair names the window as group, then id; CloseAlarmWindow must use the same pair.
    tInterfaceGroupManager().OpenWindow(tInt32Pair{kAlarmWindowGroup, kAlarmWindowId});
  }
  void CloseAlarmWindow() override {
    tInterfaceGroupManager().CloseWindow(tInt32Pair{kAlarmWindowGroup, kAlarmWindowId});
  }
  void RequestDelayedCallback(int32_t delayMs, uint16_t key, tMailAddress requester) override {
    tPackageEventGenerator().RequestDelayedCallback(delayMs, key, requester);
  }
  void PostAcknowledged(int32_t alarm) override { PostAlarmAcknowledged(alarm); }
};

}  // namespace

tAlarmOutputs& UnitAlarmOutputs() {
  // Built on the first call, so it is ready whenever a caller first asks.
  static tUnitAlarmOutputs outputs;
  return outputs;
}
