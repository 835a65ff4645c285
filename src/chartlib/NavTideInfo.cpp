/*
 * Predicts tide heights and currents at a chart station, for one moment, as a day's curve or as a
 * day's events. The information objects shift the moment to the station's local time, store the
 * same offset in the station context and call the NavCore functions, which check the date, find
 * and read the station's record and run the prediction. The offset has to be stored first, because
 * the date check reads it from the context. NavCore functions report failure by result code; the
 * objects turn that into false, and on a NavException they also release the chart.
 */
#include "chartlib/NavTideInfo.h"

#include <cmath>
#include <vector>

#include "chartlib/NavDateTime.h"
#include "chartlib/NavException.h"
#include "chartlib/NavFeatureInfo.h"
#include "chartlib/core/NavMoonPhases.h"
#include "chartlib/core/NavPackedDate.h"
#include "chartlib/core/NavTideSearch.h"

namespace Orvane {

namespace {

// Success is this value and not zero, so results are compared with it and never tested for truth.
constexpr uint32_t kEntryOk = 0x80000000u;
constexpr int32_t kFirstConvertedYear = 1970;
// A request of more hours than this is refused before any arithmetic.
constexpr int32_t kLongestSpanHours = 0x7FFFFFFF / 20;

constexpr uint8_t kSlackWater = 7;  // a slack the day's search does not tie to a turn
// 24 hours at step 1: 24 × 20 / 1 = 480 samples.
constexpr int32_t kCurveSamples = 480;
// One hour at step 1 gives 20 samples. A buffer smaller than SampleCount's answer would be
// overrun.
constexpr int32_t kValueSamples = 20;

bool IsCalendarDate(int32_t year, int32_t month, int32_t day) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked first because it indexes kDays below.
  if (month < 1 || month > 12 || day < 1) return false;
  const int32_t length = month == 2 && NavIsLeapYear(year) ? 29 : kDays[month - 1];
  return day <= length;
}

// The sample count of a request, or 0 when its span or step is refused.
int32_t SampleCount(int32_t spanHours, int32_t step) {
  // Only the low 16 bits of the step count, so 0x10000 is refused like 0. The division rounds
  // down: one hour at step 3 gives 20 / 3 = 6 samples.
  const int32_t units = step & 0xFFFF;
  if (units == 0 || spanHours <= 0 || spanHours > kLongestSpanHours) return 0;
  return spanHours * 20 / units;
}

// Converts the date and checks it with the time on the caller's clock.
uint32_t CheckDate(const NavStationContext& c, int32_t date, int32_t time, int32_t& dayMonthYear) {
  if (!NavCoreConvertPackedDate(date, dayMonthYear)) {
    const int32_t year = date / 10000;
    // Tells a real date that is merely too early from an impossible one: 19691231 gives
    // kNavDateBeforeTables, while 19690231, or a year after 2050, gives kNavDateConversionFailed.
    const bool early =
        date > 0 && year < kFirstConvertedYear && IsCalendarDate(year, date / 100 % 100, date % 100);
    return early ? kNavDateBeforeTables : kNavDateConversionFailed;
  }
  int64_t seconds = 0;
  // Just the result code matters here; the computed seconds are dropped.
  return NavCheckDateTime(c.CallerOffset, dayMonthYear, time, seconds);
}

// The station's entry in the table of the kind, through the list; a code
// that names no record gives notInList.
uint32_t FindStation(NavStationContext& c, int32_t kind, int32_t list, int32_t code, uint32_t notInList,
                     uint32_t& id, NavStationEntry& entry) {
  const uint32_t found = NavFindTableId(c, kind, id);
  // An unknown table kind and a missing directory are reported to the caller as one code.
  if (found == kNavNoTableKind || found == kNavNoDirectory) return kNavNoTableKind;
  if (found != kEntryOk) return found;
  // The list is selected before the lookup, since the station code is resolved through it.
  if (const uint32_t r = NavCoreSelectStationList(c, list); r != kEntryOk) return r;
  uint32_t offset = 0;
  const uint32_t r = NavStationEntryOffset(c, static_cast<uint32_t>(code), id, offset);
  // Only this outcome becomes the caller's own code; other failures pass through unchanged.
  if (r == kNavEntryOutside) return notInList;
  if (r != kEntryOk) return r;
  return NavReadStationEntry(c, id, offset, entry);
}

uint32_t ReadTide(NavStationContext& c, int32_t code, NavTideStation& station) {
  uint32_t id = 0;
  NavStationEntry entry;
  if (const uint32_t r = FindStation(c, kNavTideTable, kNavTideList, code, kNavCodeNotInList, id, entry);
      r != kEntryOk)
    return r;
  return NavReadTideFamily(c, id, entry, station);
}

// notInList is a parameter because the value and event requests report an unknown station
// differently.
uint32_t ReadStream(NavStationContext& c, int32_t code, uint32_t notInList, NavStreamStation& station) {
  uint32_t id = 0;
  NavStationEntry entry;
  if (const uint32_t r = FindStation(c, kNavStreamTable, kNavCurrentList, code, notInList, id, entry);
      r != kEntryOk)
    return r;
  return NavReadStreamFamily(c, id, entry, station);
}

}  // namespace

