/*
 * Encodes PNG pictures with chosen options and checks the two ways of decoding them. tPngImage
 * decodes a whole picture and hands out 555 pixels and an alpha map separately, which Take
 * collects. DecodePngPixels writes pixels alone and can shrink a large picture into given bounds.
 * PNG is lossless, so colours are compared exactly after reduction to five bits per channel.
 * Damaged input must leave neither pixels nor sizes.
 */
#include "images/PngImage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "ImageFixtures.h"

namespace {

using fixtures::tRgb;

struct tRead {
  tRef<uint16_t> Pixels;
  tRef<uint8_t> Alpha;
  int16_t Width = 0, Height = 0, AlphaWidth = 0, AlphaHeight = 0;
};

// Pixels and alpha report their sizes separately, so the record keeps both pairs. After a failed
// decode the references are empty and the sizes 0.
tRead Take(tPngImage& image) {
  tRead r;
  image.GetPixels(r.Pixels, r.Width, r.Height);
  image.GetAlpha(r.Alpha, r.AlphaWidth, r.AlphaHeight);
  return r;
}

// Drops the low three bits of each channel: {255, 0, 0} becomes 31 << 10, or 0x7C00.
uint16_t PngImageRgb555(tRgb c) { return uint16_t((c.R >> 3) << 10 | (c.G >> 3) << 5 | c.B >> 3); }

}  // namespace

TEST(PngImageTest, PaletteWithTransparencyGivesColoursAndAlphaMap) {
  fixtures::tPngOptions options;
  options.Palette = true;
  options.Colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
  // The list may be shorter than the palette.
  options.PaletteAlpha = {255, 0, 128};  // entry 3 has none: opaque
  auto index = [](int x, int y) { return tRgb{uint8_t((x + y) % 4), 0, 0}; };
  const fixtures::tBytes bytes = fixtures::MakePng(5, 3, index, options);
  tPngImage image(bytes.data(), bytes.size());
  ASSERT_TRUE(image.IsDecoded());
  const tRead r = Take(image);
  ASSERT_EQ(r.Width, 5);
  ASSERT_EQ(r.AlphaHeight, 3);
  const uint8_t alphas[4] = {255, 0, 128, 255};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // Same formula as index above: at (4, 2) it gives 6 % 4 = 2, the blue entry with alpha 128.
      const int i = (x + y) % 4;
      EXPECT_EQ(r.Pixels[y * 5 + x], PngImageRgb555(options.Colours[size_t(i)]));
      EXPECT_EQ(r.Alpha[y * 5 + x], alphas[i]);
    }
}

TEST(PngImageTest, DepthsAndInterlacingDecodeToTheSamePicture) {
  // On 11 x 7 pixels the products stay below 256, the largest being 10 * 20 = 200, so nothing
  // wraps.
  auto pixel = [](int x, int y) { return tRgb{uint8_t(x * 20), uint8_t(y * 30), uint8_t(x * y)}; };
  auto alpha = [](int x, int y) { return uint8_t(x * 10 + y); };
  fixtures::tPngOptions plain;
  plain.Alpha = true;
  const fixtures::tBytes reference = fixtures::MakePng(11, 7, pixel, plain, alpha);
  tPngImage expected(reference.data(), reference.size());
  const tRead want = Take(expected);
  ASSERT_TRUE(expected.IsDecoded());
  // The plain picture is checked against its source first, since it then serves as the reference.
  // Pixel (4, 3) is {80, 90, 12}, packed as 0x2961, with alpha 43.
  EXPECT_EQ(want.Pixels[3 * 11 + 4], PngImageRgb555(pixel(4, 3)));
  EXPECT_EQ(want.Alpha[3 * 11 + 4], alpha(4, 3));

  // Both start as copies of plain and so keep its alpha channel; each then changes a single
  // option.
  fixtures::tPngOptions interlaced = plain, deep = plain;
  interlaced.Interlaced = true;
  deep.BitDepth = 16;
  for (const fixtures::tPngOptions& options : {interlaced, deep}) {
    const fixtures::tBytes bytes = fixtures::MakePng(11, 7, pixel, options, alpha);
    tPngImage image(bytes.data(), bytes.size());
    const tRead got = Take(image);
    ASSERT_TRUE(image.IsDecoded());
    for (int i = 0; i < 77; ++i) {
      EXPECT_EQ(got.Pixels[i], want.Pixels[i]) << i;
      EXPECT_EQ(got.Alpha[i], want.Alpha[i]) << i;
    }
  }
}

