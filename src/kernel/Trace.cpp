/*
 * Formats each trace line straight into a slot of the shared ring, then hands it to the output
 * that the public function picked, all under one hold of the kernel lock so that lines from
 * several tasks stay whole and in order.
 */
#include "kernel/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/KernelLock.h"
#include "platform/DebugOutput.h"

tTraceRing TraceRing{};
std::atomic<uint8_t> DebugOptions[4]{};

namespace {

int32_t NextLine(int32_t index) { return index + 1 >= kTraceLineCount ? 0 : index + 1; }

// Stores the formatted line in the ring and hands it, with a newline, to
// output; the number of characters stored.
int StoreLine(void (*output)(const char*), const char* format, va_list args) {
  EnterKernelLock();
  char* line = TraceRing.lines[TraceRing.writeIndex];
  int wanted = std::vsnprintf(line, kTraceLineSize, format, args);
  int stored;
  if (wanted < 0) {
    line[0] = '\0';
    stored = 0;
  } else {
    // vsnprintf answers the length wanted, not the length written: 620 becomes the 499 characters
    // kept.
    stored = wanted < kTraceLineSize ? wanted : kTraceLineSize - 1;
  }
  output(line);
  output("\n");
  TraceRing.writeIndex = NextLine(TraceRing.writeIndex);
  // Equal indexes mean an empty ring, so a write that catches up drops the oldest unsent line; at
  // most 199 can wait.
  if (TraceRing.writeIndex == TraceRing.readIndex) {
    TraceRing.readIndex = NextLine(TraceRing.readIndex);
  }
  LeaveKernelLock();
  return stored;
}

}  // namespace

int DebugPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int stored = StoreLine(&WriteDebugOutput, format, args);
  va_end(args);
  return stored;
}

int TellUser(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int stored = StoreLine(&WriteUserOutput, format, args);
  va_end(args);
  return stored;
}

void ClearTraceLines() {
  EnterKernelLock();
  for (auto& line : TraceRing.lines) line[0] = '\0';
  LeaveKernelLock();
}
