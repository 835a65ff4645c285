/*
 * Encodes pictures, decodes them through the code under test and checks sizes, colours and failure
 * results. Memory decodes go through the Decode helper, which gathers the outputs in one record;
 * file decodes call LoadJpegFromFile on an open handle. The encoders are checked by decoding what
 * they wrote. JPEG is lossy, so several checks use solid areas, ranges or the upper bits of a
 * pixel instead of exact values.
 */
#include "images/JpegImage.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "ImageFixtures.h"
#include "kernel/HostFile.h"

namespace {

using fixtures::tRgb;

struct tDecoded {
  bool Ok = false;
  tRef<uint16_t> Pixels;
  int32_t Width = 0, Height = 0, SourceWidth = 0, SourceHeight = 0;
  // Valid for a 16-bit decode that succeeded: rows are Width pixels apart, and a failed decode has
  // no pixels to index.
  uint16_t At(int x, int y) const { return Pixels[y * Width + x]; }
};

// Width and height go in as the requested size and come back as the decoded one. With key set,
// pixels close to 0xFF00FF come back as 255.
tDecoded Decode(const fixtures::tBytes& bytes, bool scale = false, int32_t width = 0, int32_t height = 0,
                bool key = true, int32_t bits = 16) {
  tDecoded d;
  d.Width = width;
  d.Height = height;
  d.Ok = DecodeJpegToPixels(bytes.data(), bytes.size(), bits, d.Pixels, d.Width, d.Height, d.SourceWidth,
                            d.SourceHeight, key, 0xFF00FF, 255, scale);
  return d;
}

fixtures::tPixelFunction Solid(tRgb c) {
  return [c](int, int) { return c; };
}

// The multiplications scatter neighbouring positions, so the picture compresses badly and gives
// large files. The value depends on x and y alone, which makes it repeatable.
tRgb Noise(int x, int y) {
  const uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
  return {uint8_t(h >> 3), uint8_t(h >> 11), uint8_t(h >> 19)};
}

}  // namespace

TEST(JpegImageTest, ScalingCentresThePictureBetweenFilledBands) {
  // Magenta on the left half, which the colour key makes transparent.
  auto pixel = [](int x, int) { return x < 512 ? tRgb{255, 0, 255} : tRgb{0, 200, 0}; };
  // Height limits the scale: 768 / 480 = 1.6, so the width becomes 1024 / 1.6 = 640 and (800 -
  // 640) / 2 = 80 columns stay free on each side. The picture covers columns 80 to 719, and the
  // colour edge at 512 lands on 80 + 320 = 400, which is why 399 and 401 are checked and 400 is
  // not.
  const tDecoded d = Decode(fixtures::MakeJpeg(1024, 768, pixel), true, 800, 480);
  ASSERT_TRUE(d.Ok);
  EXPECT_EQ(d.Width, 800);
  EXPECT_EQ(d.Height, 480);
  EXPECT_EQ(d.SourceWidth, 1024);
  EXPECT_EQ(d.SourceHeight, 768);
  for (int y : {0, 239, 479}) {
    EXPECT_EQ(d.At(0, y), 0xFFFF);
    EXPECT_EQ(d.At(79, y), 0xFFFF);
    EXPECT_EQ(d.At(80, y), 255);  // keyed magenta
    EXPECT_EQ(d.At(399, y), 255);
    EXPECT_NE(d.At(401, y), 255);  // green
    EXPECT_EQ(d.At(401, y) >> 10, 0);
    // The mask keeps red and the top two bits of green, so small JPEG differences between the two
    // columns don't matter.
    EXPECT_EQ(d.At(719, y) & 0xFF00, d.At(401, y) & 0xFF00);
    EXPECT_EQ(d.At(720, y), 0xFFFF);
    EXPECT_EQ(d.At(799, y), 0xFFFF);
  }
  // A picture smaller than the request is centred unscaled.
  const tDecoded small = Decode(fixtures::MakeJpeg(100, 50, Solid({0, 0, 255})), true, 200, 100);
  ASSERT_TRUE(small.Ok);
  // The margins are (200 - 100) / 2 = 50 and (100 - 50) / 2 = 25, so the picture covers columns 50
  // to 149 and rows 25 to 74. Blue 255 becomes 31 in five bits.
  EXPECT_EQ(small.At(49, 50), 0xFFFF);
  EXPECT_EQ(small.At(50, 24), 0xFFFF);
  EXPECT_EQ(small.At(50, 25), 31);
  EXPECT_EQ(small.At(149, 74), 31);
  EXPECT_EQ(small.At(150, 74), 0xFFFF);
  // Without the scale flag the request is ignored.
  const tDecoded plain = Decode(fixtures::MakeJpeg(100, 50, Solid({0, 0, 255})), false, 200, 100);
  EXPECT_EQ(plain.Width, 100);
  EXPECT_EQ(plain.Height, 50);
}

