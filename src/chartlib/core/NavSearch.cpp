#include "chartlib/core/NavSearch.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "chartlib/NavException.h"
#include "chartlib/core/NavAttributes.h"
#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

namespace {

constexpr char kValidText[] = "VALID";
constexpr int32_t kFineShift = 14;

bool IsPointMark(int32_t code) { return code >= 40 && code <= 42; }
bool IsSoundingMark(int32_t code) { return code == 44 || code == 45; }
bool IsPointRecord(int32_t code) { return IsPointMark(code) || IsSoundingMark(code); }

// Screen coordinates are kept within +-2^29 so that squared distances of
// the segment geometry stay within 64 bits.
constexpr int64_t kScreenLimit = int64_t{1} << 29;

// The units a query measures in on the current cell: the cell's grid, or
// view pixels in screen mode.
struct tFrame {
  bool Screen = false;
  int32_t Shift = 14;
  int64_t OriginX = 0;
  int64_t OriginY = 0;

  static int32_t Clamp(int64_t v) { return static_cast<int32_t>(std::clamp(v, -kScreenLimit, kScreenLimit)); }
  int64_t Down(int64_t fine, int64_t origin) const { return (fine - origin) >> Shift; }  // floor, as drawn
  NavPoint32 FromFine(int64_t x, int64_t y) const {
    if (!Screen)
      return NavPoint32{static_cast<int32_t>(x >> kFineShift), static_cast<int32_t>(y >> kFineShift)};
    return NavPoint32{Clamp(Down(x, OriginX)), Clamp(Down(y, OriginY))};
  }
  // A run point (grid units) in the frame.
  NavPoint32 FromGrid(int32_t x, int32_t y) const {
    if (!Screen) return NavPoint32{x, y};
    return FromFine(static_cast<int64_t>(x) * (int64_t{1} << kFineShift),
                    static_cast<int64_t>(y) * (int64_t{1} << kFineShift));
  }
  NavFinePoint ToFine(NavPoint32 p) const {
    const int64_t scale = int64_t{1} << (Screen ? Shift : kFineShift);
    const int64_t x = static_cast<int64_t>(p.X) * scale + (Screen ? OriginX : 0);
    const int64_t y = static_cast<int64_t>(p.Y) * scale + (Screen ? OriginY : 0);
    return NavFinePoint{static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                        static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))};
  }
};

tFrame FrameOf(const NavChartContext& c, const NavQueryRecord& q) {
  tFrame f;
  f.Screen = q.ScreenMode != 0;
  f.Shift = std::clamp(c.ZoomShift, 0, 30);
  f.OriginX = c.ViewOriginX;
  f.OriginY = c.ViewOriginY;
  return f;
}

NavPoint32 WorldIn(const NavChartContext& c, const tFrame& f, const NavGeoPoint& point) {
  NavFinePoint fine;
  NavCoreWorldToScreen(c, point, fine);
  return f.FromFine(fine.X, fine.Y);
}

