#pragma once
// The firmware's memory: one fixed region of address space managed by a
// boundary-tag allocator, with usage counters and an out-of-memory path that
// asks the flash block cache to give memory back.
//
// Every operation runs under the kernel lock; the allocator itself is not
// thread-safe. Blocks from AllocateBlock carry a header with a reference
// count in front of the caller's bytes (see Ref.h); chunks from the Locked*
// entry points carry none and must never be held by a reference handle.

#include <atomic>
#include <cstddef>
#include <cstdint>

// The size of the region; requests that do not fit in it fail.
inline constexpr size_t kArenaRegionSize = 44838320;

// Header in front of every block that AllocateBlock hands out, right before
// the caller's bytes. The count is -1 while no handle holds the block and
// -1 - k while k handles hold it. The element count is -1 for a single object
// or for plain values, and n >= 0 for an array of n objects with destructors.
struct tBlockHeader {
  int32_t count;
  int32_t reserved;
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

size_t GetArenaUsage();     // bytes in allocated chunks
size_t GetArenaPeak();      // the largest usage seen
size_t GetArenaCapacity();  // the region size once the first block exists, else 0
// The chunk size of a chunk pointer, or 0x400000 outside the region.
size_t GetArenaBlockSize(const void* chunk);

// The memory-release handlers: caches that can give memory back (the flash
// block cache, the chart definition cache) add one. When an allocation fails
// the handlers are asked in the order they were added, with the kernel lock
// held; the first that releases something (answers true) ends the round and
// the allocation is retried. A handler must not wait for another thread.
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
