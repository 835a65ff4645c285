/*
 * Predicts tides from a station's harmonic constants. The extreme searches narrow from hours to
 * quarter hours to single minutes on the sum without its datum, and a step budget ends a search
 * that finds no turn. A reference station is answered straight from those searches and sums; a
 * subordinate station gets the reference's extremes shifted and scaled, with a half-cosine drawn
 * between neighbours. The day builds work on prediction time and add the daylight-saving offset to
 * what they show. Events are in metres, while sums, datum and the minute series are in feet.
 */
#include "tides/TideEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/DateTime.h"
#include "kernel/Maths.h"
#include "kernel/String.h"
#include "search/DataSearchMessages.h"
#include "tides/StationDay.h"

namespace {

// One search's steps; every test or evaluation takes one.
class tBudget {
public:
  // Succeeds kTideSearchBudget times, then fails on each further call, so the open-ended loops
  // below end even when the sum never turns, as with amplitudes that are all zero.
  bool Take() { return left_-- > 0; }

private:
  int32_t left_ = kTideSearchBudget;
};

// The sum at a minute with the direction tests of the searches.
class tTideSum {
public:
  // The terms are set up once here and reused for each minute a search tries.
  tTideSum(const tTidePredictor& predictor, const tTideHarmonicsRecord& harmonics)
      : terms_(predictor, harmonics.AsSet()) {}

  // Feet without the datum. A constant added to each height changes no comparison, so the searches
  // leave it out and Metres puts it back.
  double H(int32_t t) const { return terms_.Sum(t); }
  double Datum() const { return terms_.Datum(); }
  // Forward: the tide turned at m when it was rising and falls from m to
  // m + 1, or was falling and rises; equal values never count.
  bool TurnedForward(int32_t m, bool rising) const {
    // One call evaluates the sum twice but takes only one step of the budget.
    const double h = H(m), next = H(m + 1);
    return rising ? next < h : next > h;
  }
  // Backward: the same test against the minute before m.
  bool TurnedBackward(int32_t m, bool backRising) const {
    const double h = H(m), before = H(m - 1);
    return backRising ? before < h : before > h;
  }
  float Metres(double h) const { return static_cast<float>((h + Datum()) * kMetresPerFoot); }

private:
  tHarmonicTerms terms_;
};

// The minute stage of a forward search from minute start: the minute at
// which the extreme was detected (the extreme lies one before), or false
// when the steps ran out.
bool ForwardMinuteStage(const tTideSum& sum, int32_t start, bool rising, tBudget& budget, int32_t& detected) {
  // Precondition: the extreme lies at or after start. Heights 1.0, 1.2, 1.1 from start on, with
  // rising true, give detected = start + 2, and the callers take start + 1 as the extreme.
  if (!budget.Take()) return false;
  double previous = sum.H(start);
  for (int32_t m = start + 1;; ++m) {
    if (!budget.Take()) return false;
    const double h = sum.H(m);
    // Equal heights end the stage, unlike the strict tests in tTideSum. A flat top is therefore
    // placed at its first minute instead of being walked across.
    if (rising ? h <= previous : h >= previous) {
      detected = m;
      return true;
    }
    previous = h;
  }
}

tTideEvent ExtremeEvent(const tTideSum& sum, bool high, int32_t minute, int32_t time) {
  return {high ? kTideHighWater : kTideLowWater, sum.Metres(sum.H(minute)), time};
}

// The event list's times as doubles over the event's two neighbours.
double HalfCosine(const tTideEvent& previous, const tTideEvent& next, int32_t time) {
  // Two events at one time: the later one's height, not 0 / 0.
  if (next.time == previous.time) return next.height;
  // The fraction of the way from previous to next. Differences are taken as doubles, so times far
  // apart cannot overflow int32_t.
  const double f =
      (static_cast<double>(time) - previous.time) / (static_cast<double>(next.time) - previous.time);
  // The sine term runs from 0 at f = 0 to 1 at f = 1 and is level at both ends, as a tide is at
  // its turn. From a high of 3.0 to a low of 1.0, f = 0.25 gives about 0.146 of the drop, so 2.71;
  // f = 0.5 gives 2.0.
  return previous.height + (std::sin(kPi * f - kHalfPi) + 1) * 0.5 * (double{next.height} - previous.height);
}

// The index of the event after the time by the interpolation's scan.
size_t ScanFor(const tTideEventList& list, int32_t time) {
  // Needs at least two events, which the callers check. Starting at 1 and stopping at the last
  // index keeps both i − 1 and i valid. With events at 100, 200 and 300, time 200 gives index 1,
  // so an event exactly at the time counts as the next one; time 900 gives index 2.
  size_t i = 1;
  while (i < list.size() - 1 && list[i].time < time) ++i;
  return i;
}

bool HighAndLow(const tTideEvent& previous, const tTideEvent& next, tTideEvent& high, tTideEvent& low) {
  // Rejects the kind-0 event of a search that ran out of steps. On false, high and low are left as
  // they were.
  if (next.kind != kTideHighWater && next.kind != kTideLowWater) return false;
  if (previous.kind == kTideHighWater) {
    high = previous;
    low = next;
    return true;
  }
  if (previous.kind == kTideLowWater) {
    high = next;
    low = previous;
    return true;
  }
  return false;
}

// The double remainder rounds down for times before 2000 too: for −1 it is 86399, so the day
// starts at −86400. A plain remainder would give 0, the start of the following day.
int32_t StartOfDay(int32_t date) { return date - ((date % 86400) + 86400) % 86400; }

}  // namespace

