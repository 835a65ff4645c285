#pragma once
// A message's data as the parsers and unpack functions read it: only the
// bytes the message holds. A byte past its length reads as 0xFF, NMEA
// 2000's "not available", so nothing an earlier message left in the buffer
// is ever taken for data. And the little-endian writes of the builders.
//
// Plain values; used on the stack's thread like the messages they read.

#include <cstddef>
#include <cstdint>

#include "n2k/stack/N2kTypes.h"

class tN2kPayload {
public:
  explicit tN2kPayload(const N2kMsg& message)
      : data_(message.Data), length_(message.Data != nullptr ? message.Length : 0) {}
  tN2kPayload(const uint8_t* data, size_t length) : data_(data), length_(data != nullptr ? length : 0) {}

  size_t Length() const { return length_; }
  // Whether bytes from .. from + count - 1 were received.
  bool Has(size_t from, size_t count) const { return from <= length_ && count <= length_ - from; }
  uint8_t Byte(size_t at) const { return at < length_ ? data_[at] : 0xFF; }
  // Little-endian values of count bytes (up to 8).
  uint64_t Value(size_t at, size_t count) const {
    uint64_t value = 0;
    for (size_t i = count; i-- > 0;) value = (value << 8) | Byte(at + i);
    return value;
  }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(Value(at, 2)); }
  uint32_t U24(size_t at) const { return static_cast<uint32_t>(Value(at, 3)); }
  uint32_t U32(size_t at) const { return static_cast<uint32_t>(Value(at, 4)); }
  const uint8_t* Data() const { return data_; }

private:
  const uint8_t* data_;
  size_t length_;
};

inline void N2kPutValue(uint8_t* out, uint64_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The bytes a message of its kind can hold.
inline size_t N2kCapacity(const N2kMsg& message) {
  return message.Kind == kN2kSingleFrame  ? kN2kSingleFrameSize
         : message.Kind == kN2kFastPacket ? kN2kFastPacketSize
                                          : kN2kMultiPacketSize;
}