bool NavCoreConvertPackedDate(int32_t yearMonthDay, int32_t& dayMonthYear) {
  if (yearMonthDay < 0) return false;
  const int32_t year = yearMonthDay / 10000, month = yearMonthDay / 100 % 100, day = yearMonthDay % 100;
  if (year < kFirstConvertedYear || year > kNavLastPredictedYear || !IsCalendarDate(year, month, day))
    return false;
  // 20240229 becomes 29 × 10000 + 2 × 100 + 24 = 290224. Two year digits are enough, as 1970 to
  // 2050 uses 70 to 99 and 00 to 50 without overlap.
  dayMonthYear = day * 10000 + month * 100 + year % 100;
  return true;
}

// The offset stays in the context for later requests until it is set again.
uint32_t NavCoreSetUtcOffset(NavStationContext& c, int32_t packedOffset) {
  c.CallerOffset = NavPackedTimeToSeconds(packedOffset);
  return kEntryOk;
}

uint32_t NavCoreTideValue(NavStationContext& c, int32_t code, int32_t date, int32_t time, int32_t spanHours,
                          int32_t step, NavTideSample* samples) {
  // Refused before the date is checked or the station read.
  if ((step & 0xFFFF) == 0) return kNavBadStep;
  int32_t day = 0;
  if (const uint32_t r = CheckDate(c, date, time, day); r != kEntryOk) return r;
  NavTideStation station;
  if (const uint32_t r = ReadTide(c, code, station); r != kEntryOk) return r;
  // The function takes no capacity, so samples must have room for n entries. A refused span makes
  // n 0.
  const int32_t n = SampleCount(spanHours, step);
  int32_t count = 0;
  return NavTideCurve(c, station, day, time, spanHours, step, samples, n, count);
}

uint32_t NavCoreCurrentValues(NavStationContext& c, int32_t code, int32_t date, int32_t time,
                              int32_t spanHours, int32_t step, NavStreamSample* samples, int32_t capacity) {
  if ((step & 0xFFFF) == 0) return kNavBadStep;
  const int32_t n = SampleCount(spanHours, step);
  // A buffer that is too small gives the same code as a bad step.
  if (capacity < n) return kNavBadStep;
  int32_t day = 0;
  if (const uint32_t r = CheckDate(c, date, time, day); r != kEntryOk) return r;
  NavStreamStation station;
  if (const uint32_t r = ReadStream(c, code, kNavCodeNotInList, station); r != kEntryOk) return r;
  int32_t count = 0;
  const uint32_t r = NavStreamCurve(c, station, day, time, spanHours, step, samples, n, count);
  if (r != kEntryOk) return r;
  // The pass is skipped when there is no offset to apply, and samples without a current keep their
  // direction untouched. Speeds keep their sign here.
  if (c.DirectionOffset != 0)
    for (int32_t i = 0; i < count; ++i)
      if (samples[i].State != kNavStreamNone)
        samples[i].Direction = NavCoreOffsetDirection(c, samples[i].Direction);
  return r;
}

uint32_t NavCoreCurrentSamples(NavStationContext& c, int32_t code, int32_t date, int32_t time,
                               int32_t spanHours, int32_t step, NavStreamSample* samples) {
  // n is passed on as the capacity, so the capacity check cannot fail here; the caller must
  // provide room for n samples.
  const int32_t n = SampleCount(spanHours, step);
  const uint32_t r = NavCoreCurrentValues(c, code, date, time, spanHours, step, samples, n);
  if (r != kEntryOk) return r;
  for (int32_t i = 0; i < n; ++i)
    if (samples[i].State != kNavStreamNone) samples[i].Speed = std::fabs(samples[i].Speed);
  return r;
}

uint32_t NavCoreTideEvents(NavStationContext& c, int32_t code, int32_t date, NavTideEvent events[5]) {
  // Marked empty before anything can fail, so after an early error the caller finds no stale
  // events.
  for (int32_t i = 0; i < kNavTideDayEvents; ++i) events[i].Kind = kNavTideNone;
  int32_t day = 0;
  if (const uint32_t r = CheckDate(c, date, 0, day); r != kEntryOk) return r;
  NavTideStation station;
  if (const uint32_t r = ReadTide(c, code, station); r != kEntryOk) return r;
  return NavTideDay(c, station, day, events);
}

