/*
 * Checks the BMP reader and writer against each other and against files built byte by byte. Load
 * runs the bytes through LoadBmpFromMemory and returns the result, the record and the four sizes
 * together, so that a test can look at single pixels or at what a refused file leaves behind.
 * Expected colours come from Rgb555, applied to the same table the file was built from.
 */
#include "images/BmpImage.h"

#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "images/SkinImage.h"

namespace {

using fixtures::tRgb;

// Drops the low three bits of each channel and packs red, green and blue into 15 bits: {255, 0, 0}
// becomes 31 << 10, which is 0x7C00.
uint16_t Rgb555(tRgb c) { return uint16_t((c.R >> 3) << 10 | (c.G >> 3) << 5 | c.B >> 3); }

// The sizes start at -1, so a zero found after a refused load was written by the loader. At needs
// a successful load, since a refused one has no Image.
struct tLoaded {
  bool Ok = false;
  tSkinImage Record;
  int32_t RequestedWidth = -1, RequestedHeight = -1, Width = -1, Height = -1;
  uint16_t At(int x, int y) const { return Record.Image->Pixels16()[y * Width + x]; }
};

tLoaded Load(const fixtures::tBytes& bytes) {
  tLoaded l;
  l.Ok = LoadBmpFromMemory(l.Record, bytes.data(), bytes.size(), l.RequestedWidth, l.RequestedHeight, l.Width,
                           l.Height);
  return l;
}

// Red steps by 8, so neighbouring entries still differ after the low three bits are lost. It wraps
// after 32 entries, where 32 * 8 is 0 again.
std::vector<tRgb> Ramp(int n) {
  std::vector<tRgb> table;
  for (int i = 0; i < n; ++i) table.push_back({uint8_t(i * 8), uint8_t(255 - i), uint8_t(i * 3)});
  return table;
}

}  // namespace

TEST(BmpImageTest, WriterAndReaderAgreeWithRowPadding) {
  // Width 5: 15 bytes of pixels, one byte of padding a row.
  const int w = 5, h = 3;
  std::vector<uint16_t> pixels;
  // The mask keeps the top bit clear, as a 15-bit colour cannot bring it back from the file. It
  // matters from i = 12 on, where the product passes 32767.
  for (int i = 0; i < w * h; ++i) pixels.push_back(uint16_t((i * 2731) & 0x7FFF));
  const std::string folder = fixtures::MakeTempFolder(false);
  const std::string path = folder + "/round.bmp";
  ASSERT_TRUE(WriteBmpFile(path.c_str(), pixels.data(), w, h, 16, 0, nullptr));
  const fixtures::tBytes file = fixtures::ReadBytes(path);
  // A header of 54 bytes and three rows of 16 make 102. The 16 passed to the writer describes the
  // pixels in memory; the file stores three bytes per pixel.
  EXPECT_EQ(file.size(), 54u + 16u * 3u);
  const tLoaded l = Load(file);
  ASSERT_TRUE(l.Ok);
  EXPECT_EQ(l.Width, w);
  EXPECT_EQ(l.RequestedHeight, h);
  for (int i = 0; i < w * h; ++i) EXPECT_EQ(l.At(i % w, i / w), pixels[size_t(i)]) << i;
  EXPECT_FALSE(WriteBmpFile(path.c_str(), pixels.data(), w, h, 24, 0, nullptr));  // 24 bits writes nothing
}

