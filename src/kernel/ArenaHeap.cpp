/*
 * A boundary-tag allocator over one fixed region: chunks lie side by side, and the size words in
 * front of them let a release find and merge its neighbours. Malloc tries a quick list of the
 * exact size, then the bins of free chunks, then the top chunk that borders the unused end of the
 * region, and merges the quick lists only when all of that fails. Free parks small chunks unmerged
 * and sends larger ones through ReleaseChunk. No method takes a lock, so callers must serialise
 * the calls that touch heap state, and Init must run before memory can be handed out.
 */
#include "kernel/ArenaHeap.h"

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Free memory inside the arena is poisoned, so that the address sanitizer
// catches a use after free or an overrun into a free neighbour just as it
// does for the C library's heap. The allocator unpoisons its own words of
// chunk data before it writes them.
#define ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ARENA_POISON(p, n) ((void)(p), (void)(n))
#define ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
// Chunk sizes are multiples of 16, so the low bits of the size word are free to carry this flag.
constexpr size_t kPrevInUse = 1;
constexpr size_t kSizeMask = ~static_cast<size_t>(15);
constexpr size_t kHeaderSize = 16;  // previous size and size words
constexpr size_t kSizeWord = 8;     // the overhead of a chunk in use
constexpr size_t kPage = 4096;
constexpr size_t kTrimThreshold = 128 * 1024;
constexpr size_t kSmallLimit = 1024;  // below: bins of one exact size
}  // namespace

// The user area starts at the union and runs over the next chunk's previousSize, which is why a
// chunk in use costs only 8 bytes. That word therefore holds caller data until this chunk is free,
// and may be read as a size only while the next chunk's kPrevInUse is clear.
struct tArenaHeap::tChunk {
  size_t previousSize;  // only while the previous chunk is free
  size_t head;          // size | kPrevInUse
  union {
    tLinks links;       // while free in a bin
    tChunk* quickNext;  // while waiting in a quick list
  };
};

namespace {
inline size_t SizeOf(const void* chunk) {
  return *reinterpret_cast<const size_t*>(static_cast<const char*>(chunk) + kSizeWord) & kSizeMask;
}
}  // namespace

#define CHUNK_AT(p) reinterpret_cast<tChunk*>(p)
#define MEM_OF(c) (reinterpret_cast<char*>(c) + kHeaderSize)
#define CHUNK_OF(m) reinterpret_cast<tChunk*>(const_cast<char*>(static_cast<const char*>(m)) - kHeaderSize)
// Goes by the size stored in c, so the head must be up to date before this is used.
#define NEXT_OF(c) CHUNK_AT(reinterpret_cast<char*>(c) + SizeOf(c))

// User areas are 16-byte aligned only if start is, since chunk sizes are multiples of 16. An empty
// bin is a ring that points to itself, so linking and unlinking need no null checks.
void tArenaHeap::Init(void* start, size_t size) {
  start_ = static_cast<char*>(start);
  end_ = start_ + (size & kSizeMask);
  break_ = start_;
  top_ = CHUNK_AT(start_);
  usage_ = peak_ = 0;
  quickNonEmpty_ = false;
  binMap_[0] = binMap_[1] = 0;
  for (auto& bin : bins_) bin.next = bin.previous = &bin;
  for (auto& quick : quick_) quick = nullptr;
  size_t first = kPage < static_cast<size_t>(end_ - start_) ? kPage : static_cast<size_t>(end_ - start_);
  break_ = start_ + first;
  // Nothing lies before the first chunk; with the flag set, a release never looks for a neighbour
  // in front of the region.
  top_->head = first | kPrevInUse;
}

// Adds the size word and rounds up to 16: 24 bytes give (24 + 8 + 15) & ~15 = 32, and 25 bytes
// give 48, unless kMinChunk is larger. The result 0 means the request is too large; the early test
// also keeps the sum from overflowing.
size_t tArenaHeap::ChunkSizeFor(size_t n) {
  if (n > (static_cast<size_t>(1) << 48)) return 0;
  size_t size = (n + kSizeWord + 15) & kSizeMask;
  return size < kMinChunk ? kMinChunk : size;
}

