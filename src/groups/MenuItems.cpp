// The behaviour of the general menu lines: sub-menus, page events, on/off
// settings, unit lists, value labels, confirmations and the windows they
// open. Each reads or writes one setting through the package that owns it;
// none keeps state of its own.
//
// Runs on the group manager's task under the window lock, like every line.

#include <cmath>
#include <cstdio>

#include "device/ModelTable.h"
#include "events/EventListeners.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "gps/PackageGPS.h"
#include "graphics/PackageGraphics.h"
#include "groups/MenuServer.h"
#include "groups/MenuTables.h"
#include "groups/SettingsMenuCommands.h"
#include "groups/WndMenuItem.h"
#include "kernel/Maths.h"
#include "kernel/StringNumbers.h"
#include "kernel/UnitFactors.h"
#include "kernel/UnitOptions.h"
#include "plotter/MapSettings.h"
#include "plotter/PackagePlotter.h"
#include "settings/SmallAndLargeDistanceInput.h"
#include "settings/WndNMEA0183SentenceSelection.h"
#include "settings/WndShallowWaterInput.h"
#include "sonarpages/SonarPageOptions.h"
#include "tides/pages/WndFind.h"
#include "userdata/RouteSettings.h"
#include "userdata/UserDataWindows.h"
#include "windows/DropDown.h"
#include "windows/Label.h"
#include "windows/WndPopupBox.h"

namespace {

// The sonar page the options belong to. The event generator publishes no
// current sonar page: the first.

// The chart page the options belong to: the instance the focused chart
// page published.
int32_t CurrentChartWindow() { return tPackageEventGenerator::GetChartCursor().Instance; }

// Small-distance units: factor from nautical miles and phrase, by selector.
struct tDistanceUnit {
  double Factor;
  int32_t Phrase;
};
constexpr tDistanceUnit kSmallDistanceUnits[] = {
    {kUnitsPerNauticalMile[3], 1324}, {kUnitsPerNauticalMile[4], 174}, {kUnitsPerNauticalMile[5], 148}};
// Depth units: factor from feet, decimals and phrase, by selector.
struct tDepthUnit {
  double Factor;
  int32_t Decimals;
  int32_t Phrase;
};
constexpr tDepthUnit kDepthUnits[] = {
    {kDepthUnitsPerFoot[0], 0, 1324}, {kDepthUnitsPerFoot[1], 1, 176}, {kDepthUnitsPerFoot[2], 1, 148}};
// Distance unit phrases by the distance selector.
constexpr int32_t kDistancePhrases[] = {146, 1323, 147};

template <class T, size_t N>
const T& Pick(const T (&table)[N], int32_t selector) {
  return table[selector >= 0 && size_t(selector) < N ? size_t(selector) : 0];
}

// Unit choice lists: phrases, width and the selector they show.
struct tUnitList {
  int32_t Phrases[3];
  int32_t Count;
  int16_t Width;
  int32_t Selector;  // index into tUnitOptions::S
};
constexpr tUnitList kUnitChoice46 = {{113, 114, 115}, 3, 175, 0};
constexpr tUnitList kUnitChoice47 = {{1294, 112, 116}, 3, 125, 1};
constexpr tUnitList kUnitChoice48 = {{109, 1293, 110}, 3, 125, 2};
constexpr tUnitList kUnitChoice49 = {{1294, 1297, 116}, 3, 125, 6};
constexpr tUnitList kUnitChoice50 = {{1294, 116}, 2, 125, 7};
constexpr tUnitList kUnitChoice51 = {{120, 121}, 2, 125, 4};
constexpr tUnitList kUnitChoice2030 = {{43, 1292}, 2, 125, 9};
constexpr int32_t kUnitsPresetPhrases[] = {1114, 1115, 990};

// Page-event and box constants.
constexpr int32_t kOptionsChangedEvent = 50;
constexpr int32_t kQuestionIcon = 74;
// The chart orientations' list lines and helps: "North up", "Course up" and
// "Heading up".
constexpr int32_t kNorthUpPhrase = 1256, kNorthUpHelp = 1094, kCourseUpPhrase = 1257, kCourseUpHelp = 760;
constexpr int32_t kHeadingUpPhrase = 1218, kHeadingUpHelp = 1217;
// The factory reset question: "Factory reset", "Reset every setting to its
// factory value?" (with "Navigation stops and the chart layers are reset."
// on units with charts), "Reset" / "Reset every setting." and "Cancel" /
// "Keep the current settings.".
constexpr int32_t kFactoryResetTitle = 716, kFactoryResetMessage = 623, kFactoryResetChartNote = 681;
constexpr int32_t kResetPhrase = 715, kResetHelp = 696, kCancelPhrase = 1416, kKeepSettingsHelp = 688;
// The cancel-navigation question: "Confirm", "Stop navigating?", "Yes" and "No".
constexpr int32_t kConfirmTitle = 1414, kStopNavigatingMessage = 1562, kYesPhrase = 1408, kNoPhrase = 1409;

tUnitOptions CurrentUnitOptions() {
  tUnitOptions options;
  LoadUnitOptions(options);
  return options;
}

tNavigationAlarmSettings NavigationAlarms() {
  tNavigationAlarmSettings record;
  tPackageEventGenerator().LoadNavigationAlarms(record);
  return record;
}

tSonarAlarmSettings SonarAlarms() {
  tSonarAlarmSettings record;
  tPackageEventGenerator().LoadSonarAlarms(record);
  return record;
}

uint8_t Options31Byte(int32_t index) {
  uint8_t flags[kOptions31Size] = {};
  tPackagePlotter().ReadOptions31(int16_t(CurrentChartWindow()), flags);
  return flags[index];
}

tString Number(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(value));
  return tString(text);
}

}  // namespace

