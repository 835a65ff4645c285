#pragma once
// The firmware's diagnostic trace: a ring of the last 200 lines that the
// debugger output receives at once and that the event generator drains to
// serial port 1 when serial tracing is on.
//
// The ring is guarded by the kernel lock; readers (the pages that show it)
// take the kernel lock around their reads.

#include <atomic>
#include <cstdint>

inline constexpr int32_t kTraceLineCount = 200;
// Characters per line including the terminator; longer text is cut.
inline constexpr int32_t kTraceLineSize = 500;

struct tTraceRing {
  char lines[kTraceLineCount][kTraceLineSize];
  int32_t writeIndex;  // the line the next DebugPrint fills
  int32_t readIndex;   // the oldest line not yet sent to the serial port
};

extern tTraceRing TraceRing;

// Switches set by the diagnostic pages: [0] show the trace on the screen,
// [1] send it to serial port 1, [2] unused here, [3] also show it on the
// screen.
extern std::atomic<uint8_t> DebugOptions[4];

// printf-style trace line; answers the number of characters stored. The
// terminal shows it only while the trace switch is on (platform/DebugOutput.h).
int DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line the person running the emulator needs whatever the trace switch
// (where the bus and the card are, that sound is off, a fault): a trace line
// like DebugPrint's that also always reaches the terminal. Give it in words,
// with no newline at the end.
int TellUser(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Sends the lines not yet drained to serial port 1 (event generator, 5 ms).
void DrainTraceToSerial();
void SendTraceText(const char* text);
void SendTraceValue(const char* text, long value);

// Empties every line (not the indexes): the pages key clears the display.
void ClearTraceLines();
