#pragma once
// The chart core's own raster: a caller's buffer of 16-bit pixels, two to a
// 32-bit word (even x in the low half), drawn through one record that holds
// the clip rectangle, the current position, the pen and the pattern state.
// Positions handed to the entries below grow upward (y = 0 is the bottom
// line); the record keeps memory rows (row = height - 1 - y). Colours are
// opaque 16-bit values (RGB565 by the core's palettes); nothing here draws
// through the unit's canvas.
//
// Every entry that clips keeps its writes inside the buffer whatever its
// arguments; coordinates far outside are cut before any walk, and floats
// from the clippers, arcs and shapes saturate into the int range. The
// unclipped spans are kept to the raster code (NavRasterSpans.h).
//
// A context belongs to one drawing job at a time; the registries are written
// while the first chart drawing context is built and only read afterwards.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chartlib/NavPositions.h"
#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

inline constexpr bool NavRasterIsError(uint32_t result) { return result < 0x10000000u; }

inline constexpr uint8_t kNavModeReplace = 0, kNavModeAnd = 8, kNavModeOr = 16, kNavModeXor = 24;
inline constexpr int32_t kNavFontSlots = 70, kNavSymbolSetSlots = 100, kNavPatternSetSlots = 50;
// Patterns 253-255 of set 0 are line styles, not bits.
inline constexpr uint8_t kNavStyleTicksGapped = 253, kNavStyleTicks = 254, kNavStyleRoundPen = 255;

struct NavBitmapFont;  // the text layer's font record

struct NavSymbolSet {
  const uint8_t* data = nullptr;
  int32_t width = 0, height = 0, bytesPerSymbol = 0, bytesPerRow = 0;
  uint8_t bitsPerPixel = 16;
};

// A pattern set keeps its pattern count, so that no selection points past
// its data.
struct NavPatternSet {
  const uint8_t* data = nullptr;
  int32_t width = 0, height = 0, bytesPerPattern = 0, count = 0;
};

struct NavPatternPhase {
  uint8_t byteIndex = 0, bitIndex = 0, repeat = 1, secondRepeat = 1, rowPhase = 0, counter = 0;
};

struct NavRasterContext {
  uint32_t* pixels = nullptr;
  int32_t bytesPerPixel = 2;
  int32_t bufferSize = 0;
  int32_t x = 0, row = 0;  // current position
  uint8_t mode = kNavModeReplace;
  uint16_t foreground = 0xFFFF;
  int32_t width = 0, height = 0, wordsPerRow = 0, bufferRows = 0;
  int32_t clipX0 = 0, clipRow0 = 0, clipX1 = -1, clipRow1 = -1;
  int32_t textFont = 0;
  const NavBitmapFont* textFontRecord = nullptr;
  uint8_t textDirection = 0, textXRepeat = 1, textYRepeat = 1, lastGlyphWidth = 0;
  uint8_t symbolSet = 0, symbol = 0;
  const uint8_t* symbolData = nullptr;
  uint8_t symbolDirection = 0, symbolXRepeat = 1, symbolYRepeat = 1;
  uint16_t transparentIndex = 0xFFFF;
  const uint16_t* palette = nullptr;
  int32_t paletteEntries = 0;
  int32_t patternOn = 0;
  uint8_t patternSet = 0, pattern = 0;
  const uint8_t* patternData = nullptr;  // null: solid (past the set, or a line style)
  NavPatternPhase phase;
  int32_t abort = 0;
  int32_t transparent = 0;
  int32_t lineWidth = 1;
  int32_t thickLines = 0;
  int32_t textAngle = 0;
};

// Registries, process-wide.
const NavBitmapFont* NavRasterFontSlot(int32_t index);
const NavSymbolSet* NavRasterSymbolSetSlot(int32_t index);
const NavPatternSet* NavRasterPatternSetSlot(int32_t index);

// Context, setters.
uint32_t NavRasterInit(NavRasterContext& c, int32_t width, int32_t height, uint32_t* pixels);
uint32_t NavRasterAbort(NavRasterContext& c);
uint32_t NavRasterSetDrawMode(NavRasterContext& c, uint8_t mode);
uint32_t NavRasterSetThickLines(NavRasterContext& c, int32_t flag);
uint32_t NavRasterSetLineWidth(NavRasterContext& c, int32_t width);
uint32_t NavRasterSetForeground(NavRasterContext& c, uint16_t colour);
uint16_t NavRasterGetForeground(const NavRasterContext& c);
uint32_t NavRasterSetSymbolScale(NavRasterContext& c, uint8_t xRepeat, uint8_t yRepeat);
uint32_t NavRasterSetTextScale(NavRasterContext& c, uint8_t xRepeat, uint8_t yRepeat);
uint32_t NavRasterSelectTextFont(NavRasterContext& c, int32_t index);
uint32_t NavRasterRegisterTextFont(const NavBitmapFont* font, int32_t index);
uint32_t NavRasterSelectPatternSet(NavRasterContext& c, uint8_t set);
uint32_t NavRasterSelectPattern(NavRasterContext& c, uint8_t n);
uint32_t NavRasterSetPatternMode(NavRasterContext& c, int32_t flag);
// count: the patterns the data holds.
uint32_t NavRasterRegisterPatternSet(const uint8_t* data, uint8_t set, int32_t width, int32_t height,
                                     int32_t bytesPerPattern, int32_t count);
