#pragma once
// tWndSonarFlasher: the flasher page. The newest sonar column is painted
// round a ring, one turn the depth range from the upper limit at 12
// o'clock clockwise, with a scale inside the ring, a marker at the current
// depth and the depth in large digits at the centre (blinking while there
// is none). Window {0, 1005} shows the primary channel; {0, 1006} has two
// panes, the secondary channel on the left and the primary on the right,
// each with a dial of its own size and centre. The arrow keys step the
// primary channel's sensitivity.
//
// The window's life, keys, menu and title are in WndSonarFlasher.cpp, the
// dials' drawing in FlasherDrawing.cpp, the geometry in FlasherDial.h.
//
// Thread ownership: the group manager's task (keys, commands, drawing) and
// the event generator's notifications, all under the window lock. The
// event generator's column cache and depth offset are read under its lock;
// while it is held the sonar package's lock may be taken (never the other
// way round).

#include <cstdint>

#include "kernel/Ref.h"
#include "kernel/String.h"
#include "kernel/UnitOptions.h"
#include "plotter/overlays/DataOverlays.h"
#include "sonar/SonarPalette.h"
#include "sonar/SonarRecords.h"
#include "sonarpages/FlasherDial.h"
#include "sonarpages/FlasherOptions.h"
#include "windows/Window.h"

inline constexpr int32_t kFlasherSingleWindow = 1005;
inline constexpr int32_t kFlasherSplitWindow = 1006;

class tWndSonarFlasher : public tWindow {
public:
  explicit tWndSonarFlasher(const tWindowCreationRecord& record);
  ~tWndSonarFlasher() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void OnExitKey(bool pressed) override;
  void ShowContextMenu() override;
  void OnOptionsChanged() override;
  void EnableKeyRepeat() override;
  void OnOpen() override;
  void Draw() override;
  void OnEvent(int32_t event) override;
  void OnDeactivate() override;

  // One pane: its frame, the dial (ring, scale, marker) and, with data
  // boxes, the depth boxes of the page's list.
  void DrawFlasherPane(int32_t x, int32_t y, int32_t width, int32_t height, bool colourUnit, int32_t viewKind,
                       int32_t selector, bool withDataBoxes);
  // The depth (data item 33 from any source) in the display unit.
  void UpdateFlasherDepth();
  // The depth unit's factor from feet.
  float DepthFactor() const;
  // What the ring buffer of a column is made from, in the column's feet.
  tFlasherColumnInput ColumnInput(const uint8_t* cells, int32_t setup) const;

  // The page's values, read by the drawing and the tests.
  float UpperLimit = 0.0f;  // display units, at 12 o'clock
  float LowerLimit = 0.0f;
  float Span = 0.0f;
  float Depth = 0.0f;
  bool DepthValid = false;
  int32_t PageKind = 0;  // always the conventional page's values
  tUnitOptions Units;
  tFlasherOptions Options;
  tSonarChannelBlock Channels;  // the conventional block of record 5
  tSonarChartSettings Range;    // record 7 (feet)
  int32_t Setup = 0;
  tRef<tDataBoxOptionsArray> DataBoxes;
  // The depth boxes of the list, which the split page's panes show; the
  // list itself stays whole for the menu's editing.
  tDataBoxOptionsArray DepthBoxes[2];
  bool Replay = false;
  float DepthOffset = 0.0f;  // feet, the sonar installation's
  tString DepthOffsetCaption;
  bool RangeFlag = false;
  int16_t StatusImageWidth = 0;
  tDataOverlay Overlay;
  // The dial of each pane (window 1005 uses the first).
  tFlasherDial Dials[2];
  tSonarPalette Palette;

private:
  void StepSensitivity(bool pressed, int16_t delta);
  void LoadDataBoxes();
  void FitTitle(const tString& title);
  tString PhraseText(int32_t id) const;
  int32_t WindowId() const { return ResourceId.Second; }
  // The panes' rectangles of the window id.
  int32_t PaneCount() const { return WindowId() == kFlasherSplitWindow ? 2 : 1; }
  void PaneRect(int32_t pane, int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
  // The dial's parts (FlasherDrawing.cpp).
  void DrawFlasherRing(const tFlasherDial& dial, int32_t cx, int32_t cy, int32_t viewKind, int32_t selector);
  void DrawFlasherScale(const tFlasherDial& dial, int32_t cx, int32_t cy, bool colourUnit, int32_t selector);
  void DrawFlasherDepthMarker(const tFlasherDial& dial, int32_t cx, int32_t cy);
  void DrawDepthBoxes();
};