uint32_t NavCoreCurrentEvents(NavStationContext& c, int32_t code, int32_t date, NavStreamEvent events[11]) {
  for (int32_t i = 0; i < kNavStreamDayEvents; ++i) events[i].Kind = kNavStreamNone;
  int32_t day = 0;
  if (const uint32_t r = CheckDate(c, date, 0, day); r != kEntryOk) return r;
  NavStreamStation station;
  // The current's own code for a station it cannot find.
  if (const uint32_t r = ReadStream(c, code, kNavTableMissing, station); r != kEntryOk) return r;
  const uint32_t r = NavStreamDay(c, station, day, events);
  if (r != kEntryOk) return r;
  for (int32_t i = 0; i < kNavStreamDayEvents; ++i) {
    if (events[i].Kind == kNavStreamNone) continue;
    // Empty slots were skipped above. Dropping the sign of the speed loses nothing about flood or
    // ebb, since Kind still tells them apart.
    events[i].Direction = NavCoreOffsetDirection(c, events[i].Direction);
    events[i].Speed = std::fabs(events[i].Speed);
  }
  return r;
}

// ---- The information objects ----------------------------------------------

namespace {

// The station's local moment (midnight for a day's question), with the
// context told the offset; the packed date and time of it.
NavPackedDateTime StationMoment(NavStation& station, const NavDateTime& moment, bool midnight) {
  // The offset is in minutes and is added before the clock is cleared, so midnight belongs to the
  // station's local day. With an offset of 60, 23:30 becomes 00:30 on the next day, and a day's
  // question then asks about that next day.
  NavDateTime local = moment;
  local += NavTimeSpan::FromFixedSeconds(station.UtcOffset() * 60);
  if (midnight) local.SetTime(0, 0, 0);
  // The context is dereferenced here, so callers test it for null first.
  NavCoreSetUtcOffset(*station.StationContext(), SecondsToPackedHms(station.UtcOffset() * 60));
  return NavDateTime::ToPacked(local);
}

// Index of the first smallest and first largest value.
template <class tEntry, class tValue>
void Extremes(const std::vector<tEntry>& entries, tValue value, int32_t& minimum, int32_t& maximum) {
  // The strict comparisons keep the first of equal values. With no entries both indexes stay as
  // the caller set them.
  double low = 1e8, high = -1e7;
  for (size_t i = 0; i < entries.size(); ++i) {
    const double v = value(entries[i]);
    if (v < low) low = v, minimum = static_cast<int32_t>(i);
    if (v > high) high = v, maximum = static_cast<int32_t>(i);
  }
}

NavCurrentEntry CurrentEntry(float speed, float direction, int32_t time) {
  // The packed time becomes minutes of the day: 1330 gives 13 × 60 + 30 = 810.
  return NavCurrentEntry{speed, direction, PackedHhmmToMinutes(time)};
}

}  // namespace

bool NavTideInfo::HeightAt(const NavDateTime& moment, double& height, uint8_t& rising) {
  try {
    if (StationContext() == nullptr) return false;
    const NavPackedDateTime at = StationMoment(*this, moment, false);
    // Asks for one hour at step 1, although just the first two samples, three minutes apart, are
    // used.
    NavTideSample samples[kValueSamples];
    if (NavCoreTideValue(*StationContext(), GetCode(), at.Date, at.Time, 1, 1, samples) != kEntryOk)
      return false;
    height = samples[0].Height;
    // Equal heights count as rising.
    rising = samples[0].Height <= samples[1].Height ? 1 : 0;
    return true;
  } catch (const NavException&) {
    // An exception releases the chart, whereas a failed result code above only returns false.
    ReleaseChart();
    return false;
  }
}

bool NavTideInfo::GetCurve(const NavDateTime& moment, std::vector<NavTideEntry>& curve, int32_t& minimum,
                           int32_t& maximum) {
  curve.clear();
  minimum = maximum = 0;
  try {
    if (StationContext() == nullptr) return false;
    const NavPackedDateTime day = StationMoment(*this, moment, true);
    std::vector<NavTideSample> work(kCurveSamples);
    // Time 0 starts the curve at local midnight; its 480 samples are three minutes apart.
    if (NavCoreTideValue(*StationContext(), GetCode(), day.Date, 0, 24, 1, work.data()) != kEntryOk)
      return false;
    curve.reserve(work.size());
    for (const NavTideSample& s : work) curve.push_back({s.Height, PackedHhmmToMinutes(s.Time)});
    // The two results are positions in curve, not heights or times.
    Extremes(
        curve, [](const NavTideEntry& e) { return e.Height; }, minimum, maximum);
    return true;
  } catch (const NavException&) {
    curve.clear();
    ReleaseChart();
    return false;
  }
}