uint32_t NavRasterRegisterSymbolSet(NavRasterContext& c, const uint8_t* data, uint8_t set, int32_t width,
                                    int32_t height, int32_t bytesPerSymbol);
uint32_t NavRasterSetSymbolDepth(int32_t set, int32_t bitsPerPixel);
uint32_t NavRasterSetAngle(NavRasterContext& c, int32_t degrees);
uint32_t NavRasterSetPalette(NavRasterContext& c, const uint16_t* colours, int32_t entries);
uint32_t NavRasterSetClip(NavRasterContext& c, int32_t x, int32_t y, int32_t w, int32_t h);
uint32_t NavRasterSetFillStyle(NavRasterContext& c, uint8_t mode, int32_t width, uint16_t colour,
                               uint8_t patternSet, uint8_t pattern);
uint32_t NavRasterResetStyle(NavRasterContext& c);
void NavRasterResetPattern(NavRasterContext& c);

// Pixels. The plain plot takes memory rows and is not clipped but never
// writes outside the raster; the square pen is clipped.
uint32_t NavRasterPixelOp(uint32_t word, int32_t shift, uint16_t colour, uint8_t mode);
uint32_t NavRasterGetPixel(const NavRasterContext& c, int32_t x, int32_t row);
void NavRasterPlotPixel(NavRasterContext& c, int32_t x, int32_t row);
void NavRasterPlotSquare(NavRasterContext& c, int32_t x, int32_t row);

// Positions (y upward) and the rectangle fill.
uint32_t NavRasterMoveTo(NavRasterContext& c, int32_t x, int32_t y);
uint32_t NavRasterMoveBy(NavRasterContext& c, int32_t dx, int32_t dy);
uint32_t NavRasterFillRect(NavRasterContext& c, int32_t x, int32_t y, int32_t w, int32_t h);

// Text: each character goes to the glyph routine of the text layer, which
// registers it; until then characters draw nothing.
using NavGlyphRoutine = uint32_t (*)(NavRasterContext& c, uint8_t code);
void NavRasterSetGlyphRoutine(NavGlyphRoutine routine);
NavGlyphRoutine NavRasterGlyphRoutine();
uint32_t NavRasterDrawText(NavRasterContext& c, const uint8_t* text);

// Pattern stepping and the hatch span (clipped per pixel; covers x .. x + count).
uint32_t NavRasterNextDashBit(NavRasterContext& c);
uint32_t NavRasterPatternSpan(NavRasterContext& c, int32_t x, int32_t row, int32_t count);

// Lines in memory rows. Line-to picks the kind from thick lines, width and
// pattern; a line draws from its start up to, not including, its end.
uint32_t NavRasterLineToRow(NavRasterContext& c, int32_t x, int32_t row);
uint32_t NavRasterLineTo(NavRasterContext& c, int32_t x, int32_t y);
uint32_t NavRasterLineRelRow(NavRasterContext& c, int32_t dx, int32_t drow);
uint32_t NavRasterLineBy(NavRasterContext& c, int32_t dx, int32_t dy);
// clip 0 means the caller has clipped; ends outside are clipped all the same.
uint32_t NavRasterSolidLine(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1,
                            int32_t clip);
uint32_t NavRasterDashedLine(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1,
                             int32_t clip);
uint32_t NavRasterThickLine(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1);
uint32_t NavRasterClipLine(const NavRasterContext& c, int32_t& x0, int32_t& row0, int32_t& x1, int32_t& row1,
                           int32_t& clipped, int32_t& reversed);

