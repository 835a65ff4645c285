#pragma once
// The chart database's routines around the Orvane chart library: position
// conversions, the draw settings handed over before a draw, the chart
// layers and the port and point information fills.
//
// LEAST VERSION until the chart library is built here: without a chart set
// nothing is drawn and every fill fails, which the database answers as the
// chart library giving no data (result 1). Positions in the library's units
// are degrees here.
//
// The database's tasks; the chart layers run under the database's claim.

#include <cstdint>

#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"

class tMapDrawJob;
class tResourceID;
struct tOrvanePortInformation;
struct tOrvanePointInformation;

// A position in the chart library's units.
struct tOrvanePosition {
  double Latitude = 0.0;
  double Longitude = 0.0;
};

tOrvanePosition ToOrvanePosition(const tMercatorPoint& point);
tMercatorPoint OrvaneToMercator(int32_t x, int32_t y);

// Hands the view slot's chart display options to the chart library.
void LoadOrvaneDrawSettings(int16_t viewSlot);

// Draws the Orvane charts of the job's view in draw mode 3, 4 or 1.
void DrawOrvaneMaps(tMapDrawJob& job, int32_t drawMode);

// Fill the information of an Orvane port or chart point feature; false when
// the id leads to no such feature or the library gives no data.
bool FillOrvanePortInformation(const tResourceID& feature, tOrvanePortInformation& information);
bool FillOrvanePointInformation(const tResourceID& feature, tRef<tOrvanePointInformation>& entries,
                                int32_t& count);