double tTidePredictor::RawHeightAt(const tTideHarmonicsRecord& harmonics, int32_t time) const {
  const tHarmonicTerms terms(*this, harmonics.AsSet());
  // The datum and the sum are both in feet; HeightAt does the conversion.
  return terms.Datum() + terms.Sum(MinuteOf(time, time));
}

double tTidePredictor::HeightAt(const tTideHarmonicsRecord& harmonics, int32_t time) const {
  return RawHeightAt(harmonics, time) * kMetresPerFoot;
}

std::vector<double> tTidePredictor::HeightSeries(const tTideHarmonicsRecord& harmonics, int32_t start,
                                                 int32_t end) const {
  // Whole minutes only, and end is not included: a day of 86399 seconds gives 1439 heights, for
  // minutes 0 to 1438. An end before start gives a negative length, which the next line turns into
  // an empty series.
  const int64_t length = (int64_t{end} - start) / 60;
  std::vector<double> series(size_t(std::max<int64_t>(length, 0)), 0.0);
  if (series.empty()) return series;
  tHarmonicTerms terms(*this, harmonics.AsSet());
  terms.StartAdvance(MinuteOf(start, start));
  for (size_t m = 0; m < series.size(); ++m) {
    // The terms already stand at the first minute after StartAdvance, so the advance is skipped
    // once. Without that the whole series would lie a minute late.
    if (m > 0) terms.Advance();
    series[m] = terms.Datum() + terms.AdvanceSum();
  }
  return series;
}

tTideEvent tTidePredictor::FindNextExtreme(const tTideHarmonicsRecord& harmonics, int32_t time) const {
  const tTideSum sum(*this, harmonics);
  tBudget budget;
  const int32_t t0 = MinuteOf(time, time);
  // The direction at the start decides what is sought: a high when rising, a low otherwise. Level
  // water counts as falling.
  const bool rising = sum.H(t0 + 1) > sum.H(t0);
  int32_t u = 0;
  for (int32_t k = 0;; ++k) {
    if (!budget.Take()) return {};
    // Hour stage. For an extreme 130 minutes ahead the tests at 60 and 120 fail and the one at 180
    // succeeds, leaving u = 120, the last hour before the turn.
    if (sum.TurnedForward(t0 + 60 * k + 60, rising)) {
      u = 60 * k;
      break;
    }
  }
  int32_t w = 0;
  for (int32_t k = 0;; ++k) {
    if (!budget.Take()) return {};
    // Quarter-hour stage. In the same example the test at 120 fails and the one at 135 succeeds,
    // so w = 120. The test at u itself cannot succeed: the hour stage has already failed there, or
    // u is 0, where the direction was taken.
    if (sum.TurnedForward(t0 + u + 15 * k, rising)) {
      w = u + 15 * k - 15;
      break;
    }
  }
  int32_t m = 0;
  if (!ForwardMinuteStage(sum, t0 + w, rising, budget, m)) return {};
  // The minute offset is added to the caller's time, so the event keeps that time's seconds past
  // the minute.
  return ExtremeEvent(sum, rising, m - 1, time + (m - 1 - t0) * 60);
}

