// The behaviour of the settings menus' lines: the main and settings menus, the
// advanced flag, the simulator, units, the GPS source and power saving, the
// factory reset and the system information.
//
// Runs on the group manager's task under the window lock, like every line.

#include "groups/MenuServer.h"
#include "groups/SettingsActions.h"
#include "groups/SettingsMenuCommands.h"
#include "groups/SystemInformation.h"
#include "groups/WndMenuItem.h"
#include "kernel/String.h"
#include "windows/DropDown.h"

namespace {

enum : int32_t {
  kSystemMenu = 2,
  kAlarmsMenu = 3,
  kSonarAlarmMenu = 12,
  kUnitsMenu = 18,
  kSimulatorMenu = 19,
  kNetworkMenu = 27,
  kAdvancedModeItem = 42,
};

// A list line acts on its chosen entry once the drop-down is closed; while
// it is open the key belongs to the list.
void ApplyChosenEntry(int32_t item, const tRef<tDropDownBox>& list) {
  if (!list || list->Editing) return;
  RunSettingsListAction(item, list->GetSelectedIndex());
}

}  // namespace

void tWndMenuItem::OnFactoryResetConfirmed(int32_t result) { OnFactoryResetAnswer(result); }

void tWndMenuItem::OpenSystemMenu(int32_t) { tMenuServer::OpenMenu(kSystemMenu); }
void tWndMenuItem::OpenAlarmsMenu(int32_t) { tMenuServer::OpenMenu(kAlarmsMenu); }
void tWndMenuItem::OpenUnitsMenu(int32_t) { tMenuServer::OpenMenu(kUnitsMenu); }
void tWndMenuItem::OpenSimulatorMenu(int32_t) { tMenuServer::OpenMenu(kSimulatorMenu); }
void tWndMenuItem::OpenNetworkMenu(int32_t) { tMenuServer::OpenMenu(kNetworkMenu); }
void tWndMenuItem::OpenSonarAlarmMenu(int32_t) { tMenuServer::OpenMenu(kSonarAlarmMenu); }

void tWndMenuItem::OpenLanguageWindow(int32_t) { RunSettingsCommand(ItemId(), this, Language); }
void tWndMenuItem::OpenBrowseFilesWindow(int32_t) { RunSettingsCommand(ItemId(), this, Language); }
void tWndMenuItem::OpenAudioWindow(int32_t) { RunSettingsCommand(ItemId(), this, Language); }
void tWndMenuItem::OpenSimulatorOptionsWindow(int32_t) { RunSettingsCommand(ItemId(), this, Language); }
void tWndMenuItem::OpenDataSourcesWindow(int32_t) { RunSettingsCommand(ItemId(), this, Language); }
void tWndMenuItem::OpenNmea2000ManagementWindow(int32_t) { RunSettingsCommand(ItemId(), this, Language); }
void tWndMenuItem::OpenTimeSettingsWindow(int32_t) { RunSettingsCommand(ItemId(), this, Language); }
void tWndMenuItem::OpenTripCalculatorWindow(int32_t) { RunSettingsCommand(ItemId(), this, Language); }
void tWndMenuItem::OpenGpsStatusWindow(int32_t) { RunSettingsCommand(ItemId(), this, Language); }

void tWndMenuItem::ToggleAdvancedMode(int32_t) { RunSettingsCheckAction(ItemId(), this, Language); }

bool tWndMenuItem::IsAdvancedModeOn() {
  bool on = false;
  SettingsCheckState(kAdvancedModeItem, on);
  return on;
}

void tWndMenuItem::ToggleSimulator(int32_t) { RunSettingsCheckAction(ItemId(), this, Language); }
void tWndMenuItem::ToggleGpsPowerSaving(int32_t) { RunSettingsCheckAction(ItemId(), this, Language); }

void tWndMenuItem::ApplyUnitsPreset(int32_t) { ApplyChosenEntry(ItemId(), List); }
void tWndMenuItem::ApplyUnitChoice46(int32_t) { ApplyChosenEntry(ItemId(), List); }
void tWndMenuItem::ApplyUnitChoice47(int32_t) { ApplyChosenEntry(ItemId(), List); }
void tWndMenuItem::ApplyUnitChoice48(int32_t) { ApplyChosenEntry(ItemId(), List); }
void tWndMenuItem::ApplyUnitChoice49(int32_t) { ApplyChosenEntry(ItemId(), List); }
void tWndMenuItem::ApplyUnitChoice50(int32_t) { ApplyChosenEntry(ItemId(), List); }
void tWndMenuItem::ApplyUnitChoice51(int32_t) { ApplyChosenEntry(ItemId(), List); }
void tWndMenuItem::ApplyUnitChoice2061(int32_t) { ApplyChosenEntry(ItemId(), List); }
void tWndMenuItem::ApplyGpsSource(int32_t) { ApplyChosenEntry(ItemId(), List); }

tString tWndMenuItem::BuildSystemInformationText() { return ::BuildSystemInformationText(Language); }
