// The route layer (routes, the leg of the route being built left to the
// chart page, and the navigation line to the destination) and the trail
// layer. Legs follow the great circle in straight pieces.

#include <algorithm>

#include "events/PackageEventGenerator.h"
#include "events/RouteNavigator.h"
#include "gps/CourseLine.h"
#include "gps/Positions.h"
#include "graphics/PackageGraphics.h"
#include "plotter/MapSettings.h"
#include "plotter/PlotterLayers.h"
#include "plotter/Viewport.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

// Legs shorter than this are one straight segment.
constexpr double kStraightLegNm = 25.0;
constexpr double kNmPerPart = 100.0;
constexpr int32_t kFewestParts = 3;
constexpr int32_t kLegLineStyle = 2;
constexpr int32_t kDashedLineStyle = 6;
constexpr int32_t kRouteColour = 44;
constexpr int32_t kNavigationColour = 43;
constexpr int32_t kOriginImage = 126;
constexpr int32_t kTrailBlock = 1000;
constexpr int32_t kDotRadius = 3;
constexpr int32_t kDotStyle = 4;
constexpr uint16_t kSolidPattern = 0xFFFF;

// Drawn solid: pattern -1 over 32 steps.
void SolidLines(tPackageGraphics& g) {
  g.SetLineStyle(-1, 32);
  g.SetColourDirect(kLayerSecondLineSlot, 255);
}

}  // namespace

// Builds the polyline from both ends towards the middle, so each half uses the bearing of its
// nearer end. At 250 nm there are 5 parts of 50 nm: points 50 and 100 from the start, then 100 and
// 50 from the end.
void SplitRouteLeg(const tLatLon& start, const tLatLon& end, std::vector<tLatLon>& points) {
  points.clear();
  points.push_back(start);
  tCourseLine course;
  course.Position = start;
  course.Set(end.latitude, end.longitude);
  course.Prepare();
  course.ComputeDistance();
  const double distance = course.DistanceToGo;
  // Written as a negated test so that a distance that is not a number also takes the straight path
  // and never reaches the integer conversion below.
  if (!(distance >= kStraightLegNm)) {
    points.push_back(end);
    return;
  }
  course.ComputeBearing();
  course.ComputeBearing2();
  // Always odd, so both halves hold the same number of points and one middle piece joins them. A
  // 60 nm leg gets the minimum of 3 parts, 20 nm each.
  const int32_t parts = std::max(kFewestParts, 1 + 2 * int32_t(distance / kNmPerPart));
  const int32_t half = parts / 2;
  const double step = distance / parts;
  std::vector<tLatLon> fromEnd;
  for (int32_t k = 1; k <= half; ++k) {
    // Fresh copies each time, since MovePosition changes its argument; every point is measured
    // from its end, not from the point before.
    tLatLon a = start, b = end;
    MovePosition(a, k * step, course.BearingToDestination);
    MovePosition(b, k * step, course.BearingFromDestination);
    points.push_back(a);
    fromEnd.push_back(b);
  }
  // Collected from the end inwards, so reversed here to keep the polyline running from start to
  // end.
  points.insert(points.end(), fromEnd.rbegin(), fromEnd.rend());
  points.push_back(end);
}

void tLayerPainter::DrawSegment(const tMercatorPoint& a, const tMercatorPoint& b, int32_t style) {
  tScreenPoint p, q;
  // A segment wholly outside the view is neither drawn nor counted.
  if (!view_.ClipWorldSegment(a, b, p, q)) return;
  g_.DrawLine(p.x, p.y, q.x, q.y, style, true);
  ++segments_;
}

void tLayerPainter::DrawRouteLeg(const tLatLon& start, const tLatLon& end, int32_t style) {
  std::vector<tLatLon> points;
  SplitRouteLeg(start, end, points);
  for (size_t i = 1; i < points.size(); ++i)
    DrawSegment(LatLonToMercator(points[i - 1]), LatLonToMercator(points[i]), style);
}

void tLayerPainter::DrawImageAt(const tLatLon& position, int32_t image) {
  tScreenPoint screen;
  if (view_.ContainsPoint(LatLonToMercator(position), screen)) g_.DrawImage(screen.x, screen.y, image, true);
}

void tLayerPainter::DrawRoutePointSymbol(int16_t slot) {
  tWaypointRecord record;
  tInterfaceDataStorage().GetWaypoint(slot, record);
  if (record.Kind != kRoutePointWithoutSymbol) DrawWaypoint(record);
}

