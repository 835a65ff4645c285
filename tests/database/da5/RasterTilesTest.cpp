/*
 * Checks how raster tiles become 16-bit words, from whole records down to single decoding steps.
 * Most fixture tests encode known pixels or samples, put the records in a memory file, read them
 * back through GetRasterTile and compare the words with values worked out separately. The plain
 * TEST cases call the conversion, code tree and grid functions directly. Decoded tiles live in a
 * cache that outlasts a library object and comes with a decode counter, so the fixture clears it
 * before each test; a test that claims the decoder slot has to release it again.
 */
#include <gtest/gtest.h>
#include <squish.h>

#include <cmath>
#include <vector>

#include "database/da5/RasterDecoder.h"
#include "database/da5/RasterTiles.h"
#include "database/da5/TileTestSupport.h"
#include "graphics/GoldenImage.h"
#include "images/ImageFixtures.h"
#include "kernel/Arena.h"

namespace {

tDA5Bytes Tile(uint32_t type, int width, int height, const std::vector<uint8_t>& pixels,
               const std::vector<uint8_t>& mask = {}) {
  return WriteRasterTile({type, int16_t(width), int16_t(height), pixels, mask});
}

// Reads and decodes record n of the file as a tile of the library.
tRasterAttributes Decode(tDA5Library& library, tTileFile& file, size_t n = 0) {
  const tRef<tFeatureDefinition> definition = TileDefinition();
  tRasterAttributes out;
  int32_t a = 0, b = 0;
  // Both outputs start at 0, so the -1 checks below prove that the call wrote them. The flag true
  // asks for the pixels as well as the header.
  library.GetRasterTile(file.At(n), out, definition.Get(), true, a, b);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  return out;
}

std::vector<uint8_t> SolidQuadrants(int width, int height) {
  const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
  std::vector<uint8_t> rgba;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The lower half adds 2 and the right half adds 1: in a 16 x 16 picture, x = 15, y = 0 gives
      // index 1, green, and x = 0, y = 15 gives index 2, blue.
      const uint8_t* c = colours[(y >= height / 2) * 2 + (x >= width / 2)];
      rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
    }
  return rgba;
}

// For the sizes used here no channel wraps: at x = 95, y = 63 the colour is 190, 189, 158. Each
// channel therefore changes smoothly over the whole picture.
fixtures::tRgb Gradient(int x, int y) { return {uint8_t(x * 2), uint8_t(y * 3), uint8_t((x + y) % 256)}; }

class RasterTilesTest : public ::testing::Test {
protected:
  // Several tests expect exact decode counts from the start, so the clear has to reset the counter
  // as well as drop the tiles.
  void SetUp() override { ClearRasterTileCache(); }
  tDA5Library library_;
};

TEST(RasterConversion, TheFloatTableKeepsItsEdgeCases) {
  // All rows but the last set a single channel, so a wrong shift or rounding shows up in that
  // channel alone. Green goes from six bits to five. The last word, 0x00FF, has green 7 and blue
  // 31, which become green 3 and blue 31.
  struct tCase {
    uint16_t Rgb565;
    uint16_t Expected;
  } cases[] = {
      {31 << 11, 0x8000 | 31 << 10},  // red 31 stays 31
      {16 << 11, 0x8000 | 15 << 10},  // 16 becomes 15
      {1 << 11, 0x8000},              // 1 becomes 0
      {31, 0x8000 | 31},              // blue 31
      {16, 0x8000 | 15},
      {1, 0x8000},
      {63 << 5, 0x8000 | 31 << 5},  // green 63 becomes 31
      {2 << 5, 0x8000},             // green 2 becomes 0
      {0x0020, 0x8000},             // black
      {0x00FF, 0x0060 | 31},        // the one word without bit 15
  };
  for (const tCase& c : cases) EXPECT_EQ(Rgb565ToRaster555(c.Rgb565), c.Expected) << std::hex << c.Rgb565;
}

