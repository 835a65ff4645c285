#pragma once
// The drawing interface: built on a drawing routine's stack, aimed at a
// resource's canvas with SetTarget, configured and drawn through, then let
// go. It owns one reference to the canvas and one client reference of the
// target id, and is never shared between tasks. Every operation does
// nothing (and returns 0 or the empty value) without a canvas; the
// operations marked "enabled only" also do nothing while the canvas's
// drawing-enabled flag is clear. The package services of tInterfaceGraphics
// run on the caller's task under the graphics lock.

#include <algorithm>
#include <cstdint>

#include "graphics/Canvas.h"
#include "graphics/FontServices.h"
#include "graphics/GraphicsState.h"
#include "graphics/ImageStore.h"
#include "graphics/TextMeasure.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"

class tCriticalSection;

// The lock held by canvas-to-canvas copies (and the sonar's history drawing).
tCriticalSection& CanvasCopyLock();

// The package-wide services of the graphics state; no fields.
class tInterfaceGraphics {
public:
  // Canvas store, present and display.
  int32_t CreateCanvas(const tShortPair& size, uint8_t maskFlag, int32_t& mode, uint8_t eightBit,
                       tResourceID& id);
  int32_t GetCanvasSize(const tResourceID& id, tShortPair& size);
  int32_t Present(const tResourceID& id);
  int32_t SetDisplayEnabled(uint8_t on, uint8_t notify) {
    return GraphicsState.SetDisplayEnabled(on, notify);
  }
  int32_t GetDisplayEnabled(uint8_t& on) {
    on = GraphicsState.GetDisplayEnabled();
    return 0;
  }
  int32_t ToggleDisplayEnabled() {
    GraphicsState.ToggleDisplayEnabled();
    return 0;
  }
  int32_t SyncDisplay() {
    GraphicsState.SyncDisplay();
    return 0;
  }
  int32_t GetScreenGeometry(tScreenGeometry& geometry) { return GraphicsState.GetScreenGeometry(geometry); }
  int32_t LoadDisplaySettings(tDisplaySettings& record) { return GraphicsState.LoadDisplaySettings(record); }
  int32_t SaveDisplaySettings(const tDisplaySettings& record, uint8_t flag) {
    return GraphicsState.SaveDisplaySettings(record, flag);
  }