TEST(PngImageTest, DamagedDataFailsAndTheObjectStaysUsable) {
  auto pixel = [](int x, int y) { return tRgb{uint8_t(x * 13 + y), uint8_t(y * 7), uint8_t(x ^ y)}; };
  const fixtures::tBytes good = fixtures::MakePng(40, 40, pixel, {});
  fixtures::tBytes badCrc = good;
  // The signature takes 8 bytes and the IHDR chunk 25, so byte 40 is the last letter of the next
  // chunk's type, which that chunk's CRC covers.
  badCrc[40] ^= 1;
  fixtures::tBytes huge = good;  // IHDR claims 30000 x 30000
  // Width is at bytes 16 to 19 and height at 20 to 23, highest byte first; 0x7530 is 30000.
  huge[16] = 0, huge[17] = 0, huge[18] = 0x75, huge[19] = 0x30;
  huge[20] = 0, huge[21] = 0, huge[22] = 0x75, huge[23] = 0x30;
  // A chunk's CRC covers its type and data, here 4 + 13 = 17 bytes from offset 12. It is stored
  // right behind them at 29, highest byte first.
  const uLong crc = crc32(0, huge.data() + 12, 17);  // a valid header, so the size itself is refused
  for (int i = 0; i < 4; ++i) huge[size_t(29 + i)] = uint8_t(crc >> (24 - 8 * i));
  tPngImage image;
  for (const fixtures::tBytes& bytes :
       {fixtures::tBytes(good.begin(), good.end() - 30), fixtures::tBytes(good.begin(), good.begin() + 7),
        fixtures::tBytes(good.begin(), good.begin() + 60), badCrc, huge, fixtures::tBytes(64, 0)}) {
    // A good picture is decoded before each bad one, so the failure has to drop pixels and sizes
    // the object already holds.
    ASSERT_TRUE(image.Decode(good.data(), good.size()));
    EXPECT_FALSE(image.Decode(bytes.data(), bytes.size())) << bytes.size();
    const tRead r = Take(image);
    EXPECT_FALSE(r.Pixels);
    EXPECT_FALSE(r.Alpha);
    EXPECT_EQ(r.Width | r.Height | r.AlphaWidth | r.AlphaHeight, 0);
  }
  EXPECT_TRUE(image.Decode(good.data(), good.size()));
  image.Reset();
  EXPECT_FALSE(image.IsDecoded());
  EXPECT_FALSE(Take(image).Pixels);
}

TEST(PngImageTest, RowByRowDecodeTakesThePictureAtItsSizeOrSampledIntoItsBounds) {
  // Four quadrants of their own colour: a sampled picture keeps them apart.
  auto quadrants = [](int width, int height) {
    return [width, height](int x, int y) {
      const bool right = x >= width / 2, lower = y >= height / 2;
      // The third channel sets the diagonals apart: 40 for top left and lower right, 200 for the
      // other two.
      return tRgb{uint8_t(right ? 240 : 16), uint8_t(lower ? 240 : 16), uint8_t(right != lower ? 200 : 40)};
    };
  };
  struct tCase {
    int width, height;
    bool interlaced, rgba;
    int32_t maxWidth, maxHeight;
    // The cases without interlacing pass 0 here and still decode, so the limit concerns interlaced
    // pictures, whose rows must be held together.
    int64_t interlacedBytes;
    int32_t wantWidth, wantHeight;  // 0: refused
  };
  // For 6000 x 1000 the width sets the scale: 1000 * 2048 / 6000 = 341.3, cut to 341. The
  // interlaced picture needs 300 * 200 * 4 = 240000 bytes: a limit of exactly that is enough, one
  // byte less is refused.
  const tCase cases[] = {
      {2000, 1500, false, false, 2048, 2048, 0, 2000, 1500},  // within the box: its own size
      {2000, 1500, false, true, 0, 0, 0, 2000, 1500},         // no bounds
      {6000, 1000, false, false, 2048, 2048, 0, 2048, 341},   // sampled into the box
      {300, 200, true, true, 2048, 2048, 300 * 200 * 4, 300, 200},
      {300, 200, true, true, 2048, 2048, 300 * 200 * 4 - 1, 0, 0},  // its rows outgrow the limit
  };
  for (const tCase& c : cases) {
    fixtures::tPngOptions options;
    options.Interlaced = c.interlaced;
    options.Alpha = c.rgba;
    const auto pixel = quadrants(c.width, c.height);
    const fixtures::tBytes bytes =
        fixtures::MakePng(c.width, c.height, pixel, options, [](int, int) { return 255; });
    tRef<uint16_t> pixels;
    // Starting at -1 shows that a refusal writes 0 and doesn't just leave the sizes alone.
    int32_t width = -1, height = -1;
    const bool decoded = DecodePngPixels(bytes.data(), bytes.size(), c.maxWidth, c.maxHeight,
                                         c.interlacedBytes, pixels, width, height);
    ASSERT_EQ(decoded, c.wantWidth > 0) << c.width << "x" << c.height;
    ASSERT_EQ(width, c.wantWidth);
    ASSERT_EQ(height, c.wantHeight);
    if (!decoded) {
      EXPECT_FALSE(pixels);
      continue;
    }
    // Each corner of the result shows its quadrant's colour.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{width - 1, 0}, std::pair{0, height - 1},
                               std::pair{width - 1, height - 1}}) {
      // Maps a corner of the result to the same corner of the source. Sampling may take another
      // column or row near the edge, but it lies in the same solid quadrant.
      const int sx = x == 0 ? 0 : c.width - 1, sy = y == 0 ? 0 : c.height - 1;
      EXPECT_EQ(pixels[y * width + x], PngImageRgb555(pixel(sx, sy))) << x << "," << y;
    }
  }
  const fixtures::tBytes good = fixtures::MakePng(40, 40, quadrants(40, 40), {});
  tRef<uint16_t> pixels;
  int32_t width = 0, height = 0;
  // The 20 bytes cut are the 12-byte IEND chunk and the last 8 bytes of the chunk before it.
  EXPECT_FALSE(DecodePngPixels(good.data(), good.size() - 20, 0, 0, 0, pixels, width, height))
      << "a cut picture is no picture";
  EXPECT_EQ(width, 0);
}
