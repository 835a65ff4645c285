#pragma once
// Standard ports: a station described by four principal constituents (M2,
// S2, K1, O1), a quarter-diurnal and a sixth-diurnal shallow-water term and
// a mean level, any of which may change with the month (or the mean level
// with the age of the tide). A model is built for one month; its height is
// the harmonic sum of twenty constituents inferred from the four plus the
// shallow-water terms raised on the combined semidiurnal amplitude, and its
// high and low waters are found from values alone.
//
// Pure functions over caller-owned records; any thread.

#include <cstdint>

#include "chartlib/core/NavHarmonic.h"

namespace Orvane {

inline constexpr int32_t kNavPortGroups = 14;
inline constexpr int32_t kNavPortGroupValues = 12;
inline constexpr int32_t kNavPortInferenceRows = 20;

// The six amplitude/phase pairs of a model.
enum NavPortPair : int32_t { kNavPortM2, kNavPortS2, kNavPortK1, kNavPortO1, kNavPortQuarter, kNavPortSixth };

struct NavPortModel {
  int16_t MeanLevel = 0;            // mm
  int16_t MeanLevelCorrection = 0;  // mm, of the month
  int32_t Phase[6] = {};            // fraction of a turn, 16.16
  int16_t Amplitude[6] = {};        // mm
  int32_t ZoneOffset = 0;           // seconds
  int32_t ZoneDifference = 0;       // caller's offset less the station's
};

// Group n (0 mean level or age-of-tide values, 1 M2 phase, 2 M2 amplitude,
// ... 11 F6 phase, 12 f6 amplitude, 13 mean-level correction) holds Count
// values: month m at m - 1, the constant at 0.
struct NavPortStation {
  float Values[kNavPortGroups][kNavPortGroupValues] = {};
  uint8_t Count[kNavPortGroups] = {};
  uint32_t VariationMask = 0;  // bit n: group n varies by month (group 0: by the age of the tide)
  int32_t ZoneOffset = 0;      // seconds
  float Levels[4] = {};        // metres
  const NavPortModel* Model = nullptr;
};

struct NavPortInference {
  int32_t Source;       // pair
  uint16_t Index;       // constituent row
  int32_t PhaseOffset;  // fraction of a turn
  int32_t Factor;       // 16.16
};
extern const NavPortInference kNavPortInference[kNavPortInferenceRows];

// Builds the model of the month of date for a caller callerOffset seconds
// ahead of UTC; kNavPredictionOk, kNavValueMissing or a date failure.
uint32_t NavBuildPortModel(NavPortStation& station, int32_t date, int32_t time, int32_t callerOffset,
                           NavPortModel& model);

// The inferred constituent sets: A (7 semidiurnal rows from M2), B (3 from
// S2), C (10 diurnal rows, with the mean level).
struct NavPortSets {
  NavConstituentSet Sets[3];
};
void NavExpandPortModel(const NavPortModel& model, NavPortSets& sets);

// Evaluation state: the sets and their terms, refreshed every 1800 s.
struct NavPortEvaluator {
  const NavPortModel* Model = nullptr;
  NavPortSets Sets;
  NavStationTerms Terms[3];
  uint32_t LastRefresh = 0;
  bool Fresh = false;
  bool OutOfTables = false;
};
void NavPortEvaluatorInit(NavPortEvaluator& evaluator, const NavPortModel& model);
// Height in mm at station time t (0 with OutOfTables set outside the nodal tables).
int32_t NavPortHeightWith(NavPortEvaluator& evaluator, uint32_t t);
int32_t NavPortHeight(const NavPortModel& model, uint32_t t);
uint32_t NavPortHeights(const NavPortModel& model, uint32_t t, uint32_t step, int32_t count, int32_t* out);

struct NavPortEvent {
  uint8_t Kind = 6;  // 0 high water, 1 low water, 6 none within 40 h
  uint32_t Time = 0;
  int32_t Height = 0;
};
NavPortEvent NavFindPortEvent(const NavPortModel& model, uint32_t t);
// n chained events from t (each search 10800 s after the last event);
// answers how many were found before a none.
int32_t NavPortEvents(const NavPortModel& model, uint32_t t, int32_t n, NavPortEvent* out);

}  // namespace Orvane
