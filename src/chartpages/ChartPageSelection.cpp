// What lies under the chart page's cursor and what the cursor box says. The
// search runs as a chain of data-search requests through the event
// generator's reply cache: the waypoint (with the route through it), else
// the trail, then the chart feature; each reply comes back as an event.
// The cursor texts (position, distance and bearing) are worked out on the
// "WindowCalculation" task.

#include <algorithm>
#include <cmath>

#include "chartpages/ChartPageMath.h"
#include "chartpages/GPSPageValues.h"
#include "chartpages/WndGPSMap.h"
#include "database/DatabaseMessages.h"
#include "database/PackageDatabase.h"
#include "events/EventGenerator.h"
#include "format/Units.h"
#include "gps/CourseLine.h"
#include "gps/GPSState.h"
#include "gps/MagneticModel.h"
#include "gps/PositionFormat.h"
#include "gps/Positions.h"
#include "kernel/CriticalSection.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/StringNumbers.h"
#include "kernel/Time.h"
#include "search/SearchRecords.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "userdata/WaypointDeletion.h"
#include "windows/AngleFormat.h"
#include "windows/WindowCalculationTask.h"

namespace {

// A selection made within this long at the same cursor position is kept.
constexpr uint32_t kSelectionKeepMs = 60000;
constexpr int16_t kWaypointTolerance = 10;
constexpr int16_t kTrailTolerance = 5;
constexpr int16_t kFeatureTolerance = 10;
constexpr int16_t kFeatureSecondTolerance = 5;
constexpr int32_t kDepthPhrase = 402;
constexpr int32_t kDepthUnitClass = 9;
constexpr int32_t kMagneticReference = 1;
constexpr double kSmallUnitBelow = 0.1;
constexpr double kSmallUnitBelowStyle3 = 0.5;

// The last searched position and its time, shared by every chart page.
tMercatorPoint LastSearchPosition;
// Compared by unsigned subtraction, so the age stays right when the millisecond counter wraps
// round.
uint32_t LastSearchTime = 0;
// Keeps the starting values of the position and time from passing for a real search before the
// first one is made.
bool Searched = false;

// What the cursor texts are worked out from, copied under the window lock.
struct tCursorTextInputs {
  // When this is false the vessel's position is formatted and the line to the target is not worked
  // out.
  bool cursor = false;
  int32_t mode = 0;
  tMercatorPoint cursorPosition;
  tMercatorPoint vessel;
  tMercatorPoint target;
  bool anchorSet = false;
  tMercatorPoint anchor;
  int16_t routeSlot = -1;
  // An index of at least 1 is needed to have a route point before it; with 0 or -1 the line starts
  // at the vessel.
  int16_t routePointIndex = -1;
  tUnitOptions units;
  int32_t displayStyle = 0;
  int32_t language = 0;
};

// Without a cursor, distance, unit and bearing stay empty, and ComputeCursorTexts then keeps the
// page's earlier ones.
struct tCursorTexts {
  tString lines[2];
  tString third;
  tString distance;
  tString unit;
  tString bearing;
};

// Works from the copied inputs alone, so the storage reads and the course arithmetic run without
// the window lock.
tCursorTexts FormatCursorTexts(const tCursorTextInputs& in) {
  tCursorTexts out;
  const tMercatorPoint shown = in.cursor ? in.cursorPosition : in.vessel;
  const tPositionFormat context = MakePositionFormat(in.language);
  uint8_t north = 0;
  FormatPosition(context, MercatorToLatLon(shown), out.lines[0], out.lines[1], out.third, north, ' ',
                 kSelectedPositionFormat);
  if (!in.cursor) return out;
  // The line ends at the target and starts at the route point before the
  // insertion index, the fixed measuring origin, or the vessel.
  tMercatorPoint start = in.vessel;
  const bool building = in.mode == kChartModeBuildRoute || in.mode == kChartModeBuildRouteFromList;
  // Both storage calls give 0 on success. If either fails, start keeps the vessel's position.
  if (building && in.routePointIndex >= 1) {
    tInterfaceDataStorage storage;
    int16_t slot = -1;
    tWaypointRecord record;
    if (storage.GetRouteLeg(in.routeSlot, in.routePointIndex - 1, slot) == 0 &&
        storage.GetWaypoint(slot, record) == 0)
      start = record.Position;
  } else if (in.mode == kChartModeMeasure && in.anchorSet) {
    start = in.anchor;
  }
  const tLatLon from = MercatorToLatLon(start), to = MercatorToLatLon(in.target);
  tCourseLine course;
  // The line is built in order: its origin and destination go in before Prepare, and the distance
  // and bearing are read after their Compute calls.
  course.Position = from;
  course.Set(to.latitude, to.longitude);
  course.Prepare();
  course.ComputeDistance();
  course.ComputeBearing();
  double bearing = course.BearingToDestination;
  // The course bearing is true and in radians. Magnetic is true less the variation, wrapped into
  // one turn: a true 10 degrees with a variation of 15 gives -5, shown as 355.
  if (in.units.S[kHeadingReferenceSelector] == kMagneticReference) {
    if (in.units.VariationAutomatic) {
      // Only this task works out cursor texts: one model serves every page.
      static tMagneticModel model;
      // The declination is read after the time and the position are set. The position is the start
      // of the line, which may be a route point or the measuring origin and not the vessel.
      MagneticModelSetTime(model, GetGPSState().GetTimeSeconds());
      MagneticModelSetPosition(model, from);
      bearing = WrapAngle2Pi(bearing - model.Declination);
    } else {
      bearing = WrapAngle2Pi(bearing - in.units.Variation * kRadiansPerDegree);
    }
  }
  out.bearing = FormatDegrees(bearing, in.displayStyle, tString());
  const int32_t unit = in.units.S[kDistanceSelector];
  const double value = UnitsPerNauticalMile(unit) * course.DistanceToGo;
  // With a value of 0.3, style 3 changes to the small unit and the other styles do not. With 0.05
  // the small unit is used except in style 2, which stays in the main unit.
  const bool small = (value < kSmallUnitBelow && in.displayStyle != 2) ||
                     (value < kSmallUnitBelowStyle3 && in.displayStyle == 3);
  if (small) {
    // DistanceToGo is in nautical miles, so it is converted afresh and rounded to a whole number;
    // value already holds the main unit.
    out.distance = tString(RoundToInt(course.DistanceToGo * SmallUnitsPerNauticalMile(unit)), false);
    out.unit = tString(GetPhrase(SmallUnitPhrase(unit), in.language));
  } else {
    out.distance = FormatNumberAutoDecimals(value, false);
    out.unit = tString(GetPhrase(DistanceUnitPhrase(unit), in.language));
  }
  return out;
}

// The window lock when the window has one.
class tWindowLockScope {
public:
  // A null lock makes both the constructor and the destructor do nothing.
  explicit tWindowLockScope(tCriticalSection* lock) : lock_(lock) {
    if (lock_) lock_->Enter();
  }
  ~tWindowLockScope() {
    if (lock_) lock_->Leave();
  }
  // A copy would leave the same lock a second time.
  tWindowLockScope(const tWindowLockScope&) = delete;
  tWindowLockScope& operator=(const tWindowLockScope&) = delete;

private:
  tCriticalSection* lock_;
};

// The hook is handed a general resource object, so the cast passes over whatever is not a chart
// page.
void CursorTextsHook(tResourceObject& view, int32_t) {
  if (auto* page = dynamic_cast<tWndGPSMap*>(&view)) page->ComputeCursorTexts();
}

}  // namespace

