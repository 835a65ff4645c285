/*
 * Pairs four window class names with their Create functions, so that the window catalogue can
 * build the GPS pages by name; it creates no window itself.
 */
#include "chartpages/GPSPages.h"

#include "chartpages/WndGPSInitialize.h"
#include "chartpages/WndGPSSatelliteList.h"
#include "chartpages/WndGPSSimulatorKeys.h"
#include "chartpages/WndGPSStatus.h"
#include "windows/WindowCatalogue.h"

void RegisterGPSPages() {
  RegisterWindowClass("tWndGPSStatus", &tWndGPSStatus::Create);
  RegisterWindowClass("tWndGPSSatelliteList", &tWndGPSSatelliteList::Create);
  RegisterWindowClass("tWndGPSInitialize", &tWndGPSInitialize::Create);
  RegisterWindowClass("tWndGPSSimulatorKeys", &tWndGPSSimulatorKeys::Create);
}
