// Image overlay files: the run-length pictures, the tile tree with its
// limits against hostile files, the palette, and the layer drawing the
// tiles fine enough for the view.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "graphics/CanvasFixture.h"
#include "graphics/Colours.h"
#include "graphics/GraphicsState.h"
#include "plotter/ImageOverlays.h"
#include "plotter/Viewport.h"
#include "storage/flash/FileRead.h"

namespace image_overlays_test {

struct tBytes {
  std::vector<uint8_t> Data;
  tBytes& U8(int v) {
    Data.push_back(uint8_t(v));
    return *this;
  }
  tBytes& I16(int v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
  tBytes& I32(int32_t v) { return I16(v & 0xFFFF).I16((v >> 16) & 0xFFFF); }
  void Put32(size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) Data[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
  }
};

// A stream over the bytes (the stream closes the memory file).
void OpenOver(tFileRead& stream, const std::vector<uint8_t>& bytes) {
  const int fd = memfd_create("overlay", 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  lseek(fd, 0, SEEK_SET);
  stream.OpenHandle(fd);
}

// Corners, a palette of n colours, and a root node; the node's fields are
// written by the caller.
tBytes Header(int32_t colours) {
  tBytes b;
  b.I32(2001000).I32(1001000).I32(1999000).I32(999000);
  b.I32(colours);
  for (int i = 0; i < colours; ++i) b.U8(10 * i).U8(20).U8(30);
  return b;
}

TEST(ImageOverlaysTest, RunLengthPicturesAndRunsBoundedByThePicture) {
  tBytes b = Header(0);
  const size_t node = b.Data.size();
  b.I16(5).I16(1).I32(0).I32(3).I16(0).I16(0);
  const size_t data = b.Data.size();
  b.U8(0x05).U8(0x83).U8(0x07);
  b.Put32(node + 4, int32_t(data));
  tFileRead stream;
  OpenOver(stream, b.Data);
  tImageOverlay overlay;
  ASSERT_EQ(LoadImageOverlay(stream, 40, overlay), 40);
  EXPECT_EQ(ReadOverlayPicture(stream, overlay.Root), (std::vector<uint8_t>{5, 5, 5, 5, 7}));
  // A run longer than the picture stops at its end.
  tOverlayNode tiny = overlay.Root;
  tiny.Width = 2;
  tiny.Height = 1;
  EXPECT_EQ(ReadOverlayPicture(stream, tiny), (std::vector<uint8_t>{5, 5})) << "0x83 does not write past 2";
  // Data beyond the file: no picture.
  tiny.DataLength = 1000;
  EXPECT_TRUE(ReadOverlayPicture(stream, tiny).empty());
}

TEST(ImageOverlaysTest, APaletteThatDoesNotFitBehindItsBaseRefusesTheFile) {
  tBytes b = Header(20);
  b.I16(1).I16(1).I32(0).I32(1).I16(0).I16(0);
  tFileRead stream;
  OpenOver(stream, b.Data);
  tImageOverlay overlay;
  EXPECT_EQ(LoadImageOverlay(stream, 240, overlay), -1);
  tFileRead again;
  OpenOver(again, b.Data);
  EXPECT_EQ(LoadImageOverlay(again, 200, overlay), 220);
  EXPECT_EQ(GraphicsState.ColourTableEntry(201), PackRGB555(10, 20, 30));
}

TEST(ImageOverlaysTest, ChildrenPointingBackAreReadOnce) {
  // A root of 2 x 1 children; the first child points at the root itself,
  // the second at a node that points at itself.
  tBytes b = Header(0);
  const size_t root = b.Data.size();
  b.I16(4).I16(4).I32(0).I32(0).I16(2).I16(1);
  b.I32(int32_t(root)).I32(0);
  const size_t child = b.Data.size();
  b.Put32(root + 20, int32_t(child));
  b.I16(4).I16(4).I32(0).I32(0).I16(1).I16(1).I32(int32_t(child));
  tFileRead stream;
  OpenOver(stream, b.Data);
  tImageOverlay overlay;
  ASSERT_EQ(LoadImageOverlay(stream, 0, overlay), 0);
  ASSERT_EQ(overlay.Root.Children.size(), 2u);
  EXPECT_TRUE(overlay.Root.Children[0].Children.empty()) << "the root is not read again";
  ASSERT_EQ(overlay.Root.Children[1].Children.size(), 1u);
  EXPECT_TRUE(overlay.Root.Children[1].Children[0].Children.empty());
  // The children split the root's rectangle from its south-west corner.
  EXPECT_EQ(overlay.Root.Children[1].Rect.x1, 1000000);
  EXPECT_EQ(overlay.Root.Children[1].Rect.x2, 1001000);
}

TEST(ImageOverlaysTest, DeepTreesStopAtTheDepthLimit) {
  tBytes b = Header(0);
  for (int i = 0; i < 100; ++i) {
    const size_t at = b.Data.size();
    b.I16(1).I16(1).I32(0).I32(0).I16(1).I16(1).I32(int32_t(at + 20));
  }
  tFileRead stream;
  OpenOver(stream, b.Data);
  tImageOverlay overlay;
  ASSERT_EQ(LoadImageOverlay(stream, 0, overlay), 0);
  int32_t depth = 0;
  for (const tOverlayNode* n = &overlay.Root; !n->Children.empty(); n = &n->Children[0]) ++depth;
  EXPECT_EQ(depth, kOverlayMaxDepth);
}

TEST(ImageOverlaysTest, ThePictureIsDrawnFromTheBottomRowUp) {
  // A 2 x 2 picture: row 0 (south) entries 1, row 1 (north) entries 2.
  tBytes b = Header(3);
  const size_t node = b.Data.size();
  b.I16(2).I16(2).I32(0).I32(4).I16(0).I16(0);
  b.Put32(node + 4, int32_t(b.Data.size()));
  b.U8(1).U8(1).U8(2).U8(2);
  tFileRead load;
  OpenOver(load, b.Data);
  tImageOverlay overlay;
  ASSERT_EQ(LoadImageOverlay(load, 100, overlay), 103);
  const tViewport view(1998000, 998000, 2002000, 1002000, 400u | 400u << 16, 0, 2000000, 1000000, 1.0f, false,
                       {400, 400});
  tTestCanvas canvas(400, 400);
  tFileRead stream;
  OpenOver(stream, b.Data);
  DrawImageOverlay(*canvas, view, overlay, stream);
  const tScreenPoint north = view.WorldToScreen({2000500, 1000000});
  const tScreenPoint south = view.WorldToScreen({1999500, 1000000});
  EXPECT_EQ(canvas.At(north.x, north.y), GraphicsState.ColourTableEntry(102));
  EXPECT_EQ(canvas.At(south.x, south.y), GraphicsState.ColourTableEntry(101));
  EXPECT_EQ(canvas.At(5, 5), 0) << "outside the overlay";
}

}  // namespace image_overlays_test
