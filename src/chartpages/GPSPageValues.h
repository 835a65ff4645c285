#pragma once
// The numbers the GPS pages show, apart from their drawing: a satellite's
// signal bar, the signal averages of the fix summary, the position-error
// text of the satellite list, the simulator keys' speed and course steps,
// and the position-format context every GPS page formats and parses in.
//
// Plain functions on the caller's values; only MakePositionFormat reads
// settings (records 4 and 17, each through its own proxy).

#include <cstdint>

#include "gps/GPSFix.h"
#include "gps/PositionFormat.h"
#include "kernel/DateTime.h"
#include "kernel/String.h"

// A satellite's signal-to-noise ratio fills its bar from 15 dB (the bar's
// bottom row only) to 50 dB (all of it).
inline constexpr int32_t kSignalBarFloor = 15;
inline constexpr int32_t kSignalBarRange = 35;

// The filled height of a bar space pixels high, at most space; -1 when the
// ratio is below the floor and nothing is filled.
int32_t SignalBarHeight(int32_t space, int32_t snr);

// Satellites of the navigation state's satellite broadcast: count is the
// satellites-in-view count, of which at most 13 records are kept.
struct tSatelliteView {
  int32_t Count = 0;
  const tGPSSatelliteTrack* Tracks = nullptr;
  const tGPSSatellite* Channels = nullptr;
};

// What the GPS pages show of the navigation state, copied in one go under
// the event generator's lock; the pages draw from the copy, so that nothing
// they call while drawing (the GPS state, data storage) runs under that
// lock.
struct tGPSPageSnapshot {
  tGPSFix Fix;  // of the last navigation update
  int32_t SatellitesInView = 0;
  tGPSSatelliteTrack Tracks[kGPSSatelliteCount];
  tGPSSatellite Channels[kGPSSatelliteCount];
  tGPSDops Dops;
  tDateTime LocalTime;  // the navigation state's clock (local time)
  bool Blink = false;   // the event generator's blink phase
  tSatelliteView View() const { return {SatellitesInView, Tracks, Channels}; }
};
tGPSPageSnapshot ReadGPSPageSnapshot();

// The first channel entry (of all 13) tracking prn; null when none does.
const tGPSSatellite* FindChannel(const tGPSSatellite* channels, int16_t prn);

// The average of the four strongest ratios that the channels of the shown
// satellites report (each shown satellite offers the ratio of every channel
// with its number; missing ones count as 0).
float StrongestFourAverage(const tSatelliteView& view);
// The average of the ratios above 0 of channel entries 0 .. n - 1, n the
// shown satellites; 0 when none.
float OverallAverage(const tSatelliteView& view);

// The satellite list's position error: feet shown in the distance unit of
// selector (0 statute, 1 nautical, 2 metric) with its short unit name:
// "---" for 0 and above 9999.49, whole units above 99.9, else one decimal.
tString PositionErrorText(double feet, int32_t selector, int32_t language);

// The simulator keys' steps: held keys of a pair count their presses, and
// the step grows with the count.
int32_t SpeedStep(int32_t presses);   // 1, then 10 from 5, then 50 from 10
int32_t CourseStep(int32_t presses);  // 1, then 2 from 5, then 5 from 10
inline constexpr int32_t kSimulatorMaxSpeed = 999;
// The next multiple of step above speed (a full step on a multiple), held
// to 0..999; and below it.
int32_t SpeedUp(int32_t speed, int32_t step);
int32_t SpeedDown(int32_t speed, int32_t step);
// Whole degrees turned by step, wrapped into 0..359.
int32_t TurnCourse(int32_t degrees, int32_t step);
// Units of the distance selector per knot (and per nautical mile).
double SpeedFactor(int32_t selector);

// The position format the pages use: settings record 17, the unit options'
// chart-offset unit and the window's language.
tPositionFormat MakePositionFormat(int32_t language);
