#pragma once
// The route editor: the route's name, whether it shows on the chart, and
// its points with each leg's distance and bearing (or each point's
// position). Points are inserted from the waypoint list or on the chart
// and removed here; the route can be followed from its start or from any
// point.
//
// Thread ownership: the page runs on the group manager's task under the
// window lock. The leg texts are computed on the "WindowCalculation" task
// (UpdateRouteLegTexts, one row per wake-up): it reads and writes the page
// under the window lock and computes outside it; a refill sets the cancel
// flag under the lock, so a row computed meanwhile is dropped. The task's
// route job is changed only under the task's own lock.

#include <cstdint>
#include <vector>

#include "gps/CourseLine.h"
#include "gps/MagneticModel.h"
#include "gps/PositionFormat.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "kernel/UnitOptions.h"
#include "storage/datastorage/UserDataRecords.h"
#include "windows/Window.h"

class tListView;
class tTextEdit;
class tCheckBox;

inline constexpr tInt32Pair kRouteEditorId{kGroupDialogs, 2002};

struct tRoutePointEntry {
  int16_t LegIndex = -1;
  int16_t WaypointSlot = -1;
  tWaypointRecord Waypoint;
  uint8_t FeatureFound = 0;
  tResourceID Feature;
  tString FeatureName;
};

class tWndGPSEditRoute : public tWindow {
public:
  enum eControl : int16_t { kName = 0, kShown = 1, kPoints = 2, kNavigateButton = 3, kSave = 4, kCancel = 5 };
  // The question open: only its answer acts. A notice over the editor (a
  // full route or store, also the waypoint editor's) answers 1 for OK.
  enum eQuestion : int32_t { kNoQuestion = -1, kAskNavigate = 0, kAskRemove = 1 };
  enum eCommand : int32_t {
    kInsert = 0,
    kEditWaypoint = 1,
    kPointData = 2,
    kAppend = 3,
    kRemovePoint = 4,
    kRemoveWaypoint = 5,
    kNavigateFromHere = 6,
    kOptions = 8,
    kSelect = 9,
    kSaveRoute = 10,
    kNoCommand = -1,
  };
  static constexpr int32_t kMaximumNameLength = 16;

  tWndGPSEditRoute(tWindow* parent, int32_t routeSlot);
  ~tWndGPSEditRoute() override;

  void OnMenuCommand(int32_t item, int32_t action) override;
  void OnControlChanged(int32_t index) override;
  void Close() override;
  void OnDialogResult(int32_t result) override;
  bool OnEnterKey(bool pressed) override;
  void ShowContextMenu() override;
  void OnOptionsChanged() override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void OnDeactivate() override;
  void OnEvent(int32_t event) override;

  // One row of leg texts; the WindowCalculation task's hook calls it.
  void UpdateRouteLegTexts();
  // Inserts the waypoint before the selected point, or after the last one.
  void InsertWaypoint(int32_t waypointSlot);
  void RunCommand(int32_t command);
  void FillPointList();

  tListView* List() const;
  tTextEdit* NameEdit() const;
  tCheckBox* ShownBox() const;
  int32_t SelectedEntry() const;
  const std::vector<tRoutePointEntry>& Points() const { return entries_; }
  const int32_t* MenuCommands() const { return menuCommands_; }
  int32_t MenuCount() const { return menuCount_; }

  int32_t RouteSlot = -1;
  bool NewRoute = false;
  bool NameChanged = false;
  bool VisibilityChanged = false;
  int32_t Mode = 1;
  int32_t PointCount = 0;
  bool InsertAtEnd = false;
  int32_t Pending = kNoQuestion;
  int32_t NextRow = 0;
  double RunningTotal = 0.0;
  bool Cancelled = false;
  bool SelectActiveLeg = false;
  int32_t ActiveLeg = -1;
  tUnitOptions Units;
  tPositionFormat PositionFormat;
  tMagneticModel Magnetic;
  tCourseLine Course;
  tRef<tWindow> LastChild;

private:
  void Withdraw();
  void AskNavigate();
  void AskRemove(bool waypoint);
  void ShowStoreRefused();
  void PlaceOnChart();
  void OpenPicker();
  void AddMenuLine(void* items, int32_t text, int32_t help, int16_t kind, int32_t command);
  bool Selecting() const;
  int32_t InsertPosition() const;

  std::vector<tRoutePointEntry> entries_;
  tRef<tControl> controls_[6];
  int16_t navigation_[6][4] = {};
  int32_t menuCommands_[10] = {};
  int32_t menuCount_ = 0;
  // The menu server reads the lines while the menu is open.
  tPopupMenuItem menuItems_[10] = {};
};

// Installs the editor's leg texts on the WindowCalculation task.
void InstallRouteLegTexts();
