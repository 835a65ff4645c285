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
  countShift_ = static_cast<uint32_t>(std::countr_zero(pageCount_));
  // At most 22 bits together (kMaxBytes), so every shift stays below 32.
  tagMask_ = 0xFFFFFFFFu << (sizeShift_ + countShift_);
  offsetMask_ = pageSize_ - 1;
  indexMask_ = ~(tagMask_ | offsetMask_);
  pageMask_ = ~offsetMask_;
  pages_ = std::make_unique<uint8_t[]>(static_cast<size_t>(pageCount_) * pageSize_);
  tags_ = std::make_unique<uint32_t[]>(pageCount_);
  lengths_ = std::make_unique<uint32_t[]>(pageCount_);
  for (uint32_t i = 0; i < pageCount_; ++i) tags_[i] = kEmptyTag;
}

uint8_t NavPageCache::Miss(NavFile* file, uint32_t position, int32_t seekLine, int32_t readLine) {
  const uint32_t base = position & pageMask_;
  const uint32_t index = (base & indexMask_) >> sizeShift_;
  const uint32_t tag = base & tagMask_;
  const uint32_t offset = position & offsetMask_;
  // The page is here but ends before the position: the file ends there.
  if (tags_[index] == tag && lengths_[index] > 0)
    ThrowInternalError(kNavChartReaderSource, readLine, kNavErrorFileAccess);

  // The entry is given up before its buffer is overwritten: a failed read
  // must not leave the old tag on bytes that are no longer its page's.
  tags_[index] = kEmptyTag;
  lengths_[index] = 0;
  if (file == nullptr || file->SeekStart(base) != 0)
    ThrowInternalError(kNavChartReaderSource, seekLine, kNavErrorFileAccess);
  uint8_t* page = pages_.get() + base2(index);
  const int32_t got = file->Read(page, static_cast<int32_t>(pageSize_));
  if (got <= 0) ThrowInternalError(kNavChartReaderSource, readLine, kNavErrorFileAccess);
  tags_[index] = tag;
  lengths_[index] = static_cast<uint32_t>(got);
  if (offset >= lengths_[index]) ThrowInternalError(kNavChartReaderSource, readLine, kNavErrorFileAccess);
  return page[offset];
}

}  // namespace Orvane
