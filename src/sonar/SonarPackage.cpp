// The sonar package object's own operations: subscriber lists and their
// notices, sensor values, the dual-channel mode, sensitivities and the
// chart-state block, the chart channel, and the column records of a view.

#include <algorithm>
#include <atomic>
#include <new>

#include "device/ModelTable.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/StartupFlags.h"
#include "kernel/Trace.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarChart.h"
#include "sonar/SonarMessages.h"
#include "sonar/SonarTables.h"
#include "sonar/Transducers.h"
#include "sonar/module/SonarMaster.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

constexpr int32_t kPrimaryDepth = 0;
constexpr int32_t kSecondaryDepth = 1;

// Indexed by the eSonarList value, so the order has to follow that enumeration.
constexpr const char* kListNames[kSonarListCount] = {"chart update",       "depth",       "temperature",
                                                     "sonar position",     "water speed", "range cells",
                                                     "ping configuration", "sensitivity"};

bool IsSlot(int32_t slot) { return slot >= 0 && slot < kSonarChartSlotCount; }
bool IsSub(int32_t sub) { return sub == 0 || sub == 1; }
bool IsChannel(int32_t channel) { return channel >= 0 && channel < kSonarChannelCount; }
bool IsImagingChannel(int32_t channel) { return channel == 3 || channel == 4; }

// The chart view behind an id; null when the id names something else.
tSonarChart* ChartOf(const tResourceID& view) { return dynamic_cast<tSonarChart*>(view.Object()); }

}  // namespace

namespace {

// Made at the first use, from the model then known, and never destroyed:
// tasks may still call in while the process ends. Only ResetForTest takes
// it away, for the next use to make a fresh one.
std::atomic<tSonar*> TheSonar{nullptr};

}  // namespace

tSonar& Sonar() {
  // The acquire pairs with the release of the exchange below, so a task that sees the pointer also
  // sees the finished object.
  tSonar* sonar = TheSonar.load(std::memory_order_acquire);
  if (sonar != nullptr) return *sonar;
  // Users racing to the first use keep the one object stored first.
  tSonar* made = new tSonar;
  // A failed exchange writes the winner's pointer into sonar, which is what the last line returns
  // after the spare object is deleted.
  if (TheSonar.compare_exchange_strong(sonar, made, std::memory_order_acq_rel)) return *made;
  delete made;
  return *sonar;
}

// References handed out by Sonar() before this call dangle afterwards, so no other task may still
// be using the object.
void tSonar::ResetForTest() {
  delete TheSonar.exchange(nullptr, std::memory_order_acq_rel);
  ResetTransducerCapabilitiesForTest();
}

tSonarChartState DefaultSonarChartState(int32_t setup) {
  const bool chart = ProductHasChart() != 0;
  tSonarChartState state;
  for (int32_t slot = 0; slot < kSonarChartSlotCount; ++slot) {
    for (int32_t sub = 0; sub < 2; ++sub) {
      // 95 applies only to a product without a chart outside setup 8; all other cases start at the
      // full 100.
      state.Sensitivity(slot, sub) = !chart && setup != 8 ? 95 : 100;
      state.Adjustment(4, slot, sub) = 25;
    }
    state.Adjustment7(slot) = chart ? 89 : 0;
  }
  return state;
}

tSonar::tSonar() {
  copies_.Channels = DefaultSonarChannels(0);
  for (int32_t slot = 0; slot < kSonarChartSlotCount; ++slot) ResetSlotColumns(slot);
  for (int32_t slot = 0; slot < kSonarChartSlotCount; ++slot) {
    copies_.Gain[slot] = DefaultSonarGain(0);
    copies_.PaletteScale[slot] = DefaultSonarPaletteScale(0);
  }
  copies_.Palettes = DefaultSonarPaletteChoice(0);
  chartState_ = DefaultSonarChartState(0);
  activeChannel_ = copies_.Channels.Conventional.PrimaryChannel;
}

