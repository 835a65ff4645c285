#pragma once
// The trail recorder. Not built yet: nothing is recorded, so there is
// nothing to flush, and the chart frames get no trails drawn on them
// (LEAST VERSION of the three frame calls).
//
// Guarded by the event generator's lock; the frame calls come without it.

#include "kernel/Ref.h"

class tResourceID;
struct tViewport;

class tTrailRecorder {
public:
  // Stores the points still batched.
  void Flush() {}
  // Recording starts over from the stored options.
  void Reset() {}

  // A chart frame was requested: the trails must be drawn anew.
  void MarkRedraw() {}
  // Draws the trails on the finished frame of the window.
  void DrawOnFrame(const tRef<tViewport>& view, const tResourceID& window) {}
  // The frame was abandoned: nothing of it is drawn on.
  void ResetDrawing() {}
};
