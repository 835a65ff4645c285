#pragma once
// The raster surface of one resource (a window, a bitmap resource, the
// screen): a pixel buffer and the drawing state that every primitive reads,
// with a ten-deep stack of saved states.
//
// A canvas has no lock: it is drawn by whichever task holds its resource.
// The global canvas total and the shared screen buffer are changed under the
// graphics-state lock; handle counts are atomic.
//
// Every primitive keeps its writes inside the pixel array, whatever the
// coordinates: chart geometry always reaches far past the canvas. The
// "unclipped" forms skip the clip-rectangle test, not the canvas bounds.

#include <atomic>
#include <cstdint>

#include "graphics/FontTable.h"
#include "graphics/PixelBuffer.h"
#include "kernel/Rect.h"
#include "kernel/ResourceID.h"

class tImageSet;
class tString;

inline constexpr int32_t kColourSlotCount = 18;
inline constexpr uint16_t kNoColour = 255;
inline constexpr int32_t kStateStackDepth = 10;
inline constexpr int32_t kLineStyleCount = 19;

// Colour slot roles the raster primitives read.
enum eColourSlot : int32_t {
  kSlotDraw = 0,
  kSlotText = 1,
  kSlotFill = 5,
  kSlotDashGap = 17,
};

// One piece of a rectangle on a wrapping area.
struct tWrapPiece {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
// Splits the rectangle (x, y, w, h) on a W x H wrapping area into 1, 2 or 4
// pieces inside the area; answers their number.
int32_t SplitWrappedRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t areaWidth, int32_t areaHeight,
                         tWrapPiece pieces[4]);

// Where a canvas's pixels live.
enum eCanvasMode : int32_t {
  kCanvasOwnPixels = 0,
  kCanvasWaitForDisplay = 1,  // waits once for the display, then as 0
  kCanvasSharedScreen = 3,
  kCanvasFrameBuffer = 4,
};

// The part of a canvas's state that PushState saves and PopState restores.
// Copies share the fill pattern's pixels.
struct tDrawingState {
  const tFontMetricsRecord* Metrics = nullptr;  // &FontMetrics once a font is selected
  tFontMetricsRecord FontMetrics;
  uint32_t DashBits = 0;
  uint32_t DashTopBit = 0;
  int32_t DashCountdown = 0;
  int32_t DashRun = 0;
  int32_t DashLength = 0;
  int32_t LineOffset = 0;
  int16_t ClipX1 = 0, ClipY1 = 0, ClipX2 = 0, ClipY2 = 0;
  tPixelBuffer FillPattern;  // shares an image's pixels; without pixels when none
  int32_t FillMode = 0;
  uint16_t Colours[kColourSlotCount] = {};
  int32_t LineWidth = 0;
  const tImageSet* ImageSet = nullptr;
};

class tCanvas : public tResourceObject {
public:
  tCanvas(uint32_t packedSize, uint8_t maskFlag, int32_t mode, uint8_t eightBit);
  ~tCanvas() override;

  // What a canvas of these parameters adds to the global canvas total.
  static int32_t AccountedSize(uint32_t packedSize, uint8_t maskFlag, int32_t mode, uint8_t eightBit);
  // The canvas a resource id names; null when it names none or another kind.
  static tRef<tCanvas> Find(const tResourceID& id);
  bool IsUnusable() const;
  // Hands the pixels to the shell's frame present.
  void Present();

  // State.
  void SetColour(int32_t slot, uint16_t value);
  void SetColourDirect(int32_t slot, int32_t entry);
  void SetColourByIndex(int32_t slot, int32_t index);
  void SetClipRect(const tRect& rect);
  void SelectFont(int32_t fontId);
  void SelectImageSet(uint32_t row);
  void SetFillPattern(int32_t image);
  // Selects the polygon fill (0 fill colour, 1 fill pattern) and resets the
  // edge state; see Shapes.cpp for the averaged patterns and night dimming.
  void SetFillMode(int32_t mode);
  void SetLineStyle(uint32_t pattern, int32_t length);
  void SetLineWidth(int32_t width) { state_.LineWidth = width; }
  void SetLineOffset(int32_t value) { state_.LineOffset = value * 4; }
  void PushState();
  void PopState();

