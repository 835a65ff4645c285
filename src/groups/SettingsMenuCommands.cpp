/*
 * Turns the item number of a menu line into its command, with one dispatcher each for plain lines,
 * check boxes and lists. Each returns false for an item it does not handle, which tells the caller
 * that nothing was done. Plain lines are looked up in the window table first and then in a switch;
 * the check and list lines pass their work to the settings actions. Ticks are read from the stored
 * settings on each call, so they follow what the actions wrote.
 */
#include "groups/SettingsMenuCommands.h"

#include "gps/PackageGPS.h"
#include "groups/FactoryReset.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "groups/SettingsActions.h"
#include "groups/SystemInformation.h"
#include "n2k/pages/WndNMEA2000Management.h"
#include "n2k/pages/WndPickDataSources.h"
#include "storage/values/DataIdent.h"
#include "windows/PackageWindowFactory.h"
#include "windows/WndPopupBox.h"

namespace {

enum : int32_t {
  kItemSystemInformation = 1,
  kItemFactoryReset = 2,
  kItemAdvancedMode = 42,
  kItemSimulate = 43,
  kItemPickDataSources = 56,
  kItemNMEA2000Management = 57,
  kItemTimeSettings = 2001,
  kItemGpsSource = 2008,
  kItemPowerSaving = 2029,
};

constexpr int32_t kWindowGroup = 1;
constexpr int32_t kFactoryResetConfirmed = 1;

// Callers may pass no box, and the reference is then dropped here. Otherwise the target is
// overwritten even when nothing opened, so a box left from an earlier call does not linger in it.
void Keep(tRef<tWndPopupBox>* box, tRef<tWndPopupBox> opened) {
  if (box) *box = std::move(opened);
}

}  // namespace

bool RunSettingsCommand(int32_t item, tWindow* line, int32_t language, tRef<tWndPopupBox>* box) {
  // Item 2009, for example, opens window {1, 2048}. An item put in this table never reaches the
  // switch below.
  for (const tSettingsWindowItem& entry : kSettingsWindowItems) {
    if (entry.Item != item) continue;
    tMenuServer::CloseAllMenus();
    tInterfaceGroupManager().OpenWindow(tInt32Pair{kWindowGroup, entry.WindowId});
    return true;
  }
  switch (item) {
    case kItemSystemInformation: Keep(box, ShowSystemInformation(line, language)); return true;
    case kItemTimeSettings: Keep(box, OpenTimeSettings(line, language)); return true;
    case kItemPickDataSources:
      tMenuServer::CloseAllMenus();
      // Only popup boxes are handed back through box; this window and the one below are opened as
      // children of line.
      NewChildWindow<tWndPickDataSources>(line, uint8_t(1), uint8_t(0));
      return true;
    case kItemNMEA2000Management:
      tMenuServer::CloseAllMenus();
      NewChildWindow<tWndNMEA2000Management>(line);
      return true;
    default: return false;
  }
}

// Any answer other than 1 leaves everything as it is.
void OnFactoryResetAnswer(int32_t result) {
  if (result == kFactoryResetConfirmed) ResetToFactoryDefaults();
}

bool SettingsCheckState(int32_t item, bool& checked) {
  switch (item) {
    case kItemAdvancedMode: {
      tWindowFactorySettings settings;
      tPackageWindowFactory::LoadSettings(settings);
      checked = settings.Flag0 != 0;
      return true;
    }
    case kItemSimulate: {
      tSimulatorSettings simulator;
      tPackageGPS().ReadSimulatorSettings(simulator);
      // A sonar log replay leaves Simulate false, so the line shows no tick after ToggleSimulator
      // has started one.
      checked = simulator.Simulate;
      return true;
    }
    case kItemPowerSaving: tPackageGPS().ReadOption68(checked); return true;
    default: return false;
  }
}

bool RunSettingsCheckAction(int32_t item, tWindow* line, int32_t language, tRef<tWndPopupBox>* box) {
  switch (item) {
    case kItemAdvancedMode: Keep(box, ToggleAdvancedMode(line, language)); return true;
    case kItemSimulate: ToggleSimulator(); return true;
    case kItemPowerSaving: TogglePowerSaving(); return true;
    default: return false;
  }
}

bool RunSettingsListAction(int32_t item, int32_t index) {
  if (item == kItemUnitsPreset) {
    ApplyUnitPreset(index);
    return true;
  }
  if (item == kItemGpsSource) {
    SetGpsSource(index);
    return true;
  }
  // The unit table has no entry for item 45, which is why the preset is tested for above. Items
  // the table lacks make this false.
  return ApplyUnitChoice(item, index);
}