void tLayerPainter::DrawRoute(int16_t route, int32_t skippedLeg) {
  tInterfaceDataStorage storage;
  int16_t count = 0;
  storage.GetRouteLegCount(route, count);
  // A negative count would turn into a huge size_t, hence the floor at 0.
  std::vector<tWaypointRecord> points(size_t(std::max<int16_t>(count, 0)));
  for (int32_t i = 0; i < count; ++i) {
    int16_t slot = -1;
    storage.GetRouteLeg(route, i, slot);
    storage.GetWaypoint(slot, points[size_t(i)]);
  }
  // Leg i joins points i - 1 and i. With four points and skippedLeg 2, only 0-1 and 2-3 are drawn;
  // -1 matches no leg.
  for (int32_t i = 1; i < count; ++i)
    if (i != skippedLeg)
      DrawRouteLeg(MercatorToLatLon(points[size_t(i - 1)].Position),
                   MercatorToLatLon(points[size_t(i)].Position), kLegLineStyle);
  // Symbols follow in a second pass so that no leg of this route runs over them.
  for (const tWaypointRecord& point : points)
    if (point.Kind != kRoutePointWithoutSymbol) DrawWaypoint(point);
}

void tLayerPainter::DrawRoutes(bool allRoutes) {
  tMapSettings page;
  GetMapSettings(viewSlot_, page);
  tRouteNavigationState navigation;
  LoadRouteNavigationState(navigation);
  const int16_t active = navigation.Navigating && navigation.RouteMode ? navigation.RouteSlot : int16_t(-1);
  // While navigating, the layer goes on even with the routes flag off, because the active route is
  // still drawn then; the navigation line is not.
  if (!navigation.Navigating && !flags_[kShowRoutes]) return;
  g_.SetColour(kSlotText, kLayerTextColour);
  g_.SetColour(kLayerOutlineSlot, kLayerOutlineColour);
  g_.SelectImageSet(0);
  tInterfaceDataStorage storage;
  int16_t count = 0;
  storage.GetRouteCount(count);
  for (int32_t i = 0; i < count && !aborted_; ++i) {
    int16_t slot = -1;
    if (storage.GetRouteSlot(i, slot) != 0) continue;
    // Tested before visibility, so the route being edited is drawn even when it is hidden.
    if (slot == page.routeSlot) {
      // The chart page draws the leg being built itself.
      g_.SetColour(kSlotDraw, kRouteColour);
      DrawRoute(slot, page.routePointIndex);
      continue;
    }
    uint8_t visible = 0;
    storage.GetRouteVisible(slot, visible);
    // The active route is exempt from all three conditions; any other route needs its own visible
    // mark, allRoutes and the flag.
    if (slot != active && !(visible && allRoutes && flags_[kShowRoutes])) continue;
    SolidLines(g_);
    g_.SetColour(kSlotDraw, kRouteColour);
    DrawRoute(slot, -1);
  }
  if (navigation.Navigating && flags_[kShowRoutes] && !aborted_) DrawNavigationLine();
}

void tLayerPainter::DrawNavigationLine() {
  tRouteNavigationState navigation;
  LoadRouteNavigationState(navigation);
  // A goto of something other than a stored waypoint, and a flagged goto
  // (which does not steer).
  const bool notStored = navigation.GotoKind != kGotoStoredWaypoint;
  const bool flagged = navigation.Flagged;
  // A flagged goto to a stored waypoint gets no line, but the code after the line block still
  // draws its target symbol.
  const bool line = !navigation.NoSteer && !(navigation.WaypointMode && !notStored && flagged);
  tInterfaceDataStorage storage;
  // A leg number the route does not hold draws nothing.
  auto routePoint = [&](int32_t leg) {
    int16_t slot = -1;
    if (storage.GetRouteLeg(navigation.RouteSlot, leg, slot) == 0) DrawRoutePointSymbol(slot);
  };
  if (line) {
    SolidLines(g_);
    g_.SetColour(kSlotDraw, kNavigationColour);
    DrawRouteLeg(navigation.Origin, navigation.Destination, kLegLineStyle);
    // The line starts at a route point only when a previous point exists and the leg was not begun
    // from the vessel; otherwise the origin has no waypoint and gets a plain image.
    if (navigation.RouteMode && navigation.ActiveLeg > 0 && !navigation.LegFromVessel)
      routePoint(navigation.ActiveLeg - 1);
    else
      DrawImageAt(navigation.Origin, kOriginImage);
  }
  // The destination end, drawn with or without a line. A waypoint-mode goto that is not to a
  // stored waypoint matches no branch and gets no symbol.
  if (navigation.RouteMode)
    routePoint(navigation.ActiveLeg);
  else if (!navigation.WaypointMode)
    DrawImageAt(navigation.Destination, navigation.DestinationTag);
  else if (!notStored)
    DrawRoutePointSymbol(navigation.TargetWaypoint);
}

