#pragma once
// The debugger's output channel: trace text goes to standard error unless a
// sink has been installed (tests capture it this way). Any thread.

using tDebugOutputSink = void (*)(const char* text);

void WriteDebugOutput(const char* text);
// Null restores standard error. Returns the previous sink.
tDebugOutputSink SetDebugOutputSink(tDebugOutputSink sink);
