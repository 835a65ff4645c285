#pragma once
// Golden pictures: a drawn canvas compared pixel for pixel with a checked-in
// PNG under tests/graphics/golden. To regenerate one after a deliberate
// change of the drawing (never to make a failing test pass), run the test
// with FW_UPDATE_GOLDEN=1 and look at the picture before keeping it.
//
// Pictures of text depend on the Debian font files and FreeType as well:
// they are kept with a <name>.fonts file recording what they were drawn
// with, and a mismatch under other fonts says so and how to refresh them.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CanvasFixture.h"
#include "TreePaths.h"

namespace golden {

// pixel(x, y) answers the canvas word at (x, y).
template <class tPixel>
std::vector<uint8_t> ToRgb(int32_t width, int32_t height, const tPixel& pixel) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(width) * height * 3);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint16_t c = pixel(x, y);
      for (int32_t shift : {10, 5, 0}) {
        const uint8_t five = (c >> shift) & 31;
        rgb.push_back(uint8_t(five << 3 | five >> 2));
      }
    }
  return rgb;
}

inline std::vector<uint8_t> ToRgb(const tTestCanvas& canvas, int32_t width, int32_t height) {
  return ToRgb(width, height, [&](int32_t x, int32_t y) { return canvas.At(x, y); });
}

// A canvas of the graphics' own, such as one made by id.
inline std::vector<uint8_t> ToRgb(const tCanvas& canvas) {
  return ToRgb(canvas.GetWidth(), canvas.GetHeight(),
               [&](int32_t x, int32_t y) { return canvas.ReadPixel(x, y); });
}

inline bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int32_t width,
                     int32_t height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = uint32_t(width);
  image.height = uint32_t(height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

inline bool ReadPng(const std::string& path, std::vector<uint8_t>& rgb, int32_t& width, int32_t& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  width = int32_t(image.width);
  height = int32_t(image.height);
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Compares RGB pixels (row by row) with golden/<name>.png (or writes it
// when asked). fonts: what the drawing depends on besides our code (the
// font fingerprint for text), kept in golden/<name>.fonts; empty for none.
inline void ExpectRgbMatchesGolden(const std::vector<uint8_t>& drawn, int32_t width, int32_t height,
                                   const std::string& name, const std::string& fonts = std::string()) {
  const std::string base = FwSourceDir() + "/tests/graphics/golden/" + name;
  const std::string path = base + ".png";
  const char* update = std::getenv("FW_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(WritePng(path, drawn, width, height)) << path;
    if (!fonts.empty()) std::ofstream(base + ".fonts") << fonts;
    GTEST_SKIP() << "wrote " << path;
  }
  std::vector<uint8_t> expected;
  int32_t goldenWidth = 0, goldenHeight = 0;
  ASSERT_TRUE(ReadPng(path, expected, goldenWidth, goldenHeight)) << "missing " << path;
  ASSERT_EQ(goldenWidth, width);
  ASSERT_EQ(goldenHeight, height);
  int32_t differing = 0, firstX = -1, firstY = -1;
  for (size_t i = 0; i < drawn.size(); i += 3)
    if (drawn[i] != expected[i] || drawn[i + 1] != expected[i + 1] || drawn[i + 2] != expected[i + 2]) {
      if (differing++ == 0) firstX = int32_t(i / 3) % width, firstY = int32_t(i / 3) / width;
    }
  if (differing) {
    const std::string actual = FwBinaryDir() + "/" + name + ".actual.png";
    WritePng(actual, drawn, width, height);
    const std::string recorded = fonts.empty() ? std::string() : ReadText(base + ".fonts");
    if (recorded != fonts)
      ADD_FAILURE() << differing << " pixels differ, and the fonts are not those this picture was drawn "
                    << "with (a font package or FreeType update).\nDrawn with:\n"
                    << recorded << "Now:\n"
                    << fonts << "Look at " << actual
                    << "; if only the glyphs changed, refresh the text pictures with\n"
                    << "  FW_UPDATE_GOLDEN=1 ctest -R TextGoldenTest   (in build-test)\n"
                    << "and commit the new .png and .fonts files of tests/graphics/golden.";
    else
      ADD_FAILURE() << differing << " pixels differ, the first at (" << firstX << ", " << firstY
                    << "); drawn: " << actual;
  }
}

// Compares the canvas with golden/<name>.png (or writes it when asked).
inline void ExpectMatchesGolden(const tTestCanvas& canvas, const std::string& name,
                                const std::string& fonts = std::string()) {
  ExpectRgbMatchesGolden(ToRgb(canvas, canvas.Width(), canvas.Height()), canvas.Width(), canvas.Height(),
                         name, fonts);
}

}  // namespace golden
