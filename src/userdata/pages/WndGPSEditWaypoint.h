#pragma once
// The waypoint editor {1, 2003}: the name, the symbol and the position of a
// new or a stored waypoint. The window's own close (Close: OK, the menu's
// confirming row, EXIT, a position chosen on the chart) checks a typed
// position, stores the waypoint, sends a new one on NMEA 2000, tells
// navigation and announces the change (event 49). Only Cancel, the menu's
// other row and the position question's second answer leave without
// storing. A new waypoint opened without a fix takes the vessel's position
// when OK or the question's Retry finds the fix back.
//
// Thread ownership: the group manager's task under the window lock. The
// NMEA 2000 node is called under the host lock.

#include <cstdint>

#include "storage/datastorage/UserDataRecords.h"
#include "userdata/pages/WaypointPages.h"
#include "windows/Window.h"

class tTextEdit;
class tDropDownSymbols;
class tLLEdit;

inline constexpr tInt32Pair kEditWaypointId{kGroupDialogs, 2003};

class tWndGPSEditWaypoint : public tWindow {
public:
  enum eControl : int16_t {
    kName = 0,
    kSymbol = 1,
    kPosition = 2,
    kConfirm = 3,
    kLeave = 4,
    kControlCount = 5
  };
  // Results of the position check.
  enum eCheck : int32_t { kMoved = 0, kUnchanged = 1, kIncomplete = 2, kUnreadable = 3 };
  static constexpr int32_t kGridSymbols[4][4] = {{10000, 10035, 10033, 10010},
                                                 {10023, 10031, 10003, 10030},
                                                 {10021, 10037, 10083, 10084},
                                                 {10085, 10086, 10087, 10088}};

  tWndGPSEditWaypoint(tWindow* parent, int32_t slot, bool atCursor);
  tWndGPSEditWaypoint(tWindow* parent, int32_t slot, const tWaypointPickRequest& request, bool atCursor);
  tWndGPSEditWaypoint(tWindow* parent, int32_t slot, const tWaypointRecord& record,
                      const tWaypointPickRequest& request, bool atCursor);
  ~tWndGPSEditWaypoint() override;

  void OnControlChanged(int32_t index) override;
  void Close() override;
  void OnDialogResult(int32_t result) override;
  void ShowContextMenu() override;
  void OnMenuCommand(int32_t item, int32_t action) override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void OnEvent(int32_t event) override;

  // The typed position against the opening one (kMoved stores it).
  int32_t ValidatePosition();

  tTextEdit* NameEdit() const;
  tDropDownSymbols* SymbolGrid() const;
  tLLEdit* PositionEntry() const;

  int16_t Slot = -1;
  tWaypointRecord Record;
  bool PositionKnown = false;
  tMercatorPoint OpeningPosition;
  bool AtCursor = false;
  bool NameEdited = false;
  bool SymbolEdited = false;
  bool PositionEdited = false;
  int32_t Check = kIncomplete;
  tWaypointPickRequest Request;
  int32_t FormatKind = 0;
  // The slot a confirmed new waypoint was stored in; -1 before.
  int16_t StoredSlot = -1;

  // The last window this one opened (a question, a notice, the editor).
  tRef<tWindow> LastChild;

private:
  void Place();
  // The opening position in the entry (dashes when there is none) and the
  // check result that goes with it.
  void ShowOpeningPosition();
  // True when a new waypoint that had no position took the vessel's.
  bool TakeReturnedFix();
  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4];
};
