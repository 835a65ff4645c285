// Glyph and symbol blits on the core's raster: placement by direction, the
// advance (also at an angle, against the ray's exit point in doubles),
// transparency, clipping and the symbol checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "RasterTestSupport.h"
#include "chartlib/core/NavBitmapFont.h"
#include "chartlib/core/NavSymbols.h"
#include "kernel/Maths.h"

namespace {

using namespace Orvane;
using raster_test::Raster;

constexpr uint16_t kGlyphBack = 0x1234, kGlyphPen = 0xF800;

// A one-glyph font: every code points at one record of the given width byte
// and rows (bottom row first, one byte a row).
struct TinyFont {
  std::vector<uint8_t> table;
  NavBitmapFont font;
  TinyFont(uint8_t widthByte, int32_t cellWidth, std::vector<uint8_t> rows) {
    table.assign(1028 + 1 + rows.size(), 0);
    for (int32_t i = 0; i < 256; ++i) {
      table[size_t(4 * i)] = 1028 & 0xFF;
      table[size_t(4 * i + 1)] = 1028 >> 8;
    }
    table[1028] = widthByte;
    std::copy(rows.begin(), rows.end(), table.begin() + 1029);
    font.glyphTable = table.data();
    font.cellWidth = cellWidth;
    font.cellHeight = int32_t(rows.size());
    font.bytesPerRow = 1;
    font.recordSize = 1 + font.cellHeight;
  }
};

void UseFont(NavRasterContext& c, const NavBitmapFont& f) {
  NavRasterRegisterTextFont(&f, 69);
  NavRasterSelectTextFont(c, 69);
}

class NavGlyphBlitTest : public raster_test::tRasterRegistryTest {};

// Where the ray at `degrees` leaves the w x h box laid into its quadrant,
// each coordinate rounded half away from zero.
NavAdvance RayExit(double degrees, double w, double h) {
  const double a = degrees * kRadiansPerDegree, cx = std::cos(a), cy = std::sin(a);
  const double tx = std::fabs(cx) < 1e-12 ? INFINITY : w / std::fabs(cx);
  const double ty = std::fabs(cy) < 1e-12 ? INFINITY : h / std::fabs(cy);
  const double t = std::min(tx, ty);
  auto rnd = [](double v) { return int32_t(v > 0 ? v + 0.5 : v - 0.5); };
  return {rnd(t * cx), rnd(t * cy)};
}

TEST_F(NavGlyphBlitTest, AdvanceAtAngleFollowsTheRay) {
  struct Cell {
    int32_t width, rows, xs, ys;
  } cells[] = {{6, 6, 1, 1}, {6, 12, 1, 1}, {6, 6, 2, 2}, {9, 15, 1, 2}};
  for (const Cell& k : cells)
    for (int32_t angle = 0; angle < 360; angle += 15) {
      NavAdvance got{-99, -99};
      NavTextAdvanceAtAngle(angle, k.width, k.rows, k.xs, k.ys, got);
      const NavAdvance want = RayExit(angle, k.width * k.xs, k.rows * k.ys);
      EXPECT_EQ(got.dx, want.dx) << angle << " deg, " << k.width << "x" << k.rows;
      EXPECT_EQ(got.dy, want.dy) << angle << " deg, " << k.width << "x" << k.rows;
    }
  NavAdvance square;
  NavTextAdvanceAtAngle(45, 8, 8, 1, 1, square);
  EXPECT_EQ(square.dx, 8);
  EXPECT_EQ(square.dy, 8);
  NavAdvance kept{3, 4};
  for (double bad : {-1.0, 360.0, std::nan("")}) {
    NavTextAdvanceAtAngle(bad, 8, 8, 1, 1, kept);
    EXPECT_EQ(kept.dx, 3);
    EXPECT_EQ(kept.dy, 4);
  }
}

TEST_F(NavGlyphBlitTest, PlacementAndAdvanceByDirection) {
  // One set bit: column 1 of glyph row 2 (from the bottom), a 4 x 3 cell.
  TinyFont tiny(4, 4, {0x00, 0x00, 0x02});
  struct Case {
    uint8_t direction;
    int32_t dx, drow;  // the pixel from the origin (memory rows)
    int32_t advanceX, advanceRow;
  } cases[] = {{0, 1, -2, 4, 0}, {1, 1, -2, 0, 3}, {2, -2, -1, 0, -4}, {3, 2, 1, 0, 4}};
  for (const Case& k : cases) {
    Raster r(40, 40, kGlyphBack);
    UseFont(r.c, tiny.font);
    r.c.textDirection = k.direction;
    r.c.transparent = 1;
    NavRasterSetForeground(r.c, kGlyphPen);
    r.c.x = 20, r.c.row = 20;
    EXPECT_EQ(NavRasterDrawGlyph(r.c, 'A'), kNavOk);
    EXPECT_EQ(r.Drawn(kGlyphBack), (std::set<std::pair<int32_t, int32_t>>{{20 + k.dx, 20 + k.drow}}))
        << "direction " << int(k.direction);
    EXPECT_EQ(r.c.x, 20 + k.advanceX) << int(k.direction);
    EXPECT_EQ(r.c.row, 20 + k.advanceRow) << int(k.direction);
    EXPECT_EQ(r.c.lastGlyphWidth, 4);
  }
}

TEST_F(NavGlyphBlitTest, WidthByteIsLimitedToTheCell) {
  TinyFont wide(20, 6, {0xFF, 0xFF});
  Raster r(40, 20, kGlyphBack);
  UseFont(r.c, wide.font);
  NavRasterSetForeground(r.c, kGlyphPen);
  r.c.x = 5, r.c.row = 10;
  NavRasterDrawGlyph(r.c, 'x');
  EXPECT_EQ(r.Drawn(kGlyphBack).size(), 12u);  // 6 columns x 2 rows, no more
  EXPECT_EQ(r.c.x, 11);
  EXPECT_EQ(r.c.lastGlyphWidth, 6);
  EXPECT_TRUE(r.GuardsIntact());
}

// A glyph whose rows change in place, at the same address, draws its new
// rows the next time, opaque and transparent.
TEST_F(NavGlyphBlitTest, GlyphChangedInPlaceDrawsItsNewRows) {
  using Pixels = std::vector<std::pair<int32_t, int32_t>>;
  TinyFont tiny(6, 6, {0x01, 0x00, 0x20});
  // The pixels in the pen; the others of the 6 x 3 cell count when opaque.
  auto draw = [&](uint8_t transparent, size_t& drawn) {
    Raster r(40, 20, kGlyphBack);
    UseFont(r.c, tiny.font);
    NavRasterSetForeground(r.c, kGlyphPen);
    r.c.transparent = transparent;
    r.c.x = 4, r.c.row = 10;
    NavRasterDrawGlyph(r.c, 'a');
    Pixels pens;
    for (const auto& p : r.Drawn(kGlyphBack))
      if (r.At(p.first, p.second) == kGlyphPen) pens.push_back(p);
    drawn = r.Drawn(kGlyphBack).size();
    return pens;
  };
  for (uint8_t transparent : {0, 1}) {
    size_t drawn = 0;
    tiny.table[1029] = 0x01, tiny.table[1030] = 0x00, tiny.table[1031] = 0x20;
    EXPECT_EQ(draw(transparent, drawn), (Pixels{{4, 10}, {9, 8}})) << int(transparent);
    tiny.table[1029] = 0x00, tiny.table[1030] = 0x0C, tiny.table[1031] = 0x00;
    EXPECT_EQ(draw(transparent, drawn), (Pixels{{6, 9}, {7, 9}})) << int(transparent);
    EXPECT_EQ(drawn, transparent ? 2u : 18u) << int(transparent);
  }
}

TEST_F(NavGlyphBlitTest, OpaqueAndTransparentCellsWithScale) {
  NavCoreRegisterFonts(0);
  const NavBitmapFont& f = NavCoreBuiltInFont(2);
  const uint8_t* glyph = NavFontGlyph(f, 'W');
  int32_t set = 0;
  for (int32_t k = 0; k < f.cellHeight; ++k)
    for (int32_t col = 0; col < f.cellWidth; ++col)
      set += (glyph[1 + k * f.bytesPerRow + col / 8] >> (col % 8)) & 1;
  ASSERT_GT(set, 0);
  for (uint8_t direction = 0; direction < 4; ++direction) {
    // Opaque text in pen colour 0 covers its whole (scaled) cell in 0.
    Raster opaque(80, 80, kGlyphBack);
    NavRasterSelectTextFont(opaque.c, 2);
    NavRasterSetTextScale(opaque.c, 2, 1);
    NavRasterSetForeground(opaque.c, 0);
    opaque.c.textDirection = direction;
    opaque.c.x = 40, opaque.c.row = 40;
    NavRasterDrawGlyph(opaque.c, 'W');
    EXPECT_EQ(int32_t(opaque.Drawn(kGlyphBack).size()), f.cellWidth * f.cellHeight * 2) << int(direction);
    for (const auto& p : opaque.Drawn(kGlyphBack)) EXPECT_EQ(opaque.At(p.first, p.second), 0);

    // Transparent text touches only its set bits.
    Raster clear(80, 80, kGlyphBack);
    NavRasterSelectTextFont(clear.c, 2);
    NavRasterSetTextScale(clear.c, 2, 1);
    NavRasterSetForeground(clear.c, kGlyphPen);
    clear.c.transparent = 1;
    clear.c.textDirection = direction;
    clear.c.x = 40, clear.c.row = 40;
    NavRasterDrawGlyph(clear.c, 'W');
    EXPECT_EQ(int32_t(clear.Drawn(kGlyphBack).size()), set * 2) << int(direction);
    EXPECT_EQ(clear.c.foreground, kGlyphPen);
  }
}

TEST_F(NavGlyphBlitTest, ClippedGlyphsAndTextLoop) {
  NavCoreRegisterFonts(0);
  Raster r(30, 20, kGlyphBack);
  NavRasterSelectTextFont(r.c, 5);
  NavRasterSetForeground(r.c, kGlyphPen);
  r.c.x = 20, r.c.row = 5;  // far past the right and top edges
  EXPECT_EQ(NavRasterDrawGlyph(r.c, 'M'), kNavRasterOutside);
  EXPECT_TRUE(r.GuardsIntact());
  r.c.x = std::numeric_limits<int32_t>::max() - 3;
  EXPECT_EQ(NavRasterDrawGlyph(r.c, 'M'), kNavRasterOutside);
  EXPECT_EQ(r.c.x, std::numeric_limits<int32_t>::max());  // the advance saturates

  // The string loop uses the registered glyph blit: backwards at 180 degrees.
  Raster a(100, 30, kGlyphBack), b(100, 30, kGlyphBack);
  for (Raster* t : {&a, &b}) {
    NavRasterSelectTextFont(t->c, 1);
    NavRasterSetForeground(t->c, kGlyphPen);
    t->c.transparent = 1;
    NavRasterMoveTo(t->c, 60, 10);
  }
  NavRasterSetAngle(a.c, 180);
  NavRasterDrawText(a.c, reinterpret_cast<const uint8_t*>("AB"));
  EXPECT_EQ(a.c.x, 48);
  NavRasterMoveTo(b.c, 54, 10);
  NavRasterDrawText(b.c, reinterpret_cast<const uint8_t*>("AB"));
  EXPECT_EQ(a.Pixels(), b.Pixels());  // drawn last letter first, "AB" at 180 degrees still reads AB

  NavRasterAbort(r.c);
  EXPECT_EQ(NavRasterDrawGlyph(r.c, 'M'), kNavRasterAborted);
}

// Glyphs around a clip inside the raster, wholly outside it on each side,
// one pixel short of it and one pixel into it, against the cell rule: each
// visited cell (a set bit, or any bit when opaque) writes its pixels inside
// the clip, and a visited pixel outside the clip reports the glyph outside.
// A blank glyph, and one whose only bit lies past its width, visit nothing.
TEST_F(NavGlyphBlitTest, GlyphsAroundTheClipFollowTheCellRule) {
  constexpr int32_t kW = 60, kH = 50, kClipX0 = 20, kClipX1 = 39, kClipRow0 = 15, kClipRow1 = 34;
  const TinyFont letter(5, 5, {0x11, 0x0A, 0x04, 0x0A, 0x11, 0x1F});
  const TinyFont blank(5, 5, {0x00, 0x00, 0x00});
  const TinyFont pastWidth(3, 8, {0x00, 0x20, 0x00});
  struct tScale {
    int32_t xs, ys;
  };
  for (const TinyFont* font : {&letter, &blank, &pastWidth})
    for (const tScale scale : {tScale{1, 1}, tScale{2, 3}})
      for (const uint8_t transparent : {uint8_t(0), uint8_t(1)}) {
        const NavBitmapFont& f = font->font;
        const uint8_t* glyph = f.glyphTable + 1028;
        const int32_t w = std::min<int32_t>(glyph[0], f.cellWidth), rows = f.cellHeight;
        const int32_t across = w * scale.xs, up = rows * scale.ys;
        // Left edges and top rows (x, r0) that put the cell wholly outside,
        // just outside and just inside each side of the clip, and inside.
        std::vector<std::pair<int32_t, int32_t>> places = {{kClipX0 - across - 6, 25},
                                                           {kClipX0 - across, 25},
                                                           {kClipX0 - across + 1, 25},
                                                           {kClipX1 + 7, 25},
                                                           {kClipX1 + 1, 25},
                                                           {kClipX1, 25},
                                                           {28, kClipRow0 - 9},
                                                           {28, kClipRow0 - 1},
                                                           {28, kClipRow0},
                                                           {28, kClipRow1 + up + 4},
                                                           {28, kClipRow1 + up},
                                                           {28, kClipRow1 + up - 1},
                                                           {kClipX0 - across, kClipRow0 - 1},
                                                           {28, 25}};
        for (const auto& [x0, r0] : places) {
          Raster r(kW, kH, kGlyphBack);
          UseFont(r.c, f);
          NavRasterSetTextScale(r.c, uint8_t(scale.xs), uint8_t(scale.ys));
          NavRasterSetForeground(r.c, kGlyphPen);
          r.c.transparent = transparent;
          r.c.clipX0 = kClipX0, r.c.clipX1 = kClipX1, r.c.clipRow0 = kClipRow0, r.c.clipRow1 = kClipRow1;
          r.c.x = x0, r.c.row = r0;
          std::vector<uint16_t> want(size_t(kW * kH), kGlyphBack);
          bool outside = false;
          for (int32_t k = 0; k < rows; ++k)
            for (int32_t col = 0; col < w; ++col) {
              const bool set = (glyph[1 + k] >> col) & 1;
              if (!set && transparent) continue;
              for (int32_t j = 0; j < scale.ys; ++j)
                for (int32_t i = 0; i < scale.xs; ++i) {
                  const int32_t x = x0 + col * scale.xs + i, row = r0 - (k + 1) * scale.ys + 1 + j;
                  if (x < kClipX0 || x > kClipX1 || row < kClipRow0 || row > kClipRow1)
                    outside = true;
                  else
                    want[size_t(row * kW + x)] = set ? kGlyphPen : 0;
                }
            }
          const std::string what = "glyph width " + std::to_string(w) + " scale " + std::to_string(scale.xs) +
                                   "x" + std::to_string(scale.ys) + " transparent " +
                                   std::to_string(transparent) + " at " + std::to_string(x0) + ", " +
                                   std::to_string(r0);
          EXPECT_EQ(NavRasterDrawGlyph(r.c, 'A'), outside ? kNavRasterOutside : kNavOk) << what;
          EXPECT_EQ(r.c.x, x0 + across) << what;
          EXPECT_EQ(r.c.row, r0) << what;
          EXPECT_EQ(r.c.foreground, kGlyphPen) << what;
          int32_t wrong = 0;
          for (int32_t row = 0; row < kH; ++row)
            for (int32_t x = 0; x < kW; ++x)
              if (r.At(x, row) != want[size_t(row * kW + x)] && wrong++ < 3)
                ADD_FAILURE() << what << ": pixel " << x << ", " << row;
          EXPECT_TRUE(r.GuardsIntact()) << what;
        }
      }
}

// A 4 x 2 symbol at 4 bits: bottom row 0xA1 0x7F, top row 0x23 0x45.
const uint8_t kGlyphSymbol[] = {0xA1, 0x7F, 0x23, 0x45};
const uint16_t kGlyphPalette[16] = {0x0000, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777,
                                    0x8888, 0x9999, 0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD, 0xEEEE, 0xFFFF};

Raster SymbolRaster(int32_t paletteEntries) {
  Raster r(20, 20, kGlyphBack);
  NavRasterRegisterSymbolSet(r.c, kGlyphSymbol, 40, 4, 2, 4);
  NavRasterSetSymbolDepth(40, 4);
  if (paletteEntries) NavRasterSetPalette(r.c, kGlyphPalette, paletteEntries);
  r.c.x = 8, r.c.row = 10;
  return r;
}

TEST_F(NavGlyphBlitTest, SymbolPixelsByDirection) {
  // Pixel (p, symbol row) of each direction, in memory rows from the origin.
  struct Case {
    uint8_t direction;
    int32_t px, prow, rx, rrow;  // pixel step and row step
  } cases[] = {{0, 1, 0, 0, -1}, {1, 0, 1, 1, 0}, {2, -1, 0, 0, 1}, {3, 0, -1, -1, 0}};
  const uint8_t values[2][4] = {{0xA, 0x1, 0x7, 0xF}, {0x2, 0x3, 0x4, 0x5}};
  for (const Case& k : cases) {
    Raster r = SymbolRaster(16);
    r.c.symbolDirection = k.direction;
    r.c.transparent = 1;
    r.c.transparentIndex = 7;
    EXPECT_EQ(NavRasterDrawSymbol(r.c, 0), kNavOk);
    for (int32_t row = 0; row < 2; ++row)
      for (int32_t p = 0; p < 4; ++p) {
        const int32_t x = 8 + p * k.px + row * k.rx, mr = 10 + p * k.prow + row * k.rrow;
        const uint16_t want = values[row][p] == 7 ? kGlyphBack : kGlyphPalette[values[row][p]];
        EXPECT_EQ(r.At(x, mr), want) << "direction " << int(k.direction) << " p " << p << " row " << row;
      }
    EXPECT_EQ(r.Drawn(kGlyphBack).size(), 7u);
    EXPECT_EQ(r.c.x, 8);  // the position stays
    EXPECT_EQ(r.c.row, 10);
  }
}

TEST_F(NavGlyphBlitTest, SymbolChecksScaleAndClip) {
  {
    Raster r = SymbolRaster(0);
    EXPECT_EQ(NavRasterDrawSymbol(r.c, 0), kNavRasterNoPalette);
    EXPECT_TRUE(r.Drawn(kGlyphBack).empty());
  }
  {
    Raster r = SymbolRaster(3);  // shorter than the bit count
    EXPECT_EQ(NavRasterDrawSymbol(r.c, 0), kNavRasterBadDepth);
    EXPECT_TRUE(r.Drawn(kGlyphBack).empty());
  }
  {
    // Indices past a palette of 5 entries draw nothing (0xA, 7 and 0xF here).
    Raster r = SymbolRaster(5);
    EXPECT_EQ(NavRasterDrawSymbol(r.c, 0), kNavOk);
    EXPECT_EQ(r.Drawn(kGlyphBack).size(), 4u);
    EXPECT_EQ(r.At(8, 10), kGlyphBack);
    EXPECT_EQ(r.At(9, 10), kGlyphPalette[1]);
  }
  {
    // Opaque, scaled 2 x 3, and half outside the clip on the left.
    Raster r = SymbolRaster(16);
    NavRasterSetSymbolScale(r.c, 2, 3);
    r.c.x = -4;
    EXPECT_EQ(NavRasterDrawSymbol(r.c, 0), kNavRasterOutside);
    EXPECT_EQ(r.Drawn(kGlyphBack).size(), 2u * 2u * 6u);  // pixels 2 and 3 of both rows, each 2 x 3
    EXPECT_EQ(r.At(0, 10), 0x7777);
    EXPECT_EQ(r.At(3, 5), kGlyphPalette[5]);
    EXPECT_TRUE(r.GuardsIntact());
  }
}

// Rows are written two pixels a word: at both parities of x, scaled and not,
// opaque and transparent, every pixel must be what the bit or the palette
// index says, and every pixel around the cell must keep its own value.
TEST_F(NavGlyphBlitTest, WordWritesMatchTheCellPixelByPixel) {
  constexpr int32_t kW = 90, kH = 80;
  auto background = [](int32_t x, int32_t row) { return uint16_t(0x0101 + 7 * x + 131 * row); };
  auto fresh = [&] {
    auto r = std::make_unique<Raster>(kW, kH);
    for (int32_t row = 0; row < kH; ++row)
      for (int32_t x = 0; x < kW; ++x) {
        uint32_t& word = r->c.pixels[size_t(row) * size_t(r->c.wordsPerRow) + size_t(x >> 1)];
        const int32_t shift = (x & 1) * 16;
        word = (word & ~(0xFFFFu << shift)) | uint32_t(background(x, row)) << shift;
      }
    return r;
  };
  auto compare = [&](const Raster& r, const std::vector<uint16_t>& want, const char* what) {
    int32_t wrong = 0;
    for (int32_t row = 0; row < kH; ++row)
      for (int32_t x = 0; x < kW; ++x)
        if (r.At(x, row) != want[size_t(row * kW + x)] && wrong++ < 3)
          ADD_FAILURE() << what << ": pixel " << x << ", " << row;
    EXPECT_TRUE(r.GuardsIntact()) << what;
  };
  auto plain = [&] {
    std::vector<uint16_t> want(size_t(kW * kH));
    for (int32_t row = 0; row < kH; ++row)
      for (int32_t x = 0; x < kW; ++x) want[size_t(row * kW + x)] = background(x, row);
    return want;
  };

  // Each glyph is drawn twice: unscaled glyphs come from a kept form the
  // second time, which must draw what the first did.
  ASSERT_EQ(NavCoreRegisterFonts(0), kNavOk);
  for (int32_t font : {0, 1, 3, 5})  // 6 wide in one byte a row; 12 in two; 18 in three
    for (int32_t x0 : {10, 11})
      for (auto [xs, ys] : {std::pair{1, 1}, {2, 2}, {3, 1}})
        for (uint8_t transparent : {0, 1})
          for (uint8_t code : {'W', 'g', '@', '7', '.'})
            for (int32_t pass : {0, 1}) {
              auto r = fresh();
              NavRasterSelectTextFont(r->c, font);
              NavRasterSetTextScale(r->c, uint8_t(xs), uint8_t(ys));
              r->c.transparent = transparent;
              r->c.foreground = kGlyphPen;
              r->c.x = x0, r->c.row = 70;
              ASSERT_EQ(NavRasterDrawGlyph(r->c, code), kNavOk);
              const NavBitmapFont& f = NavCoreBuiltInFont(font);
              const uint8_t* glyph = NavFontGlyph(f, code);
              std::vector<uint16_t> want = plain();
              for (int32_t k = 0; k < f.cellHeight; ++k)
                for (int32_t col = 0; col < glyph[0]; ++col) {
                  const bool set = glyph[1 + k * f.bytesPerRow + col / 8] >> (col % 8) & 1;
                  if (!set && transparent) continue;
                  for (int32_t j = 0; j < ys; ++j)
                    for (int32_t i = 0; i < xs; ++i)
                      want[size_t((70 - (k + 1) * ys + 1 + j) * kW + x0 + col * xs + i)] =
                          set ? kGlyphPen : 0;
                }
              compare(*r, want,
                      ("font " + std::to_string(font) + " x " + std::to_string(x0) + " scale " +
                       std::to_string(xs) + "x" + std::to_string(ys) + " transparent " +
                       std::to_string(transparent) + " code " + char(code) + " pass " + std::to_string(pass))
                          .c_str());
            }

  // Symbols: odd widths (29, 49) and even ones (32, 14), rows of 7 to 25
  // bytes; index 3 shares the transparent colour and is skipped too; with
  // 12 entries indices 12..15 draw nothing. The second round changes every
  // colour but the transparent one in the same palette (index 3 is drawn
  // again). Each symbol is drawn twice: the second time from its kept form.
  uint16_t palette[16];
  std::copy(kGlyphPalette, kGlyphPalette + 16, palette);
  palette[3] = palette[7];
  for (int32_t round : {0, 1})
    for (const NavSymbolSetArt& art : kNavSymbolSetArt)
      for (int32_t x0 : {10, 11})
        for (int32_t entries : {16, 12})
          for (uint8_t transparent : {0, 1})
            for (int32_t pick : {1, 9, 30})
              for (int32_t pass : {0, 1}) {
                const uint8_t set = art.set, index = uint8_t(pick % art.count);
                if (set != 50 && set != 52 && set != 53 && set != 66) continue;
                if (round == 1 && palette[0] == kGlyphPalette[0])
                  for (int32_t v = 0; v < 16; ++v)
                    if (v != 7) palette[v] = uint16_t(kGlyphPalette[v] ^ 0x0F0F);
                auto r = fresh();
                ASSERT_EQ(NavCoreRegisterSymbolSets(r->c), kNavOk);
                NavRasterSetPalette(r->c, palette, entries);
                r->c.symbolSet = set;
                r->c.transparent = transparent;
                r->c.transparentIndex = 7;
                r->c.x = x0, r->c.row = 60;
                ASSERT_EQ(NavRasterDrawSymbol(r->c, index), kNavOk);
                const NavSymbolSet* s = NavRasterSymbolSetSlot(set);
                const uint8_t* bits = s->data + size_t(index) * size_t(s->bytesPerSymbol);
                std::vector<uint16_t> want = plain();
                for (int32_t row = 0; row < s->height; ++row)
                  for (int32_t p = 0; p < s->width; ++p) {
                    const int32_t v = bits[row * s->bytesPerRow + p / 2] >> (p % 2 ? 0 : 4) & 15;
                    if (v >= entries || (transparent && palette[v] == palette[7])) continue;
                    want[size_t((60 - row) * kW + x0 + p)] = palette[v];
                  }
                compare(*r, want,
                        ("round " + std::to_string(round) + " set " + std::to_string(set) + " x " +
                         std::to_string(x0) + " entries " + std::to_string(entries) + " transparent " +
                         std::to_string(transparent) + " index " + std::to_string(index) + " pass " +
                         std::to_string(pass))
                            .c_str());
              }
}

// A symbol whose bytes change in place, at the same address, draws its new
// pixels the next time; so does the same symbol on a raster of another row
// length, and at the raster's last pixels (the bottom row's right end).
TEST_F(NavGlyphBlitTest, KeptSymbolFormsFollowTheirBytesAndRaster) {
  uint8_t bytes[] = {0xA1, 0x7F, 0x23, 0x45};  // bottom row, then top row
  auto draw = [&](int32_t width, int32_t x, int32_t row) {
    auto r = std::make_unique<Raster>(width, 20, kGlyphBack);
    NavRasterRegisterSymbolSet(r->c, bytes, 40, 4, 2, 4);
    NavRasterSetSymbolDepth(40, 4);
    NavRasterSetPalette(r->c, kGlyphPalette, 16);
    r->c.transparent = 1;
    r->c.transparentIndex = 7;
    r->c.x = x, r->c.row = row;
    EXPECT_EQ(NavRasterDrawSymbol(r->c, 0), kNavOk);
    return r;
  };
  // Every pixel of the 4 x 2 cell as its byte says; the rest untouched.
  auto check = [&](const Raster& r, int32_t x, int32_t row, const std::string& what) {
    std::set<std::pair<int32_t, int32_t>> want;
    for (int32_t k = 0; k < 2; ++k)
      for (int32_t p = 0; p < 4; ++p) {
        const int32_t v = bytes[k * 2 + p / 2] >> (p % 2 ? 0 : 4) & 15;
        if (v == 7) continue;
        want.insert({x + p, row - k});
        EXPECT_EQ(r.At(x + p, row - k), kGlyphPalette[v]) << what << " p " << p << " row " << k;
      }
    EXPECT_EQ(r.Drawn(kGlyphBack), want) << what;
    EXPECT_TRUE(r.GuardsIntact()) << what;
  };
  struct Case {
    const char* what;
    uint8_t bytes[4];
    int32_t width, x, row;
  } cases[] = {
      {"first", {0xA1, 0x7F, 0x23, 0x45}, 20, 8, 10},
      {"bytes changed", {0x77, 0x1C, 0xB7, 0x7D}, 20, 8, 10},
      {"odd x", {0x77, 0x1C, 0xB7, 0x7D}, 20, 9, 10},
      {"longer rows", {0x77, 0x1C, 0xB7, 0x7D}, 34, 9, 10},
      {"raster's end", {0x12, 0x34, 0x56, 0x78}, 34, 30, 19},
      {"raster's end, odd", {0x12, 0x34, 0x56, 0x78}, 33, 29, 19},
  };
  for (const Case& k : cases)
    for (int32_t pass : {0, 1}) {
      std::copy(k.bytes, k.bytes + 4, bytes);
      check(*draw(k.width, k.x, k.row), k.x, k.row, std::string(k.what) + " pass " + std::to_string(pass));
    }
}

// A symbol the clip cuts: its pixels inside the clip as the whole symbol
// draws them, nothing outside, and the outside result exactly when one of
// its drawn pixels was left out. Cuts on every side at both parities of x,
// and wholly outside.
TEST_F(NavGlyphBlitTest, SymbolCutByTheClipDrawsItsPixelsInside) {
  constexpr int32_t kW = 100, kH = 90;
  constexpr int32_t kClipX0 = 20, kClipX1 = 61, kClipRow0 = 30, kClipRow1 = 70;
  for (uint8_t set : {50, 52})
    for (uint8_t transparent : {0, 1})
      for (int32_t x0 : {3, 4, 30, 45, 46, 70})
        for (int32_t row0 : {20, 50, 85, 10}) {
          SCOPED_TRACE(::testing::Message() << "set " << int(set) << " transparent " << int(transparent)
                                            << " at " << x0 << ", " << row0);
          Raster r(kW, kH, kGlyphBack);
          ASSERT_EQ(NavCoreRegisterSymbolSets(r.c), kNavOk);
          NavRasterSetPalette(r.c, kGlyphPalette, 16);
          r.c.symbolSet = set;
          r.c.transparent = transparent;
          r.c.transparentIndex = 7;
          r.c.clipX0 = kClipX0, r.c.clipX1 = kClipX1, r.c.clipRow0 = kClipRow0, r.c.clipRow1 = kClipRow1;
          r.c.x = x0, r.c.row = row0;
          const NavSymbolSet* s = NavRasterSymbolSetSlot(set);
          const uint8_t* bits = s->data + size_t(9) * size_t(s->bytesPerSymbol);
          std::vector<uint16_t> want(size_t(kW * kH), kGlyphBack);
          bool leftOut = false;
          for (int32_t row = 0; row < s->height; ++row)
            for (int32_t p = 0; p < s->width; ++p) {
              const int32_t v = bits[row * s->bytesPerRow + p / 2] >> (p % 2 ? 0 : 4) & 15;
              if (transparent && v == 7) continue;
              const int32_t x = x0 + p, mr = row0 - row;
              if (x < kClipX0 || x > kClipX1 || mr < kClipRow0 || mr > kClipRow1)
                leftOut = true;
              else
                want[size_t(mr * kW + x)] = kGlyphPalette[v];
            }
          EXPECT_EQ(NavRasterDrawSymbol(r.c, 9), leftOut ? kNavRasterOutside : kNavOk);
          int32_t wrong = 0;
          for (int32_t row = 0; row < kH; ++row)
            for (int32_t x = 0; x < kW; ++x)
              if (r.At(x, row) != want[size_t(row * kW + x)] && wrong++ < 3)
                ADD_FAILURE() << "pixel " << x << ", " << row;
          EXPECT_TRUE(r.GuardsIntact());
        }
}

TEST_F(NavGlyphBlitTest, BuiltInSetsHoldEveryIndex) {
  Raster r(120, 120, kGlyphBack);
  ASSERT_EQ(NavCoreRegisterSymbolSets(r.c), kNavOk);
  NavRasterSetPalette(r.c, kGlyphPalette, 16);
  r.c.transparent = 1;
  r.c.transparentIndex = 7;
  for (uint8_t set : {50, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66}) {
    const NavSymbolSet* s = NavRasterSymbolSetSlot(set);
    ASSERT_NE(s->data, nullptr) << int(set);
    EXPECT_EQ(s->bitsPerPixel, 4);
    r.c.symbolSet = set;
    r.c.x = 2, r.c.row = 110;
    // index 255 is past every set's pictures: transparent, and read inside the set
    EXPECT_EQ(NavRasterDrawSymbol(r.c, 255), kNavOk);
    EXPECT_TRUE(r.Drawn(kGlyphBack).empty()) << int(set);
    uint8_t first = 0;  // the first index the set draws
    for (int32_t dx = 0, dy = 0; !NavCoreSymbolHotSpot(set, first, dx, dy);) ++first;
    EXPECT_EQ(NavRasterDrawSymbol(r.c, first), kNavOk);
    EXPECT_FALSE(r.Drawn(kGlyphBack).empty()) << int(set);
    std::fill(r.words.begin() + raster_test::kGuardWords, r.words.end() - raster_test::kGuardWords,
              uint32_t(kGlyphBack) * 0x10001u);
  }
  int32_t dx = 0, dy = 0;
  ASSERT_TRUE(NavCoreSymbolHotSpot(63, 2, dx, dy));
  EXPECT_EQ(dx, 9);
  EXPECT_EQ(dy, 11);
  ASSERT_TRUE(NavCoreSymbolHotSpot(61, 37, dx, dy));
  EXPECT_EQ(dy, 0);
  EXPECT_FALSE(NavCoreSymbolHotSpot(51, 0, dx, dy));
  EXPECT_FALSE(NavCoreSymbolHotSpot(63, 200, dx, dy));
  EXPECT_EQ(NavRasterPatternSetSlot(0)->count, 15);
  EXPECT_EQ(NavRasterPatternSetSlot(5)->bytesPerPattern, 1470);
}

}  // namespace
