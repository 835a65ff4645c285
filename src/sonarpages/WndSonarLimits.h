#pragma once
// tWndSonarLimits {1, 1000}: the upper and lower limit of the sonar chart's
// depth range for the current sonar setup, typed in the user's depth unit.
// The stored limits are feet over the 480-row chart; the dialog shows the
// 471 rows the range covers, with the installation's depth offset added.
// Applying writes the setup's range record and switches automatic ranging
// off unless the limits are what it would choose.
//
// Thread ownership: runs on the group manager's task under the window lock.

#include <cstdint>

#include "kernel/UnitOptions.h"
#include "sonar/SonarRecords.h"
#include "windows/Window.h"

class tNumberEdit;

inline constexpr tInt32Pair kSonarLimitsWindow{kGroupDialogs, 1000};

class tWndSonarLimits : public tWindow {
public:
  enum eControl : int16_t {
    kApplyButton = 0,
    kCancelButton = 1,
    kHelp = 2,
    kLowerEdit = 3,
    kUpperEdit = 4,
    kControlCount = 5
  };

  explicit tWndSonarLimits(const tWindowCreationRecord& record);
  ~tWndSonarLimits() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnMenuCommand(int32_t item, int32_t action) override;
  void OnDialogResult(int32_t result) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void ShowContextMenu() override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;

  void UpdateHelpText();
  void ApplyLimits();

  tNumberEdit* Edit(int16_t index) const;
  tString HelpLine() const;

  int32_t Setup = 0;
  int16_t MinimumSpan = 5;
  int16_t MaximumRange = 0;
  tSonarChartSettings Range;
  tUnitOptions Units;
  // The message of the last error box (for the page and its tests).
  tString ErrorMessage;

private:
  int32_t DepthRow() const { return Units.S[kDepthSelector]; }
  double DepthOffsetShown() const;

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};