  // Pixels, spans and rectangles (slot 0 unless a colour is given).
  void PutPixel(int32_t x, int32_t y);
  void PutPixelUnclipped(int32_t x, int32_t y);
  void DrawHorizontalSpan(int32_t x1, int32_t y, int32_t x2);
  void DrawVerticalSpan(int32_t x, int32_t y1, int32_t y2);
  void DrawHorizontalSpanClipped(int32_t x1, int32_t y, int32_t x2);
  void DrawVerticalSpanClipped(int32_t x, int32_t y1, int32_t y2);
  void DrawHorizontalSpanColour(int32_t x1, int32_t y, int32_t x2, uint16_t colour);
  void BlendVerticalSpan(int32_t x, int32_t y1, int32_t y2, uint16_t colour, int32_t weight);
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);

  // Lines.
  bool ClipSegment(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const;
  void DrawStyledLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style, bool clip,
                      int32_t weight = 0);
  void DrawTick(int32_t x, int32_t y, int32_t direction, int32_t length, int32_t style);

  // Block copies. A bitmap is copied with its top-left corner at (x, y), cut
  // to the clip rectangle; with the transparent flag 254 and 253 become the
  // substitution colour and then 255 is skipped.
  void DrawBitmap(int32_t x, int32_t y, const tPixelBuffer& bitmap, uint16_t substitution, bool transparent);
  // Rows of width pixels from source to this canvas's pixels at destIndex;
  // with c >= d >= 1 the source advances c/d rows a destination row. The
  // caller keeps both blocks inside their arrays.
  void CopyBlock(int32_t destIndex, const void* source, int32_t sourceIndex, bool sourceEightBit,
                 int32_t width, int32_t rows, int32_t destPitch, int32_t sourcePitch, int32_t c = 1,
                 int32_t d = 1);
  // As CopyBlock: 254 and 253 become the two colours, then 255 is skipped.
  // The 16-bit source form is the one the drawing interface uses.
  void CopyBlockSubstituting(int32_t destIndex, const uint16_t* source, int32_t sourceIndex, int32_t width,
                             int32_t rows, int32_t destPitch, int32_t sourcePitch, uint16_t for254,
                             uint16_t for253);
  void CopyBlockSubstituting(int32_t destIndex, const void* source, int32_t sourceIndex, bool sourceEightBit,
                             int32_t width, int32_t rows, int32_t destPitch, int32_t sourcePitch,
                             uint16_t for254, uint16_t for253);
  // Nearest-pixel scaling of the source rectangle of a bitmap into the
  // destination rectangle, 255 transparent; cut to the clip rectangle.
  void DrawBitmapScaled(const tRect& source, const tRect& destination, const tPixelBuffer& bitmap);
  // Image n of the selected set at (x, y) (less its hot spot with centre),
  // optionally with a halo in slot 16; the image's rectangle, or all zero
  // when nothing was drawn. Pixels of the entry's transparent value (254)
  // and of 255 are not drawn; every other value is a colour.
  tRect DrawImage(int32_t x, int32_t y, int32_t image, bool centre, bool halo);
  // A two-colour image (254 slot 0, 253 slot 5) wrapped around the canvas.
  void DrawImageWrapped(int32_t x, int32_t y, int32_t image);
  // The rectangle (sx, sy, width, height) of another canvas to (dx, dy);
  // the parts beyond the source are filled with slot 5.
  void CopyFromCanvas(int32_t width, int32_t height, const tCanvas& source, int32_t sx, int32_t sy,
                      int32_t dx, int32_t dy, bool transparent);
  // A copy from a wrapping source into this wrapping canvas; each source row
  // group of 2^shift rows gives one destination row.
  void CopyFromTiled(int32_t dx, int32_t dy, int32_t width, int32_t height, const tCanvas& source, int32_t sx,
                     int32_t sy, int32_t shift);

  // Area primitives (Polygons.cpp, Shapes.cpp). Everything is cut to the
  // clip rectangle; coordinates may lie anywhere.
  void BeginPolygon();
  void PolygonLineTo(int32_t x, int32_t y);
  void ClosePolygon();
  void FillPolygon();
  void MaskXorSpan(int32_t x, int32_t y);
  void DrawArcSegment(int32_t cx, int32_t cy, int32_t r1, int32_t r2, int32_t angle1, int32_t angle2);
  void DrawCircle(int32_t cx, int32_t cy, int32_t r, int32_t style);
  void DrawEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t style);
  void DrawArc(int32_t cx, int32_t cy, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int64_t radiusSquared,
               int32_t style);
  void DrawTriangle(const tShortPair& p0, const tShortPair& p1, const tShortPair& p2, int32_t style,
                    int32_t angle, int32_t scale, const tShortPair& centre, int32_t weight);
  // Row y from x1 to x3: a bar of x2 - x1 pixels in slot 0 centred between
  // margins in slot 5.
  void FillRowCentred(int32_t x1, int32_t y, int32_t x2, int32_t x3);
  // The flasher page's ring: one quadrant's run table of angle steps
  // mirrored into four quadrants, coloured through a table of entries.
  void FillMirroredRing(int32_t cx, int32_t cy, const uint8_t* runs, int32_t width, int32_t rows,
                        const uint8_t* colours, int32_t length);
  // Rescales the rectangle's content in place, vertically by g:h, then
  // horizontally by e:f; uncovered rows and columns take slot 5.
  void ZoomRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t e, int32_t f, int32_t g, int32_t h);

  // Boxes: the rectangle x1..x2 x y1..y2 in one of the 38 box styles (0 and
  // others fill with slot 5), cut to the clip rectangle. The drawing state
  // is the same afterwards.
  void DrawBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style, int32_t spare = 0);

  // Text in the selected font (TextRender.cpp, TextMeasure.cpp,
  // TextStrokeFont.cpp); flags are the text flags of graphics/TextFlags.h.
  // Colour slots: 1 text, 2 outline, 3 shadowed text, 4 shadow.
  int32_t DrawTextEx(int32_t x, int32_t y, uint32_t flags, int32_t angle, const tString& text,
                     bool monospace);
  int32_t DrawTextBlock(int32_t x, int32_t y, uint32_t flags, int32_t angle, const tString& text,
                        uint16_t colour);
  // Draws the glyphs from the pen (x, y) on; the pen ends behind the last
  // glyph. Lines start at anchorX; lineWidths holds the widths of the first
  // 99 lines (null: no alignment of later lines). The unit at the highlight
  // index moves 4 pixels along the line.
  void DrawText(const tString& text, int32_t& x, int32_t& y, int32_t anchorX, uint32_t flags, int32_t angle,
                const int32_t* lineWidths, uint16_t colour, int32_t highlight);
  void DrawTextRange(int32_t x, int32_t y, int32_t first, int32_t last, uint32_t flags, const tString& text,
                     int32_t topExtension, int32_t bottomExtension, bool caret);
  int16_t DrawTextInRect(const tString& text, int32_t width, int32_t fontId, bool monospace);
  int32_t MeasureTextInFont(const tString& text, int32_t spare, uint32_t flags);
  int32_t WrapTextInCanvasFont(tString& text, int32_t width, uint32_t flags);
  void DrawStrokeText(int32_t x, int32_t y, uint32_t flags, const tString& text, uint16_t colour,
                      bool monospace);

  // Reading back.
  int16_t GetWidth() const { return pixels_.GetWidth(); }
  int16_t GetHeight() const { return pixels_.GetHeight(); }
  const tPixelBuffer& GetPixels() const { return pixels_; }
  tPixelBuffer& GetPixels() { return pixels_; }
  bool IsEightBit() const { return eightBit_ != 0; }
  uint16_t GetColour(int32_t slot) const {
    return slot >= 0 && slot < kColourSlotCount ? state_.Colours[slot] : 0;
  }
  tRect GetClipRect() const { return {state_.ClipX1, state_.ClipY1, state_.ClipX2, state_.ClipY2}; }
  const tDrawingState& GetState() const { return state_; }
  int32_t GetFontId() const { return fontId_; }
  int32_t GetStackDepth() const { return stackDepth_; }
  int32_t GetAccountedSize() const { return accounted_; }
  bool HasMask() const { return maskFlag_ != 0 && mask_.Get() != nullptr; }
  uint32_t* MaskRow(int32_t y) const;
  int32_t GetMaskWordsPerRow() const { return maskWordsPerRow_; }
  // The pixel at (x, y), or 0 outside the canvas.
  uint16_t ReadPixel(int32_t x, int32_t y) const;

  uint8_t Enabled = 1;

  // Style 15's rope phase, shared by all canvases and kept from line to line;
  // lines drawn on two tasks at once only shift each other's phase.
  static std::atomic<int32_t> RopePhase;

