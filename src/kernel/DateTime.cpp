/*
 * Converts between seconds since 2000-01-01 and calendar fields, applies daylight-saving rules,
 * and reads and writes times as text. Both directions of the conversion rest on the same month
 * table and on four-year blocks of 1461 days that open with a leap year. A rule is turned into its
 * two change times in the record's own year, and the record's seconds are compared with them.
 * Months are clamped before they index a table, while days and hours outside their range simply
 * carry over in the sum.
 */
#include "kernel/DateTime.h"

#include "kernel/Phrase.h"
#include "kernel/Serialize.h"

namespace {

constexpr int32_t kMorningPhrase = 2365;
constexpr int32_t kAfternoonPhrase = 2366;

// The 12-hour clock's day half in the unit's language; English before the
// phrase tables are loaded.
tString DayHalfText(bool afternoon) {
  const tCharRef text = GetPhrase(afternoon ? kAfternoonPhrase : kMorningPhrase, CurrentLanguageIndex());
  if (text.Length() > 0) return tString(text);
  return tString(afternoon ? "PM" : "AM");
}

// Days before each month of a common year, months 1 to 13 (index 0 unused).
constexpr int32_t kDaysBeforeMonth[14] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
// Days before each year of a four-year block that begins with a leap year.
constexpr int32_t kDaysBeforeYear[4] = {0, 366, 731, 1096};
constexpr int32_t kSecondsPerDay = 86400;

// A record from outside may hold any month; the tables are indexed 1..12.
int32_t ClampMonth(int32_t month) { return month < 1 ? 1 : (month > 12 ? 12 : month); }

// Plain division rounds toward zero, which would put the years just before 2000 in the wrong
// block: here -1 over 4 gives -1, not 0. b must be positive.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int64_t DaysOf(int32_t year, int32_t month, int32_t day) {
  const int32_t y = year - 2000;
  const int32_t q = static_cast<int32_t>(FloorDiv(y, 4));
  const int32_t r = y - 4 * q;
  month = ClampMonth(month);
  int64_t days = kDaysBeforeMonth[month] + kDaysBeforeYear[r] + 1461LL * q + (day - 1);
  // Only the block's first year needs this, as kDaysBeforeYear already counts the leap day for the
  // three after it. For 1 March 2004, 59 + 0 + 1461 + 0 is 1520, and this makes it 1521.
  if (r == 0 && month > 2) ++days;
  return days;
}

// Beyond the covered range the count wraps as the unit's 32-bit one does.
int32_t Wrap32(int64_t s) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(s))); }

int32_t SecondsOf(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
  return Wrap32(((DaysOf(year, month, day) * 24 + hour) * 60 + minute) * 60 + second);
}

int32_t WeekdayOf(int32_t seconds) {
  const int64_t days = FloorDiv(seconds, kSecondsPerDay);
  // Day 0 was a Saturday, hence the 6. The second modulo lifts days before 2000 into 0..6: day -8
  // gives -2, then 5, a Friday.
  return static_cast<int32_t>(((days + 6) % 7 + 7) % 7);
}

void AppendTwoDigits(tString& text, int32_t value) { text.AppendIntegerPadded(value, 2, MakeUnit('0')); }

}  // namespace

const tDstRule* DstRuleForRegion(int32_t region, int32_t year, const tDstRule& ownRule) {
  // This value lies outside the table, so it must be caught before the range test answers null.
  if (region == kDstRegionOwn) return &ownRule;
  if (region < 0 || region >= kDstRegionCount) return nullptr;
  if (region == 0 && year >= 2007) return &DstRegionTable[kDstRegionUnitedStates2007].Rule;
  return &DstRegionTable[region].Rule;
}

// Field order and widths are the stored layout and must stay in step with ReadDstRule.
void WriteDstRule(tSerialize& stream, const tDstRule& rule) {
  stream.WriteInt32(rule.StartKind)
      .WriteInt32(rule.StartWeekday)
      .WriteInt16(rule.StartDay)
      .WriteInt16(rule.StartMonth);
  stream.WriteInt32(rule.EndKind)
      .WriteInt32(rule.EndWeekday)
      .WriteInt16(rule.EndDay)
      .WriteInt16(rule.EndMonth);
  stream.WriteInt16(rule.Hour);
}

