#pragma once
// The firmware's memory: one fixed region of address space managed by a
// boundary-tag allocator, with usage counters and an out-of-memory path that
// asks the flash block cache to give memory back.
//
// Any thread may call any operation, also before ThreadsStarted and after
// ShuttingDown. The allocator runs under the arena's own lock (ArenaLock.h),
// never under the kernel lock, so allocating never waits for unrelated
// kernel work; the lock is the innermost of all: nothing is taken or waited
// for while it is held. In front of it each thread keeps a small cache of
// freed small blocks (at most kThreadCacheBytes), so that most allocations
// and releases of a task take no lock at all. Blocks from AllocateBlock
// carry a header with a reference count in front of the caller's bytes (see
// Ref.h); chunks from the Locked* entry points carry none, never pass
// through a thread's cache and must never be held by a reference handle.

#include <atomic>
#include <cstddef>
#include <cstdint>

// The size of the region; requests that do not fit in it fail.
inline constexpr size_t kArenaRegionSize = 44838320;

// Header in front of every block that AllocateBlock hands out, right before
// the caller's bytes. The count is -1 while no handle holds the block and
// -1 - k while k handles hold it; it changes atomically (Ref.h). The chunk
// size is the arena's own note of the block's allocator chunk, so that a
// release finds its size without reading the allocator's words. The element
// count is -1 for a single object or for plain values, and n >= 0 for an
// array of n objects with destructors.
struct tBlockHeader {
  std::atomic<int32_t> count;
  uint32_t chunkSize;
  int64_t elementCount;
};
static_assert(sizeof(tBlockHeader) == 16, "the caller's bytes stay 16-byte aligned");

inline tBlockHeader* BlockHeaderOf(const void* block) {
  // Address arithmetic rather than pointer arithmetic: callers may hold
  // pointers to objects outside the arena (and check for them before they
  // touch the header), which an optimiser would otherwise take for an access
  // in front of those objects.
  return reinterpret_cast<tBlockHeader*>(reinterpret_cast<uintptr_t>(block) - sizeof(tBlockHeader));
}

// Allocates size bytes (16-byte aligned) with a block header whose count is
// -1. Null when the arena stays full after the cache has given back what it
// could.
void* AllocateBlock(size_t size);
// Frees a block from AllocateBlock. Null is reported by a trace line and
// ignored, as is a pointer outside the arena.
void FreeBlock(void* block);

// Chunks without a header, for buffers no handle holds (image decoders, the
// screen buffer, the flash cache). No cache retry on failure.
void* LockedMalloc(size_t size);
void LockedFree(void* chunk);
void* LockedCalloc(size_t count, size_t size);
void* LockedRealloc(void* chunk, size_t size);
size_t LockedUsableSize(const void* chunk);
// By how many bytes the free chunk that would serve a request of size bytes
// exceeds the request's chunk size, searched as the allocation would search;
// -1 when the request cannot be served at all. Allocates nothing.
int64_t LockedCanAllocate(size_t size);
// The same for a caller that already holds the kernel lock (the flash cache).
inline int64_t ArenaCanAllocate(size_t size) { return LockedCanAllocate(size); }

// Bytes in allocated chunks (a block waiting in a thread's cache counts as
// free), exact whenever no other thread allocates at the same moment.
size_t GetArenaUsage();
// The largest usage seen: usage is looked at whenever the allocator itself
// runs and at every query, so a peak reached only through the threads'
// caches between two such moments may be missed by at most what the caches
// hold.
size_t GetArenaPeak();
size_t GetArenaCapacity();  // the region size once the first block exists, else 0
// The chunk size of a chunk pointer, or 0x400000 outside the region.
size_t GetArenaBlockSize(const void* chunk);

// The most a thread's cache of freed blocks holds, in bytes of chunks.
inline constexpr size_t kThreadCacheBytes = 32 * 1024;
// Gives the calling thread's cached blocks back to the allocator (tests, and
// before a thread ends; a thread's end does it by itself).
void FlushArenaThreadCache();

// The memory-release handlers: caches that can give memory back (the flash
// block cache, the chart definition cache) add one. When an allocation fails
// the handlers are asked in the order they were added, with the kernel lock
// held; the first that releases something (answers true) ends the round and
// the allocation is retried. A handler must not wait for another thread,
// and is asked without the arena's lock held.
// Handlers are added and removed under the kernel lock (or before the task
// threads start); adding one already listed changes nothing.
using tMemoryReleaseFunction = bool (*)(void* context);
struct tMemoryReleaseHandler {
  tMemoryReleaseFunction Function = nullptr;
  void* Context = nullptr;
};
inline constexpr int32_t kMaxMemoryReleaseHandlers = 8;
// False when the list is full.
bool AddMemoryReleaseHandler(tMemoryReleaseFunction function, void* context);
void RemoveMemoryReleaseHandler(tMemoryReleaseFunction function, void* context);

namespace arena_detail {
extern std::atomic<uintptr_t> RegionStart;
extern std::atomic<uintptr_t> RegionEnd;
}  // namespace arena_detail

// True for a pointer into the region: only such blocks carry a count.
inline bool IsArenaPointer(const void* p) {
  const auto address = reinterpret_cast<uintptr_t>(p);
  return address >= arena_detail::RegionStart.load(std::memory_order_relaxed) &&
         address < arena_detail::RegionEnd.load(std::memory_order_relaxed);
}
