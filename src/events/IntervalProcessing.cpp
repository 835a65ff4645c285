// The event generator's ticks: the timer's post, the pulse list and the
// periodic jobs of each tick.

#include <algorithm>

#include "alarms/RaiseAlarm.h"
#include "device/ModelTable.h"
#include "diagnostics/TestsData.h"
#include "events/EventGenerator.h"
#include "events/Messages.h"
#include "events/PeriodicSave.h"
#include "gps/PackageSerialServer.h"
#include "kernel/Event.h"
#include "kernel/MailboxTable.h"
#include "kernel/Task.h"
#include "kernel/Trace.h"
#include "n2k/Vekt2kTask.h"
#include "sonar/Sonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr int32_t kMsPerTick = 5;
constexpr int32_t kShortestPulseMs = 5;

// Countdown reloads: the jobs run every reload + 1 ticks.
constexpr int32_t kStorageCheckReload = 2000;
constexpr int32_t kSettingsSaveAfter = 300000;
constexpr int32_t kDataItem29Reload = 200;
constexpr int32_t kSonarLogCommitReload = 60000;
constexpr int32_t kSecondsReload = 200;
constexpr int32_t kBusyStepReload = 10;
constexpr int32_t kEvent46Reload = 160;

// Busy level: raised while the idle task is starved, lowered while it runs.
constexpr int32_t kBusyLevelCeiling = 80;
constexpr int32_t kBusyLevelFall = 3;
constexpr int32_t kBusyLevelQuiet = 40;

constexpr int32_t kEventProcessorFree = 54;
constexpr int32_t kEventPeriodicRefresh = 46;
constexpr int32_t kStatusDataType = 29;

// Recording-time thresholds of the sonar log, in seconds.
constexpr int32_t kLogTimeLow = 600;
constexpr int32_t kLogTimeVeryLow = 300;
constexpr int32_t kLogTimeLowCleared = 1200;

// NMEA 0183 output period in seconds by the ports' speed index (0 is the
// slowest rate); every faster index sends each second.
constexpr int32_t kNmeaPeriodBySpeed[] = {8, 4, 2, 1};
constexpr int32_t kNoPortSpeedIndex = 7;

int32_t NmeaPeriod(int32_t speedIndex) {
  constexpr int32_t last = int32_t(std::size(kNmeaPeriodBySpeed)) - 1;
  return kNmeaPeriodBySpeed[std::clamp(speedIndex, 0, last)];
}

}  // namespace

void tEventGenerator::OnTimer() {
  DrainTraceToSerial();
  tEventGenerator& generator = EventGenerator();
  // The caller holds the kernel lock, under which the address is written.
  const tMailAddress own = generator.address_;
  if (own.IsNone()) return;
  // A task that is this far behind gets no further ticks until it catches
  // up: the missed ones are lost, not queued.
  if (MailboxTable.QueueLength(own) >= kTickQueueLimit) return;
  tRef<tMsgEGProcessInterval> tick = tRef<tMsgEGProcessInterval>::New();
  if (tick) MailboxTable.Send(own, tMessageRef(std::move(tick)), kEventGeneratorPostWait);
}

void tEventGenerator::ProcessInterval() {
  Lock.Enter();
  Nmea2000TickEvent.Set();
  SerialData.Tick();
  ++tick_;
  ServicePulseList();
  if (storageCheckCountdown_-- == 0) {
    CheckStorageAndLogSpace();
    storageCheckCountdown_ = kStorageCheckReload;
  }
  if (startup_.DataSearchReady && settingsSaveCounter_++ > kSettingsSaveAfter) {
    SaveCoreSettings();
    settingsSaveCounter_ = 0;
    tPeriodicSave::Request();
  }
  if (dataItem29Countdown_-- == 0) {
    int32_t status = 0;
    uint8_t flag = 0;
    TestsData().GetStatusPair(status, flag);
    SerialData.Source.Readings.Update(tDataValue(tDataIdent{kStatusDataType}, true, double(status)));
    dataItem29Countdown_ = kDataItem29Reload;
  }
  if (sonarLogCommitCountdown_-- == 0) {
    SonarData.Logger.CommitFile();
    sonarLogCommitCountdown_ = kSonarLogCommitReload;
  }
  Navigation.OnDemoTick();
  if (secondsCountdown_-- == 0) {
    ++CoreRecord.RunningSeconds;
    secondsCountdown_ = kSecondsReload;
  }
  bool busyStepRan = false;
  if (busyLevelCountdown_-- <= 1) {
    busyLevelCountdown_ = kBusyStepReload;
    busyStepRan = true;
    if (IdleFlag.exchange(0) != 0) {
      if (busyLevel_ > 0) busyLevel_ -= kBusyLevelFall;
    } else if (busyLevel_ < kBusyLevelCeiling) {
      ++busyLevel_;
    }
  }
  const bool processorFree = busyStepRan && busyLevel_ < kBusyLevelQuiet;
  const bool refresh = event46Countdown_-- <= 0;
  if (refresh) event46Countdown_ = kEvent46Reload;
  Lock.Leave();

  if (processorFree) NotifyEvent(kEventProcessorFree);
  if (ProductHasSonar()) tSonar::PeriodicUpdate();
  if (refresh) NotifyEvent(kEventPeriodicRefresh);
}

