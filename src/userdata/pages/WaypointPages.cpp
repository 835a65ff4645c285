/*
 * Connects the waypoint, route and trail windows to the rest of the program and holds the helpers
 * those windows share. RegisterWaypointPages enters the list pages in the window catalogue by
 * class name and installs hooks, through which other code opens the editors and data windows
 * without knowing their classes. The helpers build message boxes from phrase numbers, hand a place
 * to the chart page through the stored map settings, and close or annotate a list page.
 */
#include "userdata/pages/WaypointPages.h"

#include "plotter/PackagePlotter.h"

#include <algorithm>

#include "database/DatabaseMessages.h"
#include "database/MapFeatures.h"
#include "database/PackageDatabase.h"
#include "events/PackageEventGenerator.h"
#include "gps/Positions.h"
#include "graphics/GlyphSets.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Phrase.h"
#include "plotter/MapSettings.h"
#include "search/PackageDataSearch.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "userdata/UserDataWindows.h"
#include "userdata/pages/WndGPSEditRoute.h"
#include "userdata/pages/WndGPSEditTrail.h"
#include "userdata/pages/WndGPSEditWaypoint.h"
#include "userdata/pages/WndGPSRoutes.h"
#include "userdata/pages/WndGPSTrails.h"
#include "userdata/pages/WndGPSWaypointData.h"
#include "userdata/pages/WndGPSWaypoints.h"
#include "userdata/pages/WndTabbedWaypointsRoutesTrails.h"
#include "windows/TabWindow.h"
#include "windows/WindowCatalogue.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr double kShowOnChartRange = 2000.0;
constexpr int32_t kChartGroup = 2;

// A negative slot opens the editor on a new waypoint that starts from the record. For a stored
// slot the record is not used: the editor gets the slot alone.
void OpenEditorHook(tWindow* parent, int32_t slot, const tWaypointRecord& record, bool atCursor) {
  if (slot < 0)
    NewChildWindow<tWndGPSEditWaypoint>(parent, slot, record, tWaypointPickRequest{}, atCursor);
  else
    NewChildWindow<tWndGPSEditWaypoint>(parent, slot, atCursor);
}

void OpenNewEditorHook(tWindow* parent, bool atCursor) {
  NewChildWindow<tWndGPSEditWaypoint>(parent, -1, atCursor);
}

void OpenDataHook(tWindow* parent, int32_t slot) {
  NewChildWindow<tWndGPSWaypointData>(parent, true, slot, tResourceID(), false, tWaypointPickRequest{});
}

void OpenRouteEditorHook(tWindow* parent, int32_t routeSlot) {
  NewChildWindow<tWndGPSEditRoute>(parent, routeSlot);
}

// The chart cursor's point carries only what the cursor box shows: the
// window describes the whole feature, which the chart gives again under its
// name at its place. An exit, an address or a point the chart does not
// hold again keeps the feature it came with.
tResourceID WholeFeature(const tResourceID& feature) {
  tPackageDatabase database;
  // The whole feature is looked for only when this one is a point with readable information and a
  // name to search by.
  int32_t kind = 0;
  tMapFeatureInfo info;
  if (database.GetObjectKind(feature, kind) != 0 || kind != int32_t(eMapFeatureKind::kPoint) ||
      database.GetFeatureInfo(feature, info) != 0 || info.Name.IsEmpty())
    return feature;
  tString name = info.Name;
  // A name broken over two lines is searched as one: "Old" and "Pier" with a line feed between
  // them become "Old Pier".
  name.ReplaceUnit('\r', ' ');
  name.ReplaceUnit('\n', ' ');
  tResourceID whole;
  // The search must both succeed and set the id; otherwise the caller's feature is the answer, so
  // the data window opens in either case.
  return tPackageDataSearch().FindFeatureName(info.Position, name, whole) == 0 && whole.IsSet() ? whole
                                                                                                : feature;
}

// The false and the slot -1 mark a chart feature, where OpenDataHook passes true and a stored
// slot.
void OpenFeatureDataHook(tWindow* parent, const tResourceID& feature) {
  NewChildWindow<tWndGPSWaypointData>(parent, false, -1, WholeFeature(feature), false,
                                      tWaypointPickRequest{});
}

void OpenTrailEditorHook(tWindow* parent, int32_t trailSlot) {
  NewChildWindow<tWndGPSEditTrail>(parent, trailSlot);
}

}  // namespace

// The catalogue finds a page by the text given here, so a class name must match the text its
// openers use. The hooks are filled in completely before they are installed in one call.
void RegisterWaypointPages() {
  RegisterWindowClass("tWndGPSWaypoints", &tWndGPSWaypoints::Create);
  RegisterWindowClass("tWndTabbedWaypointsRoutesTrails", &tWndTabbedWaypointsRoutesTrails::Create);
  RegisterWindowClass("tWndGPSRoutes", &tWndGPSRoutes::Create);
  RegisterWindowClass("tWndGPSTrails", &tWndGPSTrails::Create);
  InstallRouteLegTexts();
  tWaypointWindowHooks hooks;
  hooks.OpenEditor = &OpenEditorHook;
  hooks.OpenNewEditor = &OpenNewEditorHook;
  hooks.OpenData = &OpenDataHook;
  hooks.OpenFeatureData = &OpenFeatureDataHook;
  hooks.OpenRouteEditor = &OpenRouteEditorHook;
  hooks.OpenTrailEditor = &OpenTrailEditorHook;
  SetWaypointWindowHooks(hooks);
}

