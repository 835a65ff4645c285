#pragma once
// The sonar pages' layouts in the mode tree: which layout of a sonar mode
// (its current entry, 0..5) the split, zoom and frequency commands move
// to, and the rewrite of the new layout's windows so that they take the
// placement (position and size) the old layout's windows had. A window
// keeps its own resource pair and data identity.
//
// Runs on the group manager's task; the data storage guards the tree.

#include <cstdint>

#include "kernel/String.h"

// The layout a frequency change moves a sonar mode to when the channel
// pair becomes dual or single; the same layout when the mode keeps it.
int32_t DualFrequencyLayout(int32_t mode, int32_t layout, bool dual);

// A split-view change: the new layout and, when it carries, the window id
// whose placement moves (From, of the old layout) to the window id of the
// new layout (To); ThreeWindows uses the three-window carry.
struct tLayoutChange {
  int32_t Layout = 0;
  int32_t From = 0;
  int32_t To = 0;
  bool ThreeWindows = false;
  bool Imaging = false;  // the imaging command: the other kind is conventional
};
tLayoutChange ConventionalSplitChange(int32_t mode, int32_t layout);
tLayoutChange ImagingSplitChange(int32_t mode, int32_t layout);
bool IsConventionalSplitLayout(int32_t mode, int32_t layout);
bool IsImagingSplitLayout(int32_t mode, int32_t layout);

// Each window of the new layout takes the placement of the old layout's
// window at the same position; nothing changes when the two layouts hold
// different numbers of windows, none, or more than six.
void CarryWindowsByPosition(int32_t mode, int32_t oldLayout, int32_t newLayout);
// The split view's carry; nothing changes when the change carries nothing
// or a layout lacks the windows the carry pairs.
void CarryWindows(int32_t mode, int32_t oldLayout, const tLayoutChange& change);

// The setup reset's question: the first "[mode]" of the text becomes the
// setup's name between apostrophes.
tString SonarResetQuestion(const tString& text, const tString& setupName);
