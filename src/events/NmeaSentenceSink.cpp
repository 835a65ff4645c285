/*
 * Keeps one replaceable function pointer through which finished sentences leave.
 */
#include "events/NmeaSentenceSink.h"

#include <atomic>

#include "kernel/UpwardHooks.h"

namespace {
std::atomic<tNmeaSentenceSink> Sink{nullptr};
const tUpwardHook NmeaSentenceSinkEntry("SetNmeaSentenceSink", [] { return Sink.load() != nullptr; });
}  // namespace

void SetNmeaSentenceSink(tNmeaSentenceSink sink) { Sink.store(sink); }

void QueueNmeaSentence(const tString& sentence) {
  // Loads the pointer once, so a sink cleared after the test cannot lead to a null call.
  if (tNmeaSentenceSink sink = Sink.load()) sink(sentence);
}
