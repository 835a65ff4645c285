/*
 * Sets up the alarm package's mailbox and acts on two kinds of message. AlarmsTask does not loop:
 * it registers the package, leaves AlarmsMessageCallback in the registration record and returns. A
 * due delayed callback carries a key, by which the alarm list finds the alarm to remove; an
 * acknowledgement becomes a network event.
 */
#include "alarms/AlarmsTask.h"

#include "alarms/AlarmList.h"
#include "alarms/InterfaceAlarms.h"
#include "alarms/WndAlarm.h"
#include "events/Messages.h"
#include "kernel/CallbackPackage.h"
#include "kernel/ComponentServer.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kEvents.h"

namespace {
// The package's own mailbox; it lives as long as the process.
tMailboxRef AlarmsMailbox;

// The unit says who acknowledged nothing more than "this display".
constexpr uint8_t kAnnounceFirst = 255;
constexpr uint8_t kAnnounceSecond = 0;

void AnnounceAcknowledged(int32_t alarm) {
  if (!HasNmea2000Node()) return;
  tVekt2kEvents* events = GetNmea2000Events();
  if (!events) return;
  events->TriggerEvent(kNetworkAlarmAcknowledgedEntry, kAnnounceFirst, kAnnounceSecond,
                       tVekt2kEvents::EventForAlarm(alarm));
}
}  // namespace

void AlarmsMessageCallback(tMessageRef* message) {
  // The package is checked before the number, because packages number their messages independently
  // and the casts below rely on both.
  if (!message || message->IsEmpty() || (*message)->packageId != kEventGeneratorPackage) return;
  switch ((*message)->number) {
    case kMsgEGDelayedCallback:
      AlarmList().RemoveAlarmByKey(MessageAs<tMsgEGDelayedCallback>(*message)->key);
      break;
    case kMsgEGAlarmAcknowledged:
      AnnounceAcknowledged(MessageAs<tMsgEGAlarmAcknowledged>(*message)->alarm);
      break;
    default: break;
  }
}

void AlarmsTask(void* registrationRecord) {
  auto* record = static_cast<tRegistrationRecord*>(registrationRecord);
  RegisterAlarmWindow();
  AlarmsMailbox = tMailboxRef::New();
  // Without an addressable mailbox the record's slot and callback stay untouched, though the alarm
  // window is already registered.
  if (!AlarmsMailbox || AlarmsMailbox->Address().IsNone()) return;
  AlarmList().SetTaskAddress(AlarmsMailbox->Address());
  if (record && record->sharedMailbox) AlarmsMailbox->Redirect(record->sharedMailbox->Address());
  ComponentServer.RegisterComponent(kAlarmsPackageId, kPackagePriority, AlarmsMailbox->Address());
  if (record) {
    record->slot = AlarmsMailbox->Address().slot;
    record->callback = &AlarmsMessageCallback;
  }
}
