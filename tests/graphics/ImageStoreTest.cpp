/*
 * Checks the image store: sets are reserved, filled with 8-bit images that are kept as 16-bit
 * pixels, looked up by image number or alias, recoloured with the theme and cleared. Numbers from
 * 10000 up name aliases, smaller ones the images themselves. The sets are reached by number
 * through free functions and outlast a case, so the cases that reserve sets use different ones: 5
 * and 6, then 7, then 8. The built-in images are checked against their table and as the source of
 * the fish set.
 */
#include "graphics/ImageStore.h"

#include <gtest/gtest.h>

#include "graphics/BuiltInImages.h"
#include "graphics/GraphicsState.h"

namespace {

// Gives a bitmap of one value throughout. The size is set first, as that provides the pixels the
// loop fills. SetImage8 takes the value as a palette entry, SetImage8Indexed as a colour index
// that goes through the theme.
tBitmap8 Indexed(int16_t width, int16_t height, uint8_t value) {
  tBitmap8 bitmap;
  bitmap.SetSize(PackSize(width, height));
  for (int32_t i = 0; i < width * height; ++i) bitmap.GetPixels()[i] = value;
  return bitmap;
}

}  // namespace

TEST(ImageStoreTest, ResultCodesOfTheStoreServices) {
  EXPECT_EQ(ReserveImageSet(100, 1, 0), 1);
  EXPECT_EQ(ReserveImageSet(5, 10, 3), 0);
  // Asks for less of both kinds; the 10 images and 3 aliases stay.
  EXPECT_EQ(ReserveImageSet(5, 5, 0), 0);  // never shrinks
  EXPECT_EQ(GetImageSet(5)->EntryCount(), 10);
  EXPECT_EQ(GetImageSet(5)->AliasCount(), 3);

  const tBitmap8 image = Indexed(4, 3, 12);
  EXPECT_EQ(SetImage8(100, 0, image, 0), 2);
  // With 10 images the valid numbers are 0 to 9, so 10 and -1 both fail.
  EXPECT_EQ(SetImage8(5, 10, image, 0), 1);
  EXPECT_EQ(SetImage8(5, -1, image, 0), 1);
  EXPECT_EQ(SetImage8(5, 2, image, PackSize(1, 2)), 0);
  EXPECT_EQ(SetImage8(5, 3, tBitmap8(), 0), 0);  // empty: stored as nothing
  EXPECT_FALSE(GetImageSet(5)->EntryAt(3).Pixels.HasPixels());

  // Three aliases have the numbers 10000 to 10002, so 9999 and 10003 lie just outside on either
  // side.
  EXPECT_EQ(SetImageAlias(5, 2, 9999), 1);
  EXPECT_EQ(SetImageAlias(5, 2, 10003), 1);
  EXPECT_EQ(SetImageAlias(5, -1, 10000), 2);
  EXPECT_EQ(SetImageAlias(100, 2, 10000), 3);
  EXPECT_EQ(SetImageAlias(5, 2, 10001), 0);

  int16_t width = -1, height = -1;
  EXPECT_EQ(GetImageSize(5, 2, width, height), 0);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 3);
  EXPECT_EQ(GetImageSize(5, 10001, width, height), 0);  // through the alias
  EXPECT_EQ(width, 4);
  EXPECT_EQ(GetImageSize(5, 10000, width, height), 1);  // alias without a target
  // A failed lookup does not leave the old 4 in place but sets the width to 0.
  EXPECT_EQ(width, 0);
  EXPECT_EQ(GetImageSize(100, 0, width, height), 2);
  // Past the 89 aliases: result 1 even in a set with more.
  ReserveImageSet(6, 1, 100);
  SetImage8(6, 0, image, 0);
  // 10089 - 10000 = 89 is the first index past 0 to 88; the set itself has room for 100 aliases,
  // so its size is not what makes the lookup fail.
  SetImageAlias(6, 0, 10089);
  EXPECT_EQ(GetImageSize(6, 10089, width, height), 1);

  const tImageEntry entry = GetImageSet(5)->EntryAt(2);
  EXPECT_EQ(entry.HotSpotX, 1);
  EXPECT_EQ(entry.HotSpotY, 2);
  EXPECT_EQ(entry.Transparent, 254);
  EXPECT_EQ(entry.Pixels.Pixels16()[0], 0x7C00);  // entry 12: red

  ClearImageSet(5);
  EXPECT_EQ(GetImageSet(5)->EntryCount(), 0);
  EXPECT_EQ(GetImageSet(5)->AliasCount(), 0);
}