// The query rectangle: the cell's grid, or the view's corners in pixels.
NavRect QueryRect(const NavChartContext& c, const tFrame& f) {
  if (!f.Screen) return NavRect{0, 0, c.Cell.FineWidth >> kFineShift, c.Cell.FineHeight >> kFineShift};
  const NavPoint32 a = WorldIn(c, f, NavGeoPoint{c.ViewRect.X0, c.ViewRect.Y0});
  const NavPoint32 b = WorldIn(c, f, NavGeoPoint{c.ViewRect.X1, c.ViewRect.Y1});
  return NavRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// Walks a feature's runs as lines: Visit(x, y) for every point, EndLine()
// after each line. Batches of one line repeat their joining point, and a
// run that continues the line joins it; both give a zero-length step,
// which neither the crossings nor the distances notice.
template <class tVisitor>
void WalkLines(NavChartContext& c, const tFrame& frame, NavObjectRecord& object, NavFeatureRecord& feature,
               tVisitor& visitor) {
  NavPointRun run;
  NavRunBatch out{};
  bool open = false;
  for (int32_t guard = 0; guard < (1 << 24); ++guard) {
    const uint32_t result = NavCoreNextPointRun(c, object, feature, run, out);
    for (int32_t i = 1; i + 1 <= out[0]; i += 2) {
      const NavPoint32 q = frame.FromGrid(out[static_cast<size_t>(i)], out[static_cast<size_t>(i + 1)]);
      visitor.Visit(q.X, q.Y);
      open = true;
    }
    const bool finished = object.State == kNavRunsFinished;
    if (open && (result == kNavRunNewLine || finished)) {
      visitor.EndLine();
      open = false;
    }
    if (finished || object.State == kNavObjectNone) break;
  }
}

// The same walk at a level's scale: the points in level units.
template <class tVisitor>
void WalkScaledLines(NavChartContext& c, const NavLevelFrame& level, NavObjectRecord& object,
                     NavFeatureRecord& feature, tVisitor& visitor) {
  NavScaledRun run;
  NavRunBatch out{};
  bool open = false;
  for (int32_t guard = 0; guard < (1 << 24); ++guard) {
    const int32_t before = object.State;
    const uint32_t result = NavCoreNextScaledRun(c, object, feature, level, run, out);
    for (int32_t i = 1; i + 1 <= out[0]; i += 2) {
      visitor.Visit(out[static_cast<size_t>(i)], out[static_cast<size_t>(i + 1)]);
      open = true;
    }
    const bool finished = object.State == kNavRunsFinished;
    if (open && (result == kNavRunNewLine || finished)) {
      visitor.EndLine();
      open = false;
    }
    if (finished || object.State == kNavObjectNone) break;
    // A shift the reader cannot take reads nothing and leaves the state.
    if (out[0] == 0 && object.State == before && result == kNavOk) break;
  }
}

// The zoom level of the query's cell: its shift below the fine units and
// the view's lower-left corner in the cell's grid, as the drawing derives
// them for the cell.
NavLevelFrame QueryLevel(const NavChartContext& c) {
  const int32_t zoom = std::clamp(c.ZoomShift, 0, 30);
  return NavLevelFrame{zoom - kFineShift, c.ViewOriginX >> kFineShift, c.ViewOriginY >> kFineShift};
}

// The query point in a level's units: its fine position less the level's
// origin, floored at the level's scale.
NavPoint32 LevelPointOf(const NavChartContext& c, const NavQueryRecord& q, const NavLevelFrame& level) {
  if (c.MetresPerFineX <= 0.0f || c.MetresPerFineY <= 0.0f) return NavPoint32{INT32_MIN / 2, INT32_MIN / 2};
  NavFinePoint fine;
  NavCoreWorldToScreen(c, q.Point, fine);
  const int32_t shift = level.Shift + kFineShift;  // 0..30
  const auto down = [shift](int64_t v) {
    return static_cast<int32_t>(std::clamp(v >> shift, -kScreenLimit, kScreenLimit));
  };
  return NavPoint32{down(int64_t{fine.X} - (int64_t{level.OriginX} << kFineShift)),
                    down(int64_t{fine.Y} - (int64_t{level.OriginY} << kFineShift))};
}

// Distances to segments (and lone points) of the outline.
struct tNearest {
  NavPoint32 P;
  NavRect Rect;
  bool TestAll = false;
  bool Closed = false;  // rings: the last point joins the first
  int64_t Best = -1;
  NavPoint32 BestPoint;
  NavPoint32 First, Last;
  int32_t Points = 0;

  void Segment(NavPoint32 a, NavPoint32 b) {
    if (TestAll && NavSegmentMeetsRect(Rect, a.X, a.Y, b.X, b.Y) == 0 &&
        !(a.X == b.X && a.Y == b.Y && NavRectContainsPoint(Rect, a.X, a.Y) != 0))
      return;
    NavPoint32 near = a;
    const int64_t d2 = NavPointSegmentDistance2(P, b, near);
    if (Best < 0 || d2 < Best) {
      Best = d2;
      BestPoint = near;
    }
  }
  void Visit(int32_t x, int32_t y) {
    const NavPoint32 q{x, y};
    if (Points == 0) {
      First = q;
    } else {
      Segment(Last, q);
    }
    Last = q;
    ++Points;
  }
  void EndLine() {
    if (Points == 1) Segment(First, First);  // a lone point is measured as itself
    if (Closed && Points > 2) Segment(Last, First);
    Points = 0;
  }
};

// Crossings left of the point, ring by ring, beside the outline distance.
struct tArea : tNearest {
  int32_t Ring = 0;
  bool Crossed = false;
  bool Outside = false;

  void Cross(NavPoint32 a, NavPoint32 b) {
    // One end below the point's row, the other at or above it: a vertex on
    // the row is counted for only one of its two edges.
    if ((a.Y < P.Y) == (b.Y < P.Y)) return;
    const double x = static_cast<double>(a.X) + static_cast<double>(static_cast<int64_t>(b.X) - a.X) *
                                                    static_cast<double>(static_cast<int64_t>(P.Y) - a.Y) /
                                                    static_cast<double>(static_cast<int64_t>(b.Y) - a.Y);
    if (x < static_cast<double>(P.X)) Crossed = !Crossed;
  }
  void Visit(int32_t x, int32_t y) {
    if (Points > 0) Cross(Last, NavPoint32{x, y});
    tNearest::Visit(x, y);
  }
  void EndLine() {
    const int32_t points = Points;
    if (points > 2) Cross(Last, First);
    // Fewer than three points enclose nothing: outside such a ring.
    const bool inside = points > 2 && Crossed;
    if (Ring == 0 ? !inside : inside) Outside = true;
    ++Ring;
    Crossed = false;
    tNearest::EndLine();
  }
};

void KeepNearest(const NavChartContext& c, const tFrame& f, NavQueryRecord& q, NavPoint32 p) {
  NavCoreScreenToWorld(c, f.ToFine(p), q.Nearest);
}

float Root(int64_t d2) { return static_cast<float>(std::sqrt(static_cast<double>(d2))); }

struct tScan {
  int32_t Geometry = kNavGeometryPoint;
  uint8_t Wanted = 0;
  int32_t ReaderMode = 0;
  int32_t LayerState = 0;
  int32_t WithDistance = 0;
};

// Distance of one candidate in grid units; below 0: not a hit.
float Measure(NavChartContext& c, NavObjectRecord& object, NavFeatureRecord& feature, NavQueryRecord& q,
              NavPoint32 p, const tScan& scan) {
  float distance = -1.0f;
  switch (scan.Geometry) {
    case kNavGeometryArea: NavAreaDistance(c, object, feature, q, p, scan.WithDistance, distance); break;
    case kNavGeometryLine: NavNearestDistance(c, object, feature, q, p, 1, distance); break;
    default:
      if (scan.WithDistance == 0) return 1.0f;
      if (IsPointRecord(feature.RecordCode)) {
        const NavPoint32 at = WorldIn(c, FrameOf(c, q), feature.Point);
        const double dx = static_cast<double>(at.X) - p.X;
        const double dy = static_cast<double>(at.Y) - p.Y;
        distance = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        q.Nearest = feature.Point;
      } else {
        NavNearestDistance(c, object, feature, q, p, 1, distance);
      }
  }
  return distance;
}

// One scan of every cell: offers every admitted candidate to the list.
void Scan(NavChartContext& c, NavQueryRecord& q, int32_t first, const tScan& scan) {
  const int32_t flags =
      (scan.ReaderMode == 1 ? kNavClipToView | kNavTestBand : 0) | (q.Filter.Flags & kNavAbsolute);
  const bool quick = scan.Geometry == kNavGeometryPoint && scan.WithDistance == 0;
  const bool switch140 = scan.Geometry == kNavGeometryPoint && (q.Filter.Flags & kNavAdmitPointMarks) != 0 &&
                         NavCoreIsClassEnabled(c, kNavSwitchedPointClass) != 0;
  if (switch140) NavCoreDisableClass(c, kNavSwitchedPointClass);
  bool full = false;
  for (int32_t cell = 0; cell < q.CellCount && q.Cells != nullptr && !full; ++cell) {
    NavPositionQueryCell(c, q.Cells[cell]);
    const NavPoint32 p = NavQueryUnitPoint(c, q);
    // Screen pixels are the same on every cell; grid units are not.
    const double metres = q.ScreenMode != 0 ? 1.0 : NavQueryGridMetres(c);
    try {
      NavObjectRecord object;
      NavFeatureRecord feature;
      for (uint32_t r = NavCoreNextObject(c, object, 1); r == kNavOk && !full;
           r = NavCoreNextObject(c, object, 0)) {
        // The object's class byte decides: its geometry is the search's, and
        // it is the class the enable set and the wanted class speak of. A
        // feature's own class says nothing of either (a light, feature
        // class 71, belongs to a point object).
        if (NavCoreGeometryKind(object.ClassByte) != scan.Geometry) continue;
        if (NavClassFilter(c, object.ClassByte, scan.Wanted, scan.LayerState) == 0) continue;
        while (!full && NavCoreNextFeature(c, object, feature, flags) == kNavOk) {
          if (NavCandidateFilter(c, feature, q.Filter) == 0) continue;
          const int32_t state = object.State;
          const float grid = Measure(c, object, feature, q, p, scan);
          object.State = state;  // the features go on after the runs were read
          if (grid < 0.0f) continue;
          const float distance = quick ? grid : static_cast<float>(grid * metres);
          NavNearHit hit;
          hit.Cell = cell;
          hit.Class = feature.FeatureClass;
          hit.Ref = NavFeatureRef{object.RecordPosition, feature.RecordPosition, feature.EntryPosition};
          NavNearListInsert(q, first, distance, hit);
          if (quick && q.Count >= kNavNearSlots) full = true;
        }
      }
    } catch (const NavInternalError&) {
      // A byte the cell does not have: its scan ends here.
    }
  }
  if (switch140) NavCoreEnableClass(c, kNavSwitchedPointClass);
}

uint32_t NextHit(NavChartContext& c, NavObjectRecord& object, NavFeatureRecord& feature, NavQueryRecord& q,
                 int32_t newQuery, const tScan& scan) {
  if (newQuery != 0) {
    std::memset(q.Text.data(), 0, q.Text.size());
    std::memcpy(q.Text.data(), kValidText, sizeof kValidText);
    NavNearListStartRound(q, 1);
    Scan(c, q, 1, scan);
  } else if (std::strncmp(q.Text.data(), kValidText, q.Text.size()) != 0) {
    return kNavQueryNotStarted;
  } else if (q.ReadIndex >= q.Count) {
    if (q.Count < kNavNearSlots) return kNavNoMoreHits;
    if (NavNearListStartRound(q, 0) != kNavOk) return kNavNoMoreHits;
    Scan(c, q, 0, scan);
  }
  while (q.ReadIndex < q.Count) {
    const NavNearHit& hit = q.Slots[static_cast<size_t>(q.ReadIndex++)].Hit;
    if (hit.Cell < 0 || hit.Cell >= q.CellCount) continue;
    NavPositionQueryCell(c, q.Cells[hit.Cell]);
    try {
      if (NavCoreReadFeatureAt(hit.Ref, c.Stream.Slot, object, feature) == kNavOk) return kNavOk;
    } catch (const NavInternalError&) {}
  }
  return kNavNoMoreHits;
}

}  // namespace

