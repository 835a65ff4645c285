// The chart page's context menu, the commands its menu lines raise as
// events 64 to 75, the questions it asks before deleting or changing user
// data, and a route built point by point on the chart.

#include <algorithm>

#include "chartpages/WndGPSMap.h"
#include "chartpages/WndGPSOrvaneInformation.h"
#include "events/EventGenerator.h"
#include "graphics/GlyphSets.h"
#include "groups/MenuServer.h"
#include "kernel/Phrase.h"
#include "kernel/Trace.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "tides/pages/TidePages.h"
#include "userdata/NewWaypoint.h"
#include "userdata/RouteEditing.h"
#include "userdata/UserDataWindows.h"
#include "userdata/WaypointDeletion.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int32_t kMenuLineKind = 4;
// A separator is added through the same call as a command and needs a position key of its own, so
// the closing lines spend keys 111 and 114 on separators.
constexpr int32_t kSeparator = 35;
// The title of the cursor box in each mode (0: none).
constexpr int32_t kModeTitlePhrases[kChartPageModeCount] = {0,    1192, 403, 404, 405,  406,
                                                            1427, 408,  404, 409, 1184, 1185};
// The one line each mode other than 0 offers {item, position key}.
struct tModeLine {
  int32_t item;
  int16_t key;
};
// Indexed by the mode number, so the rows must follow the order of the modes: mode 1 offers item
// 2065 at key 117, mode 2 item 2043 at key 116. Row 0 is a placeholder that keeps the others in
// step.
constexpr tModeLine kModeLines[kChartPageModeCount] = {{0, 0},      {2065, 117}, {2043, 116}, {2047, 116},
                                                       {2044, 116}, {2057, 116}, {2060, 116}, {2046, 116},
                                                       {2047, 116}, {2044, 116}, {2064, 116}, {2064, 116}};
// The lines every mode-0 menu ends with.
constexpr tModeLine kClosingLines[] = {{2063, 108}, {2006, 109}, {2016, 110},       {kSeparator, 111},
                                       {2012, 112}, {36, 113},   {kSeparator, 114}, {38, 115}};

// Phrases of the page's boxes.
enum : int32_t {
  kPhraseOk = 683,
  kPhraseNoFix = 1491,
  kPhraseError = 1444,
  kPhraseCancel = 1416,
  kPhraseDelete = 640,
  kPhraseDeleteWaypointQuestion = 507,
  kPhraseDeleteWaypointTitle = 945,
  kPhraseRemove = 1046,
  kPhraseRemoveHelp = 30,
  kPhraseRemoveTitle = 1586,
  kPhraseForwardHelp = 1160,
  kPhraseReverseHelp = 1161,
  kPhraseNavigateQuestion = 747,
  kPhraseCancelNavigateHelp = 424,
  kPhraseReverse = 718,
  kPhraseForward = 667,
  kPhraseNavigateTitle = 749,
  kPhraseDeleteRouteQuestion = 619,
  kPhraseKeepRouteHelp = 1146,
  kPhraseDeleteRouteHelp = 1153,
  kPhraseDeleteRouteTitle = 644,
  kPhraseStoreFull = 555,
  kPhraseNoWaypointSlot = 1564,
  kPhraseRouteFull = 1575,
  kPhraseRouteChanged = 2034,
  kPhraseWaypointInRoute = 1243,
};

constexpr int32_t kErrorIcon = 73;
constexpr int32_t kQuestionIcon = 74;

// Data-storage results of storing a waypoint and inserting a leg.
enum : int32_t {
  // Two calls share these numbers: 2 and 3 mean no room and no slot from AddWaypoint, but no route
  // and an index past the end from InsertRouteLeg. Compare a result with the names of the call it
  // came from.
  kStored = 0,
  kNoRoom = 2,
  kNoRoute = 2,
  kNoSlot = 3,
  kIndexPastEnd = 3,
  kRouteFull = 4,
};

// A feature's name as one line.
tString OneLine(tString text) {
  text.ReplaceUnit(tUnit('\r'), tUnit(' '));
  text.ReplaceUnit(tUnit('\n'), tUnit(' '));
  return text;
}

