#include "kernel/Arena.h"

#include <cstring>

#include "kernel/ArenaHeap.h"
#include "kernel/ArenaLock.h"
#include "kernel/KernelLock.h"
#include "kernel/Trace.h"
#include "platform/HostFileIo.h"

namespace arena_detail {
constinit std::atomic<uintptr_t> RegionStart{0};
constinit std::atomic<uintptr_t> RegionEnd{0};
}  // namespace arena_detail

namespace {

// A thread's cache of freed blocks: per chunk size (16-byte steps up to
// kCachedChunkMax) a short list linked through the chunks' first word. Only
// its own thread touches the lists; Bytes is read by usage queries of other
// threads under the arena lock.
constexpr size_t kCachedChunkMax = tArenaHeap::kThreadCacheMax;
constexpr int kClassCount = static_cast<int>(kCachedChunkMax / tArenaHeap::kAlignment) + 1;
constexpr uint8_t kClassDepth = 16;  // chunks of one size a cache keeps
constexpr int kRefillCount = 8;      // chunks one trip to the allocator fetches

enum class eCacheState : uint8_t {
  kUnused,   // nothing cached yet
  kLive,     // listed in Caches
  kRetired,  // its thread is ending (or no room was left to list it): no caching
};

struct tThreadCache {
  void* Lists[kClassCount];
  uint8_t Counts[kClassCount];
  std::atomic<size_t> Bytes;
  eCacheState State;
  int Slot;  // its place in Caches while live (arena lock)
};

constexpr int kMaxCaches = 256;

// Guarded by HeapLock.
constinit tArenaLock HeapLock;
constinit tArenaHeap Heap;
constinit bool RegionFailed = false;
constinit size_t Peak = 0;
constinit tThreadCache* Caches[kMaxCaches] = {};
constinit int CacheCount = 0;

constinit std::atomic<size_t> Capacity{0};
// Guarded by the kernel lock.
constinit tMemoryReleaseHandler ReleaseHandlers[kMaxMemoryReleaseHandlers] = {};
constinit int32_t ReleaseHandlerCount = 0;

// One round of the handlers: true when one of them released something.
bool AskReleaseHandlers() {
  for (int32_t i = 0; i < ReleaseHandlerCount; ++i) {
    const tMemoryReleaseHandler handler = ReleaseHandlers[i];
    if (handler.Function(handler.Context)) return true;
  }
  return false;
}

constinit thread_local tThreadCache OwnCache{};

void RetireOwnCache();

// Its end (the thread's) gives the cache back before the thread's storage
// goes; releases made later by other thread-local destructors go straight
// to the allocator.
struct tCacheRetirer {
  ~tCacheRetirer() { RetireOwnCache(); }
  void Arm() {}
};
thread_local tCacheRetirer CacheRetirer;

int ClassOf(size_t chunkSize) { return static_cast<int>(chunkSize / tArenaHeap::kAlignment); }

// Reserves the region at the first allocation. It is never unmapped: blocks
// of static objects may still be released after every other block is gone,
// and the allocator's state points into it.
bool EnsureRegion() {
  if (Heap.Initialised()) return true;
  if (RegionFailed) return false;
  void* region = HostReserveMemory(kArenaRegionSize);
  if (region == nullptr) {
    RegionFailed = true;
    return false;
  }
  Heap.Init(region, kArenaRegionSize);
  arena_detail::RegionStart.store(reinterpret_cast<uintptr_t>(region), std::memory_order_relaxed);
  arena_detail::RegionEnd.store(reinterpret_cast<uintptr_t>(region) + kArenaRegionSize,
                                std::memory_order_relaxed);
  return true;
}

bool OwnsChunk(const void* chunk) { return chunk && Heap.Initialised() && Heap.Contains(chunk); }

// Arena lock held.
size_t UsageLocked() {
  size_t cached = 0;
  for (int i = 0; i < CacheCount; ++i) cached += Caches[i]->Bytes.load(std::memory_order_relaxed);
  const size_t used = Heap.Usage();
  return used > cached ? used - cached : 0;
}

void NotePeakLocked() {
  const size_t usage = UsageLocked();
  if (usage > Peak) Peak = usage;
}

void AddCachedBytes(tThreadCache& cache, size_t bytes) {
  cache.Bytes.store(cache.Bytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
}

void SubtractCachedBytes(tThreadCache& cache, size_t bytes) {
  cache.Bytes.store(cache.Bytes.load(std::memory_order_relaxed) - bytes, std::memory_order_relaxed);
}

// Owner thread only. mem is a chunk's user area, chunkSize its real size.
void PushCached(tThreadCache& cache, void* mem, size_t chunkSize) {
  const int c = ClassOf(chunkSize);
  *static_cast<void**>(mem) = cache.Lists[c];
  cache.Lists[c] = mem;
  ++cache.Counts[c];
  AddCachedBytes(cache, chunkSize);
  tArenaHeap::MarkCached(mem, chunkSize);
}

void* PopCached(tThreadCache& cache, int c, size_t chunkSize) {
  void* mem = cache.Lists[c];
  if (mem == nullptr) return nullptr;
  cache.Lists[c] = *static_cast<void**>(mem);
  --cache.Counts[c];
  SubtractCachedBytes(cache, chunkSize);
  tArenaHeap::MarkHandedOut(mem, chunkSize);
  return mem;
}

// Arena lock held: gives up to keep chunks of class c (all with keep 0) back.
void FlushClassLocked(tThreadCache& cache, int c, uint8_t keep) {
  const size_t chunkSize = static_cast<size_t>(c) * tArenaHeap::kAlignment;
  while (cache.Counts[c] > keep) Heap.Free(PopCached(cache, c, chunkSize));
}

void FlushLocked(tThreadCache& cache) {
  for (int c = 0; c < kClassCount; ++c) FlushClassLocked(cache, c, 0);
}

void RegisterOwnCache() {
  CacheRetirer.Arm();
  tArenaLockScope lock(HeapLock);
  if (OwnCache.State != eCacheState::kUnused) return;
  if (CacheCount == kMaxCaches) {
    OwnCache.State = eCacheState::kRetired;
    return;
  }
  OwnCache.Slot = CacheCount;
  Caches[CacheCount++] = &OwnCache;
  OwnCache.State = eCacheState::kLive;
}

void RetireOwnCache() {
  tArenaLockScope lock(HeapLock);
  if (OwnCache.State == eCacheState::kLive) {
    FlushLocked(OwnCache);
    const int slot = OwnCache.Slot;
    Caches[slot] = Caches[--CacheCount];
    Caches[slot]->Slot = slot;
    Caches[CacheCount] = nullptr;
  }
  OwnCache.State = eCacheState::kRetired;
}

// The calling thread's cache when it may cache, else null.
tThreadCache* UsableOwnCache() {
  if (OwnCache.State == eCacheState::kUnused) RegisterOwnCache();
  return OwnCache.State == eCacheState::kLive ? &OwnCache : nullptr;
}

// One trip to the allocator for a chunk of chunkSize bytes (request bytes
// asked for); realSize := the chunk's real size, which may be a little
// larger. A small chunk brings a few more of its size into the thread's
// cache; when the region is full the thread's own cache is given back first.
void* AllocateFromHeap(size_t request, size_t chunkSize, size_t& realSize) {
  tThreadCache* cache = chunkSize <= kCachedChunkMax ? UsableOwnCache() : nullptr;
  tArenaLockScope lock(HeapLock);
  if (!EnsureRegion()) return nullptr;
  void* mem = Heap.Malloc(request);
  if (mem == nullptr && OwnCache.State == eCacheState::kLive && OwnCache.Bytes.load() != 0) {
    FlushLocked(OwnCache);
    mem = Heap.Malloc(request);
  }
  if (mem != nullptr && cache != nullptr) {
    const int c = ClassOf(chunkSize);
    for (int i = 1; i < kRefillCount && cache->Counts[c] < kClassDepth / 2 &&
                    cache->Bytes.load(std::memory_order_relaxed) + chunkSize <= kThreadCacheBytes;
         ++i) {
      void* more = Heap.Malloc(request);
      if (more == nullptr) break;
      if (Heap.ChunkSizeOf(more) != chunkSize) {  // a chunk given whole: not of this class
        Heap.Free(more);
        break;
      }
      PushCached(*cache, more, chunkSize);
    }
  }
  if (mem != nullptr) realSize = Heap.ChunkSizeOf(mem);
  NotePeakLocked();
  return mem;
}

// Keeps a released chunk in the thread's cache; false when it must go back
// to the allocator.
bool KeepCached(void* mem, size_t chunkSize) {
  if (chunkSize > kCachedChunkMax) return false;
  tThreadCache* cache = UsableOwnCache();
  if (cache == nullptr) return false;
  const int c = ClassOf(chunkSize);
  if (cache->Counts[c] >= kClassDepth) {
    // A task that releases more than it takes: half the list goes back in
    // one trip, so the next releases are kept again.
    tArenaLockScope lock(HeapLock);
    FlushClassLocked(*cache, c, kClassDepth / 2);
    NotePeakLocked();
  }
  if (cache->Bytes.load(std::memory_order_relaxed) + chunkSize > kThreadCacheBytes) return false;
  PushCached(*cache, mem, chunkSize);
  return true;
}

void* AllocateChunk(size_t size) {
  void* chunk = nullptr;
  {
    tArenaLockScope lock(HeapLock);
    if (EnsureRegion()) chunk = Heap.Malloc(size);
    NotePeakLocked();
  }
  // The trace takes the kernel lock: never under the arena's.
  if (!chunk) DebugPrint("Malloc failure...");
  return chunk;
}

}  // namespace

void* AllocateBlock(size_t size) {
  if (Capacity.load(std::memory_order_relaxed) == 0) Capacity.store(kArenaRegionSize);
  // A size that cannot fit asks for more than the region can ever give, so
  // it takes the ordinary out-of-memory path.
  const size_t request =
      size > kArenaRegionSize ? kArenaRegionSize + sizeof(tBlockHeader) : size + sizeof(tBlockHeader);
  const size_t chunkSize = tArenaHeap::ChunkSizeFor(request);
  void* mem = nullptr;
  size_t realSize = chunkSize;
  if (chunkSize <= kCachedChunkMax) mem = PopCached(OwnCache, ClassOf(chunkSize), chunkSize);
  while (mem == nullptr) {
    mem = AllocateFromHeap(request, chunkSize, realSize);
    if (mem != nullptr) break;
    DebugPrint("Malloc failure...");
    DebugPrint("malloc failure --> Flash.Cache.FreeSomeMemory()");
    // The handlers give memory back under the kernel lock, as every change
    // of their tables is made (and as their list changes).
    EnterKernelLock();
    const bool released = AskReleaseHandlers();
    LeaveKernelLock();
    if (!released) {
      DebugPrint("malloc failure --> returning 0!!");
      return nullptr;
    }
  }
  auto* header = static_cast<tBlockHeader*>(mem);
  header->count.store(-1, std::memory_order_relaxed);
  header->chunkSize = static_cast<uint32_t>(realSize);
  header->elementCount = -1;
  return header + 1;
}

void FreeBlock(void* block) {
  if (!block) {
    DebugPrint("Null pointer delete.");
    return;
  }
  tBlockHeader* header = BlockHeaderOf(block);
  if (!IsArenaPointer(header)) {
    DebugPrint("FreeBlock: pointer outside the arena ignored.");
    return;
  }
  if (KeepCached(header, header->chunkSize)) return;
  tArenaLockScope lock(HeapLock);
  Heap.Free(header);
}

void* LockedMalloc(size_t size) { return AllocateChunk(size); }

void LockedFree(void* chunk) {
  if (!chunk) return;
  tArenaLockScope lock(HeapLock);
  if (OwnsChunk(chunk)) Heap.Free(chunk);
}

void* LockedCalloc(size_t count, size_t size) {
  if (size != 0 && count > ~static_cast<size_t>(0) / size) {
    DebugPrint("Malloc failure...");
    return nullptr;
  }
  void* chunk = AllocateChunk(count * size);
  // Zeroed outside the lock: a large buffer must not hold up other tasks.
  if (chunk) std::memset(chunk, 0, LockedUsableSize(chunk));
  return chunk;
}

void* LockedRealloc(void* chunk, size_t size) {
  if (!chunk) return AllocateChunk(size);
  tArenaLockScope lock(HeapLock);
  void* result = OwnsChunk(chunk) ? Heap.Realloc(chunk, size) : nullptr;
  NotePeakLocked();
  return result;
}

size_t LockedUsableSize(const void* chunk) {
  tArenaLockScope lock(HeapLock);
  return OwnsChunk(chunk) ? Heap.UsableSize(chunk) : 0;
}

int64_t LockedCanAllocate(size_t size) {
  tArenaLockScope lock(HeapLock);
  return EnsureRegion() ? Heap.CanAllocate(size) : -1;
}

size_t GetArenaUsage() {
  tArenaLockScope lock(HeapLock);
  NotePeakLocked();
  return UsageLocked();
}

size_t GetArenaPeak() {
  tArenaLockScope lock(HeapLock);
  NotePeakLocked();
  return Peak;
}

size_t GetArenaCapacity() { return Capacity.load(); }

size_t GetArenaBlockSize(const void* chunk) {
  tArenaLockScope lock(HeapLock);
  return OwnsChunk(chunk) ? Heap.ChunkSizeOf(chunk) : 0x400000;
}

void FlushArenaThreadCache() {
  tArenaLockScope lock(HeapLock);
  if (OwnCache.State == eCacheState::kLive) FlushLocked(OwnCache);
}

bool AddMemoryReleaseHandler(tMemoryReleaseFunction function, void* context) {
  if (!function) return false;
  tKernelLockScope lock;
  for (int32_t i = 0; i < ReleaseHandlerCount; ++i)
    if (ReleaseHandlers[i].Function == function && ReleaseHandlers[i].Context == context) return true;
  if (ReleaseHandlerCount >= kMaxMemoryReleaseHandlers) return false;
  ReleaseHandlers[ReleaseHandlerCount++] = {function, context};
  return true;
}

void RemoveMemoryReleaseHandler(tMemoryReleaseFunction function, void* context) {
  tKernelLockScope lock;
  for (int32_t i = 0; i < ReleaseHandlerCount; ++i) {
    if (ReleaseHandlers[i].Function != function || ReleaseHandlers[i].Context != context) continue;
    for (int32_t j = i + 1; j < ReleaseHandlerCount; ++j) ReleaseHandlers[j - 1] = ReleaseHandlers[j];
    ReleaseHandlers[--ReleaseHandlerCount] = {};
    return;
  }
}