int32_t NavClassFilter(const NavChartContext& context, uint8_t classByte, uint8_t wanted,
                       int32_t allClasses) {
  if (wanted != 0 && classByte != wanted) return 0;
  if (allClasses != 0) return 1;
  return NavCoreIsClassEnabled(context, classByte) != 0 ? 1 : 0;
}

int32_t NavCandidateFilter(const NavChartContext& context, const NavFeatureRecord& feature,
                           const NavCandidateFilterRecord& filter) {
  if (filter.Class != 0 && filter.Class != feature.FeatureClass) return 0;
  if (filter.Value != 0) {
    NavAttributeValue value;
    if (NavCoreGetAttribute(context, feature, value, kNavUniqueIdAttribute) != kNavOk) return 0;
    if (static_cast<int32_t>(value.Value) != filter.Value) return 0;
  }
  if ((filter.Flags & kNavAdmitSoundingMarks) == 0 && IsSoundingMark(feature.RecordCode)) return 0;
  if ((filter.Flags & kNavAdmitPointMarks) == 0 && IsPointMark(feature.RecordCode)) return 0;
  return 1;
}

void NavPositionQueryCell(NavChartContext& c, const NavCellDescriptor& cell) {
  NavCoreSetCellDescriptor(c, cell);
  c.Stream.Slot = cell.Slot;
  c.XOrigin = cell.X0;
  c.YOrigin = cell.Y0;
  c.XEnd = cell.X1;
  const double width = static_cast<double>(cell.X1) - cell.X0;
  const double height = static_cast<double>(cell.Y1) - cell.Y0;
  c.MetresPerFineX =
      cell.FineWidth > 0 ? static_cast<float>((width < 0 ? width + kNavTurn : width) / cell.FineWidth) : 0.0f;
  c.MetresPerFineY = cell.FineHeight > 0 ? static_cast<float>(height / cell.FineHeight) : 0.0f;
  // Screen pixels count from the view's lower-left corner on every cell.
  NavFinePoint origin;
  if (c.MetresPerFineX > 0.0f && c.MetresPerFineY > 0.0f)
    NavCoreWorldToScreen(c, NavGeoPoint{c.ViewRect.X0, c.ViewRect.Y0}, origin);
  c.ViewOriginX = origin.X;
  c.ViewOriginY = origin.Y;
}

