#include "kernel/Arena.h"

#include <cstring>

#include "kernel/ArenaHeap.h"
#include "kernel/KernelLock.h"
#include "kernel/Trace.h"
#include "platform/HostFileIo.h"

namespace arena_detail {
constinit std::atomic<uintptr_t> RegionStart{0};
constinit std::atomic<uintptr_t> RegionEnd{0};
}  // namespace arena_detail

namespace {
// Guarded by the kernel lock.
constinit tArenaHeap Heap;
constinit size_t Capacity = 0;
constinit bool RegionFailed = false;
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

void* AllocCounted(size_t size) {
  if (!EnsureRegion()) return nullptr;
  void* chunk = Heap.Malloc(size);
  if (!chunk) DebugPrint("Malloc failure...");
  return chunk;
}

bool OwnsChunk(const void* chunk) { return chunk && Heap.Initialised() && Heap.Contains(chunk); }
}  // namespace

void* AllocateBlock(size_t size) {
  EnterKernelLock();
  if (Capacity == 0) Capacity = kArenaRegionSize;
  // A size that cannot fit asks for more than the region can ever give, so
  // it takes the ordinary out-of-memory path.
  const size_t request =
      size > kArenaRegionSize ? kArenaRegionSize + sizeof(tBlockHeader) : size + sizeof(tBlockHeader);
  for (;;) {
    void* chunk = AllocCounted(request);
    if (chunk) {
      auto* header = static_cast<tBlockHeader*>(chunk);
      header->count = -1;
      header->reserved = 0;
      header->elementCount = -1;
      LeaveKernelLock();
      return header + 1;
    }
    DebugPrint("malloc failure --> Flash.Cache.FreeSomeMemory()");
    if (!AskReleaseHandlers()) break;
  }
  DebugPrint("malloc failure --> returning 0!!");
  LeaveKernelLock();
  return nullptr;
}

void FreeBlock(void* block) {
  if (!block) {
    DebugPrint("Null pointer delete.");
    return;
  }
  EnterKernelLock();
  void* chunk = BlockHeaderOf(block);
  if (OwnsChunk(chunk))
    Heap.Free(chunk);
  else
    DebugPrint("FreeBlock: pointer outside the arena ignored.");
  LeaveKernelLock();
}

void* LockedMalloc(size_t size) {
  EnterKernelLock();
  void* chunk = AllocCounted(size);
  LeaveKernelLock();
  return chunk;
}

void LockedFree(void* chunk) {
  if (!chunk) return;
  EnterKernelLock();
  if (OwnsChunk(chunk)) Heap.Free(chunk);
  LeaveKernelLock();
}

void* LockedCalloc(size_t count, size_t size) {
  EnterKernelLock();
  void* chunk = EnsureRegion() ? Heap.Calloc(count, size) : nullptr;
  if (!chunk) DebugPrint("Malloc failure...");
  LeaveKernelLock();
  return chunk;
}

void* LockedRealloc(void* chunk, size_t size) {
  EnterKernelLock();
  void* result = nullptr;
  if (!chunk)
    result = AllocCounted(size);
  else if (OwnsChunk(chunk))
    result = Heap.Realloc(chunk, size);
  LeaveKernelLock();
  return result;
}

size_t LockedUsableSize(const void* chunk) {
  EnterKernelLock();
  size_t size = OwnsChunk(chunk) ? Heap.UsableSize(chunk) : 0;
  LeaveKernelLock();
  return size;
}

int64_t LockedCanAllocate(size_t size) {
  EnterKernelLock();
  int64_t excess = EnsureRegion() ? Heap.CanAllocate(size) : -1;
  LeaveKernelLock();
  return excess;
}

size_t GetArenaUsage() {
  EnterKernelLock();
  size_t usage = Heap.Usage();
  LeaveKernelLock();
  return usage;
}

size_t GetArenaPeak() {
  EnterKernelLock();
  size_t peak = Heap.Peak();
  LeaveKernelLock();
  return peak;
}

size_t GetArenaCapacity() {
  EnterKernelLock();
  size_t capacity = Capacity;
  LeaveKernelLock();
  return capacity;
}

size_t GetArenaBlockSize(const void* chunk) {
  EnterKernelLock();
  size_t size = OwnsChunk(chunk) ? Heap.ChunkSizeOf(chunk) : 0x400000;
  LeaveKernelLock();
  return size;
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
