// Draws the emulator's skin (the unit's face, 1296 x 777, the screen at
// (131, 152) and magenta wherever the window is to be cut away), the up and
// down looks of every key button and the glyph strip of the status-line font,
// then writes them as PNG files and as a C++ source that embeds them.
//
//   SkinGenerator <output folder> <font file> <mono font file>

#include "shell/KeyButtons.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kSkinWidth = 1296;
constexpr int kSkinHeight = 777;
constexpr int kScreenX = 131, kScreenY = 152, kScreenW = 800, kScreenH = 480;

struct tColour {
  int R, G, B, A = 255;
};
constexpr tColour kMagenta{255, 0, 255};

struct tImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgba;
  tImage(int w, int h, tColour fill) : Width(w), Height(h), Rgba(size_t(w) * h * 4) {
    for (int i = 0; i < w * h; ++i) Set(i % w, i / w, fill);
  }
  void Set(int x, int y, tColour c) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    uint8_t* p = &Rgba[(size_t(y) * Width + x) * 4];
    p[0] = uint8_t(c.R);
    p[1] = uint8_t(c.G);
    p[2] = uint8_t(c.B);
    p[3] = uint8_t(c.A);
  }
  tColour Get(int x, int y) const {
    const uint8_t* p = &Rgba[(size_t(y) * Width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // Blends c over the pixel with coverage a (0..1); never touches the
  // transparency of the pixel, so the outline stays exact.
  void Blend(int x, int y, tColour c, double a) {
    if (x < 0 || y < 0 || x >= Width || y >= Height || a <= 0) return;
    a = std::min(a, 1.0);
    tColour d = Get(x, y);
    Set(x, y,
        {int(std::lround(d.R + (c.R - d.R) * a)), int(std::lround(d.G + (c.G - d.G) * a)),
         int(std::lround(d.B + (c.B - d.B) * a)), d.A});
  }
};

tColour Mix(tColour a, tColour b, double t) {
  return {int(std::lround(a.R + (b.R - a.R) * t)), int(std::lround(a.G + (b.G - a.G) * t)),
          int(std::lround(a.B + (b.B - a.B) * t))};
}

// Signed distance from (px, py) to a rounded rectangle; negative inside.
double RoundRectDistance(double px, double py, double x0, double y0, double x1, double y1, double r) {
  double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  double hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
  double qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
  double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - r;
}

// Fills a rounded rectangle with a vertical gradient; with hard edges the
// pixels either take the fill or stay as they were (used for the outline).
void FillRoundRect(tImage& img, double x0, double y0, double x1, double y1, double r, tColour top,
                   tColour bottom, bool antialias) {
  for (int y = int(y0) - 1; y <= int(y1) + 1; ++y)
    for (int x = int(x0) - 1; x <= int(x1) + 1; ++x) {
      double d = RoundRectDistance(x + 0.5, y + 0.5, x0, y0, x1, y1, r);
      tColour c = Mix(top, bottom, std::clamp((y - y0) / std::max(1.0, y1 - y0), 0.0, 1.0));
      if (antialias)
        img.Blend(x, y, c, 0.5 - d);
      else if (d <= 0)
        img.Set(x, y, c);
    }
}

void StrokeRoundRect(tImage& img, double x0, double y0, double x1, double y1, double r, double width,
                     tColour c) {
  for (int y = int(y0) - 2; y <= int(y1) + 2; ++y)
    for (int x = int(x0) - 2; x <= int(x1) + 2; ++x) {
      double d = std::fabs(RoundRectDistance(x + 0.5, y + 0.5, x0, y0, x1, y1, r));
      img.Blend(x, y, c, width / 2 + 0.5 - d);
    }
}

void FillCircle(tImage& img, double cx, double cy, double r, tColour c) {
  for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
    for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
      img.Blend(x, y, c, r + 0.5 - std::hypot(x + 0.5 - cx, y + 0.5 - cy));
}

void StrokeArc(tImage& img, double cx, double cy, double r, double width, double gapFrom, double gapTo,
               tColour c) {
  for (int y = int(cy - r - width); y <= int(cy + r + width); ++y)
    for (int x = int(cx - r - width); x <= int(cx + r + width); ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      double angle = std::atan2(dx, -dy) * 180 / M_PI;  // 0 = straight up
      if (angle > gapFrom && angle < gapTo) continue;
      img.Blend(x, y, c, width / 2 + 0.5 - std::fabs(std::hypot(dx, dy) - r));
    }
}

// A filled triangle, coverage by 4 x 4 supersampling.
void FillTriangle(tImage& img, double ax, double ay, double bx, double by, double cx, double cy, tColour c) {
  auto edge = [](double x0, double y0, double x1, double y1, double x, double y) {
    return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
  };
  double area = edge(ax, ay, bx, by, cx, cy);
  int minX = int(std::floor(std::min({ax, bx, cx}))), maxX = int(std::ceil(std::max({ax, bx, cx})));
  int minY = int(std::floor(std::min({ay, by, cy}))), maxY = int(std::ceil(std::max({ay, by, cy})));
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) {
      int inside = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
          double w0 = edge(bx, by, cx, cy, px, py), w1 = edge(cx, cy, ax, ay, px, py),
                 w2 = edge(ax, ay, bx, by, px, py);
          if (area < 0) {
            w0 = -w0;
            w1 = -w1;
            w2 = -w2;
          }
          if (w0 >= 0 && w1 >= 0 && w2 >= 0) ++inside;
        }
      img.Blend(x, y, c, inside / 16.0);
    }
}

