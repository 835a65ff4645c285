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
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/Task.h"
#include "kernel/Tick.h"
#include "kernel/Time.h"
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

constexpr int32_t kEventNavigationRecord = 12;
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

// The listener bits of the events whose ticks are due only while a window
// listens.
constexpr uint8_t kListens46 = 1;
constexpr uint8_t kListens54 = 2;

// The furthest a due tick is looked ahead (5 s); the seconds count is due
// sooner anyway.
constexpr uint32_t kLongestWaitTicks = 1000;

// How long a countdown job may wait for a tick that is due anyway (1 s):
// the held-back steps are run one by one when that tick is posted, so the
// job still runs on its own tick number, only later than its 5 ms.
constexpr int64_t kCountdownLeewayTicks = 200;

// The timer's side, written by OnTimer under the kernel lock: its steps
// since the task had an address, and the step of its last post. Read by the
// task for its tick count.
std::atomic<uint32_t> TimerSteps{0};
std::atomic<uint32_t> PostedThrough{0};
// The timer step of the next due tick (low half) and of the due tick after
// it as the task then foresees it (high half); both 0 at first, so that
// every step is posted until the task has worked them out. Written by the
// task under the event generator's lock; the timer moves the second into
// the first when it posts the first, so that it need not wake on the very
// next step to learn what the task works out from that post.
std::atomic<uint64_t> DueSteps{0};

uint32_t DueStepOf(uint64_t due) { return uint32_t(due); }
uint32_t FollowingStepOf(uint64_t due) { return uint32_t(due >> 32); }
uint64_t DueStepsOf(uint32_t step, uint32_t following) { return uint64_t(following) << 32 | step; }

// The earliest due tick of the candidates offered, and the earliest after
// it once the work due then has run: a periodic job due first comes again a
// period later, a one-shot not at all. Both in ticks from now, at least 1.
class tDueTicks {
public:
  explicit tDueTicks(uint32_t longest) : first_(longest), second_(longest), longest_(longest) {}
  // Work due in `ticks` (clamped to 1 and above) that recurs every `period`
  // ticks afterwards (0: once).
  void Offer(int64_t ticks, int64_t period = 0) {
    const uint32_t n = ticks < 1 ? 1u : ticks >= longest_ ? longest_ : uint32_t(ticks);
    const uint32_t again = period > 0 ? uint32_t(std::min<int64_t>(int64_t(n) + period, longest_)) : longest_;
    if (n < first_) {
      second_ = std::min(second_, first_);
      first_ = n;
      afterFirst_ = again;
    } else if (n == first_) {
      afterFirst_ = std::min(afterFirst_, again);
    } else {
      second_ = std::min(second_, n);
    }
  }
  uint32_t First() const { return first_; }
  uint32_t Second() const { return std::min(second_, afterFirst_); }

private:
  uint32_t first_, second_, longest_;
  uint32_t afterFirst_ = UINT32_MAX;
};

}  // namespace

void tEventGenerator::OnTimer() {
  DrainTraceToSerial();
  tEventGenerator& generator = EventGenerator();
  // The caller holds the kernel lock, under which the address is written.
  const tMailAddress own = generator.address_;
  if (own.IsNone()) return;
  const uint32_t step = TimerSteps.load(std::memory_order_relaxed) + 1;
  TimerSteps.store(step, std::memory_order_release);
  // Nothing due: the step waits to be posted with the next one that has
  // work.
  uint64_t due = DueSteps.load(std::memory_order_acquire);
  if (static_cast<int32_t>(step - DueStepOf(due)) < 0) return;
  const uint32_t steps = step - PostedThrough.load(std::memory_order_relaxed);
  PostedThrough.store(step, std::memory_order_release);
  // A task that is this far behind gets no further ticks until it catches
  // up: the missed ones are lost, not queued.
  if (MailboxTable.QueueLength(own) >= kTickQueueLimit) return;
  tRef<tMsgEGProcessInterval> tick = tRef<tMsgEGProcessInterval>::New(steps, step);
  if (!tick) return;
  MailboxTable.Send(own, tMessageRef(std::move(tick)), kEventGeneratorPostWait);
  // Until the task has run this post, its next due tick is the one it
  // foresaw; what it then works out sooner wakes the timer. A task that
  // published meanwhile keeps its newer answer.
  const uint32_t following = FollowingStepOf(due);
  const uint32_t next = static_cast<int32_t>(following - step) > 0 ? following : step + 1;
  DueSteps.compare_exchange_strong(due, DueStepsOf(next, next), std::memory_order_acq_rel);
}