NavPoint32 NavQueryUnitPoint(const NavChartContext& c, const NavQueryRecord& q) {
  if (c.MetresPerFineX <= 0.0f || c.MetresPerFineY <= 0.0f) return NavPoint32{INT32_MIN / 2, INT32_MIN / 2};
  return WorldIn(c, FrameOf(c, q), q.Point);
}

double NavQueryGridMetres(const NavChartContext& c) {
  return static_cast<double>(c.MetresPerFineX) * static_cast<double>(1 << kFineShift);
}

uint32_t NavNearestDistance(NavChartContext& c, NavObjectRecord& object, NavFeatureRecord& feature,
                            NavQueryRecord& q, NavPoint32 p, int32_t testAll, float& distance) {
  distance = -1.0f;
  tNearest walk;
  walk.P = p;
  const tFrame frame = FrameOf(c, q);
  walk.Rect = QueryRect(c, frame);
  walk.TestAll = testAll != 0;
  walk.Closed = NavCoreGeometryKind(feature.ObjectClass) == kNavGeometryArea;
  if (!walk.TestAll && NavRectOutcode(p.X, p.Y, walk.Rect) != 0) return kNavOk;
  WalkLines(c, frame, object, feature, walk);
  if (walk.Best < 0) return kNavOk;
  distance = Root(walk.Best);
  KeepNearest(c, frame, q, walk.BestPoint);
  return kNavOk;
}

