/*
 * Computes table-driven CRCs, plain sums and the NMEA check field. The four tables are constexpr
 * constants, so the CRC loops only read them, one lookup per byte. The word sums halve a length
 * given in bytes, so an odd last byte is left out. A length of zero or less gives 0, or previous
 * in the case of Crc32Bytes.
 */
#include "kernel/Checksum.h"

#include <array>
#include <cstring>

#include "kernel/String.h"

namespace {

// Built on first use; building is idempotent, so racing threads agree.
constexpr std::array<uint8_t, 256> MakeCrc8Table() {
  std::array<uint8_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) {
      // XORing 0x118 before the shift equals XORing 0x8C, the reflected 0x31, after it. Index 1
      // becomes 0x8C in the first round and ends as 0x5E.
      if (c & 1) c ^= 0x118;
      c >>= 1;
    }
    table[i] = static_cast<uint8_t>(c);
  }
  return table;
}

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint16_t value = 0;
    // The CRC step is linear, so an entry is the XOR of the entries of its set bits, and term
    // walks through those single-bit entries. Entry 1 is 0xC0C1 and entry 2 is 0xC181, which makes
    // entry 3 0x0140.
    uint16_t term = 0xC0C1;
    for (int bit = 0; bit < 8; ++bit) {
      if (i & (1u << bit)) value ^= term;
      term = static_cast<uint16_t>((term * 2) ^ 0x4003);
    }
    table[i] = value;
  }
  return table;
}

constexpr std::array<uint16_t, 256> MakeCrc16XmodemTable() {
  std::array<uint16_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 8;
    // Bits shifted beyond bit 15 stay in c, but the test looks at 0x8000 alone and the cast below
    // drops them.
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x8000) ? ((c << 1) ^ 0x1021) : (c << 1);
    table[i] = static_cast<uint16_t>(c);
  }
  return table;
}

constexpr std::array<uint32_t, 256> MakeCrc32Table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    table[i] = c;
  }
  return table;
}

constexpr auto kCrc8Table = MakeCrc8Table();
constexpr auto kCrc16Table = MakeCrc16Table();
constexpr auto kCrc16XmodemTable = MakeCrc16XmodemTable();
constexpr auto kCrc32Table = MakeCrc32Table();

// Even and odd positions in two wrapping 16-bit accumulators, a final odd
// element added unchanged: the low 16 bits are the plain sum mod 65536.
template <typename tElement>
uint32_t PairedSum16(const tElement* p, int32_t count) {
  uint16_t even = 0, odd = 0;
  int32_t i = 0;
  for (; i + 1 < count; i += 2) {
    even = static_cast<uint16_t>(even + p[i]);
    odd = static_cast<uint16_t>(odd + p[i + 1]);
  }
  uint32_t last = i < count ? p[i] : 0;
  // The result can exceed 16 bits: even 65535 and odd 2 give 65537, whose low half, 1, is the sum
  // modulo 65536.
  return static_cast<uint32_t>(even) + odd + last;
}

}  // namespace

uint8_t Crc8(const void* bytes, int32_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint8_t c = 0;
  for (int32_t i = 0; i < length; ++i) c = kCrc8Table[c ^ p[i]];
  return c;
}

uint16_t Crc16(const void* bytes, int32_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint16_t c = 0;
  for (int32_t i = 0; i < length; ++i) c = static_cast<uint16_t>((c >> 8) ^ kCrc16Table[(c ^ p[i]) & 0xFF]);
  return c;
}

uint16_t Crc16Xmodem(const void* bytes, int32_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint16_t c = 0;
  for (int32_t i = 0; i < length; ++i)
    c = static_cast<uint16_t>((c << 8) ^ kCrc16XmodemTable[((c >> 8) ^ p[i]) & 0xFF]);
  return c;
}

uint32_t Crc32Bytes(const void* bytes, uint8_t* out, int32_t length, uint32_t previous) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  // Complementing previous undoes the final complement of the call before, so a range can be fed
  // in pieces; 0 gives the all-ones start.
  uint32_t c = ~previous;
  for (int32_t i = 0; i < length; ++i) c = kCrc32Table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  c = ~c;
  if (out != nullptr) {
    out[0] = static_cast<uint8_t>(c);
    out[1] = static_cast<uint8_t>(c >> 8);
    out[2] = static_cast<uint8_t>(c >> 16);
    out[3] = static_cast<uint8_t>(c >> 24);
  }
  return c;
}

uint32_t ByteSum32(const void* bytes, int32_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint32_t sum = 0;
  for (int32_t i = 0; i < length; ++i) sum += p[i];
  return sum;
}

uint32_t ByteSum16(const void* bytes, int32_t length) {
  return PairedSum16(static_cast<const uint8_t*>(bytes), length);
}

uint32_t WordSum32(const uint16_t* words, int32_t length) {
  uint32_t sum = 0;
  for (int32_t i = 0; i < length / 2; ++i) sum += words[i];
  return sum;
}

uint32_t WordSum16(const uint16_t* words, int32_t length) { return PairedSum16(words, length / 2); }

void AppendNmeaChecksum(tString& text, int32_t first) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  uint8_t sum = 0;
  // The sum is complete before the asterisk is appended, so it does not cover its own field. A
  // negative first counts from 0, and a first at or past the end yields *00.
  for (int32_t i = first < 0 ? 0 : first; i < text.Length(); ++i) sum ^= static_cast<uint8_t>(text.CodeAt(i));
  text.AppendChar('*');
  text.AppendChar(kHex[sum >> 4]);
  text.AppendChar(kHex[sum & 15]);
}
