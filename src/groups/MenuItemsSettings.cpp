// The behaviour of the settings menus' lines: the main and settings menus, the
// advanced flag, the simulator, units, the GPS source and power saving, the
// factory reset and the system information.
//
// Runs on the group manager's task under the window lock, like every line.

#include "groups/WndMenuItem.h"

void tWndMenuItem::OnFactoryResetConfirmed(int32_t result) {}
void tWndMenuItem::OpenSystemMenu(int32_t key) {}
void tWndMenuItem::OpenLanguageWindow(int32_t key) {}
void tWndMenuItem::OpenBrowseFilesWindow(int32_t key) {}
void tWndMenuItem::OpenAudioWindow(int32_t key) {}
void tWndMenuItem::OpenAlarmsMenu(int32_t key) {}
void tWndMenuItem::OpenUnitsMenu(int32_t key) {}
void tWndMenuItem::OpenSimulatorMenu(int32_t key) {}
void tWndMenuItem::ToggleAdvancedMode(int32_t key) {}
bool tWndMenuItem::IsAdvancedModeOn() { return false; }
void tWndMenuItem::ToggleSimulator(int32_t key) {}
void tWndMenuItem::OpenSimulatorOptionsWindow(int32_t key) {}
void tWndMenuItem::ApplyUnitsPreset(int32_t key) {}
void tWndMenuItem::ApplyUnitChoice46(int32_t key) {}
void tWndMenuItem::ApplyUnitChoice47(int32_t key) {}
void tWndMenuItem::ApplyUnitChoice48(int32_t key) {}
void tWndMenuItem::ApplyUnitChoice49(int32_t key) {}
void tWndMenuItem::ApplyUnitChoice50(int32_t key) {}
void tWndMenuItem::ApplyUnitChoice51(int32_t key) {}
void tWndMenuItem::OpenNetworkMenu(int32_t key) {}
void tWndMenuItem::OpenDataSourcesWindow(int32_t key) {}
void tWndMenuItem::OpenNmea2000ManagementWindow(int32_t key) {}
void tWndMenuItem::OpenTimeSettingsWindow(int32_t key) {}
void tWndMenuItem::OpenTripCalculatorWindow(int32_t key) {}
void tWndMenuItem::ApplyGpsSource(int32_t key) {}
void tWndMenuItem::OpenGpsStatusWindow(int32_t key) {}
void tWndMenuItem::ToggleGpsPowerSaving(int32_t key) {}
void tWndMenuItem::ApplyUnitChoice2061(int32_t key) {}
void tWndMenuItem::OpenSonarAlarmMenu(int32_t key) {}
tString tWndMenuItem::BuildSystemInformationText() { return tString(); }