// --- sub-menus and page events

void tWndMenuItem::OpenMenu10(int32_t) { tMenuServer::OpenMenu(10); }
void tWndMenuItem::OpenMenu13(int32_t) { tMenuServer::OpenMenu(13); }
void tWndMenuItem::OpenMenu14(int32_t) { tMenuServer::OpenMenu(14); }
void tWndMenuItem::OpenMenu15(int32_t) { tMenuServer::OpenMenu(15); }
void tWndMenuItem::OpenMenu16(int32_t) { tMenuServer::OpenMenu(16); }
void tWndMenuItem::OpenMenu17(int32_t) { tMenuServer::OpenMenu(17); }
void tWndMenuItem::OpenMenu23(int32_t) { tMenuServer::OpenMenu(23); }
void tWndMenuItem::OpenMenu24(int32_t) { tMenuServer::OpenMenu(24); }

void tWndMenuItem::PostEventItem(int32_t) {
  const tMenuDefinition* definition = FindMenuDefinition(ItemId());
  tMenuServer::CloseAllMenus();
  if (definition && definition->Event != 0) tPackageEventGenerator().PostRedrawEvent(definition->Event);
}

void tWndMenuItem::DoNothing(int32_t) {}

// --- on/off settings

bool tWndMenuItem::IsDataOverlaysShown() { return ReadDataOverlaysShown(); }

bool tWndMenuItem::IsSimulatorOn() {
  tSimulatorSettings settings;
  tPackageGPS().ReadSimulatorSettings(settings);
  return settings.Simulate;
}

bool tWndMenuItem::IsGpsOption68Set() {
  bool flag = false;
  tPackageGPS().ReadOption68(flag);
  return flag;
}

// The page options of the page kind whose sonar page has the focus.
bool tWndMenuItem::IsSonarPageOption13Set() {
  tSonarPageOptions record;
  ReadSonarPageOptions(tPackageEventGenerator::GetCurrentSonarSlot(), record);
  return record.TemperatureGraph;
}

bool tWndMenuItem::IsSonarPageOption12Set() {
  tSonarPageOptions record;
  ReadSonarPageOptions(tPackageEventGenerator::GetCurrentSonarSlot(), record);
  return record.AmplitudeStrip;
}

void tWndMenuItem::ToggleSonarPageOption13(int32_t) {
  const int32_t slot = tPackageEventGenerator::GetCurrentSonarSlot();
  tSonarPageOptions record;
  ReadSonarPageOptions(slot, record);
  record.TemperatureGraph = !record.TemperatureGraph;
  WriteSonarPageOptions(slot, record);
}

void tWndMenuItem::ToggleSonarPageOption12(int32_t) {
  const int32_t slot = tPackageEventGenerator::GetCurrentSonarSlot();
  tSonarPageOptions record;
  ReadSonarPageOptions(slot, record);
  record.AmplitudeStrip = !record.AmplitudeStrip;
  WriteSonarPageOptions(slot, record);
}

