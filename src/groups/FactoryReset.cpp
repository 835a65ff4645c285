#include "groups/FactoryReset.h"

#include "database/PackageDatabase.h"
#include "device/ModelTable.h"
#include "events/PackageEventGenerator.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "n2k/Vekt2k.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/PackageWindowFactory.h"

namespace {

void DeleteResetObjects(bool keepLanguage) {
  tInterfaceDataStorage storage;
  for (int16_t entry : kFactoryResetIds) {
    if (entry == kNotReset || (keepLanguage && entry == kLanguageOptionId)) continue;
    int32_t id = entry;
    storage.DeleteObject(id);
  }
}

// The node takes record 168 again: its defaults, since the record went
// with the others.
void ResetNmea2000Node() {
  if (tVekt2k* node = GetNmea2000NodeAgain()) node->ReloadSettings();
}

}  // namespace

void ResetToFactoryDefaults(bool keepLanguage) {
  // The language list leads to the wizard again. With the language kept
  // (demo mode) nothing asks for one: the wizard waits for the next start,
  // instead of coming back over the demonstration.
  if (!keepLanguage) tPackageGroupManager::ClearStartupWizardGuard();
  DeleteResetObjects(keepLanguage);
  tMenuServer::CloseAllMenus();
  tPackageEventGenerator generator;
  generator.ResetToDefaults();
  tInterfaceDataStorage().ClearLayerFlags();
  tPackageDatabase().ScanFiles();
  tPackageSonar().ResetSettingsToDefaults(0);
  ResetNmea2000Node();
  if (ProductHasChart()) generator.CancelNavigation();

  tInterfaceGroupManager groupManager;
  if (!keepLanguage) {
    groupManager.SetLanguage(kLanguageNotChosen);
    int32_t language = kLanguageOptionId;
    tInterfaceDataStorage().CommitObject(language, 0);
  }
  groupManager.OptionsChanged();

  // Record 26 went with the others: reading it writes its defaults back.
  tWindowFactorySettings settings;
  tPackageWindowFactory::LoadSettings(settings);
  tPackageWindowFactory::SaveSettings(settings);
  tPackageWindowFactory::StoreDefaultMenus(true);
  groupManager.OpenFirstGroup();
}
