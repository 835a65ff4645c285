// The behaviour of the chart and page menus' lines: the chart and steer
// context menus, the chart window options, navigation and the chart source.
//
// Every command that changes a setting writes its record and posts the
// group manager's options-changed notice, on which the open pages reload.
// The chart records are those of the chart page instance the focused page
// published, except the cursor switches, which are always instance 0's.
//
// Runs on the group manager's task under the window lock, like every line.

#include <iterator>

#include "database/PackageDatabase.h"
#include "events/CursorTarget.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "groups/ChartSources.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "groups/SettingsActions.h"
#include "groups/WndMenuItem.h"
#include "kernel/Serialize.h"
#include "kernel/UnitOptions.h"
#include "plotter/MapSettings.h"
#include "plotter/PackagePlotter.h"
#include "settings/WndMagVarInput.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/ResourceEvent.h"
#include "userdata/RouteSettings.h"
#include "windows/DropDown.h"
#include "windows/Label.h"
#include "windows/WndPopupBox.h"

namespace {

enum : int32_t {
  kDialogGroup = 1,
  kChartDataOptionsWindow = 22,
  kWaypointsRoutesTrailsWindow = 2055,
  kOverlayMenu = 11,
  kNavigationSettingsMenu = 14,
  kCancelNavigationConfirmed = 1,
  kRecord156 = 156,
  kUnitOptionsRecord = 4,
};

// The chart page instance whose cursor switches every chart menu sets.
constexpr int32_t kCursorPageInstance = 0;

// The course line's lengths by list entry, in the distance unit; 0 is off.
constexpr float kCourseLineLengths[] = {0.0f, 1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 50.0f, 100.0f};
// The chart view's orientations by list entry.
constexpr int32_t kOrientationsByEntry[] = {kNorthUp, kCourseUp, kHeadingUp};

// The go-to without a fix.
enum : int32_t {
  kNoFixTitlePhrase = 1162,
  kNoFixMessagePhrase = 417,
  kNoFixImage = 72,
};

// The chart feature kinds the go-to line names.
enum : int32_t {
  kPointFeature = 1,
  kOrvanePointFeature = 6,
  kHighwayExitFeature = 8,
};

int32_t CurrentChartInstance() { return tPackageEventGenerator::GetChartCursor().Instance; }

void OptionsChanged() { tInterfaceGroupManager().OptionsChanged(); }

// Menus give way to the window they open.
void OpenDialog(int32_t window) {
  tMenuServer::CloseAllMenus();
  tInterfaceGroupManager().OpenWindow(tInt32Pair{kDialogGroup, window});
}

// A list line acts on its chosen entry once the drop-down is closed; while
// it is open the key belongs to the list. -1 when there is no choice.
int32_t ChosenEntry(const tRef<tDropDownBox>& list) {
  if (!list || list->Editing) return -1;
  return list->GetSelectedIndex();
}

// One of the plotter's layer flags of the current chart page, inverted.
void ToggleLayer(int32_t index) {
  const int16_t slot = int16_t(CurrentChartInstance());
  tPackagePlotter plotter;
  uint8_t flags[kOptions31Size] = {};
  plotter.ReadOptions31(slot, flags);
  flags[index] = flags[index] ? 0 : 1;
  plotter.WriteOptions31(slot, flags);
  OptionsChanged();
}

// The chart page settings of an instance, changed; the menus close so that
// the page shows the new state at once.
template <class tChange>
void ChangeChartPage(int32_t instance, tChange change) {
  tMapSettings settings;
  GetMapSettings(instance, settings);
  change(settings);
  PutMapSettings(instance, settings);
  tMenuServer::CloseAllMenus();
  OptionsChanged();
}

template <class tChange>
void ChangeChartWindow(tChange change) {
  const int32_t instance = CurrentChartInstance();
  tChartWindowOptions options;
  GetChartWindowOptions(instance, options);
  change(options);
  PutChartWindowOptions(instance, options);
  OptionsChanged();
}

void StoreUnitOptionsNow(const tUnitOptions& options) {
  SaveUnitOptions(options);
  int32_t id = kUnitOptionsRecord;
  tInterfaceDataStorage().CommitObject(id, 0);
  OptionsChanged();
}

int16_t ReadRecord156() {
  tPackedOptions record;
  int32_t id = kRecord156;
  int16_t value = 0;
  if (tInterfaceDataStorage().ReadObject(id, 0, record) == 0) record.ReadInt16(value);
  return record.ReadPastEnd ? 0 : value;
}

}  // namespace

// --- windows and sub-menus