// Below 1024 there is one bin per 16 bytes, so 1008 falls in bin 63. Above, each power of two is
// split into four: 3000 has top bit 11 and next two bits 01, giving 64 + 4 + 1 = 69, the bin for
// 2560 to 3071. The last bin takes whatever lies beyond.
int tArenaHeap::BinIndex(size_t chunkSize) {
  if (chunkSize < kSmallLimit) return static_cast<int>(chunkSize >> 4);
  int bit = 63 - __builtin_clzll(chunkSize);
  int index = 64 + (bit - 10) * 4 + static_cast<int>((chunkSize >> (bit - 2)) & 3);
  return index < kBinCount ? index : kBinCount - 1;
}

void tArenaHeap::Account(size_t allocatedSize) {
  usage_ += allocatedSize;
  if (usage_ > peak_) peak_ = usage_;
}

// Expects a chunk already merged with its free neighbours and not bordering the top. Besides
// linking it, this writes the size into the next chunk and clears its flag, which is how a later
// release of that neighbour finds this one.
void tArenaHeap::InsertFree(tChunk* chunk, size_t size) {
  ARENA_UNPOISON(chunk, sizeof(tChunk));
  chunk->head = size | kPrevInUse;  // a free chunk's neighbours are never free
  tChunk* next = NEXT_OF(chunk);
  ARENA_UNPOISON(next, kHeaderSize);
  if (size > sizeof(tChunk))
    ARENA_POISON(reinterpret_cast<char*>(chunk) + sizeof(tChunk), size - sizeof(tChunk));
  next->previousSize = size;
  next->head &= ~kPrevInUse;
  int index = BinIndex(size);
  tLinks* bin = &bins_[index];
  chunk->links.next = bin->next;
  chunk->links.previous = bin;
  bin->next->previous = &chunk->links;
  bin->next = &chunk->links;
  binMap_[index >> 6] |= static_cast<uint64_t>(1) << (index & 63);
}

// size must be the one the chunk was inserted with, or the wrong bin's map bit is tested. The
// neighbour's kPrevInUse is left alone; callers that hand the chunk out set it themselves.
void tArenaHeap::Unlink(tChunk* chunk, size_t size) {
  chunk->links.previous->next = chunk->links.next;
  chunk->links.next->previous = chunk->links.previous;
  int index = BinIndex(size);
  if (bins_[index].next == &bins_[index]) binMap_[index >> 6] &= ~(static_cast<uint64_t>(1) << (index & 63));
}

// Gives the tail of an in-use chunk beyond keep bytes back as a free chunk.
void tArenaHeap::SplitTail(tChunk* chunk, size_t keep) {
  size_t size = SizeOf(chunk);
  // A remainder below kMinChunk could not hold the free links, so it stays with the chunk.
  if (size - keep < kMinChunk) return;
  chunk->head = keep | (chunk->head & kPrevInUse);
  tChunk* rest = CHUNK_AT(reinterpret_cast<char*>(chunk) + keep);
  rest->head = (size - keep) | kPrevInUse;
  // Released rather than just inserted, because the tail may border a free chunk or the top. Usage
  // is not touched here; the caller corrects it.
  ReleaseChunk(rest);
}

