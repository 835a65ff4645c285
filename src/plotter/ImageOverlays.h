#pragma once
// Image overlays (layer 271): pictures of 8-bit colour-table indices laid
// over the chart, each a tree of tiles that grow finer toward the leaves,
// read from an overlay file; and the layer that draws the tiles fine
// enough for the view.
//
// Overlay file (little-endian): the two corners (north-east, then
// south-west, each northing then easting); a palette count n and n
// {red, green, blue} entries written to the colour table from the
// overlay's palette base on; the root node {width, height (int16), data
// offset, data length (int32), columns, rows (int16)} followed, when
// columns x rows > 0, by one int32 file offset per child (rows from the
// south, columns from the west), each child a node of the same form. A
// picture is width x height bytes at its data offset, or run-length coded
// when its length differs: a byte below 0x80 is a pixel and the current
// value, one with the top bit set repeats the current value (first 128)
// (byte & 0x7F) times.
//
// What the file cannot make the loader do: a child offset seen before in
// the file is not read again (no cycles), nesting stops at
// kOverlayMaxDepth and a file at kOverlayMaxNodes nodes, a palette that
// does not fit the colour table behind the base refuses the file, and a
// run never writes past width x height.
//
// The list is the Plotter's (under its lock); a node tree is a plain value.

#include <cstdint>
#include <vector>

#include "kernel/MercatorPoint.h"

class tCanvas;
class tFileRead;
struct tViewport;

inline constexpr int32_t kOverlayMaxDepth = 16;
inline constexpr int32_t kOverlayMaxNodes = 4096;

struct tOverlayNode {
  tMercatorRect Rect;
  int16_t Width = 0, Height = 0;
  int32_t DataOffset = 0, DataLength = 0;
  int16_t Columns = 0, Rows = 0;
  std::vector<tOverlayNode> Children;
};

struct tImageOverlay {
  int32_t FileId = -1;
  tMercatorRect Bounds;
  tOverlayNode Root;
  uint8_t PaletteBase = 0;
};

// Reads the overlay file on the stream into overlay (its file id is the
// caller's) and sets its palette; the next free colour-table entry, or -1
// when the file is refused (traced).
int32_t LoadImageOverlay(tFileRead& stream, uint8_t paletteBase, tImageOverlay& overlay);

// A node's picture bytes (width x height), decoded; empty when the file
// gives none.
std::vector<uint8_t> ReadOverlayPicture(tFileRead& stream, const tOverlayNode& node);

// Draws one overlay into the canvas for the view: the nodes whose pictures
// are fine enough, each read from the stream. The view's rotation is not
// applied.
void DrawImageOverlay(tCanvas& canvas, const tViewport& view, const tImageOverlay& overlay,
                      tFileRead& stream);