private:
  friend struct tLineWalk;

  // Pixel writers bounded by the canvas; the callers have clipped.
  void Plot(int32_t x, int32_t y, uint16_t colour);
  void Span(int32_t x1, int32_t y, int32_t x2, uint16_t colour);
  void ClippedSpan(int32_t x1, int32_t y, int32_t x2, uint16_t colour);
  void ColumnSpan(int32_t x, int32_t y1, int32_t y2, uint16_t colour);
  void ClippedVerticalSpan(int32_t x, int32_t y1, int32_t y2, uint16_t colour);
  bool DashStep();
  void DashSetBack();
  void FillDisc(int32_t x, int32_t y, int32_t r);
  void DrawThickLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t weight);
  void RefreshPixelBase();
  // Box parts, cut to the clip rectangle; reversed ranges draw nothing.
  void BoxSpan(int32_t x1, int32_t y, int32_t x2, uint16_t colour);
  void BoxColumn(int32_t x, int32_t y1, int32_t y2, uint16_t colour);
  void BoxPixel(int32_t x, int32_t y, uint16_t colour);
  void BoxFill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
  void BoxPattern(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void BoxGradient(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style);
  void BoxCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t (&indices)[4][4], bool left,
                  bool right);

  tPixelBuffer pixels_;
  int32_t accounted_ = 0;
  int32_t sharedSize_ = 0;
  uint8_t maskFlag_ = 0;
  uintptr_t pixelBase_ = 0;
  tRef<uint32_t> mask_;
  int32_t maskWordsPerRow_ = 0;

