#pragma once
// A sonar chart view: a data view keeps the history of columns of one chart
// slot as a ring; a display view is a window onto its data view's ring.
// Sonar pages create them through the sonar proxy and name them by
// tResourceID.
//
// LEAST VERSION: the fields the package interface reads (the ring, its
// newest visible position, the column records and the waypoint marks);
// nothing creates, fills or draws a view yet.
//
// Guarded by the sonar package's lock (Sonar.h).

#include <cstdint>
#include <vector>

#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"

// One stored column; every field zero when the ring is made.
struct tChartColumn {
  int16_t ValueA = 0;  // the slot's minimum sensitivity when written
  int16_t ValueB = 0;  // the slot's automatic sensitivity when written
  int16_t Fill = 0;
  int16_t Position1 = 0;  // surface row in cells
  int16_t Position2 = 0;  // bottom row in cells
  int16_t Height = 0;
  float Upper = 0.0f;
  float Lower = 0.0f;
  int16_t Cells = 0;
  int32_t Id = 0;
  uint8_t Flag = 0;         // the fix's flag byte kept with the position
  tMercatorPoint Position;  // the last fix when the column was written
  uint8_t DepthValid = 0;
  float SlotDepth = 0.0f;  // feet
  float Depth = 0.0f;
  int32_t SequenceNumber = 0;
};

// A waypoint stored at a column of the ring.
struct tSonarChartMark {
  uint16_t WaypointSlot = 0;
  int32_t RingPosition = 0;
  tString Name;
  int32_t Icon = 0;
  float Depth = 0.0f;
};

class tSonarChart : public tResourceObject {
public:
  int16_t Width = 0;     // columns in the ring (data view) or canvas width
  int16_t Height = 0;    // canvas rows
  int16_t DisplayX = 0;  // ring index of the newest visible column
  int16_t DisplayY = 0;
  int32_t Slot = 0;
  tRef<tSonarChart> Source;           // display views: the data view they show
  std::vector<tChartColumn> Columns;  // one per ring position (data views)
  std::vector<tSonarChartMark> Marks;

  // The view whose ring this view shows: itself for a data view.
  tSonarChart& DataView() { return Source ? *Source : *this; }
  bool HasColumnData() {
    return DataView().Width > 0 && int32_t(DataView().Columns.size()) >= DataView().Width;
  }
};
