#pragma once
// A direct-mapped cache of file pages: the chart core reads component files
// one byte at a time, and each active file slot keeps up to four of these so
// that streams reading through different channels keep their own pages.
//
// Both the page count and the page size are powers of two, so a position
// splits into tag, page index and offset by masks; a hit is one comparison.
// A page read at the end of the file keeps its valid length: a byte past it
// is a read failure, never a byte of an older page.
//
// Thread ownership: the file slot's; one thread reads a slot at a time and
// no lock is taken (NavChartCache.h).

#include <cstdint>
#include <memory>

namespace Orvane {

class NavFile;

// The source texts the readers' failures carry.
inline constexpr const char* kNavChartReaderSource =
    "comps\\datbase\\library\\orvane\\navinterface\\NavChart_inl";
inline constexpr const char* kNavPageCacheSource =
    "comps\\datbase\\library\\orvane\\navinterface\\NavChartCache_inl";
inline constexpr int32_t kNavPageCacheTooLargeLine = 54;

class NavPageCache {
public:
  // The largest cache: page count times page size.
  static constexpr uint64_t kMaxBytes = 0x400000;

  // Both values are rounded down to a power of two (0 becomes 1). A request
  // above kMaxBytes raises line 54 (kind 6) before anything is allocated.
  NavPageCache(uint32_t pageCount, uint32_t pageSize);
  NavPageCache(const NavPageCache&) = delete;
  NavPageCache& operator=(const NavPageCache&) = delete;

  uint32_t PageCount() const { return pageCount_; }
  uint32_t PageSize() const { return pageSize_; }

  // The byte at position; on a miss its page is read through file (seek to
  // the page's start, read one page). A file that is closed or will not
  // seek raises seekLine; a read that brings nothing, or a position past
  // the valid length of its page, raises readLine (kind 5, the readers'
  // source text).
  uint8_t ByteAt(NavFile* file, uint32_t position, int32_t seekLine, int32_t readLine) {
    // Most reads stay in the page of the read before.
    const uint32_t intoLast = position - lastStart_;
    if (intoLast < lastLength_) return lastPage_[intoLast];
    const uint32_t index = (position >> sizeShift_) & countMask_;
    const tEntry& entry = entries_[index];
    if (entry.Tag == (position & tagMask_) && (position & offsetMask_) < entry.Length) {
      lastStart_ = position & ~offsetMask_;
      lastLength_ = entry.Length;
      lastPage_ = pages_.get() + (static_cast<size_t>(index) << sizeShift_);
      return lastPage_[position & offsetMask_];
    }
    return Miss(file, position, seekLine, readLine);
  }

  // The bytes of position's page from position on, its page read on a
  // miss as ByteAt reads it (and failing as ByteAt fails): their start, and
  // in count how many there are (at least one). They stay this page's
  // bytes until the next miss of this cache.
  const uint8_t* BytesAt(NavFile* file, uint32_t position, uint32_t& count, int32_t seekLine,
                         int32_t readLine) {
    uint32_t into = position - lastStart_;
    if (into >= lastLength_) {
      ByteAt(file, position, seekLine, readLine);
      into = position - lastStart_;
    }
    count = lastLength_ - into;
    return lastPage_ + into;
  }

private:
  static constexpr uint32_t kEmptyTag = 0xFFFFFFFF;

  // One cache entry: the tag of the page it holds (kEmptyTag: none) and
  // the page's valid bytes (0 when empty).
  struct tEntry {
    uint32_t Tag = kEmptyTag;
    uint32_t Length = 0;
  };

  uint8_t Miss(NavFile* file, uint32_t position, int32_t seekLine, int32_t readLine);

  // A position is tag | page index | offset: the index picks the entry
  // (page number modulo the page count), the tag tells which page of those
  // sharing the entry it holds.
  uint32_t sizeShift_;   // log2 of the page size
  uint32_t countMask_;   // page count - 1
  uint32_t offsetMask_;  // page size - 1
  uint32_t tagMask_;     // the position bits above the page index
  uint32_t pageCount_;
  uint32_t pageSize_;
  std::unique_ptr<tEntry[]> entries_;
  std::unique_ptr<uint8_t[]> pages_;  // pageCount_ pages of pageSize_ bytes
  // The page the last read found: its start in the file, its valid bytes
  // (0: none) and where it lies in pages_. Whatever replaces an entry's page
  // forgets it first.
  uint32_t lastStart_ = 0;
  uint32_t lastLength_ = 0;
  const uint8_t* lastPage_ = nullptr;
};

}  // namespace Orvane
