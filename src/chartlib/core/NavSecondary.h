#pragma once
// Secondary stations: a tide or stream station without constituents of its
// own, predicted from a harmonic reference station through time, height
// (or speed) and direction corrections. The correction in force at a
// moment is interpolated from the reference's surrounding events, held in
// a ring of twelve that slides forward with the evaluation time; the three
// flavours (tide, stream, rotary stream) differ only in the operations in
// their table.
//
// Times are the reference's station time. A ring lives for one series
// call. Pure functions over caller-owned records; any thread.

#include <cstdint>

#include "chartlib/core/NavTideSearch.h"

namespace Orvane {

struct NavTideCorrections {
  const NavConstituentSet* Reference = nullptr;
  int32_t HighTimeDifference = 0;    // seconds
  int16_t HighHeightDifference = 0;  // mm
  NavFixed HighRatio = kNavFixedOne;
  int32_t LowTimeDifference = 0;
  int16_t LowHeightDifference = 0;
  NavFixed LowRatio = kNavFixedOne;
  int32_t ZoneOffset = 0;
  int32_t ZoneDifference = 0;
};

struct NavStreamCorrections {
  const NavConstituentSet* Reference = nullptr;  // single axis
  const NavRotaryStation* Rotary = nullptr;      // rotary
  int32_t FloodTimeDifference = 0;               // seconds, maximum flood
  int32_t SlackBeforeFloodDifference = 0;
  int32_t EbbTimeDifference = 0;
  int32_t SlackBeforeEbbDifference = 0;
  int16_t FloodSpeedDifference = 0;  // thousandths
  int16_t EbbSpeedDifference = 0;
  NavFixed FloodRatio = kNavFixedOne;
  NavFixed EbbRatio = kNavFixedOne;
  int16_t FloodDirection = 0;  // minutes of arc
  int16_t EbbDirection = 10800;
  int32_t ZoneOffset = 0;
  int32_t ZoneDifference = 0;
};

struct NavRingEvent {
  int64_t Time = 0;       // reference event
  int64_t Corrected = 0;  // with the interpolated time difference
  int32_t Kind = 0;
  int32_t Value = 0;
  int32_t Direction = 0;
};

struct NavEventRing;

// The flavour's operations.
struct NavRingOperations {
  NavRingEvent (*Next)(NavEventRing& ring, int64_t t);
  NavRingEvent (*Previous)(NavEventRing& ring, int64_t t);
  bool (*IsNone)(int32_t kind);
  int32_t (*Correction)(const NavEventRing& ring, const NavRingEvent& event);
  void (*Finish)(NavEventRing& ring);  // may be null
};
extern const NavRingOperations kNavTideRing;
extern const NavRingOperations kNavStreamRing;
extern const NavRingOperations kNavRotaryRing;

struct NavEventRing {
  NavRingEvent Slots[12];
  int32_t Current = 6;
  int32_t Previous = 5;
  int32_t Low = 0;
  int32_t High = 0;
  int64_t Slack = 0;
  int64_t CorrectedSlack = 0;
  int64_t LastOffset = 0;  // held where the corrected times meet
  bool HasOffset = false;
  bool Stopped = false;  // a no-event reached the ring
  uint32_t Step = 10800;
  const NavRingOperations* Operations = &kNavTideRing;
  const NavTideCorrections* Tide = nullptr;
  const NavStreamCorrections* Stream = nullptr;
  NavSearchContext Search;
};

void NavRingInitTide(NavEventRing& ring, const NavTideCorrections& corrections);
void NavRingInitStream(NavEventRing& ring, const NavStreamCorrections& corrections);
void NavRingInitRotary(NavEventRing& ring, const NavStreamCorrections& corrections);

void NavRingBuild(NavEventRing& ring, int64_t t);
void NavRingAdvance(NavEventRing& ring, int64_t t);
void NavRingLevels(NavEventRing& ring, int64_t t);
int64_t NavRingTimeOffset(NavEventRing& ring, int64_t t);
int64_t NavRingStreamTimeOffset(NavEventRing& ring, int64_t t);

NavFixed NavLevelWeight(int32_t value, const NavEventRing& ring);
NavFixed NavSpeedWeight(int32_t speed, const NavEventRing& ring);

int32_t NavTideTimeCorrection(const NavEventRing& ring, const NavRingEvent& event);
int32_t NavStreamTimeCorrection(const NavEventRing& ring, const NavRingEvent& event);
int32_t NavRotaryTimeCorrection(const NavEventRing& ring, const NavRingEvent& event);
void NavLocateSlack(NavEventRing& ring);

struct NavValueCorrection {
  int32_t Difference = 0;
  NavFixed Ratio = kNavFixedOne;
};
NavValueCorrection NavTideHeightCorrection(int32_t h, const NavEventRing& ring, const NavTideCorrections& c);
NavValueCorrection NavStreamCorrection(int32_t v, const NavEventRing& ring, const NavStreamCorrections& c);
NavValueCorrection NavRotarySpeedCorrection(int32_t speed, const NavEventRing& ring,
                                            const NavStreamCorrections& c);
int32_t NavApplyCorrection(int32_t value, NavValueCorrection correction);
int32_t NavRotaryDirection(const NavEventRing& ring, int32_t flood, int32_t ebb, int32_t direction);

// The interpolation helpers: x at weight 1.0, y at 0; and its angular form
// in minutes of arc (c at weight 0, a at 1.0).
int32_t NavLerp(int32_t x, int32_t y, NavFixed w);
int32_t NavAngularBlend(int32_t a, int32_t c, NavFixed w);

struct NavSecondaryEvent {
  uint8_t Kind = kNavTideNone;
  int64_t Time = 0;
  int32_t Value = 0;
  int32_t Direction = 0;
};

// Series: count samples from t every step seconds. Rotary samples are three
// integers each: direction (minutes of arc), speed, state.
uint32_t NavSecondaryTideSamples(const NavTideCorrections& c, uint32_t t, uint32_t step, int32_t count,
                                 int32_t* out);
uint32_t NavSecondaryStreamSamples(const NavStreamCorrections& c, uint32_t t, uint32_t step, int32_t count,
                                   int32_t* out);
uint32_t NavSecondaryRotarySamples(const NavStreamCorrections& c, uint32_t t, uint32_t step, int32_t count,
                                   int32_t* out);
// n events from t; answer how many were found (fewer where the reference
// has none).
int32_t NavSecondaryTideEvents(const NavTideCorrections& c, uint32_t t, int32_t n, NavSecondaryEvent* out);
int32_t NavSecondaryStreamEvents(const NavStreamCorrections& c, uint32_t t, int32_t n,
                                 NavSecondaryEvent* out);
int32_t NavSecondaryRotaryEvents(const NavStreamCorrections& c, uint32_t t, int32_t n,
                                 NavSecondaryEvent* out);

}  // namespace Orvane
