#pragma once
// tWndGPSInitialize {1, 2018}: gives the GPS receiver a starting estimate.
// The window starts with the navigation state's position and local date and
// time; closed after any change (by its button or EXIT) it checks the
// entries and hands the position and the local time to the GPS package.
// A position, time or date that cannot be taken gives a box with Retry
// (the window stays) and Cancel (it closes without applying anything).
//
// Thread ownership: runs on the group manager's task under the window lock;
// the hand-over to the GPS package runs on a thread of its own
// (gps/GPSReceiverStart.h), since setting the receiver up pauses two seconds.

#include <cstdint>

#include "gps/PositionFormat.h"
#include "kernel/DateTime.h"
#include "kernel/LatLon.h"
#include "windows/Window.h"

class tDropDownBox;
class tMaskEditControl;

inline constexpr tInt32Pair kGpsInitialiseWindow{kGroupDialogs, 2018};

class tWndGPSInitialize : public tWindow {
public:
  enum eControl : int16_t {
    kLatitude = 0,
    kLongitude = 1,
    kTime = 2,
    kYear = 3,
    kMonth = 4,
    kDay = 5,
    kCloseButton = 6,
    kControlCount = 7,
  };
  static constexpr int32_t kFirstYear = 2000;
  static constexpr int32_t kYears = 65;  // 2000 .. 2064

  // Why the entries were refused (the box's message).
  enum eRefusal : int32_t {
    kAccepted = 0,
    kBadPosition = 1447,
    kBadTime = 1449,
  };

  explicit tWndGPSInitialize(const tWindowCreationRecord& record);
  ~tWndGPSInitialize() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnControlChanged(int32_t index) override { Changed = 1; }
  void Close() override;
  void OnDialogResult(int32_t result) override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;

  // The entries as the receiver would take them: the position and the local
  // date and time, or why they cannot be taken.
  eRefusal ReadEntries(tLatLon& position, tDateTime& local) const;

  tMaskEditControl* Edit(int16_t index) const;
  tDropDownBox* List(int16_t index) const;

  uint8_t Changed = 0;
  // Why the last close was refused (kAccepted when none was).
  eRefusal LastRefusal = kAccepted;
  int32_t TimeStyle = 0;
  int32_t DateOrder = 0;
  tPositionFormat PositionFormat;

private:
  void Refuse(eRefusal refusal);

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};
