/*
 * Owns a heap array obtained from AllocateTextBlock and returned through FreeTextBlock.
 * Construction and assignment go through Allocate, which drops the old array first, so a failed
 * allocation or a length of zero or less leaves the block empty with a null array.
 */
#include "kernel/ByteBlock.h"

#include <cstring>

#include "kernel/SerializeMemory.h"

tByteBlock::tByteBlock(const void* bytes, int32_t length) {
  if (bytes != nullptr && Allocate(length)) std::memcpy(array_, bytes, static_cast<size_t>(length));
}

tByteBlock::tByteBlock(const tByteBlock& other) : tByteBlock(other.array_, other.size_) {}

tByteBlock& tByteBlock::operator=(const tByteBlock& other) {
  // Without this test Clear would free the very bytes that are about to be copied.
  if (this == &other) return *this;
  Clear();
  if (other.array_ != nullptr && Allocate(other.size_))
    std::memcpy(array_, other.array_, static_cast<size_t>(other.size_));
  return *this;
}

tByteBlock::~tByteBlock() { Clear(); }

bool tByteBlock::operator==(const tByteBlock& other) const {
  if (size_ != other.size_) return false;
  // Two empty blocks hold null arrays, which must not reach memcmp.
  if (size_ == 0) return true;
  return std::memcmp(array_, other.array_, static_cast<size_t>(size_)) == 0;
}

bool tByteBlock::Allocate(int32_t length) {
  Clear();
  if (length <= 0) return length == 0;
  array_ = static_cast<uint8_t*>(AllocateTextBlock(static_cast<size_t>(length)));
  if (array_ == nullptr) return false;
  std::memset(array_, 0, static_cast<size_t>(length));
  size_ = length;
  return true;
}

void tByteBlock::Clear() {
  if (array_ != nullptr) FreeTextBlock(array_);
  array_ = nullptr;
  size_ = 0;
}
