#pragma once
// The process-wide cache of parsed feature definitions, keyed by the raw
// definition bytes (shared by every library that took the definition over,
// so a definition common to several libraries is parsed once while cached).
//
// Four buckets of at most eight entries; an entry's bucket is given by the
// low two bits of the raw bytes' address. Arena blocks are 16-byte aligned,
// so in practice every entry lands in the first bucket and the cache holds
// the eight most recently used definitions (a hit moves its entry to the
// end of its bucket, an insert into a full bucket drops the first entry).
// The cache gives all its entries back when the arena runs short (it is one
// of the arena's memory-release handlers).
//
// Thread ownership: lookups and inserts run under the kernel lock; parsing
// runs outside it, on the caller's thread.

#include <cstdint>

#include "kernel/Ref.h"

struct tFeatureDefinition;

inline constexpr int32_t kFeatureDefCacheBuckets = 4;
inline constexpr int32_t kFeatureDefCacheBucketSize = 8;

struct tFeatureDefCacheEntry {
  tRef<uint8_t> RawBytes;  // the key
  tRef<tFeatureDefinition> xFeatureDefinition;
};

// The parsed definition cached for these raw bytes, or an empty handle.
tRef<tFeatureDefinition> LookUpFeatureDefinition(const uint8_t* rawBytes);
// Adds a parse; when another thread added the same bytes meanwhile, that
// entry stays and its definition is answered instead.
tRef<tFeatureDefinition> CacheFeatureDefinition(const tRef<uint8_t>& rawBytes,
                                                const tRef<tFeatureDefinition>& definition);
// The memory-release handler: empties every bucket; true when any held an
// entry. Called with the kernel lock held.
bool ReleaseFeatureDefinitionCache(void* context);

struct tFeatureDefCacheStats {
  int64_t Hits = 0;
  int64_t Misses = 0;
  int32_t Entries = 0;
};
tFeatureDefCacheStats GetFeatureDefCacheStats();
// Empties the cache and its counters (the benchmarks and tests start clean).
void ResetFeatureDefinitionCache();
