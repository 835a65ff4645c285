#include "chartlib/NavPageCache.h"

#include <bit>

#include "chartlib/NavException.h"
#include "chartlib/port/NavFile.h"

namespace Orvane {

namespace {

uint32_t RoundDownToPowerOfTwo(uint32_t value) { return value == 0 ? 1 : std::bit_floor(value); }

}  // namespace

NavPageCache::NavPageCache(uint32_t pageCount, uint32_t pageSize) {
  if (static_cast<uint64_t>(pageCount) * pageSize > kMaxBytes)
    ThrowInternalError(kNavPageCacheSource, kNavPageCacheTooLargeLine, kNavErrorOpen);
  pageCount_ = RoundDownToPowerOfTwo(pageCount);
  pageSize_ = RoundDownToPowerOfTwo(pageSize);
  sizeShift_ = static_cast<uint32_t>(std::countr_zero(pageSize_));
  const uint32_t countShift = static_cast<uint32_t>(std::countr_zero(pageCount_));
  // At most 22 bits together (kMaxBytes), so every shift stays below 32.
  tagMask_ = 0xFFFFFFFFu << (sizeShift_ + countShift);
  offsetMask_ = pageSize_ - 1;
  countMask_ = pageCount_ - 1;
  entries_ = std::make_unique<tEntry[]>(pageCount_);
  pages_ = std::make_unique<uint8_t[]>(static_cast<size_t>(pageCount_) * pageSize_);
}

uint8_t NavPageCache::Miss(NavFile* file, uint32_t position, int32_t seekLine, int32_t readLine) {
  const uint32_t index = (position >> sizeShift_) & countMask_;
  const uint32_t tag = position & tagMask_;
  const uint32_t offset = position & offsetMask_;
  tEntry& entry = entries_[index];
  // The page is here but ends before the position: the file ends there.
  if (entry.Tag == tag && entry.Length > 0)
    ThrowInternalError(kNavChartReaderSource, readLine, kNavErrorFileAccess);

  // The entry is given up before its buffer is overwritten: a failed read
  // must not leave the old tag on bytes that are no longer its page's.
  entry = tEntry();
  lastLength_ = 0;
  const uint32_t base = position & ~offsetMask_;
  if (file == nullptr || file->SeekStart(base) != 0)
    ThrowInternalError(kNavChartReaderSource, seekLine, kNavErrorFileAccess);
  uint8_t* page = pages_.get() + (static_cast<size_t>(index) << sizeShift_);
  const int32_t got = file->Read(page, static_cast<int32_t>(pageSize_));
  if (got <= 0) ThrowInternalError(kNavChartReaderSource, readLine, kNavErrorFileAccess);
  entry.Tag = tag;
  entry.Length = static_cast<uint32_t>(got);
  lastStart_ = base;
  lastLength_ = entry.Length;
  lastPage_ = page;
  if (offset >= entry.Length) ThrowInternalError(kNavChartReaderSource, readLine, kNavErrorFileAccess);
  return page[offset];
}

}  // namespace Orvane