namespace waypointpages {

tString Phrase(int32_t id, int32_t language) { return tString(GetPhrase(id, language)); }

// Without an owner the text is in language 0. The box takes a fixed array of buttons, and the
// slots after the first are empty strings.
tRef<tWindow> ShowNotice(tWindow* owner, int32_t title, int32_t message, int32_t icon, int32_t button) {
  const int32_t language = owner ? owner->Language : 0;
  const tString buttons[kPopupButtonSlots] = {Phrase(button, language), tString(), tString(), tString()};
  const tString helps[kPopupButtonSlots];
  return tRef<tWindow>(NewChildWindow<tWndPopupBox>(owner, Phrase(title, language), Phrase(message, language),
                                                    icon, 0, true, int16_t(1), buttons, false, false, helps));
}

// The title is a phrase number, but the message is finished text, so that a caller can first put a
// name into it with WithName. focused counts the buttons from 1.
tRef<tWindow> Ask(tWindow* owner, int32_t title, const tString& message, int32_t icon, int32_t button1,
                  int32_t help1, int32_t button2, int32_t help2, int16_t focused) {
  const int32_t language = owner ? owner->Language : 0;
  const tString buttons[kPopupButtonSlots] = {Phrase(button1, language), Phrase(button2, language), tString(),
                                              tString()};
  const tString helps[kPopupButtonSlots] = {Phrase(help1, language), Phrase(help2, language), tString(),
                                            tString()};
  return tRef<tWindow>(NewChildWindow<tWndPopupBox>(owner, Phrase(title, language), message, icon, 0, true,
                                                    focused, buttons, false, false, helps));
}

tString WithName(const tString& phrase, const tString& name) {
  tString text = phrase;
  ReplacePhraseToken(text, tString("[name]"), name);
  return text;
}

void ShowPlaceOnChart(const tMercatorPoint& position, int32_t viewKind) {
  tMapSettings settings;
  GetMapSettings(0, settings);
  // The view is saved before the lines below overwrite it; saving later would store the new place
  // as the one to return to.
  settings.savedRange = settings.range;
  settings.savedCursorActive = settings.cursorActive;
  settings.savedCursorPosition = settings.cursorPosition;
  settings.savedViewCentre = settings.viewCentre;
  // The range is only ever narrowed: 5000 becomes 2000, while 800 stays 800.
  settings.range = std::min(settings.range, kShowOnChartRange);
  settings.cursorActive = true;
  settings.cursorPosition = position;
  settings.viewCentre = position;
  settings.mode = viewKind;
  // The mode is read before the chart group opens, so it still names the page the user comes from.
  int32_t mode = 0;
  tInterfaceDataStorage().GetCurrentMode(mode);
  settings.returnGroup = mode;
  settings.returnVariant = 0;
  // The settings are stored before the group opens, so the chart page can start from the new view.
  PutMapSettings(0, settings);
  tInterfaceGroupManager groups;
  groups.OpenGroup(kChartGroup, 0);
  groups.SetAllWindowsVisible(0);
}

// position is left untouched without a fix, so callers must check the answer before using it. The
// seconds are fetched only because the call delivers both.
bool VesselPosition(tMercatorPoint& position) {
  tLatLon vessel{};
  int32_t seconds = 0;
  const bool valid = tPackageEventGenerator().GetFixAndDate(vessel, seconds);
  if (valid) position = LatLonToMercator(vessel);
  return valid;
}

void CloseListHost(tWindow& page) {
  // The tabbed page covers the screen, so only its being a tab host tells
  // it apart from an editor a picker was opened over, which must stay.
  if (auto* host = dynamic_cast<tTabWindow*>(page.Parent))
    host->Close();
  else
    page.Close();
}

tRef<tWindow> ShowLayerHintOnce(tWindow* owner, bool& shown, bool rows, int32_t layerByte, int32_t message,
                                int32_t icon) {
  if (shown || !rows) return tRef<tWindow>();
  // The check counts as done even when the layer turns out to be visible: hiding the layer later
  // brings no notice until the page resets shown. An empty list returns earlier and leaves shown
  // as it was.
  shown = true;
  uint8_t flags[kOptions31Size] = {};
  tPackagePlotter().ReadOptions31(0, flags);
  // layerByte indexes the options record directly and must be below kOptions31Size; a zero byte
  // means that the layer is hidden.
  if (flags[layerByte] != 0) return tRef<tWindow>();
  return ShowNotice(owner, 237, message, icon, kOkPhrase);
}

}  // namespace waypointpages
