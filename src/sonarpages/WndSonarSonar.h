#pragma once
// tWndSonarSonar: the scrolling sonar chart as a page of the screen, in one
// or two panes, each a display view of the sonar engine's chart. The
// factory builds one of its two kinds: tWndConventionalSonar for {0, 1000}
// to {0, 1004} (1003 split zoom, 1004 dual channel) and tWndPlumbeamSonar,
// the down-looking imaging page, for {0, 1008} to {0, 1010} (1010 split
// zoom).
//
// The page offers
//   - a zoom of 2x and 4x over the chart's depth range, whose window the
//     up and down arrows move (the windows of the three levels stay
//     nested; automatic range moves them itself and asks before the user
//     does);
//   - a cursor mode: LEFT or RIGHT freeze the chart and put a cross-hair
//     cursor on it that moves back through the stored columns; EXIT leaves
//     it;
//   - a waypoint at the cursor (or at the vessel) with ENTER, marked on the
//     chart once the editor stored it;
//   - the page's context menu.
// Zoom level, zoom windows and cursor live in settings object 14 of the
// page kind and the drawing switches in object 15 (SonarPageOptions.h), so
// pages of one kind share them. The keys are in SonarPageKeys.cpp, the
// events, menu and waypoint in SonarPageCommands.cpp, the drawing in
// SonarPageDrawing.cpp (frame, panes, chart layers, cursor, level gauge,
// data boxes) and SonarPageDecorations.cpp (what stands around each pane:
// depth scale, zoom bar, amplitude strip, temperature graph, scroll bar,
// captions, cursor boxes, the logging or replay icon); the views a window id
// asks for and the zoom windows in SonarPageMath.h, the scales in
// SonarPageScale.h. Every engine call goes through SonarPageEngine.h, which
// tests replace with a recording one.
//
// Thread ownership: the group manager's task (keys, commands, drawing) and
// the event generator's notifications (events), all under the window lock.
// The event generator's words are read and written under its lock; the
// engine takes its own.

#include <cstdint>
#include <memory>

#include "events/SonarLogSettings.h"
#include "gps/PositionFormat.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "kernel/UnitOptions.h"
#include "plotter/overlays/DataOverlays.h"
#include "sonar/SonarPalette.h"
#include "sonar/SonarRecords.h"
#include "sonar/SonarTables.h"
#include "sonarpages/SonarPageEngine.h"
#include "sonarpages/SonarPageOptions.h"
#include "windows/Window.h"

// Events the pages hear.
enum eSonarPageEvent : int32_t {
  kSonarEventBlink = 1,
  kSonarEventChartUpdate = 3,
  kSonarEventRangeChanged = 8,
  kSonarEventPageOptions = 9,
  kSonarEventMarkWaypoint = 10,
  kSonarEventSendCursorPosition = 11,
  kSonarEventCreateViews = 18,
  kSonarEventWaypointStored = 77,
};

// EXIT released this often outside cursor mode opens the hidden page on
// brand-0 products.
inline constexpr int16_t kSonarHiddenPageExitCount = 5;

// What one pane of the page draws.
struct tSonarPaneDrawing {
  int32_t Level = 0;
  bool Strip = false;
  bool LargeFont = false;
  bool ZoomBar = false;
  bool Band = false;
  bool ZoomCaption = true;
  bool FrequencyCaption = false;
  int32_t ViewKind = 0;
  int32_t Channel = 0;
  int32_t Index = 0;
  bool SecondLargeFont = false;
};

class tWndSonarSonar : public tWindow {
public:
  tWndSonarSonar(const tWindowCreationRecord& record, int32_t pageKind);
  ~tWndSonarSonar() override;

  // The page kind's index in the engine's per-view tables (0 or 1).
  virtual int32_t GetSonarViewIndex() const = 0;
  // Selects the down-looking block of record 5 and is handed to the engine.
  virtual bool IsDownLookingView() const = 0;

  void OnOpen() override;
  void OnOptionsChanged() override;
  void EnableKeyRepeat() override;
  void OnDialogResult(int32_t result) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void OnExitKey(bool pressed) override;
  void OnZoomInKey(bool pressed) override;
  void OnZoomOutKey(bool pressed) override;
  void OnAuxKey(bool pressed) override { tWindow::OnAuxKey(pressed); }
  void ShowContextMenu() override;
  // Leaving the screen: the views go back to the engine (it has eight),
  // the question and the published data boxes go.
  void OnDeactivate() override;
  void Draw() override;
  void OnEvent(int32_t event) override;

  // The chart views of the window id: released and made again (see the
  // layout in SonarPageMath.h). A page that has not drawn yet makes them at
  // the start of its first draw, so that its first frame shows the chart
  // and its history.
  void CreateChartViews();
  // The level the panes show now.
  int32_t GetEffectiveZoomLevel() const;
  // The zoom window moved by n rows up or down (automatic range asks
  // first).
  void MoveZoomWindowBy(int32_t rows, bool up);
  // Automatic range: the zoom windows follow the water depth.
  void FollowBottom(int32_t level);
  // Top, bottom and span of the depth scale from the range and the depth
  // offset; the current depth and the band depths.
  void UpdateDepthScale();
  void UpdateDepthValues();
  void MarkWaypointAtCursor();
  void SendCursorColumnPosition();

  // The depth unit's factor from feet.
  float DepthFactor() const;