bool NavTideInfo::GetEvents(const NavDateTime& moment, std::vector<NavTideEntry>& lows,
                            std::vector<NavTideEntry>& highs) {
  lows.clear();
  highs.clear();
  try {
    if (StationContext() == nullptr) return false;
    const NavPackedDateTime day = StationMoment(*this, moment, true);
    NavTideEvent events[kNavTideDayEvents];
    if (NavCoreTideEvents(*StationContext(), GetCode(), day.Date, events) != kEntryOk) return false;
    // Slots without an event have kind kNavTideNone and so enter neither list.
    for (const NavTideEvent& e : events) {
      const NavTideEntry entry{e.Height, PackedHhmmToMinutes(e.Time)};
      if (e.Kind == kNavTideLow) lows.push_back(entry);
      if (e.Kind == kNavTideHigh) highs.push_back(entry);
    }
    return true;
  } catch (const NavException&) {
    lows.clear();
    highs.clear();
    ReleaseChart();
    return false;
  }
}

bool NavCurrentInfo::ValueAt(const NavDateTime& moment, double value[2]) {
  try {
    if (StationContext() == nullptr) return false;
    const NavPackedDateTime at = StationMoment(*this, moment, false);
    NavStreamSample samples[kValueSamples];
    if (NavCoreCurrentSamples(*StationContext(), GetCode(), at.Date, at.Time, 1, 1, samples) != kEntryOk)
      return false;
    // Written only on success; value[0] is a speed without sign, because NavCoreCurrentSamples
    // removes it.
    value[0] = samples[0].Speed;
    value[1] = samples[0].Direction;
    return true;
  } catch (const NavException&) {
    ReleaseChart();
    return false;
  }
}

bool NavCurrentInfo::GetCurve(const NavDateTime& moment, std::vector<NavCurrentEntry>& curve,
                              int32_t& minimum, int32_t& maximum) {
  curve.clear();
  minimum = maximum = 0;
  try {
    if (StationContext() == nullptr) return false;
    const NavPackedDateTime day = StationMoment(*this, moment, true);
    std::vector<NavStreamSample> work(kCurveSamples);
    // Calls the variant that keeps the sign, so minimum marks the most negative speed and not the
    // weakest current: speeds 1.5, -2.0 and 0.5 give minimum 1 and maximum 0.
    if (NavCoreCurrentValues(*StationContext(), GetCode(), day.Date, 0, 24, 1, work.data(), kCurveSamples) !=
        kEntryOk)
      return false;
    curve.reserve(work.size());
    for (const NavStreamSample& s : work) curve.push_back(CurrentEntry(s.Speed, s.Direction, s.Time));
    Extremes(
        curve, [](const NavCurrentEntry& e) { return e.Speed; }, minimum, maximum);
    return true;
  } catch (const NavException&) {
    curve.clear();
    ReleaseChart();
    return false;
  }
}

bool NavCurrentInfo::GetEvents(const NavDateTime& moment, std::vector<NavCurrentEntry>& floods,
                               std::vector<NavCurrentEntry>& ebbs, std::vector<NavCurrentEntry>& slacks) {
  floods.clear();
  ebbs.clear();
  slacks.clear();
  try {
    if (StationContext() == nullptr) return false;
    const NavPackedDateTime day = StationMoment(*this, moment, true);
    NavStreamEvent events[kNavStreamDayEvents];
    if (NavCoreCurrentEvents(*StationContext(), GetCode(), day.Date, events) != kEntryOk) return false;
    for (const NavStreamEvent& e : events) {
      const NavCurrentEntry entry = CurrentEntry(e.Speed, e.Direction, e.Time);
      // All three slack kinds share one list, so the entry no longer tells which turn follows.
      // Empty slots fall to the default and are dropped.
      switch (e.Kind) {
        case kNavStreamMaxFlood: floods.push_back(entry); break;
        case kNavStreamMaxEbb: ebbs.push_back(entry); break;
        case kNavSlackBeforeFlood:
        case kNavSlackBeforeEbb:
        case kSlackWater: slacks.push_back(entry); break;
        default: break;
      }
    }
    return true;
  } catch (const NavException&) {
    // Entries added before the exception are removed, so a false result comes with empty lists.
    floods.clear();
    ebbs.clear();
    slacks.clear();
    ReleaseChart();
    return false;
  }
}

}  // namespace Orvane
