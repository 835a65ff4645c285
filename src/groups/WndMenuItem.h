#pragma once
// tWndMenuItem: one line of a menu, a child window of the menu window (a
// caption and, by its kind, a check box, a drop-down list, a slider or a
// value label at its right edge). It reads its caption, help, kind and
// behaviour cells from the menu tables (MenuTables.h) by its item id, or
// from the pop-up owner's item array for ids 5000..5899, and interprets the
// keys the menu window forwards to it.
//
// The behaviour cells are member operations: the general items live in
// MenuItems.cpp, the settings items in MenuItemsSettings.cpp, the chart and
// page items in MenuItemsPage.cpp and the sonar items in
// MenuItemsSonar.cpp.
//
// Thread ownership: runs on the group manager's task under the window lock;
// the editing flag, the pop-up owner and the widest-line table it shares with
// the menu window live in the menu server under the menu server's lock.

#include <cstdint>

#include "kernel/KeyCode.h"
#include "kernel/Ref.h"
#include "kernel/String.h"
#include "windows/Window.h"

class tCheckBox;
class tControl;
class tDropDownBox;
class tMenuLabel;
class tSlider;
struct tMenuDefinition;

// The line kinds.
enum eMenuLineKind : int32_t {
  kLineOpensWindow = 0,  // caption ends in "..."
  kLineAction = 1,
  kLineCheckBox = 2,  // the line toggles the box, then runs the action
  kLineSubMenu = 3,
  kLineSlider = 4,
  kLineList = 5,
  kLineSeparator = 6,
  kLineValueAction = 7,  // caption ends in "..."
  kLineValue = 8,
  kLineCheckBoxByAction = 9,  // the action alone changes the state
};

// The menu window's commands to its lines beyond tWindow's own.
enum eMenuLineCommand : int32_t {
  kLineCommandSetWidth = 52,
  kLineCommandMove = 53,
};

inline constexpr int32_t kFirstPopupLine = 5000;
inline constexpr int32_t kLastPopupLine = 5899;
inline constexpr int32_t kSeparatorLine = 35;
inline constexpr int32_t kLineHeight = 32;
inline constexpr int32_t kSeparatorHeight = 3;
inline constexpr int32_t kMenuFont = 7;
// The event a line refreshes its value on.
inline constexpr int32_t kMenuRefreshEvent = 55;

class tWndMenuItem : public tWindow {
public:
  // The behaviour cells. An action receives the key code (eKeyCode) that ran it.
  using tAction = void (tWndMenuItem::*)(int32_t key);
  using tDialogResult = void (tWndMenuItem::*)(int32_t result);
  using tValueGetter = bool (tWndMenuItem::*)();
  using tFill = void (tWndMenuItem::*)();

  explicit tWndMenuItem(const tWindowCreationRecord& record);
  ~tWndMenuItem() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  int32_t HandleCommand(int32_t command, int32_t a, int32_t b) override;
  void OnDialogResult(int32_t result) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void OnExitKey(bool pressed) override;
  void OnMenuKey(bool pressed) override;
  void OnOptionsChanged() override;
  void OnOpen() override;
  void Draw() override;
  void OnEvent(int32_t event) override;

  // Control builders: each replaces the previous control of its kind and
  // becomes the line's control.
  void CreateCheckBox();
  void CreateDropDown();
  void CreateSlider();
  void CreateValueLabel();
  // The drop-down keeps its right edge and takes a standard width.
  void SetListWidth125();
  void SetListWidth150();
  void SetListWidth175();
  void SetListWidth250();
  // The drop-down keeps its right edge and takes width pixels.
  void SetListWidth(int16_t width);

  int32_t ItemId() const { return ResourceId.Second; }
  bool IsPopupLine() const { return ItemId() >= kFirstPopupLine && ItemId() <= kLastPopupLine; }