// Returns a chunk marked in use, possibly a little larger than asked when the rest is too small to
// split off, so callers must read its real size.
tArenaHeap::tChunk* tArenaHeap::TakeFromBins(size_t chunkSize) {
  int index = BinIndex(chunkSize);
  tChunk* found = nullptr;
  if (chunkSize < kSmallLimit) {
    tLinks* bin = &bins_[index];
    if (bin->next != bin) {
      tChunk* chunk = CHUNK_AT(reinterpret_cast<char*>(bin->next) - kHeaderSize);
      Unlink(chunk, chunkSize);
      NEXT_OF(chunk)->head |= kPrevInUse;
      return chunk;
    }
  } else {
    // Best fit within the request's own bin.
    tLinks* bin = &bins_[index];
    size_t best = ~static_cast<size_t>(0);
    for (tLinks* link = bin->next; link != bin; link = link->next) {
      tChunk* chunk = CHUNK_AT(reinterpret_cast<char*>(link) - kHeaderSize);
      size_t size = SizeOf(chunk);
      if (size >= chunkSize && size < best) {
        best = size;
        found = chunk;
        if (size == chunkSize) break;
      }
    }
  }
  if (!found) {
    // Any chunk of a larger bin fits.
    for (int i = index + 1; i < kBinCount;) {
      int word = i >> 6;
      // Masks off the bins below i: for i = 71 bits 0 to 6 of the second word are dropped, and the
      // lowest bit left is the smallest non-empty bin.
      uint64_t bits = binMap_[word] & (~static_cast<uint64_t>(0) << (i & 63));
      if (bits) {
        int b = (word << 6) + __builtin_ctzll(bits);
        found = CHUNK_AT(reinterpret_cast<char*>(bins_[b].next) - kHeaderSize);
        break;
      }
      i = (word + 1) << 6;
    }
    if (!found) return nullptr;
  }
  size_t size = SizeOf(found);
  Unlink(found, size);
  if (size - chunkSize >= kMinChunk) {
    found->head = chunkSize | kPrevInUse;
    // The remainder needs no merging: the chunk behind a free chunk is in use and is not the top.
    InsertFree(CHUNK_AT(reinterpret_cast<char*>(found) + chunkSize), size - chunkSize);
  } else {
    NEXT_OF(found)->head |= kPrevInUse;
  }
  return found;
}

// Asks for kMinChunk beyond the request, so that the top remains a valid chunk after the cut.
// Growth is rounded up to pages but capped by the region: 5000 bytes become 8192, or 6000 if only
// that much is left.
bool tArenaHeap::GrowTop(size_t chunkSize) {
  size_t topSize = SizeOf(top_);
  if (topSize >= chunkSize + kMinChunk) return true;
  size_t more = chunkSize + kMinChunk - topSize;
  size_t room = static_cast<size_t>(end_ - break_);
  if (more > room) return false;
  size_t increment = (more + kPage - 1) & ~(kPage - 1);
  if (increment > room) increment = room;
  break_ += increment;
  top_->head = (topSize + increment) | (top_->head & kPrevInUse);
  return true;
}

tArenaHeap::tChunk* tArenaHeap::TakeFromTop(size_t chunkSize) {
  if (!GrowTop(chunkSize)) return nullptr;
  tChunk* chunk = top_;
  size_t topSize = SizeOf(top_);
  chunk->head = chunkSize | (chunk->head & kPrevInUse);
  top_ = CHUNK_AT(reinterpret_cast<char*>(chunk) + chunkSize);
  ARENA_UNPOISON(top_, kHeaderSize);
  top_->head = (topSize - chunkSize) | kPrevInUse;
  return chunk;
}

// Merges backwards, then forwards, which keeps two free chunks from ever being adjacent. Chunks in
// quick lists still count as in use here and are not merged.
void tArenaHeap::ReleaseChunk(tChunk* chunk) {
  size_t size = SizeOf(chunk);
  if (!(chunk->head & kPrevInUse)) {
    tChunk* previous = CHUNK_AT(reinterpret_cast<char*>(chunk) - chunk->previousSize);
    size_t previousSize = SizeOf(previous);
    Unlink(previous, previousSize);
    chunk = previous;
    size += previousSize;
  }
  tChunk* next = CHUNK_AT(reinterpret_cast<char*>(chunk) + size);
  if (next == top_) {
    size_t topSize = SizeOf(top_) + size;
    top_ = chunk;
    top_->head = topSize | kPrevInUse;
    ARENA_POISON(reinterpret_cast<char*>(chunk) + kHeaderSize, topSize - kHeaderSize);
    if (topSize > kTrimThreshold) {
      // Hand the unused end back to the region's break; it stays mapped.
      size_t keep = static_cast<size_t>(reinterpret_cast<char*>(top_) - start_) + kMinChunk;
      keep = (keep + kPage - 1) & ~(kPage - 1);
      char* newBreak = start_ + keep;
      if (newBreak < break_) {
        break_ = newBreak;
        top_->head = static_cast<size_t>(break_ - reinterpret_cast<char*>(top_)) | kPrevInUse;
      }
    }
    return;
  }
  size_t nextSize = SizeOf(next);
  // Since next is not the top, another chunk follows it, and that chunk's flag tells whether next
  // is free.
  if (!(NEXT_OF(next)->head & kPrevInUse)) {
    Unlink(next, nextSize);
    size += nextSize;
  }
  InsertFree(chunk, size);
}