bool tSonar::Subscribe(eSonarList list, int16_t key, tMailAddress address, tAnyRef object) {
  if (list < 0 || list >= kSonarListCount) return false;
  tLockScope lock(lock_);
  // The cast through uint16_t keeps a negative key from being sign-extended: -1 is stored as
  // 65535. Unsubscribe converts the same way, or it would not find the entry.
  if (lists_[list].Add(int32_t(uint16_t(key)), address, std::move(object))) return true;
  DebugPrint("Sonar: %s list full, subscriber %d at mailbox %d refused", kListNames[list], int(key),
             int(address.slot));
  return false;
}

void tSonar::Unsubscribe(eSonarList list, int16_t key, tMailAddress address) {
  if (list < 0 || list >= kSonarListCount) return;
  tLockScope lock(lock_);
  lists_[list].Remove(int32_t(uint16_t(key)), address);
}

int16_t tSonar::SubscriberCount(eSonarList list) {
  if (list < 0 || list >= kSonarListCount) return 0;
  tLockScope lock(lock_);
  return lists_[list].Count();
}

void tSonar::ClearSubscribersForTest() {
  tLockScope lock(lock_);
  for (tKeyedList& list : lists_) list.RemoveAll();
}

void tSonar::SendNewSensitivity() {
  tLockScope lock(lock_);
  tKeyedList& list = lists_[kSonarSensitivityList];
  for (int32_t i = 0; i < list.Count(); ++i) {
    const tKeyedEntry& entry = *list.At(i);
    // A subscriber that does not read its queue misses notices until it does.
    if (MailboxTable.QueueLength(entry.address) >= kFullQueue) continue;
    tRef<tMsgSNNewSensitivity> message = tRef<tMsgSNNewSensitivity>::New();
    if (!message) continue;
    message->Key = entry.key;
    // The sensitivities are the first eight words of the chart state, so they are copied by
    // position.
    for (int32_t k = 0; k < tMsgSNNewSensitivity::kCount; ++k) message->Values[k] = chartState_.Words[k];
    MailboxTable.Send(entry.address, tMessageRef(std::move(message)), kSonarSendWait);
  }
}

void tSonar::GetDepth(float& depth, uint8_t& valid) {
  tLockScope lock(lock_);
  depth = depths_[kPrimaryDepth].Depth;
  valid = depths_[kPrimaryDepth].Valid;
}

void tSonar::GetTemperatures(float (&values)[3], uint8_t (&valid)[3]) {
  tLockScope lock(lock_);
  for (int32_t i = 0; i < 3; ++i) {
    values[i] = temperatures_[i].Value;
    valid[i] = temperatures_[i].Valid;
  }
}

void tSonar::GetWaterSpeed(float& speed, uint8_t& valid) {
  tLockScope lock(lock_);
  speed = waterSpeed_.Value;
  valid = waterSpeed_.Valid;
}

// Keeps the wish in requestedDual_ apart from the mode in force, which also needs two different
// channels. A quiet call skips both HoldOff and Notify, and Notify comes only after the lock scope
// has closed.
void tSonar::SetDualChannelMode(bool requested, bool quiet) {
  {
    tLockScope lock(lock_);
    if (!quiet) stub_.HoldOff();
    requestedDual_ = requested ? 1 : 0;
    const tSonarChannelBlock& block = copies_.Channels.Conventional;
    const bool dual = requested && block.PrimaryChannel != block.SecondaryChannel;
    dualChannel_.store(dual ? 1 : 0, std::memory_order_release);
    // A secondary depth left from dual mode would otherwise still read as valid.
    if (!dual) depths_[kSecondaryDepth].Valid = 0;
    if (!stub_.IsActive() && activeChannel_ != block.PrimaryChannel) {
      activeChannel_ = block.PrimaryChannel;
      ResetLastCounters();
    }
  }
  if (!quiet) stub_.Notify();
}

void tSonar::SetServerSettingsByte(uint8_t value) {
  tLockScope lock(lock_);
  serverSettings_ = value;
}

uint8_t tSonar::GetServerSettingsByte() {
  tLockScope lock(lock_);
  return serverSettings_;
}

void tSonar::StoreSettingsRecord9(const uint8_t (&record)[32]) {
  tLockScope lock(lock_);
  std::copy(std::begin(record), std::end(record), alarms_);
}

void tSonar::GetSettingsRecord9(uint8_t (&record)[32]) {
  tLockScope lock(lock_);
  std::copy(std::begin(alarms_), std::end(alarms_), record);
}

