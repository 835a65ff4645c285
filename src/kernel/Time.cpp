#include "kernel/Time.h"

#include <atomic>
#include <mutex>

#include "platform/Clock.h"

namespace {

std::atomic<tMillisecondSource> gSource{nullptr};
std::once_flag gBaseOnce;
std::atomic<uint32_t> gBase{0};
std::atomic<int32_t> gSequence{0};

uint32_t ReadTicks() {
  const tMillisecondSource source = gSource.load();
  return source != nullptr ? source() : MonotonicMilliseconds();
}

}  // namespace

uint32_t GetMilliseconds() {
  // The base is fixed once, by the first reading, whichever thread makes it.
  std::call_once(gBaseOnce, [] { gBase.store(ReadTicks()); });
  return ReadTicks() - gBase.load();
}

int32_t NextSequenceNumber() {
  // Atomic arithmetic wraps instead of overflowing.
  return gSequence.fetch_add(1, std::memory_order_relaxed);
}

void SetMillisecondSourceForTest(tMillisecondSource source) {
  gSource.store(source);
  std::call_once(gBaseOnce, [] {});
  gBase.store(ReadTicks());
}
