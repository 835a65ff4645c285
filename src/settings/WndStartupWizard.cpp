/*
 * Drives a chain of setup questions from two step tables, one for units with sonar and one for
 * those without. Each answer arrives in OnDialogResult, which lets RunOperation store it and
 * advance Step, then opens the next question, opens the transducer picker or finishes. Step is the
 * state that links these calls: it selects the table row, the phrase and the time-out. The file
 * also holds the test for replayable sonar files, which the simulator page shares.
 */
#include "settings/WndStartupWizard.h"

#include "alarms/RaiseAlarm.h"
#include "device/ModelTable.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/UnitOptions.h"
#include "sonar/PackageSonar.h"
#include "sonarpages/WndPickTransducerGraphically.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/PackageFlash.h"
#include "windows/PackageWindowFactory.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int16_t kWizardScreenCentreX = 400, kWizardScreenCentreY = 240;
constexpr int32_t kWizardTitlePhrase = 669;
constexpr int32_t kWizardYesPhrase = 1408, kWizardNoPhrase = 1409;
constexpr int32_t kWizardPickerPhrase = 721;
constexpr int32_t kWizardQuestionIcon = 74;
constexpr int32_t kWizardUnitsObject = 4;
constexpr int32_t kWizardSonarSetupObject = 108;

// Kinds 0 and 1 come from the statute question, and 2 from a yes to the metric one. The options
// are saved before the commit, which names their settings object.
void SavePreset(int32_t kind) {
  tUnitOptions options;
  LoadUnitOptions(options);
  tUnitOptions work = options;
  GetUnitOptionsPreset(options, kind, work);
  SaveUnitOptions(options);
  CommitSettingsObject(kWizardUnitsObject);
}

void SaveSonarSetup(int32_t setup) {
  tPackageSonar().WriteSetting108(setup, true);
  CommitSettingsObject(kWizardSonarSetupObject);
}

}  // namespace

// The phrase follows the step number, which the two tables use differently: 3 belongs to the plain
// table and 4 to the sonar table, yet both ask the same thing. Step 7 also depends on the units
// preset chosen earlier.
int32_t WizardStepPhrase(int32_t step, int32_t presetKind) {
  switch (step) {
    case 0: return 1728;
    case 2: return 852;
    case 3:
    case 4: return 1165;
    case 5: return 843;
    case 6: return 851;
    case 7: return presetKind == 2 ? 849 : 850;
    case 8: return 842;
    case 9: return 841;
    default: return 0;
  }
}

// Kinds 2 and 50 suit any unit, while the others depend on imaging: 47 is accepted with it and
// refused without it, and 15 and 38 the other way round.
bool IsSimulatorSonarFile(int32_t fileKind, bool unitHasImaging) {
  if (fileKind == 2 || fileKind == 50) return true;
  if (fileKind == 15 || fileKind == 38) return !unitHasImaging;
  return fileKind == 47 && unitHasImaging;
}

tWndStartupWizard::tWndStartupWizard(const tWindowCreationRecord& record) : tWindow(record) {
  PlaceDialog(*this, kWizardScreenCentreX, kWizardScreenCentreY, 0, 0);
  ControlCount = 0;
  Step = 1;
  SetHidden(true);
}

tRef<tWindow> tWndStartupWizard::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndStartupWizard>::New(record));
}

void tWndStartupWizard::Close() {
  // The box holds the wizard as its parent; the wizard lets go of the box.
  Question = nullptr;
  tWindow::Close();
}

// Feeds a yes to the opening step, whose row leads to step 0, so the first question is opened by
// the same path as the later ones.
void tWndStartupWizard::OnOpen() {
  Step = 1;
  OnDialogResult(1);
}

// Answer 0 ends the wizard at any step; other answers go through the table.
void tWndStartupWizard::OnDialogResult(int32_t answer) {
  Question = nullptr;
  if (answer == 0) {
    // The first question's time-out (or its dismissal) runs the demonstration.
    if (Step == 0) StartDemonstration();
    Close();
    return;
  }
  const bool reported = RunOperation(answer);
  // No table row leads to this step; StartDemonstration sets it, and RunOperation has already
  // closed the window by then.
  if (Step == kWizardDemonstrationStep) return;
  if (Step == kWizardFinishedStep) {
    tInterfaceGroupManager manager;
    manager.SetInitialSetupComplete(1);
    manager.OptionsChanged();
    Close();
    return;
  }
  // Only the sonar table leads here. Row 10 goes on to step 4 for yes and no alike.
  if (Step == kWizardTransducerStep) {
    NewChildWindow<tWndPickTransducerGraphically>(this, SettingsPhrase(kWizardPickerPhrase, Language),
                                                  tString());
    return;
  }
  Ask(reported);
}

