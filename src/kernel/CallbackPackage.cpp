/*
 * Sets up how a package receives messages: it creates a mailbox, redirects it to the shared one if
 * the record holds one, registers the address, and returns slot and callback through the record.
 */
#include "kernel/CallbackPackage.h"

#include "kernel/ComponentServer.h"

tMessageCallback CallbackTable[kMailboxSlotCount] = {};
tMailboxRef SharedMailbox;

namespace {
// Own mailboxes of the packages registered here; they live as long as the
// process.
tMailboxRef CallbackMailboxes[kMailboxSlotCount];

void DropMessage(tMessageRef*) {}
}  // namespace

void RegisterCallbackPackage(void* registrationRecord, int32_t packageId, bool withAddress,
                             tMessageCallback answer) {
  auto* record = static_cast<tRegistrationRecord*>(registrationRecord);
  if (!withAddress) {
    ComponentServer.RegisterComponent(packageId, kPackagePriority, kNoMailAddress);
    return;
  }
  tMailboxRef mailbox = tMailboxRef::New();
  // On this path nothing is registered and the record keeps the slot and callback it came with.
  if (!mailbox || mailbox->Address().IsNone()) return;
  if (record->sharedMailbox) mailbox->Redirect(record->sharedMailbox->Address());
  ComponentServer.RegisterComponent(packageId, kPackagePriority, mailbox->Address());
  record->slot = mailbox->Address().slot;
  record->callback = answer ? answer : &DropMessage;
  CallbackMailboxes[record->slot] = mailbox;
}
