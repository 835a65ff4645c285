/*
 * Checks how tPixelBuffer sizes, shares and releases its pixel array, and that FillPixels16 stays
 * within its range. Sizes go in packed into one value and are read back as signed 16-bit sides.
 * Several buffers can hold one array, so the tests read the handle count to see who still owns it.
 */
#include "graphics/PixelBuffer.h"

#include <gtest/gtest.h>

#include <vector>

// Storage is counted in 16-bit words even for byte pixels: 3 x 3 is nine bytes, which takes five
// words. End lies after the rounded-up words, so it can be one byte past the last pixel.
TEST(PixelBufferTest, EightBitBufferHoldsTwoPixelsAWordRoundedUp) {
  struct tCase {
    int32_t width, height, words;
  };
  for (const tCase& c : {tCase{3, 3, 5}, tCase{2, 2, 2}, tCase{1, 1, 1}, tCase{7, 1, 4}}) {
    tPixelBuffer buffer;
    buffer.SetSize(PackSize(c.width, c.height), 0, 1);
    ASSERT_TRUE(buffer.HasPixels());
    EXPECT_EQ(buffer.WordCount(), c.words) << c.width << "x" << c.height;
    const auto* start = reinterpret_cast<const char*>(buffer.Pixels16());
    EXPECT_EQ(static_cast<const char*>(buffer.End()) - start, c.words * 2);
    EXPECT_EQ(buffer.GetPixelBase(), reinterpret_cast<uintptr_t>(start));
  }
}

TEST(PixelBufferTest, SixteenBitBufferTakesPackedSizeAndPitches) {
  tPixelBuffer buffer(PackSize(40, 30), 7);
  int16_t width = 0, height = 0;
  buffer.GetSize(width, height);
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 30);
  EXPECT_EQ(buffer.GetPitch(), 40);
  EXPECT_EQ(buffer.GetRowPitch(), 40);
  EXPECT_EQ(buffer.GetFlag(), 7);
  EXPECT_FALSE(buffer.IsEightBit());
  // Row 2, column 3 of a 40-wide buffer: 2 * 40 + 3 = 83.
  EXPECT_EQ(buffer.IndexOf(3, 2), 83);
  EXPECT_EQ(buffer.PixelAt(83), buffer.Pixels16() + 83);
  // For 16-bit pixels the base is the address divided by two, a count of pixels and not bytes; the
  // 8-bit buffer above returns the plain address.
  EXPECT_EQ(buffer.GetPixelBase(), reinterpret_cast<uintptr_t>(buffer.Pixels16()) / 2);
  EXPECT_EQ(static_cast<const uint16_t*>(buffer.End()), buffer.Pixels16() + 1200);
}

TEST(PixelBufferTest, ZeroOrNegativeSideReleasesTheArray) {
  tPixelBuffer buffer(PackSize(10, 10), 0);
  // Copying the array handle adds a second owner, so the array outlives its release by the buffer
  // and the count can still be read.
  tPixelArray kept = buffer.GetArray();
  EXPECT_EQ(HandleCountOf(kept.Get()), 2);
  // The sides are stored even when they give no pixels, so the height still reads 100.
  buffer.SetSize(PackSize(0, 100), 0, 0);
  EXPECT_FALSE(buffer.HasPixels());
  EXPECT_EQ(buffer.GetWidth(), 0);
  EXPECT_EQ(buffer.GetHeight(), 100);
  EXPECT_EQ(HandleCountOf(kept.Get()), 1);
  // A width above 32767 reads back negative and is no usable size either.
  buffer.SetSize(PackSize(0xFFFF, 10), 0, 0);
  EXPECT_FALSE(buffer.HasPixels());
}

TEST(PixelBufferTest, AssignSharesTheArrayAndTheSameArrayChangesNoCount) {
  tPixelBuffer owner(PackSize(4, 4), 0);
  // Binding a reference adds no owner, so the count starts at 1 here, not 2 as in the test above.
  const tPixelArray& array = owner.GetArray();
  EXPECT_EQ(HandleCountOf(array.Get()), 1);
  {
    tPixelBuffer sharer(PackSize(2, 8), array, 3);
    EXPECT_EQ(HandleCountOf(array.Get()), 2);
    EXPECT_EQ(sharer.Pixels16(), owner.Pixels16());
    EXPECT_EQ(sharer.GetWidth(), 2);
    // Assigning the array the buffer already holds changes the shape and pitch but must not count
    // the handle twice, or the array would never be freed.
    sharer.Assign(PackSize(8, 2), array, 3);
    EXPECT_EQ(HandleCountOf(array.Get()), 2);
    EXPECT_EQ(sharer.GetPitch(), 8);
  }
  EXPECT_EQ(HandleCountOf(array.Get()), 1);
}

// Assign takes over an array from a 16-bit buffer, yet how the pixels are read stays a property of
// the receiving buffer.
TEST(PixelBufferTest, AssignKeepsTheEightBitMode) {
  tPixelBuffer eight;
  eight.SetSize(PackSize(4, 4), 0, 1);
  tPixelBuffer other(PackSize(4, 4), 0);
  eight.Assign(PackSize(4, 4), other.GetArray(), 0);
  EXPECT_TRUE(eight.IsEightBit());
}

TEST(PixelBufferTest, AllocatePixelsGivesAtLeastOneWord) {
  tPixelBuffer buffer;
  buffer.AllocatePixels(0);
  EXPECT_TRUE(buffer.HasPixels());
}

TEST(PixelBufferTest, FillPixels16WritesExactlyNPixelsAtAnyAlignment) {
  for (int32_t offset : {0, 1, 2, 3}) {
    for (int32_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 33}) {
      // The longest case ends at 3 + 33 = 36, so untouched pixels remain after the filled range to
      // reveal an overrun, as the offsets do before it.
      std::vector<uint16_t> row(64, 0xAAAA);
      FillPixels16(row.data() + offset, 0x1234, n);
      for (int32_t i = 0; i < 64; ++i) {
        const bool inside = i >= offset && i < offset + n;
        EXPECT_EQ(row[size_t(i)], inside ? 0x1234 : 0xAAAA)
            << "offset " << offset << " n " << n << " i " << i;
      }
    }
  }
  std::vector<uint16_t> row(4, 0xAAAA);
  // A negative count must write nothing and not turn into a huge unsigned length.
  FillPixels16(row.data(), 0x1234, -5);
  EXPECT_EQ(row[0], 0xAAAA);
}
