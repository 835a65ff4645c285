/*
 * Hands the window catalogue four class names, each paired with the static Create function of that
 * class, so a page added here needs a Create of the same form.
 */
#include "chartpages/NavigationPages.h"

#include "chartpages/SteerDataPanel.h"
#include "chartpages/WndGPSPosition.h"
#include "chartpages/WndGPSSteerScreen.h"
#include "chartpages/WndGPSTripCalculator.h"
#include "windows/WindowCatalogue.h"

void RegisterNavigationPages() {
  RegisterWindowClass("tWndGPSSteerScreen", &tWndGPSSteerScreen::Create);
  RegisterWindowClass("tSteerDataPanel", &tSteerDataPanel::Create);
  RegisterWindowClass("tWndGPSPosition", &tWndGPSPosition::Create);
  RegisterWindowClass("tWndGPSTripCalculator", &tWndGPSTripCalculator::Create);
}
