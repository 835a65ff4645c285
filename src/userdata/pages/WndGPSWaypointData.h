#pragma once
// The data window {1, 2024} about one place: a stored waypoint or a chart
// feature (possibly one of the recent places). A scrolling text with the
// name, comments, position, elevation, depth, creation time and the range
// and bearing from the vessel, and the buttons go to, show on chart, edit,
// delete and close.
//
// Thread ownership: the group manager's task under the window lock; the
// vessel position and the variation are read under the event generator's
// lock.

#include <cstdint>

#include "kernel/ResourceID.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/pages/WaypointPages.h"
#include "windows/Window.h"

class tViewBox;

class tWndGPSWaypointData : public tWindow {
public:
  enum eControl : int16_t {
    kText = 0,
    kGoto = 1,
    kShowOnChart = 2,
    kEdit = 3,
    kDelete = 4,
    kClose = 5,
    kControlCount = 6
  };

  tWndGPSWaypointData(tWindow* parent, bool storedWaypoint, int32_t slot, const tResourceID& feature,
                      bool recentPlace, const tWaypointPickRequest& request, bool showOnChart = true,
                      bool showGoto = true);
  ~tWndGPSWaypointData() override;

  void OnDialogResult(int32_t result) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnOptionsChanged() override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void OnEvent(int32_t event) override;

  tViewBox* Text() const;
  // The lines the text was last built of.
  const tString& Lines() const { return lines_; }
  bool ButtonShown(int32_t control) const;

  bool StoredWaypoint = true;
  int16_t Slot = -1;
  tResourceID Feature;
  bool RecentPlace = false;
  tWaypointPickRequest Request;
  bool ShowOnChartShown = true;
  bool GotoShown = true;
  bool Editable = false;
  tWaypointRecord Record;
  tString FeatureName;
  tMercatorPoint FeaturePosition;
  tString DistanceText;
  tString BearingText;
  uint32_t LastRefresh = 0;

  // The last window this one opened (a question, a notice, the editor).
  tRef<tWindow> LastChild;

private:
  void AddLine(const tString& line);
  void RangeAndBearing(const tMercatorPoint& place);
  tMercatorPoint Place() const { return StoredWaypoint ? Record.Position : FeaturePosition; }

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4];
  tString lines_;
};
