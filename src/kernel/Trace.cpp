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

}  // namespace

int DebugPrint(const char* format, ...) {
  EnterKernelLock();
  char* line = TraceRing.lines[TraceRing.writeIndex];
  va_list args;
  va_start(args, format);
  int wanted = std::vsnprintf(line, kTraceLineSize, format, args);
  va_end(args);
  int stored;
  if (wanted < 0) {
    line[0] = '\0';
    stored = 0;
  } else {
    stored = wanted < kTraceLineSize ? wanted : kTraceLineSize - 1;
  }
  WriteDebugOutput(line);
  WriteDebugOutput("\n");
  TraceRing.writeIndex = NextLine(TraceRing.writeIndex);
  if (TraceRing.writeIndex == TraceRing.readIndex) {
    TraceRing.readIndex = NextLine(TraceRing.readIndex);
  }
  LeaveKernelLock();
  return stored;
}

void ClearTraceLines() {
  EnterKernelLock();
  for (auto& line : TraceRing.lines) line[0] = '\0';
  LeaveKernelLock();
}
