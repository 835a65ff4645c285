#pragma once
// tWndGPSTimeSettings {1, 2057}: the local time offset in quarter hours
// from 13 hours behind to 13 hours ahead of the clock, the 12- or 24-hour
// time format and the date format. The slider's text shows the local time
// of day the offset gives. Accepting hands the GPS package the local time
// of that moment (it keeps the offset, object 22) and stores the formats
// (record 18); cancelling stores nothing.
//
// Thread ownership: runs on the group manager's task under the window lock;
// the clock and the fix are read under their owners' locks.

#include <cstdint>

#include "kernel/DateTime.h"
#include "settings/SettingsDialogs.h"

class tDropDownBox;
class tSlider;

inline constexpr tInt32Pair kTimeSettingsWindow{kGroupDialogs, 2057};

class tWndGPSTimeSettings : public tSettingsDialog {
public:
  enum eControl : int16_t {
    kOffsetSlider = 0,
    kTimeFormatList = 1,
    kDateFormatList = 2,
    kAcceptButton = 3,
    kCancelButton = 4,
    kControlCount = 5,
  };

  explicit tWndGPSTimeSettings(const tWindowCreationRecord& record);
  ~tWndGPSTimeSettings() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  // The offset the dialog starts with: the one set by hand, else the time
  // zone of a valid fix's longitude, else 0.
  static int32_t InitialOffsetSeconds();
  // The unit's clock now as the local time without the chosen offset (UTC
  // and daylight saving).
  static tDateTime ClockNow();

  void OnControlChanged(int32_t index) override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;

  void Accept();
  tSlider* Slider() const;
  tDropDownBox* List(int16_t index) const;

  int32_t TimeFormat = 1;
  int32_t DateFormat = 0;
  // The local time last shown on the slider, and the clock when the dialog
  // was built.
  tDateTime Shown;
  tDateTime Opened;

private:
  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};
