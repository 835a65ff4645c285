#pragma once
// The drawing the demonstration's pictures are made with: an RGB picture
// with blended fills, lines, discs and polygons, text through FreeType, and
// the small pictures of the unit's own screens that the tour's slides show
// above their captions (a chart, a sonar chart, a down-looking picture, a
// flasher, a boat). Never linked into the emulator.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace demopictures {

struct tRgb {
  int R, G, B;
};

inline tRgb Mix(tRgb a, tRgb b, double t) {
  return {int(a.R + (b.R - a.R) * t), int(a.G + (b.G - a.G) * t), int(a.B + (b.B - a.B) * t)};
}

using tPoint = std::pair<double, double>;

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
  // A filled disc with a soft edge.
  void Disc(double cx, double cy, double r, tRgb c, double a = 1.0) {
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
      for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        Blend(x, y, c, a * std::clamp(r - d + 0.5, 0.0, 1.0));
      }
  }
  // A line of the width, its ends round.
  void Line(double x0, double y0, double x1, double y1, double width, tRgb c, double a = 1.0) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    const int steps = std::max(1, int(length * 2));
    for (int i = 0; i <= steps; ++i) {
      const double t = double(i) / steps;
      Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c, a);
    }
  }
  // Every other stretch of the line left out.
  void DashedLine(double x0, double y0, double x1, double y1, double width, double dash, tRgb c) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    for (double s = 0; s < length; s += 2 * dash) {
      const double e = std::min(length, s + dash);
      Line(x0 + (x1 - x0) * s / length, y0 + (y1 - y0) * s / length, x0 + (x1 - x0) * e / length,
           y0 + (y1 - y0) * e / length, width, c);
    }
  }
  // A polygon filled by the even-odd rule.
  void Polygon(const std::vector<tPoint>& points, tRgb c, double a = 1.0) {
    if (points.size() < 3) return;
    double top = points[0].second, bottom = top;
    for (const tPoint& p : points) top = std::min(top, p.second), bottom = std::max(bottom, p.second);
    for (int y = std::max(0, int(top)); y <= std::min(Height - 1, int(bottom)); ++y) {
      const double sy = y + 0.5;
      std::vector<double> xs;
      for (size_t i = 0; i < points.size(); ++i) {
        const tPoint& p = points[i];
        const tPoint& q = points[(i + 1) % points.size()];
        if ((p.second <= sy) != (q.second <= sy))
          xs.push_back(p.first + (sy - p.second) * (q.first - p.first) / (q.second - p.second));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2)
        for (int x = int(std::ceil(xs[i] - 0.5)); x < int(std::ceil(xs[i + 1] - 0.5)); ++x) Blend(x, y, c, a);
    }
  }
};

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

// A rectangle of a picture that a screen picture fills.
struct tArea {
  int X, Y, W, H;
};

// The pictures of the slides, each into its area. Every one is drawn from
// numbers alone, the same every time.
enum class eChartDetail { kCourse, kHarbour, kContourTrail, kPlain };
void DrawChartPicture(tPicture& p, tFont& font, const tArea& a, eChartDetail detail);
enum class eSonarDetail { kArches, kZoom, kFishSymbols, kWaypoint };
void DrawSonarPicture(tPicture& p, tFont& font, const tArea& a, eSonarDetail detail);
void DrawImagingPicture(tPicture& p, tFont& font, const tArea& a, bool wreck);
void DrawFlasherPicture(tPicture& p, tFont& font, const tArea& a);
void DrawHelmPicture(tPicture& p, tFont& font, const tArea& a);

}  // namespace demopictures
