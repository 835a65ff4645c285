// The package's side of the log replay: record 8 choosing the chart source
// (a chosen log, the synthetic demo or the unit's own demo log), the replay
// step with what it hands on, and the work that waits until the package
// lock is left (the GPS package and record 8 come before it in the lock
// order).

#include "device/ModelTable.h"
#include "events/PackageEventGenerator.h"
#include "gps/PackageGPS.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/Time.h"
#include "sonar/PackageSonar.h"
#include "sonar/ReplayPosition.h"
#include "sonar/Sonar.h"
#include "sonar/SonarMessages.h"
#include "sonar/log/SonarLogReplay.h"
#include "storage/flash/Device.h"
#include "storage/flash/FlashStore.h"

namespace {

constexpr uint32_t kNoFile = 0xFFFFFFFFu;
const char* const kUnitDemoLog = "DemoChart.sl2";

int32_t FileIdOf(uint32_t recordId) { return recordId == kNoFile ? -1 : int32_t(recordId); }

// The GPS simulator started by a replay (simulating, not running on its
// own) is stopped.
void StopReplayGpsSimulator() {
  tPackageGPS gps;
  tSimulatorSettings settings;
  gps.ReadSimulatorSettings(settings);
  if (!settings.Simulate || settings.FreeRun) return;
  settings.Simulate = false;
  gps.WriteSimulatorSettings(settings);
}

}  // namespace

// What a replay step hands on, into this package (package lock held).
class tSonarReplayAdapter : public tSonarReplaySink {
public:
  explicit tSonarReplayAdapter(tSonar& sonar) : sonar_(sonar) {}
  void StoreColumn(int32_t slot, int32_t channel, float upper, float lower, const uint8_t* cells,
                   int32_t n) override {
    sonar_.StoreReplayColumn(slot, channel, upper, lower, cells, n);
    if (slot >= 0 && slot < kSonarChartSlotCount && sonar_.buffers_[slot].Pending) stored_ = true;
  }
  // A column waits for its scroll step: the product had the frame's channel.
  bool Stored() const { return stored_; }
  void SetSlotWord(int32_t slot, int16_t value) override {
    if (slot < 0 || slot >= kSonarChartSlotCount) return;
    tSonarSlot& s = sonar_.slots_[slot];
    s.ColumnValueB = value;
    s.ColumnValueA = 0;
    if (sonar_.copies_.Gain[slot].AutoSensitivity) {
      tKernelLockScope kernel;
      sonar_.chartState_.Sensitivity(slot, 0) = value;
    }
  }
  bool Post(tMessageRef message) override {
    return MailboxTable.Send(sonar_.ownAddress_, std::move(message), kSonarSendWait) == kMailOk;
  }
  void PublishPosition(const tLatLon& position, float course, float speed) override {
    sonar_.SendNewSonarPosition(position, 1, course, speed, 0.0f, 0);
  }
  bool DrivesGps() override { return sonar_.stub_.Simulation != 0; }
  uint32_t GpsSwitchOffs() override { return tPackageGPS::SimulatorSwitchOffs(); }
  bool SecondBrand() override { return GetProductBrand() == 1; }

private:
  tSonar& sonar_;
  bool stored_ = false;
};

tSonar::~tSonar() { delete replay_; }

tSonarLogReplay& tSonar::Replay() {
  tLockScope lock(lock_);
  // Made on first use and kept with the package object.
  if (replay_ == nullptr) replay_ = new tSonarLogReplay;
  return *replay_;
}

bool tSonar::ReplayStep(int32_t slot, int32_t channel) {
  tLockScope lock(lock_);
  tSonarReplayAdapter adapter(*this);
  tSonarLogReplay& replay = Replay();
  const bool posted = replay.Step(slot, channel, adapter);
  replayStopped_ = replay.IsStopped() ? 1 : 0;
  tMercatorPoint position;
  uint32_t at = 0;
  const bool known = replay.LastPosition(position, at);
  tKernelLockScope kernel;
  replayPositionValid_ = known ? 1 : 0;
  replayPosition_ = position;
  replayPositionAt_ = at;
  // A frame of a channel the product does not have is dropped, and the
  // scroll step it posted finds no column: the step made none, so the next
  // one does not wait for that scroll step (else the replay stood still
  // for good on a unit without the log's first channel).
  return posted && adapter.Stored();
}

