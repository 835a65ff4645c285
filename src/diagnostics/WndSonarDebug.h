#pragma once
// tWndSonarDebug {1, 1004}: the service page that shows and overrides the
// sonar's ping configuration of the current channel and its debug switches.
// The channel state is read once at open; "Apply" and "Close" write the
// switches (record 16, committed), the debug values and the ping
// configuration; EXIT leaves without applying.
//
// Thread ownership: the group manager's task under the window lock.

#include <cstdint>

#include "sonar/PackageSonar.h"
#include "windows/Window.h"

inline constexpr tInt32Pair kSonarDebugId{1, 1004};

class tWndSonarDebug : public tWindow {
public:
  static constexpr int32_t kControlCount = 18;
  enum : int32_t {
    kShowParameters = 0,
    kBurst = 1,
    kPingPeriod = 2,
    kOverridePing = 3,
    kIntraCorr = 4,
    kInterCorr = 5,
    kDcDc = 6,
    kDisc = 7,
    kOverrideDisc = 8,
    kDisableDigital = 9,
    kOverridePeriod = 10,
    kDigitalDepth = 11,
    kFishId = 12,
    kMiscBool = 13,
    kPingFreq = 14,
    kPaDuty = 15,
    kApply = 16,
    kClose = 17,
  };

  explicit tWndSonarDebug(const tWindowCreationRecord& record);
  ~tWndSonarDebug() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;

  void ApplySettings();

  // The check box or edit of a slot; null for another kind.
  bool Checked(int32_t slot) const;
  void SetChecked(int32_t slot, bool on);
  int32_t EditValue(int32_t slot) const;
  void SetEditValue(int32_t slot, int32_t value);

  tRef<tControl> ControlSlots[kControlCount];
  int16_t NavigationRows[kControlCount][4] = {};
  uint8_t OverrideFlag = 0;
  // The sonar's channel state read at open, with the page's edits: its
  // burst, the DC-DC value (the item count), the intra- and the
  // inter-correlation (the two slot values).
  tSonarChannelState State;
  // The ping configuration last handed to the sonar.
  tSonarChartChannelRequest LastRequest;
};
