/*
 * Carries out the settings commands by reading a stored record, changing it and writing it back,
 * so fields a command does not touch keep their values. Nothing is held here between calls; the
 * records are the only state. The unit commands meet in StoreUnitOptions, or repeat its order of
 * save, commit and announcement. ToggleSimulator works on two records at once, the GPS simulator
 * settings and the sonar chart source, and takes its log file from PickSonarLog. Two commands may
 * return a popup box, and an empty reference means none was opened.
 */
#include "groups/SettingsActions.h"

#include "device/ModelTable.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "gps/PackageGPS.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "kernel/Phrase.h"
#include "kernel/String.h"
#include "kernel/UnitOptions.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/PackageFlash.h"
#include "storage/values/DataIdent.h"
#include "windows/PackageWindowFactory.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int32_t kUnitOptionsRecordId = 4;

enum : int32_t {
  kPhrasePresetTitle = 1003,
  kPhrasePresetSettingsFor = 1011,
  kPhrasePresetContinue = 1012,
  kPhrasePresetFishing = 1117,
  kPhrasePresetSailing = 990,
  kPhrasePresetPower = 1116,
  kPhraseOk = 1397,
  kPhraseError = 1444,
  kPhraseNeedsFix = 1561,
  kPhraseNeedsFixOk = 683,
};

constexpr int32_t kPresetIcon = 72;
constexpr int32_t kErrorIcon = 73;
constexpr tInt32Pair kTimeSettingsWindow{1, 2057};

// Sonar logs the replay can start with, by the unit's sonar.
constexpr int32_t kAnySonarLogKinds[] = {2, 50};
constexpr int32_t kConventionalLogKinds[] = {15, 38};
constexpr int32_t kImagingLogKinds[] = {47};

// The power-saving record 81: {mode, period, 1000, 1000, 2000000000, 10}.
constexpr int32_t kPowerSavingOnMode = 0, kPowerSavingOnPeriod = 400;
constexpr int32_t kPowerSavingOffMode = 2, kPowerSavingOffPeriod = 1000;

tString Phrase(int32_t id, int32_t language) { return tString(GetPhrase(id, language)); }

void Commit(int32_t record) {
  int32_t id = record;
  tInterfaceDataStorage().CommitObject(id, 0);
}

// The announcement comes last, so whatever reloads the options in answer to it finds the new
// values.
void StoreUnitOptions(const tUnitOptions& options) {
  SaveUnitOptions(options);
  Commit(kUnitOptionsRecordId);
  tInterfaceGroupManager().OptionsChanged();
}

// Kinds other than 1 and 2 take the third name, which matches ApplyUnitPreset turning other
// entries into kind 0.
int32_t PresetNamePhrase(int32_t kind) {
  if (kind == 1) return kPhrasePresetFishing;
  if (kind == 2) return kPhrasePresetSailing;
  return kPhrasePresetPower;
}

// The array is taken by reference so that its length is deduced; a kind added to a table is
// searched without a change here.
template <size_t N>
bool OneOf(int32_t kind, const int32_t (&kinds)[N]) {
  for (int32_t k : kinds)
    if (k == kind) return true;
  return false;
}

// Kinds 2 and 50 qualify on every unit. Kind 47 needs imaging and kinds 15 and 38 need its
// absence, so with imaging a file of kind 38 is refused.
bool IsSonarLog(int32_t kind, bool imaging) {
  return OneOf(kind, kAnySonarLogKinds) ||
         (imaging ? OneOf(kind, kImagingLogKinds) : OneOf(kind, kConventionalLogKinds));
}

// The record is read first so that its other fields survive the write. With keepFileId the fileId
// argument is ignored and the stored one stays, which lets a later replay start from the same
// file.
void WriteChartSource(bool replay, uint32_t fileId, bool keepFileId) {
  tPackageSonar sonar;
  tSonarChartSource source;
  sonar.ReadSetting8(source);
  source.Replay = replay;
  if (!keepFileId) source.ReplayFileId = fileId;
  source.GpsFlag = replay;
  sonar.WriteSetting8(source);
}

}  // namespace

void ApplyUnitPreset(int32_t entry) {
  const int32_t kind = entry == 1 || entry == 2 ? entry : 0;
  tUnitOptions work;
  LoadUnitOptions(work);
  // The preset is built in a second object from the kind and the loaded options; the stored record
  // changes only in StoreUnitOptions.
  tUnitOptions options;
  GetUnitOptionsPreset(options, kind, work);
  StoreUnitOptions(options);
}

