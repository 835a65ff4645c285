/*
 * Carries out the drawing interface's out-of-line calls by forwarding them to the global graphics
 * state or to the canvas held in canvas_. SetTarget comes first for an interface aimed by id: it
 * stores the id, which the size and present calls use, and looks up the canvas, which the drawing
 * calls use. Some drawing calls need just a canvas, while those that test Drawable() also need its
 * Enabled flag set. Copies between canvases find their source by id and run under one shared lock.
 */
#include "graphics/PackageGraphics.h"

#include "kernel/CriticalSection.h"

tPackageGraphics* ScreenGraphics = nullptr;

// Built on the first call, so the lock exists whenever a copy asks for it, whatever the order of
// static construction.
tCriticalSection& CanvasCopyLock() {
  static tCriticalSection lock(8501, "ComponentServer");
  return lock;
}

int32_t tInterfaceGraphics::CreateCanvas(const tShortPair& size, uint8_t maskFlag, int32_t& mode,
                                         uint8_t eightBit, tResourceID& id) {
  return GraphicsState.CreateCanvas(size, maskFlag, mode, eightBit, id);
}

int32_t tInterfaceGraphics::GetCanvasSize(const tResourceID& id, tShortPair& size) {
  const int32_t result = GraphicsState.GetCanvasSize(id, size);
  // A failed lookup gives a zero size, so callers never go on with stale numbers.
  if (result != 0) size = {0, 0};
  return result;
}

int32_t tInterfaceGraphics::Present(const tResourceID& id) {
  GraphicsState.PresentCanvas(id);
  return 0;
}

// When no canvas is found the new id stays set and canvas_ is null: drawing does nothing, yet
// GetTargetSize and Present still go by that id.
int32_t tPackageGraphics::SetTarget(const tResourceID& id) {
  target_ = id;
  canvas_ = tCanvas::Find(id);
  return canvas_ ? 0 : 1;
}

// Goes by the id, not the canvas, so an interface aimed straight at a canvas gets a zero size and
// result 2.
int32_t tPackageGraphics::GetTargetSize(tShortPair& size) {
  if (!target_.IsSet()) {
    size = {0, 0};
    return 2;
  }
  return GetCanvasSize(target_, size);
}

int32_t tPackageGraphics::Present() {
  if (!target_.IsSet()) return 0;
  GraphicsState.PresentCanvas(target_);
  return 0;
}

void tPackageGraphics::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style, bool clip,
                                int32_t weight) {
  if (Drawable()) canvas_->DrawStyledLine(x1, y1, x2, y2, style, clip, weight);
}

void tPackageGraphics::DrawEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t style) {
  if (!canvas_) return;
  if (rx == ry)
    canvas_->DrawCircle(cx, cy, rx, style);
  else
    canvas_->DrawEllipse(cx, cy, rx, ry, style);
}

void tPackageGraphics::DrawTriangle(uint32_t p0, uint32_t p1, uint32_t p2, int32_t angle, int32_t style,
                                    int32_t scale, uint32_t centre, int32_t weight) {
  if (!canvas_) return;
  // The casts keep the sign of each half: 0x0014FFFF unpacks to (-1, 20).
  auto pair = [](uint32_t packed) { return tShortPair{int16_t(packed & 0xFFFF), int16_t(packed >> 16)}; };
  canvas_->DrawTriangle(pair(p0), pair(p1), pair(p2), style, angle, scale, pair(centre), weight);
}

void tPackageGraphics::DrawImageWrapped(const tShortPair& point, int32_t image) {
  if (Drawable()) canvas_->DrawImageWrapped(point.first, point.second, image);
}

void tPackageGraphics::DrawBitmap(int32_t x, int32_t y, const tPixelBuffer& image, bool transparent,
                                  int32_t flags) {
  if (Drawable()) canvas_->DrawBitmap(x, y, image, 255, transparent);
}

void tPackageGraphics::DrawBitmapScaled(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                        const tPixelBuffer& image) {
  if (!canvas_) return;
  // Corners are inclusive, so a 100 x 50 image gives (0, 0, 99, 49). Sizes and destination corners
  // must fit in 16 bits.
  const tRect source{0, 0, int16_t(image.GetWidth() - 1), int16_t(image.GetHeight() - 1)};
  canvas_->DrawBitmapScaled(source, {int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)}, image);
}

void tPackageGraphics::CopyFromCanvas(const tShortPair& destination, const tResourceID& source,
                                      const tShortPair& sourcePoint, const tShortPair& size,
                                      bool transparent) {
  if (!canvas_) return;
  const tRef<tCanvas> from = tCanvas::Find(source);
  if (!from) return;
  // Taken after the source reference, so it is released before that reference is dropped.
  tLockScope lock(CanvasCopyLock());
  canvas_->CopyFromCanvas(size.first, size.second, *from, sourcePoint.first, sourcePoint.second,
                          destination.first, destination.second, transparent);
}

void tPackageGraphics::CopyFromCanvasTiled(const tShortPair& destination, const tShortPair& size,
                                           const tResourceID& source, const tShortPair& offset,
                                           int32_t rowShift) {
  if (!Drawable()) return;
  const tRef<tCanvas> from = tCanvas::Find(source);
  // A source whose Enabled flag is clear is not copied either, unlike in CopyFromCanvas.
  if (!from || !from->Enabled) return;
  tLockScope lock(CanvasCopyLock());
  canvas_->CopyFromTiled(destination.first, destination.second, size.first, size.second, *from, offset.first,
                         offset.second, rowShift);
}

void tPackageGraphics::ZoomRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t e, int32_t f,
                                int32_t g, int32_t h) {
  if (Drawable()) canvas_->ZoomRect(x1, y1, x2, y2, e, f, g, h);
}
