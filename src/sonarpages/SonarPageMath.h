#pragma once
// The arithmetic of the sonar chart page, apart from the window so it can
// be checked alone: zoom levels, the nested zoom windows, following the
// bottom, rescaling after a range change, and which chart views a window
// id asks the engine for.
//
// Zoom windows: at level L the pane shows rows o[L] .. o[L] + R of a chart
// of R x 2^L rows (R the view rows, 471 or 235). The windows of the levels
// are kept nested: the window of a lower level always contains the one of
// a higher level.
//
// Pure functions; any thread.

#include <cstdint>

#include "sonar/SonarTables.h"
#include "sonarpages/SonarPageOptions.h"

inline constexpr int32_t kSonarViewRows = kSonarRangeRows;
inline constexpr int32_t kSonarHalfViewRows = kSonarRangeRows / 2;
inline constexpr int32_t kSonarHighestZoomLevel = 2;
// The rescaled zoom offsets after a range change are held to this.
inline constexpr int32_t kSonarRescaledOffsetCap = 1440;

// The window ids of the pages.
enum eSonarPageWindow : int32_t {
  kSonarPageSingleLarge = 1000,
  kSonarPageSingle = 1001,
  kSonarPageSingleOther = 1002,
  kSonarPageSplitZoom = 1003,
  kSonarPageDualChannel = 1004,
  kImagingPageSingleLarge = 1008,
  kImagingPageSingle = 1009,
  kImagingPageSplitZoom = 1010,
};

// The split zoom pages show a zoomed pane beside the full range.
inline bool IsSplitZoomWindow(int32_t windowId) {
  return windowId == kSonarPageSplitZoom || windowId == kImagingPageSplitZoom;
}
inline bool IsTwoPaneWindow(int32_t windowId) {
  return IsSplitZoomWindow(windowId) || windowId == kSonarPageDualChannel;
}

// The level the panes show: the stored one, at least 1 on the split zoom
// pages, and 0 whenever option 8 holds every pane at the full range.
int32_t EffectiveZoomLevel(int32_t storedLevel, int32_t windowId, bool fullRangeOnly);
// The level the arrows move the zoom window of: the stored one (0 while
// option 8 is on), at least 1 on the split zoom pages.
int32_t ArrowZoomLevel(int32_t storedLevel, int32_t windowId, bool fullRangeOnly);

// Moves the zoom window of level g up or down by n rows and keeps every
// other level's window nested with it. False (nothing changed) at the end
// of the chart: the caller sounds the key flutter.
bool MoveZoomWindow(int16_t (&offsets)[kSonarZoomLevels], int32_t level, int32_t rows, int32_t viewRows,
                    bool up);

// Automatic range: the zoom window of each level moved towards the depth,
// which lies at the fraction t of the full range's span, with margin rows
// below it; small moves are skipped, far ones limited to a view less 50
// rows. A fraction that is not finite changes nothing.
void FollowBottomOffsets(int16_t (&offsets)[kSonarZoomLevels], double fraction, int32_t margin,
                         int32_t viewRows);

// A range change: every offset scaled by old mid / new mid, truncated and
// held to 1440 and to its level's chart. False (unchanged) when either mid
// limit is 0 or not finite.
bool RescaleZoomOffsets(int16_t (&offsets)[kSonarZoomLevels], float oldMid, float newMid, int32_t viewRows);

// The palette slots of the page's two channels: 0 and 1 conventional, 2
// and 3 imaging (the imaging channels are 3 and 4).
struct tSonarViewKinds {
  int32_t First = 0;
  int32_t Second = 1;
};
tSonarViewKinds SonarViewKinds(int32_t firstChannel, int32_t secondChannel);

// What the engine is asked for, per pane, by window id.
struct tSonarViewRequest {
  bool Used = false;
  int16_t Width = 0, Height = 0;
  int32_t Level = 0;
  int32_t Offset = 0;
  int32_t ViewKind = 0;
  int32_t Channel = 0;
};
struct tSonarViewLayout {
  tSonarViewRequest Views[2];
  int32_t HighestCursorColumn = 0;
};
tSonarViewLayout SonarViewLayout(int32_t windowId, int16_t width, int16_t height, int32_t level,
                                 const int16_t (&offsets)[kSonarZoomLevels], const tSonarViewKinds& kinds,
                                 int32_t firstChannel, int32_t secondChannel);