bool ApplyUnitChoice(int32_t item, int32_t index) {
  for (const tUnitChoice& choice : kUnitChoices) {
    if (choice.Item != item) continue;
    tUnitOptions options;
    LoadUnitOptions(options);
    options.S[choice.Selector] = index;
    // Item 46 with index 2 sets S[0] to 2 and S[1] to 2; with index 1 it sets S[0] to 1 and S[1]
    // to 0. Item 49 with index 2 sets S[6] to 2, and S[7] to 1 only when the unit has charts;
    // otherwise S[7] keeps its value.
    if (choice.Companion >= 0 && (!choice.CompanionNeedsChart || ProductHasChart()))
      options.S[choice.Companion] = index == 2 ? choice.CompanionValue : 0;
    // ToggleAdvancedMode tests this flag to decide whether the user must be told that the preset
    // is coming back.
    options.SecondFlag = true;
    StoreUnitOptions(options);
    return true;
  }
  return false;
}

tRef<tWndPopupBox> ToggleAdvancedMode(tWindow* parent, int32_t language) {
  tMenuServer::CloseAllMenus();
  tWindowFactorySettings settings;
  tPackageWindowFactory::LoadSettings(settings);
  settings.Flag0 = settings.Flag0 ? 0 : 1;
  tPackageWindowFactory::SaveSettings(settings);
  // The flipped flag is saved before the menus are stored and the first group opens, so both steps
  // run with the new mode already in the settings.
  tPackageWindowFactory::StoreDefaultMenus(true);
  tInterfaceGroupManager().OpenFirstGroup();
  // Entering advanced mode ends here with the unit options untouched; the rest runs only on
  // leaving it.
  if (settings.Flag0) return {};

  tUnitOptions options;
  LoadUnitOptions(options);
  // The kind is taken from the options in force, so the units return to the preset the user had
  // chosen and not to a fixed one.
  const int32_t kind = options.V[4];
  tRef<tWndPopupBox> box;
  if (options.SecondFlag) {
    // For kind 2 the text is phrase 1011, a space, phrase 990, a full stop with a space, then
    // phrase 1012.
    tString message = Phrase(kPhrasePresetSettingsFor, language);
    message.AppendChar(' ');
    message.Append(Phrase(PresetNamePhrase(kind), language));
    message.Append(tString(". "));
    message.Append(Phrase(kPhrasePresetContinue, language));
    const tString buttons[kPopupButtonSlots] = {Phrase(kPhraseOk, language), tString(), tString(), tString()};
    const tString helps[kPopupButtonSlots];
    box = NewChildWindow<tWndPopupBox>(parent, Phrase(kPhrasePresetTitle, language), message, kPresetIcon, 0,
                                       true, int16_t(1), buttons, false, false, helps);
  }
  tUnitOptions preset;
  GetUnitOptionsPreset(preset, kind, options);
  // This is the order of StoreUnitOptions written out, because the window factory record must be
  // committed as well before the change is announced.
  SaveUnitOptions(preset);
  Commit(kUnitOptionsRecordId);
  Commit(kWindowFactorySettingsId);
  tInterfaceGroupManager().OptionsChanged();
  return box;
}

bool ListFlashCardFile(int32_t position, tCardFile& file) {
  tInterfaceFlash flash;
  int16_t count = 0;
  // A nonzero result means the count could not be had, which ends the listing just as a position
  // past the last file does.
  if (flash.GetFileCount(&count) != 0 || position >= count) return false;
  tFlashFileInfo info;
  // A file whose details cannot be read still fills its position. It is reported with kind -1,
  // which is in none of the log tables, so PickSonarLog passes over it instead of taking it for
  // the end of the card.
  if (flash.GetFileInfo(position, info) != 0) {
    file = tCardFile{kNoSonarLog, -1};
    return true;
  }
  file = tCardFile{info.FileId, info.FileKind};
  return true;
}

// Walks the listing until the lister returns false, so a replacement lister must do so at some
// point. Units without charts ignore position and take the first match.
uint32_t PickSonarLog(tCardFileLister lister, int32_t position) {
  const bool imaging = ProductHasImaging() != 0;
  const int32_t wanted = ProductHasChart() ? position : 0;
  int32_t found = 0;
  tCardFile file;
  for (int32_t n = 0; lister(n, file); ++n) {
    if (!IsSonarLog(file.FileKind, imaging)) continue;
    // The counter moves only on qualifying files. With files of kinds 2, 7 and 50 and position 1
    // on a chart unit, the first raises it to 1, the second is skipped and the third is returned.
    if (found++ == wanted) return file.FileId;
  }
  return kNoSonarLog;
}

