#pragma once
// tWndGPSSatelliteList {1, 2017}: the receiver's channels as a list
// (satellite, elevation, azimuth, tracked, signal) under the position error
// and the fix kind. The GPS status page opens it; each satellite update
// refreshes it, and UP and DOWN scroll it.
//
// Thread ownership: runs on the group manager's task under the window lock;
// the refresh reads the navigation state under the event generator's lock.

#include <cstdint>

#include "kernel/UnitOptions.h"
#include "windows/Window.h"

class tLabel;
class tListView;
struct tGPSPageSnapshot;

inline constexpr tInt32Pair kSatelliteListPage{kGroupDialogs, 2017};

class tWndGPSSatelliteList : public tWindow {
public:
  enum eControl : int16_t {
    kList = 0,
    kFixKind = 1,
    kFixCaption = 2,
    kError = 3,
    kErrorCaption = 4,
    kListCaption = 5,
    kControlCount = 6,
  };

  explicit tWndGPSSatelliteList(const tWindowCreationRecord& record);
  ~tWndGPSSatelliteList() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnLeftKey(bool pressed) override {}
  void OnRightKey(bool pressed) override {}
  void OnZoomInKey(bool pressed) override {}
  void OnZoomOutKey(bool pressed) override {}
  void OnControlSelected(int32_t index) override {}
  void CreateControls() override;
  void OnOpen() override;
  void OnEvent(int32_t event) override;

  // Fills the list and the two summary labels from the navigation state.
  void Refresh();
  // The same from a copy of it.
  void Refresh(const tGPSPageSnapshot& snapshot);

  tListView* List() const;
  tLabel* Label(int16_t index) const;

  tUnitOptions Units;

private:
  tString PhraseText(int32_t id) const;

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};
