// The "Sonar" task: its mailbox, the start of the package object, the
// dispatch of its messages, the sensor handlers and their notices, the
// range-cell and chart-update notices, the simulator tick and the upkeep
// the event generator drives.

#include "sonar/Sonar.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "device/ModelTable.h"
#include "gps/GPSFix.h"
#include "gps/GPSMessages.h"
#include "gps/Positions.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/ComponentServer.h"
#include "kernel/Event.h"
#include "kernel/KernelLock.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/PackageTask.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "kernel/Time.h"
#include "platform/Clock.h"
#include "sonar/PackageSonar.h"
#include "sonar/SonarMessages.h"
#include "storage/datastorage/InterfaceDataStorage.h"

tEvent SonarStartEvent;

namespace {

// The simulator counts in steps of the tick's 50 ms call, each releasing
// one column at most; the bank holds the second the tick may sleep.
constexpr int32_t kSimulatorStepMs = 50;
constexpr uint32_t kMaxBankedMs = 1000;
constexpr int32_t kStubTickCycle = 400;

// Posts a fresh message built by make to every entry of a list whose
// mailbox is not full (the package lock is held).
template <class tMake>
void NotifyList(tKeyedList& list, tMake make) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    const tKeyedEntry& entry = *list.At(i);
    // A subscriber that does not read its queue misses notices until it does.
    if (MailboxTable.QueueLength(entry.address) >= tSonar::kFullQueue) continue;
    tMessageRef message = make(uint16_t(entry.key), entry);
    if (message) MailboxTable.Send(entry.address, std::move(message), kSonarSendWait);
  }
}

}  // namespace

void tSonarSourceStub::HoldOff() {
  tKernelLockScope lock;
  holdOff_ = ticks_ + 2;
}

bool tSonarSourceStub::CountDown() {
  tKernelLockScope lock;
  for (size_t i = 0; i < TimedList.size();) {
    if (--TimedList[i].Countdown <= 0) {
      TimedList[i] = TimedList.back();
      TimedList.pop_back();
    } else {
      ++i;
    }
  }
  if (optionCountdown_ > 0 && --optionCountdown_ == 0) sendOptions_ = 1;
  if (!SecondList.empty() && Simulation) SecondList.clear();
  if (--tickCounter_ <= 0) tickCounter_ = kStubTickCycle;
  return sendOptions_ != 0;
}

void tSonarSourceStub::OptionsSent() {
  tKernelLockScope lock;
  timing_[0] = timing_[1] = -1;
  commitCountdown_ = 1000;
  sendOptions_ = 0;
}

bool tSonarSourceStub::CommitDue() {
  tKernelLockScope lock;
  return commitCountdown_ > 0 && --commitCountdown_ == 0;
}

void tSonar::SetOwnAddress(tMailAddress address) {
  tLockScope lock(lock_);
  ownAddress_ = address;
  stub_.SetOwnAddress(address);
  tKernelLockScope kernel;
  tickAddress_ = address;
  // A task's start starts the simulator's count afresh.
  columnPosted_ = tickStarted_ = 0;
  simulatorBank_ = 0;
  simulatorCountdown_ = 0;
}

tMailAddress tSonar::OwnAddress() {
  tLockScope lock(lock_);
  return ownAddress_;
}

void tSonar::Initialise() {
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  SetSetupIndex(setup, true);
  tSonarChannelSelection channels;
  sonar.ReadSetting5(setup, channels);
  ApplyChannelSelection(setup, channels, false);
  for (int16_t entry = 0; entry < kSonarChartSlotCount; ++entry) {
    tSonarGainSettings gain;
    sonar.ReadSetting6(entry, int16_t(setup), gain);
    ApplyGainSettings(setup, entry, gain, false);
    tSonarPaletteScale scale;
    sonar.ReadSetting94(entry, int16_t(setup), scale);
    ApplyPaletteScale(setup, entry, scale);
  }
  tSonarChartSettings chart;
  sonar.ReadSetting7(setup, chart);
  SetChartSettings(setup, chart, true);
  {
    // The chart starts on the stored speed: a slower chart drops columns
    // from the first one on.
    tLockScope lock(lock_);
    for (int32_t slot = 0; slot < kSonarChartSlotCount; ++slot) ResetSlotColumns(slot);
  }
  tSonarPaletteChoice palettes;
  sonar.ReadSetting12(setup, palettes);
  ApplyPaletteSelection(setup, palettes);
  tSonarTestOptions test;
  sonar.ReadSetting16(test);
  SetTestOptions(test);
  tSonarSetupNames names;
  sonar.ReadSetting109(names);
  SetSetupNames(names);
  RefreshChartState();
  ApplyChartRange();
}

