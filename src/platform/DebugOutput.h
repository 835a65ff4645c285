#pragma once
// The two ways text leaves the program for a person.
//
// The debugger's output receives every trace line. On the unit nobody sees it
// unless a debugger listens, so here it reaches standard error only while the
// trace switch is on: EMU_TRACE set to anything but "" or "0" when the
// program starts.
//
// The user's output is what a person running the emulator needs to read on
// its terminal whatever the switch: where the NMEA 2000 bus and the card are,
// that sound is off, and faults. It always goes to standard error.
//
// A sink installed in place of standard error receives both (tests capture
// them this way). Any thread.

using tDebugOutputSink = void (*)(const char* text);

void WriteDebugOutput(const char* text);
void WriteUserOutput(const char* text);
// Null restores standard error. Returns the previous sink.
tDebugOutputSink SetDebugOutputSink(tDebugOutputSink sink);

// The trace switch: read from EMU_TRACE at the first use; tests may set it.
bool TraceOnTerminal();
void SetTraceOnTerminal(bool on);
