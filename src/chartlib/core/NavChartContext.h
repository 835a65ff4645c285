#pragma once
// The chart core's working record for one chart data set: the stream over
// the component being read, the current cell, the class enable set and the
// view fields the transforms read. The view set-up fills the view fields;
// the record readers fill the rest.
//
// Thread ownership: owned by one chart data set and used by the one thread
// that draws or queries it; no lock.

#include <array>
#include <cstdint>

#include "chartlib/core/NavRect.h"
#include "chartlib/core/NavStream.h"

namespace Orvane {

struct NavCellDescriptor {
  uint16_t Slot = 0xFFFF;
  uint16_t CellNumber = 0xFFFF;
  int16_t Level = 0;
  int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // Mercator metres
  int32_t FineWidth = 0;                   // A · 16384
  int32_t FineHeight = 0;                  // B · 16384
  uint16_t UpperZoomLimit = 0;             // from scale 1
  uint16_t LowerZoomLimit = 0;             // from scale 2
  uint32_t FirstObject = 0;
  float Scale1 = 0.0f;
  float Scale2 = 0.0f;
};

// A zoom level's frame over a cell's grid: grid units less the origin,
// shifted right by the shift (left when it is negative).
struct NavFinePointPair {
  int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

struct NavLevelFrame {
  int32_t Shift = 0;
  int32_t OriginX = 0;
  int32_t OriginY = 0;
};

inline constexpr int32_t kNavNoDepth = 0x7FFFFFFE;

// One bit per object class byte (base class · 4 + geometry).
using NavClassSet = std::array<uint32_t, 8>;

// The zoom fields the view set-up derives for the current cell, beside the
// view fields above: fine units are 1/16384 of a cell unit, and a zoom
// shift of n makes one pixel 2^n fine units.
struct NavZoomView {
  int32_t Constant = 0;   // 0x400000 once a zoom is set
  int32_t FineWidth = 0;  // view size in fine units
  int32_t FineHeight = 0;
  float ZoomFactor = 1.0f;       // 2^zoom shift
  float DegreesLeft = 0.0f;      // cell left, x metres per fine unit and
  float DegreesPerFineX = 0.0f;  // cell right, each in degrees
  float DegreesRight = 0.0f;
  int32_t RightX = 0, TopY = 0;  // the view's upper right in fine units
  int32_t CentreX = 0, CentreY = 0;
  float EffectiveScale = 0.0f;
  // Derived: level shift, zoom shift - 14, the view's lower left and size
  // in cell units.
  int32_t LevelShift = 0;
  int32_t CellShift = 0;
  int32_t CellX0 = 0, CellY0 = 0, CellWidth = 0, CellHeight = 0;
};

struct NavChartContext {
  NavRecordStream Stream;
  NavCellDescriptor Cell;
  int32_t ZoomShift = 14;
  uint16_t ObjectCounter = 0;
  uint32_t NextObject = 0;
  NavClassSet Classes = {};
  int32_t ViewWidth = 0;  // pixels
  int32_t ViewHeight = 0;

  // View fields (the view set-up's): the cell's corner and x end in
  // Mercator metres, metres per fine unit, the view origin in fine units.
  int32_t XOrigin = 0;
  int32_t YOrigin = 0;
  int32_t XEnd = 0;
  float MetresPerFineX = 0.0f;
  float MetresPerFineY = 0.0f;
  int32_t ViewOriginX = 0;
  int32_t ViewOriginY = 0;

  // What the object readers clip against (the view set-up's too): the view
  // in Mercator metres (x1 may pass the date line), its lower-left and
  // upper-right corners in the cell's fine units, the level frame that maps
  // grid boxes onto the view box (0..ViewWidth-1 by 0..ViewHeight-1) and
  // the current level of the band test.
  NavRect ViewRect;
  NavFinePointPair ViewFine;
  NavLevelFrame LevelFrame;
  int32_t CurrentLevel = 0;

  // The last four distinct depths of the cell's depth areas, newest first,
  // in tenths of a metre; kNavNoDepth where none.
  std::array<int32_t, 4> DepthValues = {kNavNoDepth, kNavNoDepth, kNavNoDepth, kNavNoDepth};

  NavZoomView Zoom;
};

// Clears the current cell (slot and number -1, the rest 0) and the view
// fields, sets every class bit, stores the view size and a zoom shift of 14.
uint32_t NavCoreInitChartContext(NavChartContext& context, int32_t width, int32_t height);
uint32_t NavCoreSetCellDescriptor(NavChartContext& context, const NavCellDescriptor& cell);

uint32_t NavCoreEnableClass(NavChartContext& context, uint8_t n);
uint32_t NavCoreDisableClass(NavChartContext& context, uint8_t n);
int32_t NavCoreIsClassEnabled(const NavChartContext& context, uint8_t n);
uint32_t NavCoreClearClassSet(NavChartContext& context);

}  // namespace Orvane