void tSonar::ResetSlotColumns(int32_t slot) {
  const int16_t speed = copies_.Chart.ChartSpeed;
  if (speed != 8) {
    std::memset(buffers_[slot].Cells, 0, sizeof buffers_[slot].Cells);
    std::memset(buffers_[slot].Extra, 0, sizeof buffers_[slot].Extra);
    buffers_[slot].Pending = 0;
  }
  slots_[slot].SpeedCountdown = 8 - speed;
}

void tSonar::PublishPingPeriod() {
  const int32_t period = slots_[currentSlot_].PingPeriod;
  tKernelLockScope kernel;
  tickPingPeriod_ = period;
}

int32_t tSonar::SlotChannel(int32_t slot) const {
  if (slot == 0) return copies_.Channels.Conventional.PrimaryChannel;
  if (slot == 1) return copies_.Channels.Conventional.SecondaryChannel;
  return copies_.Channels.Imaging.PrimaryChannel;
}

void tSonar::UpdateGainRamp(int32_t slot) {
  tLockScope lock(lock_);
  activeChannel_ = SlotChannel(slot);
  const tSonarChartSettings& chart = copies_.Chart;
  BuildGainRamp(gainRamps_[slot], activeChannel_, chart.UpperLimit, chart.LowerLimit,
                copies_.Gain[slot].SurfaceFilterLevel);
}

void tSonar::HandleMessage(const tMessageRef& message) {
  if (!message) return;
  if (message->packageId == kGPSPackageId && message->number == kMsgGPGPSUpdate) {
    StoreFix(MessageAs<tMsgGPGPSUpdate>(message)->Fix);
    return;
  }
  if (message->packageId != kSonarPackageId) return;
  switch (message->number) {
    case kMsgSNScrollChart: OnScrollChart(); break;
    case kMsgSNSimulateColumn: OnSimulateColumn(); break;
    case kMsgSNSpeedUpdate: {
      const tMsgSNSpeedUpdate& m = *MessageAs<tMsgSNSpeedUpdate>(message);
      OnSpeedUpdate(m.Speed, m.Valid != 0);
      break;
    }
    case kMsgSNTemperatureUpdate: {
      const tMsgSNTemperatureUpdate& m = *MessageAs<tMsgSNTemperatureUpdate>(message);
      OnTemperatureUpdate(m.Temperature, m.Valid);
      break;
    }
    case kMsgSNDepthUpdate: {
      const tMsgSNDepthUpdate& m = *MessageAs<tMsgSNDepthUpdate>(message);
      OnDepthUpdate(m.Depth, m.Valid != 0, m.Channel);
      break;
    }
    case kMsgSNSetSonarServerOptions: {
      tLockScope lock(lock_);
      stub_.SetOptions(MessageAs<tMsgSNSetSonarServerOptions>(message)->Flag);
      break;
    }
    case kMsgSNSetStandbyMode: {
      tLockScope lock(lock_);
      sonarRunning_ = MessageAs<tMsgSNSetStandbyMode>(message)->Standby != 0 ? 0 : 1;
      break;
    }
    // No sender makes any other number of this package.
    default: break;
  }
}

void tSonar::StoreFix(const tGPSFix& fix) {
  const tMercatorPoint position = LatLonToMercator(tLatLon{fix.Latitude, fix.Longitude});
  tLockScope lock(lock_);
  fixFlag_ = fix.PositionValid;
  fixPosition_ = position;
}