tTideEvent tTidePredictor::FindPreviousExtreme(const tTideHarmonicsRecord& harmonics, int32_t time) const {
  const tTideSum sum(*this, harmonics);
  tBudget budget;
  const int32_t t0 = MinuteOf(time, time);
  // Directions are seen walking back in time: true means the water stood higher a minute ago, so
  // the extreme sought is a high.
  const bool backRising = sum.H(t0 - 1) > sum.H(t0);
  int32_t u = 0;
  for (int32_t k = 1;; ++k) {
    if (!budget.Take()) return {};
    // For an extreme 130 minutes back the tests at −60 and −120 fail and the one at −180 succeeds,
    // so u = −180 and the extreme lies between u and u + 60.
    if (sum.TurnedBackward(t0 - 60 * k, backRising)) {
      u = -60 * k;
      break;
    }
  }
  int32_t w = 0;
  for (int32_t k = 0;; ++k) {
    if (!budget.Take()) return {};
    if (sum.TurnedBackward(t0 + u + 60 - 15 * k, backRising)) {
      // One quarter later than the minute that passed the test, to be on the near side of the
      // extreme. In the example −135 passes with k = 1, and w = −180 + 75 − 15 = −120.
      w = u + 75 - 15 * k;
      break;
    }
  }
  if (!budget.Take()) return {};
  double later = sum.H(t0 + w);
  for (int32_t m = t0 + w - 1;; --m) {
    if (!budget.Take()) return {};
    const double h = sum.H(m);
    // The first minute that no longer climbs (or drops) lies one beyond the extreme, hence m + 1
    // in the event. The walk from −120 stops at −131 and reports −130.
    if (backRising ? h <= later : h >= later)
      return ExtremeEvent(sum, backRising, m + 1, time + (m + 1 - t0) * 60);
    later = h;
  }
}

tTideEventList tTidePredictor::FindExtremes(const tTideHarmonicsRecord& harmonics, int32_t start,
                                            int32_t end) const {
  tTideEventList list;
  const tTideSum sum(*this, harmonics);
  // Widened by a minute at both ends, so that a turn on the first or last minute has neighbours to
  // be compared with.
  const int32_t t1 = start - 60, t2 = end + 60;
  const int32_t d = MinuteOf(t1, t1);
  // Both minutes are taken with t1 as second argument, so d and e count on one scale and event
  // times can be built as t1 plus the minutes past d.
  const int32_t e = MinuteOf(t2, t1);
  if (d >= e) return list;
  bool rising = sum.H(d + 1) > sum.H(d);
  int32_t n = 0;
  // One pass finds one extreme and gets a fresh budget, so a long span does not use up the steps
  // of its later extremes. When a pass fails, the extremes found so far are still returned.
  for (int32_t pass = 0; pass < kTideSearchBudget; ++pass) {
    tBudget budget;
    int32_t u = 0;
    // Cancels the 60 that the test below adds, so the first test of a pass falls at d + n as the
    // previous pass left it.
    n -= 60;
    for (;;) {
      // The test looks 60 minutes past n, so the search goes on until n itself is past e. A turn
      // shortly before e is still noticed by an hourly test beyond it.
      if (d + n > e) return list;
      if (!budget.Take()) return list;
      const bool turned = sum.TurnedForward(d + n + 60, rising);
      if (turned) u = n;
      n += 60;
      if (turned) break;
    }
    int32_t w = 0;
    for (int32_t v = u;; v += 15) {
      if (!budget.Take()) return list;
      // Tests the end of each quarter and keeps its start, so the minute stage begins before the
      // turn.
      if (sum.TurnedForward(d + v + 15, rising)) {
        w = v;
        break;
      }
    }
    int32_t m = 0;
    if (!ForwardMinuteStage(sum, d + w, rising, budget, m)) return list;
    // Extremes at or past e are dropped. The direction then stays as it was, which does no harm
    // because the end test below leaves the loop in that case.
    if (m - 1 < e) {
      list.push_back(ExtremeEvent(sum, rising, m - 1, t1 + (m - 1 - d) * 60));
      rising = !rising;
    }
    // Restarts clear of the turn just found, where the water is almost level. With the extreme at
    // d + 199, m is d + 200 and n becomes 216, so the next pass tests d + 216 first.
    n = (m - d) + 1 + 15;
    if (d + n - 15 >= e) break;
  }
  return list;
}

