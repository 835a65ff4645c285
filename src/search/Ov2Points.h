#pragma once
// The points of interest of an OV2 overlay file, read through the index of
// blocks that the chart database built when it scanned the file. A POI
// record is {type 2, int32 length counted from the type byte, int32
// longitude, int32 latitude (signed 1e-5 degrees), the name up to a zero
// byte}. The blocks whose boxes miss the searched square are passed over.
//
// Runs on the caller's thread over a stream the caller opened.

#include <cstdint>
#include <functional>

#include "kernel/MercatorPoint.h"
#include "kernel/String.h"

class tFileRead;
struct tOv2BlockNode;

struct tOv2Point {
  tString Name;
  tMercatorPoint Position;
};

// A square of northings and of eastings relative to a centre's (wrapped),
// bounds included.
struct tOv2Square {
  int32_t CentreX = 0;
  int32_t NorthMin = 0, NorthMax = 0;
  int32_t EastMin = 0, EastMax = 0;
};

// Hands each POI record of the blocks that meet the square (of every block
// without one) to visit, which answers false to stop; a record that does
// not fit the file, or whose position is outside the earth, ends its run.
// Reads at most `most` records; answers how many it read.
int32_t ReadOv2Points(tFileRead& stream, const tOv2BlockNode& root, const tOv2Square* square, int32_t most,
                      const std::function<bool(const tOv2Point&)>& visit);

// A relative easting: x minus the centre's, wrapped into half a turn.
int32_t Ov2RelativeEasting(int32_t x, int32_t centre);
