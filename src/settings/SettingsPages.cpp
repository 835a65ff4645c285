/*
 * Ties window class names to the static Create functions that build them, so that the window
 * factory can make a settings dialog from its class name alone.
 */
#include "settings/SettingsPages.h"

#include "settings/CardFilePages.h"
#include "settings/CardWindows.h"
#include "settings/WndAudio.h"
#include "settings/WndCharacterMap.h"
#include "settings/WndDataView.h"
#include "settings/WndGPSTimeSettings.h"
#include "settings/WndLanguage.h"
#include "settings/WndPower.h"
#include "settings/WndSimulatorOptions.h"
#include "settings/WndStartupWizard.h"
#include "windows/WindowCatalogue.h"

void RegisterSettingsPages() {
  RegisterWindowClass("tWndAudio", &tWndAudio::Create);
  RegisterWindowClass("tWndPower", &tWndPower::Create);
  RegisterWindowClass("tWndGPSTimeSettings", &tWndGPSTimeSettings::Create);
  RegisterWindowClass("tWndCharacterMap", &tWndCharacterMap::Create);
  RegisterWindowClass("tWndLanguage", &tWndLanguage::Create);
  RegisterWindowClass("tWndStartupWizard", &tWndStartupWizard::Create);
  RegisterWindowClass("tWndSimulatorOptions", &tWndSimulatorOptions::Create);
  RegisterWindowClass("tWndDataView", &tWndDataView::Create);
  // The card's pages and windows are registered by their own functions, so a new card window
  // belongs there, not in this list.
  RegisterCardFilePages();
  RegisterCardWindows();
}