class tFont {
public:
  bool Open(FT_Library lib, const char* path) { return FT_New_Face(lib, path, 0, &Face) == 0; }
  ~tFont() {
    if (Face) FT_Done_Face(Face);
  }

  int TextWidth(const std::string& text, int pixels) {
    FT_Set_Pixel_Sizes(Face, 0, FT_UInt(pixels));
    long width = 0;
    for (unsigned char ch : text)
      if (FT_Load_Char(Face, ch, FT_LOAD_DEFAULT) == 0) width += Face->glyph->advance.x;
    return int(width >> 6);
  }
  // Draws text with its baseline at y.
  void Draw(tImage& img, int x, int y, const std::string& text, int pixels, tColour c) {
    FT_Set_Pixel_Sizes(Face, 0, FT_UInt(pixels));
    long pen = long(x) << 6;
    for (unsigned char ch : text) {
      if (FT_Load_Char(Face, ch, FT_LOAD_RENDER) != 0) continue;
      FT_GlyphSlot g = Face->glyph;
      int gx = int(pen >> 6) + g->bitmap_left, gy = y - g->bitmap_top;
      for (unsigned row = 0; row < g->bitmap.rows; ++row)
        for (unsigned col = 0; col < g->bitmap.width; ++col)
          img.Blend(gx + int(col), gy + int(row), c,
                    g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col] / 255.0);
      pen += g->advance.x;
    }
  }
  void DrawCentred(tImage& img, int cx, int baseline, const std::string& text, int pixels, tColour c) {
    Draw(img, cx - TextWidth(text, pixels) / 2, baseline, text, pixels, c);
  }
  FT_Face Face = nullptr;
};

