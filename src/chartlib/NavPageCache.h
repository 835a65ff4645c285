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
inline constexpr const char* kNavChartReaderSource = "comps\\datbase\\library\\orvane\\navinterface\\NavChart_inl";
inline constexpr const char* kNavPageCacheSource = "comps\\datbase\\library\\orvane\\navinterface\\NavChartCache_inl";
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
    const uint32_t base = position & pageMask_;
    const uint32_t index = (base & indexMask_) >> sizeShift_;
    const uint32_t offset = position & offsetMask_;
    if (tags_[index] == (base & tagMask_) && offset < lengths_[index]) return pages_[base2(index) + offset];
    return Miss(file, position, seekLine, readLine);
  }

private:
  static constexpr uint32_t kEmptyTag = 0xFFFFFFFF;

  size_t base2(uint32_t index) const { return static_cast<size_t>(index) << sizeShift_; }
  uint8_t Miss(NavFile* file, uint32_t position, int32_t seekLine, int32_t readLine);

  uint32_t pageCount_;
  uint32_t pageSize_;
  uint32_t sizeShift_;
  uint32_t countShift_;
  uint32_t tagMask_;     // the position bits above the page index
  uint32_t offsetMask_;  // the position bits inside a page
  uint32_t indexMask_;   // the bits in between
  uint32_t pageMask_;    // the start of a position's page
  std::unique_ptr<uint8_t[]> pages_;    // pageCount_ pages of pageSize_ bytes
  std::unique_ptr<uint32_t[]> tags_;    // kEmptyTag: nothing loaded
  std::unique_ptr<uint32_t[]> lengths_;  // the valid bytes of each loaded page (0 when empty)
};

}  // namespace Orvane