TEST_F(RasterTilesTest, Dxt1TilesDecodeToOpaqueRgb555) {
  // The quadrants meet at 8, on a border of the 4 x 4 blocks, so each block holds one colour and
  // no blending can disturb the checked corners.
  tTileFile file({Tile(kTileDxt1, 16, 16, EncodeDxt1(SolidQuadrants(16, 16), 16, 16))});
  const tRasterAttributes tile = Decode(library_, file);
  const std::vector<uint16_t> words = DecodedWords(tile);
  ASSERT_EQ(words.size(), 256u);
  EXPECT_EQ(words[0], 0xFC00) << "red";
  EXPECT_EQ(words[15], 0x83E0) << "green";
  EXPECT_EQ(words[16 * 15], 0x801F) << "blue";
  EXPECT_EQ(words[255], 0x8000) << "black is stored as 0x0020 and keeps bit 15";
  EXPECT_TRUE(tile.Compressed.Bytes.IsEmpty()) << "the buffer now holds pixels";
}

TEST_F(RasterTilesTest, TilesThatCannotDecodeAreRefusedWithoutPixels) {
  // Height 6 still takes two rows of blocks, so the data is 4 blocks of 8 bytes, 32 in all, and 31
  // bytes are too few.
  const std::vector<uint8_t> dxt = EncodeDxt1(SolidQuadrants(8, 6), 8, 6);  // 2 x 2 blocks
  // The first two bytes of a bit-packed grid are its field width and its shift, and their sum may
  // reach 16 at most: 12 + 5 and 8 + 9 make 17 and are refused, 16 + 0 passes. A shift of 16 is
  // refused even with no bits. Missing sample data is no reason to refuse: 4 x 4 cells of 16 bits
  // need 20 samples, or 40 bytes, yet two bytes decode.
  struct tCase {
    const char* What;
    uint32_t Type;
    int Width, Height;
    std::vector<uint8_t> Bytes;
    bool Decodes;
  } cases[] = {
      {"dxt1 with every block", kTileDxt1, 8, 6, dxt, true},
      {"dxt1 one byte short", kTileDxt1, 8, 6, std::vector<uint8_t>(dxt.begin(), dxt.end() - 1), false},
      {"no compressed bytes", kTileBitPackedGrid, 4, 4, {}, false},
      {"512 x 512", kTileBitPackedGrid, 512, 512, {0, 0}, true},
      {"513 x 1", kTileBitPackedGrid, 513, 1, {0, 0}, false},
      {"negative sides", kTileBitPackedGrid, -4, -4, {0, 0}, false},
      {"zero width", kTileBitPackedGrid, 0, 4, {0, 0}, false},
      {"unknown type", 7, 4, 4, {1, 2, 3}, false},
      {"damaged JPEG 2000", kTileJpeg2000, 4, 4, {0xFF, 0x4F, 0xFF, 0x51, 0, 1}, false},
      {"type 15 bits above 16", kTileBitPackedGrid, 4, 4, {17, 0, 1, 2}, false},
      {"type 15 shift leaves 16", kTileBitPackedGrid, 4, 4, {12, 5, 1, 2}, false},
      {"type 15 bytes shifted past 16", kTileBitPackedGrid, 4, 4, {8, 9, 1, 2}, false},
      {"type 15 no bits, shift 16", kTileBitPackedGrid, 4, 4, {0, 16, 1, 2}, false},
      {"type 15 sixteen bits", kTileBitPackedGrid, 4, 4, {16, 0, 1, 2}, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Crafted directly: the record reader would not even keep some of them.
    tRasterAttributes tile;
    tile.Compression = c.Type;
    tile.Width = int16_t(c.Width);
    tile.Height = int16_t(c.Height);
    // Without bytes the buffer stays unallocated, which is the state the case with no compressed
    // bytes is about.
    if (!c.Bytes.empty()) {
      ASSERT_TRUE(tile.Compressed.Bytes.Create(int32_t(c.Bytes.size())));
      std::copy(c.Bytes.begin(), c.Bytes.end(), tile.Compressed.Bytes.Get());
      tile.Compressed.Size = tile.Compressed.Capacity = int32_t(c.Bytes.size());
    }
    const eTileDecode result = DecodeRasterTile(tile);
    EXPECT_EQ(result == eTileDecode::kDecoded, c.Decodes);
    EXPECT_EQ(!tile.Decoded.IsEmpty(), c.Decodes);
    // A refusal has to be reported as kRefused itself; any other value that is not kDecoded would
    // fail here.
    if (!c.Decodes) {
      EXPECT_EQ(result, eTileDecode::kRefused);
    }
  }
}

TEST_F(RasterTilesTest, Jpeg2000TilesDecodeLosslesslyToRgb565) {
  tTileFile file({Tile(kTileJpeg2000, 96, 64, fixtures::MakeJ2k(96, 64, Gradient))});
  const std::vector<uint16_t> words = DecodedWords(Decode(library_, file));
  ASSERT_EQ(words.size(), 96u * 64u);
  // Mismatches are counted, so a broken decode gives one failure and not up to 6144.
  int wrong = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) {
      const fixtures::tRgb c = Gradient(x, y);
      // The low bits are cut off, not rounded. At x = 95, y = 63 the colour 190, 189, 158 gives
      // 0xB800 | 0x05E0 | 0x13 = 0xBDF3.
      wrong += words[size_t(y * 96 + x)] != uint16_t((c.R & 0xF8) << 8 | (c.G & 0xFC) << 3 | c.B >> 3);
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(RasterTilesTest, BitPackedGridsDecodeEveryWidthAndShift) {
  // Bits and shift add up to the limit of 16 in {14, 2} and {1, 15}. With {1, 15} the samples
  // alternate between 0x8000 and 0, and slopes compare them as signed numbers: 0x8000 is -32768, a
  // fall after 0, so its cell becomes 0xC000.
  struct tCase {
    int Bits, Shift;
  } cases[] = {{8, 0}, {8, 3}, {12, 0}, {4, 2}, {14, 2}, {1, 15}, {0, 4}};
  const int width = 9, height = 5;
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Bits) + " bits, shift " + std::to_string(c.Shift));
    std::vector<uint16_t> samples;
    // A row stores width + 1 samples, because the first one serves only as left neighbour of the
    // first cell. Fields are cut to their width: with 8 bits, i = 7 gives 264, kept as 8, and a
    // shift of 3 makes the sample 64.
    for (int i = 0; i < (width + 1) * height; ++i) {
      const uint32_t field = c.Bits == 0 ? 0 : uint32_t(i * 37 + 5) & ((1u << c.Bits) - 1);
      samples.push_back(uint16_t(field << c.Shift));
    }
    tTileFile file({Tile(kTileBitPackedGrid, width, height, EncodeBitPackedGrid(samples, c.Bits, c.Shift))});
    // Each pass puts its record at the same offset of a new file and reads it through the same
    // library_, so a tile cached by the pass before could be returned instead.
    ClearRasterTileCache();
    EXPECT_EQ(DecodedWords(Decode(library_, file)), ExpectedCells(samples, width, height));
  }
}