void tWndMenuItem::OpenChartDataOptionsWindow(int32_t) { OpenDialog(kChartDataOptionsWindow); }
void tWndMenuItem::OpenWaypointsRoutesTrailsWindow(int32_t) { OpenDialog(kWaypointsRoutesTrailsWindow); }
void tWndMenuItem::OpenOverlayMenu(int32_t) { tMenuServer::OpenMenu(kOverlayMenu); }

// A page's menu ends with the way to the main menu, which replaces it.
void tWndMenuItem::ReturnToMainMenu(int32_t) {
  tMenuServer::CloseAllMenus();
  tMenuServer::OpenMenu(kMainMenuNumber);
}

// --- on/off lines

// The box has already taken its new state: the boxes follow it.
void tWndMenuItem::ToggleDataOverlays(int32_t) {
  WriteDataOverlaysShown(CheckBox ? CheckBox->Ticked != 0 : !ReadDataOverlaysShown());
  OptionsChanged();
}

void tWndMenuItem::ToggleChartOption2005(int32_t) { ToggleLayer(kShowGrid); }
void tWndMenuItem::ToggleChartOption2035(int32_t) { ToggleLayer(kShowWaypoints); }
void tWndMenuItem::ToggleChartOption2036(int32_t) { ToggleLayer(kShowRoutes); }
void tWndMenuItem::ToggleChartOption2037(int32_t) { ToggleLayer(kShowTrails); }

// --- the chart page's cursor and measuring

// Cursor off: the page offers it back ("Cursor on") from then on.
void tWndMenuItem::ClearChartPageFlag(int32_t) {
  ChangeChartPage(kCursorPageInstance, [](tMapSettings& s) {
    s.cursorActive = false;
    s.cursorRecallable = true;
  });
}

void tWndMenuItem::SetChartPageFlag(int32_t) {
  ChangeChartPage(kCursorPageInstance, [](tMapSettings& s) { s.cursorActive = true; });
}

// Measuring starts from the boat until ENTER fixes an anchor.
void tWndMenuItem::EnterChartPageMode1(int32_t) {
  ChangeChartPage(CurrentChartInstance(), [](tMapSettings& s) {
    s.mode = kChartModeMeasure;
    s.measureAnchorSet = false;
  });
}

void tWndMenuItem::LeaveChartPageMode1(int32_t) {
  ChangeChartPage(CurrentChartInstance(), [](tMapSettings& s) { s.mode = kChartModeNormal; });
}

// --- chart window options

// Both selectors, so that a page mode's end, which restores the saved one,
// keeps the choice.
void tWndMenuItem::ApplyChartWindowOption2012(int32_t) {
  const int32_t entry = ChosenEntry(List);
  if (entry < 0 || entry >= int32_t(std::size(kOrientationsByEntry))) return;
  ChangeChartWindow(
      [entry](tChartWindowOptions& o) { o.orientation = o.savedOrientation = kOrientationsByEntry[entry]; });
}

void tWndMenuItem::ApplyChartWindowOption2034(int32_t) {
  const int32_t entry = ChosenEntry(List);
  if (entry < 0 || entry >= int32_t(std::size(kCourseLineLengths))) return;
  ChangeChartWindow([entry](tChartWindowOptions& o) {
    o.cogExtension = kCourseLineLengths[entry];
    o.flag12 = 1;
  });
}

// --- chart options (record 32)

// Entry 0 is the basic detail, stored as 1; the list reads it back so.
void tWndMenuItem::ApplyChartOption2033(int32_t) {
  const int32_t entry = ChosenEntry(List);
  if (entry < 0) return;
  const int16_t slot = int16_t(CurrentChartInstance());
  tPackagePlotter plotter;
  tPlotterOptions32 options;
  plotter.ReadOptions32(slot, options);
  options.chartOption8 = entry == 0;
  plotter.WriteOptions32(slot, options);
  OptionsChanged();
  tMenuServer::CloseAllMenus();
}

// The list is built anew each time the menu opens, from the card as it is
// now; a stored source the card can no longer give is repaired at once.
void tWndMenuItem::FillChartSelectionList() {
  const int16_t slot = int16_t(CurrentChartInstance());
  tPackagePlotter plotter;
  tPlotterOptions32 options;
  plotter.ReadOptions32(slot, options);
  const tChartSourceChoices choices = ListChartSources(options.chartOption3);
  if (choices.Source != options.chartOption3) {
    options.chartOption3 = choices.Source;
    plotter.WriteOptions32(slot, options);
  }
  FillPhraseList(choices.Phrases, choices.Count, choices.Selected, StandardWidth175());
}

