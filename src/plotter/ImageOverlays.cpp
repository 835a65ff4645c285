/*
 * Loads tiled picture overlays and paints them onto a canvas. Loading takes the corners and the
 * palette from the stream, then walks the node tree recursively, deriving each tile's rectangle
 * from its parent and keeping only offsets to the pixel data. Drawing walks the same tree against
 * the view, picks nodes by resolution, and reads and decodes their pictures at that moment. The
 * stream passed for drawing must therefore be the file the tree was loaded from. Pixels hold
 * indices relative to the overlay's palette base and get their colour from the shared colour
 * table.
 */
#include "plotter/ImageOverlays.h"

#include <algorithm>
#include <set>

#include "graphics/Canvas.h"
#include "graphics/GraphicsState.h"
#include "kernel/Trace.h"
#include "plotter/Viewport.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr int32_t kColourTableSize = 256;
constexpr uint8_t kRunStart = 128;
constexpr int32_t kScreenLimit = 32767;

struct tOverlayReader {
  tFileRead& Stream;
  // File offsets of the nodes met so far, across the whole tree and not just the current branch,
  // so a tile named by two parents is read for the first one only.
  std::set<int32_t> Visited;
  int32_t Nodes = 0;
  bool Cut = false;  // a limit stopped the tree (traced once)

  void ReadNode(tOverlayNode& node, int32_t depth);
};

// The sum is formed in 64 bits, so two large int32 values from the file cannot wrap round and pass
// the test.
bool InsideFile(const tFileRead& stream, int64_t offset, int64_t length) {
  return offset >= 0 && length >= 0 && offset + length <= stream.FileSize;
}

// Expects the stream at the node's first byte and node.Rect already set, since the file stores no
// rectangle for a node.
void tOverlayReader::ReadNode(tOverlayNode& node, int32_t depth) {
  ++Nodes;
  Stream.ReadInt16(node.Width).ReadInt16(node.Height);
  Stream.ReadInt32(node.DataOffset).ReadInt32(node.DataLength);
  Stream.ReadInt16(node.Columns).ReadInt16(node.Rows);
  const int32_t columns = node.Columns, rows = node.Rows;
  if (columns <= 0 || rows <= 0) return;
  // Counts the nodes read so far plus this node's children before anything is allocated. A node
  // stopped here keeps its own picture and is drawn as a leaf.
  if (depth >= kOverlayMaxDepth || Nodes + int64_t{columns} * rows > kOverlayMaxNodes) {
    Cut = true;
    return;
  }
  // Sized once before the recursion, so the child references taken below stay valid while deeper
  // nodes are read.
  node.Children.resize(size_t(columns) * size_t(rows));
  const int64_t width = int64_t{node.Rect.x2} - node.Rect.x1, height = int64_t{node.Rect.y2} - node.Rect.y1;
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < columns; ++j) {
      tOverlayNode& child = node.Children[size_t(i) * size_t(columns) + size_t(j)];
      // Multiplying before dividing makes neighbours share an edge and lets the last tile end on
      // the parent's edge. A width of 10 in 3 columns gives edges at 0, 3, 6 and 10.
      child.Rect.x1 = int32_t(node.Rect.x1 + width * j / columns);
      child.Rect.x2 = int32_t(node.Rect.x1 + width * (j + 1) / columns);
      child.Rect.y1 = int32_t(node.Rect.y1 + height * i / rows);
      child.Rect.y2 = int32_t(node.Rect.y1 + height * (i + 1) / rows);
      int32_t offset = 0;
      Stream.ReadInt32(offset);
      // Reading the child moves the stream away, so the place of the next entry in the offset
      // table is kept and restored afterwards.
      const int64_t after = Stream.GetPosition();
      // A refused child stays in the list with its rectangle but zero width, so the later entries
      // keep their row and column and this one draws nothing.
      if (!InsideFile(Stream, offset, 1) || !Visited.insert(offset).second) {
        Cut = true;
        continue;
      }
      Stream.Seek(offset);
      ReadNode(child, depth + 1);
      Stream.Seek(int32_t(after));
    }
}

}  // namespace

