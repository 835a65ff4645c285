// Draws the unit's built-in images (icons, symbols, swatches, button faces,
// gauges and splash panels) at their fixed sizes, the four 43 x 43 window
// icons and the chart database's 27 symbols (ChartSymbolPictures.cpp)
// after them, and writes them as one binary blob plus a C++ table that
// embeds it into the program.
//
//   ImageGenerator <output folder>
//
// The window image table (windows/WindowImageTable.h) says which built-in
// image the windows take for which use; those are drawn as that use wants
// (a tick, a dot, arrows, the message icons, the card symbol, page icons).
// The others get generic symbols and faces. 8-bit images hold colour-table
// entries (254 transparent), or colour indices (0 transparent) where the
// windows keep them indexed; 16-bit images hold RGB555. Everything is drawn
// from simple geometry, so the output is the same on every build.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ChartSymbolPictures.h"
#include "database/ChartSymbols.h"
#include "windows/DefaultMenus.h"
#include "windows/PageSelectorIcons.h"
#include "windows/WindowImageTable.h"

namespace {

struct tSize {
  int Width, Height, Count;
};

// 8-bit sizes (width, height, count); the first 15 of the 31 x 31 images are
// solid colour swatches unless the windows take them for something else.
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
constexpr int kBuiltInCount = 315;

constexpr uint8_t kTransparent = 254;

struct tImage {
  int Bits, Width, Height;
  std::vector<uint16_t> Pixels;
  uint16_t& At(int x, int y) { return Pixels[size_t(y) * Width + x]; }
  void Put(int x, int y, uint16_t v) {
    if (x >= 0 && y >= 0 && x < Width && y < Height) At(x, y) = v;
  }
};

uint16_t Rgb(int r, int g, int b) {
  auto c = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
  return uint16_t((c(r) & 0xF8) << 7 | (c(g) & 0xF8) << 2 | c(b) >> 3);
}

// The colours a picture is drawn in, as the image keeps them.
struct tInk {
  uint16_t Clear, Black, White, Grey, LightGrey, Red, Green, Blue, Yellow, DarkRed, Navy;
};
// Colour-table entries (the plain 8-bit images).
constexpr tInk kEntryInk{kTransparent, 0, 15, 8, 7, 12, 10, 9, 14, 4, 1};
// Colour indices that the theme maps to the same entries in the day theme
// (the indexed images follow the theme through them).
constexpr tInk kIndexInk{0, 12, 13, 14, 18, 26, 45, 31, 62, 70, 34};

// Shapes in unit coordinates: (u, v) in -1..1 across the image.
template <class tInside>
void Fill(tImage& image, uint16_t colour, tInside inside) {
  const double cx = (image.Width - 1) / 2.0, cy = (image.Height - 1) / 2.0;
  const double rx = std::max(image.Width / 2.0, 0.5), ry = std::max(image.Height / 2.0, 0.5);
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      if (inside((x - cx) / rx, (y - cy) / ry)) image.At(x, y) = colour;
}

void FillRect(tImage& image, int x1, int y1, int x2, int y2, uint16_t colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) image.Put(x, y, colour);
}

void FrameRect(tImage& image, int x1, int y1, int x2, int y2, uint16_t colour) {
  for (int x = x1; x <= x2; ++x) image.Put(x, y1, colour), image.Put(x, y2, colour);
  for (int y = y1; y <= y2; ++y) image.Put(x1, y, colour), image.Put(x2, y, colour);
}

// A line of the given thickness in pixel coordinates.
void Line(tImage& image, double x1, double y1, double x2, double y2, double thickness, uint16_t colour) {
  const double dx = x2 - x1, dy = y2 - y1, length2 = std::max(dx * dx + dy * dy, 1e-9);
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) {
      const double t = std::clamp(((x - x1) * dx + (y - y1) * dy) / length2, 0.0, 1.0);
      const double px = x1 + t * dx - x, py = y1 + t * dy - y;
      if (px * px + py * py <= thickness * thickness / 4.0) image.At(x, y) = colour;
    }
}