void Replace(tString& text, const char* token, const tString& value) {
  ReplacePhraseToken(text, tString(token), value);
}

}  // namespace

// The mode is clamped first, so an out-of-range number in the settings cannot read past the table.
// Mode 2 gives phrase 403; a table entry of 0 gives an empty title, which DrawCursorInfo takes as
// a sign to leave the title row out of the cursor box.
void tWndGPSMap::SetModeTitle() {
  const int32_t title = kModeTitlePhrases[std::clamp(Settings.mode, 0, kChartPageModeCount - 1)];
  ModeTitle = title != 0 ? PhraseText(title) : tString();
  UpdateLayout();
}

// Builds the menu from nothing on each call, out of the mode, the cursor, navigation and the
// current selection. In a mode other than normal the menu is that mode's one line, preceded by
// item 2004 in the two modes that show something found, and the rest is skipped.
void tWndGPSMap::ShowContextMenu() {
  tMenuServer::ClearEntries();
  auto add = [](int32_t item, int16_t key) { tMenuServer::AddEntry({kMenuLineKind, item}, key); };
  const int32_t mode = std::clamp(Settings.mode, 0, kChartPageModeCount - 1);
  if (mode != kChartModeNormal) {
    if (mode == kChartModeShowFoundArea || mode == kChartModeShowFound) add(2004, 107);
    add(kModeLines[mode].item, kModeLines[mode].key);
    return;
  }
  const tChartSelection& s = Selection;
  // Stays true when a cursor line was added. Separator 102 needs that line or the navigation line
  // above it; with neither, the menu starts straight with the later lines instead of with a
  // separator.
  bool first = true;
  if (CursorOn)
    add(2010, 100);
  else if (Settings.cursorRecallable)
    add(2062, 100);
  else
    first = false;
  if (Vessel.Navigating) add(2013, 101);
  if (Vessel.Navigating || first) add(kSeparator, 102);
  if (!s.WaypointFound) add(2015, 103);
  if (CursorOn) {
    // A waypoint comes before a route, a route before a chart feature and a feature before a
    // trail. A waypoint and a route can both be offered, because a point may be picked as part of
    // its route; the other cases exclude each other.
    if (s.WaypointFound) {
      add(2048, 104);
      if (s.RouteFound) add(2049, 105);
    } else if (s.RouteFound) {
      add(2049, 105);
    } else if (s.FeatureFound) {
      const int32_t k = s.FeatureKind;
      const bool informs = k == kFeaturePoint || k == kFeatureOrvanePort || k == kFeatureOrvanePoint ||
                           k == kFeatureHighwayExit || k == kFeatureTide || k == kFeatureCurrent;
      add(informs ? 2011 : 2050, 103);
    } else if (s.TrailFound) {
      add(2050, 103);
    }
    add(2004, 107);
  }
  for (const tModeLine& line : kClosingLines) add(line.item, line.key);
}

// Opens the window for what is selected, in the same order of preference as the menu, and answers
// whether the selection was dealt with. With trailEditor false a selected trail is left alone and
// the answer is false, so the caller can do something else with it.
bool tWndGPSMap::OpenSelection(bool trailEditor) {
  const tChartSelection& s = Selection;
  if (s.WaypointFound) {
    tWaypointWindows::OpenData(this, s.WaypointSlot);
    return true;
  }
  if (s.RouteFound) {
    tRouteWindows::OpenEditor(this, s.RouteSlot);
    return true;
  }
  if (s.FeatureFound) {
    switch (s.FeatureKind) {
      case kFeaturePoint:
        tWaypointWindows::OpenFeatureData(this, OneLine(s.FeatureTexts[0]), s.Feature);
        return true;
      case kFeatureOrvanePort: tWndGPSOrvanePortInformation::Open(this, s.Feature); return true;
      case kFeatureOrvanePoint: tWndGPSOrvanePointInformation::Open(this, s.Feature); return true;
      // Counts as dealt with although no window opens: an exit's details are drawn beside the
      // cursor by DrawExitInformation.
      case kFeatureHighwayExit: return true;
      case kFeatureTide: tWndGPSTides::Open(this, s.Feature); return true;
      case kFeatureCurrent: tWndGPSCurrents::Open(this, s.Feature); return true;
      default: break;
    }
  }
  if (trailEditor && s.TrailFound) {
    tTrailWindows::OpenEditor(this, s.TrailSlot);
    return true;
  }
  return false;
}

