// The behaviour of the sonar menus' lines: the sonar context menus, range,
// frequency, levels, palettes, the page layouts and the sonar setups.
//
// Runs on the group manager's task under the window lock, like every line.

#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "groups/WndMenuItem.h"

void tWndMenuItem::ToggleAutoSensitivity(int32_t key) {}
bool tWndMenuItem::IsAutoSensitivityOn() { return false; }
void tWndMenuItem::ApplySonarRange(int32_t key) {}
void tWndMenuItem::FillSonarRangeList() {}
void tWndMenuItem::ToggleSonarRecord7FirstFlag(int32_t key) {}
bool tWndMenuItem::IsSonarRecord7FirstFlagClear() { return false; }
void tWndMenuItem::OpenSonarLogWindow(int32_t key) {
  tMenuServer::CloseAllMenus();
  tInterfaceGroupManager().OpenWindow(tInt32Pair{1, 1003});
}
void tWndMenuItem::OpenSonarSetupMenu(int32_t key) {}
void tWndMenuItem::OpenSonarMenu9(int32_t key) {}
void tWndMenuItem::OpenSonarMenu8(int32_t key) {}
void tWndMenuItem::ApplyRecord7Factor(int32_t key) {}
void tWndMenuItem::FillRecord7FactorList() {}
void tWndMenuItem::OpenSonarAdjustWindow(int32_t key) {
  tInterfaceGroupManager().OpenWindow(tInt32Pair{1, 1007});
}
void tWndMenuItem::ApplyFrequency(int32_t key) {}
void tWndMenuItem::FillFrequencyList() {}
void tWndMenuItem::OpenSonarOptionsMenu(int32_t key) {}
void tWndMenuItem::OpenSonarViewMenu(int32_t key) {}
void tWndMenuItem::OpenSonarImagingOptionsMenu(int32_t key) {}
void tWndMenuItem::ApplyLevelAImaging(int32_t key) {}
void tWndMenuItem::FillLevelListAImaging() {}
void tWndMenuItem::ApplyLevelA(int32_t key) {}
void tWndMenuItem::FillLevelListA() {}
void tWndMenuItem::ApplyLevelB(int32_t key) {}
void tWndMenuItem::FillLevelListB() {}
void tWndMenuItem::ToggleSonarRecord7Flag(int32_t key) {}
bool tWndMenuItem::IsSonarRecord7FlagSet() { return false; }
void tWndMenuItem::ToggleSonarRecord5Flag(int32_t key) {}
bool tWndMenuItem::IsSonarRecord5FlagClear() { return false; }
void tWndMenuItem::SelectSonarSetupB(int32_t key) {}
void tWndMenuItem::FillSonarSetupListB() {}
void tWndMenuItem::SelectSonarSetup(int32_t key) {}
void tWndMenuItem::FillSonarSetupList() {}
void tWndMenuItem::ConfirmSonarSetupReset(int32_t key) {}
void tWndMenuItem::OnSonarSetupResetConfirmed(int32_t result) {}
void tWndMenuItem::OpenSonarInstallationWindow(int32_t key) {
  tMenuServer::CloseAllMenus();
  tInterfaceGroupManager().OpenWindow(tInt32Pair{1, 1009});
}
void tWndMenuItem::ToggleSplitView(int32_t key) {}
bool tWndMenuItem::IsSplitViewOn() { return false; }
void tWndMenuItem::ToggleMode3Layout5(int32_t key) {}
bool tWndMenuItem::IsMode3Layout5On() { return false; }
void tWndMenuItem::ApplySonarPaletteChoice(int32_t key) {}
void tWndMenuItem::FillSonarPaletteList() {}
void tWndMenuItem::ToggleSonarRecord5Flag12(int32_t key) {}
bool tWndMenuItem::IsSonarRecord5Flag12Set() { return false; }
void tWndMenuItem::ToggleSonarViewFlag(int32_t key) {}
void tWndMenuItem::SendSonarMenuEvent10(int32_t key) {}
void tWndMenuItem::GotoFromSonar(int32_t key) {}
void tWndMenuItem::ApplyLevelBImaging(int32_t key) {}
void tWndMenuItem::FillLevelListBImaging() {}
void tWndMenuItem::OpenSonarAdjustWindowImaging(int32_t key) {
  tInterfaceGroupManager().OpenWindow(tInt32Pair{1, 1008});
}
void tWndMenuItem::ApplyFrequencyPlumbeam(int32_t key) {}
void tWndMenuItem::FillFrequencyListPlumbeam() {}
void tWndMenuItem::ToggleSplitViewImaging(int32_t key) {}
bool tWndMenuItem::IsSplitViewOnImaging() { return false; }
void tWndMenuItem::ApplySonarPaletteChoiceImaging(int32_t key) {}
void tWndMenuItem::FillSonarPaletteListImaging() {}
void tWndMenuItem::ApplyFrequencyImaging(int32_t key) {}
void tWndMenuItem::FillFrequencyListImaging() {}
void tWndMenuItem::ToggleSensitivityOption(int32_t key) {}
bool tWndMenuItem::IsSensitivityOptionOn() { return false; }
