#pragma once
// The trail list: one row per stored trail with whether it is drawn on the
// chart, whether it is being recorded, its name, its colour and its number
// of points. From here trails are created, edited, deleted, shown on the
// chart, and all user data exported or imported.
//
// Thread ownership: the group manager's task under the window lock, like
// every window; RequestSelectTrail takes the lock itself, as the editor
// calls it from its own handler.

#include <cstdint>
#include <vector>

#include "kernel/Ref.h"
#include "kernel/String.h"
#include "userdata/pages/UserDataListPage.h"
#include "windows/Window.h"

struct tDeviceDataIdent;

inline constexpr tInt32Pair kTrailListId{kGroupDialogs, 2009};

struct tTrailListEntry : tUserDataListEntry {
  uint8_t Shown = 0;
  uint8_t Recording = 0;
  uint8_t Colour = 0;
};

class tWndGPSTrails : public tUserDataListPageOf<tTrailListEntry, 1> {
public:
  enum : int32_t { kShowOnChart = 2 };
  // Only the first points are searched for a place to show.
  static constexpr int32_t kShowSearchPoints = 20;

  tWndGPSTrails(tWindow* parent, const tInt32Pair& id);
  explicit tWndGPSTrails(const tWindowCreationRecord& record);

  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnDialogResult(int32_t result) override;
  void OnOptionsChanged() override;
  void OnEvent(int32_t event) override;

  // Under the window lock: the next refresh selects the trail.
  void RequestSelectTrail(int32_t trailSlot) { RequestSelect(trailSlot); }

  void Refresh();
  void RunCommand(int32_t command) override;

protected:
  void OnOpening() override;
  void OpenEditor(int32_t slot) override;
  void AddOwnMenuLines(int32_t row) override;

private:
  void FillList();
  void ShowTrailOnChart(const tTrailListEntry& entry);
};
