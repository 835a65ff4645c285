// The case tables: 65536 entries each, indexed by code point; the entry is
// the new low byte, the high byte never changes. They cover the standard
// upper and lower-case pairs of Latin, Greek and Cyrillic whose two forms
// share a high byte.

#include <array>

#include "kernel/String.h"

namespace {

struct tCaseTables {
  std::array<uint8_t, 65536> Upper;
  std::array<uint8_t, 65536> Lower;

  void Pair(uint16_t upper, uint16_t lower) {
    if ((upper >> 8) != (lower >> 8)) return;
    Upper[lower] = static_cast<uint8_t>(upper);
    Lower[upper] = static_cast<uint8_t>(lower);
  }
  // Runs where the upper form is at an even (or odd) code and the lower
  // form follows it.
  void Alternating(uint16_t first, uint16_t last) {
    for (uint32_t c = first; c + 1 <= last; c += 2)
      Pair(static_cast<uint16_t>(c), static_cast<uint16_t>(c + 1));
  }
  void Offset(uint16_t firstUpper, uint16_t lastUpper, int32_t delta) {
    for (uint32_t c = firstUpper; c <= lastUpper; ++c)
      Pair(static_cast<uint16_t>(c), static_cast<uint16_t>(c + delta));
  }

  tCaseTables() {
    for (uint32_t c = 0; c < 65536; ++c) Upper[c] = Lower[c] = static_cast<uint8_t>(c);
    // Basic Latin and Latin-1 (no multiplication sign, no sharp s).
    Offset(0x41, 0x5A, 0x20);
    Offset(0xC0, 0xD6, 0x20);
    Offset(0xD8, 0xDE, 0x20);
    // y with diaeresis has its capital in another row; the high byte cannot
    // change, so it upper-cases to the plain Y.
    Upper[0xFF] = 0x59;
    // Latin Extended-A.
    Alternating(0x0100, 0x012F);
    Alternating(0x0132, 0x0137);
    Alternating(0x0139, 0x0148);
    Alternating(0x014A, 0x0177);
    Alternating(0x0179, 0x017E);
    // Latin Extended-B, the pairs in alternating runs.
    Alternating(0x01CD, 0x01DC);
    Alternating(0x01DE, 0x01EF);
    Alternating(0x01F8, 0x021F);
    Alternating(0x0222, 0x0233);
    // Greek.
    Pair(0x0386, 0x03AC);
    Offset(0x0388, 0x038A, 0x25);
    Pair(0x038C, 0x03CC);
    Offset(0x038E, 0x038F, 0x3F);
    Offset(0x0391, 0x03A1, 0x20);
    Offset(0x03A3, 0x03AB, 0x20);
    Upper[0x03C2] = 0xA3;  // final sigma
    Alternating(0x03D8, 0x03EF);
    // Cyrillic.
    Offset(0x0410, 0x042F, 0x20);
    Alternating(0x0460, 0x0481);
    Alternating(0x048A, 0x04BF);
    Alternating(0x04C1, 0x04CE);
    Alternating(0x04D0, 0x04FF);
    // Cyrillic capitals 0400..040F have their lower forms in row 0x04 too.
    Offset(0x0400, 0x040F, 0x50);
  }
};

const tCaseTables& Tables() {
  static const tCaseTables tables;
  return tables;
}

}  // namespace

tUnit ToUpperUnit(tUnit unit) {
  const uint16_t c = UnitCode(unit);
  return MakeUnit(static_cast<uint16_t>((c & 0xFF00) | Tables().Upper[c]));
}

tUnit ToLowerUnit(tUnit unit) {
  const uint16_t c = UnitCode(unit);
  return MakeUnit(static_cast<uint16_t>((c & 0xFF00) | Tables().Lower[c]));
}
