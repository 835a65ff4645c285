#pragma once
// A moment of the chart library's tide and current times: milliseconds
// from 2036-01-01 00:00:00 in a NavTimeSpan, valid from 1970-01-01 00:00:00
// to 2101-01-01 00:00:00, both included. No time zones: the caller applies
// its own offset.
//
// Failures throw NavArithmeticError with the date-time's source text:
//   SetDate   month outside 1..12 131 (kind 2), year outside 1970..2100
//             136 (kind 0), day 0 or past the month's end 145 (kind 2),
//             tested in that order;
//   SetTime   an hour, minute or second out of range 277 (kind 2);
//   SetTime and adding a span: a result outside the valid range 534
//             (kind 0), raised after the value was stored; span arithmetic
//             as NavTimeSpan.h.
//
// A value type; any thread.

#include <cstdint>

#include "chartlib/NavTimeSpan.h"

namespace Orvane {

inline constexpr const char* kNavDateTimeSource = "..\\AbstractionLayers\\System\\NavDateTime";

// The packed decimal forms the chart core exchanges.
struct NavPackedDateTime {
  int32_t Date = 0;  // year × 10000 + month × 100 + day
  int32_t Time = 0;  // hours × 10000 + minutes × 100 + seconds
};

class NavDateTime {
public:
  // 2036-01-01 00:00:00.
  NavDateTime();

  // The date at 00:00:00.
  void SetDate(int32_t day, int32_t month, int32_t year);
  // Keeps the date, replaces the time of day.
  void SetTime(int32_t hours, int32_t minutes, int32_t seconds);
  void GetDate(int32_t& day, int32_t& month, int32_t& year) const;
  void GetTime(int32_t& hours, int32_t& minutes, int32_t& seconds) const;
  NavDateTime& operator+=(const NavTimeSpan& span);

  // Milliseconds from 2036-01-01 00:00:00.
  NavTimeSpan Value() const { return value_; }

  static NavPackedDateTime ToPacked(const NavDateTime& moment);

private:
  // The milliseconds since the moment's midnight, 0..86399999.
  int64_t MillisecondsOfDay() const;
  // value_ += span, then the range test.
  void AddChecked(const NavTimeSpan& span);

  NavTimeSpan value_;
};

// Seconds as packed hours, minutes and seconds with the sign of s (hours ×
// 10000 + minutes × 100 + seconds); 0 when |s| is above 35999999.
int32_t SecondsToPackedHms(int32_t seconds);
// Packed hours, minutes and seconds as whole minutes (the seconds dropped,
// toward zero); 0 when |v| is above 99995959.
int32_t PackedHhmmToMinutes(int32_t packed);

}  // namespace Orvane
