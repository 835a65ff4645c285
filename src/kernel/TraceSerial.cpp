/*
 * Moves pending ring lines out through the serial port, and sends single texts or values there
 * directly, past the ring; each path does nothing while the serial switch is off.
 */
#include <cstdio>
#include <cstring>

#include "kernel/ComPort.h"
#include "kernel/KernelLock.h"
#include "kernel/Trace.h"

namespace {

int32_t TraceSerialNextLine(int32_t index) { return index + 1 >= kTraceLineCount ? 0 : index + 1; }

bool SerialTraceOn() { return DebugOptions[1].load(std::memory_order_relaxed) != 0; }

}  // namespace

void DrainTraceToSerial() {
  if (!SerialTraceOn()) return;
  // The serial switch alone drains nothing: one of the screen switches must be on too. Lines left
  // undrained stay pending until newer ones push them out.
  if (DebugOptions[3].load(std::memory_order_relaxed) == 0 &&
      DebugOptions[0].load(std::memory_order_relaxed) == 0) {
    return;
  }
  EnterKernelLock();
  while (TraceRing.readIndex != TraceRing.writeIndex) {
    const char* line = TraceRing.lines[TraceRing.readIndex];
    Serial.Send(0, line, static_cast<int32_t>(std::strlen(line)));
    TraceRing.readIndex = TraceSerialNextLine(TraceRing.readIndex);
  }
  LeaveKernelLock();
}

void SendTraceText(const char* text) {
  if (!SerialTraceOn() || text == nullptr) return;
  Serial.Send(0, text, static_cast<int32_t>(std::strlen(text)));
}

void SendTraceValue(const char* text, long value) {
  if (!SerialTraceOn()) return;
  char buffer[kTraceLineSize];
  // A null text sends the value alone: 12 goes out as "12" and a carriage return.
  int wanted = std::snprintf(buffer, sizeof buffer, "%s%li\r", text != nullptr ? text : "", value);
  if (wanted < 0) return;
  int length = wanted < kTraceLineSize ? wanted : kTraceLineSize - 1;
  Serial.Send(0, buffer, length);
}
