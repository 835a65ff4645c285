#pragma once
// The "Flash" task: owns package 7's mailbox, answers the card poll and the
// quick requests (open for write, write-data flow control) and hands every
// request that changes files to the "FlashProgrammer" task's job queue.
//
// Thread ownership: DispatchFlashMessage runs on the flash task (tests may
// call it from their own single thread instead).

#include "kernel/Message.h"

// Entry of the "Flash" task row.
void FlashTaskEntry(void* argument);

// Looks a package-7 message up in the two handler tables (numbers 0..37 and
// 10000..10023) and runs its handler; anything else is ignored.
void DispatchFlashMessage(const tMessageRef& message);

// The tick thread's once-a-second call (GetFlashStore().PollDevices()).
void PollFlashDevices();