void tWndGPSMap::NewWaypointAtCursor() {
  tWaypointRecord record;
  record.Position = Settings.cursorPosition;
  record.CreationTime = WaypointCreationTimeNow();
  // Slot -1 says that no stored waypoint stands behind the record; the edit command passes the
  // selected slot here instead.
  tWaypointWindows::OpenEditor(this, -1, record, true);
}

void tWndGPSMap::NewWaypointAtVessel() {
  bool altitudeValid = false;
  double altitude = 0.0;
  {
    // The lock covers just the two reads from the navigation data. It is released at the end of
    // the block, before a message box or the editor opens.
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    altitudeValid = generator.Navigation.Current.Fix.AltitudeValid != 0;
    altitude = generator.Navigation.Current.Fix.Altitude;
  }
  if (!Vessel.FixValid) {
    ShowMessage(kPhraseNoFix);
    return;
  }
  tWaypointRecord record;
  record.Position = Vessel.Position;
  record.CreationTime = WaypointCreationTimeNow();
  // The conversion drops the fraction, so 123.9 becomes 123. Without a valid altitude the
  // elevation is 0, whereas a missing depth below gets the marker kNoDepth and so stays distinct
  // from a measured 0.
  record.Elevation = altitudeValid ? int32_t(altitude) : 0;
  float depth = 0.0f;
  uint8_t depthValid = 0;
  tPackageSonar().GetDepth(depth, depthValid);
  record.Depth = depthValid ? depth : kNoDepth;
  tWaypointWindows::OpenEditor(this, -1, record, false);
}

// Shows an error box with a single OK button. Question is not touched, so with kNone in it an
// answer makes OnDialogResult do nothing.
void tWndGPSMap::ShowMessage(int32_t message) {
  const tString buttons[kPopupButtonSlots] = {PhraseText(kPhraseOk), tString(), tString(), tString()};
  const tString helps[kPopupButtonSlots];
  LastBox = NewChildWindow<tWndPopupBox>(this, PhraseText(kPhraseError), PhraseText(message), kErrorIcon, 0,
                                         true, int16_t(1), buttons, false, false, helps);
}

// Opens a question box from phrase numbers. A 0 in buttons or helps leaves that text empty, and
// the slots after the third stay empty too. The position of a button matters: the first one is
// answer 1, which OnDialogResult takes as consent.
void tWndGPSMap::Ask(eChartQuestion question, int32_t title, const tString& message,
                     const int32_t (&buttons)[3], const int32_t (&helps)[3]) {
  tString texts[kPopupButtonSlots], helpTexts[kPopupButtonSlots];
  for (int32_t i = 0; i < 3; ++i) {
    if (buttons[i] != 0) texts[i] = PhraseText(buttons[i]);
    if (helps[i] != 0) helpTexts[i] = PhraseText(helps[i]);
  }
  // Records what is being asked before the box exists, because the answer arrives later as a bare
  // number and OnDialogResult has just this field to interpret it by.
  Question = question;
  LastBox = NewChildWindow<tWndPopupBox>(this, PhraseText(title), message, kQuestionIcon, 0, true, int16_t(2),
                                         texts, false, false, helpTexts);
}

void tWndGPSMap::AskDeleteWaypoint() {
  tString message = PhraseText(kPhraseDeleteWaypointQuestion);
  Replace(message, "[name]", Selection.WaypointName);
  Ask(eChartQuestion::kDeleteWaypoint, kPhraseDeleteWaypointTitle, message, {kPhraseDelete, kPhraseCancel, 0},
      {0, 0, 0});
}