std::vector<uint8_t> EncodePng(const tImage& img, bool withAlpha) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t size) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + size);
      },
      nullptr);
  png_set_IHDR(png, info, png_uint_32(img.Width), png_uint_32(img.Height), 8,
               withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  if (!withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < img.Height; ++y)
    png_write_row(png, const_cast<png_bytep>(&img.Rgba[size_t(y) * img.Width * 4]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

enum class eGlyph { Text, Up, Down, Left, Right, Power, ZoomIn, ZoomOut };

struct tKeyLook {
  const char* Name;
  eGlyph Glyph;
  const char* Label;
};
constexpr tKeyLook kKeyLooks[] = {
    {"ZOUT", eGlyph::ZoomOut, "OUT"},  {"ZIN", eGlyph::ZoomIn, "IN"},    {"PAGES", eGlyph::Text, "PAGES"},
    {"MENU", eGlyph::Text, "MENU"},    {"ENTER", eGlyph::Text, "ENTER"}, {"POWER", eGlyph::Power, ""},
    {"UPARROW", eGlyph::Up, ""},       {"DOWNARROW", eGlyph::Down, ""},  {"LEFTARROW", eGlyph::Left, ""},
    {"RIGHTARROW", eGlyph::Right, ""},
};

// One key look, the size of its button.
tImage DrawKey(tFont& font, const tKeyButtonRow& row, const tKeyLook& look, bool down, const tImage& skin) {
  // On the skin's own background, so the corners of the key blend in.
  tImage img(row.Width, row.Height, {34, 35, 38});
  for (int y = 0; y < row.Height; ++y)
    for (int x = 0; x < row.Width; ++x) img.Set(x, y, skin.Get(row.X + x, row.Y + y));
  double inset = 2;
  tColour top = down ? tColour{38, 40, 44} : tColour{96, 100, 107};
  tColour bottom = down ? tColour{52, 54, 58} : tColour{58, 61, 66};
  FillRoundRect(img, inset, inset, row.Width - inset, row.Height - inset, 11, top, bottom, true);
  StrokeRoundRect(img, inset, inset, row.Width - inset, row.Height - inset, 11, 1.5, {14, 14, 16});
  if (!down)
    StrokeRoundRect(img, inset + 2, inset + 2, row.Width - inset - 2, inset + 14, 8, 1, {130, 134, 140, 255});
  int shift = down ? 1 : 0;
  tColour ink = down ? tColour{190, 192, 196} : tColour{240, 242, 245};
  double cx = row.Width / 2.0 + shift, cy = row.Height / 2.0 + shift;
  double s = std::min(row.Width, row.Height) * 0.22;
  switch (look.Glyph) {
    case eGlyph::Text:
      font.DrawCentred(img, int(cx), int(cy + 6), look.Label, row.Width < 80 ? 13 : 17, ink);
      break;
    case eGlyph::Up:
      FillTriangle(img, cx, cy - s, cx - s * 1.2, cy + s * 0.7, cx + s * 1.2, cy + s * 0.7, ink);
      break;
    case eGlyph::Down:
      FillTriangle(img, cx, cy + s, cx - s * 1.2, cy - s * 0.7, cx + s * 1.2, cy - s * 0.7, ink);
      break;
    case eGlyph::Left:
      FillTriangle(img, cx - s, cy, cx + s * 0.7, cy - s * 1.2, cx + s * 0.7, cy + s * 1.2, ink);
      break;
    case eGlyph::Right:
      FillTriangle(img, cx + s, cy, cx - s * 0.7, cy - s * 1.2, cx - s * 0.7, cy + s * 1.2, ink);
      break;
    case eGlyph::Power:
      StrokeArc(img, cx, cy, s * 1.25, 3.5, -40, 40, ink);
      for (int y = int(cy - s * 1.7); y <= int(cy); ++y)
        for (int x = int(cx) - 2; x <= int(cx) + 1; ++x) img.Blend(x, y, ink, 1);
      break;
    case eGlyph::ZoomIn:
    case eGlyph::ZoomOut: {
      double barY = cy - 12;
      for (int y = int(barY) - 2; y <= int(barY) + 1; ++y)
        for (int x = int(cx - 14); x <= int(cx + 13); ++x) img.Blend(x, y, ink, 1);
      if (look.Glyph == eGlyph::ZoomIn)
        for (int y = int(barY - 14); y <= int(barY + 13); ++y)
          for (int x = int(cx) - 2; x <= int(cx) + 1; ++x) img.Blend(x, y, ink, 1);
      font.DrawCentred(img, int(cx), int(cy + 30), look.Label, 15, ink);
      break;
    }
  }
  return img;
}

tImage DrawSkin(tFont& font) {
  tImage skin(kSkinWidth, kSkinHeight, kMagenta);
  // The case: hard outline (the window is cut along it), soft shading inside.
  FillRoundRect(skin, 14, 14, kSkinWidth - 14, kSkinHeight - 14, 64, {66, 69, 74}, {28, 29, 32}, false);
  StrokeRoundRect(skin, 16, 16, kSkinWidth - 16, kSkinHeight - 16, 62, 2.5, {104, 108, 114});
  // Bezel and glass.
  FillRoundRect(skin, kScreenX - 18, kScreenY - 18, kScreenX + kScreenW + 18, kScreenY + kScreenH + 18, 10,
                {14, 14, 16}, {8, 8, 9}, true);
  StrokeRoundRect(skin, kScreenX - 18, kScreenY - 18, kScreenX + kScreenW + 18, kScreenY + kScreenH + 18, 10,
                  1.5, {70, 72, 76});
  for (int y = kScreenY; y < kScreenY + kScreenH; ++y)
    for (int x = kScreenX; x < kScreenX + kScreenW; ++x) skin.Set(x, y, {0, 0, 0});
  // Key panel and the rocker's ring.
  FillRoundRect(skin, 1018, 62, 1262, 700, 26, {48, 50, 55}, {36, 37, 41}, true);
  FillCircle(skin, 1139, 286, 112, {24, 25, 28});
  FillCircle(skin, 1139, 286, 38, {44, 46, 50});
  font.DrawCentred(skin, kScreenX + kScreenW / 2, kScreenY + kScreenH + 62, "MULTI-FUNCTION DISPLAY", 20,
                   {150, 154, 160});
  font.DrawCentred(skin, 1205, 612, "PWR", 12, {150, 154, 160});
  return skin;
}

// Characters 32..126 in a row of fixed cells, white with coverage as alpha.
tImage DrawStatusFont(tFont& mono) {
  constexpr int kCellW = 8, kCellH = 16, kCount = 95;
  tImage strip(kCellW * kCount, kCellH, {255, 255, 255, 0});
  FT_Set_Pixel_Sizes(mono.Face, 0, 13);
  for (int i = 0; i < kCount; ++i) {
    if (FT_Load_Char(mono.Face, FT_ULong(32 + i), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
    FT_GlyphSlot g = mono.Face->glyph;
    int baseline = 12;
    for (unsigned row = 0; row < g->bitmap.rows; ++row)
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        int x = g->bitmap_left + int(col), y = baseline - g->bitmap_top + int(row);
        if (x < 0 || x >= kCellW || y < 0 || y >= kCellH) continue;
        strip.Set(i * kCellW + x, y,
                  {255, 255, 255, g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col]});
      }
  }
  return strip;
}

bool WriteFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace

int Generate(FT_Library lib, const std::string& folder, const char* fontFile, const char* monoFile) {
  tFont font, mono;
  if (!font.Open(lib, fontFile) || !mono.Open(lib, monoFile)) {
    std::fprintf(stderr, "SkinGenerator: cannot open the fonts %s, %s\n", fontFile, monoFile);
    return 1;
  }

  std::vector<std::pair<int, std::vector<uint8_t>>> images;
  tImage skin = DrawSkin(font);
  tImage bare = skin;
  for (const tKeyButtonRow* row = KeyButtonRows; row->Name; ++row) {
    if (row->UpImage == 0) continue;
    const tKeyLook* look = nullptr;
    for (const tKeyLook& l : kKeyLooks)
      if (std::strcmp(l.Name, row->Name) == 0) look = &l;
    if (!look) {
      std::fprintf(stderr, "SkinGenerator: no look for key %s\n", row->Name);
      return 1;
    }
    // The skin shows every key up, as the buttons paint themselves.
    tImage up = DrawKey(font, *row, *look, false, bare);
    images.emplace_back(row->UpImage, EncodePng(up, false));
    images.emplace_back(row->DownImage, EncodePng(DrawKey(font, *row, *look, true, bare), false));
    for (int y = 0; y < up.Height; ++y)
      for (int x = 0; x < up.Width; ++x) skin.Set(row->X + x, row->Y + y, up.Get(x, y));
  }
  images.emplace_back(1124, EncodePng(skin, false));
  images.emplace_back(2000, EncodePng(DrawStatusFont(mono), true));

  std::string source =
      "// Made by tools/SkinGenerator at build time; do not edit.\n"
      "#include \"shell/SkinResources.h\"\n\nnamespace shell {\nnamespace {\n";
  for (const auto& [id, png] : images) {
    if (png.empty()) {
      std::fprintf(stderr, "SkinGenerator: PNG encoding of image %d failed\n", id);
      return 1;
    }
    if (!WriteFile(folder + "/image" + std::to_string(id) + ".png", png)) {
      std::fprintf(stderr, "SkinGenerator: cannot write into %s\n", folder.c_str());
      return 1;
    }
    source += "const unsigned char kImage" + std::to_string(id) + "[] = {";
    for (size_t i = 0; i < png.size(); ++i) {
      if (i % 24 == 0) source += "\n";
      source += std::to_string(png[i]);
      source += ',';
    }
    source += "\n};\n";
  }
  source += "const tEmbeddedImage kImages[] = {\n";
  for (const auto& [id, png] : images)
    source += "    {" + std::to_string(id) + ", kImage" + std::to_string(id) + ", sizeof kImage" +
              std::to_string(id) + "},\n";
  source +=
      "};\n} // namespace\n\nconst tEmbeddedImage* FindEmbeddedImage(int id)\n{\n"
      "    for (const tEmbeddedImage& image : kImages)\n"
      "        if (image.Id == id)\n            return &image;\n    return nullptr;\n}\n\n"
      "} // namespace shell\n";
  if (!WriteFile(folder + "/SkinResources.cpp", source)) {
    std::fprintf(stderr, "SkinGenerator: cannot write the source into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <output folder> <font file> <mono font file>\n", argv[0]);
    return 2;
  }
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) {
    std::fprintf(stderr, "SkinGenerator: cannot start FreeType\n");
    return 1;
  }
  // The faces close inside, before the library ends.
  int result = Generate(lib, argv[1], argv[2], argv[3]);
  FT_Done_FreeType(lib);
  return result;
}