void tEventGenerator::AddPulseUpdate(int32_t interval, tMailAddress requester) {
  tLockScope lock(Lock);
  const int32_t period = std::max(interval, kShortestPulseMs);
  tRef<tUpdateInfo> info = tRef<tUpdateInfo>::New(period, tick_ + uint32_t(period / kMsPerTick));
  if (!info || !pulses_.Add(interval, requester, tAnyRef(info)))
    DebugPrint("EventGenerator: pulse of %d ms for mailbox %d refused\n", int(interval), int(requester.slot));
}

void tEventGenerator::AddDelayedCallback(uint32_t delay, uint16_t key, tMailAddress requester) {
  tLockScope lock(Lock);
  tRef<tUpdateInfo> info = tRef<tUpdateInfo>::New(0, tick_ + delay / kMsPerTick);
  if (!info || !pulses_.Add(key, requester, tAnyRef(info)))
    DebugPrint("EventGenerator: callback %u for mailbox %d refused\n", unsigned(key), int(requester.slot));
}

void tEventGenerator::RemovePulseUpdate(int32_t interval, tMailAddress requester) {
  tLockScope lock(Lock);
  pulses_.Remove(interval, requester);
}

void tEventGenerator::RemoveDelayedCallback(uint16_t key, tMailAddress requester) {
  tLockScope lock(Lock);
  pulses_.Remove(key, requester);
}

void tEventGenerator::ServicePulseList() {
  tLockScope lock(Lock);
  for (int32_t i = 0; i < pulses_.Count(); ++i) {
    tKeyedEntry* entry = pulses_.At(i);
    auto* info = entry->object.As<tUpdateInfo>();
    if (info == nullptr || tick_ < info->dueTick) continue;
    if (info->interval != 0) {
      // From this tick, not from the old due tick: a late tick delays the
      // pulses that follow rather than bunching them.
      info->dueTick = tick_ + uint32_t(info->interval / kMsPerTick);
      Post(entry->address, tMessageRef(tRef<tMsgEGPulseEvent>::New(info->interval)));
    } else {
      Post(entry->address, tMessageRef(tRef<tMsgEGDelayedCallback>::New(uint16_t(entry->key))));
      // The last entry moves into this slot, which the walk looks at again.
      pulses_.RemoveAt(&i);
    }
  }
}

void tEventGenerator::CheckStorageAndLogSpace() {
  tLockScope lock(Lock);
  bool low = false;
  tInterfaceDataStorage().IsStorageLow(low);
  int32_t alarms[4] = {};
  UpdateStorageLatches(low, SonarData.Logger.GetTimeLeft(), alarms);
  for (int32_t i = 0; alarms[i] != 0; ++i) RaiseAlarmWithText(alarms[i]);
}

void tEventGenerator::UpdateStorageLatches(bool storageLow, int32_t secondsLeft, int32_t alarms[4]) {
  tLockScope lock(Lock);
  int32_t n = 0;
  if (!storageLow) {
    storageLowLatch_ = false;
  } else if (!storageLowLatch_) {
    storageLowLatch_ = true;
    alarms[n++] = kAlarmStorageLow;
  }
  // Each alarm is raised once per crossing; the gaps up to 1200 s and 600 s
  // keep a time left that wavers around a threshold from raising it again.
  if (secondsLeft < kLogTimeLow && !logTime600Latch_) {
    logTime600Latch_ = true;
    alarms[n++] = kAlarmLogTimeLow;
  }
  if (secondsLeft > kLogTimeLowCleared) logTime600Latch_ = logTime300Latch_ = false;
  if (secondsLeft < kLogTimeVeryLow && !logTime300Latch_) {
    logTime600Latch_ = logTime300Latch_ = true;
    alarms[n++] = kAlarmLogTimeVeryLow;
  } else if (secondsLeft > kLogTimeLow) {
    logTime300Latch_ = false;
  }
  alarms[n] = 0;
}

bool tEventGenerator::PaceNmeaOutput() {
  tLockScope lock(Lock);
  tPackageSerialServer serial;
  tSerialPortSettings ports;
  serial.ReadPortSettings(ports);
  int32_t speed = kNoPortSpeedIndex;
  if (ports.NmeaOutputOn) speed = std::min(speed, ports.Port0Baud);
  if (ports.Flag16) speed = std::min(speed, ports.Port1Baud);
  if (nmeaOutputCounter_ < NmeaPeriod(speed) - 1) {
    ++nmeaOutputCounter_;
    return false;
  }
  tNmeaOutputSettings output;
  serial.ReadNMEAOutputSettings(output);
  Navigation.BuildNmeaOutput(output.SentenceMask);
  SonarData.SendNmeaSentences(output.SentenceMask);
  nmeaOutputCounter_ = 0;
  return true;
}