void tArenaHeap::ConsolidateQuick() {
  quickNonEmpty_ = false;
  for (auto& list : quick_) {
    tChunk* chunk = list;
    list = nullptr;
    while (chunk) {
      // Read before the release, which may overwrite the link with bin links.
      tChunk* next = chunk->quickNext;
      ReleaseChunk(chunk);
      chunk = next;
    }
  }
}

void* tArenaHeap::Malloc(size_t n) {
  if (!start_) return nullptr;
  size_t chunkSize = ChunkSizeFor(n);
  if (chunkSize == 0) return nullptr;
  if (chunkSize <= kQuickMax) {
    // A quick chunk never lost its in-use mark, so no neighbour needs updating; only the usage
    // changes.
    tChunk*& list = quick_[chunkSize >> 4];
    if (list) {
      tChunk* chunk = list;
      list = chunk->quickNext;
      Account(chunkSize);
      ARENA_UNPOISON(MEM_OF(chunk), chunkSize - kSizeWord);
      return MEM_OF(chunk);
    }
  }
  tChunk* chunk = TakeFromBins(chunkSize);
  if (!chunk) chunk = TakeFromTop(chunkSize);
  if (!chunk && quickNonEmpty_) {
    ConsolidateQuick();
    chunk = TakeFromBins(chunkSize);
    if (!chunk) chunk = TakeFromTop(chunkSize);
  }
  if (!chunk) return nullptr;
  Account(SizeOf(chunk));  // a chunk too small to split is given whole
  ARENA_UNPOISON(MEM_OF(chunk), SizeOf(chunk) - kSizeWord);
  return MEM_OF(chunk);
}

void tArenaHeap::Free(void* mem) {
  if (!mem) return;
  tChunk* chunk = CHUNK_OF(mem);
  size_t size = SizeOf(chunk);
  // Counted as free at once, even if the chunk merely waits in a quick list.
  usage_ -= size;
  if (size <= kQuickMax) {
    tChunk*& list = quick_[size >> 4];
    chunk->quickNext = list;
    list = chunk;
    quickNonEmpty_ = true;
    ARENA_POISON(MEM_OF(chunk) + sizeof(tChunk*), size - kHeaderSize - sizeof(tChunk*));
    return;
  }
  ReleaseChunk(chunk);
}

void* tArenaHeap::Calloc(size_t count, size_t size) {
  if (size != 0 && count > ~static_cast<size_t>(0) / size) return nullptr;
  void* mem = Malloc(count * size);
  if (mem) std::memset(mem, 0, UsableSize(mem));
  return mem;
}

// Tries to stay in place: shrink, extend into the top, absorb a free next chunk, and only then
// move. On failure it returns null and the old block stays valid. A size of 0 shrinks the block
// and does not free it.
void* tArenaHeap::Realloc(void* mem, size_t n) {
  if (!mem) return Malloc(n);
  size_t chunkSize = ChunkSizeFor(n);
  if (chunkSize == 0) return nullptr;
  tChunk* chunk = CHUNK_OF(mem);
  size_t size = SizeOf(chunk);
  if (size >= chunkSize) {
    if (size - chunkSize >= kMinChunk) {
      usage_ -= size - chunkSize;
      SplitTail(chunk, chunkSize);
    }
    return mem;
  }
  tChunk* next = NEXT_OF(chunk);
  if (next == top_) {
    size_t need = chunkSize - size;
    // Grow the top so that it can give need bytes and stay a chunk.
    if (GrowTop(need)) {
      size_t topSize = SizeOf(top_);
      chunk->head = chunkSize | (chunk->head & kPrevInUse);
      top_ = CHUNK_AT(reinterpret_cast<char*>(chunk) + chunkSize);
      // Covers the grown user area and also the new top's header, which is written next.
      ARENA_UNPOISON(mem, chunkSize - kSizeWord + kHeaderSize);
      top_->head = (topSize - need) | kPrevInUse;
      Account(need);
      return mem;
    }
  } else if (!(NEXT_OF(next)->head & kPrevInUse) && size + SizeOf(next) >= chunkSize) {
    size_t nextSize = SizeOf(next);
    Unlink(next, nextSize);
    chunk->head = (size + nextSize) | (chunk->head & kPrevInUse);
    ARENA_UNPOISON(mem, size + nextSize - kSizeWord);
    NEXT_OF(chunk)->head |= kPrevInUse;
    Account(nextSize);
    if (size + nextSize - chunkSize >= kMinChunk) {
      // The whole neighbour was just counted; taking off the surplus leaves a net growth of
      // chunkSize - size.
      usage_ -= size + nextSize - chunkSize;
      SplitTail(chunk, chunkSize);
    }
    return mem;
  }
  void* moved = Malloc(n);
  if (!moved) return nullptr;
  // Copies the old usable size, which fits because this path is reached only when the new chunk is
  // larger.
  std::memcpy(moved, mem, size - kSizeWord);
  Free(mem);
  return moved;
}