// The one-pixel line with its own clipping (y upward), and its clipper on
// memory rows: 1 visible (ends replaced), 0 invisible.
uint32_t NavRasterDrawLine(NavRasterContext& c, int32_t clip, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int32_t NavRasterClipSegment(const NavRasterContext& c, int32_t& x0, int32_t& row0, int32_t& x1,
                             int32_t& row1);

// Point lists: list[0] is the count of ints that follow, then {x, y} pairs.
struct NavCellOutline {
  int32_t kind = 0;  // 0 rectangle, 4 quadrilateral
  int32_t corners[4][2] = {};
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};
struct NavViewRecord {
  double angle = 0;  // radians
  int32_t centreX = 0, centreY = 0;
};
uint32_t NavRasterPolyline(NavRasterContext& c, const int32_t* list);
uint32_t NavRasterPolylineInOutlines(NavRasterContext& c, const int32_t* list, const NavCellOutline* outlines,
                                     int32_t count);
// 1 with the visible part in the arguments, 0 none.
int32_t NavSegmentInQuad(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, const NavCellOutline& outline);
// The extent of a quadrilateral on one row; false when the row misses it.
bool NavQuadExtent(const NavCellOutline& outline, int32_t y, int32_t& left, int32_t& right);
uint32_t NavCoreDrawItemLine(NavRasterContext& c, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
uint32_t NavRasterArrowsAlong(NavRasterContext& c, const int32_t* list, uint16_t colour);
uint32_t NavRasterArc(NavRasterContext& c, int32_t dx, int32_t dy, double start, double end, int32_t radius);

// Arrows: from the current position to (x, y upward).
struct NavArrowShape {
  int32_t x = 0, y = 0, length = 0, width = 0;
  int8_t kind = 0;  // 0 lines, 1 shaft and filled head, 2 filled head only
};
uint32_t NavRasterDrawArrow(NavRasterContext& c, NavArrowShape shape);

// Shapes (memory rows).
struct NavRotationPair {
  int32_t sine = 0, cosine = 1024;  // scaled by 1024
};
void NavRotatePoint(const NavRotationPair& r, int32_t& x, int32_t& y);
void NavUnrotatePoint(const NavRotationPair& r, int32_t& x, int32_t& y);
uint32_t NavFillTriangle(NavRasterContext& c, const int32_t xs[3], const int32_t rows[3]);
uint32_t NavDrawArrow(NavRasterContext& c, NavArrowShape shape);  // shape.y is a row
uint32_t NavDrawTickLine(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1, bool gaps);
uint32_t NavDrawRoundPenLine(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1);

// Area fill: every chunk of one object into one edge table, then one
// even-odd scan cut to the raster and to each visible cell's outline.
inline constexpr int32_t kNavMaxEdges = 10000;
// One span pair of a scan row, before it is cut to the cells.
struct NavAreaSpan {
  int64_t left, right;
  int32_t row;
};
// The most span pairs a fill keeps for the layers after it.
inline constexpr size_t kNavMaxKeptSpans = 65536;
struct NavAreaFill {
  int32_t boundX0 = 0, boundY0 = 0, boundX1 = 0, boundY1 = 0;
  int32_t anchorX = 0, anchorY = 0;
  int32_t startRow[kNavMaxEdges], endRow[kNavMaxEdges];
  int64_t x[kNavMaxEdges], slope[kNavMaxEdges];  // 22.10 fixed point, wide enough for any int32 point
  int32_t active[kNavMaxEdges];
  int64_t rowX[kNavMaxEdges];  // the active edges' x on the scan row
  int32_t edgeCount = 0, nextPending = 0, activeCount = 0;
  int32_t state = 0;  // 0 nothing to draw, 1 box inside, 2 box cut, 3 no box
  // The span pairs of the last scan, kept while they all fit, for further
  // layers of the same edges (NavAreaFillAgain).
  std::vector<NavAreaSpan> spans;
  bool spansKept = false;
  int32_t spansEdges = 0, spansWidth = 0, spansHeight = 0;
};
struct NavBox {
  int32_t x0, y0, x1, y1;
};
uint32_t NavAreaSetUp(NavAreaFill& f, int32_t width, int32_t height);
uint32_t NavAreaBegin(NavAreaFill& f, const NavBox* box);
uint32_t NavAreaAddChunk(NavAreaFill& f, const int32_t* points, int32_t pairs);
uint32_t NavAreaFillObject(NavAreaFill& f, NavRasterContext& c, uint16_t colour,
                           const NavCellOutline* outlines, int32_t outlineCount);
// Another layer over the edges of the last fill (their count restored by
// the caller, as for a second NavAreaFillObject): the same pixels as a new
// scan, drawn from the kept span pairs when that fill kept them all.
uint32_t NavAreaFillAgain(NavAreaFill& f, NavRasterContext& c, uint16_t colour,
                          const NavCellOutline* outlines, int32_t outlineCount);
void NavRotatedOutline(const NavBox& cell, const NavViewRecord& view, NavCellOutline& out);

// Outline rings kept for drawing after the fill.
inline constexpr int32_t kNavMaxRings = 9999, kNavRingPointInts = 20000;
struct NavRingBuffer {
  int32_t count = 0;
  int32_t ends[kNavMaxRings + 1] = {};
  int32_t points[kNavRingPointInts] = {};
};
uint32_t NavKeepRing(NavRingBuffer& rings, int32_t ints, const int32_t* points);

}  // namespace Orvane
