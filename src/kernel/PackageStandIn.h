#pragma once
// The least a package does before it is built: enough for the whole task
// table to run, so that each package later grows in place of its stand-in.

#include <cstdint>

#include "kernel/CallbackPackage.h"

// Body of a threaded task: builds its mailbox, sets TaskStartedEvent, waits
// for AllTasksCreatedEvent, registers packageId (when above 0) with the
// component server, then takes every message for ever, hands it to answer
// when one is given (a stand-in that replies "nothing found", so that no
// asker waits for ever) and releases it.
[[noreturn]] void RunPackageTaskStandIn(int32_t packageId, tMessageCallback answer = nullptr);

// Body of a threaded task without a mailbox: sets TaskStartedEvent and
// sleeps for ever.
[[noreturn]] void RunIdleTaskStandIn();

// Start of a callback package: builds its mailbox, redirects it to the
// shared mailbox of the registration record, registers packageId with the
// component server and hands back its slot and a callback: answer when one
// is given, else one that drops every message. withAddress false registers
// the address {-1, 0} and leaves the slot at -1 (packages reached only by
// direct calls).
void StartCallbackPackageStandIn(void* registrationRecord, int32_t packageId, bool withAddress = true,
                                 tMessageCallback answer = nullptr);
