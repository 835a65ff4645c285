#pragma once
// The plotter package's proxy (package 15), built on the caller's stack.
// LEAST VERSION: the frame request is posted (nothing draws it yet), the
// abort does nothing, and the user-data layer flags read all clear.
//
// Any thread.

#include <cstdint>

#include "kernel/Package.h"
#include "plotter/PlotterMessages.h"

inline constexpr int32_t kOptions31Size = 9;
// Index of the trails flag in the user-data layer flags.
inline constexpr int32_t kOptions31Trails = 4;

class tPackagePlotter : public tPackage {
public:
  tPackagePlotter() : tPackage(kPlotterPackageId) {}

  // Queues the frame; the answers go to reply. The mail code of the post.
  int RequestFrame(const tFrameRequest& frame, tMailAddress reply);
  // Stops the layer being drawn for the window.
  void AbortFrame(int32_t key, const tResourceID& window) {}
  // The user-data layer flags of a view slot.
  void ReadOptions31(int16_t slot, uint8_t (&flags)[kOptions31Size]);
};
