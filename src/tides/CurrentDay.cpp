// Subordinate current stations, the current at a time for either kind of
// station (the chart's current arrows) and the day of events and curve
// (the current page, through the data search).

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/Maths.h"
#include "kernel/String.h"
#include "search/DataSearchMessages.h"
#include "tides/CurrentEngine.h"
#include "tides/StationDay.h"
#include "tides/TideEngine.h"

namespace {

// The second remainder makes dates before 1970 round down too: -1 gives -1 - 86399 = -86400, where
// a single remainder would give 0.
int32_t StartOfCurrentDay(int32_t date) { return date - ((date % 86400) + 86400) % 86400; }

}  // namespace

tCurrentEventList tCurrentPredictor::SubordinateCurrentEventsAround(const tCurrentStationRecord& station,
                                                                    const tCurrentHarmonicsRecord& harmonics,
                                                                    int32_t start, int32_t end) const {
  // Each kind of event has its own time shift, so the reference station is searched wider by the
  // largest shift either way. With a shift of -5400 s, a reference event 5400 s after end still
  // lands on end and must be found. The result can therefore hold events outside start to end, and
  // callers select from it.
  const int32_t d = std::max({std::abs(station.FloodBeginsSeconds()), std::abs(station.MaxFloodSeconds()),
                              std::abs(station.EbbBeginsSeconds()), std::abs(station.MaxEbbSeconds())});
  tCurrentEventList list = CurrentEventsAround(harmonics, start - d, end + d);
  if (station.isReference) return list;
  for (tCurrentEvent& e : list) {
    // Maxima get the station's own direction and a scaled speed: 2.0 with a factor of 0.5 becomes
    // 1.0. The beginnings of flood and ebb are slack water, so only their time carries over.
    switch (e.kind) {
      case kCurrentMaxEbb:
        e = {kCurrentMaxEbb, e.speed * station.ebbSpeedFactor, float(station.ebbDirection),
             e.time + station.MaxEbbSeconds()};
        break;
      case kCurrentMaxFlood:
        e = {kCurrentMaxFlood, e.speed * station.floodSpeedFactor, float(station.floodDirection),
             e.time + station.MaxFloodSeconds()};
        break;
      case kCurrentFloodBegins: e = {kCurrentFloodBegins, 0, 0, e.time + station.FloodBeginsSeconds()}; break;
      default: e = {kCurrentEbbBegins, 0, 0, e.time + station.EbbBeginsSeconds()}; break;
    }
  }
  return list;
}

tCurrentEvent InterpolateCurrentEvent(const tCurrentEventList& list, int32_t time) {
  // Interpolation needs an event on each side; with fewer than two the answer is a default event.
  if (list.size() < 2) return {};
  size_t i = 1;
  while (i < list.size() - 1 && list[i].time < time) ++i;
  // The search stops at the first event not before time, or at the last event, so f and g exist
  // even when time lies outside the list.
  const tCurrentEvent& f = list[i - 1];
  const tCurrentEvent& g = list[i];
  double x = g.speed;
  // Two events at one time: the later one's speed, not 0 / 0.
  if (g.time != f.time) {
    // The differences are taken in 64 bits, so that times far apart can't overflow.
    const double fraction = double(int64_t{time} - f.time) / double(int64_t{g.time} - f.time);
    // Half a sine wave joins the two speeds, level at both events. From slack at 0 to a maximum of
    // 3.0, a third of the way gives sin(-30°) = -0.5, hence 3.0 * 0.5 * 0.5 = 0.75.
    x = f.speed + (double{g.speed} - f.speed) * (std::sin(kPi * fraction - kHalfPi) + 1) * 0.5;
  }
  // The earlier event decides the phase: from flood beginning through maximum flood to ebb
  // beginning it is flood, with speed positive; otherwise ebb, with speed negative. The direction
  // comes from whichever of the two is the maximum, since slack events carry 0.
  switch (f.kind) {
    case kCurrentMaxEbb: return {kCurrentEbb, static_cast<float>(-std::fabs(x)), f.direction, time};
    case kCurrentMaxFlood: return {kCurrentFlood, static_cast<float>(std::fabs(x)), f.direction, time};
    case kCurrentFloodBegins: return {kCurrentFlood, static_cast<float>(std::fabs(x)), g.direction, time};
    default: return {kCurrentEbb, static_cast<float>(-std::fabs(x)), g.direction, time};
  }
}

tCurrentEventList SelectCurrentEventsInWindow(const tCurrentEventList& list, int32_t start, int32_t end) {
  tCurrentEventList selected;
  size_t i = 0;
  while (i < list.size() && list[i].time < start) ++i;
  // No more events are looked at than the window has whole minutes, 1440 for a day. A window under
  // a minute, or one that ends before it starts, gives an empty list. An event at start is taken,
  // one at end is not.
  const int64_t most = std::min<int64_t>(int64_t(list.size() - i), (int64_t{end} - start) / 60);
  for (int64_t taken = 0; taken < most; ++taken, ++i)
    if (list[i].time < end) selected.push_back(list[i]);
  return selected;
}

