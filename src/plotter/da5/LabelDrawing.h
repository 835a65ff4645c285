#pragma once
// The symbols and labels a perspective view collected, drawn upright over
// its tilted picture: each point is moved by the frame's shift, mapped into
// the tilted view (points outside it are left out), its symbol drawn from
// its image set and its text at its offset in its own colours, font and
// flags. A text without a symbol and without a box flag stands in a
// callout above its point.
//
// Thread ownership: the page that shows the frame, on its own graphics.

#include "database/DrawingLists.h"
#include "plotter/Viewport.h"

class tPackageGraphics;

// The callout's fill: direct colour 7 in the night theme, else 15.
inline constexpr int32_t kCalloutFillDay = 15, kCalloutFillNight = 7;

// shift: the label's frame position less the shown view offset; target:
// where the view's corner lies on the graphics' target.
void DrawMapLabels(tPackageGraphics& g, const tViewport& view, const tMapLabelArray& labels,
                   tScreenPoint32 shift, bool night, tScreenPoint32 target = {0, 0});

// A callout box for a text of a size over point: wide as the text plus 10,
// high as it plus 15, ending 13 pixels above the point, on the point's left
// in the left half of an 800-pixel screen (or when asked), else on its
// right; cut to the screen of width x height. False when less than 3
// pixels of it remain either way.
bool CalloutBox(tScreenPoint32 point, tShortPair textSize, bool left, int32_t width, int32_t height,
                tRect& box);
