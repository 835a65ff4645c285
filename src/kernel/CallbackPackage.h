#pragma once
// Callback packages: packages without a thread of their own, started once on
// the "Initialization" thread and then served there one message at a time
// through one shared mailbox, told apart by the slot each message was
// addressed to.
//
// Owned by the "Initialization" thread: the table and the shared mailbox are
// written and read there only.

#include <cstdint>

#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"

// Receives the address of the handle that holds the message; the serving
// loop releases the message afterwards.
using tMessageCallback = void (*)(tMessageRef* message);

// Built by the "Initialization" task for each callback row and handed to the
// row's entry by address. The entry redirects its own mailbox to the shared
// one and writes its own mailbox's slot and its callback; a package reached
// only by direct calls leaves the slot at -1.
struct tRegistrationRecord {
  tMailboxRef sharedMailbox;
  int16_t slot = -1;
  tMessageCallback callback = nullptr;
};

// Entry s is the callback of the package whose own mailbox is slot s.
extern tMessageCallback CallbackTable[kMailboxSlotCount];
// Created at the first callback row of the task table.
extern tMailboxRef SharedMailbox;

// The start of a callback package that is served through no message of its
// own: builds its mailbox, redirects it to the shared mailbox of the
// registration record, registers packageId with the component server and
// hands back its slot and a callback: answer when one is given, else one
// that drops every message. withAddress false registers the address {-1, 0}
// and leaves the slot at -1 (packages reached only by direct calls).
void RegisterCallbackPackage(void* registrationRecord, int32_t packageId, bool withAddress = true,
                             tMessageCallback answer = nullptr);