public:
  // Polygon building state.
  int32_t PolygonTop = 0, PolygonBottom = 0;
  int16_t PolygonEdge[6] = {};

private:
  void PolygonEdgeTo(int32_t x, int32_t y);
  void PaintPolygonRun(int32_t x1, int32_t x2, int32_t y, bool includeRight);
  void CirclePoints(int32_t cx, int32_t cy, int32_t i, int32_t j, int32_t style);
  void PlotClipped(int32_t x, int32_t y, uint16_t colour);
  void FillRows(int32_t cy, int64_t top, int64_t bottom, const int32_t* halfWidths, int32_t style);
  void DrawLargeCircle(int32_t cx, int32_t cy, int32_t r, int32_t width);
  // DrawBitmap's cut to the clip rectangle, with the two substitutions.
  void DrawBitmapSubstituting(int32_t x, int32_t y, const tPixelBuffer& bitmap, uint16_t for254,
                              uint16_t for253);
  void ArcPlot(int32_t x, int32_t y, int32_t style, int32_t stepX, int32_t stepY);
  int32_t lastDirection_ = 0, firstDirection_ = 0;
  int32_t currentX_ = -1, currentY_ = -1, firstEdgeX_ = -1, firstEdgeY_ = -1;
  bool hasCurrent_ = false;

private:
  tDrawingState state_;
  int32_t fontId_ = 0;
  int32_t stackDepth_ = 0;
  tDrawingState stack_[kStateStackDepth];
  uint8_t eightBit_ = 0;
};
