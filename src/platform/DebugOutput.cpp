#include "platform/DebugOutput.h"

#include <atomic>
#include <cstring>

#include <unistd.h>

namespace {
std::atomic<tDebugOutputSink> Sink{nullptr};
}

void WriteDebugOutput(const char* text) {
  if (text == nullptr) return;
  tDebugOutputSink sink = Sink.load(std::memory_order_acquire);
  if (sink != nullptr) {
    sink(text);
    return;
  }
  size_t length = std::strlen(text);
  while (length > 0) {
    ssize_t n = ::write(STDERR_FILENO, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

tDebugOutputSink SetDebugOutputSink(tDebugOutputSink sink) {
  return Sink.exchange(sink, std::memory_order_acq_rel);
}
