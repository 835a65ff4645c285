/*
 * Computes with 16.16 values in integers, touching floating point only while the tables are built.
 * Multiplication and division work on unsigned magnitudes and put the sign back last, so a value
 * and its negative round alike. Square root, sine, arctangent and the hypotenuse factor bring
 * their argument into a table's range and interpolate between two neighbouring entries.
 * NavFixedPolar joins division, arctangent and hypotenuse factor to turn a vector into angle and
 * length.
 */
#include "chartlib/core/NavFixed.h"

#include <climits>
#include <cmath>

namespace Orvane {

namespace {

NavFixedTables BuildFixedTables() {
  NavFixedTables t{};
  // Entry i is the 16.16 root of the 16.16 value i × 1024: entry 64 stands for 1.0 and holds
  // 65536, entry 256 for 4.0 and holds 131072.
  for (int i = 0; i <= 256; ++i) t.Sqrt[i] = static_cast<int32_t>(std::lround(8192.0 * std::sqrt(double(i))));
  for (int i = 0; i < 9; ++i) t.Sqrt[257 + i] = 1 << i;
  // An argument of exactly 1.0 lands on entry 128 and interpolation also reads the one after it,
  // hence entry 129.
  for (int j = 0; j <= 129; ++j) {
    const double r = j / 128.0;
    t.Hypot[j] = static_cast<int32_t>(std::lround(65536.0 * std::sqrt(1.0 + r * r)));
  }
  for (int j = 0; j <= 512; ++j) {
    // Exact zeros and ones where sin is exact, nearest integers elsewhere.
    const int q = j % 128;
    double v = 0;
    if (q == 0) {
      v = (j / 128 == 1) ? 65536.0 : (j / 128 == 3) ? -65536.0 : 0.0;
    } else {
      v = std::round(65536.0 * std::sin(2.0 * 3.14159265358979323846 * j / 512.0));
    }
    t.Sine[j] = static_cast<int32_t>(v);
  }
  for (int j = 0; j <= 129; ++j)
    t.Atan[j] =
        static_cast<uint16_t>(std::lround(65536.0 * std::atan(j / 128.0) / (2.0 * 3.14159265358979323846)));
  return t;
}

const NavFixedTables& Tables() {
  static const NavFixedTables tables = BuildFixedTables();
  return tables;
}

// Negating in unsigned arithmetic gives INT_MIN its true magnitude, 2147483648, where a signed
// negation would overflow.
uint32_t Magnitude(int32_t a) { return a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a); }

int32_t Negate(uint32_t magnitude) { return static_cast<int32_t>(0u - magnitude); }

// Interpolates a table at x / 2^shift with the rounding (d × r + half) >> shift.
int32_t Interpolate(const int32_t* table, uint32_t x, uint32_t shift) {
  const uint32_t i = x >> shift;
  const int64_t r = x & ((1u << shift) - 1u);
  const int64_t d = int64_t(table[i + 1]) - table[i];
  return static_cast<int32_t>(table[i] + ((d * r + (int64_t(1) << (shift - 1))) >> shift));
}

}  // namespace

const NavFixedTables& NavGetFixedTables() { return Tables(); }

// Halves round away from zero: 1.5 gives 2 and -1.5 gives -2.
int32_t NavFixedRound(NavFixed a) {
  if (a >= 0) return static_cast<int32_t>((static_cast<uint32_t>(a) + 0x8000u) >> 16);
  return -static_cast<int32_t>((Magnitude(a) + 0x8000u) >> 16);
}

int32_t NavFixedAddSat(int32_t a, int32_t b) {
  const int64_t s = int64_t(a) + b;
  if (s > INT_MAX) return INT_MAX;
  if (s < INT_MIN) return INT_MIN;
  return static_cast<int32_t>(s);
}

int32_t NavFixedSubSat(int32_t a, int32_t b) {
  const int64_t s = int64_t(a) - b;
  if (s > INT_MAX) return INT_MAX;
  if (s < INT_MIN) return INT_MIN;
  return static_cast<int32_t>(s);
}

// The limit is tested by division before multiplying. It is one larger for negative results: 65536
// × 32768 saturates to INT_MAX, while -65536 × 32768 is exactly INT_MIN.
int32_t NavFixedMulIntSat(int32_t a, int32_t b) {
  if (b == 0) return 0;
  const uint32_t ma = Magnitude(a), mb = Magnitude(b);
  const bool negative = (a < 0) != (b < 0);
  if (!negative && ma > 2147483647u / mb) return INT_MAX;
  if (negative && ma > 2147483648u / mb) return INT_MIN;
  return static_cast<int32_t>(int64_t(a) * b);
}

