#pragma once
// What a tide station's day and a current station's day have alike once the
// events are known: a subordinate station's day is the events of its list
// inside the window, moved onto displayed time, with a curve interpolated in
// that list; the pages' information record takes the day's events and curve
// up to its room. The two differ in their event types only, so each passes
// its own window selection, interpolation and record conversions.

#include <cstdint>
#include <iterator>

#include "kernel/String.h"
#include "tides/TideEngine.h"

namespace station_day {

// The list is on prediction time, which is displayed time less offset;
// pStart..pEnd is the day's window on prediction time. Fewer than two events
// give an empty day: there is nothing to interpolate between.
template <class tDay, class tList, class tSelect, class tInterpolate>
tDay SubordinateDay(const tList& list, int32_t dayStart, int32_t pStart, int32_t pEnd, int32_t offset,
                    int32_t points, tSelect select, tInterpolate interpolate) {
  tDay day;
  if (list.size() < 2) return day;
  day.events = select(list, pStart, pEnd);
  for (auto& event : day.events) event.time += offset;
  for (const int32_t a : CurvePointMinutes(points)) {
    const int32_t shown = dayStart + 60 * a;
    auto point = interpolate(list, shown - offset);
    point.time = shown;
    day.curve.push_back(point);
  }
  return day;
}

// Fills the record from the day: the station's name in capitalised words,
// as many events and curve points as it holds; every curve point's kind is
// cleared first.
template <class tInformation, class tDay, class tEventRecord, class tPointRecord>
void FillDayInformation(const tString& name, const tDay& day, tInformation& information,
                        tEventRecord eventRecord, tPointRecord pointRecord) {
  for (auto& point : information.Points) point.Kind = 0;
  information.StationName = name;
  information.StationName.CapitalizeWords();
  const int32_t events = int32_t(std::size(information.Events));
  information.EventCount = day.events.size() < size_t(events) ? int32_t(day.events.size()) : events;
  for (int32_t i = 0; i < information.EventCount; ++i)
    information.Events[i] = eventRecord(day.events[size_t(i)]);
  const int32_t points = int32_t(std::size(information.Points));
  information.PointCount = day.curve.size() < size_t(points) ? int32_t(day.curve.size()) : points;
  for (int32_t i = 0; i < information.PointCount; ++i)
    information.Points[i] = pointRecord(day.curve[size_t(i)]);
}

}  // namespace station_day
