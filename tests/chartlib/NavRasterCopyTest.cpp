// Rectangles copied out of the chart core's raster and single pixels read,
// on rasters with guard words around them.
#include <gtest/gtest.h>

#include <vector>

#include "RasterTestSupport.h"
#include "chartlib/NavRasterCopy.h"

namespace {

using namespace Orvane;
using raster_test::Raster;

// A source whose every pixel differs: x + 64 · row + 1.
Raster CopyNumbered(int32_t w, int32_t h) {
  // Rows here are memory rows, counted from the top. The + 1 keeps the first pixel from being 0,
  // and the factor 64 keeps values distinct while w is at most 64. For 40 by 30 the largest is 39
  // + 64 · 29 + 1 = 1896, so 0xFFFF as a destination background can't be mistaken for a copied
  // pixel.
  Raster r(w, h);
  for (int32_t row = 0; row < h; ++row)
    for (int32_t x = 0; x < w; ++x)
      r.c.pixels[row * r.c.wordsPerRow + x / 2] = NavRasterPixelOp(
          r.c.pixels[row * r.c.wordsPerRow + x / 2], (x & 1) * 16, uint16_t(x + 64 * row + 1), 0);
  return r;
}

// Counts pixels by value, so a write that stores what was already there goes uncounted. An even x
// sits in the low half of its word and an odd x in the high half.
int32_t CopyDiffering(const Raster& a, const std::vector<uint32_t>& before) {
  int32_t n = 0;
  for (int32_t row = 0; row < a.c.height; ++row)
    for (int32_t x = 0; x < a.c.width; ++x) {
      const uint32_t was = (before[size_t(row * a.c.wordsPerRow + x / 2)] >> ((x & 1) * 16)) & 0xFFFF;
      n += a.At(x, row) != was;
    }
  return n;
}

// Takes whole words without the guards. With an odd width this includes the unused half word at
// the end of each row, so comparing two snapshots also catches a stray write there.
std::vector<uint32_t> CopyPixels(const Raster& r) {
  return std::vector<uint32_t>(r.c.pixels, r.c.pixels + r.size);
}

// A failed ASSERT returns from this helper alone; the calling test is marked failed but runs on.
void ExpectCopyGuardsIntact(const Raster& r) {
  for (int32_t i = 0; i < raster_test::kGuardWords; ++i) {
    ASSERT_EQ(r.words[size_t(i)], raster_test::kGuard);
    ASSERT_EQ(r.words[size_t(raster_test::kGuardWords + r.size + i)], raster_test::kGuard);
  }
}

TEST(NavRasterCopyTest, WholeCopyInsideBothClips) {
  Raster src = CopyNumbered(40, 30), dst(50, 40, 0xFFFF);
  const std::vector<uint32_t> before = CopyPixels(dst);
  // The destination is 40 high, so y 5 to 14 are memory rows 34 down to 25. All 100 pixels count
  // as changed because the source holds no 0xFFFF.
  EXPECT_EQ(NavRasterCopyRect(src.c, 3, 4, 10, 10, dst.c, 20, 5), kNavOk);
  EXPECT_EQ(CopyDiffering(dst, before), 100);
  // Lower-left corners, y upward: source (3, 4) is memory row 25.
  for (int32_t i = 0; i < 10; ++i)
    for (int32_t j = 0; j < 10; ++j)
      ASSERT_EQ(dst.At(20 + i, 34 - j), src.At(3 + i, 25 - j)) << i << "," << j;
  ExpectCopyGuardsIntact(dst);
}

TEST(NavRasterCopyTest, ClippedAtTheDestinationsLeftEdge) {
  Raster src = CopyNumbered(40, 30), dst(50, 40, 0xFFFF);
  NavRasterSetClip(dst.c, 10, 0, 30, 40);
  const std::vector<uint32_t> before = CopyPixels(dst);
  // The destination columns would be 7 to 16 and the clip starts at 10, so three are cut and seven
  // are copied on two rows. kNavRasterOutside therefore doesn't mean that nothing was written: a
  // partly clipped copy returns it too.
  EXPECT_EQ(NavRasterCopyRect(src.c, 5, 0, 10, 2, dst.c, 7, 0), kNavRasterOutside);
  EXPECT_EQ(CopyDiffering(dst, before), 7 * 2);
  EXPECT_EQ(dst.At(9, 39), 0xFFFF);
  EXPECT_EQ(dst.At(10, 39), src.At(8, 29)) << "source columns from x + 3 on";
  EXPECT_EQ(dst.At(16, 38), src.At(14, 28));

  // Missing either clip area, or sizes below 1, copy nothing.
  struct Case {
    const char* what;
    int32_t x, y, w, h, dx, dy;
  };
  // In the last case each clip alone leaves something: the source's right edge cuts five columns
  // to 37..39, which land on 7..9, and these all lie left of the destination clip at 10.
  const Case cases[] = {
      {"left of the source", -20, 0, 10, 10, 15, 0},    {"above the destination", 0, 0, 5, 5, 15, 40},
      {"past the destination clip", 0, 0, 5, 5, 40, 0}, {"width 0", 0, 0, 0, 5, 15, 0},
      {"negative height", 0, 5, 5, -3, 15, 5},          {"nothing left after both clips", 37, 0, 5, 3, 7, 0}};
  // A fresh snapshot is needed because the first copy has already changed dst.
  const std::vector<uint32_t> clipped = CopyPixels(dst);
  for (const Case& c : cases) {
    EXPECT_EQ(NavRasterCopyRect(src.c, c.x, c.y, c.w, c.h, dst.c, c.dx, c.dy), kNavRasterOutside) << c.what;
    EXPECT_EQ(CopyDiffering(dst, clipped), 0) << c.what;
  }
  ExpectCopyGuardsIntact(dst);

  // The rectangle fits both rasters, so the aborted source is the sole reason for the refusal, and
  // it has a result code of its own.
  Raster aborted = CopyNumbered(4, 4);
  NavRasterAbort(aborted.c);
  EXPECT_EQ(NavRasterCopyRect(aborted.c, 0, 0, 2, 2, dst.c, 20, 20), kNavRasterAborted);
}

// The hook is a plain function pointer and can't capture, so the records go through this global.
std::vector<NavHostCopyRecord> gCopyHanded;
void CaptureCopy(const NavHostCopyRecord& r) { gCopyHanded.push_back(r); }

TEST(NavRasterCopyTest, CopyIntoTheScreenGoesToTheHostHook) {
  Raster src = CopyNumbered(40, 30);
  NavRasterContext screen;
  NavRasterInit(screen, 800, 480, nullptr);
  // Aborting the destination doesn't stop a copy to the screen: the call below still returns
  // kNavOk and reaches the hook.
  NavRasterAbort(screen);
  NavRasterSetDrawMode(screen, kNavModeXor);
  gCopyHanded.clear();
  NavSetHostPixelCopy(&CaptureCopy);
  EXPECT_EQ(NavRasterCopyRect(src.c, 2, 3, 12, 5, screen, 100, 200), kNavOk);
  EXPECT_EQ(NavRasterCopyRect(src.c, 35, 0, 12, 5, screen, 100, 200), kNavRasterOutside);
  NavSetHostPixelCopy(nullptr);
  // Without a hook the call still reports kNavOk. The record count of 2 below shows that it handed
  // nothing on.
  EXPECT_EQ(NavRasterCopyRect(src.c, 2, 3, 12, 5, screen, 100, 200), kNavOk);
  ASSERT_EQ(gCopyHanded.size(), 2u);
  const NavHostCopyRecord& r = gCopyHanded[0];
  EXPECT_EQ(r.SourceX0, 2);
  EXPECT_EQ(r.SourceX1, 2 + 12);
  // Rows are half-open and run downward: y 3 to 7 in a height of 30 are rows 22 to 26, so
  // SourceRow0 is 22 and SourceRow1 is 27.
  EXPECT_EQ(r.SourceRow0, 30 - 1 - (3 + 4));
  EXPECT_EQ(r.SourceRow1, 30 - 1 - 3 + 1);
  // Strides are in bytes: 40 pixels of two bytes are 80, and the screen's 800 are 1600.
  EXPECT_EQ(r.SourceStride, 80);
  EXPECT_EQ(r.SourcePixels, src.c.pixels);
  EXPECT_EQ(r.DestinationX, 100);
  EXPECT_EQ(r.DestinationRow, 480 - 1 - (200 + 4));
  EXPECT_EQ(r.DestinationStride, 1600);
  EXPECT_EQ(r.DestinationMode, kNavModeXor);
  EXPECT_EQ(gCopyHanded[1].SourceX1, 40) << "clipped at the source's right edge";
  gCopyHanded.clear();
}

// Every parity of x against dx, odd and even widths, each draw mode, against
// a pixel-by-pixel model.
TEST(NavRasterCopyTest, HalfWordParityAndModesMatchPixelByPixel) {
  Raster src = CopyNumbered(24, 6);
  // Mode 3 is none of the four draw modes. The copy must then leave dst as it was and still return
  // kNavOk, which is why the model skips its loop for it.
  for (uint8_t mode : {kNavModeReplace, kNavModeAnd, kNavModeOr, kNavModeXor, uint8_t(3)})
    for (int32_t x : {0, 1, 2, 3})
      for (int32_t dx : {0, 1, 4, 5})
        for (int32_t w : {1, 2, 3, 7, 8}) {
          Raster dst(21, 6, 0x5A3C);
          NavRasterSetDrawMode(dst.c, mode);
          Raster expected(21, 6, 0x5A3C);
          // Both rasters are 6 high, so y 2 to 4 are memory rows 3 down to 1 in each, and one row
          // index serves source and model alike.
          for (int32_t row = 1; row < 4; ++row)
            for (int32_t i = 0; i < w && mode != 3; ++i) {
              uint32_t& word = expected.c.pixels[row * expected.c.wordsPerRow + (dx + i) / 2];
              word = NavRasterPixelOp(word, ((dx + i) & 1) * 16, src.At(x + i, row), mode);
            }
          ASSERT_EQ(NavRasterCopyRect(src.c, x, 2, w, 3, dst.c, dx, 2), kNavOk);
          ASSERT_EQ(CopyPixels(dst), CopyPixels(expected))
              << int(mode) << " x " << x << " dx " << dx << " w " << w;
          ExpectCopyGuardsIntact(dst);
        }
}

TEST(NavRasterCopyTest, XorTwiceRestores) {
  Raster src = CopyNumbered(33, 9), dst(31, 12, 0x1234);
  NavRasterSetDrawMode(dst.c, kNavModeXor);
  const std::vector<uint32_t> before = CopyPixels(dst);
  EXPECT_EQ(NavRasterCopyRect(src.c, 1, 0, 29, 9, dst.c, 2, 3), kNavOk);
  // Shows that the first copy did change pixels; otherwise the comparison after the second would
  // pass on a copy that does nothing.
  EXPECT_NE(CopyPixels(dst), before);
  EXPECT_EQ(NavRasterCopyRect(src.c, 1, 0, 29, 9, dst.c, 2, 3), kNavOk);
  EXPECT_EQ(CopyPixels(dst), before);
}

TEST(NavRasterCopyTest, PixelReads) {
  Raster r = CopyNumbered(10, 8);
  EXPECT_EQ(NavRasterPixelAt(r.c, 3, 0), r.At(3, 7)) << "y = 0 is the bottom memory row";
  EXPECT_EQ(NavRasterPixelAt(r.c, 9, 7), r.At(9, 0));
  // A read outside the raster gives 255. No pixel of this raster has that value: row 3 ends at 202
  // and row 4 starts at 257.
  EXPECT_EQ(NavRasterPixelAt(r.c, 10, 0), 255u);
  EXPECT_EQ(NavRasterPixelAt(r.c, 0, -1), 255u);
  // The clip covers x 2 to 5 and y 2 to 5, and it limits reads as well as writes: y 6 is refused
  // though the raster has it.
  NavRasterSetClip(r.c, 2, 2, 4, 4);
  EXPECT_EQ(NavRasterPixelAt(r.c, 1, 3), 255u);
  EXPECT_EQ(NavRasterPixelAt(r.c, 2, 6), 255u);
  EXPECT_EQ(NavRasterPixelAt(r.c, 2, 5), r.At(2, 2));
  NavRasterAbort(r.c);
  EXPECT_EQ(NavRasterPixelAt(r.c, 2, 5), 255u);
}

}  // namespace
