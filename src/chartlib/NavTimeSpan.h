#pragma once
// A signed span of milliseconds, kept within about ±54750 days: the unit
// of the chart library's tide and current times (NavDateTime.h).
//
// The span is a 48-bit count V held as a high word (V >> 16) and a low
// 16-bit word; every result keeps |V| < 72180176 × 65536 ms. Arithmetic
// that would leave that range throws NavArithmeticError with the span's
// source text and a line:
//   FromSecondsMillis with 1000 ms or more    107 (kind 2)
//   a - b                                     232 (kind 0)
//   a + b, a += b                             301 (kind 0)
//   a × n                                     377, 383 or 391 (kind 0)
//   ToMilliseconds beyond 32 bits             652 above, 664 below (kind 0)
// A failing operation leaves its operands unchanged.
//
// A value type; any thread.

#include <cstdint>

#include "chartlib/NavException.h"

namespace Orvane {

inline constexpr const char* kNavTimeSpanSource = "..\\AbstractionLayers\\System\\NavTimeSpan";

class NavTimeSpan {
public:
  // |V| stays below this.
  static constexpr int64_t kLimit = int64_t{72180176} << 16;
  static constexpr int32_t kLargestHigh = 72180175;
  static constexpr int32_t kMillisecondsLine = 107;

  constexpr NavTimeSpan() = default;
  static constexpr NavTimeSpan FromFixedSeconds(int32_t seconds) {
    return NavTimeSpan(static_cast<int64_t>(seconds) * 1000);
  }
  static constexpr NavTimeSpan FromSecondsMillis(int32_t seconds, uint32_t milliseconds) {
    if (milliseconds >= 1000)
      ThrowArithmeticError(kNavTimeSpanSource, kMillisecondsLine, kNavErrorInvalidArgument);
    return NavTimeSpan(static_cast<int64_t>(seconds) * 1000 + milliseconds);
  }

  NavTimeSpan operator-() const { return NavTimeSpan(-value_); }
  bool IsNegative() const { return value_ < 0; }
  friend NavTimeSpan operator-(const NavTimeSpan& a, const NavTimeSpan& b);
  friend NavTimeSpan operator+(const NavTimeSpan& a, const NavTimeSpan& b);
  NavTimeSpan& operator+=(const NavTimeSpan& other);
  NavTimeSpan operator*(int32_t n) const;

  int32_t ToMilliseconds() const;
  // Truncated toward zero.
  int32_t ToMinutes() const { return static_cast<int32_t>(value_ / 60000); }
  int32_t ToHours() const { return ToMinutes() / 60; }

  // The two words of the stored form.
  int32_t High() const { return static_cast<int32_t>(value_ >> 16); }
  uint32_t Low() const { return static_cast<uint32_t>(value_ & 0xFFFF); }
  constexpr int64_t Milliseconds64() const { return value_; }

  friend bool operator==(const NavTimeSpan& a, const NavTimeSpan& b) { return a.value_ == b.value_; }
  friend bool operator<(const NavTimeSpan& a, const NavTimeSpan& b) { return a.value_ < b.value_; }
  friend bool operator>(const NavTimeSpan& a, const NavTimeSpan& b) { return a.value_ > b.value_; }

private:
  constexpr explicit NavTimeSpan(int64_t milliseconds) : value_(milliseconds) {}

  int64_t value_ = 0;
};

// The library's span constants (the one copy of them).
inline constexpr NavTimeSpan kNavSpan1970To2036 = NavTimeSpan::FromFixedSeconds(2082758400);
inline constexpr NavTimeSpan kNavSpan2036To2101 = NavTimeSpan::FromFixedSeconds(2051222400);
inline constexpr NavTimeSpan kNavOneSecond = NavTimeSpan::FromFixedSeconds(1);
inline constexpr NavTimeSpan kNavOneMinute = NavTimeSpan::FromFixedSeconds(60);
inline constexpr NavTimeSpan kNavOneHour = NavTimeSpan::FromFixedSeconds(3600);
inline constexpr NavTimeSpan kNavOneDay = NavTimeSpan::FromFixedSeconds(86400);
inline constexpr NavTimeSpan kNavOneMillisecond = NavTimeSpan::FromSecondsMillis(0, 1);

}  // namespace Orvane