  // State, in the unit's order; read by the drawing and the tests.
  int16_t HighestZoomLevel = 0;
  bool ChartReady = false;
  int16_t KeyStep = 4;
  int16_t ChartRows = 0;
  int16_t ViewRows = kSonarRangeRows;
  float TopValue = 0.0f, BottomValue = 0.0f, Span = 0.0f;
  float CurrentDepth = 0.0f;
  bool CurrentDepthValid = false;
  float BandTop = 0.0f, BandBottom = 0.0f;
  int32_t PageKind = 0;
  tUnitOptions Units;
  tSonarViewSettings View;
  int32_t DrawCount = 0;
  tSonarPageOptions PageOptions;
  tSonarChannelBlock ChannelsInUse;
  tSonarChannelBlock Channels[2];  // conventional, down-looking
  tSonarChartSettings Range;
  int32_t Setup = 0;
  tDataOverlay Overlay;
  tResourceID Views[2];
  int16_t ChartWidths[2] = {};
  int32_t LastWindowId = -1;
  int16_t StatusIconSize = 0;
  bool RangeFlag = false;  // the range record's first byte: the chart scrolls
  tSonarLogSettings Logging;
  bool Replay = false;
  bool ReplayStopped = false;
  tRef<tDataBoxOptionsArray> DataBoxes;
  int32_t HighestCursorColumn = 0;
  tPositionFormatSettings PositionFormat;
  int32_t PositionGrid = 0;
  tString CursorTexts[2];
  tMercatorPoint CursorPosition;
  int16_t ExitCount = 0;
  float MidLimit = 0.0f;
  int16_t ScrollState = 0;  // -1 oldest columns shown, 1 newest, 0 between
  bool DrawnOnce = false;
  bool ViewsPending = false;
  uint32_t NextScaleUpdate = 0;
  bool ModeEntryWindow = false;
  int32_t ModeKind = 0, ModeIndex = 0;
  // The automatic-range question while it is open: the only box whose
  // answer the page acts on.
  tRef<tWindow> Question;

  // The shared interest list of every sonar chart page: its first entry
  // becomes 3 (new sonar columns) once a page made its views.
  static int32_t SonarPageEventList[7];

protected:
  std::unique_ptr<tSonarPageEngine> engine_;

private:
  bool IsSplitZoom() const;
  bool IsTwoPane() const;
  int32_t WindowId() const { return ResourceId.Second; }
  // Object 14 of the page kind from the page's copy.
  void StoreView() const;
  // CreateChartViews without its wait for the first draw.
  void MakeChartViews();
  void EnterCursorMode();
  void LeaveCursorMode();
  void ArrowStep(int32_t& step);
  void AskToStopAutomaticRange();
  // Draws one pane's chart (least drawing; SonarPageDrawing.cpp).
  void DrawPane(int32_t x, int32_t y, int32_t w, int32_t h, const tSonarPaneDrawing& pane);
  // The cross-hair's vertical lines; answers the cursor's x.
  int32_t DrawCursor(int32_t pane, int32_t x, int32_t y, int32_t w, int32_t h, int32_t chartWidth);

public:
  // The decorations around a pane's chart (SonarPageDecorations.cpp). The
  // rectangles are the pane's, inclusive.
  // Top depth and span shown at a zoom level, and a depth's row there.
  float LevelTop(int32_t level) const;
  float LevelSpan(int32_t level) const;
  int32_t DepthRow(float depth, int32_t level) const;
  void DrawDepthScale(const tRect& pane, int32_t m, int32_t level, int32_t font);
  // Each bar returns the new right edge left of it.
  int32_t DrawZoomBar(const tRect& pane, int32_t right, int32_t level);
  int32_t DrawDepthBand(const tRect& pane, int32_t right, int32_t level);
  void DrawAmplitudeStrip(const tRect& pane, int32_t x, int32_t width, int32_t level, int32_t viewKind,
                          int32_t channel);
  void DrawTemperatureGraph(const tRect& pane, int32_t chartWidth, int32_t paneIndex);
  void DrawScrollBar(const tRect& pane, int32_t paneIndex, int32_t chartWidth);
  void DrawPaneLabels(const tRect& pane, bool frequencyCaption, int32_t channel, int32_t m, int32_t level,
                      bool zoomCaption);
  void DrawCursorInfoBox(const tRect& pane, int32_t paneIndex, int32_t cursorX);
  void DrawCursorDepth(const tRect& pane, int32_t x0, int32_t cursorX, int32_t width, int32_t level);
  void DrawStatusIcon();
  // The sonar's tuning values of view kinds 0 and 1, while the debug page's
  // "Show Param." is on.
  void DrawTuningTexts();
  // The strip's own palette: the pages scale record 94 differently from
  // the chart.
  tSonarPalette StripPalette;

private:
  void LoadDataBoxes();
  tString PhraseText(int32_t id) const;
};

class tWndConventionalSonar : public tWndSonarSonar {
public:
  explicit tWndConventionalSonar(const tWindowCreationRecord& record)
      : tWndSonarSonar(record, kSonarPageKindConventional) {}
  int32_t GetSonarViewIndex() const override { return 0; }
  bool IsDownLookingView() const override { return false; }
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);
};

class tWndPlumbeamSonar : public tWndSonarSonar {
public:
  explicit tWndPlumbeamSonar(const tWindowCreationRecord& record)
      : tWndSonarSonar(record, kSonarPageKindImaging) {}
  int32_t GetSonarViewIndex() const override { return 1; }
  bool IsDownLookingView() const override { return true; }
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);
};
