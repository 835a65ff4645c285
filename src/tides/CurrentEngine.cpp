// The current at a time and the minute series of the current engine: the
// series a day is read from, the events read off it, and the signing of
// its samples (ebb negative) by those events.

#include "tides/CurrentEngine.h"

#include <algorithm>

#include "tides/CurrentSums.h"

using current_detail::NextSoughtKind;
using current_detail::tCurrentBudget;
using current_detail::tCurrentSums;
using current_detail::tVector;

namespace {

// Two components have no sign of their own: the events around a time tell
// flood from ebb. The first event after the time decides, else the last
// before it; with none the value stays unclassified.
void ClassifyByEvents(const tCurrentEventList& events, tCurrentEvent& value) {
  // The list has to be in time order. An event at the value's own time is not later, so it counts
  // as already passed.
  const auto later =
      std::find_if(events.begin(), events.end(), [&](const tCurrentEvent& e) { return e.time > value.time; });
  int32_t kind = kCurrentNothing;
  bool ebb = false;
  if (later != events.end()) {
    kind = later->kind;
    // An event ahead tells what runs until it: before a maximum ebb or the start of flood the
    // water still ebbs. In the branch below, a slack behind the value tells what it started, so
    // the two slack kinds swap sides.
    ebb = kind == kCurrentMaxEbb || kind == kCurrentFloodBegins;
    if (kind != kCurrentMaxFlood && kind != kCurrentEbbBegins && !ebb) kind = kCurrentNothing;
  } else if (!events.empty()) {
    kind = events.back().kind;
    ebb = kind == kCurrentMaxEbb || kind == kCurrentEbbBegins;
    if (kind != kCurrentMaxFlood && kind != kCurrentFloodBegins && !ebb) kind = kCurrentNothing;
  }
  if (kind == kCurrentNothing) {
    value.kind = kCurrentNothing;
    return;
  }
  value.kind = ebb ? kCurrentEbb : kCurrentFlood;
  // The speed must come in as a magnitude; classifying the same value twice would turn the sign
  // back.
  if (ebb) value.speed = -value.speed;
}

}  // namespace

tCurrentEvent tCurrentPredictor::AxialCurrentAt(const tCurrentHarmonicsRecord& harmonics,
                                                int32_t time) const {
  const tCurrentSums sums(*this, harmonics);
  const double x = sums.R(MinuteOf(time, time));
  // A sum of exactly zero counts as flood, here and in CurrentSeries. The speed keeps its sign
  // here, while CurrentSeries stores the magnitude.
  const bool flood = x >= 0;
  return {flood ? kCurrentFlood : kCurrentEbb, static_cast<float>(x),
          static_cast<float>(flood ? harmonics.floodDirection : harmonics.ebbDirection), time};
}

tCurrentEvent tCurrentPredictor::ReferenceCurrentAt(const tCurrentHarmonicsRecord& harmonics,
                                                    int32_t time) const {
  // One axis reads flood or ebb from the sign of one sum. Two components need event searches
  // around the time, which take many more sums and can leave the kind at 0.
  return harmonics.TwoComponents() ? VectorCurrentStateAt(harmonics, time) : AxialCurrentAt(harmonics, time);
}

tCurrentEvent tCurrentPredictor::VectorCurrentAt(const tCurrentHarmonicsRecord& harmonics,
                                                 int32_t time) const {
  const tCurrentSums sums(*this, harmonics);
  const tVector v = sums.Vector(MinuteOf(time, time));
  return {kCurrentNothing, static_cast<float>(v.Speed), static_cast<float>(v.Bearing), time};
}

tCurrentEvent tCurrentPredictor::VectorCurrentStateAt(const tCurrentHarmonicsRecord& harmonics,
                                                      int32_t time) const {
  tCurrentEvent value = VectorCurrentAt(harmonics, time);
  // With start and end both at the time, the window of a two-component record is empty, so the
  // list holds at most the results of the two boundary searches.
  ClassifyByEvents(CurrentEventsAround(harmonics, time, time), value);
  return value;
}

tCurrentSampleArray tCurrentPredictor::CurrentSeries(const tCurrentHarmonicsRecord& harmonics, int32_t start,
                                                     int32_t end) const {
  // Widened first so that the difference cannot overflow. A part minute is dropped: 150 s give 2
  // samples, at start and start + 60.
  const int64_t length = (int64_t{end} - start) / 60;
  tCurrentSampleArray series;
  // Also keeps a negative length from reaching the size_t cast below.
  if (length <= 0) return series;
  series.reserve(size_t(length));
  const tCurrentSums sums(*this, harmonics);
  const int32_t t0 = MinuteOf(start, start);
  for (int32_t k = 0; k < length; ++k) {
    const int32_t time = start + 60 * k;
    if (harmonics.TwoComponents()) {
      const tVector v = sums.Vector(t0 + k);
      series.push_back({kCurrentNothing, static_cast<float>(v.Speed), static_cast<float>(v.Bearing), time});
      continue;
    }
    const double x = sums.R(t0 + k);
    if (x >= 0)
      series.push_back(
          {kCurrentFlood, static_cast<float>(x), static_cast<float>(harmonics.floodDirection), time});
    else
      series.push_back(
          {kCurrentEbb, static_cast<float>(-x), static_cast<float>(harmonics.ebbDirection), time});
  }
  return series;
}