// A filled triangle pointing in a direction: 0 up, 1 down, 2 left, 3 right.
void Arrow(tImage& image, int direction, uint16_t colour) {
  const double w = image.Width, h = image.Height;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) {
      // Distance along the arrow from its base (0) to its tip (1) and
      // across from its axis (0) to the base's ends (1).
      double along, across;
      switch (direction) {
        case 0: along = 1.0 - (y + 0.5) / h, across = std::fabs((x + 0.5) / w * 2 - 1); break;
        case 1: along = (y + 0.5) / h, across = std::fabs((x + 0.5) / w * 2 - 1); break;
        case 2: along = 1.0 - (x + 0.5) / w, across = std::fabs((y + 0.5) / h * 2 - 1); break;
        default: along = (x + 0.5) / w, across = std::fabs((y + 0.5) / h * 2 - 1); break;
      }
      if (across <= 1.0 - along + 0.05) image.At(x, y) = colour;
    }
}

// Glyphs of 5 x 7 pixels for the message icons' marks.
constexpr const char* kGlyphs[][7] = {
    {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."},  // !
    {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."},  // i
    {"#...#", ".#.#.", "..#..", ".#.#.", "#...#", ".....", "....."},  // x
    {".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."},  // ?
};

void Glyph(tImage& image, int glyph, int x0, int y0, int scale, uint16_t colour) {
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 5; ++column)
      if (kGlyphs[glyph][row][column] == '#')
        FillRect(image, x0 + column * scale, y0 + row * scale, x0 + (column + 1) * scale - 1,
                 y0 + (row + 1) * scale - 1, colour);
}

tImage Blank(int bits, int width, int height, uint16_t value) {
  return tImage{bits, width, height, std::vector<uint16_t>(size_t(width) * height, value)};
}

// A generic 8-bit symbol: a framed disc, diamond, square or cross, chosen by
// the serial number so that neighbours look different.
tImage DrawSymbol(int width, int height, int serial, const tInk& ink) {
  tImage image = Blank(8, width, height, ink.Clear);
  const uint16_t colours[] = {ink.Blue, ink.Red, ink.Green, ink.Yellow, ink.Navy, ink.Grey, ink.DarkRed};
  const uint16_t body = colours[serial % 7], edge = serial % 3 == 0 ? ink.Black : ink.White;
  const double border = 1.0 - 2.0 / std::max(2.0, std::min(width, height) / 2.0 + 1);
  auto shape = [serial](double u, double v) {
    switch (serial % 4) {
      case 0: return std::sqrt(u * u + v * v);
      case 1: return std::fabs(u) + std::fabs(v);
      case 2: return std::max(std::fabs(u), std::fabs(v));
      default: return std::min(std::fabs(u), std::fabs(v)) * 3.0;
    }
  };
  Fill(image, edge, [&](double u, double v) { return shape(u, v) <= 1.0; });
  Fill(image, body, [&](double u, double v) { return shape(u, v) <= border; });
  return image;
}

// A waypoint symbol: eight shapes in eleven colourings, so that all 89
// differ; the first is the default flag.
tImage DrawWaypointSymbol(int width, int height, int k) {
  const tInk& ink = kEntryInk;
  tImage image = Blank(8, width, height, ink.Clear);
  const uint16_t colours[] = {ink.Red,  ink.Green, ink.Blue,    ink.Yellow, ink.Black, ink.White,
                              ink.Grey, ink.Navy,  ink.DarkRed, 11,         13};
  const uint16_t body = colours[(k / 8) % 11], edge = body == ink.Black ? ink.White : ink.Black;
  const int w = width - 1, h = height - 1;
  switch (k % 8) {
    case 0:  // a flag on a pole
      Line(image, 2, 1, 2, h, 2, edge);
      FillRect(image, 3, 1, w - 1, h / 2, body);
      FrameRect(image, 3, 1, w - 1, h / 2, edge);
      break;
    case 1:
      Fill(image, edge, [](double u, double v) { return u * u + v * v <= 1.0; });
      Fill(image, body, [](double u, double v) { return u * u + v * v <= 0.6; });
      break;
    case 2:
      Fill(image, edge, [](double u, double v) { return std::fabs(u) + std::fabs(v) <= 1.0; });
      Fill(image, body, [](double u, double v) { return std::fabs(u) + std::fabs(v) <= 0.7; });
      break;
    case 3: FillRect(image, 1, 1, w - 1, h - 1, body), FrameRect(image, 1, 1, w - 1, h - 1, edge); break;
    case 4:  // a triangle
      Fill(image, body, [](double u, double v) { return v <= 0.9 && std::fabs(u) <= (v + 0.9) / 1.8; });
      break;
    case 5:  // a cross
      Line(image, 2, 2, w - 2, h - 2, 3, body), Line(image, w - 2, 2, 2, h - 2, 3, body);
      break;
    case 6:  // a ring with a dot
      Fill(image, body,
           [](double u, double v) { return std::hypot(u, v) <= 1.0 && std::hypot(u, v) >= 0.7; });
      Fill(image, edge, [](double u, double v) { return std::hypot(u, v) <= 0.25; });
      break;
    default:  // a star of two squares
      Fill(image, body, [](double u, double v) {
        return std::max(std::fabs(u), std::fabs(v)) <= 0.7 || std::fabs(u) + std::fabs(v) <= 0.95;
      });
      break;
  }
  return image;
}

// The north indicator of sector 0..15: an arrowhead pointing away from the
// indicator's centre, 22.5 degrees clockwise from up per sector, in red
// with a black edge so that it shows on light and dark charts.
tImage DrawNorthSector(int width, int height, int sector) {
  const tInk& ink = kEntryInk;
  tImage image = Blank(8, width, height, ink.Clear);
  const double angle = sector * 22.5 * 3.141592653589793 / 180.0;
  const double sx = std::sin(angle), sy = -std::cos(angle);
  auto arrowhead = [&](double grow) {
    return [=](double u, double v) {
      const double along = u * sx + v * sy, across = u * -sy + v * sx;
      // Twice as long as wide, so that it reads as an arrow at every angle.
      return along >= -0.85 - grow && along <= 0.9 + grow && std::fabs(across) <= (0.9 + grow - along) * 0.28;
    };
  };
  Fill(image, ink.Black, arrowhead(0.12));
  Fill(image, ink.Red, arrowhead(0.0));
  return image;
}

// The mark of a replayed sonar log's position: a yellow ring round a dot.
tImage DrawReplayMark(int width, int height) {
  const tInk& ink = kEntryInk;
  tImage image = Blank(8, width, height, ink.Clear);
  Fill(image, ink.Black, [](double u, double v) { return std::hypot(u, v) <= 1.0; });
  Fill(image, ink.Yellow, [](double u, double v) { return std::hypot(u, v) <= 0.85; });
  Fill(image, ink.Black, [](double u, double v) { return std::hypot(u, v) <= 0.55; });
  Fill(image, ink.Yellow, [](double u, double v) { return std::hypot(u, v) <= 0.4; });
  Fill(image, ink.Black, [](double u, double v) { return std::hypot(u, v) <= 0.15; });
  return image;
}

// A 16-bit face: a bevelled button, a round gauge or a shaded panel.
tImage DrawFace(int width, int height, int serial) {
  tImage image = Blank(16, width, height, 0);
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

// What a window of a default page shows, by its window id.
enum class ePane { kChart, kSonar, kDownLooking, kSteer, kDataPanel, kOther };
ePane PaneOfWindow(int32_t id) {
  if (id == 3002 || id == 3003) return ePane::kChart;
  if (id >= 1000 && id <= 1007) return ePane::kSonar;
  if (id >= 1008 && id <= 1011) return ePane::kDownLooking;
  if (id == 3005) return ePane::kSteer;
  if (id == 3010) return ePane::kDataPanel;
  return ePane::kOther;
}

// One pane of a page icon in the rectangle a1..a2, b1..b2: chart blue with
// a coast, conventional sonar dark with a yellow bottom line, down-looking
// imaging in bronze bands with a dark water column, the steer page's lane
// running to the horizon, the data panel's grey rows.
void DrawPane(tImage& image, ePane pane, int a1, int b1, int a2, int b2) {
  const int w = std::max(1, a2 - a1), h = std::max(1, b2 - b1);
  for (int y = b1; y <= b2; ++y)
    for (int x = a1; x <= a2; ++x) {
      const double u = double(x - a1) / w, v = double(y - b1) / h;
      uint16_t colour = Rgb(90, 90, 90);
      switch (pane) {
        case ePane::kChart: {
          // Open water with a coast in the upper left and its shallows.
          const double coast = u + 0.7 * v - 0.55 - 0.06 * std::sin(v * 14.0);
          colour = coast < 0.0 ? Rgb(200, 180, 110) : coast < 0.08 ? Rgb(160, 205, 245) : Rgb(60, 130, 215);
          break;
        }
        case ePane::kSonar: {
          const double bottom = 0.65 + 0.12 * std::sin(u * 5.0 + 1.0);
          colour = v > bottom ? Rgb(160, 90, 40) : v > bottom - 0.06 ? Rgb(250, 220, 60) : Rgb(10, 20, 60);
          break;
        }
        case ePane::kDownLooking: {
          const double bottom = 0.6 + 0.1 * std::sin(u * 4.0 + 2.0);
          const int band = int(200 + 40 * std::sin(v * 40.0 + u * 3.0));
          colour = v < 0.08     ? Rgb(20, 15, 5)
                   : v > bottom ? Rgb(band, band * 3 / 4, band / 3)
                                : Rgb(30, 22, 10);
          break;
        }
        case ePane::kSteer: {
          // The lane narrows from the bottom edge to a point high up.
          const double half = 0.05 + 0.35 * std::max(0.0, v - 0.15) / 0.85;
          const bool lane = v > 0.15 && std::fabs(u - 0.5) < half;
          const bool edge = lane && std::fabs(u - 0.5) > half - 0.04;
          colour = edge ? Rgb(255, 255, 255) : lane ? Rgb(40, 60, 140) : Rgb(15, 25, 60);
          break;
        }
        case ePane::kDataPanel: {
          const bool row = int(v * 8.0) % 2 == 1 && u > 0.15 && u < 0.85;
          colour = row ? Rgb(240, 240, 240) : Rgb(110, 110, 120);
          break;
        }
        case ePane::kOther: break;
      }
      image.Put(x, y, colour);
    }
}

// A page icon of the page carousel: a framed screen showing the panes of
// the page its series opens (the page kind of its large image), laid out as
// that page's first default layout lays out its windows, on transparent
// corners. So the picture is the page the carousel opens, by construction.
tImage DrawPageIcon(int size, int largeImage) {
  tImage image = Blank(16, size, size, 255);
  const int m = std::max(2, size / 14), x1 = m, y1 = m + size / 8, x2 = size - 1 - m,
            y2 = size - 1 - m - size / 8;
  FillRect(image, x1 - 2, y1 - 2, x2 + 2, y2 + 2, Rgb(40, 40, 40));
  const int32_t kind = CarouselPageKindOfImage(largeImage);
  for (const tDefaultPage& page : kDefaultPages) {
    if (page.Mode != kind || page.EntryCount == 0) continue;
    const tDefaultEntry& entry = page.Entries[0];
    const int spanX = x2 - x1 + 1, spanY = y2 - y1 + 1;
    for (int i = 0; i < entry.WindowCount; ++i) {
      const tDefaultWindow& window = entry.Windows[i];
      // A one-pixel gap of the frame's grey between panes.
      const int a1 = x1 + window.X * spanX / 800 + (window.X > 0 ? 1 : 0);
      const int b1 = y1 + window.Y * spanY / 480 + (window.Y > 0 ? 1 : 0);
      const int a2 = x1 + (window.X + window.Width) * spanX / 800 - 1;
      const int b2 = y1 + (window.Y + window.Height) * spanY / 480 - 1;
      DrawPane(image, PaneOfWindow(window.Id), a1, b1, a2, b2);
    }
    break;
  }
  return image;
}

// The card-access symbol: a memory card with its cut corner, contacts and a
// green activity light.
tImage DrawCardAccess(int width, int height) {
  const tInk& ink = kEntryInk;
  tImage image = Blank(8, width, height, ink.Clear);
  const int cut = width / 3;
  for (int y = 1; y < height - 1; ++y)
    for (int x = 1; x < width - 1; ++x)
      if (x - (width - 1 - cut) < y) image.At(x, y) = ink.Navy;
  for (int i = 0; i < 4; ++i) FillRect(image, 4 + i * 4, 4, 5 + i * 4, 9, ink.Yellow);
  FillRect(image, width / 2 - 3, height - 10, width / 2 + 3, height - 4, ink.Green);
  return image;
}

// The 43 x 43 message icons: a warning triangle with "!", an information
// disc with "i", an error disc with "x" and a question disc with "?".
tImage DrawMessageIcon(ePicture picture) {
  const tInk& ink = kEntryInk;
  tImage image = Blank(8, kWindowIconSize, kWindowIconSize, ink.Clear);
  const int scale = 4, glyphX = (kWindowIconSize - 5 * scale) / 2, glyphY = (kWindowIconSize - 7 * scale) / 2;
  switch (picture) {
    case ePicture::kIconWarning:
      Fill(image, ink.Black, [](double u, double v) { return v <= 0.98 && std::fabs(u) <= (v + 1.0) / 2.0; });
      Fill(image, ink.Yellow,
           [](double u, double v) { return v <= 0.86 && std::fabs(u) <= (v + 0.7) / 2.0 - 0.04; });
      Glyph(image, 0, glyphX, glyphY + 5, scale, ink.Black);
      break;
    case ePicture::kIconInformation:
    case ePicture::kIconError:
    case ePicture::kIconQuestion: {
      const uint16_t disc = picture == ePicture::kIconError ? ink.Red : ink.Blue;
      Fill(image, ink.Black, [](double u, double v) { return u * u + v * v <= 1.0; });
      Fill(image, disc, [](double u, double v) { return u * u + v * v <= 0.85; });
      const int glyph = picture == ePicture::kIconInformation ? 1 : picture == ePicture::kIconError ? 2 : 3;
      Glyph(image, glyph, glyphX, glyphY + (glyph == 2 ? 4 : 0), scale, ink.White);
      break;
    }
    default: break;
  }
  return image;
}

// A picture the windows want at this image's place.
tImage DrawWindowPicture(const tWindowImageRow& row) {
  const int w = row.Width, h = row.Height;
  const bool indexed = row.Store == eImageStore::kIndexed;
  const tInk& ink = indexed ? kIndexInk : kEntryInk;
  if (row.Store == eImageStore::kPlain16) {
    switch (row.Picture) {
      case ePicture::kCarouselIcon: return DrawPageIcon(w, row.Detail);
      case ePicture::kArrowLeft:
      case ePicture::kArrowRight: {
        tImage image = Blank(16, w, h, 255);
        Arrow(image, row.Picture == ePicture::kArrowLeft ? 2 : 3, Rgb(255, 255, 255));
        return image;
      }
      case ePicture::kTransducerPicture: {
        tImage image = DrawFace(w, h, 5);
        for (int i = 0; i < 3; ++i) {
          const double cx = w * (i + 1) / 4.0, cy = h / 2.0;
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
              if (std::pow((x - cx) / (40.0 + 15 * i), 2) + std::pow((y - cy) / (90.0 - 20 * i), 2) <= 1.0)
                image.At(x, y) = Rgb(60 + 40 * i, 60, 70);
        }
        return image;
      }
      default: return DrawFace(w, h, row.Detail);
    }
  }
  tImage image = Blank(8, w, h, ink.Clear);
  switch (row.Picture) {
    case ePicture::kSwatch: {
      // Fifteen solid colours; the white one keeps a grey edge so that it
      // shows on a light list.
      tImage swatch = Blank(8, w, h, uint16_t(row.Detail));
      if (row.Detail == ink.White) FrameRect(swatch, 0, 0, w - 1, h - 1, ink.Grey);
      return swatch;
    }
    case ePicture::kCheckBox:
    case ePicture::kCheckBoxTicked:
      FillRect(image, 0, 0, w - 1, h - 1, ink.White);
      FrameRect(image, 0, 0, w - 1, h - 1, ink.Grey);
      FrameRect(image, 1, 1, w - 2, h - 2, ink.Black);
      if (row.Picture == ePicture::kCheckBoxTicked) {
        Line(image, w * 0.22, h * 0.5, w * 0.42, h * 0.72, 3, ink.Black);
        Line(image, w * 0.42, h * 0.72, w * 0.78, h * 0.26, 3, ink.Black);
      }
      return image;
    case ePicture::kRadioOff:
    case ePicture::kRadioOn:
      Fill(image, ink.Grey, [](double u, double v) { return u * u + v * v <= 1.0; });
      Fill(image, ink.White, [](double u, double v) { return u * u + v * v <= 0.7; });
      if (row.Picture == ePicture::kRadioOn)
        Fill(image, ink.Black, [](double u, double v) { return u * u + v * v <= 0.22; });
      return image;
    case ePicture::kArrowUp: Arrow(image, 0, ink.Black); return image;
    case ePicture::kArrowDown: Arrow(image, 1, ink.Black); return image;
    case ePicture::kArrowDownFocused: Arrow(image, 1, ink.Blue); return image;
    case ePicture::kArrowLeft: Arrow(image, 2, ink.Black); return image;
    case ePicture::kArrowRight: Arrow(image, 3, ink.Black); return image;
    case ePicture::kMarkFocused:
    case ePicture::kMarkUnfocused:
      Fill(image, row.Picture == ePicture::kMarkFocused ? ink.Red : ink.Grey,
           [](double u, double v) { return std::fabs(u) * 0.6 + std::fabs(v) <= 0.9; });
      return image;
    case ePicture::kTrackPattern:
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.At(x, y) = (x + y) % 2 ? ink.Grey : ink.White;
      return image;
    case ePicture::kHatchPattern:
      // Opaque: a pattern is copied as it is, so no pixel is transparent.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.At(x, y) = (x + y) % 8 < 2 ? ink.Grey : ink.Black;
      return image;
    case ePicture::kTreeCollapsed:
    case ePicture::kTreeExpanded:
      FillRect(image, 2, 2, w - 3, h - 3, ink.White);
      FrameRect(image, 2, 2, w - 3, h - 3, ink.Grey);
      FillRect(image, 5, h / 2 - 1, w - 6, h / 2, ink.Black);
      if (row.Picture == ePicture::kTreeCollapsed) FillRect(image, w / 2 - 1, 5, w / 2, h - 6, ink.Black);
      return image;
    case ePicture::kCardAccess: return DrawCardAccess(w, h);
    case ePicture::kIconWarning:
    case ePicture::kIconInformation:
    case ePicture::kIconError:
    case ePicture::kIconQuestion: return DrawMessageIcon(row.Picture);
    case ePicture::kWaypointSymbol: return DrawWaypointSymbol(w, h, row.Detail);
    case ePicture::kNorthSector: return DrawNorthSector(w, h, row.Detail);
    case ePicture::kReplayMark: return DrawReplayMark(w, h);
    case ePicture::kDestinationMarker:
      Fill(image, ink.Red, [](double u, double v) { return u * u + v * v <= 1.0; });
      Fill(image, ink.White, [](double u, double v) { return u * u + v * v <= 0.45; });
      Fill(image, ink.Red, [](double u, double v) { return u * u + v * v <= 0.12; });
      return image;
    case ePicture::kTickMark: return Blank(8, w, h, ink.White);
    case ePicture::kRecording:
    case ePicture::kRecordingDim:
      Fill(image, row.Picture == ePicture::kRecording ? ink.Red : ink.DarkRed,
           [](double u, double v) { return u * u + v * v <= 0.8; });
      return image;
    case ePicture::kReplayStopped:
    case ePicture::kReplayStoppedDim:
      FillRect(image, w / 4, h / 4, w - 1 - w / 4, h - 1 - h / 4,
               row.Picture == ePicture::kReplayStopped ? ink.Black : ink.Grey);
      return image;
    case ePicture::kReplayRunning:
    case ePicture::kReplayRunningDim: {
      tImage play = Blank(8, w, h, ink.Clear);
      Arrow(play, 3, row.Picture == ePicture::kReplayRunning ? ink.Green : ink.Grey);
      return play;
    }
    default: return DrawSymbol(w, h, row.Detail, ink);
  }
}

// The fish symbol: an ellipse body with a tail, in the drawing colour (254
// becomes slot 0 when drawn) on transparent 255, outlined in entry 0.
tImage DrawFish(int width, int height) {
  tImage image = Blank(8, width, height, 255);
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

const tWindowImageRow* WindowRowOf(int source) {
  for (const tWindowImageRow& row : kWindowImages)
    if (row.Source == source) return &row;
  return nullptr;
}

std::string TableRow(const tImage& image, size_t offset) {
  return "    {" + std::to_string(image.Bits) + ", " + std::to_string(image.Width) + ", " +
         std::to_string(image.Height) + ", " + std::to_string(offset) + "},\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ImageGenerator <output folder>\n");
    return 2;
  }
  std::vector<tImage> images;
  int serial = 0, swatches = 0;
  auto add = [&](int bits, int width, int height, bool swatch) {
    const int source = int(images.size());
    if (const tWindowImageRow* row = WindowRowOf(source)) {
      if (row->Width != width || row->Height != height ||
          (bits == 16) != (row->Store == eImageStore::kPlain16)) {
        std::fprintf(stderr, "window image %d wants %d x %d, built-in %d is %d x %d\n", row->Number,
                     row->Width, row->Height, source, width, height);
        std::exit(1);
      }
      images.push_back(DrawWindowPicture(*row));
    } else if (bits == 16) {
      images.push_back(DrawFace(width, height, serial));
    } else if (swatch) {
      images.push_back(Blank(8, width, height, uint16_t(swatches++ % 15)));
    } else {
      images.push_back(DrawSymbol(width, height, serial, kEntryInk));
    }
    ++serial;
  };
  for (const tSize& size : kEightBit)
    for (int i = 0; i < size.Count; ++i)
      add(8, size.Width, size.Height, size.Width == 31 && size.Height == 31 && i < 15);
  for (const tSize& size : kSixteenBit)
    for (int i = 0; i < size.Count; ++i) add(16, size.Width, size.Height, false);
  for (const tSize& size : kFish) images.push_back(DrawFish(size.Width, size.Height));
  if (images.size() != kBuiltInCount) return 1;
  // The window icons follow the built-in images in the blob.
  for (int icon = 0; icon < kWindowIconCount; ++icon)
    if (const tWindowImageRow* row = WindowRowOf(kWindowIconSource + icon))
      images.push_back(DrawMessageIcon(row->Picture));

  // The chart database's symbols follow the window icons.
  for (tSymbolPicture& picture : DrawChartSymbolPictures())
    images.push_back(tImage{8, picture.Width, picture.Height,
                            std::vector<uint16_t>(picture.Pixels.begin(), picture.Pixels.end())});
  constexpr size_t kFirstSymbol = kBuiltInCount + kWindowIconCount;

  const std::string folder = argv[1];
  const std::string blobPath = folder + "/BuiltInImages.bin";
  FILE* blob = std::fopen(blobPath.c_str(), "wb");
  if (!blob) return 1;
  std::string table, icons, symbols;
  size_t offset = 0;
  for (size_t n = 0; n < images.size(); ++n) {
    const tImage& image = images[n];
    (n < kBuiltInCount ? table : n < kFirstSymbol ? icons : symbols) += TableRow(image, offset);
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
               "#include \"graphics/BuiltInImages.h\"\n"
               "#include \"database/ChartSymbols.h\"\n"
               "#include \"windows/WindowImageTable.h\"\n\n"
               "const tBuiltInImageInfo kBuiltInImageTable[kBuiltInImageCount] = {\n%s};\n\n"
               "const tBuiltInImageInfo kWindowIconTable[kWindowIconCount] = {\n%s};\n\n"
               "const tBuiltInImageInfo kChartSymbolTable[kChartSymbolCount] = {\n%s};\n\n"
               "asm(\".section .rodata\\n.balign 16\\n.global kBuiltInImageData\\n"
               "kBuiltInImageData:\\n.incbin \\\"%s\\\"\\n.previous\\n\");\n",
               table.c_str(), icons.c_str(), symbols.c_str(), blobPath.c_str());
  if (std::fclose(source) != 0) return 1;
  std::printf("%zu images, %zu bytes\n", images.size(), offset);
  return images.size() == kFirstSymbol + kChartSymbolCount ? 0 : 1;
}