int32_t LoadImageOverlay(tFileRead& stream, uint8_t paletteBase, tImageOverlay& overlay) {
  overlay.Root = {};
  overlay.PaletteBase = paletteBase;
  tMercatorPoint northEast, southWest;
  stream.ReadInt32(northEast.y).ReadInt32(northEast.x).ReadInt32(southWest.y).ReadInt32(southWest.x);
  overlay.Bounds = {southWest.y, southWest.x, northEast.y, northEast.x};
  int32_t colours = 0;
  stream.ReadInt32(colours);
  // With a base of 200 at most 56 colours fit. The check comes before the first table write, so a
  // refused file leaves the colour table untouched.
  if (colours < 0 || colours > kColourTableSize - paletteBase ||
      !InsideFile(stream, stream.GetPosition(), 3 * int64_t{colours})) {
    DebugPrint("Overlay: a palette of %d colours does not fit from entry %d\n", int(colours),
               int(paletteBase));
    return -1;
  }
  for (int32_t i = 0; i < colours; ++i) {
    uint8_t red = 0, green = 0, blue = 0;
    stream.ReadUInt8(red).ReadUInt8(green).ReadUInt8(blue);
    GraphicsState.SetColourTableEntry(uint8_t(paletteBase + i), red, green, blue);
  }
  overlay.Root.Rect = overlay.Bounds;
  tOverlayReader reader{stream, {}, 0, false};
  // The root's own offset counts as visited, so a child that points back at the root is refused.
  reader.Visited.insert(int32_t(stream.GetPosition()));
  reader.ReadNode(overlay.Root, 0);
  if (reader.Cut) DebugPrint("Overlay: tiles past the file's limits left out\n");
  // With base 16 and 40 colours the next free entry is 56. A palette that ends at the last entry
  // gives 256, which is why the result is wider than a byte.
  return paletteBase + colours;
}

std::vector<uint8_t> ReadOverlayPicture(tFileRead& stream, const tOverlayNode& node) {
  std::vector<uint8_t> picture;
  // Checking the length against the file before allocating keeps the buffer no larger than the
  // file itself.
  if (node.Width <= 0 || node.Height <= 0 || !InsideFile(stream, node.DataOffset, node.DataLength))
    return picture;
  const size_t size = size_t(node.Width) * size_t(node.Height);
  std::vector<uint8_t> data(size_t(node.DataLength));
  stream.Seek(node.DataOffset);
  for (uint8_t& b : data) stream.ReadUInt8(b);
  // Length alone decides the form: data of exactly width x height bytes is taken as raw indices
  // and never decoded.
  if (data.size() == size) return data;
  // Data that ends early leaves the remaining pixels at index 0.
  picture.assign(size, 0);
  size_t at = 0;
  uint8_t current = kRunStart;
  for (size_t i = 0; i < data.size() && at < size; ++i) {
    const uint8_t b = data[i];
    if (b & 0x80) {
      // For a picture of 5 pixels, the bytes 0x05 0x83 0x07 give 5, 5, 5, 5, 7: one literal, three
      // repeats, one literal. The run is cut to the space left, and 0x80 adds nothing.
      const size_t run = std::min<size_t>(b & 0x7F, size - at);
      std::fill_n(picture.begin() + std::ptrdiff_t(at), run, current);
      at += run;
    } else {
      current = b;
      picture[at++] = b;
    }
  }
  return picture;
}

