#pragma once
// The waypoint pages: the list of stored waypoints (WndGPSWaypoints.h),
// the editor (WndGPSEditWaypoint.h), the data window (WndGPSWaypointData.h)
// and the create chooser (WndGPSCreateWaypoint.h), and what they share.
//
// Thread ownership: the group manager's task under the window lock, like
// every window.

#include <cstdint>

#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/String.h"

class tWindow;

// What a picker (and the editor it leads to) is opened with by the route
// editor; the callback gets the requester's handle and the picked slot.
struct tWaypointPickRequest {
  using tCallback = void (*)(const tRef<tWindow>& requester, int32_t slot);
  uint8_t First = 0;
  uint8_t Second = 0;
  tString Texts[2];
  tCallback Callback = nullptr;
  int32_t Value = 0;
  tRef<tWindow> Requester;
};

// Registers the list page's classes with the window catalogue and installs
// the editor and the data window as the windows the lower floors open.
void RegisterWaypointPages();

namespace waypointpages {

inline constexpr float kNoDepthValue = 99999.0f;
inline constexpr int32_t kUserDataChanged = 49;
inline constexpr int32_t kOkPhrase = 683, kErrorTitle = 1444, kErrorIcon = 73, kNamePhrase = 992;
// The answers and helps the list pages' questions share: "Cancel",
// "Delete", "Delete all" and "Keep the waypoints.".
inline constexpr int32_t kCancelPhrase = 1416, kDeletePhrase = 640, kDeleteAllPhrase = 944;
inline constexpr int32_t kKeepWaypointsHelp = 509;
// "Delete waypoint [name]?": the waypoint list's and the data window's question.
inline constexpr int32_t kDeleteWaypointMessage = 507;
// "No position" / "Go to needs a valid position fix.": a go-to without a fix.
inline constexpr int32_t kNoFixTitle = 1162, kNoFixMessage = 417;
// The navigate-along-a-route question of the route list and the route
// editor: "Navigate", "Navigate along route [name]?", the answers "Forward"
// and "Reverse" with their helps naming the first and the last point, and
// "Do not navigate." for "Cancel".
inline constexpr int32_t kNavigateTitle = 749, kNavigateMessage = 747;
inline constexpr int32_t kForwardPhrase = 667, kReversePhrase = 718;
inline constexpr int32_t kForwardHelp = 1160, kReverseHelp = 1161, kDoNotNavigateHelp = 424;
// The distance units' short names, by selection 0..5.
inline constexpr int32_t kDistanceUnitPhrases[6] = {146, 1323, 147, 113, 114, 115};

// Phrase text in the window's language.
tString Phrase(int32_t id, int32_t language);

// A message box over owner with one OK-like button.
tRef<tWindow> ShowNotice(tWindow* owner, int32_t title, int32_t message, int32_t icon, int32_t button);
// A two-button question over owner; focused is 1 or 2.
tRef<tWindow> Ask(tWindow* owner, int32_t title, const tString& message, int32_t icon, int32_t button1,
                  int32_t help1, int32_t button2, int32_t help2, int16_t focused);

// phrase with its first "[name]" replaced by name.
tString WithName(const tString& phrase, const tString& name);

// Shows a place on the chart page: the current view saved for the return,
// the range at most 2000, the cursor on the place, the given view kind (4
// waypoint, 9 feature) and the current mode kept; then the chart group
// opens over the hidden windows.
void ShowPlaceOnChart(const tMercatorPoint& position, int32_t viewKind);

// The vessel's position; false without a valid fix.
bool VesselPosition(tMercatorPoint& position);

// Closes the tabbed page when the list is one of its tabs, else the list
// page itself.
void CloseListHost(tWindow& page);

// Once per page (shown tells and is set): while the list holds rows and the
// chart hides the layer (record 31's byte), a notice over owner says so.
// The notice, or an empty handle.
tRef<tWindow> ShowLayerHintOnce(tWindow* owner, bool& shown, bool rows, int32_t layerByte, int32_t message,
                                int32_t icon);

}  // namespace waypointpages