void tEventGenerator::ResetTimerSideForTest() {
  TimerSteps.store(0);
  PostedThrough.store(0);
  DueSteps.store(0);
}

uint32_t tEventGenerator::StepsUntilDue() {
  if (EventGenerator().address_.IsNone()) return kLongestWaitTicks;
  const int32_t ahead = static_cast<int32_t>(DueStepOf(DueSteps.load(std::memory_order_acquire)) -
                                             TimerSteps.load(std::memory_order_relaxed));
  return ahead > 1 ? static_cast<uint32_t>(ahead) : 1;
}

void tEventGenerator::ProcessIntervals(const tMsgEGProcessInterval& message) {
  bool busyStepsRead = false;
  for (uint32_t i = 1; i <= message.steps; ++i) busyStepsRead |= ProcessTick(i == message.steps);
  // The flag the held-back busy steps read is taken once they all have: the
  // next step sees whether the idle task ran since.
  if (busyStepsRead) TakeIdleFlag();
  if (!message.fromTimer) return;
  tLockScope lock(Lock);
  tickOffset_ = message.through - tick_;
}

uint32_t tEventGenerator::NowTick() const {
  uint32_t timerNow = 0;
  {
    tKernelLockScope kernel;
    timerNow = TimerSteps.load(std::memory_order_relaxed) + TickStepsNotYetRun();
  }
  const uint32_t now = timerNow - tickOffset_;
  return static_cast<int32_t>(now - tick_) > 0 ? now : tick_;
}

void tEventGenerator::TicksUntilDue(uint32_t& first, uint32_t& second) const {
  tDueTicks due(kLongestWaitTicks);
  // The node steps on every tick while it has a bus to serve.
  if (Nmea2000WantsEveryTick()) due.Offer(1, 1);
  for (int32_t i = 0; i < pulses_.Count(); ++i)
    if (const auto* info = pulses_.At(i)->object.As<tUpdateInfo>())
      due.Offer(static_cast<int32_t>(info->dueTick - tick_), info->interval / kMsPerTick);
  // The countdown jobs run on the tick that takes the value 0, but wake
  // nobody for it: they go with a tick that is due anyway within the
  // leeway.
  const auto offerCountdown = [&due](int64_t ticks, int64_t period) {
    due.Offer(ticks + kCountdownLeewayTicks, period);
  };
  offerCountdown(int64_t(storageCheckCountdown_) + 1, kStorageCheckReload + 1);
  if (startup_.DataSearchReady)
    offerCountdown(int64_t(kSettingsSaveAfter) + 2 - settingsSaveCounter_, kSettingsSaveAfter + 2);
  offerCountdown(int64_t(dataItem29Countdown_) + 1, kDataItem29Reload + 1);
  offerCountdown(int64_t(sonarLogCommitCountdown_) + 1, kSonarLogCommitReload + 1);
  offerCountdown(int64_t(secondsCountdown_) + 1, kSecondsReload + 1);
  due.Offer(Navigation.TicksUntilDemoWork());
  const auto offerMs = [&due](int32_t ms) { due.Offer(ms <= 0 ? 1 : (ms + kMsPerTick - 1) / kMsPerTick); };
  if (SerialData.HeadingValid.load() != 0)
    offerMs(static_cast<int32_t>(SerialData.HeadingDue.load() - GetMilliseconds()));
  if (const int32_t ms = Navigation.MsUntilHeldHeading(); ms >= 0) offerMs(ms);
  // The busy level steps and events 54 and 46 go out on their own ticks
  // only while a window listens; otherwise the steps run with the next due
  // tick, which takes the idle flag as it then stands for each of them.
  uint8_t listened = 0;
  for (int32_t i = 0; i < listenerCount_; ++i) listened |= listenerTickEvents_[i];
  if (listened & kListens54) due.Offer(busyLevelCountdown_, kBusyStepReload);
  if (listened & kListens46) due.Offer(int64_t(event46Countdown_) + 1, kEvent46Reload + 1);
  // The sonar's upkeep (tSonar::PeriodicUpdate) has no work yet; once it
  // has, its due tick belongs here.
  first = due.First();
  second = due.Second();
}

void tEventGenerator::PublishDueTick() {
  tLockScope lock(Lock);
  uint32_t first = 0, second = 0;
  TicksUntilDue(first, second);
  const uint32_t step = tick_ + first + tickOffset_;
  const uint64_t before =
      DueSteps.exchange(DueStepsOf(step, tick_ + second + tickOffset_), std::memory_order_acq_rel);
  // Sooner than the timer knew: it may be asleep until the old one.
  if (static_cast<int32_t>(step - DueStepOf(before)) < 0) RescheduleTick();
}