  // Colours.
  int32_t SetColourIndexMap(int32_t index, uint8_t entry) {
    return GraphicsState.SetColourIndexMap(index, entry);
  }
  int32_t GetColourIndex(int32_t index, uint8_t& entry) { return GraphicsState.GetColourIndex(index, entry); }
  int32_t SetPaletteMode(int32_t mode) { return GraphicsState.SetPaletteMode(mode); }
  int32_t GetPaletteMode(int32_t& mode) { return GraphicsState.GetPaletteMode(mode); }
  uint16_t SetColourTableEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
    return GraphicsState.SetColourTableEntry(entry, red, green, blue);
  }
  int32_t GetPaletteColour(uint8_t value, uint8_t& red, uint8_t& green, uint8_t& blue) {
    return ::GetPaletteColour(value, red, green, blue);
  }
  int32_t LoadCustomColourMap(tCustomColourMap& record) { return GraphicsState.LoadCustomColourMap(record); }
  int32_t SaveCustomColourMap(const tCustomColourMap& record) {
    return GraphicsState.SaveCustomColourMap(record);
  }

  // Fonts and text measuring.
  int32_t GetFontMetrics(int32_t fontId, int16_t& lineHeight, int16_t& topOffset, int16_t& pixelSize,
                         int16_t& outlineWidth) {
    return ::GetFontMetrics(fontId, lineHeight, topOffset, pixelSize, outlineWidth);
  }
  int32_t GetTextWidth(int32_t fontId, const tString& text, bool outline, tShortPair& size) {
    return ::GetTextWidth(fontId, text, outline, size);
  }
  bool GetTextInkRows(int32_t fontId, const tString& text, int32_t& top, int32_t& bottom) {
    return ::MeasureTextInkRows(fontId, text, top, bottom);
  }
  int32_t GetTextWidthFixedDigits(int32_t fontId, const tString& text, bool outline, tShortPair& size) {
    return ::GetTextWidthFixedDigits(fontId, text, outline, size);
  }
  int32_t GetTextRangeExtent(int32_t fontId, const tString& text, int32_t first, int32_t last,
                             tShortPair& size, int16_t& startX, int16_t& rangeWidth) {
    return ::GetTextRangeExtent(fontId, text, first, last, size, startX, rangeWidth);
  }
  int32_t WrapText(int32_t fontId, const tString& text, int16_t width, tString& outText, tShortPair& size) {
    return ::WrapText(fontId, text, width, outText, size);
  }
  int32_t WrapTextLines(int32_t fontId, const tString& text, int16_t width, int32_t spare, int32_t& outFontId,
                        tString& outText, tShortPair& size) {
    return ::WrapTextLines(fontId, text, width, spare, outFontId, outText, size);
  }
  int32_t FitText(int32_t fontId, const tString& text, int16_t width, int16_t height, bool wrap,
                  int32_t& outFontId, tString& outText, tShortPair& size) {
    return ::FitText(fontId, text, width, height, wrap, outFontId, outText, size);
  }
  int32_t ShortenText(int32_t fontId, const tString& text, int16_t width, tString& outText) {
    return ::ShortenText(fontId, text, width, outText);
  }
  int32_t FitTitleFont(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    return ::FitTitleFont(a, b, c, d, e);
  }

  // Image store.
  int32_t ReserveImageSet(int32_t set, int32_t images, int32_t aliases) {
    return ::ReserveImageSet(set, images, aliases);
  }
  int32_t SetImage8(int32_t set, int32_t image, const tBitmap8& bitmap, uint32_t hotSpot) {
    return ::SetImage8(set, image, bitmap, hotSpot);
  }
  int32_t SetImage16(int32_t set, int32_t image, const tBitmap16& bitmap, uint32_t hotSpot) {
    return ::SetImage16(set, image, bitmap, hotSpot);
  }
  int32_t SetImage8Indexed(int32_t set, int32_t image, const tBitmap8& bitmap, uint32_t hotSpot) {
    return ::SetImage8Indexed(set, image, bitmap, hotSpot);
  }
  int32_t SetImageAlias(int32_t set, int32_t image, int32_t alias) {
    return ::SetImageAlias(set, image, alias);
  }
  int32_t GetImageSize(int32_t set, int32_t image, tShortPair& size) {
    return ::GetImageSize(set, image, size.first, size.second);
  }
  int32_t ClearImageSet(int32_t set) {
    ::ClearImageSet(set);
    return 0;
  }
};

// The drawing interface's base: the target and its canvas.
class tGraphicStream {
public:
  tGraphicStream() = default;
  virtual ~tGraphicStream() = default;
  tGraphicStream(const tGraphicStream&) = delete;
  tGraphicStream& operator=(const tGraphicStream&) = delete;

protected:
  // Declared in this order so that the canvas reference goes before the
  // target (whose last client may release the resource).
  tResourceID target_;
  tRef<tCanvas> canvas_;
};

class tPackageGraphics : public tGraphicStream, public tInterfaceGraphics {
public:
  tPackageGraphics() = default;
  // Aimed straight at a canvas without a resource id (the screen).
  explicit tPackageGraphics(const tRef<tCanvas>& canvas) { canvas_ = canvas; }
  ~tPackageGraphics() override = default;

  // Target.
  int32_t SetTarget(const tResourceID& id);
  int32_t GetTarget(tResourceID& id) const {
    id = target_;
    return 0;
  }
  int32_t GetTargetSize(tShortPair& size);
  void SetCanvasEnabled(uint8_t enabled) {
    if (canvas_) canvas_->Enabled = enabled;
  }
  using tInterfaceGraphics::Present;
  int32_t Present();
  void SetCanvas(const tRef<tCanvas>& canvas) { canvas_ = canvas; }
  tCanvas* GetCanvas() const { return canvas_.Get(); }