tTideEventList tTidePredictor::ExtremesAround(const tTideHarmonicsRecord& harmonics, int32_t start,
                                              int32_t end) const {
  // The middle search alone may find nothing, as it does for most single moments; the outer two
  // supply the pair that interpolation needs.
  tTideEventList middle = FindExtremes(harmonics, start, end);
  tTideEventList list;
  list.reserve(middle.size() + 3);
  // A search that ran out of steps found nothing: its kind-0 event would
  // read as a low water at the turn of 2000.
  const auto keep = [&list](const tTideEvent& event) {
    if (event.kind != kTideNothing) list.push_back(event);
  };
  keep(FindPreviousExtreme(harmonics, start));
  for (const tTideEvent& event : middle) keep(event);
  keep(FindNextExtreme(harmonics, end));
  return list;
}

tTideEventList tTidePredictor::SubordinateEventsAround(const tTideStationRecord& station,
                                                       const tTideHarmonicsRecord& harmonics, int32_t start,
                                                       int32_t end) const {
  // The larger of the two shifts widens the window, so that after correction there is still an
  // event on either side. With highs 40 minutes later and lows 70 minutes earlier d is 4200
  // seconds: an event before start − 4200 cannot move past start.
  const int32_t d = std::max(std::abs(station.HighWaterSeconds()), std::abs(station.LowWaterSeconds()));
  tTideEventList list = ExtremesAround(harmonics, start - d, end + d);
  if (station.isReference) return list;
  for (tTideEvent& event : list) {
    if (event.kind == kTideHighWater) {
      // The factor applies to the height in metres, datum included, and the offset is added after
      // it: 3.0 × 0.9 + 0.2 = 2.9.
      event.height = event.height * station.highWaterFactor + station.highWaterOffset;
      event.time += station.HighWaterSeconds();
    } else {
      event.kind = kTideLowWater;
      event.height = event.height * station.lowWaterFactor + station.lowWaterOffset;
      event.time += station.LowWaterSeconds();
    }
  }
  return list;
}

tTideEvent InterpolateTideEvent(const tTideEventList& list, int32_t time) {
  if (list.size() < 2) return {};
  const size_t i = ScanFor(list, time);
  const tTideEvent& previous = list[i - 1];
  const tTideEvent& next = list[i];
  return {previous.kind == kTideHighWater ? kTideFalling : kTideRising,
          static_cast<float>(HalfCosine(previous, next, time)), time};
}

tTideEventList SelectEventsInWindow(const tTideEventList& list, int32_t start, int32_t end) {
  tTideEventList selected;
  size_t i = 0;
  while (i < list.size() && list[i].time < start) ++i;
  // The difference is taken in 64 bits. An end before start makes the limit negative and the loop
  // does not run; a window shorter than a minute selects nothing.
  const int64_t most = std::min<int64_t>(int64_t(list.size() - i), (int64_t{end} - start) / 60);
  // Events at or past end are passed over rather than ending the loop, since corrected highs and
  // lows may be out of time order.
  for (int64_t taken = 0; taken < most; ++taken, ++i)
    if (list[i].time < end) selected.push_back(list[i]);
  return selected;
}

