// Curves and days of each station family, in metres, knots and degrees on
// the caller's clock.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chartlib/core/NavPackedDate.h"
#include "chartlib/core/NavStationReaders.h"

namespace Orvane {

namespace {

// Predicts tides and tidal streams for stations that are already read: sampled curves over a span,
// and the events of one date on the caller's clock. The date is checked and turned into UTC
// seconds, moved into station time for the predictors, and results return as packed clock times.
// Harmonic stations go to the predictors directly; ports use a model built per date, with a
// secondary port's events corrected from its standard port; stream tables are read by the hour
// around the standard port's high waters. The calls write into the station they are given (model,
// zone difference, correction pointers), so one station object must not serve two threads at once.
constexpr uint32_t kDayOk = 0x80000000u;
constexpr int32_t kDayBlock = 256;

// Packs as HHMMSS: 3725 s gives 10205. Hours may pass 24 and stop at 9999, and negative input
// packs as 0, so a caller that wants a clock time wraps with DayWrap first.
int32_t DayPacked(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const int64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  return int32_t(std::min<int64_t>(h, 9999) * 10000 + m * 100 + s);
}

// The remainder is brought into 0..59 before the comparison, so times before midnight round like
// the others. With down = 30, 30 s goes down and 31 s goes up: -20 becomes 0, while -40 becomes
// -60 and stays on the day before.
int64_t DayRoundMinute(int64_t t, int32_t down) {
  int64_t r = t % 60;
  if (r < 0) r += 60;
  return r <= down ? t - r : t - r + 60;
}

// The second modulo is needed because C++ keeps the sign of a negative remainder: -60 becomes
// 86340, which is 23:59 of the day before.
int64_t DayWrap(int64_t t) { return ((t % 86400) + 86400) % 86400; }

// Predictors take unsigned 32-bit station seconds. Clamping stops a window that begins before the
// epoch from wrapping round to a huge time.
uint32_t DayClamp32(int64_t t) { return t < 0 ? 0 : t > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(t); }

// The sample count of a curve request, or 0 when refused.
int32_t DaySampleCount(int32_t spanHours, int32_t step) {
  // Steps count in units of 3 minutes, 20 to the hour, in the low 16 bits. 24 h with step 10 gives
  // 24 * 20 / 10 = 48 samples, the last at 23:30 from the start; the end of the span is not
  // sampled. A step longer than the span divides to 0, which the callers refuse as kNavBadStep.
  step &= 0xFFFF;
  if (step == 0 || spanHours <= 0) return 0;
  return spanHours * 20 / step;
}

bool DayCompleteTide(const NavTideStation& s) {
  return std::all_of(std::begin(s.Present), std::end(s.Present), [](bool b) { return b; });
}

// ---- Port method ----------------------------------------------------------

struct PortEvent {
  uint8_t Kind = kNavTideNone;
  // Time and Height stay as the standard port has them even after a correction, because
  // PortHeightInPair needs both pairs to map an instant back to the standard port's curve.
  int64_t Time = 0;       // station time of the standard port
  float Height = 0;       // metres, uncorrected
  int64_t Corrected = 0;  // station time after the time difference
  float CorrectedHeight = 0;
};

float PortMaxTimeDifference(const NavTideStation& s) {
  // The odd entries of TimePoints hold the differences and the even ones the times of day they
  // apply to, hence the step of two. The sign is dropped, as a difference may pull an event either
  // way.
  float f = 0;
  for (int32_t i = 1; i < 8; i += 2)
    if (s.TimePresent[i]) f = std::max(f, std::fabs(s.TimePoints[i]));
  return f;
}

// Grouped standard-port events from station time p (a double high or low
// water within 6 h counts once, with the more extreme height).
int32_t PortGroupedEvents(const NavTideStation& s, int64_t p, int64_t limit, PortEvent* out, int32_t n) {
  // The first event of a group is tested against limit, and n bounds the output, so the result
  // never exceeds the caller's array.
  int32_t held = 0;
  NavPortEvent e = NavFindPortEvent(s.Model, DayClamp32(p));
  while (e.Kind != kNavTideNone && held < n && int64_t(e.Time) < limit) {
    NavPortEvent best = e;
    // Searching on from an hour after the found event keeps the same turn of the tide from being
    // found again.
    NavPortEvent next = NavFindPortEvent(s.Model, DayClamp32(int64_t(e.Time) + 3600));
    int32_t guard = 0;
    // The 6 h run from the best event so far, so a more extreme one restarts them. The guard ends
    // the merging after eight steps even if the model keeps returning the same kind.
    while (next.Kind == best.Kind && int64_t(next.Time) - int64_t(best.Time) <= 21599 && guard++ < 8) {
      const bool better = best.Kind == kNavTideHigh ? next.Height > best.Height : next.Height < best.Height;
      if (better) best = next;
      next = NavFindPortEvent(s.Model, DayClamp32(int64_t(next.Time) + 3600));
    }
    PortEvent& o = out[held++];
    o.Kind = best.Kind;
    o.Time = best.Time;
    o.Height = float(NavPortHeight(s.Model, best.Time) * 0.001);
    // The corrected pair starts as a copy, so a standard port's events can be used without a
    // correction pass.
    o.Corrected = o.Time;
    o.CorrectedHeight = o.Height;
    // The event that ended this group opens the next one; searching afresh from best could find a
    // member of the merged group again.
    e = next;
  }
  return held;
}

// Corrects one event of a secondary port; false makes it kind 6.
bool PortCorrect(const NavTideStation& s, int32_t month, int64_t dayStart, PortEvent& e, uint32_t& failure) {
  // Two outcomes are kept apart: a plain false costs this one event, while a value put in failure
  // makes the callers refuse the whole request. The event is written at the very end, so a refused
  // one keeps its uncorrected figures.
  const bool high = e.Kind == kNavTideHigh;
  int32_t difference = 0;
  if (s.TwoTimes) {
    const int64_t tod = e.Time - dayStart;
    // The clamp to ten days either side keeps the narrowing to 32 bits in range; the interpolation
    // wraps the value into one day anyway.
    if (NavInterpolateTimeDifference(s, high, int32_t(std::clamp<int64_t>(tod, -864000, 864000)),
                                     difference) != kDayOk)
      return false;
  } else {
    // With a single time pair per kind, the difference is the first one of that kind's group of
    // four: index 1 for high water, 5 for low.
    const int32_t k = high ? 1 : 5;
    if (!s.TimePresent[k]) return false;
    difference = int32_t(s.TimePoints[k]);
  }
  float h = 0;
  const uint32_t r = NavPortCorrectHeight(s, high, e.Height, h);
  if (r == kNavStreamKindUnhandled) failure = r;
  if (r != kDayOk) return false;
  // The model's mean level correction, held in thousandths of a metre, is taken off after the
  // height differences are applied; the monthly correction is already in metres and goes on last.
  h -= float(s.Model.MeanLevelCorrection * 0.001);
  if (s.HasMonthly && month >= 1 && month <= 12) h += s.MonthlyCorrections[month - 1];
  e.Corrected = e.Time + difference;
  e.CorrectedHeight = h;
  return true;
}

// Must run before s.Model is read for a date: the zone offset as well as the heights come from it.
// It replaces the model of an earlier date.
uint32_t PortModelFor(const NavStationContext& c, NavTideStation& s, int32_t date) {
  return NavBuildPortModel(s.Port, date, 0, c.CallerOffset, s.Model);
}

// Corrected events around [from, to] in station time, in corrected order.
int32_t PortCorrectedEvents(const NavTideStation& s, int32_t month, int64_t dayStart, int64_t from,
                            int64_t to, PortEvent* out, int32_t n, uint32_t& failure) {
  const int32_t count = PortGroupedEvents(s, from, to, out, n);
  for (int32_t i = 0; i < count; ++i) {
    // A refused event keeps its place with no kind, so the curve sees a gap there and does not
    // join the events on either side of it.
    if (s.Family == kNavFamilySecondaryPort && !PortCorrect(s, month, dayStart, out[i], failure))
      out[i].Kind = kNavTideNone;
  }
  return count;
}

// Height at station time t between two corrected events.
float PortHeightInPair(const NavTideStation& s, const PortEvent& e0, const PortEvent& e1, int64_t t) {
  // The high water is the anchor on both slopes: the later event when the pair starts at low
  // water, otherwise the earlier one.
  const bool useAfter = e0.Kind == kNavTideLow;
  const int64_t dc = std::llabs(e1.Corrected - e0.Corrected);
  // Stretches corrected time to standard time. If the events lie 22320 s apart at the standard
  // port and 21600 s after correction, the ratio is 1.0333, and an instant 3600 s before the
  // corrected high water reads the standard curve 3720 s before its own. Events corrected to the
  // same instant give no ratio, so 1 is used.
  const double o = dc == 0 ? 1.0 : double(std::llabs(e1.Time - e0.Time)) / double(dc);
  const int64_t cT = useAfter ? e1.Corrected : e0.Corrected;
  const int64_t tT = useAfter ? e1.Time : e0.Time;
  const int64_t ts = tT + int64_t(std::clamp(o * double(t - cT), -4.0e9, 4.0e9));
  const float h = float(NavPortHeight(s.Model, DayClamp32(ts)) * 0.001);
  return NavPortHeightBetween(h, e0.Height, e1.Height, e0.CorrectedHeight, e1.CorrectedHeight);
}

}  // namespace

float NavPortHeightBetween(float h, float h0, float h1, float h0c, float h1c) {
  // Equal event heights leave no range to scale by: the corrected height
  // of the nearer event stands.
  if (h1 == h0) return std::fabs(h - h1) <= std::fabs(h - h0) ? h1c : h0c;
  // Keeps the height's share of the range. With events 1.0 and 5.0 corrected to 1.5 and 4.5, a
  // height of 3.0 lies halfway, so the result is 4.5 + 0.5 * (1.5 - 4.5) = 3.0.
  return h1c + std::fabs((h - h1) / (h1 - h0)) * (h0c - h1c);
}

uint32_t NavPortCorrectHeight(const NavTideStation& s, bool high, float h, float& corrected) {
  // Entries 0 and 1 are the two high water levels with their differences, 2 and 3 the two low
  // water ones. A refusal leaves corrected untouched.
  const bool* p = s.HeightPresent;
  const float* d = s.HeightDifferences;
  const float* l = s.Levels;
  float l1 = 0, d1 = 0, l2 = 0, d2 = 0;
  if (p[0] && !p[1] && p[3] && !p[2]) {
    // Only the spring differences: one line through both sides.
    l1 = l[0], d1 = d[0], l2 = l[3], d2 = d[3];
  } else if (high) {
    if (!p[0] || !p[1]) return kNavValueMissing;
    l1 = l[0], d1 = d[0], l2 = l[1], d2 = d[1];
  } else {
    if (!p[2] || !p[3]) return kNavValueMissing;
    l1 = l[2], d1 = d[2], l2 = l[3], d2 = d[3];
  }
  // Equal levels would divide by zero below. PortCorrect passes this particular code on as a
  // failure of the whole request.
  if (l1 == l2) return kNavStreamKindUnhandled;
  // A straight line through two level and difference pairs, carried on beyond them. With levels
  // 5.0 and 4.0 and differences 0.4 and 0.2, a height of 4.5 becomes 4.5 + 0.2 + 0.5 * 0.2 / 1.0 =
  // 4.8.
  corrected = h + d2 + (h - l2) * (d1 - d2) / (l1 - l2);
  return kDayOk;
}

uint32_t NavInterpolateTimeDifference(const NavTideStation& s, bool high, int32_t timeOfDay,
                                      int32_t& difference) {
  // Each kind owns four entries, time, difference, time, difference: high water from 0, low water
  // from 4. One absent entry refuses the interpolation.
  const int32_t k = high ? 0 : 4;
  for (int32_t i = 0; i < 4; ++i)
    if (!s.TimePresent[k + i]) return kNavValueMissing;
  const double t1 = s.TimePoints[k], d1 = s.TimePoints[k + 1], t2 = s.TimePoints[k + 2],
               d2 = s.TimePoints[k + 3];
  double m = DayWrap(timeOfDay);
  // The two points repeat every 12 h, laid out from before midnight to past the next one so that a
  // time of day falls between two neighbours. With 600 s at 00:00 and 1200 s at 06:00, both 03:00
  // and 15:00 give 900 s. A time inside no segment ends in kNavTimeBeyondPoints.
  const double xs[6] = {t2 - 43200, t1, t2, t1 + 43200, t2 + 43200, t1 + 86400};
  const double ds[6] = {d2, d1, d2, d1, d2, d1};
  for (int32_t i = 0; i + 1 < 6; ++i) {
    if (m >= xs[i] && m <= xs[i + 1]) {
      const double span = xs[i + 1] - xs[i];
      const double w = span == 0 ? 0 : (m - xs[i]) / span;
      difference = int32_t(ds[i] + w * (ds[i + 1] - ds[i]));
      return kDayOk;
    }
  }
  return kNavTimeBeyondPoints;
}

uint32_t NavStandardEventsOfDay(const NavStationContext& c, NavTideStation& s, int32_t date, bool plain,
                                NavTideEvent out[kNavTideDayEvents]) {
  for (int32_t i = 0; i < kNavTideDayEvents; ++i) out[i] = NavTideEvent{};
  int64_t utc = 0;
  if (const uint32_t r = NavCheckDateTime(c.CallerOffset, date, 0, utc); r != kDayOk) return r;
  if (const uint32_t r = PortModelFor(c, s, date); r != kDayOk) return r;
  const int32_t zone = s.Model.ZoneOffset;
  // Station time of the caller's midnight. The zone comes from the model, which is why the model
  // is built first.
  const int64_t b = utc - kNavEngineEpoch + zone;
  const int64_t f = plain ? 0 : int64_t(PortMaxTimeDifference(s));
  PortEvent events[kNavTideDayEvents];
  uint32_t failure = 0;
  const int32_t n = plain ? PortGroupedEvents(s, b - 7200 - f, b - f + 86400, events, kNavTideDayEvents)
                          : PortCorrectedEvents(s, NavMonthOfPacked(date), b, b - 7200 - f, b - f + 86400,
                                                events, kNavTideDayEvents, failure);
  // Tested before any event is written, so a failed request returns an empty day.
  if (failure != 0) return failure;
  int32_t at = 0;
  for (int32_t i = 0; i < n; ++i) {
    const PortEvent& e = events[i];
    NavTideEvent& o = out[at];
    o.Kind = e.Kind;
    o.Height = e.CorrectedHeight;
    // Rounding comes before the day test. An event 20 s before midnight counts as 00:00 of this
    // day, and one at 23:59:40 rounds to 86400 and loses its kind.
    const int64_t tod = DayRoundMinute(e.Corrected - b, 30);
    if (tod < 0 || tod >= 86400) o.Kind = kNavTideNone;
    o.Time = DayPacked(DayWrap(tod));
    // Events of the day before (pulled in by a time difference) give their
    // place to the day's own.
    if (o.Kind == kNavTideNone && tod < 0) continue;
    // An event past the day's end still takes a slot, with no kind. A skipped early one leaves at
    // where it was, so the next event overwrites it.
    ++at;
  }
  // A skipped early event may have left its height and time in the slot at the end of the list;
  // this clears them.
  for (int32_t i = at; i < kNavTideDayEvents; ++i) out[i] = NavTideEvent{};
  return kDayOk;
}

uint32_t NavStandardHighWaters(const NavStationContext& c, NavTideStation& s, int32_t date, int32_t& count,
                               int64_t times[3]) {
  count = 0;
  NavTideEvent events[kNavTideDayEvents];
  // The family is put back before the result is looked at, so an error return leaves the station
  // as it came.
  const NavStationFamily family = s.Family;
  s.Family = kNavFamilyStandardPort;
  const uint32_t r = NavStandardEventsOfDay(c, s, date, true, events);
  s.Family = family;
  if (r != kDayOk) return r;
  // Times are seconds from the midnight of date. The cap of three matches the callers' arrays:
  // three days of three high waters fill their nine places.
  for (const NavTideEvent& e : events)
    if (e.Kind == kNavTideHigh && count < 3) times[count++] = NavPackedTimeToSeconds(e.Time);
  return count == 0 ? kNavValueMissing : kDayOk;
}

// ---- Tides of any family --------------------------------------------------

uint32_t NavTideCurve(const NavStationContext& c, NavTideStation& s, int32_t date, int32_t time,
                      int32_t spanHours, int32_t step, NavTideSample* out, int32_t capacity, int32_t& count) {
  // Zero until the very end, so a refused call reports no samples even if part of out was already
  // written.
  count = 0;
  const int32_t n = DaySampleCount(spanHours, step);
  if (n == 0 || n > capacity) return kNavBadStep;
  int64_t utc = 0;
  if (const uint32_t r = NavCheckDateTime(c.CallerOffset, date, time, utc); r != kDayOk) return r;
  const uint32_t stepSeconds = uint32_t(step & 0xFFFF) * 180;
  const int32_t startOfDay = NavPackedTimeToSeconds(time);
  // Samples are computed in blocks of 256, which keeps the stack use fixed however long the span
  // is.
  int32_t values[kDayBlock];
  if (s.Family == kNavFamilyHarmonic || s.Family == kNavFamilySecondaryHarmonic) {
    const bool secondary = s.Family == kNavFamilySecondaryHarmonic;
    if (secondary && !DayCompleteTide(s)) return kNavValueMissing;
    s.Set.ZoneDifference = c.CallerOffset - s.ReferenceZone;
    // Set on every call because it points into this very station object; a pointer kept from
    // before a copy would lead to the other object's constants.
    s.Corrections.Reference = &s.Set;
    const int64_t t0 = utc - kNavEngineEpoch + s.ReferenceZone;
    for (int32_t done = 0; done < n;) {
      const int32_t k = std::min(kDayBlock, n - done);
      // Each block's start is worked out from t0 and the samples done, so blocks join without a
      // gap. The product is formed in 64 bits and clamped afterwards.
      const uint32_t t = DayClamp32(t0 + int64_t(done) * stepSeconds);
      const uint32_t r = secondary ? NavSecondaryTideSamples(s.Corrections, t, stepSeconds, k, values)
                                   : NavTideSamples(s.Set, t, stepSeconds, k, values);
      if (r != kNavPredictionOk) return r;
      for (int32_t i = 0; i < k; ++i) out[done + i].Height = float(values[i] * 0.001);
      done += k;
    }
  } else {
    if (const uint32_t r = PortModelFor(c, s, date); r != kDayOk) return r;
    const int64_t t0 = utc - kNavEngineEpoch + s.Model.ZoneOffset;
    if (s.Family == kNavFamilyStandardPort) {
      for (int32_t done = 0; done < n;) {
        const int32_t k = std::min(kDayBlock, n - done);
        NavPortHeights(s.Model, DayClamp32(t0 + int64_t(done) * stepSeconds), stepSeconds, k, values);
        for (int32_t i = 0; i < k; ++i) out[done + i].Height = float(values[i] * 0.001);
        done += k;
      }
    } else {
      // Corrected events from 12 h before to 12 h after the span.
      constexpr int32_t kMaxEvents = 64;
      PortEvent events[kMaxEvents];
      uint32_t failure = 0;
      const int64_t end = t0 + int64_t(n) * stepSeconds;
      // The time differences depend on the time of day, so the correction needs the caller's
      // midnight and not the start of the curve.
      const int64_t b = t0 - startOfDay;
      const int32_t m = PortCorrectedEvents(s, NavMonthOfPacked(date), b, t0 - 43200 - 7200, end + 43200,
                                            events, kMaxEvents, failure);
      if (failure != 0) return failure;
      // Sample times rise, so the pair moves forward and never has to be searched again from the
      // start. It stops while a next event still exists; a missing event on either side of a
      // sample refuses the whole curve.
      int32_t pair = 0;
      for (int32_t i = 0; i < n; ++i) {
        const int64_t t = t0 + int64_t(i) * stepSeconds;
        while (pair + 2 < m && events[pair + 1].Corrected <= t) ++pair;
        if (pair + 1 >= m || events[pair].Kind == kNavTideNone || events[pair + 1].Kind == kNavTideNone)
          return kNavValueMissing;
        out[i].Height = PortHeightInPair(s, events[pair], events[pair + 1], t);
      }
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    out[i].Kind = out[i].Height >= 0 ? 2 : 3;
    // Counted from midnight of the starting date and not wrapped: a curve from 22:00 in hourly
    // steps reads 220000, 230000, 240000, which keeps the times rising across midnight.
    out[i].Time = DayPacked(int64_t(startOfDay) + int64_t(i) * stepSeconds);
  }
  count = n;
  return kDayOk;
}

uint32_t NavTideHeightAt(const NavStationContext& c, NavTideStation& s, int32_t date, int32_t time,
                         float& metres) {
  NavTideSample one;
  int32_t count = 0;
  // One sample: a span of 1 h with a step of 20 units.
  const uint32_t r = NavTideCurve(c, s, date, time, 1, 20, &one, 1, count);
  // Written on success alone; after a refusal the caller's value stands.
  if (r == kDayOk) metres = one.Height;
  return r;
}

uint32_t NavTideDay(const NavStationContext& c, NavTideStation& s, int32_t date,
                    NavTideEvent out[kNavTideDayEvents]) {
  for (int32_t i = 0; i < kNavTideDayEvents; ++i) out[i] = NavTideEvent{};
  if (s.Family == kNavFamilyStandardPort) return NavStandardEventsOfDay(c, s, date, true, out);
  if (s.Family == kNavFamilySecondaryPort) return NavStandardEventsOfDay(c, s, date, false, out);
  int64_t utc = 0;
  if (const uint32_t r = NavCheckDateTime(c.CallerOffset, date, 0, utc); r != kDayOk) return r;
  s.Set.ZoneDifference = c.CallerOffset - s.ReferenceZone;
  s.Corrections.Reference = &s.Set;
  // The events below are found in station time, and subtracting this turns them into seconds of
  // the caller's day.
  const int64_t dayStart = utc - kNavEngineEpoch + s.ReferenceZone;  // station time of the caller's midnight
  const int64_t w = dayStart - 1800;
  if (s.Family == kNavFamilySecondaryHarmonic && DayCompleteTide(s)) {
    // The search starts earlier by the largest time difference, so an event that the correction
    // moves past midnight is still found.
    const int64_t f =
        std::max(std::llabs(s.Corrections.HighTimeDifference), std::llabs(s.Corrections.LowTimeDifference));
    NavSecondaryEvent events[kNavTideDayEvents];
    const int32_t n =
        NavSecondaryTideEvents(s.Corrections, DayClamp32(w - f + 900), kNavTideDayEvents, events);
    for (int32_t i = 0; i < n; ++i) {
      out[i].Kind = events[i].Kind;
      out[i].Height = float(events[i].Value * 0.001);
      const int64_t tod = DayRoundMinute(events[i].Time - dayStart, 30);
      // An event off the day keeps its slot, height and clock time but loses its kind, so readers
      // must test Kind before using the rest.
      if (tod < 0 || tod >= 86400) out[i].Kind = kNavTideNone;
      out[i].Time = DayPacked(DayWrap(tod));
    }
    return kDayOk;
  }
  // Two cases are left here: a harmonic station, and a secondary one with incomplete corrections,
  // whose high and low waters are corrected separately from the fields each has.
  const bool secondary = s.Family == kNavFamilySecondaryHarmonic;
  int64_t f = 0;
  if (secondary) f = std::max(std::llabs(int64_t(s.HighTime)), std::llabs(int64_t(s.LowTime)));
  NavSearchContext search;
  // The start is 15 minutes before midnight, less the largest difference. With a high water
  // difference of 40 minutes it is 23:05, so a reference high water at 23:30 is found and lands at
  // 00:10.
  int64_t t = w + 900 - f;
  for (int32_t i = 0; i < kNavTideDayEvents; ++i) {
    if (t < 0 || t >= kNavNodalSpan) break;
    const NavEventResult e = NavFindTideEvent(s.Set, uint32_t(t), search);
    if (e.Kind == kNavTideNone) break;
    int32_t mm = 0;
    NavTideValueAt(s.Set, e.Time, mm);
    double h = mm * 0.001;
    int64_t time = e.Time;
    uint8_t kind = e.Kind;
    if (secondary) {
      const bool high = kind == kNavTideHigh;
      // Three flags cover high water and the next three low water. A kind that lacks one of its
      // three is reported as none, while the other kind still gets its values.
      const int32_t k = high ? 0 : 3;
      if (s.Present[k] && s.Present[k + 1] && s.Present[k + 2]) {
        time += high ? s.HighTime : s.LowTime;
        h = h * (high ? s.HighRatio : s.LowRatio) + (high ? s.HighDifference : s.LowDifference);
      } else {
        kind = kNavTideNone;
      }
    }
    out[i].Kind = kind;
    out[i].Height = float(h);
    const int64_t tod = DayRoundMinute(time - dayStart, 30);
    if (tod < 0 || tod >= 86400) out[i].Kind = kNavTideNone;
    out[i].Time = DayPacked(DayWrap(tod));
    // The search goes on from the uncorrected time. Using the corrected one would let a large
    // difference skip an event or find the same one twice.
    t = int64_t(e.Time) + 10800;
  }
  return kDayOk;
}

// ---- Streams -------------------------------------------------------------

namespace {

bool StreamComplete(const NavStreamStation& s) {
  return std::all_of(std::begin(s.Present), std::end(s.Present), [](bool b) { return b; });
}

// 21600 minutes of arc make the full circle, and adding it once brings negative angles into range:
// -90 gives 21510, or 358.5 degrees.
float StreamDegrees(int32_t minutesOfArc) { return float(((minutesOfArc % 21600) + 21600) % 21600) / 60.0f; }

}  // namespace

uint32_t NavStreamCurve(const NavStationContext& c, NavStreamStation& s, int32_t date, int32_t time,
                        int32_t spanHours, int32_t step, NavStreamSample* out, int32_t capacity,
                        int32_t& count) {
  count = 0;
  const int32_t n = DaySampleCount(spanHours, step);
  if (n == 0 || n > capacity) return kNavBadStep;
  int64_t utc = 0;
  if (const uint32_t r = NavCheckDateTime(c.CallerOffset, date, time, utc); r != kDayOk) return r;
  const uint32_t stepSeconds = uint32_t(step & 0xFFFF) * 180;
  const int32_t startOfDay = NavPackedTimeToSeconds(time);
  if (s.Family == kNavFamilyStreamTable) {
    float x = 0;
    int32_t phase = 0;
    if (const uint32_t r = NavSpringNeapFraction(utc, x, phase); r != kDayOk) return r;
    NavStreamHours hours;
    NavStreamExtremeHours(s, phase, x, hours);
    // High waters of the day before, the day and the day after (seconds
    // from the caller's midnight).
    int64_t hw[9];
    int32_t held = 0;
    for (int32_t d = -1; d <= 1; ++d) {
      int32_t day = date, tm = 0;
      if (d != 0 && NavShiftDays(-d, day, tm, 0) != 0) return kNavDateConversionFailed;
      int64_t times[3];
      int32_t k = 0;
      if (NavStandardHighWaters(c, s.Standard, day, k, times) != kDayOk) continue;
      // High waters of all three days share one scale, seconds from the midnight of date: 23:00 of
      // the day before is 82800 - 86400 = -3600. A day without high waters is passed over; the
      // request is refused when all three have none.
      for (int32_t i = 0; i < k; ++i) hw[held++] = times[i] + int64_t(d) * 86400;
    }
    if (held == 0) return kNavValueMissing;
    std::sort(hw, hw + held);
    for (int32_t i = 0; i < n; ++i) {
      const int64_t t = int64_t(startOfDay) + int64_t(i) * stepSeconds;
      // A high water governs until 6 h after it, then the next one takes over. With high waters at
      // 03:00 and 15:25, 09:00 still reads as +6 h of the first, while 09:30 reads as 5 h 55 min
      // before the second.
      int32_t g = 0;
      while (g + 1 < held && hw[g] + 21600 < t) ++g;
      const double since = double(t - hw[g]) / 3600.0;
      const double clamped = std::clamp(since, -6.0, 6.0);
      // Row and row + 1 are blended, so the row stops at 11. Exactly +6 h is row 11 with weight 1,
      // which yields the table's last row.
      const int32_t row = std::clamp(int32_t(std::floor(clamped)) + 6, 0, 11);
      const double w = std::clamp(clamped + 6 - row, 0.0, 1.0);
      const NavStreamRowValues a = NavStreamRow(s, row - 6, phase, x);
      const NavStreamRowValues b = NavStreamRow(s, row - 5, phase, x);
      const float rate = float(a.RateA + w * (b.RateA - a.RateA));
      const float dir = NavBlendDirection(float(a.Direction), float(b.Direction), float(w));
      const int32_t hour = int32_t(std::floor(clamped));
      // The hours run in a circle, so the flood may span the end of the table. With slack before
      // flood at 4 and slack before ebb at -2, the flood is hour 4 and later, or earlier than -2.
      const bool flood = hours.SlackFlood <= hours.SlackEbb
                             ? hour >= hours.SlackFlood && hour < hours.SlackEbb
                             : hour >= hours.SlackFlood || hour < hours.SlackEbb;
      out[i].State = flood ? kNavStateFlood : kNavStateEbb;
      out[i].Direction = dir;
      out[i].Speed = flood ? rate : -rate;
      out[i].Time = DayPacked(t);
    }
    count = n;
    return kDayOk;
  }
  const bool secondary = s.Family == kNavFamilySecondaryHarmonic;
  // A curve needs the full set of corrections, whereas NavStreamDay can still give the event kinds
  // whose own fields are present.
  if (secondary && !StreamComplete(s)) return kNavValueMissing;
  if (s.StreamKind != 0 && !s.Rotary) return kNavStreamKindUnhandled;
  s.Corrections.Reference = &s.Set;
  s.Corrections.Rotary = &s.RotaryStation;
  const int64_t t0 = utc - kNavEngineEpoch + s.ReferenceZone;
  // Room for the widest layout. A reversing stream gives one value per sample, a rotary one
  // direction and speed, a corrected rotary one direction, speed and state.
  int32_t values[kDayBlock * 3];
  NavSearchContext search;
  NavRotaryEvent next;
  // Declared outside the block loop so that the pending event carries over from one block to the
  // next.
  bool haveNext = false;
  for (int32_t done = 0; done < n;) {
    const int32_t k = std::min(kDayBlock, n - done);
    const uint32_t t = DayClamp32(t0 + int64_t(done) * stepSeconds);
    uint32_t r = kNavPredictionOk;
    if (!s.Rotary)
      r = secondary ? NavSecondaryStreamSamples(s.Corrections, t, stepSeconds, k, values)
                    : NavCurrentSamples(s.Set, t, stepSeconds, k, values);
    else if (secondary)
      r = NavSecondaryRotarySamples(s.Corrections, t, stepSeconds, k, values);
    else
      r = NavRotarySamples(s.RotaryStation, t, stepSeconds, k, values);
    if (r != kNavPredictionOk) return r;
    for (int32_t i = 0; i < k; ++i) {
      NavStreamSample& o = out[done + i];
      const uint32_t ti = t + uint32_t(i) * stepSeconds;
      if (!s.Rotary) {
        const int32_t v = values[i];
        o.State = v >= 0 ? kNavStateFlood : kNavStateEbb;
        // Below 0.1 knot the direction is given as 0, because the sign of so weak a rate says
        // little about where the stream sets.
        o.Direction = std::abs(v) < 100 ? 0 : v >= 0 ? s.FloodDirection : s.EbbDirection;
        o.Speed = float(std::abs(v) * 0.001);
      } else {
        const int32_t* p = values + (secondary ? 3 * i : 2 * i);
        uint8_t state = 0;
        if (secondary) {
          state = uint8_t(p[2]);
        } else {
          // The next event is searched for again once a sample reaches it, so a run of samples
          // between two events costs one search. When none is found, the state falls back to
          // flood.
          if (!haveNext || ti >= next.Time) {
            next = NavNextRotaryEvent(s.RotaryStation, ti, search);
            haveNext = next.Kind != kNavStreamNone;
          }
          state = haveNext ? NavStateForNextEvent(next.Kind) : kNavStateFlood;
        }
        o.State = state;
        o.Direction = std::abs(p[1]) <= 99 ? 0 : StreamDegrees(p[0]);
        o.Speed = float(std::abs(p[1]) * 0.001);
      }
      if (o.State == kNavStateEbb || o.State == 1) o.Speed = -o.Speed;
    }
    done += k;
  }
  for (int32_t i = 0; i < n; ++i) out[i].Time = DayPacked(int64_t(startOfDay) + int64_t(i) * stepSeconds);
  count = n;
  return kDayOk;
}

uint32_t NavStreamDay(const NavStationContext& c, NavStreamStation& s, int32_t date,
                      NavStreamEvent out[kNavStreamDayEvents]) {
  for (int32_t i = 0; i < kNavStreamDayEvents; ++i) out[i] = NavStreamEvent{};
  int64_t utc = 0;
  if (const uint32_t r = NavCheckDateTime(c.CallerOffset, date, 0, utc); r != kDayOk) return r;
  if (s.Family == kNavFamilyStreamTable) {
    // Every whole hour from 6 h before to 6 h after each high water of the
    // three days, related to its high water; kept when on the date.
    float x = 0;
    int32_t phase = 0;
    if (const uint32_t r = NavSpringNeapFraction(utc, x, phase); r != kDayOk) return r;
    NavStreamHours hours;
    // The warning means that some of the four hours coincide. It does not stop the day, but the
    // ebb kinds are left out further down.
    const bool warning = NavStreamExtremeHours(s, phase, x, hours) == kNavExtremeHoursWarning;
    int64_t hw[9];
    int32_t held = 0;
    for (int32_t d = -1; d <= 1; ++d) {
      int32_t day = date, tm = 0;
      if (d != 0 && NavShiftDays(-d, day, tm, 0) != 0) return kNavDateConversionFailed;
      int64_t times[3];
      int32_t k = 0;
      if (NavStandardHighWaters(c, s.Standard, day, k, times) != kDayOk) continue;
      for (int32_t i = 0; i < k; ++i) hw[held++] = times[i] + int64_t(d) * 86400;
    }
    if (held == 0) return kNavValueMissing;
    std::sort(hw, hw + held);
    int32_t at = 0;
    // The last event written is remembered across high waters: it blocks a repeat of the same kind
    // and an hour that would go back in time where two high waters' hours meet.
    int32_t lastKind = -1;
    int64_t lastTime = INT64_MIN;
    for (int32_t g = 0; g < held && at < kNavStreamDayEvents; ++g) {
      for (int32_t h = -6; h <= 6 && at < kNavStreamDayEvents; ++h) {
        const int64_t t = hw[g] + int64_t(h) * 3600;
        // The next high water governs from 6 h before it.
        if (g + 1 < held && t >= hw[g + 1] - 21600) break;
        if (t <= lastTime || t < 0 || t >= 86400) continue;
        int32_t kind = kNavStreamNone;
        // Maxima are tested first, so they win when hours coincide. Hours -6 and +6 are the same
        // turn of the table, so a slack before flood at either end matches both.
        if (h == hours.MaxFlood)
          kind = kNavStreamMaxFlood;
        else if (h == hours.MaxEbb)
          kind = kNavStreamMaxEbb;
        else if (h == hours.SlackFlood || (std::abs(h) == 6 && std::abs(hours.SlackFlood) == 6))
          kind = kNavSlackBeforeFlood;
        else if (h == hours.SlackEbb)
          kind = kNavSlackBeforeEbb;
        if (kind == kNavStreamNone || kind == lastKind) continue;
        if (warning && (kind == kNavStreamMaxEbb || kind == kNavSlackBeforeEbb)) continue;
        const NavStreamRowValues row = NavStreamRow(s, h, phase, x);
        NavStreamEvent& o = out[at++];
        o.Kind = uint8_t(kind);
        o.Time = DayPacked(t);
        // Kinds from 2 up are slacks here: direction -1 stands for none, and the speed is 0.
        o.Direction = kind >= 2 ? -1.0f : float(row.Direction);
        o.Speed = kind >= 2 ? 0 : std::fabs(row.RateA);
        lastKind = kind;
        lastTime = t;
      }
    }
    return kDayOk;
  }
  const bool secondary = s.Family == kNavFamilySecondaryHarmonic;
  if (s.StreamKind != 0 && !s.Rotary) return kNavStreamKindUnhandled;
  s.Corrections.Reference = &s.Set;
  s.Corrections.Rotary = &s.RotaryStation;
  const int64_t dayStart = utc - kNavEngineEpoch + s.ReferenceZone;
  int64_t w = dayStart - 1800;
  const bool complete = secondary && StreamComplete(s);
  if (secondary) {
    int64_t f = 0;
    // The largest of the four time differences moves the search start back, so an event that its
    // correction carries onto the day is not missed.
    for (int32_t i = 0; i < 4; ++i) f = std::max<int64_t>(f, std::llabs(int64_t(s.Times[i])));
    w -= f;
  }
  // Shared by both harmonic paths below, so they round and test the day alike. An event off the
  // day keeps its figures but loses its kind.
  auto finish = [&](NavStreamEvent& o, uint8_t kind, int64_t time, float direction, float speed) {
    o.Kind = kind;
    o.Direction = direction;
    o.Speed = std::fabs(speed);
    const int64_t tod = DayRoundMinute(time - dayStart, 30);
    if (tod < 0 || tod >= 86400) o.Kind = kNavStreamNone;
    o.Time = DayPacked(DayWrap(tod));
  };
  if (complete) {
    NavSecondaryEvent events[kNavStreamDayEvents];
    const uint32_t t = DayClamp32(w + 900);
    const int32_t n = s.Rotary ? NavSecondaryRotaryEvents(s.Corrections, t, kNavStreamDayEvents, events)
                               : NavSecondaryStreamEvents(s.Corrections, t, kNavStreamDayEvents, events);
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t kind = events[i].Kind;
      const float direction = s.Rotary                     ? StreamDegrees(events[i].Direction)
                              : kind == kNavStreamMaxFlood ? s.FloodDirection
                              : kind == kNavStreamMaxEbb   ? s.EbbDirection
                                                           : -1.0f;
      finish(out[i], kind, events[i].Time, direction, float(events[i].Value * 0.001));
    }
    return kDayOk;
  }
  NavSearchContext search;
  int64_t t = w + 900;
  for (int32_t i = 0; i < kNavStreamDayEvents; ++i) {
    if (t < 0 || t >= kNavNodalSpan) break;
    uint8_t kind = kNavStreamNone;
    int64_t time = 0;
    float direction = 0, speed = 0;
    if (s.Rotary) {
      const NavRotaryEvent e = NavNextRotaryEvent(s.RotaryStation, uint32_t(t), search);
      if (e.Kind == kNavStreamNone) break;
      kind = e.Kind, time = e.Time;
      direction = StreamDegrees(e.Direction);
      speed = float(e.Speed * 0.001);
    } else {
      const NavEventResult e = NavFindStreamEvent(s.Set, uint32_t(t), search);
      if (e.Kind == kNavStreamNone) break;
      int32_t v = 0;
      NavCurrentValueAt(s.Set, e.Time, v);
      kind = e.Kind, time = e.Time;
      speed = float(v * 0.001);
      direction = kind == kNavStreamMaxFlood ? s.FloodDirection
                  : kind == kNavStreamMaxEbb ? s.EbbDirection
                                             : 0;
    }
    // Has to come before the correction: time is still the reference station's here, and the next
    // search must go on from there.
    t = time + 3600;
    if (secondary) {
      // Each kind with its own fields; a kind without them is none.
      const int32_t field = kind == kNavStreamMaxFlood     ? 1
                            : kind == kNavStreamMaxEbb     ? 3
                            : kind == kNavSlackBeforeFlood ? 0
                                                           : 2;
      const bool ratio = kind == kNavStreamMaxFlood ? s.Present[4]
                         : kind == kNavStreamMaxEbb ? s.Present[5]
                                                    : true;
      // Fields 0 to 3 are times for slack before flood, maximum flood, slack before ebb and
      // maximum ebb; 4 and 5 are the flood and ebb ratios. Slacks need no ratio.
      if (kind > 3 || !s.Present[field] || !ratio) {
        kind = kNavStreamNone;
      } else {
        time += s.Times[field];
        if (kind == kNavStreamMaxFlood)
          speed *= s.FloodRatio, direction = s.FloodDirection;
        else if (kind == kNavStreamMaxEbb)
          speed *= s.EbbRatio, direction = s.EbbDirection;
        else
          direction = -1.0f;
      }
    }
    finish(out[i], kind, time, direction, speed);
  }
  return kDayOk;
}

// ---- Tidal-stream tables ---------------------------------------------------

uint32_t NavStreamTableCheck(const NavStreamStation& s) {
  // A negative direction marks a row without data. Thirteen equal rates leave no maximum or slack
  // to look for, which gets a result of its own.
  bool allEqual = true;
  for (int32_t i = 0; i < 13; ++i) {
    if (s.Rows[i].Direction < 0) return kNavValueMissing;
    if (s.Rows[i].RateA != s.Rows[0].RateA) allEqual = false;
  }
  return allEqual ? kNavRatesAllEqual : kDayOk;
}

uint32_t NavSpringNeapFraction(int64_t utcSeconds, float& x, int32_t& phase) {
  const NavMoonPhase p = NavPrevMoonPhase(utcSeconds);
  const NavMoonPhase n = NavNextMoonPhase(utcSeconds);
  if (!p.Found || !n.Found) return kNavBeyondNodalTables;
  // Both distances round up to whole days, and x is the share still to go. At 2.5 days after one
  // phase and 4.2 before the next, they are 3 and 5, so x = 5 / 8 = 0.625. It falls towards 0 as
  // the next phase, returned in phase, comes near.
  const int64_t d1 = (utcSeconds - p.Time + 86399) / 86400;
  const int64_t d2 = (n.Time - utcSeconds + 86399) / 86400;
  x = d1 + d2 == 0 ? 0 : float(double(d2) / double(d1 + d2));
  phase = n.Phase;
  return kDayOk;
}

NavStreamRowValues NavStreamRow(const NavStreamStation& s, int32_t hour, int32_t phase, float x) {
  const NavStreamRowValues& r = s.Rows[std::clamp(hour + 6, 0, 12)];
  NavStreamRowValues out = r;
  const bool quarter = phase == kNavFirstQuarter || phase == kNavLastQuarter;
  // phase is the coming one, so RateB weighs more as a quarter nears and RateA as a new or full
  // moon does. With rates 2.0 and 1.0 and x = 0.625, a coming quarter gives 0.375 * 1.0 + 0.625 *
  // 2.0 = 1.625; a coming full moon gives 1.375.
  out.RateA = quarter ? (1 - x) * r.RateB + x * r.RateA : (1 - x) * r.RateA + x * r.RateB;
  // Both fields hold the blended rate, so a caller may read either.
  out.RateB = out.RateA;
  return out;
}

uint32_t NavStreamExtremeHours(const NavStreamStation& s, int32_t phase, float x, NavStreamHours& hours) {
  // Rates by row, hour -6 at index 0. A search whose range passes hour +6
  // stands for the following cycle, whose hours start again at -6: what it
  // finds there is given as a negative hour.
  float v[13];
  for (int32_t i = 0; i < 13; ++i) v[i] = NavStreamRow(s, i - 6, phase, x).RateA;
  const auto at = [&v](int32_t i) { return v[std::clamp(i, 0, 12)]; };
  // Slack before flood: the weakest rate around the turn of the table, or
  // a weaker one early in it while no more than four hours apart.
  const int32_t candidate = v[11] >= v[10] ? 10 : v[11] <= v[12] ? 11 : 12;
  int32_t sf = candidate - 6;
  float low = v[candidate];
  // c is the row each search starts from, moved on to every find so that the four hours are sought
  // in the order of the tide. It stays 0 when the slack lies late in the table.
  int32_t c = 0;
  for (int32_t j = 0; j <= 5; ++j) {
    if (v[j] > low) continue;
    if (j - c > 4) break;
    low = v[j], sf = j - 6, c = j;
  }
  // Maximum flood, up to the hour before the slack (in the next cycle when
  // the slack lies late in the table); an end that wins is followed on while
  // the rates do not fall.
  int32_t mf = c - 6;
  float best = at(c);
  // This is a row, while sf is an hour. A late slack sits at row sf + 6, and six rows on, in a
  // table of 13, is row sf - 1 of the next cycle. An early slack simply allows six rows from c.
  const int32_t floodEnd = sf >= 1 ? sf - 1 : c < 3 ? c + 6 : 9;
  bool endWon = false;
  for (int32_t i = c + 1; i <= floodEnd; ++i)
    if (at(i) > best) best = at(i), mf = i - 6, c = i, endWon = i == floodEnd;
  if (endWon)
    while (c < 12 && at(c + 1) >= at(c)) ++c, mf = c - 6;
  // Last row a search may reach: six rows on, or the table's end. A late slack shortens it by 6 -
  // sf, since the cycle closes earlier.
  const auto reach = [sf](int32_t from) { return (from > 6 ? 12 : from + 6) + (sf > 0 ? sf - 6 : 0); };
  // Slack before ebb, then maximum ebb, each within six hours of the last.
  int32_t se = c - 6;
  float slack = at(c);
  for (int32_t i = c + 1, last = reach(c); i <= last; ++i)
    if (at(i) < slack) slack = at(i), se = i - 6, c = i;
  int32_t me = c - 6;
  float ebb = at(c);
  for (int32_t i = c + 1, last = reach(c); i <= last; ++i)
    if (at(i) > ebb) ebb = at(i), me = i - 6, c = i;
  // A flood that turned early in the table: the ebb runs on into the next
  // cycle, up to the hour before that cycle's slack, and its slack with it.
  if (sf < 0) {
    // Row sf + 5 is the one just before the slack at row sf + 6, so the search cannot run into the
    // next flood.
    for (int32_t i = 0; i <= sf + 5; ++i)
      if (at(i) > ebb) ebb = at(i), me = i - 6;
    if (me < 0)
      for (int32_t i = 0; i <= me + 5; ++i)
        if (at(i) < slack) slack = at(i), se = i - 6;
  }
  // Traced for rates 0.5 0.2 0.8 1.5 2.0 1.6 0.9 0.3 0.7 1.4 1.8 1.2 0.6: slack before flood at
  // row 1, maximum flood at row 4, slack before ebb at row 7, maximum ebb at row 10, so the hours
  // are -5, -2, 1 and 4.
  hours = NavStreamHours{sf, mf, se, me};
  // The hours are filled in even with the warning; NavStreamCurve uses them as they are.
  if (mf == sf || mf == se || se == me || sf == me) return kNavExtremeHoursWarning;
  return kDayOk;
}

// Turns the shorter way round: from 350 to 10 at half weight, b becomes 370, the blend is 360, and
// the result folds to 0.
float NavBlendDirection(float a, float b, float w) {
  if (b - a > 180)
    a += 360;
  else if (a - b > 180)
    b += 360;
  float r = a + w * (b - a);
  r = std::fmod(r, 360.0f);
  if (r < 0) r += 360;
  return r;
}

}  // namespace Orvane