  // Canvas state.
  void SetColour(int32_t slot, int32_t index) {
    if (canvas_) canvas_->SetColourByIndex(slot, index);
  }
  void SetColourDirect(int32_t slot, int32_t entry) {
    if (canvas_) canvas_->SetColourDirect(slot, entry & 0xFF);
  }
  void SelectFont(int32_t fontId) {
    if (canvas_) canvas_->SelectFont(fontId);
  }
  int32_t GetFont() const { return canvas_ ? canvas_->GetFontId() : 0; }
  void SelectImageSet(int32_t set) {
    if (canvas_ && set >= 0) canvas_->SelectImageSet(uint32_t(set));
  }
  void SetFillPattern(int32_t image) {
    if (canvas_) canvas_->SetFillPattern(image);
  }
  void SetLineStyle(uint32_t pattern, int32_t length) {
    if (canvas_) canvas_->SetLineStyle(pattern, length);
  }
  void SetLineWidth(int32_t width) {
    if (canvas_) canvas_->SetLineWidth(width);
  }
  void SetLineOffset(int32_t offset) {
    if (canvas_) canvas_->SetLineOffset(offset);
  }
  // Within a clip bound every clip rectangle set is cut to the bound: a
  // window repainting one part of itself runs its whole drawing, and only
  // that part of the canvas changes.
  void SetClipRect(const tRect& rect) {
    if (!canvas_) return;
    if (!bounded_) {
      canvas_->SetClipRect(rect);
      return;
    }
    // Corners are put in order first, as the canvas does; an empty cut
    // becomes a rectangle off the canvas, since the canvas would put its
    // reversed corners in order too.
    tRect cut{
        std::max(std::min(rect.x1, rect.x2), bound_.x1), std::max(std::min(rect.y1, rect.y2), bound_.y1),
        std::min(std::max(rect.x1, rect.x2), bound_.x2), std::min(std::max(rect.y1, rect.y2), bound_.y2)};
    if (cut.IsEmpty()) cut = {-1, -1, -1, -1};
    canvas_->SetClipRect(cut);
  }
  void SetClipBound(const tRect& bound) {
    bounded_ = 0;
    SetClipRect(bound);
    bound_ = bound;
    bounded_ = 1;
  }
  void ClearClipBound() { bounded_ = 0; }
  bool ClipBounded() const { return bounded_ != 0; }
  void SaveState() {
    if (canvas_) canvas_->PushState();
  }
  void RestoreState() {
    if (canvas_) canvas_->PopState();
  }

