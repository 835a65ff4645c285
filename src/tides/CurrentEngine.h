#pragma once
// Tidal currents of the DA5 chart libraries' current stations by the
// harmonic method: the current at a time, the searches for maximum flood,
// maximum ebb and the two slacks, the minute series a day is read from, a
// subordinate station's corrected events with the half-sine between them,
// and the day of events and curve that the current page shows.
//
// A one-axis record gives one signed value (flood positive, ebb negative); a
// two-component record gives two sums that make a speed and a bearing.
// Speeds are in the chart's speed unit (knots); the engine converts none.
// Times are seconds since 2000-01-01 00:00 and, below the day build,
// prediction times (displayed time less the daylight-saving offset).
//
// The searches live in CurrentSearch.cpp, a subordinate station's day in
// CurrentDay.cpp.
//
// Built on the caller's stack for one request; no state is shared, so the
// data search and the chart drawing tasks predict at once without a lock.

#include <cstdint>
#include <optional>
#include <vector>

#include "tides/HarmonicPredictor.h"

class tString;
struct tCurrentInformation;

// The tests one single-event search, or one pass of a window search, may make.
inline constexpr int32_t kCurrentSearchBudget = 2000;
// The constituent pairs of each component of a harmonic record.
inline constexpr int32_t kCurrentConstituents = 37;

// A current station as the engine reads it (the library's 19-byte record).
struct tCurrentStationRecord {
  int32_t stationId = 0;
  bool isReference = false;
  int32_t floodBeginsHours = 0;
  int32_t floodBeginsMinutes = 0;
  int32_t maxFloodHours = 0;
  int32_t maxFloodMinutes = 0;
  int32_t ebbBeginsHours = 0;
  int32_t ebbBeginsMinutes = 0;
  int32_t maxEbbHours = 0;
  int32_t maxEbbMinutes = 0;
  float floodSpeedFactor = 0;
  float ebbSpeedFactor = 0;
  int32_t floodDirection = 0;
  int32_t ebbDirection = 0;
  int32_t reserved = 0;

  // Hours and minutes are added as they are, each with its own sign.
  int32_t FloodBeginsSeconds() const { return (floodBeginsHours * 60 + floodBeginsMinutes) * 60; }
  int32_t MaxFloodSeconds() const { return (maxFloodHours * 60 + maxFloodMinutes) * 60; }
  int32_t EbbBeginsSeconds() const { return (ebbBeginsHours * 60 + ebbBeginsMinutes) * 60; }
  int32_t MaxEbbSeconds() const { return (maxEbbHours * 60 + maxEbbMinutes) * 60; }
};

// A current harmonic record: one component (axis mode 0) or two.
struct tCurrentHarmonicsRecord {
  int32_t reserved = 0;
  float datum = 0;
  bool signedRoot = false;  // one axis: the sum is reported as its signed root
  int32_t axisMode = 0;     // 0 one axis; 2 turned by the flood direction; else as given
  int32_t floodDirection = 0;
  int32_t ebbDirection = 0;
  int32_t axis1Count = 0;
  std::vector<float> axis1Amplitudes, axis1Phases;
  float axis2Datum = 0;
  int32_t axis2Count = 0;
  std::vector<float> axis2Amplitudes, axis2Phases;

  bool TwoComponents() const { return axisMode != 0; }
  tHarmonicSet Axis1() const { return {datum, axis1Count, axis1Amplitudes.data(), axis1Phases.data()}; }
  tHarmonicSet Axis2() const { return {axis2Datum, axis2Count, axis2Amplitudes.data(), axis2Phases.data()}; }
};

enum : int32_t {
  kCurrentNothing = 0,  // no value, or a two-component value not classified
  kCurrentEbb = 1,
  kCurrentFlood = 2,
  kCurrentMaxFlood = 4,
  kCurrentMaxEbb = 5,
  kCurrentFloodBegins = 6,  // slack, ebb turning to flood
  kCurrentEbbBegins = 7,    // slack, flood turning to ebb
};

struct tCurrentEvent {
  int32_t kind = kCurrentNothing;
  float speed = 0;
  float direction = 0;  // degrees true
  int32_t time = 0;
};

using tCurrentEventList = std::vector<tCurrentEvent>;
// A minute series or a set of curve samples.
using tCurrentSampleArray = std::vector<tCurrentEvent>;

struct tCurrentDay {
  tCurrentEventList events;
  tCurrentEventList curve;
};

// The angular distance of two bearings, 0 to 180 degrees.
double AngularDistance(double a, double b);

class tCurrentPredictor : public tHarmonicPredictor {
public:
  // The one-axis value at a time (kind 2 or 1, signed speed, the record's
  // flood or ebb direction); the current at a time for either kind of record.
  tCurrentEvent AxialCurrentAt(const tCurrentHarmonicsRecord& harmonics, int32_t time) const;
  tCurrentEvent ReferenceCurrentAt(const tCurrentHarmonicsRecord& harmonics, int32_t time) const;