  // Behaviour cells of the general items.
  void AskCancelNavigation(int32_t key);
  void ConfirmFactoryReset(int32_t key);
  void DoNothing(int32_t key);
  void FillAnchorRadius();
  void FillArrivalRadius();
  void FillChartOption14List();
  void FillChartWindowChoice2012();
  void FillChartWindowList2034();
  void FillGpsOption79List();
  void FillLabel10335();
  void FillOffCourseLimit();
  void FillRouteSettingList();
  void FillShallowWaterValue();
  void FillUnitChoice2030();
  void FillUnitChoice46();
  void FillUnitChoice47();
  void FillUnitChoice48();
  void FillUnitChoice49();
  void FillUnitChoice50();
  void FillUnitChoice51();
  void FillUnitsPresetList();
  void FillVariationList();
  bool IsAnchorAlarmOn();
  bool IsArrivalAlarmOn();
  bool IsDataOverlaysShown();
  bool IsGpsOption68Set();
  bool IsGridLayerOn();
  bool IsOffCourseAlarmOn();
  bool IsRouteLayerOn();
  bool IsSimulatorOn();
  bool IsSonarAlarm0On();
  bool IsSonarAlarm28On();
  bool IsSonarPageOption12Set();
  bool IsSonarPageOption13Set();
  bool IsTrailLayerOn();
  bool IsWaypointLayerOn();
  void OpenAnchorRadiusInput(int32_t key);
  void OpenArrivalRadiusInput(int32_t key);
  void OpenFindWindow(int32_t key);
  void OpenMenu10(int32_t key);
  void OpenMenu13(int32_t key);
  void OpenMenu14(int32_t key);
  void OpenMenu15(int32_t key);
  void OpenMenu16(int32_t key);
  void OpenMenu17(int32_t key);
  void OpenMenu23(int32_t key);
  void OpenMenu24(int32_t key);
  void OpenNewWaypointEditor(int32_t key);
  void OpenNmea0183OutputWindow(int32_t key);
  void OpenOffCourseInput(int32_t key);
  void OpenShallowWaterInput(int32_t key);
  void PostEventItem(int32_t key);
  void RestartNavigationHere(int32_t key);
  void ShowSystemInformation(int32_t key);
  void ToggleAnchorAlarm(int32_t key);
  void ToggleArrivalAlarm(int32_t key);
  void ToggleOffCourseAlarm(int32_t key);
  void ToggleSonarAlarm0(int32_t key);
  void ToggleSonarAlarm28(int32_t key);
  void ToggleSonarPageOption12(int32_t key);
  void ToggleSonarPageOption13(int32_t key);

  // Behaviour cells of the settings items.
  void OnFactoryResetConfirmed(int32_t result);
  void OpenSystemMenu(int32_t key);
  void OpenLanguageWindow(int32_t key);
  void OpenBrowseFilesWindow(int32_t key);
  void OpenAudioWindow(int32_t key);
  void OpenAlarmsMenu(int32_t key);
  void OpenUnitsMenu(int32_t key);
  void OpenSimulatorMenu(int32_t key);
  void ToggleAdvancedMode(int32_t key);
  bool IsAdvancedModeOn();
  void ToggleSimulator(int32_t key);
  void OpenSimulatorOptionsWindow(int32_t key);
  void ApplyUnitsPreset(int32_t key);
  void ApplyUnitChoice46(int32_t key);
  void ApplyUnitChoice47(int32_t key);
  void ApplyUnitChoice48(int32_t key);
  void ApplyUnitChoice49(int32_t key);
  void ApplyUnitChoice50(int32_t key);
  void ApplyUnitChoice51(int32_t key);
  void OpenNetworkMenu(int32_t key);
  void OpenDataSourcesWindow(int32_t key);
  void OpenNmea2000ManagementWindow(int32_t key);
  void OpenTimeSettingsWindow(int32_t key);
  void OpenTripCalculatorWindow(int32_t key);
  void ApplyGpsSource(int32_t key);
  void OpenGpsStatusWindow(int32_t key);
  void ToggleGpsPowerSaving(int32_t key);
  void ApplyUnitChoice2061(int32_t key);
  void OpenSonarAlarmMenu(int32_t key);
  // The system information's text.
  tString BuildSystemInformationText();

  // Behaviour cells of the chart and page items.
  void OpenChartDataOptionsWindow(int32_t key);
  void OpenOverlayMenu(int32_t key);
  void ToggleDataOverlays(int32_t key);
  void ReturnToMainMenu(int32_t key);
  void ConfirmCancelNavigation(int32_t result);
  void GotoFromChart(int32_t key);
  void RefreshGotoLabel();
  void ToggleChartOption2005(int32_t key);
  void ToggleChartOption2035(int32_t key);
  void ToggleChartOption2036(int32_t key);
  void ToggleChartOption2037(int32_t key);
  void EnterChartPageMode1(int32_t key);
  void ClearChartPageFlag(int32_t key);
  void ApplyChartWindowOption2012(int32_t key);
  void OpenWaypointsRoutesTrailsWindow(int32_t key);
  void ApplyRecord156Choice(int32_t key);
  void FillRecord156List();
  void ApplyUnitChoice2030(int32_t key);
  void ApplyMagneticVariationMode(int32_t key);
  void ApplyChartSelection(int32_t key);
  void FillChartSelectionList();
  void ApplyChartOption2033(int32_t key);
  void ApplyChartWindowOption2034(int32_t key);
  void ApplyRouteListOption(int32_t key);
  void SetChartPageFlag(int32_t key);
  void LeaveChartPageMode1(int32_t key);