// Puts the results back to their defaults but carries over Pending and Restart, which describe the
// request still out. Losing Pending would let SelectAtCursor start a second search while the first
// reply is still to come.
void tChartSelection::ClearResults() {
  const bool pending = Pending, restart = Restart;
  *this = tChartSelection();
  Pending = pending;
  Restart = restart;
}

// The order here decides where the cursor line ends: waypoint, then a point or line feature, then
// the trail. A feature of another kind gives way to the trail. On false the point is left
// untouched, so the caller can preset its fallback.
bool tChartSelection::Target(tMercatorPoint& point) const {
  if (WaypointFound) {
    point = WaypointPosition;
  } else if (FeatureFound && IsPointOrLineFeature(FeatureKind)) {
    point = FeaturePosition;
  } else if (TrailFound) {
    point = TrailPoint;
  } else {
    return false;
  }
  return true;
}

void tWndGPSMap::SelectAtCursor() {
  const uint32_t now = GetMilliseconds();
  // The position and time are shared between pages, but the results are this page's own. A page
  // with no result therefore searches again even when another page has just searched the same
  // spot.
  if (Searched && now - LastSearchTime < kSelectionKeepMs && LastSearchPosition == Settings.cursorPosition &&
      Selection.Any())
    return;
  Searched = true;
  LastSearchPosition = Settings.cursorPosition;
  LastSearchTime = now;
  Selection.ClearResults();
  // The new search cannot start until the outstanding reply has come in. Restart makes TakeReply
  // drop that reply and call this method again.
  if (Selection.Pending) {
    EventGenerator().ReplyCache.CancelSelection(int16_t(Instance));
    Selection.Restart = true;
    return;
  }
  if (!ShownValid || !Shown.View) {
    Selection.Restart = true;
    return;
  }
  // While a frame is on its way the search is put off: OnFrameDone clears InFlight and calls this
  // method again when the cursor is on.
  if (InFlight || !CursorOn) return;
  tSelectionQuery query;
  query.WindowIndex = int16_t(Instance);
  query.Cursor = Settings.cursorPosition;
  query.View = *Shown.View;
  query.Radius = kWaypointTolerance;
  // Set before the request goes out, since a reply handled first would clear Pending and this line
  // would then leave it set with nothing outstanding.
  Selection.Pending = true;
  EventGenerator().ReplyCache.FindSelectedWaypoint(int16_t(Instance), query);
}