bool tWndStartupWizard::RunOperation(int32_t answer) {
  const bool sonar = ProductHasSonar() != 0;
  // Step indexes the table directly, so it must stay within 0 to 12; every target in the tables
  // does.
  const tWizardStep& row = (sonar ? kSonarWizardSteps : kPlainWizardSteps)[Step];
  int32_t language = 0;
  GetChosenLanguage(language);
  const bool yes = answer == 1;
  // In the sonar table a no at step 4 leads to 7 in the first language, but to 6, the metric
  // question, in another.
  const int8_t next = language != 0 ? (yes ? row.NextOnYesOtherLanguage : row.NextOnNoOtherLanguage)
                                    : (yes ? row.NextOnYes : row.NextOnNo);
  bool reported = row.Reports;
  switch (row.Operation) {
    case kNone: break;
    case kDemonstration:
    case kDemonstrationPlain:
      if (!yes) {
        // Declining stores demo mode as off on sonar units; the plain variant stores nothing.
        if (row.Operation == kDemonstration) tPackageEventGenerator().SaveDemoMode(false);
      } else {
        StartDemonstration();
        Close();
        return false;
      }
      break;
    case kUnitsPreset:
      SavePreset(yes ? 0 : 1);
      // Without sonar the metric question follows only for another language.
      if (!sonar) reported = next == 6;
      break;
    case kSonarSetup8:
      if (yes) SaveSonarSetup(8);
      break;
    case kLargeUnitsPreset:
      if (yes) SavePreset(2);
      break;
    case kSonarSetup12: SaveSonarSetup(yes ? 1 : 2); break;
    case kAdvancedMenus: {
      tWindowFactorySettings settings;
      tPackageWindowFactory::LoadSettings(settings);
      settings.Flag0 = yes ? 1 : 0;
      tPackageWindowFactory::SaveSettings(settings);
      break;
    }
  }
  // Step changes after the operation has run, so the caller sees the next step and not the one
  // just answered.
  if (next != kStay) Step = next;
  return reported;
}

// Takes the first match in listing order. Each entry read overwrites info, so its contents mean
// something only when the result is true.
bool FindDemonstrationFile(bool unitHasImaging, tFlashFileInfo& info) {
  tInterfaceFlash flash;
  int16_t count = 0;
  flash.GetFileCount(&count);
  for (int32_t i = 0; i < count; ++i)
    if (flash.GetFileInfo(i, info) == 0 && IsSimulatorSonarFile(info.FileKind, unitHasImaging)) return true;
  return false;
}

// Without a suitable file the chart source is left as it was, and demo mode is entered all the
// same. The source is written first, so it is in place when the mode starts.
void tWndStartupWizard::StartDemonstration() {
  tFlashFileInfo info;
  if (FindDemonstrationFile(ProductHasImaging() != 0, info)) {
    tSonarChartSource source;
    source.Replay = true;
    source.ReplayFileId = info.FileId;
    source.GpsFlag = true;
    tPackageSonar().WriteSetting8(source);
    tInterfaceGroupManager().OptionsChanged();
  }
  Step = kWizardDemonstrationStep;
  tPackageEventGenerator generator;
  generator.SaveDemoMode(true);
  generator.EnterDemoMode();
}

// The units are loaded afresh because an earlier answer may just have changed the preset that
// picks the wording of step 7.
void tWndStartupWizard::Ask(bool reported) {
  tUnitOptions options;
  LoadUnitOptions(options);
  const int32_t phrase = WizardStepPhrase(Step, options.V[4]);
  const tString message = phrase != 0 ? SettingsPhrase(phrase, Language) : tString();
  const tString buttons[kPopupButtonSlots] = {SettingsPhrase(kWizardYesPhrase, Language),
                                              SettingsPhrase(kWizardNoPhrase, Language)};
  const tString helps[kPopupButtonSlots] = {};
  // Only step 0 runs against the clock; the later questions pass a time-out of 0.
  const int32_t timeout = Step == 0 ? kFirstQuestionTimeoutMs : 0;
  Question = NewChildWindow<tWndPopupBox>(this, SettingsPhrase(kWizardTitlePhrase, Language), message,
                                          kWizardQuestionIcon, timeout, true, int16_t(reported ? 1 : 2),
                                          buttons, true, false, helps);
}
