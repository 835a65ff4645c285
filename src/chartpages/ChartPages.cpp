/*
 * Makes the chart page creatable by name and installs its cursor-text hook.
 */
#include "chartpages/ChartPages.h"

#include "chartpages/WndGPSMap.h"
#include "windows/WindowCatalogue.h"

void RegisterChartPages() {
  RegisterWindowClass("tWndGPSMap", &tWndGPSMap::Create);
  tWndGPSMap::InstallCursorTextsHook();
}