// Each magnitude is split into its high 24 and low 8 bits, and the product of the two low parts is
// left out, so raw 255 × 255 gives 0. Example: 1.5 × 2.5 is 384 × 640 = 245760, or 3.75.
NavFixed NavFixedMul(NavFixed a, NavFixed b) {
  const uint64_t ma = Magnitude(a), mb = Magnitude(b);
  const uint64_t ah = ma >> 8, al = ma & 0xFF, bh = mb >> 8, bl = mb & 0xFF;
  // Wraps to 32 bits in unsigned arithmetic when the product is too large.
  const uint32_t r = static_cast<uint32_t>(ah * bh + ((ah * bl + al * bh + 128) >> 8));
  if (r == 0) return 0;
  return ((a < 0) != (b < 0)) ? Negate(r) : static_cast<int32_t>(r);
}

NavFixed NavFixedSquare(NavFixed a) {
  const uint64_t m = Magnitude(a);
  const uint64_t h = m >> 8, l = m & 0xFF;
  return static_cast<int32_t>(static_cast<uint32_t>(h * h + ((h * l + 64) >> 7)));
}

// Adding half the divisor rounds to nearest: 7 / 2 gives 4 and -7 / 2 gives -4. Unlike
// NavFixedDiv, 0 / 0 answers INT_MAX here.
int32_t NavDivRound(int32_t a, uint32_t b) {
  if (b == 0) return a < 0 ? INT_MIN : INT_MAX;
  if (a >= 0) return static_cast<int32_t>((uint64_t(a) + b / 2) / b);
  return Negate(static_cast<uint32_t>((uint64_t(Magnitude(a)) + b / 2) / b));
}

uint32_t NavFraction16(uint32_t a, uint32_t b) {
  if (b == 0) return 0;
  // The 17 bits of the restoring division at once; the last one rounds.
  const uint64_t q = (uint64_t(a % b) << 17) / b;
  return static_cast<uint32_t>((q + 1) >> 1);
}

NavFixed NavFixedDiv(NavFixed a, NavFixed b) {
  if (a == 0) return 0;
  const bool negative = (a < 0) != (b < 0);
  if (b == 0) return negative ? INT_MIN : INT_MAX;
  const uint32_t ma = Magnitude(a), mb = Magnitude(b);
  // Adding rather than joining bits lets a fraction that rounded up to 65536 carry into the whole
  // part. Example: 7.0 / 2.0 is 3 × 65536 + 32768.
  const uint64_t q = uint64_t(ma / mb) * 65536u + NavFraction16(ma % mb, mb);
  // A quotient beyond the 16.16 range saturates rather than wrapping.
  if (negative) return q >= 0x80000000u ? INT_MIN : Negate(static_cast<uint32_t>(q));
  return q > 0x7FFFFFFFu ? INT_MAX : static_cast<int32_t>(q);
}

uint32_t NavShiftRound(uint32_t a, uint32_t n) {
  if (n == 0) return a;
  if (n > 32) return 0;
  // 64 bits keep the later + 1 from overflowing when n is 1 and a is all ones.
  const uint64_t s = uint64_t(a) >> (n - 1);
  return static_cast<uint32_t>((s + 1) >> 1);
}

// The shift must be at least 1, because the rounding term shifts by one less.
int32_t NavShiftRoundSigned(int64_t product, uint32_t shift) {
  const uint64_t m = product < 0 ? 0ull - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
  const int64_t r = static_cast<int64_t>((m + (uint64_t(1) << (shift - 1))) >> shift);
  return static_cast<int32_t>(product < 0 ? -r : r);
}

