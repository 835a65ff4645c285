// The chart drawing context's set-up and the one-time registration of the
// built-in fonts, symbol sets and pattern sets.

#include "chartlib/core/NavDrawContext.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "chartlib/core/NavBitmapFont.h"
#include "chartlib/core/NavSymbols.h"

namespace Orvane {

namespace {

// Filled once by the first set-up, whichever thread makes it.
struct tDrawRegistration {
  std::once_flag Once;
  // Kept so that a later set-up returns the same error as the first.
  uint32_t Result = kNavOk;
  NavFontSlots Slots;
};

// The static is built on the first call, even when threads race for it, and lives until the
// process ends, so the slot pointer each context keeps stays valid.
tDrawRegistration& Registration() {
  static tDrawRegistration registration;
  return registration;
}

// Only the first caller's raster and base slot are used. A caller arriving meanwhile waits in
// call_once, so Result and Slots are complete before it reads them. Returning early on an error
// still spends the flag, so the registration is not tried again.
uint32_t RegisterOnce(NavRasterContext& raster, int32_t baseFontSlot) {
  tDrawRegistration& r = Registration();
  std::call_once(r.Once, [&r, &raster, baseFontSlot] {
    r.Result = NavCoreRegisterFonts(baseFontSlot);
    if (NavIsError(r.Result)) return;
    // Reached only once the fonts are registered: a base of 10 fills the slots with 10, 11, 12 and
    // so on.
    for (int32_t i = 0; i < kNavBuiltInFonts; ++i) r.Slots.slot[i] = baseFontSlot + i;
    r.Result = NavCoreRegisterSymbolSets(raster);
  });
  return NavIsError(r.Result) ? r.Result : kNavOk;
}

}  // namespace

uint32_t NavCoreInitDrawContext(NavDrawContext& context, uint32_t* pixels, int32_t width, int32_t height,
                                int32_t baseFontSlot) {
  uint32_t result = NavRasterInit(context.Raster, width, height, pixels);
  if (NavIsError(result)) return result;
  NavViewBlock& view = context.View;
  view.NormalWidth = width;
  view.NormalHeight = height;
  view.DoubleWidth = width * 2;
  view.DoubleHeight = height * 2;
  view.ScaleMode = kNavScaleNormal;
  NavRotationInit(view.Projection);
  NavRotationSetAngle(view.Projection, 0.0f);
  NavRotationSetCentre(view.Projection, width / 2, height / 2);
  NavRotationSetLimits(view.Projection, width, height);
  result = NavRasterSetPalette(context.Raster, kNavSymbolPalette.data(), int32_t(kNavSymbolPalette.size()));
  if (NavIsError(result)) return result;
  try {
    // Widening before the product keeps a large raster from overflowing 32 bits, and a negative
    // side counts as 0. Assigning also clears what an earlier set-up left.
    view.SecondStore.assign(size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0), 0);
    if (!context.Fill) context.Fill = std::make_unique<NavAreaFill>();
    if (!context.Rings) context.Rings = std::make_unique<NavRingBuffer>();
  } catch (const std::bad_alloc&) {
    return kNavCellListAllocation;
  }
  result = NavAreaSetUp(*context.Fill, width, height);
  if (NavIsError(result)) return result;
  result = RegisterOnce(context.Raster, baseFontSlot);
  if (NavIsError(result)) return result;
  context.Fonts = &Registration().Slots;
  context.Decorations = NavLineDecorations{};
  context.CellRects = NavRectList{};
  context.CellRects.Rects[0] = NavRect{0, 0, width, height};
  context.CellRects.Count = 1;
  context.Line.reserve(1024);
  return kNavOk;
}

// Tested on the size of the angle, so a turn either way counts. NavDrawBuildOutlines and
// NavDrawFinishLine both ask here, which keeps outlines and points turned or unturned together.
bool NavDrawTurned(const NavDrawContext& context) { return std::fabs(context.View.Projection.Angle) > 0.01; }