  // Behaviour cells of the sonar items.
  void ToggleAutoSensitivity(int32_t key);
  bool IsAutoSensitivityOn();
  void ApplySonarRange(int32_t key);
  void FillSonarRangeList();
  void ToggleSonarRecord7FirstFlag(int32_t key);
  bool IsSonarRecord7FirstFlagClear();
  void OpenSonarLogWindow(int32_t key);
  void OpenSonarSetupMenu(int32_t key);
  void OpenSonarMenu9(int32_t key);
  void OpenSonarMenu8(int32_t key);
  void ApplyRecord7Factor(int32_t key);
  void FillRecord7FactorList();
  void OpenSonarAdjustWindow(int32_t key);
  void ApplyFrequency(int32_t key);
  void FillFrequencyList();
  void OpenSonarOptionsMenu(int32_t key);
  void OpenSonarViewMenu(int32_t key);
  void OpenSonarImagingOptionsMenu(int32_t key);
  void ApplyLevelAImaging(int32_t key);
  void FillLevelListAImaging();
  void ApplyLevelA(int32_t key);
  void FillLevelListA();
  void ApplyLevelB(int32_t key);
  void FillLevelListB();
  void ToggleSonarRecord7Flag(int32_t key);
  bool IsSonarRecord7FlagSet();
  void ToggleSonarRecord5Flag(int32_t key);
  bool IsSonarRecord5FlagClear();
  void SelectSonarSetupB(int32_t key);
  void FillSonarSetupListB();
  void SelectSonarSetup(int32_t key);
  void FillSonarSetupList();
  void ConfirmSonarSetupReset(int32_t key);
  void OnSonarSetupResetConfirmed(int32_t result);
  void OpenSonarInstallationWindow(int32_t key);
  void ToggleSplitView(int32_t key);
  bool IsSplitViewOn();
  void ToggleMode3Layout5(int32_t key);
  bool IsMode3Layout5On();
  void ApplySonarPaletteChoice(int32_t key);
  void FillSonarPaletteList();
  void ToggleSonarRecord5Flag12(int32_t key);
  bool IsSonarRecord5Flag12Set();
  void ToggleSonarViewFlag(int32_t key);
  void SendSonarMenuEvent10(int32_t key);
  void GotoFromSonar(int32_t key);
  void ApplyLevelBImaging(int32_t key);
  void FillLevelListBImaging();
  void OpenSonarAdjustWindowImaging(int32_t key);
  void ApplyFrequencyPlumbeam(int32_t key);
  void FillFrequencyListPlumbeam();
  void ToggleSplitViewImaging(int32_t key);
  bool IsSplitViewOnImaging();
  void ApplySonarPaletteChoiceImaging(int32_t key);
  void FillSonarPaletteListImaging();
  void ApplyFrequencyImaging(int32_t key);
  void FillFrequencyListImaging();
  void ToggleSensitivityOption(int32_t key);
  bool IsSensitivityOptionOn();

  // Fields, in the unit's order.
  tString Caption;
  int32_t Kind = kLineOpensWindow;
  tAction Action = nullptr;
  tValueGetter ValueGetter = nullptr;
  tDialogResult DialogResultCell = nullptr;
  tFill Fill = nullptr;
  uint8_t RefillOnChange = 0;
  tString Help;
  tRef<tCheckBox> CheckBox;
  tRef<tControl> Control;
  tRef<tDropDownBox> List;
  tRef<tSlider> Slider;
  tRef<tMenuLabel> ValueLabel;
  // The measured width of the line's content.
  int16_t ContentWidth = 0;

protected:
  // The line's text in its language.
  tString PhraseText(int32_t phrase) const;
  // Back one level of menus.
  void GoBack();
  // The pop-up owner hears of the choice (after the pop-up closed).
  void ReportPopupChoice(int32_t code);
  // Toggles the box unless the kind leaves that to the action, then runs it.
  void ToggleAndRun(int32_t code);
  void RunAction(int32_t code);

public:
  // A list whose entries are these phrases, the entry selected when in range.
  void FillPhraseList(const int32_t* phrases, int32_t count, int32_t selected, int16_t width);

protected:
  // Value-label fills: the text shown, the label visible, refilled on
  // option changes.
  void ShowValue(const tString& text);
  // Nautical miles in the small-distance unit, with the unit.
  tString FormatSmallDistance(double nauticalMiles) const;
  // Degrees with one decimal and the east or west phrase.
  tString FormatVariationText(double degrees) const;
  static int16_t StandardWidth175();

private:
  void OpenFromPopup();
  void OpenFromTable(const tMenuDefinition& definition);
  // Runs the fill, then fits the value column to what it filled in.
  void RunFill();
  void FitValueColumn();
  int16_t TextWidth(int32_t font, const tString& text) const;
  void Measure();
  bool HasUsableList() const;
  void StepList(bool pressed, tArrowKeyOperation key);
  void ApplyAvailability();
  void CloseListKeepingChoice();
};

// Registers tWndMenuItem and tWndMenu with the window factory.
void RegisterMenuWindowClasses();