// Moves one sensitivity by delta within minimum..100 and moves the stored offset by the part
// actually applied. The minimum is 0, or the slot's ColumnValueA if that is higher and automatic
// sensitivity is on. Afterwards the change is broadcast, saved and redrawn, all while locked.
void tSonar::AdjustSensitivity(int32_t sub, int32_t slot, int16_t delta, bool quiet, bool& clamped) {
  tLockScope lock(lock_);
  if (!quiet) stub_.HoldOff();
  // Set before the range check, so a caller with a bad slot or sub still gets a defined answer.
  clamped = false;
  if (!IsSlot(slot) || !IsSub(sub)) return;
  tSonarSlot& s = slots_[slot];
  const int32_t sensitivity = chartState_.Sensitivity(slot, sub);
  int32_t offset = chartState_.SensitivityOffset(slot, sub);
  int32_t minimum = 0;
  if (copies_.Gain[slot].AutoSensitivity) {
    minimum = std::max<int32_t>(s.ColumnValueA, 0);
    const int32_t automatic = s.ColumnValueB;
    // With an automatic value of 60, an offset of -50 and a minimum of 20, a step of 5 would still
    // end at 15, below the minimum. The offset is first lifted to -40, so the step ends at 25.
    if (delta > 0 && offset + automatic < minimum) offset = minimum - automatic;
    if (delta < 0 && offset + automatic > 100) offset = 100 - automatic;
  }
  int32_t applied = delta;
  int32_t next = sensitivity + delta;
  if (next < minimum) {
    clamped = true;
    // With a sensitivity of 25, a minimum of 20 and a delta of -10, next is 15, so only -5 is
    // applied.
    applied = minimum - sensitivity;
    next = minimum;
  }
  if (next > 100) {
    clamped = true;
    // From 95 with a delta of 10, next is 105; taking off the surplus 5 leaves 5 applied and next
    // at 100.
    applied -= next - 100;
    next = 100;
  }
  chartState_.Sensitivity(slot, sub) = int16_t(next);
  chartState_.SensitivityOffset(slot, sub) = int16_t(offset + applied);
  if (stub_.IsActive() || !copies_.Chart.ScrollChart) s.CurrentSensitivity = int16_t(next);
  // The chart level follows the first sensitivity only; a change of sub 1 leaves it alone.
  if (sub == 0) s.ChartLevel = ComputeChartLevel(next, copies_.Channels.Conventional.PrimaryChannel);
  SendNewSensitivity();
  StoreChartState();
  RedrawSlotViews(slot);
}

void tSonar::RefreshChartState() {
  tLockScope lock(lock_);
  tSonarChartState stored;
  // Read into a local copy first, so the kernel lock is held for the assignment alone and not
  // across the settings access.
  tPackageSonar().ReadSetting77(copies_.SetupIndex, stored);
  {
    tKernelLockScope kernel;
    chartState_ = stored;
  }
  chartStateDirty_ = 1;
}

// Takes the kernel lock just for the copy and writes the setting after leaving it. It takes no
// package lock although it reads copies_, so the caller has to hold that, as AdjustSensitivity
// does.
void tSonar::StoreChartState() {
  tSonarChartState copy;
  {
    tKernelLockScope kernel;
    copy = chartState_;
  }
  tPackageSonar().WriteSetting77(copies_.SetupIndex, copy);
}

bool tSonar::GetChartStateWord(int32_t index, int16_t& value) {
  if (index < 0 || index >= tSonarChartState::kWords) return false;
  tLockScope lock(lock_);
  tKernelLockScope kernel;
  value = chartState_.Words[index];
  return true;
}

// Changes the word in memory only: unlike AdjustSensitivity it neither tells subscribers nor saves
// the block.
bool tSonar::SetChartStateWord(int32_t index, int16_t value) {
  if (index < 0 || index >= tSonarChartState::kWords) return false;
  tLockScope lock(lock_);
  tKernelLockScope kernel;
  chartState_.Words[index] = value;
  return true;
}