void tWndGPSMap::AskRemovePoint() {
  Ask(eChartQuestion::kRemovePoint, kPhraseRemoveTitle, PhraseText(kPhraseRemoveHelp),
      {kPhraseRemove, kPhraseCancel, 0}, {kPhraseRemoveHelp, 0, 0});
}

// Builds its box itself instead of going through Ask, because two of the help texts are composed
// here with the names of the route's end points, while Ask takes plain phrase numbers.
void tWndGPSMap::AskRouteVisibility() {
  tInterfaceDataStorage storage;
  const int16_t route = Selection.RouteSlot;
  int16_t legs = 0;
  storage.GetRouteLegCount(route, legs);
  // Answers the name of the waypoint behind a leg. When the leg cannot be read, the record stays
  // as constructed and its name is used. For a route of 5 legs the calls below ask for legs 0 and
  // 4.
  auto pointName = [&](int32_t leg) {
    int16_t slot = -1;
    tWaypointRecord record;
    if (storage.GetRouteLeg(route, leg, slot) == 0) storage.GetWaypoint(slot, record);
    return record.Name;
  };
  tString forward = PhraseText(kPhraseForwardHelp);
  Replace(forward, "[first point/waypoint]", pointName(0));
  tString reverse = PhraseText(kPhraseReverseHelp);
  Replace(reverse, "[last point/waypoint]", pointName(legs - 1));
  tString message = PhraseText(kPhraseNavigateQuestion);
  Replace(message, "[name]", Selection.RouteName);
  // The order fixes the answers: 1 is forward, 2 reverse and 3 cancel. OnDialogResult passes
  // answer == 2 to SetRouteVisible as the reverse flag, so moving a button here means changing the
  // test there.
  const tString texts[kPopupButtonSlots] = {PhraseText(kPhraseForward), PhraseText(kPhraseReverse),
                                            PhraseText(kPhraseCancel), tString()};
  const tString helps[kPopupButtonSlots] = {forward, reverse, PhraseText(kPhraseCancelNavigateHelp),
                                            tString()};
  Question = eChartQuestion::kRouteVisibility;
  LastBox = NewChildWindow<tWndPopupBox>(this, PhraseText(kPhraseNavigateTitle), message, kQuestionIcon, 0,
                                         true, int16_t(1), texts, false, false, helps);
}

void tWndGPSMap::AskDeleteRoute() {
  tString message = PhraseText(kPhraseDeleteRouteQuestion);
  Replace(message, "[name]", Selection.RouteName);
  Ask(eChartQuestion::kDeleteRoute, kPhraseDeleteRouteTitle, message, {kPhraseDelete, kPhraseCancel, 0},
      {kPhraseDeleteRouteHelp, kPhraseKeepRouteHelp, 0});
}

void tWndGPSMap::OnDialogResult(int32_t answer) {
  // The question is taken and cleared before anything is done, so one question is acted on once,
  // and a box opened by the action can set a new question without it being wiped afterwards.
  const eChartQuestion question = Question;
  Question = eChartQuestion::kNone;
  tChartSelection& s = Selection;
  switch (question) {
    case eChartQuestion::kDeleteWaypoint:
      if (answer == 1 && s.WaypointFound) {
        DeleteWaypoint(s.WaypointSlot, true);
        ClearSelection();
      }
      break;
    case eChartQuestion::kRemovePoint: {
      // Needs both the route and the waypoint, since the legs to remove are found by comparing the
      // route's slots with the waypoint's. The selection is tested again here because it may have
      // changed while the box was open.
      if (answer != 1 || !s.RouteFound || !s.WaypointFound) break;
      tInterfaceDataStorage storage;
      // Copies: each removal tells the navigator, whose notice may reach
      // this page and change its selection meanwhile.
      const int32_t routeSlot = s.RouteSlot, waypointSlot = s.WaypointSlot;
      int16_t legs = 0;
      storage.GetRouteLegCount(routeSlot, legs);
      // From the end, so that the indexes still to visit stay put.
      for (int32_t leg = legs - 1; leg >= 0; --leg) {
        // A route may pass the same waypoint more than once, and each such leg goes. With the
        // waypoint at legs 1 and 2, leg 2 is removed first and leg 1 keeps its index; counting
        // upwards, the old leg 2 would slide to 1 and be passed over.
        int16_t slot = -1;
        if (storage.GetRouteLeg(routeSlot, leg, slot) == 0 && slot == waypointSlot)
          DeleteRoutePoint(routeSlot, leg);
      }
      NewFrameNeeded = true;
      // The selections cached for this page and the page's own copy are dropped before the new
      // frame is requested, so that they do not go on describing a point that has left the route.
      tDataSearchReplyCache& cache = EventGenerator().ReplyCache;
      cache.ClearWaypointSelection(int16_t(Instance));
      cache.CancelSelection(int16_t(Instance));
      s = tChartSelection();
      Requested = PictureAvailable = InFlight = false;
      RequestFrame();
      break;
    }
    case eChartQuestion::kRouteVisibility:
      // Only a chosen direction starts the route: EXIT (0) and Cancel (3)
      // leave the question without acting.
      if ((answer == 1 || answer == 2) && s.RouteFound) SetRouteVisible(s.RouteSlot, answer == 2);
      break;
    case eChartQuestion::kDeleteRoute:
      if (answer == 1 && s.RouteFound) {
        DeleteRoute(s.RouteSlot);
        // The route is gone: the menu must not offer it any more.
        ClearSelection();
      }
      break;
    case eChartQuestion::kNone: break;
  }
}