NavFixed NavFixedSqrt(NavFixed a) {
  if (a <= 0) return 0;
  const NavFixedTables& t = Tables();
  // Below 4.0 the value is multiplied by powers of 4 into 1.0 up to 4.0, with i counting the
  // halvings owed to the root. Example: 1/16 becomes 1.0 with i = 2, and 1.0 / 4 gives 0.25.
  if (a < 0x40000) {
    uint32_t i = 0;
    int32_t x = a;
    while (x < 0x4000) {
      x = NavFixedMulIntSat(x, 16);
      i += 2;
    }
    if (x < 0x10000) {
      x = NavFixedMulIntSat(x, 4);
      i += 1;
    }
    const uint32_t j = uint32_t(x) >> 10;
    const int64_t d = int64_t(t.Sqrt[j + 1]) - t.Sqrt[j];
    int32_t r = NavFixedAddSat(t.Sqrt[j], static_cast<int32_t>((d * (x & 1023) + 512) >> 10));
    if (i > 0) r = NavDivRound(r, 1u << i);
    return r;
  }
  int32_t b = a;
  uint32_t i = 0;
  while (b > 0xFFFFF) {
    b = NavDivRound(b, 16);
    i += 2;
  }
  while (b > 0x3FFFF) {
    b = NavDivRound(b, 4);
    i += 1;
  }
  const uint32_t j = uint32_t(b) >> 10;
  const int64_t d = int64_t(t.Sqrt[j + 1]) - t.Sqrt[j];
  const int32_t r = NavFixedAddSat(t.Sqrt[j], static_cast<int32_t>((d * (b & 1023) + 512) >> 10));
  const int32_t e = NavFixedMulIntSat(r, 1 << i);
  // Scaling the root up by 2^i also enlarges its interpolation error, so one Newton step, the mean
  // of e and a / e, corrects it.
  return NavDivRound(NavFixedAddSat(e, NavFixedDiv(a, e)), 2);
}

NavFixed NavFixedHypotFactor(NavFixed x) {
  const uint32_t v = x < 0 ? 0u : x > kNavFixedOne ? uint32_t(kNavFixedOne) : uint32_t(x);
  return Interpolate(Tables().Hypot, v, 9);
}

NavFixed NavFixedSin(int32_t angle) {
  const NavFixedTables& t = Tables();
  // Keeping the low 16 bits wraps whole turns and negative angles: -0x4000 becomes 0xC000, entry
  // 384, which is -1.0.
  const uint32_t b = static_cast<uint32_t>(angle) & 0xFFFFu;
  const uint32_t j = b >> 7;
  const int64_t p = (int64_t(t.Sine[j + 1]) - t.Sine[j]) * int64_t(b & 127u);
  return NavFixedAddSat(t.Sine[j], NavShiftRoundSigned(p, 7));
}

int32_t NavFixedAtan(NavFixed x) {
  const uint32_t v = x < 0 ? 0u : x > kNavFixedOne ? uint32_t(kNavFixedOne) : uint32_t(x);
  const NavFixedTables& t = Tables();
  const uint32_t i = v >> 9;
  const int32_t d = int32_t(t.Atan[i + 1]) - t.Atan[i];
  return t.Atan[i] + ((d * int32_t(v & 511u) + 256) >> 9);
}

void NavFixedPolar(int32_t x, int32_t y, int32_t& angle, NavFixed& magnitude) {
  // Magnitudes as 31-bit values: the most negative input is held one short.
  const int32_t c = x == INT_MIN ? INT_MAX : (x < 0 ? -x : x);
  const int32_t d = y == INT_MIN ? INT_MAX : (y < 0 ? -y : y);
  if (c == 0 && d == 0) {
    angle = 0;
    magnitude = 0;
    return;
  }
  NavFixed f = 0;
  int32_t m = 0;
  // Dividing the shorter side by the longer keeps the ratio within the tables' 0 to 1.0. Sides 3
  // and 4 give 0.75, factor 1.25 and length 5.
  if (d < c) {
    f = NavFixedDiv(d, c);
    angle = NavFixedAtan(f);
    m = c;
  } else {
    f = NavFixedDiv(c, d);
    angle = 0x4000 - NavFixedAtan(f);
    m = d;
  }
  if (x < 0) angle = 0x8000 - angle;
  // The test for 0 keeps a tiny negative y from answering 0x10000, a full turn, instead of 0.
  if (y < 0 && angle != 0) angle = 0x10000 - angle;
  magnitude = NavFixedMul(m, NavFixedHypotFactor(f));
}

// Gives the part of a period reached by t × 2^k: t = 5, period 8, k = 1 leaves 2 of 8, so 16384.
uint32_t NavPhaseFraction(uint32_t t, uint32_t period, uint32_t k) {
  if (period == 0) return 0;
  // r doubled k times modulo P is r × 2^k modulo P (r < 2^32, k <= 17 here;
  // larger k is taken in steps so nothing leaves 64 bits).
  uint64_t r = t % period;
  while (k > 24) {
    r = (r << 24) % period;
    k -= 24;
  }
  r = (r << k) % period;
  return NavFraction16(static_cast<uint32_t>(r), period);
}

}  // namespace Orvane