tTideEvent tTidePredictor::TideStateAt(const tTideHarmonicsRecord& harmonics, int32_t time) const {
  // Compares with the height a minute later; equal heights read as falling.
  const double h0 = HeightAt(harmonics, time), h1 = HeightAt(harmonics, time + 60);
  return {h1 > h0 ? kTideRising : kTideFalling, static_cast<float>(h0), time};
}

bool tTidePredictor::ReferenceTideAt(const tTideHarmonicsRecord& harmonics, int32_t time, tTideEvent& state,
                                     tTideEvent& high, tTideEvent& low) const {
  state = TideStateAt(harmonics, time);
  // The state is set before the searches, so it is filled in even when this returns false.
  return HighAndLow(FindPreviousExtreme(harmonics, time), FindNextExtreme(harmonics, time), high, low);
}

bool tTidePredictor::ComputeTideHeightAtTime(const tTideStationRecord& station,
                                             const tTideHarmonicsRecord& harmonics, int32_t time,
                                             tTideEvent& state, tTideEvent& high, tTideEvent& low) const {
  if (station.isReference) return ReferenceTideAt(harmonics, time, state, high, low);
  const tTideEventList list = SubordinateEventsAround(station, harmonics, time, time);
  if (list.size() < 2) return false;
  // The same scan as in InterpolateTideEvent, so the high and low returned are the two events the
  // state was drawn between.
  const size_t i = ScanFor(list, time);
  state = InterpolateTideEvent(list, time);
  return HighAndLow(list[i - 1], list[i], high, low);
}

tTideEventList tTidePredictor::StationExtremes(const tTideStationRecord& station,
                                               const tTideHarmonicsRecord& harmonics, int32_t start,
                                               int32_t end) const {
  // The reference list may reach up to a minute outside the window, as FindExtremes widens it; the
  // subordinate list is cut to start and end.
  if (station.isReference) return FindExtremes(harmonics, start, end);
  return SelectEventsInWindow(SubordinateEventsAround(station, harmonics, start, end), start, end);
}

tTideEvent tTidePredictor::PreviousStationExtreme(const tTideStationRecord& station,
                                                  const tTideHarmonicsRecord& harmonics, int32_t time) const {
  if (station.isReference) return FindPreviousExtreme(harmonics, time);
  const tTideEventList list = SubordinateEventsAround(station, harmonics, time, time);
  if (list.size() < 2) return list.empty() ? tTideEvent{} : list[0];
  // The event before the scan's index. One exactly at the time is the next event, not the previous
  // one.
  return list[ScanFor(list, time) - 1];
}

tTideEvent tTidePredictor::NextStationExtreme(const tTideStationRecord& station,
                                              const tTideHarmonicsRecord& harmonics, int32_t time) const {
  if (station.isReference) return FindNextExtreme(harmonics, time);
  const tTideEventList list = SubordinateEventsAround(station, harmonics, time, time);
  if (list.size() < 2) return list.empty() ? tTideEvent{} : list[0];
  return list[ScanFor(list, time)];
}

bool tTidePredictor::StationTideStateAt(const tTideStationRecord& station,
                                        const tTideHarmonicsRecord& harmonics, int32_t time,
                                        tTideEvent& state) const {
  if (station.isReference) {
    state = TideStateAt(harmonics, time);
    return true;
  }
  const tTideEventList list = SubordinateEventsAround(station, harmonics, time, time);
  if (list.size() < 2) return false;
  state = InterpolateTideEvent(list, time);
  return true;
}