// A running simulator is stopped. Otherwise PageValue1 chooses: 1, or a unit without sonar, starts
// the simulator, and other values start a sonar log replay. Each start switches the other source
// off before its own on.
eSimulatorOutcome ToggleSimulator(tCardFileLister lister) {
  tPackageGPS gps;
  tSimulatorSettings simulator;
  gps.ReadSimulatorSettings(simulator);
  eSimulatorOutcome outcome;
  if (simulator.Simulate) {
    simulator.Simulate = simulator.FreeRun = false;
    gps.WriteSimulatorSettings(simulator);
    WriteChartSource(false, 0, true);
    // A trail replayed into the simulator would start it again a second
    // later: it ends with it.
    tPackageEventGenerator().SetTrailPageSlot(-1);
    outcome = kSimulatorStopped;
  } else if (simulator.PageValue1 != 1 && ProductHasSonar()) {
    tSonarChartSource source;
    tPackageSonar().ReadSetting8(source);
    const bool keep = source.ReplayFileId != kNoSonarLog;
    // A file id already in the record wins over a search of the card. PageValue2 serves here as
    // the position among the logs, so it must be used before the next statement clears it. If no
    // log qualifies, kNoSonarLog is stored and the next replay start searches again.
    const uint32_t fileId = keep ? source.ReplayFileId : PickSonarLog(lister, simulator.PageValue2);
    simulator.PageValue1 = simulator.PageValue2 = 0;
    simulator.Simulate = false;
    simulator.FreeRun = true;
    gps.WriteSimulatorSettings(simulator);
    WriteChartSource(true, fileId, false);
    outcome = kSonarReplayStarted;
  } else {
    WriteChartSource(false, 0, true);
    simulator.PageValue1 = 1;
    simulator.Altitude = 0.0;
    simulator.Simulate = true;
    simulator.FreeRun = false;
    gps.WriteSimulatorSettings(simulator);
    outcome = kSimulatorStarted;
  }
  tInterfaceGroupManager().OptionsChanged();
  tMenuServer::CloseAllMenus();
  return outcome;
}

void TogglePowerSaving() {
  tPackageGPS gps;
  bool on = false;
  gps.ReadOption68(on);
  on = !on;
  gps.WriteOption68(on);
  Commit(kPowerSavingFlagRecord);
  // Turning on writes {0, 400, 1000, 1000, 2000000000, 10} and turning off {2, 1000, 1000, 1000,
  // 2000000000, 10}. Both this record and the flag follow from the same flipped value, so they
  // agree after each call.
  const int32_t values[kPowerSavingValueCount] = {on ? kPowerSavingOnMode : kPowerSavingOffMode,
                                                  on ? kPowerSavingOnPeriod : kPowerSavingOffPeriod,
                                                  1000,
                                                  1000,
                                                  2000000000,
                                                  10};
  gps.WritePowerSavingOptions(values);
  Commit(kPowerSavingOptionsRecord);
}

void SetGpsSource(int32_t entry) {
  tPackageGPS gps;
  const bool external = entry == 1;
  gps.WriteOption79(external);
  if (external) {
    // The pass that the reset starts ends by handing its position choice
    // to the GPS package.
    tPackageEventGenerator().MarkGpsSourcePending();
    // The pending mark is set before Reset so that it is in place when the pass ends. Without a
    // selection object there is nothing to reset, and the option is still committed below.
    if (tVekt2kSourceSelection* selection = GetNmea2000SourceSelection()) selection->Reset();
  }
  Commit(kGPSOption79Record);
  tInterfaceGroupManager().OptionsChanged();
}

tRef<tWndPopupBox> OpenTimeSettings(tWindow* parent, int32_t language) {
  if (tPackageEventGenerator().IsPositionFixValid()) {
    tMenuServer::CloseAllMenus();
    tInterfaceGroupManager().OpenWindow(kTimeSettingsWindow);
    return {};
  }
  // The menus stay open on this path, as the box is opened as a child of parent.
  const tString buttons[kPopupButtonSlots] = {Phrase(kPhraseNeedsFixOk, language), tString(), tString(),
                                              tString()};
  const tString helps[kPopupButtonSlots];
  return NewChildWindow<tWndPopupBox>(parent, Phrase(kPhraseError, language),
                                      Phrase(kPhraseNeedsFix, language), kErrorIcon, 0, true, int16_t(1),
                                      buttons, false, false, helps);
}