// Walks the series once with k as the kind sought next, comparing each sample with its successor;
// the last sample serves as a neighbour and cannot be an event. The speeds must still be
// magnitudes, so this has to run before SignCurrentSamples: a negated ebb would show its maximum
// as a minimum.
tCurrentEventList tCurrentPredictor::ScanCurrentEvents(const tCurrentHarmonicsRecord& harmonics,
                                                       const tCurrentSampleArray& series) const {
  tCurrentEventList events;
  if (series.size() < 2) return events;
  const bool vector = harmonics.TwoComponents();
  const auto fromEbb = [&](float bearing) { return AngularDistance(bearing, harmonics.ebbDirection); };
  const auto fromFlood = [&](float bearing) { return AngularDistance(bearing, harmonics.floodDirection); };
  const bool floodNearer = fromFlood(series[0].direction) <= fromEbb(series[0].direction);
  int32_t k = 0;
  // The first pair sets the state. Speeds of 1.2 then 1.1 near the flood bearing mean the flood is
  // dying, so the start of ebb is sought; 1.1 then 1.2 would seek the maximum flood.
  if (series[1].speed - series[0].speed <= 0)
    k = floodNearer ? kCurrentEbbBegins : kCurrentFloodBegins;
  else
    k = floodNearer ? kCurrentMaxFlood : kCurrentMaxEbb;
  const auto add = [&events](int32_t kind, const tCurrentEvent& s) {
    events.push_back({kind, s.speed, s.direction, s.time});
  };
  for (size_t i = 0; i + 1 < series.size(); ++i) {
    const tCurrentEvent& s = series[i];
    const tCurrentEvent& next = series[i + 1];
    const float change = next.speed - s.speed;
    if (k == kCurrentMaxFlood || k == kCurrentMaxEbb) {
      // The maximum is the first sample that its successor does not exceed: of 1.8, 2.0, 2.0 it is
      // the first 2.0.
      if (change > 0) continue;
      // Two maxima of one kind in a row (a slack that was no slack between
      // them) make one: the stronger.
      if (vector && !events.empty() && events.back().kind == k) {
        if (events.back().speed < s.speed) events.back() = {k, s.speed, s.direction, s.time};
      } else {
        add(k, s);
      }
      k = k == kCurrentMaxFlood ? kCurrentEbbBegins : kCurrentFloodBegins;
      continue;
    }
    const bool ebbBegins = k == kCurrentEbbBegins;
    if (!vector) {
      const int32_t from = ebbBegins ? kCurrentFlood : kCurrentEbb;
      const int32_t to = ebbBegins ? kCurrentEbb : kCurrentFlood;
      // A one-axis slack is the last sample of the old kind, and it keeps that sample's small
      // speed, where the axial search reports 0.
      if (s.kind == from && next.kind == to) {
        add(k, s);
        k = ebbBegins ? kCurrentMaxEbb : kCurrentMaxFlood;
      }
      continue;
    }
    if (change <= 0) continue;
    // The turn is measured from the bearing of the last maximum, or from the record's own
    // direction while no event has been found.
    const double away = events.empty() ? (ebbBegins ? fromFlood(s.direction) : fromEbb(s.direction))
                                       : AngularDistance(s.direction, events.back().direction);
    // With the last maximum at bearing 90, a minimum of 0.8 at bearing 95 has turned 5 degrees and
    // is no slack; at bearing 170, or at a speed of 0.4, it is one.
    if (away >= 10 || s.speed <= 0.5) {
      add(k, s);
      k = ebbBegins ? kCurrentMaxEbb : kCurrentMaxFlood;
    } else {
      k = ebbBegins ? kCurrentMaxFlood : kCurrentMaxEbb;
    }
  }
  return events;
}

void tCurrentPredictor::SignCurrentSamples(const tCurrentHarmonicsRecord& harmonics,
                                           const tCurrentEventList& events,
                                           tCurrentSampleArray& samples) const {
  for (tCurrentEvent& sample : samples) {
    if (!harmonics.TwoComponents()) {
      // One-axis samples already carry their kind from the series, so the events are not consulted
      // and just the sign is missing.
      if (sample.kind == kCurrentEbb || sample.kind == kCurrentMaxEbb) sample.speed = -sample.speed;
      continue;
    }
    ClassifyByEvents(events, sample);
  }
}

tCurrentSampleArray SelectCurrentSamples(const tCurrentSampleArray& series, int32_t start, int32_t end) {
  size_t i = 0;
  while (i < series.size() && series[i].time < start) ++i;
  // The end is applied as a count of minutes, not compared with the sample times, so the series
  // must hold one sample a minute. An hour gives at most 60; an end before start gives none rather
  // than a negative count.
  const int64_t most =
      std::min<int64_t>(int64_t(series.size() - i), std::max<int64_t>((int64_t{end} - start) / 60, 0));
  return tCurrentSampleArray(series.begin() + int64_t(i), series.begin() + int64_t(i) + most);
}
