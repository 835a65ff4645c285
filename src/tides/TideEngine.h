#pragma once
// Tide heights of the DA5 chart libraries' tide stations by the harmonic
// method: heights, the searches for high and low water, a subordinate
// station's corrected highs and lows with the half-cosine between them, the
// state at a time (the chart symbols) and the day of highs, lows and curve
// (the tide page, through the data search).
//
// Times are seconds since 2000-01-01 00:00. The operations below the day
// build take and give prediction times (displayed time less the
// daylight-saving offset); the day build takes a displayed date and hands
// back displayed times. Harmonic heights are in feet; every height that
// leaves the engine is in metres.
//
// Built on the caller's stack for one request; no state is shared.

#include <cstdint>
#include <vector>

#include "kernel/UnitFactors.h"
#include "tides/HarmonicPredictor.h"

class tString;
struct tTideInformation;

// The steps one extreme search may take.
inline constexpr int32_t kTideSearchBudget = 2000;
// The most curve points a day holds.
inline constexpr int32_t kTideDayMaxPoints = 1440;

// A tide station as the engine reads it (the library's 15-byte record).
struct tTideStationRecord {
  int32_t stationId = 0;
  bool isReference = false;
  int32_t highWaterHours = 0;
  int32_t highWaterMinutes = 0;
  int32_t lowWaterHours = 0;
  int32_t lowWaterMinutes = 0;
  float highWaterOffset = 0;  // metres
  float highWaterFactor = 1.0f;
  float lowWaterOffset = 0;  // metres
  float lowWaterFactor = 1.0f;
  int32_t reserved = 0;

  int32_t HighWaterSeconds() const { return highWaterHours * 3600 + highWaterMinutes * 60; }
  int32_t LowWaterSeconds() const { return lowWaterHours * 3600 + lowWaterMinutes * 60; }
};

// A station's harmonic constants: datum (feet) and count (amplitude in feet,
// phase in radians) pairs.
struct tTideHarmonicsRecord {
  int32_t reserved = 0;
  float datum = 0;
  int32_t count = 0;
  std::vector<float> amplitudes;
  std::vector<float> phases;

  tHarmonicSet AsSet() const { return {datum, count, amplitudes.data(), phases.data()}; }
};

enum : int32_t {
  kTideNothing = 0,  // a search ran out of steps
  kTideHighWater = 1,
  kTideLowWater = 2,
  kTideCurvePoint = 3,
  kTideRising = 5,
  kTideFalling = 6,
};

struct tTideEvent {
  int32_t kind = kTideNothing;
  float height = 0;  // metres
  int32_t time = 0;
};

using tTideEventList = std::vector<tTideEvent>;

struct tTideDay {
  tTideEventList events;  // the day's highs and lows
  tTideEventList curve;
};

class tTidePredictor : public tHarmonicPredictor {
public:
  // Datum plus the sum at the minute of a time, feet; in metres.
  double RawHeightAt(const tTideHarmonicsRecord& harmonics, int32_t time) const;
  double HeightAt(const tTideHarmonicsRecord& harmonics, int32_t time) const;
  // One height (feet, datum included) per minute from start, (end − start)
  // / 60 of them, by the per-minute advance.
  std::vector<double> HeightSeries(const tTideHarmonicsRecord& harmonics, int32_t start, int32_t end) const;

  // The first high or low water after a time, or the last before it; kind 0
  // when the search's steps ran out.
  tTideEvent FindNextExtreme(const tTideHarmonicsRecord& harmonics, int32_t time) const;
  tTideEvent FindPreviousExtreme(const tTideHarmonicsRecord& harmonics, int32_t time) const;
  // The highs and lows between start − 60 s and end + 60 s, in time order.
  tTideEventList FindExtremes(const tTideHarmonicsRecord& harmonics, int32_t start, int32_t end) const;
  // The extreme before start, those between, the one after end. An
  // extreme that a search could not find is left out.
  tTideEventList ExtremesAround(const tTideHarmonicsRecord& harmonics, int32_t start, int32_t end) const;
  // A reference station's list unchanged; a subordinate station's events
  // copied with its offsets and factors applied (not re-sorted).
  tTideEventList SubordinateEventsAround(const tTideStationRecord& station,
                                         const tTideHarmonicsRecord& harmonics, int32_t start,
                                         int32_t end) const;

  // Rising (5) or falling (6), the height and the time.
  tTideEvent TideStateAt(const tTideHarmonicsRecord& harmonics, int32_t time) const;
  // The state and the high and low around a time; false when they cannot
  // be told.
  bool ReferenceTideAt(const tTideHarmonicsRecord& harmonics, int32_t time, tTideEvent& state,
                       tTideEvent& high, tTideEvent& low) const;
  bool ComputeTideHeightAtTime(const tTideStationRecord& station, const tTideHarmonicsRecord& harmonics,
                               int32_t time, tTideEvent& state, tTideEvent& high, tTideEvent& low) const;

  // The same questions for either kind of station: a subordinate station
  // answers from its corrected events (the previous or next one by the
  // interpolation's scan; the only one when there is one, kind 0 when there
  // is none; its state false with fewer than two).
  tTideEventList StationExtremes(const tTideStationRecord& station, const tTideHarmonicsRecord& harmonics,
                                 int32_t start, int32_t end) const;
  tTideEvent PreviousStationExtreme(const tTideStationRecord& station, const tTideHarmonicsRecord& harmonics,
                                    int32_t time) const;
  tTideEvent NextStationExtreme(const tTideStationRecord& station, const tTideHarmonicsRecord& harmonics,
                                int32_t time) const;
  bool StationTideStateAt(const tTideStationRecord& station, const tTideHarmonicsRecord& harmonics,
                          int32_t time, tTideEvent& state) const;

  // The day of a displayed date (any time of it) under a daylight-saving
  // offset, with points curve points.
  tTideDay BuildReferenceDay(const tTideHarmonicsRecord& harmonics, int32_t date, int32_t offset,
                             int32_t points) const;
  tTideDay BuildStationDay(const tTideStationRecord& station, const tTideHarmonicsRecord& harmonics,
                           int32_t date, int32_t offset, int32_t points) const;
  // Fills the tide information of the day (at most 5 events and 800 points).
  void FillTideInformation(const tTideStationRecord& station, const tTideHarmonicsRecord& harmonics,
                           const tString& name, int32_t date, int32_t offset, int32_t points,
                           tTideInformation& information) const;
};

// The state at a time from a list of at least two highs and lows: the
// half-cosine between the events around it, kind 6 after a high, else 5.
tTideEvent InterpolateTideEvent(const tTideEventList& list, int32_t time);
// The events from start (inclusive) to end (exclusive), at most (end −
// start) / 60 of them.
tTideEventList SelectEventsInWindow(const tTideEventList& list, int32_t start, int32_t end);

// The minutes of a day at which points curve points lie: none for fewer
// than 1, at most one a minute.
std::vector<int32_t> CurvePointMinutes(int32_t points);
