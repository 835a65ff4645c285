#pragma once
// Message layouts as tables: each row names a field by its first byte, its
// first bit there and its width in bits, and the record member it goes to.
// Unpacking copies every field the message holds whole; a field the message
// is too short for gets NMEA 2000's "not available" (all ones, or the
// largest positive value of a signed field), so a short message reads as
// one whose later fields were not sent.
//
// Records are plain structs of the host's own (little-endian) integers.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "n2k/stack/Payload.h"

static_assert(std::endian::native == std::endian::little, "records hold the bus's little-endian values");

struct tN2kField {
  uint16_t Byte;  // the field's first byte in the message
  uint8_t Bit;    // its first bit in that byte
  uint8_t Bits;
  bool Signed;
  uint16_t To;  // its member's offset and size in the record
  uint8_t Size;
};

// The record member a row fills.
#define N2K_FIELD(Record, member) \
  static_cast<uint16_t>(offsetof(Record, member)), static_cast<uint8_t>(sizeof(Record::member))

inline void N2kUnpackField(const tN2kPayload& data, size_t messageBase, const tN2kField& field,
                           uint8_t* record) {
  const size_t first = messageBase + field.Byte;
  const size_t bytes = (field.Bit + field.Bits + 7u) / 8u;
  const uint64_t mask = field.Bits >= 64 ? ~0ull : (1ull << field.Bits) - 1;
  uint64_t value;
  if (data.Has(first, bytes))
    value = (data.Value(first, bytes) >> field.Bit) & mask;
  else
    value = field.Signed ? mask >> 1 : mask;
  N2kPutValue(record + field.To, value, field.Size);
}

template <size_t N>
void N2kUnpackFields(const tN2kPayload& data, const tN2kField (&fields)[N], void* record,
                     size_t messageBase = 0, size_t recordBase = 0) {
  uint8_t* out = static_cast<uint8_t*>(record) + recordBase;
  for (const tN2kField& field : fields) N2kUnpackField(data, messageBase, field, out);
}

// How many repeated items of size bytes from first the message holds whole,
// of at most announced.
inline size_t N2kWholeItems(const tN2kPayload& data, size_t first, size_t size, size_t announced) {
  const size_t present = data.Length() > first ? (data.Length() - first) / size : 0;
  return present < announced ? present : announced;
}