bool tSonar::GetReplayPosition(tMercatorPoint& position, uint32_t& ageMs) {
  tKernelLockScope kernel;
  if (!replayPositionValid_) return false;
  position = replayPosition_;
  ageMs = GetMilliseconds() - replayPositionAt_;
  return true;
}

void tSonar::MoveReplayTrack(bool moved, const tMercatorPoint& place) {
  tSonarReplayAfterLock work;
  {
    tLockScope lock(lock_);
    tSonarReplayAdapter adapter(*this);
    Replay().MoveTrack(moved, place, adapter);
    work = Replay().TakeAfterLock();
  }
  RunReplayAfterLock(work);
}

void tSonar::RunReplayAfterLock(tSonarReplayAfterLock& work) {
  bool drives = false;
  {
    tLockScope lock(lock_);
    drives = stub_.Simulation != 0;
  }
  // Positions read before the replay stopped driving the GPS (simulation
  // switched off meanwhile) would switch the simulator on again.
  if (drives) FeedReplayPositions(work);
  work.GpsStores.clear();
  if (work.ValuesEnded) PostReplayValuesEnded();
  if (work.StopGpsSimulator) StopReplayGpsSimulator();
  if (work.WriteRecord) {
    tSonarChartSource record;
    tPackageSonar sonar;
    sonar.ReadSetting8(record);
    record.Replay = false;
    record.ReplayFileId = work.FileId;
    {
      tLockScope lock(lock_);
      record.GpsFlag = stub_.Simulation != 0;
    }
    sonar.WriteSetting8(record);
  }
  if (work.SwitchOff) tInterfaceGroupManager().OptionsChanged();
  work = tSonarReplayAfterLock();
}

void tSonar::FeedReplayPositions(const tSonarReplayAfterLock& work) {
  // Each with the switch-off count it was taken at: the simulator switched
  // off after that (the drive flag may still have been read as set just
  // before) is not started again by it.
  tPackageGPS gps;
  for (const tSonarReplayAfterLock::tGpsStore& s : work.GpsStores)
    gps.StoreLastPositionTaken(s.Position, s.Valid, s.Course, s.Speed, s.Value, s.Flag, s.SwitchOffs,
                               s.Moved);
}

void tSonar::PostReplayValuesEnded() {
  // Through the Sonar task's own mailbox, behind the values the replay's
  // last step posted there: the depths of both channel groups, the
  // temperatures and the water speed, as not valid.
  tMailAddress own;
  int32_t channels[2] = {};
  {
    tLockScope lock(lock_);
    own = ownAddress_;
    channels[0] = copies_.Channels.Conventional.PrimaryChannel;
    channels[1] = copies_.Channels.Imaging.PrimaryChannel;
  }
  auto post = [own](tMessageRef message) {
    if (message) MailboxTable.Send(own, std::move(message), kSonarSendWait);
  };
  // A message made blank is a value not valid.
  for (int32_t channel : channels) {
    tRef<tMsgSNDepthUpdate> depth = tRef<tMsgSNDepthUpdate>::New();
    if (depth) depth->Channel = channel;
    post(tMessageRef(std::move(depth)));
  }
  post(tMessageRef(tRef<tMsgSNTemperatureUpdate>::New()));
  post(tMessageRef(tRef<tMsgSNSpeedUpdate>::New()));
}

void tSonar::SelectReplaySource(bool on, int32_t fileId) {
  tSonarReplayAfterLock work;
  {
    tLockScope lock(lock_);
    Replay().SelectSource(on, fileId);
    syntheticReplay_ = Replay().Synthetic() ? 1 : 0;
    replayStopped_ = Replay().IsStopped() ? 1 : 0;
    work = Replay().TakeAfterLock();
  }
  RunReplayAfterLock(work);
}

bool tSonar::OpenReplayLog() {
  tSonarReplayAfterLock work;
  bool opened = false;
  {
    tLockScope lock(lock_);
    opened = Replay().OpenLog();
    replayStopped_ = Replay().IsStopped() ? 1 : 0;
    work = Replay().TakeAfterLock();
  }
  RunReplayAfterLock(work);
  return opened;
}

bool tSonar::OpenReplayByName(int32_t device, const tString& name) {
  tSonarReplayAfterLock work;
  bool opened = false;
  {
    tLockScope lock(lock_);
    opened = Replay().OpenByName(device, name);
    syntheticReplay_ = 0;
    replayStopped_ = Replay().IsStopped() ? 1 : 0;
    work = Replay().TakeAfterLock();
  }
  RunReplayAfterLock(work);
  return opened;
}

