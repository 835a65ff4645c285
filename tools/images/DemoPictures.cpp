// Draws the demonstration's pictures: the tour's twelve slides sA.png to
// sL.png (800 x 480, a caption panel over a sea-and-sky scene) for the
// simulator folder, and Harbour.jpg (1600 x 960, larger than the screen so
// that the picture viewer has something to pan) for the card folder. The
// outputs are committed; run it again only to change them.
//
//   DemoPictures <simulator folder> <card folder> <font file>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct tRgb {
  int R, G, B;
};

struct tPicture {
  int Width, Height;
  std::vector<uint8_t> Rgb;
  tPicture(int w, int h) : Width(w), Height(h), Rgb(size_t(w) * size_t(h) * 3) {}
  void Blend(int x, int y, tRgb c, double a) {
    if (x < 0 || y < 0 || x >= Width || y >= Height || a <= 0) return;
    a = std::min(a, 1.0);
    uint8_t* p = &Rgb[(size_t(y) * size_t(Width) + size_t(x)) * 3];
    p[0] = uint8_t(std::lround(p[0] + (c.R - p[0]) * a));
    p[1] = uint8_t(std::lround(p[1] + (c.G - p[1]) * a));
    p[2] = uint8_t(std::lround(p[2] + (c.B - p[2]) * a));
  }
  void Fill(int x0, int y0, int x1, int y1, tRgb c, double a = 1.0) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Blend(x, y, c, a);
  }
};

tRgb Mix(tRgb a, tRgb b, double t) {
  return {int(a.R + (b.R - a.R) * t), int(a.G + (b.G - a.G) * t), int(a.B + (b.B - a.B) * t)};
}

// Sky over sea with a low coast and a few buoys; scale stretches the
// scene for the larger card picture.
void DrawScene(tPicture& p, double hue) {
  const int horizon = p.Height * 5 / 9;
  const tRgb skyTop{int(40 + 30 * hue), 90, 170}, skyLow{200, 220, 240};
  const tRgb seaTop{30, int(110 + 40 * hue), 150}, seaLow{10, 40, 80};
  for (int y = 0; y < p.Height; ++y) {
    const tRgb c = y < horizon ? Mix(skyTop, skyLow, double(y) / horizon)
                               : Mix(seaTop, seaLow, double(y - horizon) / (p.Height - horizon));
    for (int x = 0; x < p.Width; ++x) p.Blend(x, y, c, 1.0);
  }
  // The coast: a gentle sine of hills on the horizon.
  for (int x = 0; x < p.Width; ++x) {
    const double h = (0.5 + 0.5 * std::sin(x * 6.283 / p.Width * 3 + hue * 4)) * p.Height / 14;
    for (int y = int(horizon - h); y < horizon; ++y) p.Blend(x, y, {60, 100, 60}, 1.0);
  }
  // Waves: lighter streaks that thin toward the horizon.
  for (int y = horizon + 4; y < p.Height; y += 9) {
    const int length = 8 + (y - horizon) / 6;
    for (int x = (y * 37) % 53; x < p.Width; x += 3 * length)
      p.Fill(x, y, x + length, y + 1, {170, 200, 220}, 0.5);
  }
  // Buoys: red and green marks, one pair for every 400 pixels of width.
  for (int i = 0; i < p.Width / 400; ++i) {
    const int bx = 150 + i * 400, by = horizon + p.Height / 6 + (i % 2) * p.Height / 10;
    const tRgb c = i % 2 ? tRgb{30, 160, 60} : tRgb{210, 40, 40};
    for (int y = -18; y <= 18; ++y)
      for (int x = -9; x <= 9; ++x)
        if (x * x * 4 + y * y <= 18 * 18) p.Blend(bx + x, by + y, c, 1.0);
  }
}

