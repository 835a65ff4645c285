// Draws the unit's built-in images (icons, symbols, swatches, button faces,
// gauges and splash panels) at their fixed sizes and writes them as one
// binary blob plus a C++ table that embeds it into the program.
//
//   ImageGenerator <output folder>
//
// 8-bit images hold colour-table entries (254 is transparent); 16-bit images
// hold RGB555. Everything is drawn here from simple geometry, so the output
// is the same on every build.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct tSize {
  int Width, Height, Count;
};

// 8-bit sizes (width, height, count); the first 15 of the 31 x 31 images are
// solid colour swatches.
constexpr tSize kEightBit[] = {
    {31, 31, 49}, {25, 25, 45}, {21, 21, 25}, {62, 62, 8}, {16, 16, 8}, {18, 27, 7}, {130, 130, 5},
    {18, 18, 5},  {13, 19, 5},  {9, 5, 5},    {14, 14, 4}, {5, 9, 4},   {24, 32, 3}, {22, 22, 3},
    {34, 35, 2},  {23, 23, 2},  {17, 20, 2},  {11, 19, 2}, {10, 17, 2}, {13, 13, 2}, {17, 9, 2},
    {9, 17, 2},   {99, 99, 1},  {39, 39, 1},  {28, 28, 1}, {29, 16, 1}, {22, 19, 1}, {16, 26, 1},
    {24, 13, 1},  {13, 24, 1},  {15, 15, 1},  {17, 10, 1}, {7, 8, 1},   {7, 7, 1},   {9, 3, 1},
    {4, 4, 1},    {5, 3, 1},    {2, 2, 1},
};
constexpr tSize kSixteenBit[] = {
    {63, 48, 21}, {64, 48, 14}, {114, 114, 12}, {86, 86, 12},  {68, 68, 12},  {57, 57, 12},
    {49, 49, 12}, {9, 17, 2},   {700, 452, 1},  {800, 151, 1}, {800, 131, 1}, {31, 31, 1},
};
// The sonar chart's fish symbols, smallest first.
constexpr tSize kFish[] = {{11, 7, 1}, {15, 9, 1}, {21, 13, 1}, {29, 17, 1}, {35, 21, 1}, {43, 25, 1}};

constexpr uint8_t kTransparent = 254;

struct tImage {
  int Bits, Width, Height;
  std::vector<uint16_t> Pixels;
  uint16_t& At(int x, int y) { return Pixels[size_t(y) * Width + x]; }
};

uint16_t Rgb(int r, int g, int b) {
  auto c = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
  return uint16_t((c(r) & 0xF8) << 7 | (c(g) & 0xF8) << 2 | c(b) >> 3);
}

// An 8-bit symbol: a framed disc, diamond, arrow or cross in two colours,
// chosen by the image's serial number so that neighbours look different.
tImage DrawSymbol(int width, int height, int serial, bool swatch) {
  tImage image{8, width, height, std::vector<uint16_t>(size_t(width) * height, kTransparent)};
  if (swatch) {
    for (auto& p : image.Pixels) p = uint16_t(serial % 15);
    return image;
  }
  // Base entries: the classic colours 1..14 and the greys.
  const uint16_t body = uint16_t(1 + serial % 14), edge = uint16_t(serial % 3 == 0 ? 0 : 8);
  const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
  const double rx = std::max(width / 2.0 - 0.5, 0.5), ry = std::max(height / 2.0 - 0.5, 0.5);
  const int shape = serial % 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double u = (x - cx) / rx, v = (y - cy) / ry;
      double d = 0;
      switch (shape) {
        case 0: d = std::sqrt(u * u + v * v); break;                     // disc
        case 1: d = std::fabs(u) + std::fabs(v); break;                  // diamond
        case 2: d = std::max(std::fabs(u), std::fabs(v)); break;         // square
        default: d = std::min(std::fabs(u), std::fabs(v)) * 3.0; break;  // cross
      }
      if (d <= 1.0) image.At(x, y) = d > 1.0 - 2.0 / std::max(1.0, std::min(rx, ry) + 1) ? edge : body;
    }
  return image;
}