uint32_t tEventGenerator::TickCount() const {
  tLockScope lock(Lock);
  return tick_ + (TimerSteps.load(std::memory_order_acquire) - PostedThrough.load(std::memory_order_acquire));
}

void tEventGenerator::ProcessInterval() { ProcessTick(true); }

bool tEventGenerator::ProcessTick(bool lastOfPost) {
  Lock.Enter();
  CountNmea2000Tick(lastOfPost);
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
  const tGPSKV::tDemoTickResult demo = Navigation.OnDemoTick();
  const bool headingTurned = Navigation.AnnounceHeldHeading();
  if (secondsCountdown_-- == 0) {
    ++CoreRecord.RunningSeconds;
    secondsCountdown_ = kSecondsReload;
  }
  bool busyStepRan = false;
  if (busyLevelCountdown_-- <= 1) {
    busyLevelCountdown_ = kBusyStepReload;
    busyStepRan = true;
    if ((lastOfPost ? TakeIdleFlag() : IdleFlag.load()) != 0) {
      if (busyLevel_ > 0) busyLevel_ -= kBusyLevelFall;
    } else if (busyLevel_ < kBusyLevelCeiling) {
      ++busyLevel_;
    }
  }
  const bool processorFree = busyStepRan && busyLevel_ < kBusyLevelQuiet;
  const bool refresh = event46Countdown_-- <= 0;
  if (refresh) event46Countdown_ = kEvent46Reload;
  Lock.Leave();

  Navigation.AfterDemoTick(demo);
  if (headingTurned) NotifyEvent(kEventNavigationRecord);
  if (processorFree) NotifyEvent(kEventProcessorFree);
  if (ProductHasSonar()) tSonar::PeriodicUpdate();
  if (refresh) NotifyEvent(kEventPeriodicRefresh);
  return busyStepRan && !lastOfPost;
}

void tEventGenerator::AddPulseUpdate(int32_t interval, tMailAddress requester) {
  tLockScope lock(Lock);
  const int32_t period = std::max(interval, kShortestPulseMs);
  uint32_t dueTick = NowTick() + uint32_t(period / kMsPerTick);
  // Pulses of one period share their ticks, so that they wake the unit
  // once: a new one takes the tick of one already listed, which is never
  // later than its own.
  for (int32_t i = 0; i < pulses_.Count(); ++i) {
    const auto* listed = pulses_.At(i)->object.As<tUpdateInfo>();
    if (listed == nullptr || listed->interval == 0 || listed->interval / kMsPerTick != period / kMsPerTick)
      continue;
    if (static_cast<int32_t>(listed->dueTick - dueTick) < 0) dueTick = listed->dueTick;
    break;
  }
  tRef<tUpdateInfo> info = tRef<tUpdateInfo>::New(period, dueTick);
  if (!info || !pulses_.Add(interval, requester, tAnyRef(info)))
    DebugPrint("EventGenerator: pulse of %d ms for mailbox %d refused\n", int(interval), int(requester.slot));
  PublishDueTick();
}

void tEventGenerator::AddDelayedCallback(uint32_t delay, uint16_t key, tMailAddress requester) {
  tLockScope lock(Lock);
  tRef<tUpdateInfo> info = tRef<tUpdateInfo>::New(0, NowTick() + delay / kMsPerTick);
  if (!info || !pulses_.Add(key, requester, tAnyRef(info)))
    DebugPrint("EventGenerator: callback %u for mailbox %d refused\n", unsigned(key), int(requester.slot));
  PublishDueTick();
}

void tEventGenerator::RemovePulseUpdate(int32_t interval, tMailAddress requester) {
  tLockScope lock(Lock);
  pulses_.Remove(interval, requester);
}

void tEventGenerator::RemoveDelayedCallback(uint16_t key, tMailAddress requester) {
  tLockScope lock(Lock);
  for (int32_t i = 0; i < pulses_.Count(); ++i) {
    tKeyedEntry* entry = pulses_.At(i);
    const auto* info = entry->object.As<tUpdateInfo>();
    // Only a callback: a pulse of the same requester is keyed by its
    // interval, which may equal the key.
    if (entry->key == key && entry->address == requester && info && info->interval == 0) {
      pulses_.RemoveAt(&i);
      return;
    }
  }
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
