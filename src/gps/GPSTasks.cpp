/*
 * Starts three message-driven packages and routes their messages to the objects that hold their
 * state. Each task function builds a mailbox, fills the caller's registration record with its slot
 * and callback, gives the address to its state object and then registers the component. After
 * that, work arrives through the callbacks, which check a message's package and number before they
 * cast it. Stored settings are loaded when the data storage component is announced, and fixes are
 * subscribed to when the GPS package is.
 */
#include "gps/GPSTasks.h"

#include "events/PackageEventGenerator.h"
#include "gps/GPSMessages.h"
#include "gps/GPSState.h"
#include "gps/NavigationMessages.h"
#include "gps/NavigationState.h"
#include "gps/PackageGPS.h"
#include "gps/SerialServer.h"
#include "kernel/CallbackPackage.h"
#include "kernel/ComponentServer.h"
#include "kernel/ComponentServerMessages.h"
#include "kernel/Random.h"
#include "kernel/Time.h"

namespace {

constexpr int32_t kDataStorageComponent = 6;

// The packages' own mailboxes; they live as long as the process.
tMailboxRef GPSMailbox;
tMailboxRef NavigationMailbox;
tMailboxRef SerialServerMailbox;

// Builds the package's mailbox, joins it to the shared one and fills the
// registration record; the address is {-1, 0} when no slot was free.
tMailAddress StartCallbackPackage(void* registrationRecord, tMailboxRef& mailbox, tMessageCallback callback) {
  auto* record = static_cast<tRegistrationRecord*>(registrationRecord);
  mailbox = tMailboxRef::New();
  // Leaves before the record is written, so a failed start puts neither slot nor callback into it.
  if (!mailbox || mailbox->Address().IsNone()) return kNoMailAddress;
  if (record && record->sharedMailbox) mailbox->Redirect(record->sharedMailbox->Address());
  if (record) {
    record->slot = mailbox->Address().slot;
    record->callback = callback;
  }
  return mailbox->Address();
}

// Runs at each announcement of the data storage component, because the clock settings, last course
// and options are read from stored data. The course primed here holds for 20 s.
void OnDataStorageReady() {
  tGPSState& state = GetGPSState();
  state.LoadClockSettings();
  tLastPosition last;
  tPackageEventGenerator().LoadLastPosition(last);
  state.PrimeCourseFilter(last.Course, GetMilliseconds());
  tPackageGPS().ApplyStoredOptions();
}

using tGPSHandler = void (*)(const tMessageRef& message);

void OnNewUTCTime(const tMessageRef& m) {
  GetGPSState().OnNewUTCTime(MessageAs<tMsgGPNewUTCTime>(m)->Seconds);
}
void OnSignalInformation(const tMessageRef& m) {
  GetGPSState().OnDGPSSignalInformation(MessageAs<tMsgGPDGPSSignalInformation>(m)->Values);
}
void OnPowerSavingOptions(const tMessageRef&) { GetGPSState().SetSourceFlag(0); }
void Ignore(const tMessageRef&) {}

// The index is the message number, so an entry's place matters: 17 reaches OnNewUTCTime and 26
// OnPowerSavingOptions. A null entry and Ignore both end in nothing being done.
constexpr tGPSHandler GPSHandlers[kGPSMessageSlots] = {
    /*0*/ &Ignore,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    /*17*/ &OnNewUTCTime,
    nullptr,
    nullptr,
    /*20*/ &OnSignalInformation,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    /*25*/ &Ignore,
    /*26*/ &OnPowerSavingOptions};

}  // namespace

void HandleGPSMessage(tMessageRef* message) {
  const tMessageRef& m = *message;
  if (!m) return;
  // The number is range-checked before it indexes the table. The package's own messages end here
  // even without a handler.
  if (m->packageId == kGPSPackageId) {
    if (m->number >= 0 && m->number < kGPSMessageSlots && GPSHandlers[m->number]) GPSHandlers[m->number](m);
    return;
  }
  // Package and number are tested first, since only they tell that the cast to
  // tMsgCPNewPrimaryComponent fits.
  if (m->packageId == kComponentServerPackageId && m->number == kMsgCPNewPrimaryComponent &&
      MessageAs<tMsgCPNewPrimaryComponent>(m)->type == kDataStorageComponent)
    OnDataStorageReady();
}

void HandleNavigationMessage(tMessageRef* message) {
  const tMessageRef& m = *message;
  if (!m) return;
  if (m->packageId == kGPSPackageId && m->number == kMsgGPGPSUpdate) {
    NavigationPackageState().OnFix(MessageAs<tMsgGPGPSUpdate>(m)->Fix);
    return;
  }
  if (m->packageId == kComponentServerPackageId && m->number == kMsgCPNewPrimaryComponent &&
      MessageAs<tMsgCPNewPrimaryComponent>(m)->type == kGPSPackageId) {
    // A new GPS package: the fixes come from it now.
    const tMailAddress self = NavigationPackageState().Address();
    tPackageGPS gps;
    // The entry under key 0 is removed before it is added, so a repeated announcement does not
    // rest on how the list treats duplicates.
    gps.UnsubscribeFix(0, self);
    gps.SubscribeFix(0, self);
  }
}

static void HandleSerialServerMessage(tMessageRef* message) { GetSerialServer().HandleMessage(*message); }

void SerialServerTask(void* record) {
  const tMailAddress address = StartCallbackPackage(record, SerialServerMailbox, &HandleSerialServerMessage);
  tSerialServer& server = GetSerialServer();
  server.SetAddress(address);
  // The server is opened even when no mailbox slot was free; only the registration is skipped
  // then.
  server.Open();
  if (address.IsNone()) return;
  ComponentServer.RegisterComponent(kSerialServerPackageId, kPackagePriority, address);
}

void GPSTask(void* record) {
  const tMailAddress address = StartCallbackPackage(record, GPSMailbox, &HandleGPSMessage);
  tGPSState& state = GetGPSState();
  state.SetAddress(address);
  // Cleared before the data storage subscription below, whose message primes the filter; clearing
  // later could wipe the stored course.
  state.ClearCourseFilter();
  SeedRandom(SharedRandom(), state.ClockSeconds());
  if (address.IsNone()) return;
  ComponentServer.SubscribeToComponent(kDataStorageComponent, address);
  ComponentServer.RegisterComponent(kGPSPackageId, kPackagePriority, address);
}

void NavigationTask(void* record) {
  const tMailAddress address = StartCallbackPackage(record, NavigationMailbox, &HandleNavigationMessage);
  // Set before subscribing, because the handler reads this address back to subscribe to fixes.
  NavigationPackageState().SetAddress(address);
  if (address.IsNone()) return;
  ComponentServer.SubscribeToComponent(kGPSPackageId, address);
  ComponentServer.RegisterComponent(kNavigationPackageId, kPackagePriority, address);
}