  // Lines, spans and shapes.
  void PutPixel(int32_t x, int32_t y) {
    if (canvas_) canvas_->PutPixel(x, y);
  }
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style, bool clip, int32_t weight = 0);
  void DrawVerticalSpan(int32_t x, int32_t y1, int32_t y2) {
    if (canvas_) canvas_->DrawVerticalSpan(x, y1, y2);
  }
  void DrawHorizontalSpan(int32_t x1, int32_t x2, int32_t y) {
    if (canvas_) canvas_->DrawHorizontalSpan(x1, y, x2);
  }
  void DrawVerticalLineClipped(int32_t x, int32_t y1, int32_t y2) {
    if (canvas_) canvas_->DrawVerticalSpanClipped(x, y1, y2);
  }
  void DrawHorizontalLineClipped(int32_t x1, int32_t x2, int32_t y) {
    if (canvas_) canvas_->DrawHorizontalSpanClipped(x1, y, x2);
  }
  void FillRowCentred(int32_t x1, int32_t y, int32_t x2, int32_t x3) {
    if (canvas_) canvas_->FillRowCentred(x1, y, x2, x3);
  }
  void DrawBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style, int32_t spare = 0) {
    if (canvas_) canvas_->DrawBox(x1, y1, x2, y2, style, spare);
  }
  void DrawBoxRect(const tRect& rect, int32_t style, int32_t spare = 0) {
    DrawBox(rect.x1, rect.y1, rect.x2, rect.y2, style, spare);
  }
  void DrawCircle(int32_t cx, int32_t cy, int32_t radius, int32_t style) {
    if (canvas_) canvas_->DrawCircle(cx, cy, radius, style);
  }
  void DrawEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t style);
  void DrawArcSegment(int32_t cx, int32_t cy, int32_t r1, int32_t r2, int32_t angle1, int32_t angle2) {
    if (canvas_) canvas_->DrawArcSegment(cx, cy, r1, r2, angle1, angle2);
  }
  // The points as packed pairs (x low, y high); the fourth and fifth
  // arguments (angle, style) reach the canvas exchanged.
  void DrawTriangle(uint32_t p0, uint32_t p1, uint32_t p2, int32_t angle, int32_t style, int32_t scale,
                    uint32_t centre = 0, int32_t weight = 0);

  // Polygons.
  void BeginPolygon() {
    if (canvas_) canvas_->BeginPolygon();
  }
  void SetFillMode(int32_t mode) {
    if (canvas_) canvas_->SetFillMode(mode);
  }
  void PolygonLineTo(int32_t x, int32_t y) {
    if (canvas_) canvas_->PolygonLineTo(x, y);
  }
  void ClosePolygon() {
    if (canvas_) canvas_->ClosePolygon();
  }
  void FillPolygon() {
    if (canvas_) canvas_->FillPolygon();
  }

  // Text (a non-zero monospace byte adds flag 0x8000).
  int32_t DrawText(int32_t x, int32_t y, const tString& text, uint32_t flags, int32_t angle,
                   uint8_t monospace = 0) {
    return canvas_ ? canvas_->DrawTextEx(x, y, flags, angle, text, monospace != 0) : 0;
  }
  int16_t DrawTextInRect(const tString& text, int32_t width, int32_t fontId) {
    return canvas_ ? canvas_->DrawTextInRect(text, width, fontId, false) : 0;
  }
  void DrawTextRange(const tShortPair& point, uint32_t flags, const tString& text, int32_t first,
                     int32_t last, int32_t topExtension, int32_t bottomExtension, bool box) {
    if (canvas_)
      canvas_->DrawTextRange(point.first, point.second, first, last, flags, text, topExtension,
                             bottomExtension, false);
  }
  void DrawTextRangeCaret(const tShortPair& point, uint32_t flags, const tString& text, int32_t first,
                          int32_t last, int32_t topExtension, int32_t bottomExtension, bool box) {
    if (canvas_)
      canvas_->DrawTextRange(point.first, point.second, first, last, flags, text, topExtension,
                             bottomExtension, true);
  }

  // Images and bitmaps.
  tRect DrawImage(int32_t x, int32_t y, int32_t image, bool centre = false, bool halo = false) {
    return canvas_ ? canvas_->DrawImage(x, y, image, centre, halo) : tRect{};
  }
  void DrawImageWrapped(const tShortPair& point, int32_t image);
  // Copies a 16-bit pixel buffer with its top-left corner at (x, y), cut to
  // the clip rectangle; with the transparent flag 254 and 253 are skipped
  // like 255.
  void DrawBitmap(int32_t x, int32_t y, const tPixelBuffer& image, bool transparent, int32_t flags);
  void DrawBitmapScaled(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const tPixelBuffer& image);
  void FillMirroredRing(int32_t cx, int32_t cy, const uint8_t* runs, int32_t width, int32_t rows,
                        const uint8_t* colours, int32_t length) {
    if (canvas_) canvas_->FillMirroredRing(cx, cy, runs, width, rows, colours, length);
  }

  // A quarter map (width x height bytes from its top row, 255 where nothing
  // is painted) mirrored about (x, y): byte m paints the upper-right pixel
  // from entries[m], the lower-right from entries[length / 2 - m], the
  // lower-left from entries[length / 2 + m] and the upper-left from
  // entries[length - m]; each entry is a colour-table entry of the current
  // bank (length + 1 of them). The map's non-255 bytes of a row must be one
  // run, as a ring's are.
  void DrawGlyphColumn(int32_t x, int32_t y, const uint8_t* map, int32_t width, int32_t height,
                       const uint8_t* entries, int32_t length) {
    if (canvas_) canvas_->FillMirroredRing(x, y, map, width, height, entries, length);
  }

  // Copies between and within canvases.
  void CopyFromCanvas(const tShortPair& destination, const tResourceID& source, const tShortPair& sourcePoint,
                      const tShortPair& size, bool transparent);
  void CopyFromCanvasTiled(const tShortPair& destination, const tShortPair& size, const tResourceID& source,
                           const tShortPair& offset, int32_t rowShift);
  void ZoomRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t e, int32_t f, int32_t g, int32_t h);

private:
  bool Drawable() const { return canvas_ && canvas_->Enabled; }

  tRect bound_;
  uint8_t bounded_ = 0;
};

// The drawing interface of the screen; null until the screen canvas exists.
extern tPackageGraphics* ScreenGraphics;
