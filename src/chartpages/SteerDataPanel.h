#pragma once
// tSteerDataPanel: the narrow window beside the steer page with six
// navigation values (destination distance, cross-track error, course to
// steer, time to go, speed and bearing), each a value of whichever source
// is selected. The factory builds it for {0, 3010}.
//
// Thread ownership: runs on the group manager's task under the window lock.

#include <cstdint>

#include "kernel/UnitOptions.h"
#include "windows/Window.h"

inline constexpr tInt32Pair kSteerDataPanelWindow{kGroupPages, 3010};

// The panel's rows: {data type, modifier}, top to bottom.
struct tSteerPanelRow {
  int32_t Type;
  uint8_t Modifier;
};
inline constexpr tSteerPanelRow kSteerPanelRows[6] = {{11, 0}, {9, 0}, {8, 0}, {13, 0}, {30, 0}, {6, 0}};
inline constexpr int32_t kSteerPanelRowHeight = 78;

class tSteerDataPanel : public tWindow {
public:
  explicit tSteerDataPanel(const tWindowCreationRecord& record);

  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnOptionsChanged() override;
  void Draw() override;

  tUnitOptions Units;
  int32_t TimeStyle = 0;
  int32_t DateOrder = 0;
};