TEST_F(RasterTilesTest, SlopesAndMaskRunsMarkTheCells) {
  // One row of five samples: rise, level, fall, rise.
  const std::vector<uint16_t> samples = {10, 12, 12, 7, 20};
  // Bit 15 marks a rise and bit 14 a fall against the sample to the left. The leading 10 gets no
  // cell: 12 rises from it, the second 12 is level, 7 falls and 20 rises.
  tTileFile file({Tile(kTileBitPackedGrid, 4, 1, EncodeBitPackedGrid(samples, 8, 0)),
                  Tile(kTileBitPackedGrid, 4, 2, EncodeBitPackedGrid({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 8, 0),
                       // skip 1, set 2, skip 3, set 2, then 7 more than the tile has
                       EncodeMaskRuns({{1, 2}, {3, 2}, {0, 7}}))});
  EXPECT_EQ(DecodedWords(Decode(library_, file, 0)),
            (std::vector<uint16_t>{12 | 0x8000, 12, 7 | 0x4000, 20 | 0x8000}));
  // Runs count cells across row ends. Cell 0 is skipped, 1 and 2 are set, 3 to 5 are skipped over
  // the border between the rows, and 6 and 7 are set; the last run starts past cell 7 and marks
  // nothing. The level samples add no slope bits.
  const tRasterAttributes masked = Decode(library_, file, 1);
  EXPECT_EQ(DecodedWords(masked), (std::vector<uint16_t>{1, 0xC001, 0xC001, 1, 1, 1, 0xC001, 0xC001}));
  EXPECT_TRUE(masked.MaskRuns.Bytes.IsEmpty()) << "released after decoding";
}

TEST_F(RasterTilesTest, CompressedGridsRoundTripThroughOurCodeTree) {
  const int width = 128, height = 96;
  // Unit 4 leaves the two low bits of each sample zero, and the heights stay far below 0x4000, so
  // they cannot run into the slope bits.
  const std::vector<uint16_t> samples = Relief(width, height, 4);
  tTileFile file({Tile(kTileCompressedGrid, width, height, EncodeCompressedGrid(samples, width, height, 2))});
  EXPECT_EQ(DecodedWords(Decode(library_, file)), ExpectedCells(samples, width, height));
}

TEST(RasterCodeTree, TheJoinedPairFollowsTheScanNotTheTwoLightest) {
  tRasterDecoder decoder;
  std::vector<int32_t> weights(256, 1000);
  // r passes from leaf 1 to leaf 2; leaf 1 is not compared with s again,
  // so leaf 0 (5) joins leaf 2 although leaf 1 (3) is lighter.
  weights[0] = 5, weights[1] = 3, weights[2] = 1;
  ASSERT_TRUE(decoder.BuildCodeTree(weights.data()));
  // Leaves take nodes 0 to 255, one for each byte value, so the first join lands in node 256. Its
  // weight is 5 + 1 = 6; joining the two lightest would give 4.
  const tCodeTreeNode& first = decoder.Tree[256];
  EXPECT_EQ(first.FirstChild, 0);
  EXPECT_EQ(first.SecondChild, 2);
  EXPECT_EQ(first.Weight, 6);
  EXPECT_EQ(decoder.Tree[0].Parent, 256);
  EXPECT_EQ(decoder.Tree[decoder.Root].Parent, -1);
}

TEST(GridSteps, EveryStepStopsAtItsOutput) {
  uint8_t out[64] = {};
  // Run-length form claiming 1000 bytes, then runs of 255 more copies each.
  std::vector<uint8_t> runs = {0xE8, 0x03, 0, 0, 1, 2, 3, 4, 'A'};
  // The twenty runs ask for 5100 more bytes, so the limit of 50 has to stop the output, not the
  // end of the input. The limit is also below the 64 bytes that out really has.
  for (int i = 0; i < 20; ++i) runs.insert(runs.end(), {0x80, 255});
  EXPECT_EQ(grid::ExpandRuns(runs.data(), int32_t(runs.size()), out, 50), 50);
  EXPECT_EQ(out[49], 'A');
  EXPECT_EQ(grid::ExpandRuns(runs.data(), 7, out, 50), 0) << "shorter than its header";
  // A marker as the last byte has no count.
  const uint8_t trailing[] = {6, 0, 0, 0, 1, 2, 3, 4, 'B', 0x80};
  // The first four bytes claim 6, but the lone marker adds nothing and the result is the 5 bytes
  // actually written.
  EXPECT_EQ(grid::ExpandRuns(trailing, sizeof trailing, out, 64), 5);

  tRasterDecoder decoder;
  std::vector<int32_t> weights(256);
  for (int b = 0; b < 256; ++b) weights[size_t(b)] = GridCodeWeight(b);
  ASSERT_TRUE(decoder.BuildCodeTree(weights.data()));
  // These 32000 zero bits hold far more than 64 codes, since a code in a tree of 256 leaves has at
  // most 255 bits. The output limit is what ends the loop.
  const std::vector<uint8_t> noise(4000, 0x00);
  EXPECT_EQ(grid::DecodeHuffman(decoder, noise.data(), int32_t(noise.size()), out, 64), 64);

  // Steps past the input read as 0; samples stay inside their grid.
  uint16_t samples[3 * 2 + 1];
  // The grid has six samples; this seventh word is a guard that changes if the decoder writes past
  // them.
  samples[6] = 0xBEEF;
  const uint8_t steps[] = {0, 0x10, 0, 0, 0, 9, 2};
  grid::DecodeDeltas(steps, sizeof steps, 3, 2, samples);
  EXPECT_EQ(samples[0], 0x10 + 512);
  EXPECT_EQ(samples[1], 0x10 + 512 + 2);
  EXPECT_EQ(samples[2], 0x10 + 512 + 2);
  EXPECT_EQ(samples[6], 0xBEEF);

  uint16_t cells[4] = {};
  // The first four bytes give a length of 200 while the array has 8, so reading has to end with
  // the array and marking with the four cells.
  const uint8_t mask[] = {200, 0, 0, 0, 0, 1, 0x81, 100};  // length past the bytes
  grid::ApplyMaskRuns(mask, sizeof mask, cells, 4);
  EXPECT_EQ(cells[0], 0xC000);
  EXPECT_EQ(cells[1], 0);
  EXPECT_EQ(cells[3], 0xC000);
}

TEST_F(RasterTilesTest, TheFortyFirstDecodedTileReplacesTheFirst) {
  std::vector<tDA5Bytes> records;
  // A 2 x 2 grid has six samples but gets a single data byte, which is enough for it to decode and
  // be counted.
  for (int i = 0; i < 41; ++i) records.push_back(Tile(kTileBitPackedGrid, 2, 2, {8, 0, uint8_t(i)}));
  tTileFile file(records);
  for (size_t i = 0; i < 41; ++i) Decode(library_, file, i);
  EXPECT_EQ(RasterTileDecodeCount(), 41);
  Decode(library_, file, 40);
  EXPECT_EQ(RasterTileDecodeCount(), 41) << "the latest is cached";
  // Record 1 is asked for before record 0, because decoding 0 again takes a slot and could push
  // record 1 out.
  Decode(library_, file, 1);
  EXPECT_EQ(RasterTileDecodeCount(), 41) << "the second is cached";
  Decode(library_, file, 0);
  EXPECT_EQ(RasterTileDecodeCount(), 42) << "the first was replaced";
}

TEST_F(RasterTilesTest, ATileDeclaringHugeSidesTakesNoBufferAndNoCacheSlot) {
  // Forty tiles that decode fill the cache; then 16 bytes declaring
  // 4000 x 4000, and a side one past the decoder's.
  std::vector<tDA5Bytes> records;
  for (int i = 0; i < kRasterTileCacheSize; ++i)
    records.push_back(Tile(kTileBitPackedGrid, 2, 2, {8, 0, uint8_t(i)}));
  // Width 8 and shift 8 are valid together, so the sides are what gets this tile refused. A buffer
  // for its cells would take 32 million bytes, far over the 1 MiB allowed below.
  records.push_back(
      Tile(kTileBitPackedGrid, 4000, 4000, std::vector<uint8_t>(16, 8), EncodeMaskRuns({{0, 4}})));
  records.push_back(Tile(kTileDxt1, 513, 4, std::vector<uint8_t>(16, 8)));
  tTileFile file(records);
  for (size_t i = 0; i < kRasterTileCacheSize; ++i) Decode(library_, file, i);
  ASSERT_EQ(RasterTileDecodeCount(), kRasterTileCacheSize);
  // Taken once the cache is full, so that only the two refused tiles can raise the peak from here
  // on.
  const size_t peak = GetArenaPeak();
  for (size_t n : {size_t{kRasterTileCacheSize}, size_t{kRasterTileCacheSize + 1}}) {
    SCOPED_TRACE(n);
    const tRasterAttributes refused = Decode(library_, file, n);
    EXPECT_TRUE(refused.Decoded.IsEmpty());
    EXPECT_TRUE(refused.Compressed.Bytes.IsEmpty());
    EXPECT_EQ(refused.Compressed.Capacity, 0);
    EXPECT_TRUE(refused.MaskRuns.Bytes.IsEmpty());
  }
  EXPECT_LT(GetArenaPeak(), peak + (1 << 20)) << "no buffer was sized from the sides";
  // Record 0 is the oldest entry and would be the first to go, so a hit on it shows that neither
  // refused tile took a slot.
  Decode(library_, file, 0);
  EXPECT_EQ(RasterTileDecodeCount(), kRasterTileCacheSize) << "the first tile kept its slot";
}

TEST_F(RasterTilesTest, ADecodeGivenUpOnABusySlotIsNotCached) {
  tTileFile file({Tile(kTileBitPackedGrid, 2, 2, {8, 0, 7})});
  // Holding the slot here makes the library's own claim fail. The test stops if the claim is not
  // granted, since it would otherwise release a slot it does not own.
  ASSERT_TRUE(TryClaimRasterDecoder());
  EXPECT_TRUE(Decode(library_, file).Decoded.IsEmpty());
  EXPECT_EQ(RasterTileDecodeCount(), 0);
  ReleaseRasterDecoder();
  EXPECT_FALSE(Decode(library_, file).Decoded.IsEmpty()) << "decoded once the slot is free";
  EXPECT_EQ(RasterTileDecodeCount(), 1);
}

TEST_F(RasterTilesTest, ARenumberedLibraryNeverGetsAnotherLoadsTile) {
  // Both records start at the same offset and both libraries use number 3, so LoadSerial is all
  // that tells the two tiles apart. The third decode below is a cache hit and leaves the count at
  // 2.
  tTileFile first({Tile(kTileBitPackedGrid, 1, 1, {8, 0, 1, 11})});
  tTileFile second({Tile(kTileBitPackedGrid, 1, 1, {8, 0, 1, 22})});
  tDA5Library earlier, later;
  earlier.LibraryNumber = later.LibraryNumber = 3;
  earlier.LoadSerial = 1;
  later.LoadSerial = 2;  // a rescan gave the next load number 3 again
  EXPECT_EQ(DecodedWords(Decode(earlier, first)), (std::vector<uint16_t>{11 | 0x8000}));
  EXPECT_EQ(DecodedWords(Decode(later, second)), (std::vector<uint16_t>{22 | 0x8000}));
  EXPECT_EQ(DecodedWords(Decode(earlier, first)), (std::vector<uint16_t>{11 | 0x8000}));
  EXPECT_EQ(RasterTileDecodeCount(), 2);
}

TEST_F(RasterTilesTest, WithoutDecodeOnlyTheHeaderIsRead) {
  tTileFile file({Tile(kTileDxt1, 8, 4, EncodeDxt1(SolidQuadrants(8, 4), 8, 4))});
  const tRef<tFeatureDefinition> definition = TileDefinition();
  tRasterAttributes out;
  int32_t a = 0, b = 0;
  library_.GetRasterTile(file.At(0), out, definition.Get(), false, a, b);
  EXPECT_EQ(out.Compression, uint32_t{kTileDxt1});
  EXPECT_EQ(out.Width, 8);
  EXPECT_EQ(out.Height, 4);
  EXPECT_EQ(out.Compressed.Size, 0);
  EXPECT_TRUE(out.Decoded.IsEmpty());
  EXPECT_EQ(out.Scale, 2000) << "from the definition";
  EXPECT_EQ(RasterTileDecodeCount(), 0);
}

TEST_F(RasterTilesTest, EveryTileTypeMatchesItsGoldenPicture) {
  const int side = 64;
  std::vector<uint8_t> rgba;
  // No channel wraps at this size: red and green reach 252, and blue falls no lower than 255 - 126
  // - 63 = 66.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      rgba.insert(rgba.end(), {uint8_t(x * 4), uint8_t(y * 4), uint8_t(255 - x * 2 - y), 255});
  const std::vector<uint16_t> relief = Relief(side, side, 4);
  tTileFile file({Tile(kTileJpeg2000, side, side, fixtures::MakeJ2k(side, side, Gradient)),
                  Tile(kTileDxt1, side, side, EncodeDxt1(rgba, side, side)),
                  Tile(kTileBitPackedGrid, side, side, EncodeBitPackedGrid(Relief(side, side, 1), 12, 0),
                       EncodeMaskRuns({{100, 60}, {1000, 127}})),
                  Tile(kTileCompressedGrid, side, side, EncodeCompressedGrid(relief, side, side, 2))});
  golden::ExpectRgbMatchesGolden(ColourWordsToRgb(DecodedWords(Decode(library_, file, 0)), true), side, side,
                                 "da5_tile_jpeg2000");
  golden::ExpectRgbMatchesGolden(ColourWordsToRgb(DecodedWords(Decode(library_, file, 1)), false), side, side,
                                 "da5_tile_dxt1");
  // Heights of a 64 x 64 relief stay within 500 to 1000, so no grey is clamped. The mask covers
  // cells 100 to 159 and 1160 to 1286, which are painted magenta.
  golden::ExpectRgbMatchesGolden(GridToRgb(DecodedWords(Decode(library_, file, 2)), 500, 1000), side, side,
                                 "da5_tile_grid15");
  golden::ExpectRgbMatchesGolden(GridToRgb(DecodedWords(Decode(library_, file, 3)), 500, 1000), side, side,
                                 "da5_tile_grid240");
}

}  // namespace