TEST(JpegImageTest, ColourKeyAndGreyLevels) {
  struct tCase {
    tRgb Colour;
    bool Key;
    bool Keyed;
  };
  // The key has a tolerance: red 250 with green 10 and blue 240 still counts as magenta, red 230
  // does not. Quality 100 keeps the encoder from moving the colours across that border.
  for (const tCase c : {tCase{{250, 10, 240}, true, true}, tCase{{230, 10, 240}, true, false},
                        tCase{{250, 10, 240}, false, false}, tCase{{255, 0, 255}, true, true}}) {
    const tDecoded d = Decode(fixtures::MakeJpeg(16, 16, Solid(c.Colour), 100), false, 0, 0, c.Key);
    ASSERT_TRUE(d.Ok);
    EXPECT_EQ(d.At(8, 8) == 255, c.Keyed) << int(c.Colour.R);
  }
  const tDecoded grey = Decode(fixtures::MakeJpeg(8, 8, Solid({255, 255, 255}), 100, true));
  ASSERT_TRUE(grey.Ok);
  // White is 31 in each of the three five-bit fields, 0x7FFF; the top bit stays clear, unlike the
  // 0xFFFF of the bands.
  EXPECT_EQ(grey.At(3, 3), 0x7FFF);
  const tDecoded rgb = Decode(fixtures::MakeJpeg(8, 8, Solid({0, 0, 255}), 100), false, 0, 0, false, 24);
  ASSERT_TRUE(rgb.Ok);
  // At 24 bits the buffer holds three bytes per pixel behind a 16-bit reference, so it is read as
  // bytes; blue is the third.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(rgb.Pixels.Get());
  EXPECT_LT(bytes[0], 8);
  EXPECT_GT(bytes[2], 247);
}

TEST(JpegImageTest, DamagedDataFailsWithAnEmptyPicture) {
  const fixtures::tBytes good = fixtures::MakeJpeg(64, 64, Noise, 90, false, true);
  fixtures::tBytes flipped = good;
  // Changes 40 bytes, 7 apart, from the middle on, so the headers at the start stay whole and the
  // damage reaches the coded data.
  for (size_t i = 0; i < 40; ++i) flipped[flipped.size() / 2 + i * 7] ^= 0x5A;
  const std::vector<fixtures::tBytes> cases = {
      fixtures::tBytes(good.begin(), good.begin() + long(good.size() / 2)),
      fixtures::tBytes(good.begin(), good.begin() + 20),
      fixtures::tBytes(100, 0xFF),
      {},
  };
  for (const fixtures::tBytes& bytes : cases) {
    // The request of 10 x 10 is deliberate: a failure has to overwrite the sizes passed in with 0.
    const tDecoded d = Decode(bytes, true, 10, 10);
    EXPECT_FALSE(d.Ok) << bytes.size();
    EXPECT_FALSE(d.Pixels);
    // The OR is 0 exactly when all four sizes are 0.
    EXPECT_EQ(d.Width | d.Height | d.SourceWidth | d.SourceHeight, 0);
  }
  Decode(flipped);  // corrupt entropy data: any result, but no fault
}

TEST(JpegImageTest, FileReaderWholeAndStreamed) {
  const std::string folder = fixtures::MakeTempFolder(false);
  struct tCase {
    int Width, Height;
    bool Truncate;
    bool Ok;
  };
  // 1600 x 1200 of noise is larger than the whole-file limit, so it streams.
  for (const tCase c : {tCase{40, 30, false, true}, tCase{1600, 1200, false, true},
                        tCase{1600, 1200, true, false}, tCase{40, 30, true, false}}) {
    fixtures::tBytes bytes = fixtures::MakeJpeg(c.Width, c.Height, Noise, 100);
    // Makes sure the large case really exceeds the limit; otherwise it would pass without testing
    // the streamed path.
    if (c.Width == 1600) {
      ASSERT_GT(int64_t(bytes.size()), kJpegWholeFileLimit);
    }
    // Keeps the first two thirds: the header is still readable, but the picture data ends early
    // and the load must fail as a whole.
    if (c.Truncate) bytes.resize(bytes.size() * 2 / 3);
    const std::string path = folder + "/f.jpg";
    fixtures::WriteBytes(path, bytes);
    const int32_t handle = PosixOpen(path.c_str(), O_RDONLY);
    ASSERT_GE(handle, 0);
    tRef<uint16_t> pixels;
    int32_t width = 0, height = 0, sourceWidth = 0, sourceHeight = 0;
    EXPECT_EQ(
        LoadJpegFromFile(handle, 16, pixels, width, height, sourceWidth, sourceHeight, false, 0, 255, false),
        c.Ok);
    PosixClose(handle);
    EXPECT_EQ(bool(pixels), c.Ok);
    // On failure the sizes must be 0, even though the header had already named them.
    EXPECT_EQ(width, c.Ok ? c.Width : 0);
    EXPECT_EQ(sourceHeight, c.Ok ? c.Height : 0);
  }
}