void ReadDstRule(tSerialize& stream, tDstRule& rule) {
  stream.ReadInt32(rule.StartKind)
      .ReadInt32(rule.StartWeekday)
      .ReadInt16(rule.StartDay)
      .ReadInt16(rule.StartMonth);
  stream.ReadInt32(rule.EndKind).ReadInt32(rule.EndWeekday).ReadInt16(rule.EndDay).ReadInt16(rule.EndMonth);
  stream.ReadInt16(rule.Hour);
}

int16_t DaysInMonth(int32_t month, int32_t year) {
  month = ClampMonth(month);
  // The table's extra entry 13 serves December: 365 - 334 gives 31.
  int32_t days = kDaysBeforeMonth[month + 1] - kDaysBeforeMonth[month];
  if (month == 2 && year % 4 == 0) ++days;
  return static_cast<int16_t>(days);
}

int32_t NthWeekdayOfMonth(int32_t kind, int32_t weekday, int32_t month, int32_t year, int32_t hour,
                          int32_t day) {
  const int32_t t = SecondsOf(year, month, day, hour, 0, 0);
  if (kind >= 0 && kind <= 3) {
    // The weekday recurs every 7 days: the first match, then whole weeks. A
    // stored rule's weekday is folded first, so any number names a day.
    const int32_t ahead = ((weekday % 7 - WeekdayOf(t)) % 7 + 14) % 7;
    // For kind 1, Sunday, from 1 March 2007 (a Thursday, 4), ahead is 3 and one more week makes 10
    // days: 11 March.
    return Wrap32(t + static_cast<int64_t>(ahead + 7 * kind) * kSecondsPerDay);
  }
  if (kind == 5) {
    const int32_t last = DaysInMonth(month, year);
    int32_t result = t;
    // Later matches overwrite earlier ones, so the last one stands; without a match the given day
    // does.
    for (int32_t d = day; d <= last; ++d) {
      const int32_t candidate = Wrap32(t + static_cast<int64_t>(d - day) * kSecondsPerDay);
      if (WeekdayOf(candidate) == weekday) result = candidate;
    }
    return result;
  }
  return t;
}

void tDateTime::FromSeconds(int32_t seconds) {
  Flag = 0;
  SplitSeconds(seconds);
}

int32_t tDateTime::SplitSeconds(int32_t s) {
  if (s < 0) s = 0;
  Second = static_cast<int16_t>(s % 60);
  Minute = static_cast<int16_t>((s / 60) % 60);
  const int32_t days = s / kSecondsPerDay;
  Hour = static_cast<int16_t>(s / 3600 - days * 24);
  int32_t dayOfBlock = days % 1461;
  int32_t year = 2000 + 4 * (days / 1461);
  bool leap = true;
  // The years are tried from the last down, so each test needs only its lower bound. Day 1521 is
  // day 60 of the second block and stays in its leap year, 2004.
  if (dayOfBlock > 1095) {
    dayOfBlock -= 1096;
    year += 3;
    leap = false;
  } else if (dayOfBlock > 730) {
    dayOfBlock -= 731;
    year += 2;
    leap = false;
  } else if (dayOfBlock >= 366) {
    dayOfBlock -= 366;
    year += 1;
    leap = false;
  }
  int32_t month = 1;
  while (month < 12) {
    // This is the first day of the following month, which the leap day shifts from February on.
    // Day 60 is not below 31 or 60 but is below 91, so the month is March.
    const int32_t before = kDaysBeforeMonth[month + 1] + (leap && month >= 2 ? 1 : 0);
    if (dayOfBlock < before) break;
    ++month;
  }
  // Indexed by the month itself, so the shift starts at March here: 60 - 60 + 1 gives the 1st.
  const int32_t before = kDaysBeforeMonth[month] + (leap && month >= 3 ? 1 : 0);
  Day = static_cast<int16_t>(dayOfBlock - before + 1);
  Month = static_cast<int16_t>(month);
  Year = static_cast<int16_t>(year);
  return month;
}

int32_t tDateTime::ToSeconds() const { return SecondsOf(Year, Month, Day, Hour, Minute, Second); }

