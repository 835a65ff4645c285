// Image set 0: the table against the built-in images, the store after
// RegisterWindowImages, the card-access symbol and a picture of the images
// that must be recognisable.

#include <gtest/gtest.h>

#include <set>

#include "graphics/BuiltInImages.h"
#include "graphics/CanvasFixture.h"
#include "graphics/CardAccessImage.h"
#include "graphics/GoldenImage.h"
#include "graphics/ImageStore.h"
#include "graphics/PackageGraphics.h"
#include "storage/flash/PackageFlash.h"
#include "windows/WindowFactory.h"
#include "windows/WindowImageTable.h"

namespace {

// Checks the table alone, without a store. insert().second is false for a value already in the
// set, so a number or a source image used twice fails at its row.
TEST(WindowImageTableTest, EveryNumberSitsOnAnImageOfItsSize) {
  std::set<int32_t> numbers, sources;
  for (const tWindowImageRow& row : kWindowImages) {
    EXPECT_TRUE(numbers.insert(row.Number).second) << row.Number;
    EXPECT_TRUE(sources.insert(row.Source).second) << row.Number;
    // Source is one index over two tables: from kWindowIconSource upwards it counts into
    // kWindowIconTable, starting at 0 there, and below that it indexes kBuiltInImageTable
    // directly.
    const bool icon = row.Source >= kWindowIconSource;
    const tBuiltInImageInfo& info =
        icon ? kWindowIconTable[row.Source - kWindowIconSource] : kBuiltInImageTable[row.Source];
    EXPECT_EQ(info.Width, row.Width) << row.Number;
    EXPECT_EQ(info.Height, row.Height) << row.Number;
    EXPECT_EQ(info.Bits, row.Store == eImageStore::kPlain16 ? 16 : 8) << row.Number;
    // The sonar's fish are not the windows'.
    EXPECT_LT(row.Source, icon ? kWindowIconSource + kWindowIconCount : kFirstFishImage) << row.Number;
    const auto [low, high] = row.Store == eImageStore::kIndexed  ? std::pair{0, 485}
                             : row.Store == eImageStore::kPlain8 ? std::pair{48, 486}
                                                                 : std::pair{488, 628};
    // The ranges of the indexed and the plain 8-bit images overlap; the 16-bit images have 488 to
    // 628 to themselves.
    EXPECT_GE(row.Number, low);
    EXPECT_LE(row.Number, high);
  }
  EXPECT_EQ(numbers.size(), 285u);
  // The first of each kind, in the order they are stored.
  EXPECT_EQ(kWindowImages[0].Number, 29);
  // The table is sorted by kind: 28 rows, then 156, then the remaining 101 from row 184 on, 285 in
  // all. A row added to one kind shifts these positions.
  EXPECT_EQ(kWindowImages[28].Number, 71);
  EXPECT_EQ(kWindowImages[28 + 156].Number, 488);
  // An alias must point at a number the table itself fills.
  for (int16_t target : kWindowImageAliases) EXPECT_TRUE(numbers.count(target)) << target;
}

class WindowImagesTest : public ::testing::Test {
protected:
  void SetUp() override { tWindowFactory::Global().RegisterWindowImages(); }
  // Drops the result code and starts from -1 by -1, a size no case expects.
  static tShortPair Size(int32_t image) {
    tShortPair size{-1, -1};
    tInterfaceGraphics().GetImageSize(0, image, size);
    return size;
  }
};

TEST_F(WindowImagesTest, TheStoreHoldsEachImageAtTheSizeItsUseDrawsIt) {
  // {image, width, height}
  const int16_t cases[][3] = {
      {28, 21, 21},    {29, 21, 21}, {34, 13, 13},    {35, 13, 13},    {14, 9, 5},      {15, 9, 5},
      {16, 5, 9},      {17, 5, 9},   {18, 5, 9},      {48, 16, 16},    {49, 16, 16},    {484, 9, 5},
      {485, 9, 5},     {75, 24, 32}, {71, 43, 43},    {74, 43, 43},    {569, 114, 114}, {572, 57, 57},
      {529, 114, 114}, {589, 9, 17}, {592, 800, 151}, {591, 700, 452}, {432, 31, 31},   {447, 31, 31},
  };
  for (const auto& c : cases) EXPECT_EQ(Size(c[0]), (tShortPair{c[1], c[2]})) << c[0];
  // Aliases resolve to their targets; past the 89 there is nothing.
  EXPECT_EQ(Size(10000), Size(416));
  // The 89 aliases run from 10000 to 10088, so 10089 below is the first number past them.
  // GetImageSize answers 0 for an image it finds and 1 for one it does not.
  EXPECT_EQ(Size(10088), Size(431));
  tShortPair none;
  EXPECT_EQ(tInterfaceGraphics().GetImageSize(0, 10089, none), 1);
  EXPECT_EQ(tInterfaceGraphics().GetImageSize(0, 2, none), 0);
  EXPECT_EQ(tInterfaceGraphics().GetImageSize(0, 24, none), 1);  // a number no image fills
}

TEST_F(WindowImagesTest, TheCardAccessSymbolShowsOnceTheImagesAreIn) {
  tRef<tCanvas> canvas = tRef<tCanvas>::New(PackSize(800, 480), 0, kCanvasOwnPixels, 0);
  tPackageGraphics screen{canvas};
  canvas->FillRect(0, 0, 799, 479, 0x1234);
  // A global pointer to a local object: it must be back at null before this test returns.
  ScreenGraphics = &screen;
  tInterfaceFlash().ClearCardImageShown();
  ShowCardAccessImage();
  ScreenGraphics = nullptr;
  int32_t drawn = 0;
  // The box is 24 by 32 pixels, x 775 to 798 and y 447 to 478. More than half of its 768 pixels
  // must have changed, which leaves room for see-through parts, and the pixel just left of it must
  // not.
  for (int32_t y = 447; y < 479; ++y)
    for (int32_t x = 775; x < 799; ++x) drawn += canvas->ReadPixel(x, y) != 0x1234;
  EXPECT_GT(drawn, 24 * 32 / 2);
  EXPECT_EQ(canvas->ReadPixel(774, 460), 0x1234);
}

TEST_F(WindowImagesTest, TheControlAndMessageImagesLookAsTheyShould) {
  tTestCanvas canvas(400, 240);
  canvas->FillRect(0, 0, 399, 239, 0x6318);
  tPackageGraphics g{tRef<tCanvas>(&*canvas)};
  g.SelectImageSet(0);
  int32_t x = 4;
  for (int32_t image : {28, 29, 34, 35, 14, 15, 16, 17, 18, 19, 484, 485, 48, 49, 57, 58, 181, 162}) {
    const tRect drawn = g.DrawImage(x, 4, image);
    // Each image starts 4 past the right edge of the last, so a changed width moves the rest of
    // the row and shows in the picture.
    x = drawn.x2 + 4;
  }
  x = 4;
  for (int32_t image : {71, 72, 73, 74, 75, 382, 383, 388, 394, 10000, 10019, 10043})
    x = g.DrawImage(x, 40, image).x2 + 4;
  // The step of 24 is less than the 31 pixels images 432 and 447 measure, so neighbours overlap
  // and the drawing order matters to the stored picture.
  for (int32_t i = 0; i < 16; ++i) g.DrawImage(4 + i * 24, 90, 432 + i);
  x = 4;
  for (int32_t image : {569, 570, 571, 572, 573, 560}) x = g.DrawImage(x, 125, image).x2 + 4;
  golden::ExpectMatchesGolden(canvas, "window_images");
}

}  // namespace
