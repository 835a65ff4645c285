#pragma once
// The byte encodings of the DA5 chart file, written: little-endian integers,
// the compact forms, chart strings and the fixed-point forms. Written from
// the format's tables, apart from the readers, so that each checks the other.

#include <cstdint>
#include <string>
#include <vector>

class tDA5Bytes {
public:
  std::vector<uint8_t> Data;

  size_t Size() const { return Data.size(); }
  tDA5Bytes& U8(uint32_t value);
  tDA5Bytes& I8(int32_t value) { return U8(static_cast<uint8_t>(value)); }
  tDA5Bytes& U16(uint32_t value);
  tDA5Bytes& I16(int32_t value) { return U16(static_cast<uint16_t>(value)); }
  tDA5Bytes& U32(uint32_t value);
  tDA5Bytes& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
  tDA5Bytes& Double(double value);
  tDA5Bytes& Append(const tDA5Bytes& other);
  tDA5Bytes& Raw(const std::string& bytes);
  // Compact integer: the shortest of the 1-, 2-, 3- and 4-byte forms; -1 is
  // the four-byte 0x1FFFFFFF.
  tDA5Bytes& Compact(int32_t value);
  // The four-byte form whatever the value (offsets written before they are
  // known keep their size).
  tDA5Bytes& CompactWide(uint32_t value);
  // Signed compact: the shortest form whose last byte's top bit extends the
  // sign.
  tDA5Bytes& CompactSigned(int32_t value);
  // One signed byte, or -128 and a 16-bit word.
  tDA5Bytes& CompactInt16(int32_t value);
  // One byte, or 255 and a 16-bit word.
  tDA5Bytes& CompactUInt16(uint32_t value);
  // A compact 16-bit byte length, then the UTF-8 bytes.
  tDA5Bytes& ChartString(const std::string& utf8);
  // uint8 fraction, then int16 integer.
  tDA5Bytes& Fixed88(double value);
  tDA5Bytes& Short88(double value) { return I16(static_cast<int32_t>(value * 256)); }
  tDA5Bytes& F248(double value) { return I32(static_cast<int32_t>(value * 256)); }
  tDA5Bytes& CompactF248(double value) { return Compact(static_cast<int32_t>(value * 256)); }
  tDA5Bytes& F1616(double value) { return I32(static_cast<int32_t>(value * 65536)); }
  tDA5Bytes& Bit24(uint32_t value);
  tDA5Bytes& Bit40(uint64_t value);
  // Easting, then northing.
  tDA5Bytes& Point(int32_t easting, int32_t northing) { return I32(easting).I32(northing); }
  // Overwrites four bytes at an offset (little-endian).
  void PatchU32(size_t at, uint32_t value);
  void PatchU16(size_t at, uint32_t value);
};
