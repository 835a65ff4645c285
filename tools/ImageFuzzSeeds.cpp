// Writes the seed corpora of the image fuzz targets (BMP, JPEG, PNG, GIF,
// JPEG 2000 tiles, user settings) with the decoder tests' own image writers.
//   ImageFuzzSeeds <corpus folder, normally fuzz/corpus>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "ImageFixtures.h"

namespace {
using fixtures::tRgb;
// The casts keep the low eight bits, so larger products wrap round: x = 29 gives 261, stored as
// red 5.
tRgb Pattern(int x, int y) { return {uint8_t(x * 9), uint8_t(y * 5), uint8_t(x ^ y)}; }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  // Makes the target's folder, one level deep, so the corpus folder itself must already exist. The
  // result of mkdir goes unread because later seeds of the same target find the folder there.
  auto put = [&](const std::string& target, const std::string& name, const fixtures::tBytes& bytes) {
    const std::string folder = root + "/" + target;
    mkdir(folder.c_str(), 0755);
    fixtures::WriteBytes(folder + "/" + name, bytes);
  };
  // Puts one options byte ahead of the image. The bytes come in by value, so the insertion changes
  // only this copy.
  auto prefixed = [](uint8_t options, fixtures::tBytes bytes) {
    bytes.insert(bytes.begin(), options);
    return bytes;
  };
  // BMP rows are padded to four bytes: five pixels of 24 bits take 15 bytes and one of padding.
  put("BmpImageFuzz", "24bit", fixtures::MakeBmp(5, 3, 24, {}, 0, {}, Pattern));
  put("BmpImageFuzz", "8bit",
      fixtures::MakeBmp(7, 2, 8, {{1, 2, 3}, {200, 100, 50}}, 0, [](int x, int) { return x & 1; }, {}));
  put("BmpImageFuzz", "4bit",
      fixtures::MakeBmp(9, 3, 4, {{1, 2, 3}, {4, 5, 6}}, 2, [](int x, int) { return x & 1; }, {}));
  put("BmpImageFuzz", "1bit",
      fixtures::MakeBmp(13, 2, 1, {{0, 0, 0}, {255, 255, 255}}, 0, [](int x, int y) { return (x + y) & 1; },
                        {}));
  put("JpegImageFuzz", "baseline", prefixed(0x25, fixtures::MakeJpeg(24, 16, Pattern, 80)));
  put("JpegImageFuzz", "progressive", prefixed(0x46, fixtures::MakeJpeg(17, 9, Pattern, 60, false, true)));
  put("JpegImageFuzz", "grey", prefixed(0x01, fixtures::MakeJpeg(8, 8, Pattern, 90, true)));
  fixtures::tPngOptions palette;
  palette.Palette = true;
  palette.Colours = {{1, 2, 3}, {200, 0, 9}, {0, 0, 255}};
  // Two alpha values for three colours: a PNG transparency list may be shorter than the palette,
  // and the entries past its end count as opaque.
  palette.PaletteAlpha = {0, 128};
  put("PngImageFuzz", "palette",
      fixtures::MakePng(
          6, 4,
          [](int x, int) {
            // Red runs only through 0, 1 and 2, matching the three palette entries.
            return tRgb{uint8_t(x % 3), 0, 0};
          },
          palette));
  fixtures::tPngOptions rgba;
  rgba.Alpha = true;
  rgba.Interlaced = true;
  put("PngImageFuzz", "rgba",
      fixtures::MakePng(9, 9, Pattern, rgba, [](int x, int) { return uint8_t(x * 20); }));
  fixtures::tPngOptions deep;
  deep.BitDepth = 16;
  put("PngImageFuzz", "rgb16", fixtures::MakePng(5, 5, Pattern, deep));
  fixtures::tGifLayout gif;
  gif.GlobalTable = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  gif.LoopCount = 2;
  fixtures::tGifFrameLayout a, b;
  // Frame b lies inside frame a: its right edge is 2 + 3 = 5 of 6 and its bottom edge 1 + 3 = 4 of
  // 5.
  a.Width = 6, a.Height = 5, b.Left = 2, b.Top = 1, b.Width = 3, b.Height = 3;
  // One index for each pixel, 6 * 5 = 30; the remainder by 4 stays within the four colours of the
  // global table.
  for (int i = 0; i < 30; ++i) a.Indices.push_back(uint8_t(i % 4));
  b.Indices.assign(9, 2);
  b.Indices[4] = 0;
  a.Disposal = 2, b.Transparent = 0, b.Interlaced = true, b.Delay = 7;
  b.LocalTable = {{9, 9, 9}, {8, 8, 8}};
  gif.Frames = {a, b};
  put("GifImageFuzz", "animated", fixtures::MakeGif(gif));
  // The layout is reused, so the global colour table carries over from the animated seed.
  gif.Frames = {a};
  gif.LoopCount = -1;
  gif.Version = "GIF87a";
  put("GifImageFuzz", "still", fixtures::MakeGif(gif));
  put("Jpeg2000TileFuzz", "tile", prefixed(0, fixtures::MakeJ2k(32, 24, Pattern)));
  put("Jpeg2000TileFuzz", "tile-stride", prefixed(1, fixtures::MakeJ2k(8, 8, Pattern)));
  // Mixes line ends on purpose of variety: CR LF, bare LF, an empty line, and a last line with no
  // end at all.
  const std::string settings =
      ";comment\r\nScreenOptions.Brightness 7\nScreenOptions.ColorScheme 2\n\nScreenOptions.Transparency 128";
  put("UserSettingsFuzz", "settings", fixtures::tBytes(settings.begin(), settings.end()));
  return 0;
}
