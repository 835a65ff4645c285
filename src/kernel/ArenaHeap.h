#pragma once
// The boundary-tag allocator behind the arena, on a region it is given.
//
// Not thread-safe: the arena runs it under its own lock (ArenaLock.h).
//
// Chunks carry their size in a word in front of them (flag in the low bit:
// the previous chunk is in use); a free chunk also keeps its size at its end,
// in the next chunk's first word, so that neighbours coalesce in constant
// time. Small free chunks (up to kQuickMax bytes) wait in exact-size lists
// without coalescing and are merged only when a request cannot be met
// otherwise; other free chunks live in 128 bins (exact sizes below 1024
// bytes, four bins per power of two above) found through a bitmap; the rest
// of the region is the top chunk, which grows by whole pages up to the end.

#include <cstddef>
#include <cstdint>

class tArenaHeap {
public:
  static constexpr size_t kAlignment = 16;
  static constexpr size_t kMinChunk = 32;
  static constexpr size_t kQuickMax = 1024;
  // The largest chunk a thread's cache of freed chunks keeps (Arena.cpp).
  // The unit's blocks, counted by chunk size over a start and a few minutes
  // of menus and pages: 95 % fit 1024 bytes, the 4 KB buffers take 4128,
  // and everything up to them is 99 %; larger ones are rare.
  static constexpr size_t kThreadCacheMax = 4160;

  // Manages [start, start + size); start must be 16-byte aligned.
  void Init(void* start, size_t size);
  bool Initialised() const { return start_ != nullptr; }

  // The chunk size a request of n bytes takes; 0 when it can never fit.
  static size_t ChunkSizeFor(size_t n);

  void* Malloc(size_t n);
  void Free(void* mem);
  void* Calloc(size_t count, size_t size);
  void* Realloc(void* mem, size_t n);
  size_t UsableSize(const void* mem) const;
  size_t ChunkSizeOf(const void* mem) const;
  int64_t CanAllocate(size_t n);

  // A chunk of chunkSize bytes at mem that leaves the allocator's hands for
  // a while without being given to a caller (a thread's cache): its bytes
  // after the first link word are marked unusable for the address sanitizer,
  // and usable again before it is handed out. No-ops without the sanitizer.
  static void MarkCached(void* mem, size_t chunkSize);
  static void MarkHandedOut(void* mem, size_t chunkSize);

  size_t Usage() const { return usage_; }
  size_t Peak() const { return peak_; }
  size_t Break() const { return static_cast<size_t>(break_ - start_); }
  bool Contains(const void* p) const {
    return static_cast<const char*>(p) >= start_ && static_cast<const char*>(p) < end_;
  }

private:
  struct tLinks {
    tLinks* next;
    tLinks* previous;
  };
  struct tChunk;

  static constexpr int kBinCount = 128;
  static constexpr int kQuickCount = static_cast<int>(kQuickMax / kAlignment) + 1;

  static int BinIndex(size_t chunkSize);
  void InsertFree(tChunk* chunk, size_t size);
  void Unlink(tChunk* chunk, size_t size);
  tChunk* TakeFromBins(size_t chunkSize);
  tChunk* TakeFromTop(size_t chunkSize);
  bool GrowTop(size_t chunkSize);
  void ReleaseChunk(tChunk* chunk);  // coalesce and bin, usage already adjusted
  void ConsolidateQuick();
  void SplitTail(tChunk* chunk, size_t keep);
  void Account(size_t allocatedSize);

  char* start_ = nullptr;
  char* end_ = nullptr;
  char* break_ = nullptr;  // end of the part handed to the allocator so far
  tChunk* top_ = nullptr;
  size_t usage_ = 0;
  size_t peak_ = 0;
  bool quickNonEmpty_ = false;
  uint64_t binMap_[2] = {0, 0};
  tLinks bins_[kBinCount] = {};
  tChunk* quick_[kQuickCount] = {};
};