bool tWndMenuItem::IsSonarAlarm0On() { return SonarAlarms().ShallowOn; }
bool tWndMenuItem::IsSonarAlarm28On() { return SonarAlarms().FourthFlag; }

void tWndMenuItem::ToggleSonarAlarm0(int32_t) {
  tSonarAlarmSettings record = SonarAlarms();
  record.ShallowOn = !record.ShallowOn;
  tPackageEventGenerator().SaveSonarAlarms(record);
}

void tWndMenuItem::ToggleSonarAlarm28(int32_t) {
  tSonarAlarmSettings record = SonarAlarms();
  record.FourthFlag = !record.FourthFlag;
  tPackageEventGenerator().SaveSonarAlarms(record);
}

bool tWndMenuItem::IsArrivalAlarmOn() { return NavigationAlarms().ArrivalOn; }
bool tWndMenuItem::IsOffCourseAlarmOn() { return NavigationAlarms().OffCourseOn; }
bool tWndMenuItem::IsAnchorAlarmOn() { return NavigationAlarms().AnchorOn; }

void tWndMenuItem::ToggleArrivalAlarm(int32_t) {
  tNavigationAlarmSettings record = NavigationAlarms();
  record.ArrivalOn = !record.ArrivalOn;
  tPackageEventGenerator().SaveNavigationAlarms(record);
}

void tWndMenuItem::ToggleOffCourseAlarm(int32_t) {
  tNavigationAlarmSettings record = NavigationAlarms();
  record.OffCourseOn = !record.OffCourseOn;
  tPackageEventGenerator().SaveNavigationAlarms(record);
}

void tWndMenuItem::ToggleAnchorAlarm(int32_t) {
  tPackageEventGenerator events;
  tNavigationAlarmSettings record = NavigationAlarms();
  if (!record.AnchorOn) events.GotoMarkedPosition();
  record.AnchorOn = !record.AnchorOn;
  events.SaveNavigationAlarms(record);
}

bool tWndMenuItem::IsWaypointLayerOn() { return Options31Byte(0) != 0; }
bool tWndMenuItem::IsRouteLayerOn() { return Options31Byte(2) != 0; }
bool tWndMenuItem::IsGridLayerOn() { return Options31Byte(3) != 0; }
bool tWndMenuItem::IsTrailLayerOn() { return Options31Byte(kOptions31Trails) != 0; }

// --- unit lists

namespace {

void FillUnitList(tWndMenuItem& line, const tUnitList& list) {
  line.FillPhraseList(list.Phrases, list.Count, CurrentUnitOptions().S[list.Selector], list.Width);
}

}  // namespace

void tWndMenuItem::FillUnitsPresetList() {
  // A stored preset of 3 selects the last entry: the list clamps an index
  // past its end.
  const int32_t preset = CurrentUnitOptions().V[4];
  FillPhraseList(kUnitsPresetPhrases, 3, -1, 175);
  if (List && preset >= 0 && preset <= 3) List->SelectItem(int16_t(std::min(preset, 2)));
}

void tWndMenuItem::FillUnitChoice46() { FillUnitList(*this, kUnitChoice46); }
void tWndMenuItem::FillUnitChoice47() { FillUnitList(*this, kUnitChoice47); }
void tWndMenuItem::FillUnitChoice48() { FillUnitList(*this, kUnitChoice48); }
void tWndMenuItem::FillUnitChoice49() { FillUnitList(*this, kUnitChoice49); }
void tWndMenuItem::FillUnitChoice51() { FillUnitList(*this, kUnitChoice51); }
void tWndMenuItem::FillUnitChoice2030() { FillUnitList(*this, kUnitChoice2030); }

void tWndMenuItem::FillUnitChoice50() {
  if (ProductHasChart()) {
    FillUnitList(*this, kUnitChoice50);
  } else if (List) {
    SetListWidth(kUnitChoice50.Width);
    List->Clear();
  }
}

// --- other lists

tString tWndMenuItem::FormatVariationText(double degrees) const {
  tString text = FormatDoubleClamped(std::fabs(degrees), 3, 1);
  text.TrimLeft();
  return text + PhraseText(degrees <= 0.0 ? 1144 : 1143);
}