namespace {

void DrawNodePicture(tCanvas& canvas, const tViewport& view, const tImageOverlay& overlay,
                     const tOverlayNode& node, tFileRead& stream) {
  tMercatorPoint sw{node.Rect.y1, node.Rect.x1}, ne{node.Rect.y2, node.Rect.x2};
  MakeRelative(sw, view.origin);
  MakeRelative(ne, view.origin);
  const double left = sw.x * double(view.pixelsPerMetreX), right = ne.x * double(view.pixelsPerMetreX);
  // Screen rows count downward while northing grows upward, so y is measured from the top of the
  // extent.
  const double bottom = (double(view.extent.y) - sw.y) * view.pixelsPerMetreY;
  const double top = (double(view.extent.y) - ne.y) * view.pixelsPerMetreY;
  // Keeps the conversions to int32 below in range. The negated form also rejects NaN, which would
  // slip through a plain test for being outside the limits.
  for (double v : {left, right, bottom, top})
    if (!(v >= -kScreenLimit && v <= kScreenLimit)) return;
  const auto x1 = int32_t(left), x2 = int32_t(right), y1 = int32_t(top), y2 = int32_t(bottom);
  // Tiles less than a pixel across end here, which keeps the divisors below above zero and saves
  // reading a picture that would not show.
  if (x2 <= x1 || y2 <= y1 || canvas.IsEightBit() || !canvas.GetPixels().HasPixels()) return;
  const std::vector<uint8_t> picture = ReadOverlayPicture(stream, node);
  if (picture.empty()) return;
  // Steps are 16.16 fixed point: 100 picture pixels over 400 screen pixels give 16384, so the
  // column advances on every fourth pixel.
  const int64_t stepX = (int64_t{node.Width} << 16) / (x2 - x1);
  const int64_t stepY = (int64_t{node.Height} << 16) / (y2 - y1);
  tPixelBuffer& pixels = canvas.GetPixels();
  const int32_t width = canvas.GetWidth(), height = canvas.GetHeight();
  // From the bottom row upward: picture row 0 is the south edge.
  int64_t row = 0;
  // The picture row advances in the loop header, so rows skipped for lying off the canvas still
  // count and the visible part stays aligned.
  for (int32_t y = y2 - 1; y >= y1; --y, row += stepY) {
    if (y < 0 || y >= height) continue;
    const int64_t r = std::min<int64_t>(row >> 16, node.Height - 1);
    int64_t column = 0;
    for (int32_t x = x1; x < x2; ++x, column += stepX) {
      if (x < 0 || x >= width) continue;
      const int64_t c = std::min<int64_t>(column >> 16, node.Width - 1);
      const uint8_t entry = uint8_t(overlay.PaletteBase + picture[size_t(r * node.Width + c)]);
      *pixels.PixelAt(pixels.IndexOf(x, y)) = GraphicsState.ColourTableEntry(entry);
    }
  }
}

// Compares ground units per pixel. A view of 8000 units over 400 pixels has 20 per pixel; a node
// of 10000 units over 250 pixels has 40, so its children are tried instead. Once descended, the
// node's own picture is not drawn, and a child left out at loading leaves its area unpainted.
void DrawNode(tCanvas& canvas, const tViewport& view, const tImageOverlay& overlay, const tOverlayNode& node,
              tFileRead& stream) {
  const double viewX = double(view.extent.x) / view.screenSize.first;
  const double viewY = double(view.extent.y) / view.screenSize.second;
  const double nodeX = node.Width > 0 ? (double(node.Rect.x2) - node.Rect.x1) / node.Width : 0;
  const double nodeY = node.Height > 0 ? (double(node.Rect.y2) - node.Rect.y1) / node.Height : 0;
  if (!node.Children.empty() && nodeX >= viewX && nodeY >= viewY) {
    for (const tOverlayNode& child : node.Children)
      if (view.IntersectsRect(child.Rect)) DrawNode(canvas, view, overlay, child, stream);
    return;
  }
  DrawNodePicture(canvas, view, overlay, node, stream);
}

}  // namespace

void DrawImageOverlay(tCanvas& canvas, const tViewport& view, const tImageOverlay& overlay,
                      tFileRead& stream) {
  if (view.IsEmpty() || !view.IntersectsRect(overlay.Bounds)) return;
  DrawNode(canvas, view, overlay, overlay.Root, stream);
}