namespace {

// A cell's rectangle turned exactly as the points drawn in it are turned
// (the forward turn of the view), so that its outline lies where its
// objects are drawn: an outline turned any other way cuts off what the
// cell draws near its edges and lets its neighbour's clear colour through.
void TurnedOutline(const NavRect& r, const NavRotationRecord& projection, NavCellOutline& o) {
  const int32_t corners[4][2] = {{r.X0, r.Y0}, {r.X1, r.Y0}, {r.X1, r.Y1}, {r.X0, r.Y1}};
  o.kind = 4;
  for (int32_t i = 0; i < 4; ++i)
    NavTurnPoint(projection, corners[i][0], corners[i][1], kNavTurnForward, o.corners[i][0], o.corners[i][1]);
  o.minX = o.maxX = o.corners[0][0];
  o.minY = o.maxY = o.corners[0][1];
  for (int32_t i = 1; i < 4; ++i) {
    o.minX = std::min(o.minX, o.corners[i][0]), o.maxX = std::max(o.maxX, o.corners[i][0]);
    o.minY = std::min(o.minY, o.corners[i][1]), o.maxY = std::max(o.maxY, o.corners[i][1]);
  }
}

}  // namespace

void NavDrawBuildOutlines(NavDrawContext& context) {
  const bool turned = NavDrawTurned(context);
  // The clamp keeps a larger count inside the Outlines array and makes a negative one mean no
  // outlines.
  context.OutlineCount = std::clamp(context.CellRects.Count, 0, kNavCellRectangles);
  for (int32_t i = 0; i < context.OutlineCount; ++i) {
    const NavRect& r = context.CellRects.Rects[size_t(i)];
    NavCellOutline& o = context.Outlines[size_t(i)];
    if (turned) {
      TurnedOutline(r, context.View.Projection, o);
      continue;
    }
    // Entries are reused between builds, so this drops the kind a turned build left behind.
    o = NavCellOutline{};
    o.corners[0][0] = o.corners[3][0] = o.minX = r.X0;
    o.corners[0][1] = o.corners[1][1] = o.minY = r.Y0;
    o.corners[1][0] = o.corners[2][0] = o.maxX = r.X1;
    o.corners[2][1] = o.corners[3][1] = o.maxY = r.Y1;
  }
}

uint32_t NavDrawLineInCells(NavDrawContext& context) {
  return NavRasterPolylineInOutlines(context.Raster, context.Line.data(), context.Outlines.data(),
                                     context.OutlineCount);
}

// Appends to the line, so batches join up; slot 0 of context.Line must already be there for the
// count.
uint32_t NavDrawMapBatch(NavDrawContext& context, const NavRunBatch& batch) {
  // Entry 0 holds the count of values after it. Clearing the lowest bit drops a half pair: 5
  // becomes 4, read as two points.
  const int32_t ints = std::clamp(batch[0], 0, kNavRunBatchInts) & ~1;
  for (int32_t i = 1; i + 1 <= ints; i += 2) {
    const NavFinePoint p = NavPixelFromCellFixed(context.Transform, batch[size_t(i)], batch[size_t(i + 1)]);
    context.Line.push_back(p.X);
    context.Line.push_back(p.Y);
  }
  // The count leaves itself out: three points make 7 entries and a count of 6.
  context.Line[0] = int32_t(context.Line.size()) - 1;
  return kNavOk;
}

// Turns the points in place, so it may run only once per line. A result other than kNavOk makes
// NavDrawFeatureLines pass the line over.
uint32_t NavDrawFinishLine(NavDrawContext& context) {
  const int32_t pairs = context.Line[0] / 2;
  if (pairs < 2) return kNavOutsideCell;
  if (NavDrawTurned(context))
    return NavTurnPoints(context.View.Projection, context.Line.data() + 1, pairs, kNavTurnForward);
  return kNavOk;
}

}  // namespace Orvane