void tLayerPainter::DrawDot(const tMercatorPoint& point) {
  tScreenPoint screen;
  if (!view_.ContainsPoint(point, screen)) return;
  g_.DrawCircle(screen.x, screen.y, kDotRadius, kDotStyle);
  ++dots_;
}

void tLayerPainter::DrawTrail(int16_t slot) {
  tInterfaceDataStorage storage;
  uint8_t shown = 0;
  if (storage.GetTrailFlag(slot, shown) != 0 || !shown) return;
  uint16_t pattern = kSolidPattern;
  uint8_t colour = 0;
  storage.GetTrailStyle(slot, pattern, colour);
  int32_t style = kLegLineStyle;
  // A patterned trail needs both its own 16-step pattern and the dashed style; a solid one keeps
  // the ordinary line style.
  if (pattern != kSolidPattern) {
    g_.SetLineStyle(int16_t(pattern), 16);
    style = kDashedLineStyle;
  }
  g_.SetColourDirect(kSlotDraw, colour);
  // Lines and dots share the trail's colour, so the fill slot is set as well.
  g_.SetColourDirect(kSlotFill, colour);
  g_.SetColourDirect(kLayerSecondLineSlot, 255);
  int16_t count = 0;
  storage.GetTrailPointCount(slot, count);
  tMercatorPoint previous;
  tScreenPoint previousScreen;
  bool previousOnScreen = false;
  // Points are fetched in blocks to bound the memory: 2500 points come as 1000, 1000 and 500.
  // previous lives outside the loop so that a line carries on from one block to the next.
  for (int32_t first = 0; first < count; first += kTrailBlock) {
    const int32_t n = std::min<int32_t>(kTrailBlock, count - first);
    tTrailPoints block;
    block.Resize(n);
    // A failed block ends the trail early; what came before stays drawn, and the closing dot then
    // marks the last point read.
    if (storage.GetTrailPoints(slot, first, n, block) != 0) break;
    for (int32_t i = 0; i < block.GetCount(); ++i) {
      const tMercatorPoint point = block.PointAt(i);
      // True just for the trail's very first point; testing i alone would start the trail afresh
      // at each block.
      if (first + i == 0) {
        DrawDot(point);
      } else if (block.IsConnected(i)) {
        // Across a block boundary the join is drawn only when its two ends
        // are apart on the screen.
        tScreenPoint here;
        const bool onScreen = view_.ContainsPoint(point, here);
        if (!(i == 0 && previousOnScreen && onScreen && here == previousScreen))
          DrawSegment(previous, point, style);
      } else {
        // A gap: one dot opens the new stretch and the other closes the old one.
        DrawDot(point);
        DrawDot(previous);
      }
      previous = point;
      previousOnScreen = view_.ContainsPoint(point, previousScreen);
    }
  }
  // With no points, previous was never set and there is no end to mark. The trail being recorded
  // gets no closing dot.
  if (count > 0) {
    int16_t recording = -1;
    tPackageEventGenerator().LoadRecordingTrail(recording);
    if (slot != recording) DrawDot(previous);
  }
}

void tLayerPainter::DrawTrails(const tResourceID& baseCanvas) {
  if (!flags_[kShowTrails]) return;
  // The target is not switched back here, so later drawing through g_ also lands on the base
  // canvas.
  if (flags_[kTrailsInBasePicture]) g_.SetTarget(baseCanvas);
  int16_t recording = -1;
  tPackageEventGenerator().LoadRecordingTrail(recording);
  tInterfaceDataStorage storage;
  int16_t count = 0;
  storage.GetTrailCount(count);
  bool recordingListed = false;
  for (int32_t i = 0; i < count; ++i) {
    int16_t slot = -1;
    if (storage.GetTrailSlot(i, slot) != 0) continue;
    // Held back and drawn after the loop, so that the recording trail lies on top of the others.
    if (slot == recording) {
      recordingListed = true;
      continue;
    }
    // View slot 1 shows the recording trail alone.
    if (viewSlot_ != 1) DrawTrail(slot);
  }
  if (recordingListed) DrawTrail(recording);
}
