#pragma once
// The address of a mailbox: its slot in the mailbox table and the table's
// generation when the mailbox was registered. A stale generation makes a late
// message fail instead of reaching whichever mailbox took the slot later.

#include <cstdint>

class tSerialize;

struct tMailAddress {
  int16_t slot = -1;
  int16_t generation = 0;

  constexpr tMailAddress() = default;
  constexpr tMailAddress(int16_t s, int16_t g) : slot(s), generation(g) {}

  constexpr bool operator==(const tMailAddress& other) const {
    return slot == other.slot && generation == other.generation;
  }
  constexpr bool operator!=(const tMailAddress& other) const { return !(*this == other); }

  // {-1, 0}: no address.
  constexpr bool IsNone() const { return slot == -1 && generation == 0; }
};

inline constexpr tMailAddress kNoMailAddress{-1, 0};

static_assert(sizeof(tMailAddress) == 4);

// Stream form: slot, then generation, each a 2-byte little-endian integer.
void WriteMailAddress(tSerialize& stream, const tMailAddress& address);
// A field the stream cannot supply keeps its value.
void ReadMailAddress(tSerialize& stream, tMailAddress& address);
