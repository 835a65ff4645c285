#pragma once
// Tide heights and tidal currents predicted for the stations of a chart
// library, as the chart renderer shows them beside the station symbols.
//
// LEAST VERSION: the prediction engines (and the reading of the library's
// station, harmonic and yearly tables) are still to come; every prediction
// answers none, so the chart draws no live values.
//
// Any task; nothing is kept between calls.

#include <cstdint>

// Where a station's tables lie: the library's file and the start of its
// tide data (the station tables), and the station's number there.
struct tStationTables {
  int32_t FileIndex = -1;
  int32_t TablesPosition = 0;
  int32_t Station = 0;
};

// The height (metres) at a time (seconds since 2000-01-01) and the day's low
// and high water; false when there is no prediction.
bool ComputeTideHeightAtTime(const tStationTables& station, int32_t time, double& height, double& low,
                             double& high);
// The current's speed (knots) and direction (degrees true) at a time and
// its two further values; false when there is no prediction.
bool ComputeCurrentAtTime(const tStationTables& station, int32_t time, double& speed, double& direction,
                          double& slack, double& maximum);
