#pragma once
// The firmware's millisecond clock and sequence counter: time stamps,
// time-outs, ageing and cancelling stale requests. Both serve every task.

#include <cstdint>

// Milliseconds since the first call, as an unsigned 32-bit count that wraps
// after about 49.7 days (compare with unsigned differences).
uint32_t GetMilliseconds();

// The counter's value; the counter then grows by one. Every call returns a
// number no other call returned (until the 32-bit count wraps).
int32_t NextSequenceNumber();

// Tests replace the platform tick count; null restores it. The base taken
// by the first reading is dropped, so the next reading is 0.
using tMillisecondSource = uint32_t (*)();
void SetMillisecondSourceForTest(tMillisecondSource source);
