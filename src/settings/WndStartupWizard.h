#pragma once
// tWndStartupWizard {1, 60}: the first start's chain of yes/no questions.
// An invisible window that owns the question boxes and moves through
// numbered steps as their answers come back: the demonstration (which the
// first question starts by itself after 30 s), then the transducer, the
// units, the sonar set-up and the menus. The last step marks the initial
// set-up complete (option 71), so the wizard is not offered again; the
// demonstration leaves it incomplete. Every answer is stored when it is
// given, so a wizard left half-way keeps what was answered.
//
// Thread ownership: runs on the group manager's task under the window lock.

#include <cstdint>

#include "settings/SettingsDialogs.h"

class tWndPopupBox;

inline constexpr tInt32Pair kStartupWizardWindow{kGroupDialogs, 60};

// What a step does with the answer before the next question.
enum class eWizardOperation : uint8_t {
  kNone,
  kDemonstration,       // answer 2 declines it (and stores demo mode off)
  kDemonstrationPlain,  // answer 2 declines it, nothing stored
  kUnitsPreset,         // preset 0 (answer 1) or 1
  kSonarSetup8,         // answer 1: sonar set-up 8
  kLargeUnitsPreset,    // answer 1: preset 2
  kSonarSetup12,        // sonar set-up 1 (answer 1) or 2
  kAdvancedMenus,       // the advanced-menus flag = answer 1
};

// Where a step leads: by the answer, and by the language when one other
// than the first is chosen. kStay leaves the step.
struct tWizardStep {
  eWizardOperation Operation;
  int8_t NextOnYes, NextOnNo;
  int8_t NextOnYesOtherLanguage, NextOnNoOtherLanguage;
  bool Reports;  // the operation's report: the next question's preselected answer is yes
};
inline constexpr int8_t kStay = -1;
inline constexpr int32_t kWizardStepCount = 13;
inline constexpr int32_t kWizardDemonstrationStep = 11, kWizardFinishedStep = 12, kWizardTransducerStep = 10;

using enum eWizardOperation;
inline constexpr tWizardStep kSonarWizardSteps[kWizardStepCount] = {
    {kDemonstration, kStay, 2, kStay, 2, false},  // 0 run the demonstration?
    {kNone, 0, kStay, 0, kStay, false},           // 1 opening
    {kNone, 10, 12, 10, 12, false},               // 2 set up now?
    {kNone, kStay, kStay, kStay, kStay, false},   // 3
    {kUnitsPreset, 5, 7, 5, 6, true},             // 4 statute units?
    {kSonarSetup8, 8, 7, 6, 6, false},            // 5 fresh water?
    {kLargeUnitsPreset, 7, 7, 7, 7, false},       // 6 metric units?
    {kSonarSetup12, 8, 8, 8, 8, false},           // 7 sonar set-up
    {kAdvancedMenus, 12, 12, 12, 12, false},      // 8 advanced menus?
    {kNone, kStay, kStay, kStay, kStay, false},   // 9
    {kNone, 4, 4, 4, 4, false},                   // 10 transducer picked
    {kNone, kStay, kStay, kStay, kStay, false},   // 11
    {kNone, kStay, kStay, kStay, kStay, false},   // 12
};
inline constexpr tWizardStep kPlainWizardSteps[kWizardStepCount] = {
    {kDemonstrationPlain, kStay, 2, kStay, 2, false},  // 0 run the demonstration?
    {kNone, 0, kStay, 0, kStay, false},                // 1 opening
    {kNone, 3, 12, 3, 12, false},                      // 2 set up now?
    {kUnitsPreset, 9, 9, 6, 6, false},                 // 3 statute units? (reports true toward 6)
    {kNone, kStay, kStay, kStay, kStay, false},        // 4
    {kNone, kStay, kStay, kStay, kStay, false},        // 5
    {kLargeUnitsPreset, 9, 9, 9, 9, false},            // 6 metric units?
    {kNone, kStay, kStay, kStay, kStay, false},        // 7
    {kNone, kStay, kStay, kStay, kStay, false},        // 8
    {kAdvancedMenus, 12, 12, 12, 12, false},           // 9 advanced menus?
    {kNone, kStay, kStay, kStay, kStay, false},        // 10
    {kNone, kStay, kStay, kStay, kStay, false},        // 11
    {kNone, kStay, kStay, kStay, kStay, false},        // 12
};

// The phrase of a step's question (0: none).
int32_t WizardStepPhrase(int32_t step, int32_t presetKind);

// Whether a listed file can feed the simulator and the demonstration: sonar
// logs always, and the demonstration charts of the unit's imaging kind.
bool IsSimulatorSonarFile(int32_t fileKind, bool unitHasImaging);

struct tFlashFileInfo;
// The first listed file the demonstration replays; false when there is none.
bool FindDemonstrationFile(bool unitHasImaging, tFlashFileInfo& info);

class tWndStartupWizard : public tWindow {
public:
  explicit tWndStartupWizard(const tWindowCreationRecord& record);
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void Close() override;
  void OnDialogResult(int32_t answer) override;
  void OnOpen() override;

  int32_t Step = 1;
  // The open question box, for tests and the time-out.
  tRef<tWndPopupBox> Question;

  static constexpr int32_t kFirstQuestionTimeoutMs = 30000;

private:
  bool RunOperation(int32_t answer);
  void StartDemonstration();
  void Ask(bool reported);
};
