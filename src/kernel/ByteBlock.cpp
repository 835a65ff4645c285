#include "kernel/ByteBlock.h"

#include <cstring>

#include "kernel/SerializeMemory.h"

tByteBlock::tByteBlock(const void* bytes, int32_t length) {
  if (bytes != nullptr && Allocate(length)) std::memcpy(Array, bytes, static_cast<size_t>(length));
}

tByteBlock::tByteBlock(const tByteBlock& other) : tByteBlock(other.Array, other.Size) {}

tByteBlock& tByteBlock::operator=(const tByteBlock& other) {
  if (this == &other) return *this;
  Clear();
  if (other.Array != nullptr && Allocate(other.Size))
    std::memcpy(Array, other.Array, static_cast<size_t>(other.Size));
  return *this;
}

tByteBlock::~tByteBlock() { Clear(); }

bool tByteBlock::operator==(const tByteBlock& other) const {
  if (Size != other.Size) return false;
  if (Size == 0) return true;
  return std::memcmp(Array, other.Array, static_cast<size_t>(Size)) == 0;
}

bool tByteBlock::Allocate(int32_t length) {
  Clear();
  if (length <= 0) return length == 0;
  Array = static_cast<uint8_t*>(AllocateTextBlock(static_cast<size_t>(length)));
  if (Array == nullptr) return false;
  std::memset(Array, 0, static_cast<size_t>(length));
  Size = length;
  return true;
}

void tByteBlock::Clear() {
  if (Array != nullptr) FreeTextBlock(Array);
  Array = nullptr;
  Size = 0;
}
