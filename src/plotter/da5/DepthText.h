#pragma once
// A depth or height text of a chart ("12.5 FT", "-3M", "4 FMS") read into
// whole units and tenths of the unit asked for, and the threshold table
// that spreads one value over its entries up to a limit.
//
// Plain functions; any thread.

#include <cstdint>
#include <span>

// Units of a depth text.
enum eDepthUnit : int32_t { kDepthMetres = 0, kDepthFeet = 1, kDepthFathoms = 2 };

// Results of ParseDepthText.
inline constexpr uint32_t kDepthTextRead = 0x80000000u;
inline constexpr uint32_t kDepthTextMalformed = 43690;

// Flags of ParseDepthText.
enum : int32_t {
  kDepthRoundOrDeep = 0x1,  // no tenths, or deeper than the unit's limit (30 m)
  kDepthNegative = 0x2,
};

// Reads text (its first 19 characters; null reads as empty): blanks, an
// optional '-', digits with at most one decimal point, blanks, an optional
// unit ("M", "MT"; "F", "FT", "'"; "FM", "FMS"; any letter case; none is
// metres) and nothing but blanks after it. The value, converted into
// wantedUnit, is given as whole units and tenths of its magnitude.
// kDepthTextMalformed, with every output 0, for any other text, for a
// wanted unit outside 0..2 and for a value whose thousandths pass 2^31 - 1.
uint32_t ParseDepthText(const char* text, int32_t wantedUnit, int32_t& whole, int32_t& tenths,
                        int32_t& flags);

// One 16-byte entry of a threshold table.
struct tThresholdEntry {
  int32_t Value = 0;
  int32_t Reserved[2] = {};
  int32_t Threshold = 0;
};

// Stores value into entries first..k and answers k: the first entry from
// first on whose threshold exceeds limit, or the last entry when none does
// or limit is 0. A first outside the table stores nothing and answers -1.
int32_t FillThresholdTable(std::span<tThresholdEntry> table, int32_t first, int32_t value, int32_t limit);