// Works in two stages: the package state and the slot values change under the lock, then the sonar
// master and the stub are told without it. The scroll setting is needed in both, so it is copied
// out into a local.
void tSonar::SetChartChannel(const tSonarChartChannelRequest& r) {
  const bool testMode = GetStartMode() == kSonarTestStartMode;
  bool scroll = true;
  {
    tLockScope lock(lock_);
    if (!r.Quiet) stub_.HoldOff();
    sonarRunning_ = r.SonarRunning;
    // A slot outside the four is not taken as the chart's current one.
    if (IsSlot(r.ChartSlot)) currentSlot_ = r.ChartSlot;
    activeChannel_ = r.Channel;
    if (testMode) {
      copies_.Channels.Conventional.PrimaryChannel = r.Channel;
      tPackageSonar sonar;
      int32_t setup = 0;
      sonar.ReadSetting108(setup);
      tSonarChannelSelection record;
      // The whole record is read first, so that writing it back changes only the one primary
      // channel. A channel out of range leaves it as read.
      sonar.ReadSetting5(setup, record);
      if (IsChannel(r.Channel))
        (IsImagingChannel(r.Channel) ? record.Imaging : record.Conventional).PrimaryChannel = r.Channel;
      sonar.WriteSetting5(setup, record, false);
    }
    scroll = copies_.Chart.ScrollChart;
    // A slot outside the chart's four has no values to take.
    if (IsSlot(r.ChartSlot)) {
      // What the channel state answers from now on (the record 5 write
      // above may have forgotten an older channel).
      channelStateSlot_ = r.ChartSlot;
      channelStateChannel_ = r.Channel;
      tSonarSlot& s = slots_[r.ChartSlot];
      // The slot holds the burst length where the simulation keeps its
      // period, and the ping interval as its first simulated value.
      s.PingPeriod = r.BurstLength;
      s.SimValueA = r.PingInterval;
      s.SimValueB = r.SlotValue;
      s.SimCodeA = r.SlotValue2;
      s.SimCodeB = r.SlotValue3;
      s.ChartLevel = ComputeChartLevel(chartState_.Sensitivity(r.ChartSlot, 0), r.Channel);
      if (!stub_.IsActive()) s.LastCounter = s.ColumnCounter;
      if (r.ChartSlot == currentSlot_) PublishPingPeriod();
      RedrawSlotViews(r.ChartSlot);
    }
    // Capped from above only; a smaller or negative count is taken as it is.
    itemCount_ = itemMaximum_ = std::min<int16_t>(r.ItemCount, kMaxItemCount);
  }
  // The sonar master is told after the package lock is left: it reads the
  // records itself.
  if (tQuillonexSonar* server = SonarServer()) {
    if (testMode && server->HasWorkingSettings()) {
      // Its stop and hold flags follow the chart's scroll setting.
      const tCSMSettings settings = server->WorkingSettings();
      // Scrolling gives 0 and a held chart 1; if either of the server's flags differs, it is told
      // that its conventional class changed.
      const uint8_t stopped = scroll ? 0 : 1;
      if (settings.STOP_SNR != stopped || settings.HoldFlag != stopped)
        server->ServerClassChanged(kSonarServerConventional);
    }
    server->SetPingParameters(r.BurstLength, r.PingInterval, IsImagingChannel(r.Channel), 1,
                              float(r.PingValueC));
  }
  if (!r.Quiet) stub_.Notify();
}

tSonarChannelState tSonar::GetChannelState() {
  tLockScope lock(lock_);
  tSonarChannelState state;
  const int32_t slot = channelStateSlot_;
  const tSonarSlot& s = slots_[slot];
  state.SonarRunning = sonarRunning_;
  state.ChartSlot = slot;
  // A negative stored channel counts as none, and the slot's own channel is answered instead.
  state.Channel = channelStateChannel_ >= 0 ? channelStateChannel_ : SlotChannel(slot);
  // Where SetChartChannel put them.
  state.BurstLength = s.PingPeriod;
  state.PingInterval = s.SimValueA;
  state.ItemCount = itemCount_;
  state.SlotValue = s.SimValueB;
  state.SlotValue2 = s.SimCodeA;
  return state;
}

// These are the minimum and the automatic value AdjustSensitivity works from when automatic
// sensitivity is on.
void tSonar::SetColumnValues(int32_t slot, int16_t minimum, int16_t automatic) {
  if (!IsSlot(slot)) return;
  tLockScope lock(lock_);
  slots_[slot].ColumnValueA = minimum;
  slots_[slot].ColumnValueB = automatic;
}