TEST(BmpImageTest, PaletteDepthsReadTheirTables) {
  struct tCase {
    int Bits, ColoursUsed, Width;
  };
  // The widths leave the last byte or the row's padding partly used: 9 pixels of 4 bits fill four
  // and a half bytes of an 8-byte row, 13 pixels of 1 bit fill 13 bits of a 4-byte row.
  for (const tCase c : {tCase{8, 0, 7}, tCase{8, 20, 3}, tCase{4, 0, 9}, tCase{1, 2, 13}}) {
    // A colour count of 0 in the header stands for the full table, so 8 bits mean 256 entries.
    const int entries = c.ColoursUsed ? c.ColoursUsed : 1 << c.Bits;
    const std::vector<tRgb> table = Ramp(entries);
    auto index = [&](int x, int y) { return (x * 7 + y * 3) % entries; };
    const tLoaded l = Load(fixtures::MakeBmp(c.Width, 4, c.Bits, table, c.ColoursUsed, index, {}));
    ASSERT_TRUE(l.Ok) << c.Bits;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < c.Width; ++x) EXPECT_EQ(l.At(x, y), Rgb555(table[size_t(index(x, y))])) << c.Bits;
  }
  // The palette writer packs indices the reader reads back.
  const uint32_t palette[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  const uint8_t indices[6] = {0, 1, 2, 3, 2, 1};
  const std::string path = fixtures::MakeTempFolder(false) + "/p.bmp";
  ASSERT_TRUE(WriteBmpFile(path.c_str(), indices, 3, 2, 4, 4, palette));
  const tLoaded l = Load(fixtures::ReadBytes(path));
  ASSERT_TRUE(l.Ok);
  // Pixel (1, 0) has index 1, red, and (0, 1) is the fourth index, 3, blue. This fixes both the
  // row order and the channel order of the palette.
  EXPECT_EQ(l.At(1, 0), 0x7C00);
  EXPECT_EQ(l.At(0, 1), 0x001F);
}

TEST(BmpImageTest, IndicesBeyondAShortTableReadAsBlack) {
  // The last pixel has index 180 in a table of two. Neither entry of Ramp(2) is black, so a 0
  // cannot have come from the table.
  auto index = [](int x, int) { return x * 60; };
  const tLoaded l = Load(fixtures::MakeBmp(4, 1, 8, Ramp(2), 2, index, {}));
  ASSERT_TRUE(l.Ok);
  EXPECT_EQ(l.At(3, 0), 0);
}

TEST(BmpImageTest, DamagedFilesGiveNoPictureAndZeroSizes) {
  auto pixel = [](int x, int y) { return tRgb{uint8_t(x), uint8_t(y), 7}; };
  const fixtures::tBytes good = fixtures::MakeBmp(6, 5, 24, {}, 0, {}, pixel);
  ASSERT_TRUE(Load(good).Ok);
  // Overwrites a little-endian field in a copy, so each case differs from the good file in one
  // place.
  auto patched = [&](size_t at, uint32_t value, int bytes) {
    fixtures::tBytes b = good;
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(value >> (8 * i));
    return b;
  };
  const std::vector<std::pair<const char*, fixtures::tBytes>> cases = {
      {"not BM", patched(0, 'X', 1)},
      {"truncated pixels", fixtures::tBytes(good.begin(), good.end() - 1)},
      {"truncated header", fixtures::tBytes(good.begin(), good.begin() + 30)},
      {"offset past the end", patched(10, 100000, 4)},
      {"offset inside the header", patched(10, 20, 4)},
      {"width x height beyond the file", patched(18, 60000, 4)},
      {"huge height", patched(22, 0x7FFFFFFF, 4)},
      {"negative height", patched(22, uint32_t(-5), 4)},
      {"zero width", patched(18, 0, 4)},
      {"compression", patched(30, 1, 4)},
      {"16 bits", patched(28, 16, 2)},
      {"32 bits", patched(28, 32, 2)},
      {"empty", {}},
  };
  for (const auto& [name, bytes] : cases) {
    const tLoaded l = Load(bytes);
    EXPECT_FALSE(l.Ok) << name;
    EXPECT_FALSE(l.Record.Image) << name;
    // The OR is zero only if all four sizes are zero.
    EXPECT_EQ(l.Width | l.Height | l.RequestedWidth | l.RequestedHeight, 0) << name;
  }
  // An 8-bit file claiming more colours than it can hold.
  fixtures::tBytes table = fixtures::MakeBmp(2, 2, 8, Ramp(4), 4, [](int, int) { return 1; }, {});
  table[46] = 0x01, table[47] = 0x01;  // 257 colours
  EXPECT_FALSE(Load(table).Ok);
}
