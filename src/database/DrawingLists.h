#pragma once
// What the chart drawing collects for the pages while it draws: the labels
// placed on a view (one list per view slot; the chart page shares it), the
// features the last feature query found, and the regions of the loaded
// libraries a view shows.
//
// Values guarded by their holder's lock: the view slot's lock for the
// labels and the visible regions, the drawing lock for the found features.

#include <cstdint>

#include "database/GrowableArray.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/String.h"

// A label placed on a view; it owns its text.
struct tMapLabel {
  tString Text;
};
using tMapLabelArray = tGrowableArray<tMapLabel>;

// A feature found by a feature query: its two texts, four numbers and two
// handles of the finder's own.
struct tFoundFeature {
  tString Name;
  tString SecondName;
  int32_t Values[4] = {};
  tAnyRef Objects[2];
};
using tFoundFeatureArray = tGrowableArray<tFoundFeature>;

// A region of a loaded library that a view shows (the renderer keeps at
// most 200 per view).
struct tVisibleRegion {
  tMercatorRect Bounds;
  int16_t Library = 0;
  int16_t Block = 0;
};