// Enters the move mode. Settings record 0 is read, changed in its mode and written back, so its
// other fields keep their stored values; the page's own Settings is a separate copy and has to be
// changed as well.
void tWndGPSMap::StartMovingWaypoint() {
  if (!Selection.WaypointFound) return;
  tMapSettings record;
  GetMapSettings(0, record);
  record.mode = kChartModeMoveWaypoint;
  PutMapSettings(0, record);
  Settings.mode = kChartModeMoveWaypoint;
  // The slot and record are copied, so the move no longer depends on Selection, which can be
  // replaced while the cursor travels.
  MovingSlot = Selection.WaypointSlot;
  MovingRecord = Selection.WaypointRecord;
  SetModeTitle();
  ModeActive = true;
  tMenuServer::SetContextText(0, tString());
}

// Leaves the move mode by reversing the steps of StartMovingWaypoint. The waypoint itself is not
// written here; a MovingSlot of -1 marks that none is being moved.
void tWndGPSMap::EndMovingWaypoint() {
  tMapSettings record;
  GetMapSettings(0, record);
  record.mode = kChartModeNormal;
  PutMapSettings(0, record);
  Settings.mode = kChartModeNormal;
  SetModeTitle();
  ModeActive = false;
  MovingSlot = -1;
  tMenuServer::SetContextText(1, tString());
}

void tWndGPSMap::OnCommandEvent(int32_t event) {
  switch (event) {
    case kChartEventSelectionInformation: OpenSelection(true); break;
    case kChartEventNewWaypoint:
      if (CursorOn)
        NewWaypointAtCursor();
      else
        NewWaypointAtVessel();
      break;
    case kChartEventExit:
      OnExitKey(true);
      OnExitKey(false);
      break;
    case kChartEventMoveWaypoint: StartMovingWaypoint(); break;
    case kChartEventEndMove: EndMovingWaypoint(); break;
    case kChartEventEditWaypoint:
      if (!Selection.WaypointFound) break;
      // A waypoint that belongs to a route gets a message in place of the editor.
      if (Selection.RoutesUsingWaypoint > 0)
        ShowMessage(kPhraseWaypointInRoute);
      else
        tWaypointWindows::OpenEditor(this, Selection.WaypointSlot, Selection.WaypointRecord, false);
      break;
    // For a waypoint used by two routes, the question is whether to remove the point from the
    // selected route; if no route is selected with it, nothing is asked.
    case kChartEventDelete:
      // A waypoint a route uses is not deleted from here.
      if (Selection.WaypointFound && Selection.RoutesUsingWaypoint == 0)
        AskDeleteWaypoint();
      else if (Selection.RouteFound)
        AskRemovePoint();
      break;
    case kChartEventRouteVisibility:
      if (Selection.RouteFound) AskRouteVisibility();
      break;
    case kChartEventEditRoute:
      if (Selection.RouteFound) tRouteWindows::OpenEditor(this, Selection.RouteSlot);
      break;
    case kChartEventDeleteRoute:
      if (Selection.RouteFound) AskDeleteRoute();
      break;
    default: break;  // 40, 54 and every other number
  }
}

