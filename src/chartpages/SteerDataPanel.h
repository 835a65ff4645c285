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
inline constexpr int32_t kSteerPanelCaptionFont = 15;
// Left between a row's caption and its unit text.
inline constexpr int32_t kSteerPanelCaptionGap = 6;

class tPackageGraphics;
class tString;

// The caption a row shows in room pixels of the caption font: the long
// caption as the item names itself (its capitals kept, as the short names
// beside it keep theirs) when it fits, else the item's short name when it
// fits, else the long caption cut to whole characters that fit. A narrow
// panel thus never runs a caption into its unit text.
tString FitSteerPanelCaption(tPackageGraphics& graphics, const tString& caption, const tString& shortCaption,
                             int32_t room);

// The font a row's value is drawn in: its own, or the largest smaller one
// in which the value fits room pixels, so that a long text such as the
// missing value's shows whole.
int32_t SteerPanelValueFont(tPackageGraphics& graphics, const tString& value, int32_t font, int32_t room);

class tSteerDataPanel : public tWindow {
public:
  explicit tSteerDataPanel(const tWindowCreationRecord& record);

  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnOptionsChanged() override;
  void Draw() override;
  // What row k (0..5) shows, formatted as the draw does.
  void FormatRow(int32_t k, tString& caption, tString& unit, tString& value);

  tUnitOptions Units;
  int32_t TimeStyle = 0;
  int32_t DateOrder = 0;
};
