#pragma once
// The least of alarm raising that its first callers need until the alarms
// package is built here: a raised alarm is traced (while alarms are on).
//
// Any task.

#include <cstdint>

class tString;

// number 0..89; text is appended to the alarm's own text when not empty.
void RaiseAlarmEx(int32_t number, const tString& text);
void RaiseAlarmWithText(int32_t number);
