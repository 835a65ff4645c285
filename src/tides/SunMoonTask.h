#pragma once
// Entry of the "SunMoon" callback package (package 19), until it is built
// here.
//
// LEAST VERSION: no calculation is made; every request is answered at once
// with neither a rise nor a set found, so that an asker is never left
// waiting for an answer that would not come.

#include "kernel/Message.h"

void SunMoonTask(void* registrationRecord);

// The package's callback: answers a sun or moon calculation request with
// its number and both "not found" flags; other messages are dropped.
void AnswerSunMoonRequest(tMessageRef* message);
