#pragma once
// The chart core's symbology: the sixteen symbol sets (50 and 52 to 66, 4
// bits a pixel, palette index 7 transparent) with a hot spot per symbol,
// and the six pattern sets (15 dashes in set 0, fills and hatches in 1 to
// 5). The pictures are generated (generated/NavSymbolData.cpp).
//
// Each registered set holds 256 symbols, those not drawn transparent, so
// that no symbol index from a chart reads past a set. Built once on first
// use and read-only afterwards.

#include <cstdint>

#include "chartlib/core/NavRasterContext.h"

namespace Orvane {

inline constexpr int32_t kNavBuiltInSymbolSets = 16, kNavBuiltInPatternSets = 6;
inline constexpr uint8_t kNavSymbolTransparent = 7;

struct NavSymbolArt {
  uint8_t index;
  int8_t hotX, hotY;
  const char* pixels;  // one hex digit a pixel, rows from the bottom up, each padded to whole bytes
};
struct NavSymbolSetArt {
  uint8_t set;
  int32_t width, height, bytesPerSymbol;
  const NavSymbolArt* symbols;
  int32_t count;
};
struct NavPatternSetData {
  int32_t width, height, bytesPerPattern, count;
  const uint8_t* bytes;
};
extern const NavSymbolSetArt kNavSymbolSetArt[kNavBuiltInSymbolSets];
extern const NavPatternSetData kNavPatternSetData[kNavBuiltInPatternSets];

// Registers the sixteen symbol sets at 4 bits a pixel and the six pattern
// sets; the first error ends it.
uint32_t NavCoreRegisterSymbolSets(NavRasterContext& c);
// The hot spot of a symbol (offset of the anchor from its bottom-left
// corner, y up); false for a set or symbol that has none.
bool NavCoreSymbolHotSpot(uint8_t set, uint8_t index, int32_t& dx, int32_t& dy);
// Whether the bytes [bits, bits + count) lie within the built-in sets'
// unpacked bits, which never change once made.
bool NavCoreBuiltInSymbolBits(const uint8_t* bits, size_t count);

}  // namespace Orvane
