#pragma once
// The "Tests" callback package: its entry and its message handler.
//
// Thread ownership: both run on the "Initialization" thread, which serves
// the callback packages one message at a time.

#include "kernel/Message.h"

// Entry of the "Tests" callback package (a start-up record as argument).
void TestsTask(void* registrationRecord);
// One message of the package's mailbox.
void TestsTaskMessageHandler(tMessageRef* message);
