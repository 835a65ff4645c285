#pragma once
// The plotter package's proxy (package 15), built on the caller's stack.
// LEAST VERSION: the frame request is posted (nothing draws it yet), the
// abort does nothing, and the user-data layer flags read all clear; the
// chart options record 32 is kept in memory at its defaults until the
// plotter stores it.
//
// Any thread.

#include <cstdint>

#include "kernel/Package.h"
#include "plotter/PlotterMessages.h"

inline constexpr int32_t kOptions31Size = 9;
// Index of the trails flag in the user-data layer flags.
inline constexpr int32_t kOptions31Trails = 4;

// Record 32, per chart view instance 0..3: three int32 (the third the chart
// source), the chart-detail byte, and bytes 14 and 15 the 3D texture option
// and its presence mark.
inline constexpr int32_t kOptions32Size = 16;
struct tPlotterOptions32 {
  uint8_t Bytes[kOptions32Size] = {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  // The int32 at index 0..2, little-endian as the record stores it.
  int32_t Value(int32_t index) const;
  void SetValue(int32_t index, int32_t value);
};

class tPackagePlotter : public tPackage {
public:
  tPackagePlotter() : tPackage(kPlotterPackageId) {}

  // Queues the frame; the answers go to reply. The mail code of the post.
  int RequestFrame(const tFrameRequest& frame, tMailAddress reply);
  // Stops the layer being drawn for the window.
  void AbortFrame(int32_t key, const tResourceID& window) {}
  // The user-data layer flags of a view slot.
  void ReadOptions31(int16_t slot, uint8_t (&flags)[kOptions31Size]);
  // An instance outside 0..3 reads the defaults and writes nothing.
  void ReadOptions32(int32_t instance, tPlotterOptions32& record);
  void WriteOptions32(int32_t instance, const tPlotterOptions32& record);
  // Writes of record 32 so far (tests).
  static int32_t Options32Writes();
};

// Settings object 153: whether the data overlays show (default on); kept
// with the data overlays (plotter/overlays/DataOverlaysShown.cpp).
bool ReadDataOverlaysShown();
void WriteDataOverlaysShown(bool shown);