// Each reply handler calls this first and must stop on false, because the reply then belongs to a
// search that has been replaced.
bool tWndGPSMap::TakeReply() {
  Selection.Pending = false;
  if (!Selection.Restart) return true;
  // Cleared before the call, because SelectAtCursor may set it again.
  Selection.Restart = false;
  SelectAtCursor();
  return false;
}

// The next link of the chain when no waypoint or route was found. Without a shown view the chain
// ends here, with Pending already cleared by TakeReply.
void tWndGPSMap::SearchTrail() {
  if (!Shown.View) return;
  tSelectionQuery query;
  query.WindowIndex = int16_t(Instance);
  query.Cursor = Settings.cursorPosition;
  query.View = *Shown.View;
  query.Radius = kTrailTolerance;
  Selection.Pending = true;
  EventGenerator().ReplyCache.FindSelectedTrail(int16_t(Instance), query);
}

// The last link of the chain. Unlike the other two searches it also passes the shown offsets and a
// second radius.
void tWndGPSMap::SearchMapFeature() {
  if (!Shown.View) return;
  tSelectionQuery query;
  query.WindowIndex = int16_t(Instance);
  query.Cursor = Settings.cursorPosition;
  query.View = *Shown.View;
  query.OffsetX = Shown.OffsetX;
  query.OffsetY = Shown.OffsetY;
  query.Radius = kFeatureTolerance;
  query.SecondRadius = kFeatureSecondTolerance;
  Selection.Pending = true;
  EventGenerator().ReplyCache.FindSelectedMapFeature(int16_t(Instance), query);
}