TEST(JpegImageTest, EncodersWriteDecodablePictures) {
  const int w = 800, h = 480;
  // Each call creates a new buffer of 555 pixels, red in the highest field: {8, 8, 8} packs to
  // 0x0421.
  auto screen = [&] {
    tRef<uint16_t> pixels;
    pixels.Create(w * h);
    for (int i = 0; i < w * h; ++i) {
      const tRgb c = Noise(i % w, i / w);
      pixels[i] = uint16_t((c.R >> 3) << 10 | (c.G >> 3) << 5 | c.B >> 3);
    }
    return pixels;
  };
  // Noise at quality 100 needs far more than the first block: it grows.
  tRef<uint8_t> out;
  int32_t length = 0;
  tRef<uint16_t> pixels = screen();
  ASSERT_TRUE(EncodeJpegToMemory(pixels, w, h, 100, out, length));
  // A length above the block size proves that the output went past the first block.
  EXPECT_GT(length, kJpegEncodeBlockSize);
  tDecoded d = Decode(fixtures::tBytes(out.Get(), out.Get() + length));
  ASSERT_TRUE(d.Ok);
  EXPECT_EQ(d.Width, w);
  // A small picture afterwards uses the grown block.
  tRef<uint16_t> small;
  small.Create(16 * 16);
  ASSERT_TRUE(EncodeJpegToMemory(small, 16, 16, 50, out, length));
  EXPECT_LT(length, 2000);
  EXPECT_TRUE(Decode(fixtures::tBytes(out.Get(), out.Get() + length)).Ok);
  // An empty reference is refused, and the length of the previous encode must not survive the
  // failure.
  EXPECT_FALSE(EncodeJpegToMemory(tRef<uint16_t>(), 16, 16, 50, out, length));
  EXPECT_EQ(length, 0);

  const std::string path = fixtures::MakeTempFolder(false) + "/screen.jpg";
  const int32_t handle = PosixOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(handle, 0);
  ASSERT_TRUE(WriteJpegFile(screen(), w, h, 75, handle));
  PosixClose(handle);
  d = Decode(fixtures::ReadBytes(path));
  ASSERT_TRUE(d.Ok);
  EXPECT_EQ(d.Height, h);
  // A write that fails is reported.
  EXPECT_FALSE(WriteJpegFile(screen(), w, h, 75, 9999));
}

TEST(JpegImageTest, AScaledDecodeTakesTheLibrarysOwnSmallerSizes) {
  // A camera-sized picture asked for at half its size is decoded at half
  // size by the library itself: the whole request is picture, no band.
  auto quadrants = [](int x, int y) {
    const bool right = x >= 2000, lower = y >= 1500;
    return tRgb{uint8_t(right ? 230 : 20), uint8_t(lower ? 230 : 20), 128};
  };
  // Both sides are halved, so the aspect ratio fits and no band is needed. The key is off so that
  // no quadrant can be replaced.
  const tDecoded camera = Decode(fixtures::MakeJpeg(4000, 3000, quadrants, 90), true, 2000, 1500, false);
  ASSERT_TRUE(camera.Ok);
  ASSERT_EQ(camera.Width, 2000);
  ASSERT_EQ(camera.Height, 1500);
  for (const auto& [x, y] :
       {std::pair{2, 2}, std::pair{1997, 2}, std::pair{2, 1497}, std::pair{1997, 1497}}) {
    const uint16_t pixel = camera.At(x, y);
    EXPECT_NE(pixel, 0xFFFF) << x << "," << y;
    // The levels 20 and 230 become 2 and 28 in five bits, so 15 separates them even after lossy
    // coding.
    EXPECT_EQ((pixel >> 10 & 31) > 15, x > 1000) << x << "," << y;
    EXPECT_EQ((pixel >> 5 & 31) > 15, y > 750) << x << "," << y;
  }
  // Columns of one pixel, black and white: picking every other source
  // column would give one of them, the library's half-size decode averages
  // each pair to grey.
  auto stripes = [](int x, int) { return x % 2 == 0 ? tRgb{0, 0, 0} : tRgb{255, 255, 255}; };
  const tDecoded half = Decode(fixtures::MakeJpeg(800, 600, stripes, 95, true), true, 400, 300, false);
  ASSERT_TRUE(half.Ok);
  ASSERT_EQ(half.Width, 400);
  for (const int x : {10, 200, 390}) {
    // Black and white average to about 127, which is 15 of 31. The limits leave room for rounding
    // but exclude 0 and 31, the results of picking single columns.
    const int grey = half.At(x, 150) & 31;
    EXPECT_GT(grey, 8) << x;
    EXPECT_LT(grey, 24) << x;
  }
}
