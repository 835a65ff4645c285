#pragma once
// The "SunMoon" callback package (package 19): sun and moon times for one
// date and one position, each request answered by one message to the
// address it names. It keeps nothing between requests.
//
// Runs on the "Initialization" thread, one message at a time.

#include "kernel/Message.h"

// The task table's entry: builds the package's mailbox, joins it to the
// shared mailbox of the callback packages and registers package 19.
void SunMoonTask(void* registrationRecord);

// The package's callback: a sun (2) or moon (3) calculation is answered
// with 0 or 1; every other message is dropped.
void AnswerSunMoonRequest(tMessageRef* message);
