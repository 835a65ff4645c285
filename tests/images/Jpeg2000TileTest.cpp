/*
 * Builds J2K codestreams in memory, decodes them into 16-bit tile buffers and compares the result
 * with the pattern they were encoded from. The encoding is lossless, so pixels are compared
 * exactly after packing to 565. Decodes share one decoder instance with a lock and a work buffer,
 * so the cases also check that a failed decode leaves nothing behind and that several threads can
 * decode at once.
 */
#include "images/Jpeg2000Tile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ImageFixtures.h"
#include "kernel/StartupFlags.h"

namespace {

using fixtures::tRgb;

// The casts wrap modulo 256: at (255, 255) red is 1020, stored as 252.
tRgb Pattern(int x, int y) { return {uint8_t(x * 3 + y), uint8_t(y * 5), uint8_t(x ^ y)}; }

// Green keeps six bits, red and blue five: {8, 4, 8} gives 0x0821.
uint16_t Rgb565(tRgb c) { return uint16_t((c.R & 0xF8) << 8 | (c.G >> 2) << 5 | c.B >> 3); }

}  // namespace

TEST(Jpeg2000TileTest, TileFillsItsRowsAndTheRestStaysBlack) {
  const fixtures::tBytes tile = fixtures::MakeJ2k(256, 256, Pattern);
  ASSERT_FALSE(tile.empty());
  // The non-zero fill shows that black outside the picture is written by the decoder and not left
  // over.
  std::vector<uint16_t> out(kJp2TilePixels, 0xAAAA);
  ASSERT_TRUE(Jp2DecodeTile(tile.data(), int32_t(tile.size()), 256, out.data()));
  for (int y = 0; y < 256; y += 17)
    for (int x = 0; x < 256; x += 13)
      ASSERT_EQ(out[size_t(y * 256 + x)], Rgb565(Pattern(x, y))) << x << "," << y;
  for (size_t i = 65536; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;

  // Stride 512: rows land 512 pixels apart.
  ASSERT_TRUE(Jp2DecodeTile(tile.data(), int32_t(tile.size()), 512, out.data()));
  // Index 10 * 512 + 300 held picture at stride 256 (row 21, column 44). Reading 0 there now
  // proves the buffer was cleared again.
  EXPECT_EQ(out[size_t(10 * 512 + 20)], Rgb565(Pattern(20, 10)));
  EXPECT_EQ(out[size_t(10 * 512 + 300)], 0);
}

TEST(Jpeg2000TileTest, OutputStaysInsideTheTileBuffer) {
  // A 600 x 600 tile is larger than the 512 x 512 buffer; the vector is
  // exactly one tile, so any write past it shows under the address sanitizer.
  const fixtures::tBytes tile = fixtures::MakeJ2k(600, 600, Pattern);
  for (int32_t stride : {512, 256, 700}) {
    std::vector<uint16_t> out(kJp2TilePixels);
    EXPECT_TRUE(Jp2DecodeTile(tile.data(), int32_t(tile.size()), stride, out.data())) << stride;
    // A row shows at most 600 columns. At stride 700 the index below is 700 + 599, the last
    // picture pixel of row 1; at stride 256 it is 256 + 255.
    const int32_t columns = std::min(stride, 600);
    EXPECT_EQ(out[size_t(stride + columns - 1)], Rgb565(Pattern(columns - 1, 1))) << stride;
  }
}

TEST(Jpeg2000TileTest, FailedTilesAreBlackAndTheNextDecodeStartsAfresh) {
  const fixtures::tBytes tile = fixtures::MakeJ2k(64, 64, Pattern);
  std::vector<uint16_t> out(kJp2TilePixels, 0x5555);
  const fixtures::tBytes cases[] = {
      fixtures::tBytes(tile.begin(), tile.begin() + long(tile.size() / 2)),
      fixtures::tBytes(300, 0xFF),
      fixtures::tBytes(),
  };
  // A good decode follows each bad input, so leftovers of the failure would show up in it.
  for (const fixtures::tBytes& bad : cases) {
    EXPECT_FALSE(Jp2DecodeTile(bad.data(), int32_t(bad.size()), 512, out.data())) << bad.size();
    for (size_t i = 0; i < out.size(); i += 997) ASSERT_EQ(out[i], 0);
    EXPECT_EQ(Jp2DecoderInstance()->WorkUsed, 0u);
    ASSERT_TRUE(Jp2DecodeTile(tile.data(), int32_t(tile.size()), 64, out.data()));
    EXPECT_EQ(out[size_t(63 * 64 + 63)], Rgb565(Pattern(63, 63)));
  }
  EXPECT_FALSE(Jp2DecodeTile(tile.data(), int32_t(tile.size()), 0, out.data()));
}

TEST(Jpeg2000TileTest, AllocatorBumpsThroughTheWorkBuffer) {
  Jp2TileDecoder* decoder = Jp2DecoderInstance();
  ASSERT_NE(decoder, nullptr);
  // The test allocates from the shared decoder directly, so it holds the lock and sets WorkUsed
  // back to 0 before leaving it.
  decoder->Lock.Enter();
  uint8_t* a = static_cast<uint8_t*>(Jp2Allocate(5, decoder));
  uint8_t* b = static_cast<uint8_t*>(Jp2Allocate(100, decoder));
  EXPECT_EQ(a, decoder->WorkStart);
  // A block of 5 bytes takes 16, so the next one starts 16 bytes on.
  EXPECT_EQ(b - a, 16);
  EXPECT_EQ(Jp2Allocate(kJp2WorkBufferSize, decoder), nullptr);
  EXPECT_EQ(Jp2Allocate(1, decoder), nullptr);  // used up until the decode ends
  decoder->WorkUsed = 0;
  decoder->Lock.Leave();
  uint8_t buffer[8];
  const uint8_t input[5] = {1, 2, 3, 4, 5};
  struct {
    const uint8_t* Data;
    int32_t Size;
  } context{input, 5};
  // From offset 3 of 5 bytes two remain, 4 and 5, so a request for 8 is cut to 2. At offset 5
  // nothing is left.
  EXPECT_EQ(Jp2Read(buffer, 3, 8, &context), 2);
  EXPECT_EQ(buffer[1], 5);
  EXPECT_EQ(Jp2Read(buffer, 5, 8, &context), 0);
}

TEST(Jpeg2000TileTest, TasksDecodingAtOnceAreServedInTurn) {
  ThreadsStarted = 1;
  const fixtures::tBytes tile = fixtures::MakeJ2k(128, 128, Pattern);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&] {
      // Each thread has its own output; what they contend for is the decoder.
      std::vector<uint16_t> out(kJp2TilePixels);
      for (int round = 0; round < 5; ++round) {
        if (!Jp2DecodeTile(tile.data(), int32_t(tile.size()), 128, out.data())) ++wrong;
        if (out[size_t(127 * 128 + 5)] != Rgb565(Pattern(5, 127))) ++wrong;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}