// Adds the point under the cursor to the route being built, in three stages: find or store a
// waypoint, insert its slot as a leg, then save, notify and move the insertion index on. Each
// stage depends on the one before, and a failure ends in a message.
void tWndGPSMap::AddRoutePoint() {
  tInterfaceDataStorage storage;
  const tChartSelection& s = Selection;
  int16_t slot = -1;
  int32_t stored = kStored;
  tWaypointRecord record;
  record.CreationTime = WaypointCreationTimeNow();
  // A selected waypoint of kind 0 is used as it stands, so no second copy is stored. One of
  // another kind is stored as a new waypoint from its record, which also replaces the creation
  // time set above.
  if (s.WaypointFound && s.WaypointRecord.Kind == 0) {
    slot = s.WaypointSlot;
  } else if (s.WaypointFound) {
    record = s.WaypointRecord;
    stored = storage.AddWaypoint(record, slot);
  } else if (s.FeatureFound && IsPointOrLineFeature(s.FeatureKind) && !s.FeatureTexts[0].IsEmpty()) {
    record.Name = OneLine(s.FeatureTexts[0]);
    record.Position = s.FeaturePosition;
    record.Symbol = kDefaultWaypointSymbol;
    stored = storage.AddWaypoint(record, slot);
  } else {
    record.Position = s.TrailFound ? s.TrailPoint : Settings.cursorPosition;
    int32_t selector = Language;
    storage.GetNextWaypointName(selector, record.Name);
    record.Symbol = kDefaultWaypointSymbol;
    stored = storage.AddWaypoint(record, slot);
  }
  if (stored != kStored) {
    ShowMessage(stored == kNoSlot ? kPhraseNoWaypointSlot : kPhraseStoreFull);
    return;
  }
  // Refreshed before the insertion, because EditedLeg.Before must be the point ahead of the
  // insertion index for the new leg to be drawn from it. With index 2 that is the point of leg 1.
  CacheEditedLegEnds();
  const int32_t inserted = storage.InsertRouteLeg(Settings.routeSlot, Settings.routePointIndex, slot);
  switch (inserted) {
    case kStored: {
      // The names are renumbered before the route is saved, so that the saved route has the new
      // numbering. The navigator is then told the index the leg went in at, which is why the index
      // is increased further down.
      RenumberRoutePointNames(Settings.routeSlot, true);
      storage.SaveRoute(Settings.routeSlot);
      EventGenerator().Navigation.RouteLegInserted(int16_t(Settings.routeSlot),
                                                   int16_t(Settings.routePointIndex));
      // The leg into the new point shows now; the frame asked for below
      // brings it drawn by the route layer.
      tWaypointRecord added;
      if (EditedLeg.BeforeValid && storage.GetWaypoint(slot, added) == 0)
        DrawLegOnCanvas(EditedLeg.Before, added.Position);
      // The next point goes behind the one just added: after an insertion at 2 the index is 3. The
      // ends are cached again so that the rubber band starts from the new point.
      ++Settings.routePointIndex;
      PutMapSettings(Instance, Settings);
      CacheEditedLegEnds();
      // A frame already under way was begun without the new leg, so it is given up before another
      // is requested.
      AbortFrame();
      NewFrameNeeded = true;
      RequestFrame();
      break;
    }
    case kRouteFull: ShowMessage(kPhraseRouteFull); break;
    default:
      // The route went away or shrank under the page (another page changed
      // it): said, not ignored.
      DebugPrint("Chart page: route %d refused a point at %d (%d)\n", int(Settings.routeSlot),
                 int(Settings.routePointIndex), int(inserted));
      ShowMessage(kPhraseRouteChanged);
      break;
  }
}
