#pragma once
// Calendar time: whole seconds since 2000-01-01 00:00:00 (int32, covering up
// to 2068-01-19 03:14:07; negative values read as 0), the broken-down record
// tDateTime with its text forms, and the daylight-saving rules with their
// region table.
//
// The operations work on the caller's record only and take no lock.

#include <cstdint>

#include "kernel/String.h"

class tSerialize;

// How a change day is chosen: kinds 0..3 the first to fourth given weekday on
// or after the given day; 5 the last given weekday from the given day to the
// month's end; any other kind (6 is used) the given day itself.
struct tDstRule {
  int32_t StartKind;
  int32_t StartWeekday;  // 0 Sunday .. 6 Saturday
  int16_t StartDay;
  int16_t StartMonth;
  int32_t EndKind;
  int32_t EndWeekday;
  int16_t EndDay;
  int16_t EndMonth;
  int16_t Hour;  // hour of the day of both changes
};

struct tDstRegion {
  tDstRule Rule;
  const char* Name;
};

// The regions, indexed by the time-zone value of the daylight-saving record.
inline constexpr int32_t kDstRegionCount = 26;
inline constexpr int32_t kDstRegionNone = 26;  // no daylight saving
inline constexpr int32_t kDstRegionOwn = 27;   // the user's own rule
inline constexpr int32_t kDstRegionUnitedStates2007 = 25;
inline constexpr tDstRegion DstRegionTable[kDstRegionCount] = {
    {{0, 0, 1, 4, 5, 0, 1, 10, 2}, "United States"},
    {{5, 0, 1, 3, 5, 0, 1, 10, 1}, "European Union"},
    {{5, 0, 1, 3, 5, 0, 1, 10, 1}, "United Kingdom"},
    {{0, 0, 1, 4, 5, 0, 1, 10, 2}, "Canada"},
    {{0, 0, 1, 4, 5, 0, 1, 10, 2}, "Mexico"},
    {{5, 0, 1, 10, 5, 0, 1, 3, 2}, "Australia"},
    {{0, 0, 1, 10, 5, 0, 1, 3, 2}, "Australia - Tasmania"},
    {{0, 0, 1, 10, 5, 0, 1, 2, 2}, "Brazil"},
    {{1, 6, 1, 10, 1, 6, 1, 3, 0}, "Chile"},
    {{6, 0, 1, 4, 5, 0, 1, 10, 2}, "Cuba"},
    {{5, 5, 1, 4, 5, 4, 1, 9, 2}, "Egypt"},
    {{0, 0, 8, 9, 0, 0, 6, 4, 2}, "Falklands"},
    {{0, 0, 1, 11, 5, 0, 1, 2, 2}, "Fiji"},
    {{5, 0, 1, 3, 5, 0, 1, 10, 2}, "Former states of USSR"},
    {{5, 0, 1, 3, 5, 0, 1, 10, 1}, "Greenland"},
    {{6, 0, 1, 4, 6, 0, 1, 10, 2}, "Iraq"},
    {{0, 5, 1, 4, 0, 5, 1, 9, 2}, "Israel"},
    {{5, 0, 1, 3, 5, 0, 1, 10, 2}, "Lebanon, Kirgizstan"},
    {{5, 0, 1, 3, 5, 0, 1, 9, 2}, "Mongolia"},
    {{0, 0, 1, 9, 0, 0, 1, 4, 2}, "Namibia"},
    {{0, 0, 1, 10, 2, 0, 1, 3, 2}, "New Zealand"},
    {{0, 5, 15, 4, 0, 5, 15, 10, 2}, "Palestine"},
    {{0, 0, 1, 10, 5, 6, 1, 2, 2}, "Paraguay"},
    {{6, 0, 1, 4, 6, 0, 1, 10, 2}, "Syria"},
    {{0, 6, 1, 10, 0, 6, 15, 4, 2}, "Tonga"},
    {{1, 0, 1, 3, 0, 0, 1, 11, 2}, "United States 2007"},
};

// The rule of a region in a year: region 0 follows "United States 2007" from
// 2007 on; kDstRegionOwn gives ownRule; null for no daylight saving (26) and
// for an index outside the table.
const tDstRule* DstRuleForRegion(int32_t region, int32_t year, const tDstRule& ownRule);

// The serialised rule (26 bytes, little-endian).
void WriteDstRule(tSerialize& stream, const tDstRule& rule);
void ReadDstRule(tSerialize& stream, tDstRule& rule);

int16_t DaysInMonth(int32_t month, int32_t year);
// The calendar time of the chosen day of month in year at hour.
int32_t NthWeekdayOfMonth(int32_t kind, int32_t weekday, int32_t month, int32_t year, int32_t hour,
                          int32_t day);

class tDateTime {
public:
  // Styles of the time of day.
  enum : int32_t { kStyle24Hour = 0, kStyle12Hour = 1, kStyleDuration = 2, kStyleDurationNoSeconds = 3 };
  // Orders of the date.
  enum : int32_t { kOrderMonthDayYear = 0, kOrderDayMonthYear = 1, kOrderYearMonthDay = 2 };

  tDateTime() = default;

  void FromSeconds(int32_t seconds);
  // Fills every field but the flag; returns the month.
  int32_t SplitSeconds(int32_t seconds);
  int32_t ToSeconds() const;

  // 0 or 3600: the offset the rule gives this record (local standard time).
  int32_t GetDstOffset(const tDstRule& rule) const;

  // Reads "hh:mm:ss" (style 3: no seconds); style 1 reads a 12-hour time
  // with "P" marking the afternoon. False, the record unchanged, when a field
  // is out of range.
  bool ParseTime(const tString& text, int32_t style);
  tString FormatDate(int32_t order, bool withYear) const;
  // fill 0 writes the hours as a plain number, else in two places filled
  // with fill. In style 1 the day half goes to dayHalf when given, else a
  // blank and the day half are appended.
  tString FormatTimeOfDay(int32_t style, tUnit fill, bool withSeconds, tString* dayHalf = nullptr) const;

  int16_t Second = 0;
  int16_t Minute = 0;
  int16_t Hour = 0;
  int16_t Day = 1;
  int16_t Month = 1;
  int16_t Year = 2000;
  uint8_t Flag = 0;
};
