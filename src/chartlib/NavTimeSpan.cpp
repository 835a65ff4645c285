/*
 * Does range-checked arithmetic on time spans held as a signed count of milliseconds. A sum,
 * difference or product outside the permitted range raises an arithmetic error, as does a
 * conversion that does not fit 32 bits. Each check passes its own line constant, so the error
 * tells which one failed.
 */
#include "chartlib/NavTimeSpan.h"

#include "chartlib/NavException.h"

namespace Orvane {

namespace {

constexpr int32_t kSubtractLine = 232;
constexpr int32_t kAddLine = 301;
constexpr int32_t kMultiplyHighLine = 377;
constexpr int32_t kMultiplyLowLine = 383;
constexpr int32_t kMultiplyResultLine = 391;
constexpr int32_t kAboveInt32Line = 652;
constexpr int32_t kBelowInt32Line = 664;
// The low word's product must keep its high 32 bits below this.
constexpr uint64_t kLowProductLimit = 1102;

// Both limits are themselves out of range, and the range is symmetric about zero.
bool InSpanRange(int64_t value) { return value < NavTimeSpan::kLimit && value > -NavTimeSpan::kLimit; }

}  // namespace

NavTimeSpan operator-(const NavTimeSpan& a, const NavTimeSpan& b) {
  const int64_t value = a.value_ - b.value_;
  if (!InSpanRange(value)) ThrowArithmeticError(kNavTimeSpanSource, kSubtractLine, kNavErrorOutOfRange);
  return NavTimeSpan(value);
}

NavTimeSpan operator+(const NavTimeSpan& a, const NavTimeSpan& b) {
  const int64_t value = a.value_ + b.value_;
  if (!InSpanRange(value)) ThrowArithmeticError(kNavTimeSpanSource, kAddLine, kNavErrorOutOfRange);
  return NavTimeSpan(value);
}

// The sum throws before the assignment, so a refused addition leaves this span unchanged.
NavTimeSpan& NavTimeSpan::operator+=(const NavTimeSpan& other) {
  *this = *this + other;
  return *this;
}

NavTimeSpan NavTimeSpan::operator*(int32_t n) const {
  // Word by word, as the stored form multiplies: the high word times |n|
  // must stay a 32-bit value, the low word's product must stay small, and
  // the new high word within the range.
  const uint64_t magnitude = static_cast<uint64_t>(value_ < 0 ? -value_ : value_);
  // 100000 × 3 as an example: high is 1 and low 34464, so the products are 3 and 103392. The low
  // product carries 1 into the high word and leaves 37856, giving 4 × 65536 + 37856 = 300000.
  const int64_t high = static_cast<int64_t>(magnitude >> 16);
  const uint64_t low = magnitude & 0xFFFF;
  // Negated in 64 bits, so INT32_MIN gives 2147483648 without overflow.
  const uint64_t factor =
      n < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(n)) : static_cast<uint64_t>(n);
  const int64_t highProduct = high * static_cast<int64_t>(factor);
  if (highProduct > INT32_MAX)
    ThrowArithmeticError(kNavTimeSpanSource, kMultiplyHighLine, kNavErrorOutOfRange);
  const uint64_t lowProduct = low * factor;
  if ((lowProduct >> 32) >= kLowProductLimit)
    ThrowArithmeticError(kNavTimeSpanSource, kMultiplyLowLine, kNavErrorOutOfRange);
  const int64_t newHigh = static_cast<int64_t>(lowProduct >> 16) + highProduct;
  if (newHigh > kLargestHigh)
    ThrowArithmeticError(kNavTimeSpanSource, kMultiplyResultLine, kNavErrorOutOfRange);
  const int64_t result = (newHigh << 16) | static_cast<int64_t>(lowProduct & 0xFFFF);
  // The work was done on magnitudes; the result is negative when exactly one operand is.
  return NavTimeSpan((value_ < 0) != (n < 0) ? -result : result);
}

int32_t NavTimeSpan::ToMilliseconds() const {
  // INT32_MAX and INT32_MIN themselves still convert.
  if (value_ > INT32_MAX) ThrowArithmeticError(kNavTimeSpanSource, kAboveInt32Line, kNavErrorOutOfRange);
  if (value_ < INT32_MIN) ThrowArithmeticError(kNavTimeSpanSource, kBelowInt32Line, kNavErrorOutOfRange);
  return static_cast<int32_t>(value_);
}

}  // namespace Orvane