int32_t tDateTime::GetDstOffset(const tDstRule& rule) const {
  const int32_t t = ToSeconds();
  const int32_t start =
      NthWeekdayOfMonth(rule.StartKind, rule.StartWeekday, rule.StartMonth, Year, rule.Hour, rule.StartDay);
  const int32_t end =
      NthWeekdayOfMonth(rule.EndKind, rule.EndWeekday, rule.EndMonth, Year, rule.Hour, rule.EndDay);
  if (start < end) return (start <= t && t < end) ? 3600 : 0;
  // The period runs over the year's end, as with a start in October and an end in March: January
  // lies before the end and October's last days after the start, while July matches neither.
  if (start > end) return (t >= start || t < end) ? 3600 : 0;
  return 0;
}

bool tDateTime::ParseTime(const tString& text, int32_t style) {
  // The fields are read from fixed positions, so hours and minutes need their leading zero; the
  // characters between them are not checked.
  int32_t hour = text.SubString(0, 1).ParseInteger();
  const int32_t minute = text.SubString(3, 4).ParseInteger();
  const int32_t second = style == kStyleDurationNoSeconds ? 0 : text.SubString(6, 7).ParseInteger();
  if (style == kStyle12Hour) {
    if (hour < 1 || hour > 12) return false;
    // 12 counts as 0 before the afternoon is added, so 12 AM becomes 0 and 12 PM becomes 12.
    if (hour == 12) hour = 0;
    if (text.Find(MakeUnit('P')) >= 0) hour += 12;
  }
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  Hour = static_cast<int16_t>(hour);
  Minute = static_cast<int16_t>(minute);
  Second = static_cast<int16_t>(second);
  // With the date at day 0, ToSeconds gives the seconds since midnight: "01:30:00" reads back as
  // 5400.
  Day = 1;
  Month = 1;
  Year = 2000;
  return true;
}

tString tDateTime::FormatDate(int32_t order, bool withYear) const {
  tString text;
  const tString slash('/');
  if (order == kOrderDayMonthYear) {
    AppendTwoDigits(text, Day);
    text.Append(slash);
    AppendTwoDigits(text, Month);
  } else if (order == kOrderYearMonthDay && withYear) {
    text.AppendNumber(Year);
    text.Append(slash);
    AppendTwoDigits(text, Month);
    text.Append(slash);
    AppendTwoDigits(text, Day);
    return text;
  } else {
    AppendTwoDigits(text, Month);
    text.Append(slash);
    AppendTwoDigits(text, Day);
  }
  if (withYear) {
    text.Append(slash);
    text.AppendNumber(Year);
  }
  return text;
}

tString tDateTime::FormatTimeOfDay(int32_t style, tUnit fill, bool withSeconds, tString* dayHalf) const {
  int32_t hours = Hour;
  int32_t minutes = Minute;
  int32_t seconds = Second;
  if (style == kStyle12Hour) {
    if (hours > 12) hours -= 12;
    if (hours == 0) hours = 12;
  } else if (style == kStyleDuration || style == kStyleDurationNoSeconds) {
    // Whole days since 2000-01-01, for which 0 + 365 * 2000 + 1 - 730001 is 0. Leap days are left
    // out, which does not matter for the four days or so that two digits of hours can show;
    // anything longer prints as 99:99:99.
    const int32_t days = kDaysBeforeMonth[ClampMonth(Month)] + 365 * Year + Day - 730001;
    hours = Hour + 24 * days;
    if (hours > 99 || hours < 0 || minutes > 59 || seconds > 59) hours = minutes = seconds = 99;
  }
  tString text;
  if (fill == 0)
    text.AppendNumber(hours);
  else
    text.AppendIntegerPadded(hours, 2, fill);
  text.AppendChar(':');
  AppendTwoDigits(text, minutes);
  if (withSeconds) {
    text.AppendChar(':');
    AppendTwoDigits(text, seconds);
  }
  if (style == kStyle12Hour) {
    // Tested on Hour, because hours has already been folded to 1..12.
    const tString half = DayHalfText(Hour >= 12 && Hour <= 23);
    if (dayHalf != nullptr) {
      *dayHalf = half;
    } else {
      text.AppendChar(' ');
      text.Append(half);
    }
  }
  return text;
}