class tFont {
public:
  bool Open(FT_Library lib, const char* path) { return FT_New_Face(lib, path, 0, &face_) == 0; }
  ~tFont() {
    if (face_) FT_Done_Face(face_);
  }
  int Width(const std::string& text, int pixels) {
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixels));
    long width = 0;
    for (unsigned char ch : text)
      if (FT_Load_Char(face_, ch, FT_LOAD_DEFAULT) == 0) width += face_->glyph->advance.x;
    return int(width >> 6);
  }
  void Draw(tPicture& p, int x, int baseline, const std::string& text, int pixels, tRgb c) {
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixels));
    long pen = long(x) << 6;
    for (unsigned char ch : text) {
      if (FT_Load_Char(face_, ch, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot g = face_->glyph;
      const int gx = int(pen >> 6) + g->bitmap_left, gy = baseline - g->bitmap_top;
      for (unsigned row = 0; row < g->bitmap.rows; ++row)
        for (unsigned col = 0; col < g->bitmap.width; ++col)
          p.Blend(gx + int(col), gy + int(row), c,
                  g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col] / 255.0);
      pen += g->advance.x;
    }
  }

private:
  FT_Face face_ = nullptr;
};

bool WritePng(const std::string& path, const tPicture& p) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(p.Width), png_uint_32(p.Height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < p.Height; ++y)
    png_write_row(png, const_cast<png_bytep>(&p.Rgb[size_t(y) * size_t(p.Width) * 3]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

bool WriteJpeg(const std::string& path, const tPicture& p) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = JDIMENSION(p.Width);
  cinfo.image_height = JDIMENSION(p.Height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 80, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&p.Rgb[size_t(cinfo.next_scanline) * size_t(p.Width) * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(file) == 0;
}

struct tSlide {
  const char* File;
  const char* Title;
  const char* Line;
};

constexpr tSlide kSlides[] = {
    {"sA.png", "Chart and sonar", "The chart and the sonar side by side"},
    {"sB.png", "Sonar", "Fish, bottom and depth as they pass below"},
    {"sC.png", "Sonar", "Zoom in on the bottom to see what lies on it"},
    {"sD.png", "Sonar", "Fish symbols mark the targets the sonar finds"},
    {"sE.png", "Chart", "Your position, course and the way ahead"},
    {"sF.png", "Chart and sonar", "Mark a waypoint where the fish are"},
    {"sG.png", "Sonar", "The flasher shows the echo of this moment"},
    {"sH.png", "Chart detail", "Buoys, lights and depths of the harbour"},
    {"sI.png", "Chart and down-looking sonar", "A picture of the bottom below the boat"},
    {"sJ.png", "Chart and sonar", "Follow a contour with the trail on the chart"},
    {"sK.png", "Chart and down-looking sonar", "Structure and wrecks stand out clearly"},
    {"sL.png", "Sonar", "Press any key to take the helm"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: DemoPictures <simulator folder> <card folder> <font file>\n");
    return 2;
  }
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) return 1;
  int failures = 0;
  {
    tFont font;
    if (!font.Open(lib, argv[3])) {
      std::fprintf(stderr, "cannot open the font %s\n", argv[3]);
      return 1;
    }
    int index = 0;
    for (const tSlide& slide : kSlides) {
      tPicture p(800, 480);
      DrawScene(p, index / 11.0);
      // The caption panel: a dark band across the lower third.
      p.Fill(40, 300, 760, 440, {10, 20, 40}, 0.75);
      p.Fill(40, 300, 760, 304, {250, 200, 40}, 1.0);
      font.Draw(p, 64, 352, slide.Title, 36, {255, 255, 255});
      font.Draw(p, 64, 400, slide.Line, 22, {220, 230, 240});
      const std::string page = std::to_string(index + 1) + " / 12";
      font.Draw(p, 736 - font.Width(page, 18), 428, page, 18, {250, 200, 40});
      if (!WritePng(std::string(argv[1]) + "/" + slide.File, p)) ++failures;
      ++index;
    }
    tPicture harbour(1600, 960);
    DrawScene(harbour, 0.3);
    font.Draw(harbour, 40, 80, "Harbour entrance", 48, {255, 255, 255});
    if (!WriteJpeg(std::string(argv[2]) + "/Harbour.jpg", harbour)) ++failures;
  }
  FT_Done_FreeType(lib);
  return failures == 0 ? 0 : 1;
}
