#include "chartlib/NavChartCache.h"

#include "chartlib/NavException.h"

namespace Orvane {

void NavFileSlot::CreateCaches(int32_t kind) {
  DeleteCaches();
  if (kind < 0 || kind >= kNavComponentKinds) return;
  for (size_t i = 0; i < Caches.size(); ++i) {
    const NavCacheShape& shape = kNavCacheLayouts[static_cast<size_t>(kind)][i];
    if (shape.PageCount == 0) continue;
    Caches[i] = std::make_unique<NavPageCache>(shape.PageCount, shape.PageSize);
    ++CacheCount;
  }
  for (size_t channel = 0; channel < ChannelCaches.size(); ++channel) {
    const int32_t cache = kNavChannelCache[channel];
    ChannelCaches[channel] = cache == 0 ? nullptr : Caches[static_cast<size_t>(cache - 1)].get();
  }
}

void NavFileSlot::DeleteCaches() {
  ChannelCaches = {};
  for (auto& cache : Caches) cache.reset();
  CacheCount = 0;
}

NavChartCache& NavChartCache::Instance() {
  // Lives for the whole run: a reader on another task may still hold a
  // slot while the process ends.
  static NavChartCache* cache = new NavChartCache;
  return *cache;
}

NavChartCache::NavChartCache() {
  slots_.reserve(kInitialSlots);
  for (int32_t i = 0; i < kInitialSlots; ++i) slots_.push_back(std::make_unique<NavFileSlot>());
}

uint8_t NavChartCache::ReadByteSlow(int32_t slot, uint32_t& position, int32_t channel) {
  NavFileSlot* s = SlotOrNull(slot);
  if (s == nullptr || static_cast<uint32_t>(channel) >= static_cast<uint32_t>(kNavChannelCount))
    ThrowInternalError(kNavChartReaderSource, kNavNoSuchCacheLine, kNavErrorFileAccess);
  if (kNavChannelCache[static_cast<size_t>(channel)] == 0) {
    // The window holds WindowSize bytes from its start; a position beyond
    // them is past what the reader may have.
    if (s->WindowBuffer == nullptr || position >= static_cast<uint32_t>(s->WindowSize) || s->WindowSize <= 0)
      ThrowInternalError(kNavChartReaderSource, kNavReadFailureLine, kNavErrorFileAccess);
    return s->WindowBuffer[position++];
  }
  // The channel's cache does not exist for this slot's kind.
  ThrowInternalError(kNavChartReaderSource, kNavNoSuchCacheLine, kNavErrorFileAccess);
}

uint8_t NavChartCache::ReadBytePaged(int32_t slot, uint32_t& position) {
  NavFileSlot* s = SlotOrNull(slot);
  if (s == nullptr) ThrowInternalError(kNavChartReaderSource, kNavPagedNoCacheLine, kNavErrorFileAccess);
  // Inside the window's bounds the window answers, but only while its
  // buffer is there: the opening steps keep a cell slot's bounds after they
  // dropped its buffer, and the bytes then come through the cache.
  const uint32_t first = static_cast<uint32_t>(s->WindowFirst);
  const uint32_t last = static_cast<uint32_t>(s->WindowLast);
  if (s->WindowBuffer != nullptr && first <= position && position <= last &&
      position - first < static_cast<uint32_t>(s->WindowSize) && s->WindowSize > 0) {
    return s->WindowBuffer[position++ - first];
  }
  if (!s->Caches[0]) ThrowInternalError(kNavChartReaderSource, kNavPagedNoCacheLine, kNavErrorFileAccess);
  const uint8_t byte =
      s->Caches[0]->ByteAt(s->File.get(), position, kNavPagedSeekFailureLine, kNavPagedReadFailureLine);
  ++position;
  return byte;
}

int32_t NavChartCache::AcquireSlot() {
  NavMutexScope lock(mutex_);
  const int32_t slot = slotPool_.Acquire();
  while (static_cast<size_t>(slot) >= slots_.size()) slots_.push_back(std::make_unique<NavFileSlot>());
  return slot;
}

void NavChartCache::ReleaseSlot(int32_t slot) {
  NavMutexScope lock(mutex_);
  NavFileSlot* s = SlotOrNull(slot);
  if (s == nullptr) return;
  *s = NavFileSlot();
  slotPool_.Release(slot);
}

}  // namespace Orvane
