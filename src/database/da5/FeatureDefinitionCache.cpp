/*
 * Keeps parsed definitions under the kernel lock so that a parse can be reused by the address of
 * its raw bytes. A caller looks up first, parses on a miss and then offers the result, going on
 * with the handle it gets back. The release handler, registered during static initialisation,
 * empties the same buckets.
 */
#include "database/da5/FeatureDefinitionCache.h"

#include <cstdint>
#include <utility>

#include "database/da5/DA5Tables.h"
#include "kernel/Arena.h"
#include "kernel/KernelLock.h"

namespace {

struct tBucket {
  int32_t Count = 0;
  tFeatureDefCacheEntry Entries[kFeatureDefCacheBucketSize];
};

// Guarded by the kernel lock.
struct tCache {
  tBucket Buckets[kFeatureDefCacheBuckets];
  int64_t Hits = 0;
  int64_t Misses = 0;
};

tCache& Cache() {
  // Never destroyed: drawing threads may still look up while statics go.
  static tCache* const cache = new tCache();
  return *cache;
}

tBucket& BucketOf(const uint8_t* rawBytes) {
  // The mask acts as a modulo because the bucket count is a power of two: an address ending in 6
  // gives 6 & 3, bucket 2.
  return Cache().Buckets[reinterpret_cast<uintptr_t>(rawBytes) & (kFeatureDefCacheBuckets - 1)];
}

// Registered before the program's entry runs.
[[maybe_unused]] const bool Registered = [] {
  Cache();
  return AddMemoryReleaseHandler(&ReleaseFeatureDefinitionCache, nullptr);
}();

}  // namespace

tRef<tFeatureDefinition> LookUpFeatureDefinition(const uint8_t* rawBytes) {
  tKernelLockScope lock;
  tBucket& bucket = BucketOf(rawBytes);
  for (int32_t i = 0; i < bucket.Count; ++i) {
    if (bucket.Entries[i].RawBytes.Get() != rawBytes) continue;
    ++Cache().Hits;
    // Copied before the swap, which puts another entry into slot i.
    tRef<tFeatureDefinition> found = bucket.Entries[i].xFeatureDefinition;
    if (i != bucket.Count - 1) std::swap(bucket.Entries[i], bucket.Entries[bucket.Count - 1]);
    return found;
  }
  ++Cache().Misses;
  return tRef<tFeatureDefinition>();
}

tRef<tFeatureDefinition> CacheFeatureDefinition(const tRef<uint8_t>& rawBytes,
                                                const tRef<tFeatureDefinition>& definition) {
  // Locals are destroyed in reverse order, so this has to be declared before the lock.
  tFeatureDefCacheEntry dropped;  // released after the lock is left
  tKernelLockScope lock;
  tBucket& bucket = BucketOf(rawBytes.Get());
  for (int32_t i = 0; i < bucket.Count; ++i)
    if (bucket.Entries[i].RawBytes == rawBytes) return bucket.Entries[i].xFeatureDefinition;
  if (bucket.Count >= kFeatureDefCacheBucketSize) {
    dropped = std::move(bucket.Entries[0]);
    // Entries 1 to 7 move down to 0 to 6, which frees slot 7 for the new one.
    for (int32_t i = 1; i < bucket.Count; ++i) bucket.Entries[i - 1] = std::move(bucket.Entries[i]);
    --bucket.Count;
  }
  bucket.Entries[bucket.Count++] = {rawBytes, definition};
  return definition;
}

bool ReleaseFeatureDefinitionCache(void*) {
  bool released = false;
  tKernelLockScope lock;
  for (tBucket& bucket : Cache().Buckets) {
    released = released || bucket.Count > 0;
    // Lowering Count alone would leave the slots holding their references, and no memory would
    // come back.
    for (int32_t i = 0; i < bucket.Count; ++i) bucket.Entries[i] = {};
    bucket.Count = 0;
  }
  return released;
}

tFeatureDefCacheStats GetFeatureDefCacheStats() {
  tKernelLockScope lock;
  tFeatureDefCacheStats stats;
  stats.Hits = Cache().Hits;
  stats.Misses = Cache().Misses;
  for (const tBucket& bucket : Cache().Buckets) stats.Entries += bucket.Count;
  return stats;
}

void ResetFeatureDefinitionCache() {
  ReleaseFeatureDefinitionCache(nullptr);
  tKernelLockScope lock;
  Cache().Hits = Cache().Misses = 0;
}