// The chosen entry is known by its caption.
void tWndMenuItem::ApplyChartSelection(int32_t) {
  const int32_t entry = ChosenEntry(List);
  if (entry < 0) return;
  const int16_t source = ChartSourceOfCaption(List->List.GetItemText(int16_t(entry)), Language);
  if (source < 0) return;
  const int16_t slot = int16_t(CurrentChartInstance());
  tPackagePlotter plotter;
  tPlotterOptions32 options;
  plotter.ReadOptions32(slot, options);
  tPackageDatabase database;
  const bool wasCard = options.chartOption3 >= kOrvaneNv2Charts && options.chartOption3 <= kOrvaneNv3Charts;
  if (source == kBuiltInCharts && wasCard) database.CloseOrvaneObjects();
  database.SetOrvaneDataSetOption(source == kOrvaneNv3Charts ? 1 : 0);
  options.chartOption3 = source;
  plotter.WriteOptions32(slot, options);
  database.ScanFiles();
  OptionsChanged();
  tMenuServer::CloseAllMenus();
}

// --- navigation

void tWndMenuItem::ConfirmCancelNavigation(int32_t result) {
  if (result != kCancelNavigationConfirmed) return;
  tPackageEventGenerator().CancelNavigation();
  OptionsChanged();
}

void tWndMenuItem::GotoFromChart(int32_t) {
  if (!tPackageEventGenerator().IsPositionFixValid()) {
    const tString answers[kPopupButtonSlots];
    const tString helps[kPopupButtonSlots];
    NewChildWindow<tWndPopupBox>(this, PhraseText(kNoFixTitlePhrase), PhraseText(kNoFixMessagePhrase),
                                 kNoFixImage, 0, true, int16_t(1), answers, false, false, helps);
    return;
  }
  tMenuServer::CloseAllMenus();
  PostResourceEvent(tResourceID());
  OptionsChanged();
}

// The go-to line names its target. A feature the last search did not find
// is no target, whatever kind its last answer had.
void tWndMenuItem::RefreshGotoLabel() {
  if (!ValueLabel) return;
  tCursorTarget target;
  tPackageEventGenerator().GetCursorTarget(CurrentChartInstance(), target);
  tString name = PhraseText(0);
  if (target.IsWaypoint) {
    tWaypointRecord waypoint;
    tInterfaceDataStorage().GetWaypoint(target.WaypointSlot, waypoint);
    name = waypoint.Name;
  } else if (target.HasFeature && (target.Kind == kHighwayExitFeature || target.Kind == kPointFeature)) {
    name = target.Name;
  } else if (target.HasFeature && target.Kind == kOrvanePointFeature) {
    tMapFeatureInfo info;
    tPackageDatabase().GetFeatureInfo(target.Feature, info);
    name = info.Name.IsEmpty() ? target.Name : info.Name;
  }
  ValueLabel->SetCaption(name, false);
  ValueLabel->SetVisible(true);
}

// --- units of the navigation menu (record 4)

// The menu opens again, so that the variation line shows only with
// magnetic bearings.
void tWndMenuItem::ApplyUnitChoice2030(int32_t) {
  const int32_t entry = ChosenEntry(List);
  if (entry < 0) return;
  ApplyUnitChoice(kItemHeadingReference, entry);
  tMenuServer::CloseMenu();
  tMenuServer::OpenMenu(kNavigationSettingsMenu);
}

// Manual (entry 0) opens the variation's entry dialog at once; automatic
// opens nothing.
void tWndMenuItem::ApplyMagneticVariationMode(int32_t) {
  const int32_t entry = ChosenEntry(List);
  if (entry != 0 && entry != 1) return;
  tUnitOptions options;
  LoadUnitOptions(options);
  options.VariationAutomatic = entry == 1;
  StoreUnitOptionsNow(options);
  if (entry == 0) {
    tMenuServer::CloseAllMenus();
    NewChildWindow<tWndMagVarInput>(this);
  }
}

// --- routes and the unshown choice of record 156

void tWndMenuItem::ApplyRouteListOption(int32_t) {
  const int32_t entry = ChosenEntry(List);
  if (entry < 0) return;
  WriteRouteSettings(entry);
  OptionsChanged();
}

void tWndMenuItem::FillRecord156List() {
  if (!List) return;
  static constexpr int32_t kPairs[3][2] = {{131, 1350}, {1352, 1230}, {1340, 18}};
  SetListWidth175();
  List->Clear();
  for (const auto& pair : kPairs)
    List->AddItem(PhraseText(pair[0]) + tString("/") + PhraseText(pair[1]), tString());
  List->SelectItem(ReadRecord156());
  List->SetVisible(true);
}

void tWndMenuItem::ApplyRecord156Choice(int32_t) {
  const int32_t entry = ChosenEntry(List);
  if (entry < 0) return;
  tPackedOptions record;
  record.WriteInt16(int16_t(entry));
  int32_t id = kRecord156;
  tInterfaceDataStorage().WriteObject(id, 0, record);
}
