// The skin's images decoded on two threads while the window is made.

#include "shell/SkinImages.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/PngImage.h"
#include "platform/Thread.h"
#include "shell/SkinResources.h"
#include "shell/SkinWindow.h"

namespace {

// Byte for byte the images decoded one by one, in the order asked for; an
// id without an image comes back undecoded in its place. A half whose
// thread the host refuses is decoded by the caller.
TEST(SkinImageDecodingTest, ImagesDecodedTogetherMatchEachDecodedAlone) {
  std::vector<int> ids = tSkinWindow::SkinImageIds();
  ASSERT_GE(ids.size(), 3u);
  ids.insert(ids.begin() + 1, 999999);
  for (const bool refused : {false, true}) {
    FailThreadStartsForTest(refused);
    tSkinImageDecoding decoding;
    decoding.Start(ids);
    const std::vector<tDecodedImage>& images = decoding.Finish();
    FailThreadStartsForTest(false);
    ASSERT_EQ(images.size(), ids.size()) << "refused " << refused;
    for (size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(images[i].Id, ids[i]);
      const shell::tEmbeddedImage* embedded = shell::FindEmbeddedImage(ids[i]);
      if (!embedded) {
        EXPECT_FALSE(images[i].Decoded) << ids[i];
        EXPECT_TRUE(images[i].Rgba.empty()) << ids[i];
        continue;
      }
      std::vector<uint8_t> alone;
      int width = 0, height = 0;
      ASSERT_TRUE(platform::DecodePngRgba(embedded->Png, embedded->Size, alone, width, height)) << ids[i];
      EXPECT_TRUE(images[i].Decoded) << ids[i];
      EXPECT_EQ(images[i].Width, width) << ids[i];
      EXPECT_EQ(images[i].Height, height) << ids[i];
      EXPECT_TRUE(images[i].Rgba == alone) << ids[i] << ", refused " << refused;
    }
  }
}

}  // namespace