// A found waypoint ends the chain. A route reported without a waypoint stays in Selection while
// the search goes on to the trail.
void tWndGPSMap::OnWaypointReply() {
  if (!TakeReply()) return;
  tSlotSelection waypoint, route;
  {
    tEventGenerator& generator = EventGenerator();
    // The replies are copied under the generator's lock, which is released before storage is read.
    tLockScope lock(generator.Lock);
    waypoint = generator.ReplyCache.Waypoint[Instance];
    route = generator.ReplyCache.Route[Instance];
  }
  tInterfaceDataStorage storage;
  Selection.RouteFound = route.Found != 0;
  Selection.RouteSlot = route.Slot;
  if (Selection.RouteFound) storage.GetRouteName(route.Slot, Selection.RouteName);
  Selection.WaypointFound = waypoint.Found != 0;
  Selection.WaypointSlot = waypoint.Slot;
  if (!Selection.WaypointFound) {
    SearchTrail();
    return;
  }
  storage.GetWaypoint(waypoint.Slot, Selection.WaypointRecord);
  Selection.WaypointName = Selection.WaypointRecord.Name;
  Selection.WaypointPosition = Selection.WaypointRecord.Position;
  Selection.RoutesUsingWaypoint = CountRoutesUsingWaypoint(waypoint.Slot);
  Selection.FeatureFound = false;
  // This leads through CursorTextsHook to ComputeCursorTexts, which now aims the line at the
  // waypoint.
  WindowCalculation.SetViewItems(Instance, tRef<tResourceObject>(this));
}

// Here a found route is enough to end the chain, whereas OnWaypointReply goes on to the trail
// without a waypoint.
void tWndGPSMap::OnRouteReply() {
  if (!TakeReply()) return;
  tSlotSelection route;
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    route = generator.ReplyCache.Route[Instance];
  }
  Selection.RouteFound = route.Found != 0;
  Selection.RouteSlot = route.Slot;
  if (!Selection.RouteFound) {
    SearchTrail();
    return;
  }
  tInterfaceDataStorage().GetRouteName(route.Slot, Selection.RouteName);
  Selection.FeatureFound = false;
  WindowCalculation.SetViewItems(Instance, tRef<tResourceObject>(this));
}

void tWndGPSMap::OnTrailReply() {
  if (!TakeReply()) return;
  tTrailSelection trail;
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    trail = generator.ReplyCache.Trail[Instance];
  }
  Selection.TrailFound = trail.Found != 0;
  Selection.TrailSlot = trail.Slot;
  Selection.TrailPoint = trail.Point;
  if (Selection.TrailFound) {
    tInterfaceDataStorage().GetTrailName(trail.Slot, Selection.TrailName);
    // Until the feature reply comes, the texts aim at the trail point and not at an older feature.
    Selection.FeatureFound = false;
    WindowCalculation.SetViewItems(Instance, tRef<tResourceObject>(this));
  }
  // Runs whether or not a trail was found, so a trail and a feature can both be held; Target then
  // chooses between them.
  SearchMapFeature();
}