  // The first event after a time, or the last before it; none when the
  // search spent its steps.
  std::optional<tCurrentEvent> FindNextAxialEvent(const tCurrentHarmonicsRecord& harmonics,
                                                  int32_t time) const;
  std::optional<tCurrentEvent> FindPreviousAxialEvent(const tCurrentHarmonicsRecord& harmonics,
                                                      int32_t time) const;
  std::optional<tCurrentEvent> FindNextCurrentEvent(const tCurrentHarmonicsRecord& harmonics,
                                                    int32_t time) const;
  std::optional<tCurrentEvent> FindPreviousCurrentEvent(const tCurrentHarmonicsRecord& harmonics,
                                                        int32_t time) const;
  // The events between start − 60 s and end + 60 s (one axis) or between
  // start and end (two components), in time order.
  tCurrentEventList FindAxialEvents(const tCurrentHarmonicsRecord& harmonics, int32_t start,
                                    int32_t end) const;
  tCurrentEventList FindCurrentEvents(const tCurrentHarmonicsRecord& harmonics, int32_t start,
                                      int32_t end) const;
  // The event before start, those between, the one after end; an event a
  // search could not find is left out.
  tCurrentEventList CurrentEventsAround(const tCurrentHarmonicsRecord& harmonics, int32_t start,
                                        int32_t end) const;

  // One sample a minute from start, (end − start) / 60 of them; one-axis
  // speeds are magnitudes with kind 2 or 1, two-component ones kind 0.
  tCurrentSampleArray CurrentSeries(const tCurrentHarmonicsRecord& harmonics, int32_t start,
                                    int32_t end) const;
  // The events of a series, read off it without further sums.
  tCurrentEventList ScanCurrentEvents(const tCurrentHarmonicsRecord& harmonics,
                                      const tCurrentSampleArray& series) const;
  // Gives each sample its kind and sign (ebb negative) from the events.
  void SignCurrentSamples(const tCurrentHarmonicsRecord& harmonics, const tCurrentEventList& events,
                          tCurrentSampleArray& samples) const;

  // Two components: the speed and bearing at a time (kind 0), and the same
  // classified by the events around it (kind 2, or 1 with the speed
  // negated; 0 when no event tells).
  tCurrentEvent VectorCurrentAt(const tCurrentHarmonicsRecord& harmonics, int32_t time) const;
  tCurrentEvent VectorCurrentStateAt(const tCurrentHarmonicsRecord& harmonics, int32_t time) const;
  std::optional<tCurrentEvent> FindNextVectorEvent(const tCurrentHarmonicsRecord& harmonics,
                                                   int32_t time) const;
  std::optional<tCurrentEvent> FindPreviousVectorEvent(const tCurrentHarmonicsRecord& harmonics,
                                                       int32_t time) const;
  tCurrentEventList FindVectorEvents(const tCurrentHarmonicsRecord& harmonics, int32_t start,
                                     int32_t end) const;

  // A reference station's events around the span unchanged; a subordinate
  // station's as copies moved by its time differences, its maxima scaled
  // and turned to its directions (in the harmonic record's order).
  tCurrentEventList SubordinateCurrentEventsAround(const tCurrentStationRecord& station,
                                                   const tCurrentHarmonicsRecord& harmonics, int32_t start,
                                                   int32_t end) const;
  // The current at a prediction time for either kind of station; kind 0
  // when there is no value.
  tCurrentEvent StationCurrentAt(const tCurrentStationRecord& station,
                                 const tCurrentHarmonicsRecord& harmonics, int32_t time) const;
  bool ComputeCurrentAtTime(const tCurrentStationRecord& station, const tCurrentHarmonicsRecord& harmonics,
                            int32_t time, tCurrentEvent& out) const;

  // The day of a displayed date (any time of it) under a daylight-saving
  // offset, with points curve points.
  tCurrentDay BuildReferenceCurrentDay(const tCurrentHarmonicsRecord& harmonics, int32_t date, int32_t offset,
                                       int32_t points) const;
  tCurrentDay BuildCurrentDay(const tCurrentStationRecord& station, const tCurrentHarmonicsRecord& harmonics,
                              int32_t date, int32_t offset, int32_t points) const;
  // Fills the current information of the day (at most 11 events and 800
  // points), the name with each word capitalised.
  void FillCurrentInformation(const tCurrentStationRecord& station, const tCurrentHarmonicsRecord& harmonics,
                              const tString& name, int32_t date, int32_t offset, int32_t points,
                              tCurrentInformation& information) const;
};

// The samples from start on, at most (end − start) / 60 of them, copied.
tCurrentSampleArray SelectCurrentSamples(const tCurrentSampleArray& series, int32_t start, int32_t end);
// The half-sine between the events around a time, for a list of at least
// two events: kind 2 or 1, the speed signed (ebb negative).
tCurrentEvent InterpolateCurrentEvent(const tCurrentEventList& list, int32_t time);
// The events in [start, end), at most (end − start) / 60 candidates.
tCurrentEventList SelectCurrentEventsInWindow(const tCurrentEventList& list, int32_t start, int32_t end);
