// The behaviour of the chart and page menus' lines: the chart and steer
// context menus, the chart window options, navigation and the chart source.
//
// Runs on the group manager's task under the window lock, like every line.

#include <iterator>

#include "chartpages/MapSettings.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "groups/WndMenuItem.h"
#include "settings/WndMagVarInput.h"
#include "windows/DropDown.h"

namespace {

// The course line's lengths by list entry, in the distance unit; 0 is off.
constexpr float kCourseLineLengths[] = {0.0f, 1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 50.0f, 100.0f};

}  // namespace

void tWndMenuItem::OpenChartDataOptionsWindow(int32_t key) {}
void tWndMenuItem::OpenOverlayMenu(int32_t key) {}
void tWndMenuItem::ToggleDataOverlays(int32_t key) {}

// A page's menu ends with the way to the main menu, which replaces it.
void tWndMenuItem::ReturnToMainMenu(int32_t) {
  tMenuServer::CloseAllMenus();
  tMenuServer::OpenMenu(kMainMenuNumber);
}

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
// Manual (entry 0) opens the variation's entry dialog at once; automatic
// opens nothing.
void tWndMenuItem::ApplyMagneticVariationMode(int32_t) {
  if (!List || List->Editing) return;
  const int32_t entry = List->GetSelectedIndex();
  if (entry != 0 && entry != 1) return;
  tUnitOptions options;
  LoadUnitOptions(options);
  options.VariationAutomatic = entry == 1;
  SaveUnitOptions(options);
  tInterfaceGroupManager().OptionsChanged();
  if (entry == 0) {
    tMenuServer::CloseAllMenus();
    NewChildWindow<tWndMagVarInput>(this);
  }
}
void tWndMenuItem::ApplyChartSelection(int32_t key) {}
void tWndMenuItem::FillChartSelectionList() {}
void tWndMenuItem::ApplyChartOption2033(int32_t key) {}
// The chosen length goes to the focused chart window's options, which every
// open page reloads on the options-changed notice; while the list is open
// the key is the list's.
void tWndMenuItem::ApplyChartWindowOption2034(int32_t) {
  if (!List || List->Editing) return;
  const int32_t entry = List->GetSelectedIndex();
  if (entry < 0 || entry >= int32_t(std::size(kCourseLineLengths))) return;
  const int32_t instance = tPackageEventGenerator::GetChartCursor().Instance;
  tChartWindowOptions options;
  GetChartWindowOptions(instance, options);
  options.cogExtension = kCourseLineLengths[entry];
  options.flag12 = 1;
  PutChartWindowOptions(instance, options);
  tInterfaceGroupManager().OptionsChanged();
}
void tWndMenuItem::ApplyRouteListOption(int32_t key) {}
void tWndMenuItem::SetChartPageFlag(int32_t key) {}
void tWndMenuItem::LeaveChartPageMode1(int32_t key) {}
