/*
 * Connects the stack's event hooks to the rest of the unit. Init makes one object global and
 * installs the hooks; a received event then goes from NotifyHook through OnEvent to the handling
 * of its table entry. That runs inside the stack step under the host lock, so alarm, standby and
 * redraw work is queued with Later and reaches Act only after the step. raised_ and
 * clearWithNetwork_, both indexed by alarm number, carry what one raise event leaves for later
 * raise and clear events.
 */
#include "n2k/Vekt2kEvents.h"

#include <algorithm>
#include <atomic>

#include "alarms/InterfaceAlarms.h"
#include "alarms/RaiseAlarm.h"
#include "events/PackageEventGenerator.h"
#include "groups/InterfaceGroupManager.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kSignals.h"
#include "n2k/stack/N2kApi.h"

namespace {

constexpr int32_t kUnknownAlarmCode = 1023;
constexpr int32_t kSignalEvent2 = 6;
// A pass started by another device: the unit takes part without
// announcing one of its own.
constexpr uint8_t kPassJoined = 1;
constexpr int32_t kWholeScreen = 2;

std::atomic<tVekt2kEvents*> Global{nullptr};
std::atomic<tNetworkActionSink> ActionSink{nullptr};

// What an event asks of the rest of the unit, after the step.
void Act(eNetworkAction action, int32_t alarm) {
  // The sink is read when the action runs, not when it is queued.
  if (tNetworkActionSink sink = ActionSink.load()) return sink(action, alarm);
  switch (action) {
    case kRaiseNetworkAlarm: RaiseAlarmWithText(alarm); break;
    case kClearNetworkAlarm: tInterfaceAlarms::ClearAlarm(alarm, 0, true); break;
    case kEnterStandby: tInterfaceGroupManager().EnterStandby(0); break;
    case kLeaveStandby: tInterfaceGroupManager().ExitStandby(); break;
    case kRedrawScreen: tInterfaceGroupManager().RequestRedraw(kWholeScreen); break;
  }
}

void Later(tVekt2k& node, eNetworkAction action, int32_t alarm = 0) {
  node.DeferAfterSteps([action, alarm] { Act(action, alarm); });
}

struct tAlarmCodeRun {
  int32_t FirstAlarm;
  int32_t LastAlarm;
  int32_t FirstCode;  // codes follow the alarms one to one
};
constexpr tAlarmCodeRun kAlarmCodes[] = {
    {0, 0, 11},   {1, 1, 10},   {38, 38, 68}, {39, 39, 12}, {40, 40, 13}, {41, 41, 14},
    {42, 42, 17}, {43, 43, 18}, {44, 44, 19}, {45, 45, 20}, {46, 46, 21}, {47, 47, 22},
    {48, 48, 24}, {49, 49, 58}, {50, 50, 57}, {51, 63, 25}, {64, 64, 56}, {65, 65, 23},
    {66, 66, 84}, {67, 67, 85}, {68, 68, 86}, {69, 69, 52}, {70, 89, 87},
};

void NotifyHook(const N2kEventNotice* notice) {
  if (tVekt2kEvents* events = Global.load())
    events->OnEvent(notice->EntryIndex, notice->Value, notice->Sender);
}

void ReplyHook(const N2kEventReply*) {}

uint8_t EntryHook(uint16_t entry) {
  tVekt2k* node = GetNmea2000Node();
  // Without a node the alarm entries 10 to 13 get a share byte of 1.
  return Vekt2kEntryByte(entry, node != nullptr ? node->GetShareFlag(0) : 1);
}

}  // namespace

tVekt2kEvents::~tVekt2kEvents() {
  // A failed exchange overwrites its first argument, so a local copy is passed. If another object
  // has taken over since, its hooks stay installed.
  tVekt2kEvents* self = this;
  if (!Global.compare_exchange_strong(self, nullptr)) return;
  tNmea2000HostScope lock;
  N2kEventsSetNotifyHook(nullptr);
  N2kEventsSetIdleHook(nullptr);
  N2kEventsSetFilterHook(nullptr);
}

void tVekt2kEvents::Init() {
  tNmea2000HostScope lock;
  std::fill(std::begin(raised_), std::end(raised_), false);
  std::fill(std::begin(clearWithNetwork_), std::end(clearWithNetwork_), false);
  // Stored before the hooks go in, so that the first notice finds the object; NotifyHook drops
  // notices while this is null.
  Global.store(this);
  N2kEventsSetNotifyHook(&NotifyHook);
  N2kEventsSetIdleHook(&ReplyHook);
  N2kEventsSetFilterHook(&EntryHook);
  std::copy(std::begin(kVekt2kEventTable), std::end(kVekt2kEventTable), table_);
  N2kEventsSetTable(table_, kVekt2kEventCount);
  textRegistration_.Kind = kN2kFastPacket;
  textRegistration_.Pgn = 130856;
  textRegistration_.Data = &text_;
  textRegistration_.Fill = &N2kFillPgn130856;
  textRegistration_.Interval = kN2kIntervalRefused;
  if (node_ != nullptr) node_->RegisterTransmit(&textRegistration_);
}

