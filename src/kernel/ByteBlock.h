#pragma once
// A length-prefixed byte buffer, streamed as an int32 length and the bytes.
// Copies never share the bytes.

#include <cstdint>

class tByteBlock {
public:
  tByteBlock() = default;
  tByteBlock(const void* bytes, int32_t length);
  tByteBlock(const tByteBlock& other);
  tByteBlock& operator=(const tByteBlock& other);
  ~tByteBlock();

  bool operator==(const tByteBlock& other) const;
  bool operator!=(const tByteBlock& other) const { return !(*this == other); }

  int32_t Length() const { return size_; }
  const uint8_t* Bytes() const { return array_; }
  uint8_t* Bytes() { return array_; }

  // Replaces the bytes by a zeroed array of length bytes; false (and the block
  // empty) when length is negative or memory ran out.
  bool Allocate(int32_t length);
  void Clear();

private:
  int32_t size_ = 0;
  uint8_t* array_ = nullptr;
};