std::vector<int32_t> CurvePointMinutes(int32_t points) {
  std::vector<int32_t> minutes;
  if (points < 1) return minutes;
  // More points than minutes would step by none.
  points = std::min(points, kTideDayMaxPoints);
  const double x = 1440.0 / points;
  const auto low = static_cast<int32_t>(std::trunc(x));
  const auto high = static_cast<int32_t>(std::ceil(x));
  const bool whole = low == high;
  // How often a long step is due. For 200 points x is 7.2, so r = 5 and the steps run 8, 7, 7, 7,
  // 7, which is 36 minutes for five points. When x is whole, r is not used for the step.
  const int32_t r = whole ? 1 : static_cast<int32_t>(std::trunc(1 / (x - low) + 0.5));
  int32_t a = 0;
  for (int32_t i = 0; i < points; ++i) {
    minutes.push_back(a);
    a += whole ? low : (i % r == 0 ? high : low);
  }
  return minutes;
}

tTideDay tTidePredictor::BuildReferenceDay(const tTideHarmonicsRecord& harmonics, int32_t date,
                                           int32_t offset, int32_t points) const {
  tTideDay day;
  const int32_t dayStart = StartOfDay(date), dayEnd = dayStart + 86399;
  // With an offset of 3600 the displayed midnight is predicted for 23:00 of the day before.
  const int32_t pStart = dayStart - offset, pEnd = dayEnd - offset;
  day.events = FindExtremes(harmonics, pStart, pEnd);
  for (tTideEvent& event : day.events) event.time += offset;
  const std::vector<double> series = HeightSeries(harmonics, pStart, pEnd);
  for (const int32_t a : CurvePointMinutes(points)) {
    const int32_t shown = dayStart + 60 * a;
    // The series ends a minute short of the day: with 1440 points the last one has a = 1439 while
    // the series holds indices 0 to 1438.
    if (size_t(a) < series.size()) {
      // Both the series and the displayed day start at the same moment, so the minute of the day
      // is the index.
      day.curve.push_back({kTideCurvePoint, static_cast<float>(series[size_t(a)] * kMetresPerFoot), shown});
    } else {
      // Past the series: evaluated on its own, on prediction time as the
      // series is (the displayed time would put the day's last points an
      // hour off under daylight saving).
      tTideEvent point = TideStateAt(harmonics, shown - offset);
      point.time = shown;
      day.curve.push_back(point);
    }
  }
  return day;
}

tTideDay tTidePredictor::BuildStationDay(const tTideStationRecord& station,
                                         const tTideHarmonicsRecord& harmonics, int32_t date, int32_t offset,
                                         int32_t points) const {
  if (station.isReference) return BuildReferenceDay(harmonics, date, offset, points);
  const int32_t dayStart = StartOfDay(date), dayEnd = dayStart + 86399;
  const int32_t pStart = dayStart - offset, pEnd = dayEnd - offset;
  // The events around the day on prediction time; the list itself stays
  // on prediction time, the day's events are shifted copies.
  const tTideEventList list = SubordinateEventsAround(station, harmonics, pStart, pEnd);
  // Gets both the displayed day start and the prediction window, along with the selection and
  // interpolation used elsewhere here, so the day agrees with the single-time answers.
  return station_day::SubordinateDay<tTideDay>(list, dayStart, pStart, pEnd, offset, points,
                                               SelectEventsInWindow, InterpolateTideEvent);
}

void tTidePredictor::FillTideInformation(const tTideStationRecord& station,
                                         const tTideHarmonicsRecord& harmonics, const tString& name,
                                         int32_t date, int32_t offset, int32_t points,
                                         tTideInformation& information) const {
  const tTideDay day = BuildStationDay(station, harmonics, date, offset, points);
  station_day::FillDayInformation(
      name, day, information,
      [](const tTideEvent& e) {
        return tTidePoint{e.kind, e.height, e.time};
      },
      [](const tTideEvent& p) {
        // The kind is set afresh because points computed past the series carry rising or falling
        // instead of the curve kind.
        return tTidePoint{kTideCurvePoint, p.height, p.time};
      });
}
