/*
 * Gives the drawing passes their shared ground: library streams, the projection, area clipping and
 * near-view tests. A region's projection must be set before its points are projected. Area points
 * pass through Clipper, which writes the clipped outline back through SetFillMode, LineTo and
 * Close to the canvas.
 */
#include "plotter/da5/MapDrawJob.h"

#include <algorithm>
#include <atomic>

#include "database/da5/DA5Library.h"
#include "storage/flash/FileRead.h"

namespace {

std::atomic<tLibraryStreamOpener> StreamOpener{nullptr};

// Margins of the two near-view tests.
constexpr int32_t kNearMargin = 52;
// Each side is tested with its own margin, so on an 800-pixel-wide screen a text point passes from
// x -34 to 834.
constexpr int32_t kTextMarginX = 34, kTextMarginY = 35;

}  // namespace

void SetLibraryStreamOpener(tLibraryStreamOpener opener) { StreamOpener.store(opener); }

bool OpenLibraryStream(const tDA5Library& library, tFileRead& stream) {
  // Loaded once, so the test and the call use the same opener even if it is replaced meanwhile.
  const tLibraryStreamOpener opener = StreamOpener.load();
  const bool opened = opener ? opener(library, stream) : stream.Open(library.FileIndex, true);
  if (opened) stream.Version = library.AtlasPreambleHeader.Version;
  return opened;
}

void tMapDrawJob::SetProjection(int32_t extent, int32_t step) { Projection.Set(Viewport, extent, step); }

void tMapDrawJob::SetProjectionForRegion(const tDA5Block& region) {
  // The region's far corner minus its origin, in 64 bits: a region may
  // span the whole plane.
  const int64_t width = int64_t{region.Bounds.x2} - region.Bounds.x1;
  const int64_t height = int64_t{region.Bounds.y2} - region.Bounds.y1;
  // At least 1, so an empty or reversed region still gives a positive extent.
  const int64_t extent = std::clamp<int64_t>(std::max(width, height), 1, INT32_MAX);
  SetProjection(static_cast<int32_t>(extent), region.Word);
}

tScreenPoint32 tMapDrawJob::ProjectViewPoint(const tMercatorPoint& world) const {
  // A copy is shifted to the view origin, leaving the caller's point unchanged.
  tMercatorPoint p = world;
  MakeRelative(p, Viewport.origin);
  return Projection.Project(p.y, p.x);
}

void tMapDrawJob::BeginClippedArea(tScreenPoint32 first, int32_t fillMode) {
  // The clipper needs the screen size before the first point.
  Clipper.SetView(Viewport.screenSize.first, Viewport.screenSize.second);
  Clipper.Begin(*this, first, fillMode);
}

void tMapDrawJob::ClippedAreaLineTo(tScreenPoint32 p) { Clipper.LineTo(p); }

void tMapDrawJob::EndClippedArea(int32_t fillMode) { Clipper.End(fillMode); }

bool tMapDrawJob::IsNearView(tScreenPoint32 p) const {
  const int32_t w = Viewport.screenSize.first, h = Viewport.screenSize.second;
  return p.x >= -kNearMargin && p.x <= w + kNearMargin && p.y >= -kNearMargin && p.y <= h + kNearMargin;
}

bool tMapDrawJob::IsNearViewForText(tScreenPoint32 p) const {
  const int32_t w = Viewport.screenSize.first, h = Viewport.screenSize.second;
  return p.x >= -kTextMarginX && p.x <= w + kTextMarginX && p.y >= -kTextMarginY && p.y <= h + kTextMarginY;
}

void tMapDrawJob::SetFillMode(int32_t mode) {
  // Jobs without a canvas still run the clipper; its output is dropped here.
  if (Graphics) Graphics->SetFillMode(mode);
}

void tMapDrawJob::LineTo(int32_t x, int32_t y) {
  if (Graphics) Graphics->PolygonLineTo(x, y);
}

void tMapDrawJob::Close() {
  if (Graphics) Graphics->ClosePolygon();
}