// A 16-bit face: a bevelled button, a round gauge or a shaded panel.
tImage DrawFace(int width, int height, int serial) {
  tImage image{16, width, height, std::vector<uint16_t>(size_t(width) * height, 0)};
  const bool round = width == height && width >= 49;
  const int hue = serial % 6;
  const int tint[6][3] = {{40, 90, 200},  {30, 150, 60},  {200, 60, 40},
                          {200, 160, 30}, {120, 60, 180}, {60, 140, 160}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double shade = 1.15 - 0.5 * y / std::max(1, height - 1);
      int r = int(tint[hue][0] * shade), g = int(tint[hue][1] * shade), b = int(tint[hue][2] * shade);
      if (round) {
        const double cx = (width - 1) / 2.0, dx = x - cx, dy = y - cx, d = std::sqrt(dx * dx + dy * dy);
        if (d > cx) {
          image.At(x, y) = 255;  // outside the gauge stays transparent
          continue;
        }
        if (d > cx - 3) r = g = b = 200;
        // Tick marks every 30 degrees.
        const double angle = std::atan2(dy, dx) * 180.0 / M_PI + 360.0;
        if (d > cx - 9 && d < cx - 4 && std::fmod(angle + 1.5, 30.0) < 3.0) r = g = b = 250;
        // The needle points by serial.
        const double needle = (serial * 37 % 360) * M_PI / 180.0;
        const double along = dx * std::cos(needle) + dy * std::sin(needle);
        const double across = -dx * std::sin(needle) + dy * std::cos(needle);
        if (along > 0 && along < cx - 10 && std::fabs(across) < 1.5) r = 250, g = 80, b = 30;
      } else {
        const bool light = x < 2 || y < 2, dark = x >= width - 2 || y >= height - 2;
        if (light) r = g = b = 235;
        if (dark) r = g = b = 60;
        // Panels wider than a button carry a wave line across.
        if (width >= 700 && std::abs(y - int(height / 2 + height / 5.0 * std::sin(x / 40.0 + serial))) < 2)
          r = 255, g = 255, b = 255;
      }
      image.At(x, y) = Rgb(r, g, b);
    }
  return image;
}

// The fish symbol: an ellipse body with a tail, in the drawing colour (254
// becomes slot 0 when drawn) on transparent 255, outlined in entry 0.
tImage DrawFish(int width, int height) {
  tImage image{8, width, height, std::vector<uint16_t>(size_t(width) * height, 255)};
  const int body = width * 3 / 4;
  const double cx = (body - 1) / 2.0, cy = (height - 1) / 2.0, rx = body / 2.0, ry = height / 2.0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double u = (x - cx) / rx, v = (y - cy) / ry, d = u * u + v * v;
      const int tailX = x - body;
      const bool tail =
          tailX >= 0 && std::abs(y - cy) <= 1.0 + tailX * (height / 2.0) / std::max(1, width - body);
      if (d <= 1.0 || tail) image.At(x, y) = d > 0.7 && !tail ? 0 : kTransparent;
    }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ImageGenerator <output folder>\n");
    return 2;
  }
  std::vector<tImage> images;
  int serial = 0;
  for (const tSize& size : kEightBit)
    for (int i = 0; i < size.Count; ++i, ++serial)
      images.push_back(
          DrawSymbol(size.Width, size.Height, serial, size.Width == 31 && size.Height == 31 && i < 15));
  for (const tSize& size : kSixteenBit)
    for (int i = 0; i < size.Count; ++i, ++serial)
      images.push_back(DrawFace(size.Width, size.Height, serial));
  for (const tSize& size : kFish) images.push_back(DrawFish(size.Width, size.Height));

  const std::string folder = argv[1];
  const std::string blobPath = folder + "/BuiltInImages.bin";
  FILE* blob = std::fopen(blobPath.c_str(), "wb");
  if (!blob) return 1;
  std::string table;
  size_t offset = 0;
  for (const tImage& image : images) {
    table += "    {" + std::to_string(image.Bits) + ", " + std::to_string(image.Width) + ", " +
             std::to_string(image.Height) + ", " + std::to_string(offset) + "},\n";
    for (uint16_t p : image.Pixels) {
      if (image.Bits == 8) {
        const uint8_t byte = uint8_t(p);
        std::fwrite(&byte, 1, 1, blob);
        ++offset;
      } else {
        const uint8_t bytes[2] = {uint8_t(p), uint8_t(p >> 8)};
        std::fwrite(bytes, 1, 2, blob);
        offset += 2;
      }
    }
    if (offset & 1) {  // 16-bit images start on an even byte
      const uint8_t pad = 0;
      std::fwrite(&pad, 1, 1, blob);
      ++offset;
    }
  }
  if (std::fclose(blob) != 0) return 1;

  FILE* source = std::fopen((folder + "/BuiltInImages.cpp").c_str(), "w");
  if (!source) return 1;
  std::fprintf(source,
               "// Written by ImageGenerator: the built-in images' table and pixels.\n"
               "#include \"graphics/BuiltInImages.h\"\n\n"
               "const tBuiltInImageInfo kBuiltInImageTable[kBuiltInImageCount] = {\n%s};\n\n"
               "asm(\".section .rodata\\n.balign 16\\n.global kBuiltInImageData\\n"
               "kBuiltInImageData:\\n.incbin \\\"%s\\\"\\n.previous\\n\");\n",
               table.c_str(), blobPath.c_str());
  if (std::fclose(source) != 0) return 1;
  std::printf("%zu images, %zu bytes\n", images.size(), offset);
  return images.size() == 315 ? 0 : 1;
}