bool tSonar::OpenSecondReplayByName(int32_t device, const tString& name) {
  tLockScope lock(lock_);
  return Replay().OpenSecondByName(device, name);
}

void tSonar::SetReplayDirection(bool forward, int32_t n) {
  tLockScope lock(lock_);
  Replay().SetDirection(forward, n);
}

bool tSonar::IsReplayForward() {
  tLockScope lock(lock_);
  return Replay().IsForward();
}

bool tSonar::IsReplayStopped() {
  tLockScope lock(lock_);
  replayStopped_ = Replay().IsStopped() ? 1 : 0;
  return replayStopped_ != 0;
}

void tSonar::ChooseDemoChart() {
  tPackageSonar sonar;
  tSonarChartSource record;
  sonar.ReadSetting8(record);
  const bool on = record.Replay;
  const int32_t fileId = FileIdOf(record.ReplayFileId);
  if (on) {
    // A GPS simulator running on its own gives way to the replay.
    tPackageGPS gps;
    tSimulatorSettings settings;
    gps.ReadSimulatorSettings(settings);
    if (settings.Simulate && settings.FreeRun) {
      settings.Simulate = false;
      gps.WriteSimulatorSettings(settings);
    }
  }
  bool knownDemoMode = false, demoLogPlays = false;
  int32_t storedFileId = -1;
  bool wasActive = false, stoppedDriving = false;
  {
    tLockScope lock(lock_);
    // Only a replay switched on drives the GPS: one switched off must not
    // feed the simulator, or each position it still read started it again.
    stoppedDriving = stub_.Simulation != 0 && !(on && record.GpsFlag);
    stub_.Simulation = on && record.GpsFlag ? 1 : 0;
    knownDemoMode = demoModeKnown_ != 0;
    // The demo log still open, not a replay chosen since (one that would
    // not open closed it).
    demoLogPlays = demoLogOpened_ != 0 && Replay().IsOpen() && !Replay().Chosen();
    storedFileId = replayFileId_;
    wasActive = replayActive_ != 0;
  }
  // Counted after the flag is cleared: a position the replay took while the
  // flag was still set was taken before the count, and starts no simulator.
  if (stoppedDriving) tPackageGPS().CountSimulatorSwitchOff();
  // A replay that ended gives the chart the range the user had before it.
  if (!on) GiveBackUserChartRange();
  // The unit's own demo log plays on as it is; a replay chosen since, or
  // one that would not open, is ended below, and the demo log takes the
  // chart again.
  if (!on && demoLogPlays) return;
  bool demoFlag = false;
  if (!knownDemoMode) {
    tPackageEventGenerator().LoadDemoMode(demoFlag);
    if (!demoFlag) {
      tLockScope lock(lock_);
      demoModeKnown_ = 1;
    }
  }
  bool started = false;
  if (on != wasActive || fileId != storedFileId || fileId == -1) {
    {
      tLockScope lock(lock_);
      replayActive_ = on ? 1 : 0;
      replayFileId_ = fileId;
    }
    SelectReplaySource(on, fileId);
    started = on;
  }
  if (!on && ProductHasSonar()) {
    // The unit's own demo log, on the first device that is not the card.
    // The chart is fed from it only once it opened: otherwise the live
    // sonar stays the source.
    int16_t devices = 0;
    GetFlashStore().GetDeviceCount(&devices);
    bool opened = false;
    for (int32_t device = 0; device < devices && !opened; ++device) {
      int32_t kind = -1;
      if (GetFlashStore().GetDeviceKind(device, &kind) || kind == kDeviceKindCard) continue;
      opened = OpenReplayByName(device, tString(kUnitDemoLog));
      break;
    }
    tLockScope lock(lock_);
    replayFileId_ = -1;
    if (opened) {
      replayActive_ = 1;
      stub_.Simulation = 0;
      demoLogOpened_ = 1;
    }
  }
  // The demonstration's range only for a replay that started here and
  // plays (a log that would not open switched the record off again): the
  // unit's own demo log, played with the replay off, leaves the chart at
  // the range the user chose.
  bool plays = false;
  {
    tLockScope lock(lock_);
    plays = Replay().IsOpen() && Replay().Chosen();
  }
  if (started && plays) ApplyDemoChartRange(true);
}

bool GetSonarReplayPosition(tMercatorPoint& position, uint32_t& ageMs) {
  return Sonar().GetReplayPosition(position, ageMs);
}
