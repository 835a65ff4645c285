#pragma once
// The create chooser {1, 2000}: where a new waypoint goes (at the vessel,
// at the chart cursor, or blank); it closes and hands a prepared record
// to the waypoint editor. No page or menu opens it.
//
// Thread ownership: the group manager's task under the window lock.

#include <cstdint>

#include "userdata/pages/WaypointPages.h"
#include "windows/Window.h"

class tWndGPSCreateWaypoint : public tWindow {
public:
  enum eChoice : int16_t { kVessel = 0, kCursor = 1, kBlank = 2, kChoiceCount = 5 };

  tWndGPSCreateWaypoint(tWindow* parent, const tWaypointPickRequest& request, bool allowFifth);
  ~tWndGPSCreateWaypoint() override;

  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;

  bool ChoiceEnabled(int32_t choice) const;
  int32_t Marked() const { return Focus - 1; }

  // The last choice, shared by every chooser.
  static int16_t RememberedChoice;

  tWaypointPickRequest Request;
  bool AllowFifth = false;

  // The last window this one opened (a question, a notice, the editor).
  tRef<tWindow> LastChild;

private:
  tRef<tControl> controls_[kChoiceCount + 1];
  int16_t navigation_[kChoiceCount + 1][4];
};
