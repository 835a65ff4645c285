#include "events/NmeaSentenceSink.h"

#include <atomic>

namespace {
std::atomic<tNmeaSentenceSink> Sink{nullptr};
}  // namespace

void SetNmeaSentenceSink(tNmeaSentenceSink sink) { Sink.store(sink); }

void QueueNmeaSentence(const tString& sentence) {
  if (tNmeaSentenceSink sink = Sink.load()) sink(sentence);
}