void tSonar::OnDepthUpdate(float depth, bool valid, int32_t channel) {
  tLockScope lock(lock_);
  // A paused chart keeps its last depth.
  if (!copies_.Chart.ScrollChart && valid) return;
  const tSonarChannelBlock& block1 = copies_.Channels.Conventional;
  const tSonarChannelBlock& block2 = copies_.Channels.Imaging;
  if (depth < 0.001f) {
    valid = false;
    depth = depths_[channel >= 0 && channel <= 2 ? 0 : 1].Depth;
  }
  int32_t chosen = channel == block1.PrimaryChannel ? 0 : 1;
  if (replayActive_ && !stub_.IsActive()) chosen = channel >= 0 && channel <= 2 ? 0 : 1;
  depths_[chosen] = {depth, uint8_t(valid ? 1 : 0), channel};
  int32_t slot = -1;
  if (channel == block1.PrimaryChannel)
    slot = 0;
  else if (channel == block1.SecondaryChannel)
    slot = 1;
  else if (channel == block2.PrimaryChannel)
    slot = 2;
  else if (channel == block2.SecondaryChannel)
    slot = 3;
  if (slot >= 0) {
    slots_[slot].SlotDepth = depth;
    slots_[slot].DepthValid = valid ? 1 : 0;
  }
  const tSonarDepth first = depths_[0], second = depths_[1];
  NotifyList(lists_[kSonarDepthList], [&](uint16_t key, const tKeyedEntry&) {
    tRef<tMsgSNNewDepth> m = tRef<tMsgSNNewDepth>::New();
    if (!m) return tMessageRef();
    m->Key = key;
    m->Depth = first.Depth;
    m->Valid = first.Valid;
    m->SecondDepth = second.Depth;
    m->SecondValid = second.Valid;
    m->Channel = first.Channel;
    m->SecondChannel = second.Channel;
    return tMessageRef(std::move(m));
  });
}

void tSonar::OnTemperatureUpdate(const float (&values)[3], const uint8_t (&valid)[3]) {
  tLockScope lock(lock_);
  for (int32_t i = 0; i < 3; ++i) temperatures_[i] = {values[i], uint8_t(valid[i] ? 1 : 0)};
  NotifyList(lists_[kSonarTemperatureList], [this](uint16_t key, const tKeyedEntry&) {
    tRef<tMsgSNNewTemperature> m = tRef<tMsgSNNewTemperature>::New();
    if (!m) return tMessageRef();
    m->Key = key;
    for (int32_t i = 0; i < 3; ++i) {
      m->Temperature[i] = temperatures_[i].Value;
      m->Valid[i] = temperatures_[i].Valid;
    }
    return tMessageRef(std::move(m));
  });
}

void tSonar::OnSpeedUpdate(float speed, bool valid) {
  tLockScope lock(lock_);
  waterSpeed_ = {speed, uint8_t(valid ? 1 : 0)};
  NotifyList(lists_[kSonarWaterSpeedList], [this](uint16_t key, const tKeyedEntry&) {
    tRef<tMsgSNNewWaterSpeed> m = tRef<tMsgSNNewWaterSpeed>::New();
    if (!m) return tMessageRef();
    m->Key = key;
    m->Speed = waterSpeed_.Value;
    m->Valid = waterSpeed_.Valid;
    return tMessageRef(std::move(m));
  });
}

void tSonar::SendNewSonarPosition(const tLatLon& position, uint8_t valid, float course, float speed,
                                  float third, uint8_t thirdValid) {
  tLockScope lock(lock_);
  NotifyList(lists_[kSonarPositionList], [&](uint16_t key, const tKeyedEntry&) {
    tRef<tMsgSNNewSonarPosition> m = tRef<tMsgSNNewSonarPosition>::New();
    if (!m) return tMessageRef();
    m->Key = key;
    m->Position = position;
    m->Valid = valid;
    m->Course = course;
    m->Speed = speed;
    m->Altitude = third;
    m->AltitudeValid = thirdValid;
    return tMessageRef(std::move(m));
  });
}

