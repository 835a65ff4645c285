/*
 * Builds a binary record by appending to one growing byte vector. Integer writers reduce to U8,
 * which keeps the low byte, so U16 and U32 fix the byte order by sending the low half first. Each
 * appending call returns the same object, so chained calls land in the order written; only the
 * patch functions alter earlier bytes.
 */
#include "da5/DA5Bytes.h"

#include <cmath>
#include <cstring>

tDA5Bytes& tDA5Bytes::U8(uint32_t value) {
  Data.push_back(static_cast<uint8_t>(value));
  return *this;
}

tDA5Bytes& tDA5Bytes::U16(uint32_t value) { return U8(value).U8(value >> 8); }

tDA5Bytes& tDA5Bytes::U32(uint32_t value) { return U16(value).U16(value >> 16); }

tDA5Bytes& tDA5Bytes::Double(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return U32(static_cast<uint32_t>(bits)).U32(static_cast<uint32_t>(bits >> 32));
}

tDA5Bytes& tDA5Bytes::Append(const tDA5Bytes& other) {
  Data.insert(Data.end(), other.Data.begin(), other.Data.end());
  return *this;
}

tDA5Bytes& tDA5Bytes::Raw(const std::string& bytes) {
  Data.insert(Data.end(), bytes.begin(), bytes.end());
  return *this;
}

// The lowest set bit among the low three tells a reader the length: 1, 2 or 4 for one to three
// bytes, none for four. So 300 becomes 300 << 2 | 2 = 0x4B2, stored as B2 04.
tDA5Bytes& tDA5Bytes::Compact(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  if (value == -1) return CompactWide(0x1FFFFFFF);
  if (v < (1u << 7)) return U8(v << 1 | 1);
  if (v < (1u << 14)) return U16(v << 2 | 2);
  if (v < (1u << 21)) {
    const uint32_t word = v << 3 | 4;
    return U8(word).U8(word >> 8).U8(word >> 16);
  }
  return CompactWide(v);
}

tDA5Bytes& tDA5Bytes::CompactWide(uint32_t value) { return U32(value << 3); }

// Ranges are tested on the signed value but shifting uses the unsigned copy; -3 becomes the single
// byte FB.
tDA5Bytes& tDA5Bytes::CompactSigned(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  if (value >= -64 && value < 64) return U8((v << 1 | 1) & 0xFF);
  if (value >= -8192 && value < 8192) return U16((v << 2 | 2) & 0xFFFF);
  if (value >= -(1 << 20) && value < (1 << 20)) {
    const uint32_t word = v << 3 | 4;
    return U8(word).U8(word >> 8).U8(word >> 16);
  }
  return U32(v << 3);
}

// -128 itself takes the long form, because 0x80 is the marker.
tDA5Bytes& tDA5Bytes::CompactInt16(int32_t value) {
  if (value > -128 && value < 128) return I8(value);
  return U8(0x80).I16(value);
}

tDA5Bytes& tDA5Bytes::CompactUInt16(uint32_t value) {
  if (value < 255) return U8(value);
  return U8(255).U16(value);
}

tDA5Bytes& tDA5Bytes::ChartString(const std::string& utf8) {
  CompactUInt16(static_cast<uint32_t>(utf8.size()));
  return Raw(utf8);
}

// Flooring keeps the fraction non-negative: -1.25 splits into -2 and 0.75, stored as C0 FE FF.
tDA5Bytes& tDA5Bytes::Fixed88(double value) {
  const double whole = std::floor(value);
  const auto fraction = static_cast<uint32_t>(std::lround((value - whole) * 256)) & 0xFF;
  return U8(fraction).I16(static_cast<int32_t>(whole));
}

tDA5Bytes& tDA5Bytes::Bit24(uint32_t value) { return U8(value).U8(value >> 8).U8(value >> 16); }

tDA5Bytes& tDA5Bytes::Bit40(uint64_t value) {
  return U32(static_cast<uint32_t>(value)).U8(static_cast<uint32_t>(value >> 32));
}

// The range must already exist: at() throws past the end instead of growing the data.
void tDA5Bytes::PatchU32(size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) Data.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

void tDA5Bytes::PatchU16(size_t at, uint32_t value) {
  for (int i = 0; i < 2; ++i) Data.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}
