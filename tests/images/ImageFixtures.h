#pragma once
// Image files for the decoder tests, written by the tests themselves: JPEG
// and PNG through the libraries' encoders, JPEG 2000 through OpenJPEG's
// encoder, GIF from the public GIF89a layout (with our own LZW encoder) and
// BMP byte by byte.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fixtures {

using tBytes = std::vector<uint8_t>;

struct tRgb {
  uint8_t R = 0, G = 0, B = 0;
};
using tPixelFunction = std::function<tRgb(int x, int y)>;

// A fresh empty folder below the system's temporary folder; the test's
// current folder becomes it when enter is set.
std::string MakeTempFolder(bool enter);
void WriteBytes(const std::string& path, const tBytes& bytes);
tBytes ReadBytes(const std::string& path);

tBytes MakeJpeg(int width, int height, const tPixelFunction& pixel, int quality = 95, bool grey = false,
                bool progressive = false);

struct tPngOptions {
  bool Palette = false;
  std::vector<tRgb> Colours;          // palette entries
  std::vector<uint8_t> PaletteAlpha;  // tRNS entries
  bool Alpha = false;                 // RGBA
  int BitDepth = 8;
  bool Interlaced = false;
};
// pixel() gives the colour (index in R for palette pictures); alpha from
// alpha() when Alpha is set.
tBytes MakePng(int width, int height, const tPixelFunction& pixel, const tPngOptions& options,
               const std::function<uint8_t(int, int)>& alpha = {});

struct tGifFrameLayout {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<uint8_t> Indices;  // Width x Height
  std::vector<tRgb> LocalTable;  // empty: the global table
  int Delay = 0;                 // hundredths
  int Disposal = 0;
  int Transparent = -1;
  bool Interlaced = false;
  bool Control = true;  // write a graphic control extension
};
struct tGifLayout {
  int ScreenWidth = 0, ScreenHeight = 0;
  std::vector<tRgb> GlobalTable;  // power of two, 2..256 entries
  int LoopCount = -1;             // -1: no NETSCAPE2.0 extension
  std::vector<tGifFrameLayout> Frames;
  const char* Version = "GIF89a";
};
tBytes MakeGif(const tGifLayout& layout);
// LZW data sub-blocks of the indices (minimum code size byte included).
tBytes GifLzw(const std::vector<uint8_t>& indices, int minimumCodeSize);

// A JPEG 2000 codestream (J2K) of 3 components, lossless.
tBytes MakeJ2k(int width, int height, const tPixelFunction& pixel);

// A BMP of 1, 4, 8 or 24 bits written byte by byte; colours used 0 writes
// the full table.
tBytes MakeBmp(int width, int height, int bits, const std::vector<tRgb>& table, int coloursUsed,
               const std::function<int(int, int)>& indexOrNothing, const tPixelFunction& pixel);

}  // namespace fixtures