// Answers the ring index of the column, or -1 when the view is no chart or has no column data. In
// that case only Flag and DepthValid are written, and the other fields keep what the caller had.
int32_t tSonar::GetColumnInfo(const tResourceID& view, int32_t columnsBack, tSonarColumnInfo& info) {
  tLockScope lock(lock_);
  tSonarChart* chart = ChartOf(view);
  if (chart == nullptr || !chart->HasColumnData()) {
    info.Flag = 0;
    info.DepthValid = 0;
    return -1;
  }
  tSonarChart& data = chart->DataView();
  const int32_t width = data.Width;
  // Counted from the newest visible column: never ahead of it, never more
  // than the ring holds.
  const int32_t n = std::clamp(columnsBack, 0, width - 1);
  int32_t position = data.DisplayX;
  if (position < 0) position += width;
  if (position >= width) position -= width;
  position = std::clamp(position, 0, width - 1);
  // The wrapped position is written back, so this query also normalises the view's DisplayX.
  data.DisplayX = int16_t(position);
  // The newest column lies one left of DisplayX. With a width of 400, DisplayX at 3 and 5 columns
  // back, 3 - 5 - 1 is -3, which wraps to 397.
  int32_t index = position - n - 1;
  if (index < 0) index += width;
  const tChartColumn& column = data.Columns[size_t(index)];
  if (ProductHasChart() == 1) {
    info.Flag = column.Flag;
    info.Y = column.Position.y;
    info.X = column.Position.x;
  } else {
    info.Flag = 0;
  }
  info.DepthValid = column.DepthValid;
  info.Depth = column.SlotDepth;
  return index;
}

void tSonar::AddWaypointMark(const tResourceID& view, int32_t columnsBack, int32_t waypointSlot) {
  tWaypointRecord waypoint;
  if (tInterfaceDataStorage().GetWaypoint(waypointSlot, waypoint) != 0) return;
  // Held from the lookup to the push, so the index still belongs to its column when the mark is
  // filed; GetColumnInfo takes the same lock again inside it.
  tLockScope lock(lock_);
  tSonarChart* chart = ChartOf(view);
  if (chart == nullptr) return;
  tSonarColumnInfo info;
  const int32_t index = GetColumnInfo(view, columnsBack, info);
  // The marks live with the columns, in the data view, where the page's
  // layer draws them from.
  chart->DataView().Marks.push_back(
      {uint16_t(waypointSlot), index, waypoint.Name, waypoint.Symbol, waypoint.Depth});
}

void tSonar::SetViewFlag(int32_t index, uint8_t value) {
  // Only the two slot groups have a flag.
  if (index < 0 || index >= kViewFlags) return;
  tLockScope lock(lock_);
  viewFlags_[index] = value;
}

// Takes no lock itself; SetDualChannelMode calls it with the package lock held.
void tSonar::ResetLastCounters() {
  for (tSonarSlot& s : slots_) s.LastCounter = s.ColumnCounter;
}

tSonarRecordCopies tSonar::Copies() {
  tLockScope lock(lock_);
  return copies_;
}

tSonarChartState tSonar::ChartState() {
  tLockScope lock(lock_);
  tKernelLockScope kernel;
  return chartState_;
}

tSonarSlot tSonar::SlotValues(int32_t slot) {
  tLockScope lock(lock_);
  // An out-of-range slot gives default values rather than an error.
  return IsSlot(slot) ? slots_[slot] : tSonarSlot();
}

uint8_t tSonar::IsSonarRunning() {
  tLockScope lock(lock_);
  return sonarRunning_;
}

int32_t tSonar::ActiveChannel() {
  tLockScope lock(lock_);
  return activeChannel_;
}

void tSonar::SetLoggingOptions(const tSonarLoggingOptions& options) {
  // The options are replaced as a whole under the lock, so GetLoggingOptions answers one complete
  // set and no mixture.
  tLockScope lock(lock_);
  logging_ = options;
}

tSonarLoggingOptions tSonar::GetLoggingOptions() {
  tLockScope lock(lock_);
  return logging_;
}
