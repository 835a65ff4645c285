#include "kernel/PackageStandIn.h"

#include "kernel/CallbackPackage.h"
#include "kernel/ComponentServer.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "platform/Clock.h"

namespace {
// Own mailboxes of the callback stand-ins; they live as long as the process.
tMailboxRef CallbackMailboxes[kMailboxSlotCount];

void DropMessage(tMessageRef*) {}
}  // namespace

void RunPackageTaskStandIn(int32_t packageId, tMessageCallback answer) {
  // A task that starts while the unit shuts down makes no mailbox: nothing
  // would ever be taken from it.
  tMailboxRef mailbox;
  if (!IsShuttingDown()) mailbox = tMailboxRef::New();
  TaskStartedEvent.Set();
  AllTasksCreatedEvent.Wait();
  if (packageId > 0 && mailbox)
    ComponentServer.RegisterComponent(packageId, kPackagePriority, mailbox->Address());
  tMessageRef message;
  for (;;) {
    // Once the unit shuts down waits return at once: the task stops.
    if (IsShuttingDown() || !mailbox) StopTaskForShutdown();
    if (mailbox->Wait() == 0) mailbox->Receive(&message);
    if (message && answer) answer(&message);
    message.Clear();
  }
}

void RunIdleTaskStandIn() {
  TaskStartedEvent.Set();
  for (;;) SleepMilliseconds(60 * 60 * 1000);
}

void StartCallbackPackageStandIn(void* registrationRecord, int32_t packageId, bool withAddress,
                                 tMessageCallback answer) {
  auto* record = static_cast<tRegistrationRecord*>(registrationRecord);
  if (!withAddress) {
    ComponentServer.RegisterComponent(packageId, kPackagePriority, kNoMailAddress);
    return;
  }
  tMailboxRef mailbox = tMailboxRef::New();
  if (!mailbox || mailbox->Address().IsNone()) return;
  if (record->sharedMailbox) mailbox->Redirect(record->sharedMailbox->Address());
  ComponentServer.RegisterComponent(packageId, kPackagePriority, mailbox->Address());
  record->slot = mailbox->Address().slot;
  record->callback = answer ? answer : &DropMessage;
  CallbackMailboxes[record->slot] = mailbox;
}
