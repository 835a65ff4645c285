#pragma once
// The images compiled into the program, our stand-in for the executable's
// bitmap resources: the skin, the key button looks and the glyph strip of the
// status-line font. They are drawn at build time by tools/SkinGenerator and
// kept as PNG bytes.

#include <cstddef>

namespace shell {

struct tEmbeddedImage {
  int Id;  // resource number: 1124 skin, 1100.. key looks
  const unsigned char* Png;
  size_t Size;
};

constexpr int kSkinImageId = 1124;
// Glyph strip of the status-line font: characters 32..126 side by side,
// kStatusGlyphWidth wide, kStatusGlyphHeight high, white on transparent.
constexpr int kStatusFontImageId = 2000;
constexpr int kStatusGlyphWidth = 8;
constexpr int kStatusGlyphHeight = 16;

// Null when the program was built without the image.
const tEmbeddedImage* FindEmbeddedImage(int id);

}  // namespace shell