void tWndGPSMap::OnMapFeatureReply() {
  if (!TakeReply()) return;
  tMapFeatureResult feature;
  bool exitKnown = false;
  tExitInformation exit;
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    feature = generator.ReplyCache.MapFeature[Instance];
    exitKnown = generator.ReplyCache.Exits[Instance].InformationAnswered;
    if (exitKnown) exit = generator.ReplyCache.Exits[Instance].Information;
  }
  // Read before the new result overwrites it, so that CursorMovedAt restarts when a feature newly
  // appears and not when one replaces another.
  const bool wasFound = Selection.FeatureFound;
  Selection.FeatureFound = feature.Found != 0;
  Selection.FeatureKind = feature.FeatureKind;
  Selection.Feature = feature.Feature;
  Selection.FeatureTexts[0] = feature.Texts[0];
  Selection.FeatureTexts[1] = feature.Texts[1];
  Selection.FeatureTwoLines = !feature.Texts[1].IsEmpty();
  Selection.ExitNumber = tString();
  Selection.ExitText = tString();
  Selection.ExitServiceSymbols.clear();
  if (Selection.FeatureFound && feature.FeatureKind == kFeatureHighwayExit) {
    // An exit without its exit data is not kept: an empty answer (a stale
    // or unknown exit) carries no resource.
    if (!exitKnown || !exit.Object.IsSet()) {
      Selection.FeatureFound = false;
    } else {
      Selection.ExitNumber = exit.Number;
      Selection.ExitText = exit.Text;
      for (int32_t i = 0; i < exit.ServiceCount && exit.Services; ++i)
        Selection.ExitServiceSymbols.push_back(ExitListItemAt(exit.Services, i)->Icon);
    }
  }
  if (!Selection.FeatureFound) return;
  if (feature.FeatureKind == kFeaturePoint || feature.FeatureKind == kFeatureHighwayExit) {
    tMapFeatureInfo info;
    // The position is taken when the database answers with 0; otherwise FeaturePosition keeps what
    // it held.
    if (tPackageDatabase().GetFeatureInfo(feature.Feature, info) == 0) {
      Selection.FeaturePosition = info.Position;
      // Zero counts as no value and adds no line. The line goes inside the first text, so
      // FeatureTwoLines, set from the second text, does not count it.
      if (info.Value != 0.0f) {
        // A depth or height, in the user's depth unit.
        const int32_t depthUnit = GetUnitSelectorValue(Units, UnitClasses[kDepthUnitClass].Selector);
        tString& text = Selection.FeatureTexts[0];
        text.AppendChar('\n');
        text += PhraseText(kDepthPhrase);
        text += tString(" ") + tString(double(info.Value) * GetUnitFactor(kDepthUnitClass, depthUnit), 1);
        text += PhraseText(GetUnitNamePhrase(kDepthUnitClass, depthUnit, true));
      }
    }
  }
  if (!wasFound) CursorMovedAt = GetMilliseconds();
  WindowCalculation.SetViewItems(Instance, tRef<tResourceObject>(this));
}

void tWndGPSMap::OnIconReply() {
  // Nothing asks for icons at the cursor yet: the reply only ends a search.
  TakeReply();
}

// Copies the inputs under the window lock, formats them without it, then takes the lock again to
// store the texts. The slow part thus does not hold up the page.
void tWndGPSMap::ComputeCursorTexts() {
  WindowCalculation.ClearViewItems(Instance);
  tCursorTextInputs in;
  {
    tWindowLockScope lock(WindowLock);
    // Cleared together with the copying, under one lock, so a change that marks the texts stale
    // during formatting is not wiped out.
    CursorTextsStale = false;
    in.cursor = CursorOn;
    in.mode = Settings.mode;
    in.cursorPosition = Settings.cursorPosition;
    in.vessel = Vessel.Position;
    // Preset to the cursor, because Target leaves the point alone when nothing usable is selected.
    in.target = Settings.cursorPosition;
    Selection.Target(in.target);
    in.anchorSet = Settings.measureAnchorSet;
    in.anchor = Settings.measureAnchor;
    in.routeSlot = int16_t(Settings.routeSlot);
    in.routePointIndex = int16_t(Settings.routePointIndex);
    in.units = Units;
    in.displayStyle = DisplayStyle;
    in.language = Language;
  }
  tCursorTexts texts = FormatCursorTexts(in);
  tWindowLockScope lock(WindowLock);
  PositionLines[0] = std::move(texts.lines[0]);
  PositionLines[1] = std::move(texts.lines[1]);
  ThirdLine = std::move(texts.third);
  if (in.cursor) {
    DistanceText = std::move(texts.distance);
    DistanceUnitText = std::move(texts.unit);
    BearingText = std::move(texts.bearing);
  }
}

// One hook serves the chart pages, since it finds the page from the object it is given.
void tWndGPSMap::InstallCursorTextsHook() { tWindowCalculation::SetViewItemsHook(&CursorTextsHook); }
