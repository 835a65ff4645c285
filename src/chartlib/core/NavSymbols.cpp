// Unpacks the generated symbology into whole 256-symbol sets.

#include "chartlib/core/NavSymbols.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orvane {

namespace {

// Pixels, hot spots and drawn flags of the built-in sets, all filled in by the constructor. A
// symbol's bytes start at index * bytesPerSymbol, so each set is one block of 256 equal slots.
struct SymbolStore {
  std::vector<uint8_t> bits[kNavBuiltInSymbolSets];
  int8_t hot[kNavBuiltInSymbolSets][256][2] = {};
  bool drawn[kNavBuiltInSymbolSets][256] = {};

  SymbolStore() {
    for (int32_t s = 0; s < kNavBuiltInSymbolSets; ++s) {
      const NavSymbolSetArt& art = kNavSymbolSetArt[s];
      // 7 * 0x11 is 0x77, palette index 7 in both nibbles, so whatever the art leaves out stays
      // transparent.
      bits[s].assign(size_t(art.bytesPerSymbol) * 256, kNavSymbolTransparent * 0x11);
      const int32_t rowBytes = art.bytesPerSymbol / art.height;
      for (int32_t i = 0; i < art.count; ++i) {
        const NavSymbolArt& symbol = art.symbols[i];
        uint8_t* out = bits[s].data() + size_t(symbol.index) * size_t(art.bytesPerSymbol);
        const char* p = symbol.pixels;
        // Two digits make a byte, the first in the high nibble: "7A" gives 0x7A. A string that
        // ends early, or on a lone digit, leaves the rest of the symbol transparent.
        for (int32_t b = 0; b < rowBytes * art.height && p[0] && p[1]; ++b, p += 2)
          out[b] = uint8_t(Nibble(p[0]) << 4 | Nibble(p[1]));
        hot[s][symbol.index][0] = symbol.hotX;
        hot[s][symbol.index][1] = symbol.hotY;
        drawn[s][symbol.index] = true;
      }
    }
  }
  static uint8_t Nibble(char c) { return uint8_t(c <= '9' ? c - '0' : c - 'A' + 10) & 15; }
};

const SymbolStore& SymbolStoreOnce() {
  // Constructed on the first call, which C++ makes safe across threads, and then kept at one
  // address, as the address test in NavCoreBuiltInSymbolBits needs.
  static const SymbolStore store;
  return store;
}

int32_t SymbolSetPosition(uint8_t set) {
  for (int32_t s = 0; s < kNavBuiltInSymbolSets; ++s)
    if (kNavSymbolSetArt[s].set == set) return s;
  return -1;
}

}  // namespace

bool NavCoreBuiltInSymbolBits(const uint8_t* bits, size_t count) {
  const SymbolStore& store = SymbolStoreOnce();
  const auto at = reinterpret_cast<uintptr_t>(bits);
  for (const std::vector<uint8_t>& set : store.bits) {
    const auto begin = reinterpret_cast<uintptr_t>(set.data());
    // The offset is checked first and count is compared with what remains, so no sum of address
    // and count can wrap.
    if (at >= begin && at - begin <= set.size() && count <= set.size() - (at - begin)) return true;
  }
  return false;
}

uint32_t NavCoreRegisterSymbolSets(NavRasterContext& c) {
  const SymbolStore& store = SymbolStoreOnce();
  for (int32_t s = 0; s < kNavBuiltInSymbolSets; ++s) {
    const NavSymbolSetArt& art = kNavSymbolSetArt[s];
    uint32_t r = NavRasterRegisterSymbolSet(c, store.bits[s].data(), art.set, art.width, art.height,
                                            art.bytesPerSymbol);
    if (!NavRasterIsError(r)) r = NavRasterSetSymbolDepth(art.set, 4);
    if (NavRasterIsError(r)) return r;
  }
  for (int32_t p = 0; p < kNavBuiltInPatternSets; ++p) {
    const NavPatternSetData& d = kNavPatternSetData[p];
    const uint32_t r =
        NavRasterRegisterPatternSet(d.bytes, uint8_t(p), d.width, d.height, d.bytesPerPattern, d.count);
    if (NavRasterIsError(r)) return r;
  }
  return kNavOk;
}

bool NavCoreSymbolHotSpot(uint8_t set, uint8_t index, int32_t& dx, int32_t& dy) {
  const int32_t s = SymbolSetPosition(set);
  // The flag is needed because an undrawn symbol's hot spot reads 0, 0, which a drawn one may have
  // too.
  if (s < 0 || !SymbolStoreOnce().drawn[s][index]) return false;
  dx = SymbolStoreOnce().hot[s][index][0];
  dy = SymbolStoreOnce().hot[s][index][1];
  return true;
}

}  // namespace Orvane