// Leaves the first word open for the cache's link and stops at the chunk's end, so the next
// chunk's header stays accessible: of a 48-byte chunk the last 24 bytes are poisoned.
void tArenaHeap::MarkCached(void* mem, size_t chunkSize) {
  // The same bytes a chunk freed into a quick list has poisoned.
  ARENA_POISON(static_cast<char*>(mem) + sizeof(tChunk*), chunkSize - kHeaderSize - sizeof(tChunk*));
}

void tArenaHeap::MarkHandedOut(void* mem, size_t chunkSize) { ARENA_UNPOISON(mem, chunkSize - kSizeWord); }

size_t tArenaHeap::UsableSize(const void* mem) const { return mem ? SizeOf(CHUNK_OF(mem)) - kSizeWord : 0; }

size_t tArenaHeap::ChunkSizeOf(const void* mem) const { return SizeOf(CHUNK_OF(mem)); }

// Follows Malloc's search order without taking anything, though it may merge the quick lists. That
// clears quickNonEmpty_, so the second pass is the last.
int64_t tArenaHeap::CanAllocate(size_t n) {
  if (!start_) return -1;
  size_t chunkSize = ChunkSizeFor(n);
  if (chunkSize == 0) return -1;
  for (int pass = 0; pass < 2; ++pass) {
    if (chunkSize <= kQuickMax && quick_[chunkSize >> 4]) return 0;
    int index = BinIndex(chunkSize);
    size_t best = ~static_cast<size_t>(0);
    tLinks* bin = &bins_[index];
    for (tLinks* link = bin->next; link != bin; link = link->next) {
      size_t size = SizeOf(reinterpret_cast<char*>(link) - kHeaderSize);
      if (size >= chunkSize && size < best) best = size;
    }
    if (best != ~static_cast<size_t>(0)) return static_cast<int64_t>(best - chunkSize);
    for (int i = index + 1; i < kBinCount;) {
      int word = i >> 6;
      uint64_t bits = binMap_[word] & (~static_cast<uint64_t>(0) << (i & 63));
      if (bits) {
        int b = (word << 6) + __builtin_ctzll(bits);
        size_t size = SizeOf(reinterpret_cast<char*>(bins_[b].next) - kHeaderSize);
        return static_cast<int64_t>(size - chunkSize);
      }
      i = (word + 1) << 6;
    }
    size_t topSize = SizeOf(top_);
    if (topSize >= chunkSize + kMinChunk) return static_cast<int64_t>(topSize - chunkSize);
    size_t more = chunkSize + kMinChunk - topSize;
    size_t room = static_cast<size_t>(end_ - break_);
    if (more <= room) {
      size_t increment = (more + kPage - 1) & ~(kPage - 1);
      if (increment > room) increment = room;
      // Includes the page rounding, as the top would really grow by that much.
      return static_cast<int64_t>(topSize + increment - chunkSize);
    }
    if (!quickNonEmpty_) break;
    ConsolidateQuick();
  }
  return -1;
}
