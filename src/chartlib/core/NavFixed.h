#pragma once
// The chart core's integer arithmetic for tide and current prediction:
// signed 16.16 fixed-point values, angles as the low 16 bits of a fraction
// of a turn, saturating sums, and table-driven square root, sine,
// arctangent and hypotenuse. Event times and heights depend on the exact
// rounding of every step, so each function follows its rule bit for bit.
//
// Pure functions; the tables are built once on first use (thread-safe) and
// read-only afterwards.

#include <cstdint>

namespace Orvane {

using NavFixed = int32_t;
inline constexpr NavFixed kNavFixedOne = 0x10000;

inline constexpr NavFixed NavFixedFromInt(int32_t n) {
  return static_cast<NavFixed>(static_cast<uint32_t>(n) << 16);
}
int32_t NavFixedRound(NavFixed a);
int32_t NavFixedAddSat(int32_t a, int32_t b);
int32_t NavFixedSubSat(int32_t a, int32_t b);
int32_t NavFixedMulIntSat(int32_t a, int32_t b);
// Not saturated: a product beyond 32 bits wraps (two's complement).
NavFixed NavFixedMul(NavFixed a, NavFixed b);
NavFixed NavFixedSquare(NavFixed a);
int32_t NavDivRound(int32_t a, uint32_t b);
inline constexpr bool NavSameSign(int32_t a, int32_t b) { return (a < 0) == (b < 0); }
// a < b; may answer 65536 when a / b rounds up to one.
uint32_t NavFraction16(uint32_t a, uint32_t b);
// Division by 0 saturates to the largest magnitude with a's sign (0 / 0 is 0).
NavFixed NavFixedDiv(NavFixed a, NavFixed b);
uint32_t NavShiftRound(uint32_t a, uint32_t n);
// a >= 0 (negative arguments answer 0).
NavFixed NavFixedSqrt(NavFixed a);
NavFixed NavFixedHypotFactor(NavFixed x);
NavFixed NavFixedSin(int32_t angle);
inline NavFixed NavFixedCos(int32_t angle) {
  return NavFixedSin(static_cast<int32_t>(static_cast<uint32_t>(angle) + 0x4000u));
}
int32_t NavFixedAtan(NavFixed x);
// atan2(y, x) in fractions of a turn 0..0xFFFF, and the magnitude.
void NavFixedPolar(int32_t x, int32_t y, int32_t& angle, NavFixed& magnitude);
uint32_t NavPhaseFraction(uint32_t t, uint32_t period, uint32_t k);
// Rounds the magnitude of a signed product by a shift, restoring the sign.
int32_t NavShiftRoundSigned(int64_t product, uint32_t shift);

// The four tables, for the tests.
struct NavFixedTables {
  int32_t Sqrt[257 + 9];
  int32_t Hypot[130];
  int32_t Sine[513];
  uint16_t Atan[130];
};
const NavFixedTables& NavGetFixedTables();

}  // namespace Orvane