TEST(ImageStoreTest, AliasLoopsEndAndResolveFindsTargets) {
  // Image 0 and alias 10001 are never filled, which gives the failing lookups below their empty
  // slot and their missing target.
  ReserveImageSet(7, 2, 2);
  SetImage8(7, 1, Indexed(2, 2, 1), 0);
  SetImageAlias(7, 1, 10000);
  tImageEntry entry;
  EXPECT_TRUE(GetImageSet(7)->Resolve(10000, entry));
  EXPECT_FALSE(GetImageSet(7)->Resolve(0, entry));  // empty slot
  EXPECT_FALSE(GetImageSet(7)->Resolve(20000, entry));
  EXPECT_FALSE(GetImageSet(7)->Resolve(10001, entry));  // target "no image"
}

TEST(ImageStoreTest, ThemeChangesRecolourIndexedImagesOnly) {
  ReserveImageSet(8, 2, 0);
  // Colour index 7: entry 15 (white) by day, 19 (orange) at night.
  EXPECT_EQ(SetImage8Indexed(8, 0, Indexed(2, 2, 7), 0), 0);
  EXPECT_EQ(SetImage8(8, 1, Indexed(2, 2, 15), 0), 0);
  EXPECT_EQ(GetImageSet(8)->EntryAt(0).Pixels.Pixels16()[3], 0x7FFF);
  tDisplaySettings night;
  night.ColourScheme = 2;
  GraphicsState.ApplyDisplaySettings(night, 0);
  // The image was not stored again: applying the settings recoloured it. Pixel 3 is the last of
  // the 2 x 2.
  EXPECT_EQ(GetImageSet(8)->EntryAt(0).Pixels.Pixels16()[3], GraphicsState.Banks[0][19]);
  EXPECT_EQ(GetImageSet(8)->EntryAt(1).Pixels.Pixels16()[3], 0x7FFF);
  // An empty indexed bitmap is stored too.
  EXPECT_EQ(SetImage8Indexed(8, 1, tBitmap8(), 0), 0);
  EXPECT_FALSE(GetImageSet(8)->EntryAt(1).Pixels.HasPixels());
  tBitmap8 none;
  // A size with no area gets no pixels, even though the height is 10.
  none.SetSize(PackSize(0, 10));
  EXPECT_FALSE(none.GetPixels());
}

TEST(ImageStoreTest, BuiltInImagesHaveTheirSizes) {
  int32_t eight = 0, sixteen = 0, swatches = 0, largest = 0;
  for (int32_t n = 0; n < kBuiltInImageCount; ++n) {
    const tBuiltInImageInfo& info = kBuiltInImageTable[n];
    if (info.Bits == 8) {
      ++eight;
      const tBitmap8& bitmap = BuiltInBitmap8(n);
      ASSERT_EQ(bitmap.GetWidth(), info.Width);
      const uint8_t* p = bitmap.GetPixels().Get();
      bool solid = true;
      // Starts at 1 because each pixel is compared with the first; one different pixel clears the
      // flag for good.
      for (int32_t i = 1; i < info.Width * info.Height; ++i) solid &= p[i] == p[0];
      swatches += info.Width == 31 && info.Height == 31 && solid;
    } else {
      ++sixteen;
      EXPECT_EQ(BuiltInBitmap16(n).GetHeight(), info.Height);
      largest = std::max(largest, info.Width * info.Height);
    }
  }
  EXPECT_EQ(eight, 214);
  EXPECT_EQ(sixteen, 101);
  EXPECT_EQ(swatches, 15);
  EXPECT_EQ(largest, 700 * 452);
  EXPECT_EQ(BuiltInBitmap16(0).GetPixels(), nullptr);  // number 0 is 8-bit

  // Must run before the set is read, since it puts the six images there.
  StoreFishImages();
  const int32_t sizes[6][2] = {{11, 7}, {15, 9}, {21, 13}, {29, 17}, {35, 21}, {43, 25}};
  for (int32_t i = 0; i < 6; ++i) {
    const tImageEntry fish = GetImageSet(kFishImageSet)->EntryAt(i);
    EXPECT_EQ(fish.Pixels.GetWidth(), sizes[i][0]);
    EXPECT_EQ(fish.Pixels.GetHeight(), sizes[i][1]);
    // Integer division finds the middle pixel, as the sides are odd: 11 / 2 = 5 leaves five
    // columns on each side.
    EXPECT_EQ(fish.HotSpotX, sizes[i][0] / 2);
    EXPECT_EQ(fish.HotSpotY, sizes[i][1] / 2);
  }
}