void tSonar::SendChartUpdate() {
  tLockScope lock(lock_);
  NotifyList(lists_[kSonarChartUpdateList], [](uint16_t key, const tKeyedEntry&) {
    tRef<tMsgSNChartUpdate> m = tRef<tMsgSNChartUpdate>::New();
    if (m) m->Key = key;
    return tMessageRef(std::move(m));
  });
}

void tSonar::SendRangeCellUpdate(int32_t level, int16_t bottomRow, int16_t surfaceRow) {
  tLockScope lock(lock_);
  const int32_t slot = currentSlot_;
  const tSonarColumnBuffer& buffer = buffers_[slot];
  NotifyList(lists_[kSonarRangeCellList], [&](uint16_t key, const tKeyedEntry& entry) {
    tRef<tMsgSNRangeCellUpdate> m = tRef<tMsgSNRangeCellUpdate>::New();
    if (!m) return tMessageRef();
    m->Key = key;
    tRangeCellColumn& c = m->Column;
    c.ChartLevel = uint8_t(level);
    c.Slot = slot;
    c.Channel = copies_.Channels.Conventional.PrimaryChannel;
    c.UpperLimit = copies_.Chart.UpperLimit;
    c.LowerLimit = buffer.LowerAtStore;
    const tRangeCellUpdateInfo* info = entry.object.As<tRangeCellUpdateInfo>();
    const int32_t wanted = info != nullptr ? info->CellCount : -1;
    if (wanted == -1 || wanted > kSonarColumnCells - 1 || wanted < 1) {
      c.BottomRow = bottomRow;
      c.SurfaceRow = surfaceRow;
      c.CellCount = kSonarColumnCells;
      c.Cells = tRangeCellArray::CopyOf(buffer.Cells, kSonarColumnCells);
    } else {
      c.BottomRow = int16_t(bottomRow * wanted / kSonarColumnCells);
      c.SurfaceRow = int16_t(surfaceRow * wanted / kSonarColumnCells);
      c.CellCount = uint16_t(wanted);
      if (c.Cells.Resize(wanted)) ResampleColumn(kSonarColumnCells, buffer.Cells, wanted, c.Cells.Data);
    }
    return tMessageRef(std::move(m));
  });
}

void tSonar::SimulatorTick() {
  tSonar& sonar = Sonar();
  tKernelLockScope kernel;
  const uint32_t now = GetMilliseconds();
  // The tick sleeps through steps when nothing else is due: the time slept
  // is banked and counted in the tick's own steps, so the pings keep their
  // period whatever the wake pattern. A stall longer than the bank holds is
  // dropped rather than released as a flood of columns.
  // The first call only starts the count, its column due at once.
  const uint32_t slept = sonar.tickStarted_ ? now - sonar.lastTick_ : uint32_t(kSimulatorStepMs);
  sonar.tickStarted_ = 1;
  sonar.simulatorBank_ = std::min<uint32_t>(sonar.simulatorBank_ + slept, kMaxBankedMs);
  sonar.lastTick_ = now;
  sonar.ReleaseDueColumn();
}

void tSonar::ReleaseDueColumn() {
  while (stepReady_ && !columnPosted_ && simulatorBank_ >= kSimulatorStepMs) {
    simulatorBank_ -= kSimulatorStepMs;
    simulatorCountdown_ -= kSimulatorStepMs;
    if (simulatorCountdown_ > 0) continue;
    simulatorCountdown_ += tickPingPeriod_;
    if (simulatorCountdown_ < 0) simulatorCountdown_ = tickPingPeriod_;
    // The column generator and the replay run on the Sonar task, which this
    // message wakes; the rest of the bank waits until its step is done, as
    // the next column's period is the one that step publishes.
    if (tickAddress_.slot < 0) continue;
    tRef<tMsgSNSimulateColumn> message = tRef<tMsgSNSimulateColumn>::New();
    if (!message) continue;
    columnPosted_ = 1;
    if (MailboxTable.Send(tickAddress_, tMessageRef(std::move(message)), kSonarSendWait) != 0)
      columnPosted_ = 0;
  }
}

