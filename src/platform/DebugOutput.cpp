/*
 * Sends text to an installed sink or, failing that, to standard error. Both writers try the sink
 * first; only the debug one then asks the trace switch, which is read from the environment on
 * first use and remembered. Sink and switch are separate atomics, so no lock is taken.
 */
#include "platform/DebugOutput.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

std::atomic<tDebugOutputSink> Sink{nullptr};

// 0: not read yet, 1: off, 2: on.
std::atomic<int> TraceSwitch{0};

bool SwitchFromEnvironment() {
  const char* value = std::getenv("EMU_TRACE");
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

void WriteStandardError(const char* text) {
  size_t length = std::strlen(text);
  while (length > 0) {
    // write may take only part of the text, so the loop moves on by what went out; a zero or
    // failed result drops the rest.
    ssize_t n = ::write(STDERR_FILENO, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

// Whether a sink took the text.
bool ToSink(const char* text) {
  tDebugOutputSink sink = Sink.load(std::memory_order_acquire);
  if (sink == nullptr) return false;
  sink(text);
  return true;
}

}  // namespace

void WriteDebugOutput(const char* text) {
  if (text == nullptr || ToSink(text)) return;
  if (TraceOnTerminal()) WriteStandardError(text);
}

void WriteUserOutput(const char* text) {
  if (text == nullptr || ToSink(text)) return;
  WriteStandardError(text);
}

tDebugOutputSink SetDebugOutputSink(tDebugOutputSink sink) {
  return Sink.exchange(sink, std::memory_order_acq_rel);
}

bool TraceOnTerminal() {
  int state = TraceSwitch.load(std::memory_order_acquire);
  if (state == 0) {
    // Two first readers at once read the same variable: either store holds.
    state = SwitchFromEnvironment() ? 2 : 1;
    TraceSwitch.store(state, std::memory_order_release);
  }
  return state == 2;
}

// Stores 1 or 2, never 0, so a value set before the first query keeps the environment from being
// read.
void SetTraceOnTerminal(bool on) { TraceSwitch.store(on ? 2 : 1, std::memory_order_release); }