tCurrentEvent tCurrentPredictor::StationCurrentAt(const tCurrentStationRecord& station,
                                                  const tCurrentHarmonicsRecord& harmonics,
                                                  int32_t time) const {
  if (station.isReference) return ReferenceCurrentAt(harmonics, time);
  const tCurrentEventList list = SubordinateCurrentEventsAround(station, harmonics, time, time);
  // A list that ends before time has no event to interpolate towards, so a default event is
  // returned.
  if (list.size() < 2 || list.back().time < time) return {};
  return InterpolateCurrentEvent(list, time);
}

bool tCurrentPredictor::ComputeCurrentAtTime(const tCurrentStationRecord& station,
                                             const tCurrentHarmonicsRecord& harmonics, int32_t time,
                                             tCurrentEvent& out) const {
  out = StationCurrentAt(station, harmonics, time);
  return true;
}

tCurrentDay tCurrentPredictor::BuildReferenceCurrentDay(const tCurrentHarmonicsRecord& harmonics,
                                                        int32_t date, int32_t offset, int32_t points) const {
  tCurrentDay day;
  const int32_t dayStart = StartOfCurrentDay(date), dayEnd = dayStart + 86400;
  // Adding offset turns prediction time into the day's time, so the window moves back by it: with
  // 3600, a day from 86400 to 172800 is computed from 82800 to 169200.
  const int32_t pStart = dayStart - offset, pEnd = dayEnd - offset;
  const tCurrentSampleArray series = CurrentSeries(harmonics, pStart, pEnd);
  const tCurrentEventList events = ScanCurrentEvents(harmonics, series);
  tCurrentSampleArray samples = SelectCurrentSamples(series, pStart, pEnd);
  SignCurrentSamples(harmonics, events, samples);
  day.events = SelectCurrentEventsInWindow(events, pStart, pEnd);
  // The shift comes after the selection, whose window is on prediction time. The curve below is
  // not shifted.
  for (tCurrentEvent& event : day.events) event.time += offset;
  // The tide day's sampling: a whole step is taken every time, and more
  // points than minutes give one a minute.
  for (const int32_t a : CurvePointMinutes(points)) {
    if (size_t(a) < samples.size()) {
      const tCurrentEvent& s = samples[size_t(a)];
      // The index is a minute of the day, matching the 60 * a used past the end of the series.
      // Curve points have a fixed kind and direction 0; the sign of the speed tells flood from
      // ebb.
      day.curve.push_back({kCurrentFlood, s.speed, 0, s.time});
    } else {
      // Past the series: on prediction time, as the series is, so that the
      // day's last points keep to it under daylight saving.
      day.curve.push_back(ReferenceCurrentAt(harmonics, dayStart + 60 * a - offset));
    }
  }
  return day;
}

tCurrentDay tCurrentPredictor::BuildCurrentDay(const tCurrentStationRecord& station,
                                               const tCurrentHarmonicsRecord& harmonics, int32_t date,
                                               int32_t offset, int32_t points) const {
  // A reference station has harmonics of its own and gets one day sampled from the series. A
  // subordinate station has only shifted events, so its curve is interpolated between them, over a
  // span of two days.
  if (station.isReference) return BuildReferenceCurrentDay(harmonics, date, offset, points);
  const int32_t dayStart = StartOfCurrentDay(date), spanEnd = dayStart + 2 * 86400;
  const int32_t pStart = dayStart - offset, pEnd = spanEnd - offset;
  // The events around the two days on prediction time; the list stays on
  // prediction time and the day's events are shifted copies, so the curve
  // keeps to its events under daylight saving.
  const tCurrentEventList list = SubordinateCurrentEventsAround(station, harmonics, pStart, pEnd);
  return station_day::SubordinateDay<tCurrentDay>(list, dayStart, pStart, pEnd, offset, points,
                                                  SelectCurrentEventsInWindow, InterpolateCurrentEvent);
}

void tCurrentPredictor::FillCurrentInformation(const tCurrentStationRecord& station,
                                               const tCurrentHarmonicsRecord& harmonics, const tString& name,
                                               int32_t date, int32_t offset, int32_t points,
                                               tCurrentInformation& information) const {
  const tCurrentDay day = BuildCurrentDay(station, harmonics, date, offset, points);
  station_day::FillDayInformation(
      name, day, information,
      [](const tCurrentEvent& e) {
        // Events keep their kind and direction, while the second conversion gives a fixed flood
        // kind and direction 0, the form BuildReferenceCurrentDay uses for its curve. Interpolated
        // points lose their ebb kind there, but their negative speed still shows it.
        return tCurrentPoint{e.kind, e.speed, e.direction, e.time};
      },
      [](const tCurrentEvent& p) {
        return tCurrentPoint{kCurrentFlood, p.speed, 0, p.time};
      });
}