uint32_t NavAreaDistance(NavChartContext& c, NavObjectRecord& object, NavFeatureRecord& feature,
                         NavQueryRecord& q, NavPoint32 p, int32_t withDistance, float& distance) {
  distance = -1.0f;
  const tFrame frame = FrameOf(c, q);
  const bool gridObject = (q.Filter.Flags & kNavAbsolute) == 0;
  const int32_t state = object.State;
  tArea walk;
  walk.Rect = QueryRect(c, frame);
  walk.TestAll = true;
  walk.Closed = true;
  if (gridObject) {
    // Inside or not at the level's scale; the distance in the query's units.
    const NavLevelFrame level = QueryLevel(c);
    tArea inside;
    inside.P = LevelPointOf(c, q, level);
    WalkScaledLines(c, level, object, feature, inside);
    if (inside.Ring > 0 && !inside.Outside) {
      distance = 0.0f;
      q.Nearest = q.Point;
      return kNavOk;
    }
    if (withDistance == 0) return kNavOk;
    object.State = state;
    walk.P = p;
    WalkLines(c, frame, object, feature, walk);
  } else {
    walk.P = p;
    WalkLines(c, frame, object, feature, walk);
    if (walk.Ring > 0 && !walk.Outside) {
      distance = 0.0f;
      q.Nearest = q.Point;
      return kNavOk;
    }
  }
  if (withDistance != 0 && walk.Best >= 0) {
    distance = Root(walk.Best);
    KeepNearest(c, frame, q, walk.BestPoint);
  }
  return kNavOk;
}

uint32_t NavCoreNextAreaHit(NavChartContext& c, uint8_t wanted, NavObjectRecord& object,
                            NavFeatureRecord& feature, NavQueryRecord& q, int32_t newQuery,
                            int32_t readerMode, int32_t layerState, int32_t withDistance) {
  return NextHit(c, object, feature, q, newQuery,
                 tScan{kNavGeometryArea, wanted, readerMode, layerState, withDistance});
}

uint32_t NavCoreNextLineHit(NavChartContext& c, uint8_t wanted, NavObjectRecord& object,
                            NavFeatureRecord& feature, NavQueryRecord& q, int32_t newQuery,
                            int32_t readerMode, int32_t layerState, int32_t withDistance) {
  return NextHit(c, object, feature, q, newQuery,
                 tScan{kNavGeometryLine, wanted, readerMode, layerState, withDistance});
}

uint32_t NavCoreNextPointHit(NavChartContext& c, uint8_t wanted, NavObjectRecord& object,
                             NavFeatureRecord& feature, NavQueryRecord& q, int32_t newQuery,
                             int32_t readerMode, int32_t layerState, int32_t withDistance) {
  return NextHit(c, object, feature, q, newQuery,
                 tScan{kNavGeometryPoint, wanted, readerMode, layerState, withDistance});
}

}  // namespace Orvane