void tWndMenuItem::FillVariationList() {
  if (!List) return;
  RefillOnChange = 1;
  SetListWidth175();
  if (List->GetItemCount() == 2) List->Clear();
  const tUnitOptions options = CurrentUnitOptions();
  const double current = tPackageEventGenerator().GetMagneticVariation() * kShownDegreesPerRadian;
  List->AddItem(PhraseText(677) + tString(" ") + FormatVariationText(options.Variation), tString());
  List->AddItem(PhraseText(626) + tString(" ") + FormatVariationText(current), tString());
  List->SelectItem(options.VariationAutomatic ? 1 : 0);
  List->SetVisible(true);
}

// The basic detail (entry 0) is stored as 1 by the line's action: the list
// shows the stored choice.
void tWndMenuItem::FillChartOption14List() {
  tPlotterOptions32 record;
  tPackagePlotter().ReadOptions32(int16_t(CurrentChartWindow()), record);
  static constexpr int32_t kPhrases[] = {228, 227};
  FillPhraseList(kPhrases, 2, record.chartOption8 ? 0 : 1, StandardWidth175());
}

void tWndMenuItem::FillChartWindowList2034() {
  if (!List) return;
  static constexpr int32_t kSteps[] = {1, 2, 5, 10, 20, 50, 100};
  SetListWidth(100);
  List->Clear();
  List->AddItem(PhraseText(255), tString());
  const tString unit = PhraseText(Pick(kDistancePhrases, CurrentUnitOptions().S[kDistanceSelector]));
  tChartWindowOptions options;
  GetChartWindowOptions(CurrentChartWindow(), options);
  int16_t selected = 0;
  for (int32_t i = 0; i < 7; ++i) {
    List->AddItem(Number(kSteps[i]) + tString(" ") + unit, tString());
    if (options.cogExtension == float(kSteps[i])) selected = int16_t(i + 1);
  }
  List->SelectItem(selected);
  List->SetVisible(true);
}

void tWndMenuItem::FillChartWindowChoice2012() {
  if (!List) return;
  SetListWidth125();
  List->Clear();
  List->AddItemEx(PhraseText(kNorthUpPhrase), PhraseText(kNorthUpHelp), tString());
  List->AddItemEx(PhraseText(kCourseUpPhrase), PhraseText(kCourseUpHelp), tString());
  List->AddItemEx(PhraseText(kHeadingUpPhrase), PhraseText(kHeadingUpHelp), tString());
  tChartWindowOptions options;
  GetChartWindowOptions(CurrentChartWindow(), options);
  List->SelectItem(options.orientation == 0 ? 0 : options.orientation == 3 ? 2 : 1);
  List->SetVisible(true);
}

void tWndMenuItem::FillRouteSettingList() {
  if (!List) return;
  static constexpr int32_t kPhrases[] = {908, 906, 1227};
  static constexpr int32_t kSeconds[] = {949, 947, 948};
  int32_t widest = 0;
  for (int32_t phrase : kPhrases) {
    tShortPair size{0, 0};
    if (Graphics) Graphics->GetTextWidth(kMenuFont, PhraseText(phrase), false, size);
    widest = std::max<int32_t>(widest, size.first);
  }
  SetListWidth(int16_t(std::max<int32_t>(StandardWidth175(), widest + 29)));
  List->Clear();
  for (int32_t i = 0; i < 3; ++i)
    List->AddItemEx(PhraseText(kPhrases[i]), PhraseText(kSeconds[i]), tString());
  List->SelectItem(int16_t(ReadRouteSettings()));
  List->SetVisible(true);
}

void tWndMenuItem::FillGpsOption79List() {
  if (!List) return;
  RefillOnChange = 1;
  bool external = false;
  tPackageGPS().ReadOption79(external);
  static constexpr int32_t kPhrases[] = {1285, 1286};
  FillPhraseList(kPhrases, 2, external ? 1 : 0, 185);
}

// --- value labels

void tWndMenuItem::ShowValue(const tString& text) {
  if (!ValueLabel) return;
  ValueLabel->SetCaption(text, false);
  ValueLabel->SetVisible(true);
  RefillOnChange = 1;
}

tString tWndMenuItem::FormatSmallDistance(double nauticalMiles) const {
  const tDistanceUnit& unit = Pick(kSmallDistanceUnits, CurrentUnitOptions().S[kShortDistanceSelector]);
  return FormatDoubleClamped(nauticalMiles * unit.Factor, 5, 0) + PhraseText(unit.Phrase);
}

void tWndMenuItem::FillArrivalRadius() { ShowValue(FormatSmallDistance(NavigationAlarms().ArrivalRadius)); }
void tWndMenuItem::FillOffCourseLimit() { ShowValue(FormatSmallDistance(NavigationAlarms().OffCourseLimit)); }
void tWndMenuItem::FillAnchorRadius() { ShowValue(FormatSmallDistance(NavigationAlarms().AnchorRadius)); }

