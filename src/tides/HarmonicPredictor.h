#pragma once
// The harmonic method's station-independent half: the constituent speed
// table and, for one calendar year, each constituent's node factor and
// equilibrium argument; and the arithmetic of the harmonic sum that the
// tide and current engines share (the minute count of the year, the
// constituents that take part, the phases and the sum).
//
// A predictor is built on the caller's stack for one request and dropped at
// its end; nothing is shared, so the data search and the chart drawing tasks
// predict at the same time without a lock.

#include <cstdint>
#include <vector>

inline constexpr int32_t kConstituentSlots = 128;
// Slots 124 to 127 have no speed.
inline constexpr int32_t kConstituentsWithSpeed = 124;

// The speed of each slot in radians per hour; slots 0 to 36 are the standard
// constituents M2, S2, N2, K1, M4, O1, ... MS4 in the standard list's order.
extern const double kConstituentSpeeds[kConstituentSlots];

// One pair of a year record or a harmonic set.
struct tHarmonicPair {
  double First = 0;
  double Second = 0;
};

// A year record as handed to SetYearData: pair i is (node factor,
// equilibrium argument in radians) of slot i.
struct tHarmonicYearRecord {
  uint16_t year = 0;
  uint8_t flag = 0;
  std::vector<tHarmonicPair> pairs;
};

// A harmonic set as the sum reads it: the datum and n (amplitude, phase in
// radians) pairs, amplitudes in the station's unit.
struct tHarmonicSet {
  double Datum = 0;
  int32_t Count = 0;
  const float* Amplitudes = nullptr;  // Count values
  const float* Phases = nullptr;      // Count values
};

// The layout both engines' predictors share.
class tHarmonicPredictor {
public:
  // Copies the speed table. Without year data every node factor is 1 and
  // every argument 0, so a library without a record for the year still
  // predicts from its constants alone.
  tHarmonicPredictor();

  // Takes the record's year, flag and 128 pairs; false (nothing changed)
  // when the record does not carry 128 pairs.
  bool SetYearData(const tHarmonicYearRecord& record);

  // Whole minutes from the start of the time base to a time (the seconds
  // within the minute dropped). The base is 1 January 00:00 of the year
  // whose data the predictor holds, since its equilibrium arguments are
  // taken there: a prediction whose times reach into the year before or
  // after (a day that starts at midnight of 1 January searches from a
  // minute before it) still reads its one record on its own count. Without
  // year data the base is 1 January of firstTime's year.
  int32_t MinuteOf(int32_t time, int32_t firstTime) const;

  uint16_t year = 0;
  bool yearFlag = false;
  float nodeFactor[kConstituentSlots];
  float equilibriumArgument[kConstituentSlots];
  double speed[kConstituentSlots];
};

// The year data of a year worked out from the astronomy the chart core
// predicts with, for a library that carries no record of the year: each
// slot's node factor and equilibrium argument as published year tables take
// them (V0 at 1 January 00:00 UTC, f and u at the middle of the year). Slots
// 0 to 36 are the standard constituents by name; a further slot takes the
// first of the core's constituents with its speed, and a slot without one
// keeps factor 1 and argument 0. False (the record left as it was) for a
// year outside the astronomy's tables.
bool ComputeYearRecord(int32_t year, tHarmonicYearRecord& record);

// Seconds since 2000-01-01 00:00 of 1 January 00:00 of the year of a time.
int32_t StartOfYearSeconds(int32_t seconds);
// The same of a calendar year.
int32_t StartOfCalendarYear(int32_t year);
// Whole minutes from 1 January 00:00 of yearOf's year to a time (the
// seconds within the minute dropped).
int32_t MinuteOfYear(int32_t seconds, int32_t yearOf);

// The kept constituents of one harmonic set under one predictor: those whose
// amplitude lies beyond ±1e-7, with their factor-scaled amplitude A, phase
// offset B in [0, 2π) and speed S in radians per minute.
class tHarmonicTerms {
public:
  tHarmonicTerms(const tHarmonicPredictor& predictor, const tHarmonicSet& set);

  double Datum() const { return datum_; }
  int32_t Count() const { return static_cast<int32_t>(a_.size()); }
  // Σ A cos φ at minute t (before the base too), every phase worked out
  // afresh (no datum).
  double Sum(int32_t t) const;

  // The per-minute advance: phases set once at a minute, then moved on by
  // one minute's speed without being reduced again.
  void StartAdvance(int32_t t);
  double AdvanceSum() const;
  void Advance();

private:
  double Phase(int32_t i, int32_t t) const;

  double datum_ = 0;
  std::vector<double> a_, b_, s_, phase_;
};