void tVekt2kEvents::TriggerEvent(int32_t entry, uint8_t first, uint8_t second, int32_t value) {
  if (entry < 0 || entry >= kVekt2kEventCount) return;
  tNmea2000HostScope lock;
  N2kEventsHandleEntry(static_cast<uint16_t>(entry), first, second, static_cast<uint32_t>(value));
}

int32_t tVekt2kEvents::EventForAlarm(int32_t alarm) {
  // Alarm 55 lies in the run 51 to 63 and gives 25 + 55 - 51 = 29; alarm 2 lies in no run and
  // gives 1023. kNetworkAlarms holds the same pairs the other way round, so the two tables must
  // change together.
  for (const tAlarmCodeRun& run : kAlarmCodes)
    if (alarm >= run.FirstAlarm && alarm <= run.LastAlarm) return run.FirstCode + alarm - run.FirstAlarm;
  return kUnknownAlarmCode;
}

const tNetworkAlarmRow* tVekt2kEvents::AlarmOfCode(uint16_t code) {
  for (const tNetworkAlarmRow& row : kNetworkAlarms)
    if (row.Code == code) return &row;
  return nullptr;
}

bool tVekt2kEvents::Enabled(const tNetworkAlarmRow& row) const {
  tNetworkSettings162 record;
  tPackageEventGenerator().LoadNetworkSettings162(record);
  if (record.Flags[0]) return false;  // every network alarm off
  // Code 13 has no byte of its own and passes here, but Flags[0] above still silences it.
  if (row.EnableByte == kAlwaysEnabled) return true;
  return row.EnableByte < tNetworkSettings162::kFlagCount && record.Flags[row.EnableByte];
}

void tVekt2kEvents::OnEvent(uint32_t entry, uint32_t value, uint8_t sender) {
  if (node_ == nullptr) return;
  tVekt2kName name;
  // Only devices the unit lists may act on it.
  if (!node_->NameOfAddress(sender, name)) return;
  switch (entry) {
    case kSignalEventEntry:
      if (tVekt2kSignals* signals = node_->GetSignals()) {
        const tDeviceName device{name.Low, name.High};
        signals->Emit(kSignalEvent2, &device, &value, sizeof value);
      }
      break;
    case kSelectionPassEntry: N2kSourceSelStart(kPassJoined); break;
    case kNetworkAlarmRaisedEntry: OnAlarmRaised(value); break;
    case kNetworkAlarmClearedEntry: OnAlarmCleared(value); break;
    case kNetworkAlarmAcknowledgedEntry: OnAlarmAcknowledged(value); break;
    case kStandbyEnteredEntry: Later(*node_, kEnterStandby); break;
    case kStandbyLeftEntry: Later(*node_, kLeaveStandby); break;
    case kFullRedrawEntry: Later(*node_, kRedrawScreen); break;
    default: break;
  }
}

void tVekt2kEvents::OnAlarmRaised(uint32_t value) {
  const tNetworkAlarmRow* row = AlarmOfCode(static_cast<uint16_t>(value));
  // The bound keeps the alarm number inside the two 90-element arrays. An alarm already marked
  // raised is ignored until a clear event resets its mark.
  if (row == nullptr || row->Alarm >= kNetworkAlarmNumbers || !Enabled(*row) || raised_[row->Alarm]) return;
  // The low 16 bits hold the code, the next four the kind: 0x0002000A is code 10, alarm 1, kind 2,
  // so a later clear event also clears the unit's alarm.
  const uint32_t kind = (value >> 16) & 0x0F;
  const int32_t alarm = row->Alarm;
  // Raising takes the event generator's and the alarm list's locks.
  Later(*node_, kRaiseNetworkAlarm, alarm);
  // A repeating alarm leaves its mark unset, so RaisedByNetwork stays false for it.
  if (!row->Repeats) raised_[alarm] = true;
  clearWithNetwork_[alarm] = kind == 2 || kind == 3;
}

void tVekt2kEvents::OnAlarmCleared(uint32_t value) {
  const tNetworkAlarmRow* row = AlarmOfCode(static_cast<uint16_t>(value));
  if (row == nullptr || row->Alarm >= kNetworkAlarmNumbers || !Enabled(*row)) return;
  const int32_t alarm = row->Alarm;
  // The mark goes whatever the kind was, so the next raise event counts again; an alarm raised
  // with a kind other than 2 or 3 stays on the unit.
  raised_[alarm] = false;
  if (clearWithNetwork_[alarm]) Later(*node_, kClearNetworkAlarm, alarm);
}

void tVekt2kEvents::OnAlarmAcknowledged(uint32_t value) {
  const tNetworkAlarmRow* row = AlarmOfCode(static_cast<uint16_t>(value));
  if (row == nullptr || row->Alarm >= kNetworkAlarmNumbers || !Enabled(*row)) return;
  // Kind plays no part here. raised_ stays set, so a non-repeating alarm acknowledged elsewhere is
  // not raised again before a clear event.
  Later(*node_, kClearNetworkAlarm, row->Alarm);
}

tVekt2kEvents* GetNmea2000Events() { return Global.load(); }

void SetNetworkActionSinkForTest(tNetworkActionSink sink) { ActionSink.store(sink); }
