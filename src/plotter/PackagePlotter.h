#pragma once
// The plotter package's proxy (package 15), built on the caller's stack.
// Frames, aborts, registrations and the highlighted waypoints are direct
// calls into the plotter's state under its lock (Plotter.h); the settings
// records 31 and 32 go to data storage (PlotterOptions.h).
//
// Any thread.

#include <cstdint>

#include "kernel/Package.h"
#include "plotter/Plotter.h"
#include "plotter/PlotterMessages.h"
#include "plotter/PlotterOptions.h"

class tPackagePlotter : public tPackage {
public:
  tPackagePlotter() : tPackage(kPlotterPackageId) {}

  // Starts the frame, or restarts the frame of the same first canvas with
  // the new view; the answers go to request.replyAddress.
  void RequestFrame(const tFrameRequest& request) { Plotter().RequestFrame(request); }
  // Abandons the key's frame of that first canvas after its running layer;
  // a frame still waiting is left to be drawn.
  void AbortFrame(int16_t frameKey, const tResourceID& firstCanvas) {
    Plotter().AbortFrame(frameKey, firstCanvas);
  }
  void RegisterLayerKind(int16_t kind, tMailAddress owner) { Plotter().RegisterLayerKind(kind, owner); }
  // Only the kind's registered owner can take it out.
  void UnregisterLayerKind(int16_t kind, tMailAddress owner) { Plotter().UnregisterLayerKind(kind, owner); }
  void SetHighlightedWaypoints(const tHighlightedWaypoints& list) { Plotter().SetHighlightedWaypoints(list); }
  void GetHighlightedWaypoints(tHighlightedWaypoints& list) { Plotter().GetHighlightedWaypoints(list); }

  // Settings records 31 and 32 of a view slot; the writes answer 0 when the
  // record is stored and committed.
  void ReadOptions31(int16_t slot, uint8_t (&flags)[kOptions31Size]) { ReadPlotterOptions31(slot, flags); }
  int32_t WriteOptions31(int16_t slot, const uint8_t (&flags)[kOptions31Size]) {
    return WritePlotterOptions31(slot, flags);
  }
  void ReadOptions32(int16_t slot, tPlotterOptions32& options) { ReadPlotterOptions32(slot, options); }
  int32_t WriteOptions32(int16_t slot, const tPlotterOptions32& options) {
    return WritePlotterOptions32(slot, options);
  }
};

// Settings object 153: whether the data overlays show (default on); kept
// with the data overlays (plotter/overlays/DataOverlaysShown.cpp).
bool ReadDataOverlaysShown();
void WriteDataOverlaysShown(bool shown);