void tSonar::PeriodicUpdate() {
  tSonar& sonar = Sonar();
  tSonarChannelSelection record;
  int32_t setup = 0;
  {
    tLockScope lock(sonar.lock_);
    record = sonar.copies_.Channels;
    setup = sonar.copies_.SetupIndex;
  }
  // A channel the product does not offer falls back to the first. The
  // model's colour class (1, 2 or 5) is no count of channels: a 200/83 kHz
  // unit is of class 2 and offers channel 2, so the channels offered are
  // those of the model's sonar feature bits.
  bool changed = false;
  for (int32_t* channel : {&record.Conventional.PrimaryChannel, &record.Conventional.SecondaryChannel}) {
    if (*channel != 0 && !(*channel > 0 && *channel < kSonarChannelCount && HasProductFeature(*channel))) {
      *channel = 0;
      changed = true;
    }
  }
  if (changed) {
    tPackageSonar().WriteSetting5(setup, record, true);
    tInterfaceGroupManager().OptionsChanged();
  }
  tSonarSourceStub& stub = sonar.stub_;
  if (stub.CountDown()) {
    stub.OptionsSent();
    tPackageSonar().WriteSetting141(true);
    tInterfaceGroupManager().OptionsChanged();
  }
  if (stub.CommitDue()) {
    int32_t id = kSonarServerOptionsRecord;
    tInterfaceDataStorage().CommitObject(id, 0);
  }
}

tSonarColumnBuffer tSonar::ColumnBuffer(int32_t slot) {
  tLockScope lock(lock_);
  return buffers_[std::clamp(slot, 0, kSonarChartSlotCount - 1)];
}

tSonarPalette tSonar::Palette(int32_t slot) {
  tLockScope lock(lock_);
  return palettes_[std::clamp(slot, 0, kSonarChartSlotCount - 1)];
}

void tSonar::CopyGainRamp(int32_t slot, uint8_t (&ramp)[kSonarRampRows]) {
  tLockScope lock(lock_);
  std::copy(std::begin(gainRamps_[std::clamp(slot, 0, kSonarChartSlotCount - 1)]),
            std::end(gainRamps_[std::clamp(slot, 0, kSonarChartSlotCount - 1)]), ramp);
}

int32_t tSonar::CurrentSlot() {
  tLockScope lock(lock_);
  return currentSlot_;
}

bool tSonar::StepReady() {
  tKernelLockScope kernel;
  return stepReady_ != 0;
}

void tSonar::SetCurrentSlotForTest(int32_t slot) {
  tLockScope lock(lock_);
  currentSlot_ = std::clamp(slot, 0, kSonarChartSlotCount - 1);
  PublishPingPeriod();
}

void tSonar::SetSyntheticReplay(bool on) {
  tLockScope lock(lock_);
  syntheticReplay_ = on ? 1 : 0;
}

void tSonar::SonarTask(void*) {
  tSonar& sonar = Sonar();
  tPackageTaskSteps steps;
  steps.PackageId = kSonarPackageId;
  steps.OwnAddress = [&sonar](tMailAddress address) { sonar.SetOwnAddress(address); };
  // The records are read once data storage holds the stored ones: the event
  // generator's start-up, which the registration lets go on, tells when.
  steps.AfterRegistering = [&sonar] {
    SonarStartEvent.Wait();
    if (IsShuttingDown()) return;
    sonar.Initialise();
    sonar.StartPackage();
  };
  steps.Handle = [&sonar](const tMessageRef& message) { sonar.HandleMessage(message); };
  RunPackageTask(steps);
}

// The "SonarMaster" and "SonarSPI" tasks are the module link's
// (module/SonarMaster.cpp, module/SonarSPITask.cpp).
