// The behaviour of the chart and page menus' lines: the chart and steer
// context menus, the chart window options, navigation and the chart source.
//
// Runs on the group manager's task under the window lock, like every line.

#include "groups/WndMenuItem.h"

void tWndMenuItem::OpenChartDataOptionsWindow(int32_t key) {}
void tWndMenuItem::OpenOverlayMenu(int32_t key) {}
void tWndMenuItem::ToggleDataOverlays(int32_t key) {}
void tWndMenuItem::ReturnToMainMenu(int32_t key) {}
void tWndMenuItem::ConfirmCancelNavigation(int32_t result) {}
void tWndMenuItem::GotoFromChart(int32_t key) {}
void tWndMenuItem::RefreshGotoLabel() {}
void tWndMenuItem::ToggleChartOption2005(int32_t key) {}
void tWndMenuItem::ToggleChartOption2035(int32_t key) {}
void tWndMenuItem::ToggleChartOption2036(int32_t key) {}
void tWndMenuItem::ToggleChartOption2037(int32_t key) {}
void tWndMenuItem::EnterChartPageMode1(int32_t key) {}
void tWndMenuItem::ClearChartPageFlag(int32_t key) {}
void tWndMenuItem::ApplyChartWindowOption2012(int32_t key) {}
void tWndMenuItem::OpenWaypointsRoutesTrailsWindow(int32_t key) {}
void tWndMenuItem::ApplyRecord156Choice(int32_t key) {}
void tWndMenuItem::FillRecord156List() {}
void tWndMenuItem::ApplyUnitChoice2030(int32_t key) {}
void tWndMenuItem::ApplyMagneticVariationMode(int32_t key) {}
void tWndMenuItem::ApplyChartSelection(int32_t key) {}
void tWndMenuItem::FillChartSelectionList() {}
void tWndMenuItem::ApplyChartOption2033(int32_t key) {}
void tWndMenuItem::ApplyChartWindowOption2034(int32_t key) {}
void tWndMenuItem::ApplyRouteListOption(int32_t key) {}
void tWndMenuItem::SetChartPageFlag(int32_t key) {}
void tWndMenuItem::LeaveChartPageMode1(int32_t key) {}
