#pragma once
// The plotter's own layer kinds, drawn by the "PlotterDrawing" worker into a
// frame's layer canvas: the latitude/longitude grid, icons, waypoints,
// routes with the navigation line, highlighted waypoints and trails.
// DrawWaypointSymbol is shared with the chart page, which draws the route
// points of the route being built itself.
//
// User data comes from data storage through its proxy; positions go through
// the job's view. A painter belongs to one job on the worker's task (or to
// the chart page while it draws) and takes no lock of its own.

#include <cstdint>
#include <vector>

#include "kernel/LatLon.h"
#include "kernel/ResourceID.h"
#include "kernel/UnitOptions.h"
#include "plotter/PlotterOptions.h"

class tPackageGraphics;
class tString;
class tWaypointRecord;
struct tViewport;

enum eOwnLayerKind : int16_t {
  kLayerImageOverlays = 271,
  kLayerGrid = 1000,
  kLayerIcons = 1100,
  kLayerWaypoints = 1200,
  kLayerRoutes = 1300,
  kLayerHighlighted = 1500,
  kLayerTrails = 2100,
};

// The trailing field of a waypoint record as the layers read it.
enum eWaypointKind : int32_t {
  kListedWaypoint = 0,  // drawn by the waypoint layer
  kUnreadableWaypoint = 1,
  kRoutePointWithoutSymbol = 2,
};

// Colour slots and colours the layers share.
inline constexpr int32_t kLayerOutlineSlot = 2;      // text outline
inline constexpr int32_t kLayerSecondLineSlot = 17;  // set to direct 255 before lines
inline constexpr int32_t kLayerTextColour = 65;
inline constexpr int32_t kLayerOutlineColour = 66;

// Scale tests on the view's whole Mercator metres per pixel.
inline constexpr int32_t kDetailScaleLimit = 1000;  // names, distances, icons
inline constexpr int32_t kUserDataScaleLimit = 4000;
bool ShowWaypointsAtScale(const tViewport& view);
bool ShowAllRoutesAtScale(const tViewport& view);
bool ShowTrailsAtScale(const tViewport& view);
bool ShowHighlightedWaypointsAtScale(const tViewport& view);

// How one waypoint is drawn besides its record.
struct tWaypointDrawing {
  const uint8_t* flags = nullptr;  // the nine flags of settings record 31
  int32_t language = 1;            // 1 the current language, 0 the fallback table
  uint32_t offset = 0;             // screen offset: x in the low, y in the high 16 bits
  bool halo = false;
  // Maps the point into the tilted picture; a point that does not map is
  // not drawn. Only the chart page's own marks are drawn in the tilted
  // picture: the layers draw on the flat frame the page tilts afterwards.
  bool perspective = false;
  tLatLon reference;  // the distance is measured from here
  tUnitOptions units;
};

// One waypoint's symbol, name and distance, stacked down from its point;
// nothing when the view does not hold its position.
void DrawWaypointSymbol(const tViewport& view, tPackageGraphics& g, const tWaypointRecord& record,
                        const tWaypointDrawing& how);

// A great-circle leg as the route layer draws it: the two ends, and under
// 25 nm nothing between; else t = 1 + 2 trunc(d / 100) parts (at least 3),
// points moved along the start's bearing from the start and along the end's
// bearing from the end. points receives the polyline in order.
void SplitRouteLeg(const tLatLon& start, const tLatLon& end, std::vector<tLatLon>& points);

// Grid label shortening of a latitude or longitude text in label format
// 0 (degrees), 1 (degrees and minutes) or 2 (degrees, minutes, seconds).
void TrimGridLabel(tString& text, int32_t format);
// The grid step (radians) of step-table row 0..3 for a target step (radians):
// the largest entry not above it, else the smallest entry.
double GridStep(int32_t row, double target);

// Draws the layers of one job into g, which is bound to the layer canvas.
// The painter keeps a reference to the view: the view outlives it.
class tLayerPainter {
public:
  tLayerPainter(const tViewport& view, tPackageGraphics& g, int16_t viewSlot,
                const uint8_t (&flags)[kOptions31Size], int32_t language, bool aborted);

  void DrawGrid();
  void DrawIcons();
  void DrawWaypoints();
  // The waypoint slots of the plotter's highlighted list inside the view's
  // near bounds (the plotter lock is held by the caller).
  static void SelectHighlighted(const tViewport& view, const int16_t* slots, int32_t count,
                                std::vector<int16_t>& selected);
  void DrawHighlighted(const std::vector<int16_t>& selected);
  void DrawRoutes(bool allRoutes);
  // With trails on the base picture, g is aimed at baseCanvas first.
  void DrawTrails(const tResourceID& baseCanvas);

  // Segments drawn so far (lines, not dots), for the tests.
  int32_t SegmentsDrawn() const { return segments_; }
  int32_t DotsDrawn() const { return dots_; }

private:
  void DrawWaypoint(const tWaypointRecord& record);
  void DrawRouteLeg(const tLatLon& start, const tLatLon& end, int32_t style);
  void DrawRoute(int16_t route, int32_t skippedLeg);
  void DrawRoutePointSymbol(int16_t slot);
  void DrawNavigationLine();
  void DrawTrail(int16_t slot);
  void DrawSegment(const struct tMercatorPoint& a, const struct tMercatorPoint& b, int32_t style);
  void DrawDot(const struct tMercatorPoint& point);
  void DrawImageAt(const tLatLon& position, int32_t image);

  const tViewport& view_;
  tPackageGraphics& g_;
  int16_t viewSlot_;
  uint8_t flags_[kOptions31Size];
  int32_t language_;
  bool aborted_;
  bool distanceLoaded_ = false;
  tWaypointDrawing drawing_;
  int32_t segments_ = 0;
  int32_t dots_ = 0;
};
