#include "settings/SettingsPages.h"

#include "settings/WndAudio.h"
#include "settings/WndCharacterMap.h"
#include "settings/WndGPSTimeSettings.h"
#include "settings/WndPower.h"
#include "windows/WindowCatalogue.h"

void RegisterSettingsPages() {
  RegisterWindowClass("tWndAudio", &tWndAudio::Create);
  RegisterWindowClass("tWndPower", &tWndPower::Create);
  RegisterWindowClass("tWndGPSTimeSettings", &tWndGPSTimeSettings::Create);
  RegisterWindowClass("tWndCharacterMap", &tWndCharacterMap::Create);
}
