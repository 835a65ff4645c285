#pragma once
// tWndGPSSteerScreen: the steer page. The leg being navigated as a highway
// seen from the vessel, course up: the leg's centre line and two lane lines
// at the cross-track limit, the destination marker, a pointer on the ring
// towards the destination, the compass ring, the vessel's recent track (a
// transparent frame of view slot 1 that the plotter draws the trails into)
// and the destination's name below. The factory builds it for {0, 3005}.
//
// The zoom steps are shared by every steer page (SteerZoomIndex).
//
// Thread ownership: runs on the group manager's task (keys, drawing) and in
// the event generator's notifications (events), both under the window
// lock. The navigation values are read under the event generator's lock.

#include <cstdint>

#include "chartpages/SteerGeometry.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "kernel/UnitOptions.h"
#include "plotter/Viewport.h"
#include "plotter/overlays/DataBoxOptions.h"
#include "plotter/overlays/DataOverlays.h"
#include "windows/KeyPresses.h"
#include "windows/Window.h"

inline constexpr tInt32Pair kSteerScreenWindow{kGroupPages, 3005};
// The plotter's view slot the steer page's frames are drawn for.
inline constexpr int16_t kSteerViewSlot = 1;

// The navigation picture of one moment.
struct tSteerState {
  double DestinationBearing = 0.0;                // radians 0..2π, relative to the course
  double LegCourse = 0.0;                         // radians 0..2π, relative to the course
  double Offset = 0.0;                            // pixels
  double Rotation = 0.0;                          // 2π minus the reference course
  double DestinationDistance = kSteerBeyondView;  // pixels
  double Distance = 0.0;                          // nautical miles
  tString LimitText;
  tString Destination;
  bool Navigating = false;
  bool NoSteer = false;  // the two flags that leave the highway undrawn
  bool Flagged = false;
  bool FixValid = false;
  // False when the cross-track limit gives no scale: no view, no lanes and
  // no marker.
  bool LimitUsable = false;
  // Near the poles: no view and no track.
  bool Polar = false;
  int16_t Course = 0;  // whole degrees
  tMercatorPoint Vessel;
  double Latitude = 0.0;  // radians
  bool TrailShown = false;
  tRef<tViewport> View;
};

// The shared zoom step (0..20) and its scale.
int16_t SteerZoomIndex();
double SteerZoom();
// Back to the first step (tests).
void ResetSteerZoomForTest();

class tWndGPSSteerScreen : public tWindow {
public:
  explicit tWndGPSSteerScreen(const tWindowCreationRecord& record);
  ~tWndGPSSteerScreen() override;

  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  bool OnEnterKey(bool pressed) override;
  void OnZoomInKey(bool pressed) override;
  void OnZoomOutKey(bool pressed) override;
  void ShowContextMenu() override;
  void OnOptionsChanged() override;
  void EnableKeyRepeat() override;
  void OnOpen() override;
  void OnDeactivate() override;
  void Draw() override;
  void OnEvent(int32_t event) override;

  // The navigation state now, in the page's geometry.
  void ReadState(tSteerState& state) const;
  void RequestFrame();
  void OnFrameUpdated();
  void OnFrameDone();
  void OnCanvasEvent();

  // State, read by the tests and the drawing.
  tSteerState Latest, Shown;
  tSteerGeometry Geometry;
  tRect FrameRect;
  tUnitOptions Units;
  bool Night = false;

  tResourceID FrameCanvas;
  uint16_t LastFrame = 0;
  bool FrameWanted = false;
  bool NewFrameNeeded = false;
  bool RequestedOnce = false;
  bool FrameAvailable = false;
  bool InFlight = false;
  bool FrameReady = false;
  int32_t FrameRequests = 0;

  tMercatorPoint TrailLast;
  bool TrailLastValid = false;
  bool TrailRecording = false;
  int16_t SavedWidth = 0, SavedHeight = 0;

  // Never filled: no data boxes appear on this page.
  tRef<tDataBoxOptionsArray> DataBoxes;
  tDataOverlay Overlay;

private:
  void Zoom(bool pressed, int32_t step);
  void TakeTrailState();
  void EnsureFrameCanvas();
  void WritePlotterOptions();
  tScreenPoint32 Centre() const;
  tString PhraseText(int32_t id) const;

  // Drawing (SteerScreenDrawing.cpp).
  void DrawHighway(tScreenPoint32 centre);
  void DrawTrack();
  void DrawPointer(tScreenPoint32 centre);
  void DrawRing(tScreenPoint32 centre);
  void DrawCompass(tScreenPoint32 centre);
  void DrawDestination();

  bool trackerClient_ = false;
  tKeyPresses presses_;
};