void tWndMenuItem::FillShallowWaterValue() {
  const tDepthUnit& unit = Pick(kDepthUnits, CurrentUnitOptions().S[kDepthSelector]);
  ShowValue(FormatDoubleClamped(SonarAlarms().ShallowDepth * unit.Factor, 5, unit.Decimals) +
            PhraseText(unit.Phrase));
}

void tWndMenuItem::FillLabel10335() {
  if (!ValueLabel) return;
  ValueLabel->SetRect(PackPoint(ValueLabel->X2 - 190, ValueLabel->Y1),
                      PackPoint(ValueLabel->X2, ValueLabel->Y2));
  ValueLabel->SetCaption(PhraseText(0), false);
  ValueLabel->SetVisible(true);
}

// The alarm distances and the shallow depth are typed in their entry
// dialogs, built by the lines on the lines' surface as the menus close.
void tWndMenuItem::OpenArrivalRadiusInput(int32_t) {
  tMenuServer::CloseAllMenus();
  NewChildWindow<tWndArrivalRadiusInput>(this);
}
void tWndMenuItem::OpenOffCourseInput(int32_t) {
  tMenuServer::CloseAllMenus();
  NewChildWindow<tWndOffCourseInput>(this);
}
void tWndMenuItem::OpenAnchorRadiusInput(int32_t) {
  tMenuServer::CloseAllMenus();
  NewChildWindow<tWndAnchorRadiusInput>(this);
}
void tWndMenuItem::OpenShallowWaterInput(int32_t) {
  tMenuServer::CloseAllMenus();
  NewChildWindow<tWndShallowWaterInput>(this);
}

// The NMEA 0183 output page is built by its line, on the line's surface.
void tWndMenuItem::OpenNmea0183OutputWindow(int32_t) {
  tMenuServer::CloseAllMenus();
  NewChildWindow<tWndNMEA0183SentenceSelection>(this);
}

// --- windows, dialogs and commands

void tWndMenuItem::ShowSystemInformation(int32_t) { RunSettingsCommand(ItemId(), this, Language); }

void tWndMenuItem::ConfirmFactoryReset(int32_t) {
  tString message = PhraseText(kFactoryResetMessage);
  if (ProductHasChart()) message = message + tString("\n") + PhraseText(kFactoryResetChartNote);
  const tString buttons[kPopupButtonSlots] = {PhraseText(kResetPhrase), PhraseText(kCancelPhrase), tString(),
                                              tString()};
  const tString helps[kPopupButtonSlots] = {PhraseText(kResetHelp), PhraseText(kKeepSettingsHelp), tString(),
                                            tString()};
  NewChildWindow<tWndPopupBox>(this, PhraseText(kFactoryResetTitle), message, kQuestionIcon, 0, true,
                               int16_t(2), buttons, false, false, helps);
}

void tWndMenuItem::AskCancelNavigation(int32_t) {
  tMenuServer::CloseAllMenus();
  const tString buttons[kPopupButtonSlots] = {PhraseText(kYesPhrase), PhraseText(kNoPhrase), tString(),
                                              tString()};
  const tString helps[kPopupButtonSlots];
  NewChildWindow<tWndPopupBox>(this, PhraseText(kConfirmTitle), PhraseText(kStopNavigatingMessage),
                               kQuestionIcon, 0, true, int16_t(2), buttons, false, false, helps);
}

void tWndMenuItem::RestartNavigationHere(int32_t) {
  tPackageEventGenerator().RestartNavigationHere();
  tEventListeners::NotifyEvent(kOptionsChangedEvent);
  tMenuServer::CloseAllMenus();
}

// At the chart cursor when the chart page shows one, else at the boat.
void tWndMenuItem::OpenNewWaypointEditor(int32_t) {
  tMenuServer::CloseAllMenus();
  tWaypointWindows::OpenNewEditor(this, tPackageEventGenerator::GetChartCursor().Active);
}

// Centred on the chart cursor when the chart page shows one, else on the boat.
void tWndMenuItem::OpenFindWindow(int32_t) {
  tMenuServer::CloseAllMenus();
  NewChildWindow<tWndFind>(this, uint8_t(tPackageEventGenerator::GetChartCursor().Active ? 1 : 0));
}
