#pragma once
// The renderer's colour remaps: chart colour numbers to colour-table
// entries. The alternative remap (the view's alternative colours) differs
// only in 16 -> 15 and 134 -> 5. Numbers 0..31 and 253..255 are the table's own; the chart
// palette's numbers map onto the entries the unit's palette gives them;
// every other number shows as entry 5.
//
// Constant data; any thread.

#include <array>
#include <cstdint>

inline constexpr int32_t kColourRemapSize = 256;
using tColourRemap = std::array<uint8_t, kColourRemapSize>;

namespace colour_remap_detail {

struct tRemapPair {
  uint8_t From;
  uint8_t To;
};

inline constexpr tRemapPair kPaletteEntries[] = {
    {40, 32},  {41, 33},  {42, 34},  {43, 35},  {44, 9},   {50, 36},  {56, 37},  {62, 38},  {64, 97},
    {68, 39},  {74, 11},  {125, 73}, {131, 86}, {134, 83}, {143, 87}, {160, 84}, {168, 75}, {174, 96},
    {176, 88}, {193, 89}, {210, 85}, {218, 93}, {226, 94}, {233, 95}, {239, 92}, {248, 90},
};

inline constexpr uint8_t kUnlistedEntry = 5;

constexpr tColourRemap MakeStandardColourRemap() {
  tColourRemap remap{};
  for (int32_t i = 0; i < kColourRemapSize; ++i)
    remap[i] = (i < 32 || i >= 253) ? uint8_t(i) : kUnlistedEntry;
  for (const tRemapPair& pair : kPaletteEntries) remap[pair.From] = pair.To;
  return remap;
}

}  // namespace colour_remap_detail

inline constexpr tColourRemap kStandardColourRemap = colour_remap_detail::MakeStandardColourRemap();

inline constexpr tColourRemap kAlternativeColourRemap = [] {
  tColourRemap remap = kStandardColourRemap;
  remap[16] = 15;
  remap[134] = 5;
  return remap;
}();
