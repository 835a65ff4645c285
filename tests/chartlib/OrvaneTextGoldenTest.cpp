// The chart core's fonts, symbology and labels in three pictures, compared
// with golden PNGs (RGB565 widened to 8 bits a channel).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RasterTestSupport.h"
#include "chartlib/core/NavLabels.h"
#include "chartlib/core/NavNumber.h"
#include "chartlib/core/NavSymbols.h"
#include "graphics/GoldenImage.h"

namespace {

using namespace Orvane;
using raster_test::Raster;

// The draw options' default palette.
const uint16_t kChartPalette[30] = {0x0000, 0x8000, 0xADB0, 0x9E60, 0x9E60, 0xF6EF, 0xFF4E, 0x8400,
                                    0x001F, 0xC819, 0x05FD, 0x25BF, 0x25BF, 0xEF5D, 0x94B2, 0xF980,
                                    0x07E0, 0xFFE0, 0x07FF, 0xF81F, 0x077D, 0xC75F, 0x3199, 0xFFFF,
                                    0xA7EE, 0xB596, 0xEFF7, 0x063F, 0x9F20, 0x2380};
constexpr uint16_t kPaper = 0xCE79, kWater = 0xAEDC, kInk = 0x0000, kMark = 0xF81F, kGrid = 0xB5B6;

// Returns three bytes a pixel, row after row. A channel's top bits are copied into the low bits it
// gains, so 31 becomes 255 and 0 stays 0. kWater, 0xAEDC, splits into 21, 54 and 28 and widens to
// 173, 219 and 231.
std::vector<uint8_t> WidenedRaster(const Raster& r) {
  std::vector<uint8_t> rgb;
  for (int32_t row = 0; row < r.c.height; ++row)
    for (int32_t x = 0; x < r.c.width; ++x) {
      const uint16_t p = r.At(x, row);
      const uint8_t red = p >> 11, green = (p >> 5) & 63, blue = p & 31;
      rgb.insert(rgb.end(), {uint8_t(red << 3 | red >> 2), uint8_t(green << 2 | green >> 4),
                             uint8_t(blue << 3 | blue >> 2)});
    }
  return rgb;
}

class OrvaneTextGoldenTest : public raster_test::tRasterRegistryTest {
protected:
  void SetUp() override { NavCoreRegisterFonts(0); }
  // The symbol sets and the palette belong to one raster's context, so each test calls this before
  // it draws; the fonts are registered without a context in SetUp.
  static void Prepare(Raster& r) {
    NavCoreRegisterSymbolSets(r.c);
    NavRasterSetPalette(r.c, kChartPalette, 30);
  }
  // Sets mode, pattern and colour itself, so the rectangle does not depend on what earlier drawing
  // left in the context. It leaves the foreground at colour, which is why Fonts sets its ink again
  // for each glyph.
  static void Fill(Raster& r, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
    NavRasterSetDrawMode(r.c, kNavModeReplace);
    r.c.patternOn = 0;
    NavRasterSetForeground(r.c, colour);
    NavRasterFillRect(r.c, x, y, w, h);
  }
};

TEST_F(OrvaneTextGoldenTest, Fonts) {
  // Each font's 256 codes as 16 x 16 cells on a faint grid, opaque black on white cells.
  int32_t width = 4;
  // Adds up the same steps by which left moves below: a font 8 pixels wide takes 16 * (8 + 2) + 6
  // = 166. The two sums must stay alike, or the last font runs off the raster.
  for (int32_t f = 0; f < kNavBuiltInFonts; ++f) width += 16 * (NavCoreBuiltInFont(f).cellWidth + 2) + 6;
  // Room for sixteen rows of cells up to 29 high. Such a font's last row starts at 500 - 15 * 31 -
  // 29 = 6; with cells 30 high it would start at -10.
  const int32_t height = 16 * (29 + 2) + 8;
  Raster r(width, height, kGrid);
  Prepare(r);
  int32_t left = 4;
  for (int32_t f = 0; f < kNavBuiltInFonts; ++f) {
    const NavBitmapFont& font = NavCoreBuiltInFont(f);
    const int32_t cw = font.cellWidth + 2, ch = font.cellHeight + 2;
    for (int32_t code = 0; code < 256; ++code) {
      // The low four bits of the code choose the column and the high four the row: code 65 is
      // column 1, row 4. y grows upwards here, so top falls from row to row.
      const int32_t x = left + (code % 16) * cw, top = height - 4 - (code / 16) * ch;
      Fill(r, x, top - font.cellHeight, font.cellWidth, font.cellHeight, 0xFFFF);
      NavRasterSelectTextFont(r.c, f);
      NavRasterSetTextScale(r.c, 1, 1);
      NavRasterSetForeground(r.c, kInk);
      r.c.transparent = 1;
      NavRasterMoveTo(r.c, x, top - font.cellHeight);
      NavRasterDrawGlyph(r.c, uint8_t(code));
    }
    left += 16 * cw + 6;
  }
  EXPECT_TRUE(r.GuardsIntact());
  golden::ExpectRgbMatchesGolden(WidenedRaster(r), r.c.width, r.c.height, "orvane_fonts");
}

TEST_F(OrvaneTextGoldenTest, Symbols) {
  // Every set's drawn symbols in rows, each on a water-coloured cell with its
  // hot spot marked by a magenta cross; sets are separated by a grey band.
  const int32_t width = 860;
  int32_t height = 4;
  for (const NavSymbolSetArt& art : kNavSymbolSetArt) {
    // The height below rounds the rows up, so a part-filled last row gets its full height: ten
    // symbols at four a row need (10 + 3) / 4 = 3 rows. The divisions need sets that hold a symbol
    // and are no wider than 848 pixels, since perRow would otherwise be 0.
    const int32_t perRow = std::min(art.count, (width - 8) / (art.width + 4));
    height += ((art.count + perRow - 1) / perRow) * (art.height + 4) + 6;
  }
  Raster r(width, height, kPaper);
  Prepare(r);
  int32_t top = height - 4;
  for (const NavSymbolSetArt& art : kNavSymbolSetArt) {
    const int32_t perRow = std::min(art.count, (width - 8) / (art.width + 4));
    for (int32_t i = 0; i < art.count; ++i) {
      const int32_t x = 4 + (i % perRow) * (art.width + 4), y = top - (i / perRow + 1) * (art.height + 4) + 2;
      Fill(r, x, y, art.width, art.height, kWater);
      int32_t dx = 0, dy = 0;
      const uint8_t index = art.symbols[i].index;  // sets may leave indices out
      ASSERT_TRUE(NavCoreSymbolHotSpot(art.set, index, dx, dy));
      NavCoreDrawSymbolAt(r.c, x + dx, y + dy, dx, dy, art.set, index);
      NavRasterSetForeground(r.c, kMark);
      r.c.mode = kNavModeReplace;
      for (int32_t k = -2; k <= 2; ++k) {
        // NavRasterPlotPixel takes its row from the top, while cells and symbols are placed by y
        // from the bottom, hence the flip.
        NavRasterPlotPixel(r.c, x + dx + k, r.c.height - 1 - (y + dy));
        NavRasterPlotPixel(r.c, x + dx, r.c.height - 1 - (y + dy + k));
      }
    }
    // Moves down by just what this set added to height above, so the band lies inside the 6 pixels
    // between sets.
    top -= ((art.count + perRow - 1) / perRow) * (art.height + 4) + 6;
    Fill(r, 0, top + 1, width, 2, 0x8410);
  }
  EXPECT_TRUE(r.GuardsIntact());
  golden::ExpectRgbMatchesGolden(WidenedRaster(r), r.c.width, r.c.height, "orvane_symbols");
}

TEST_F(OrvaneTextGoldenTest, Labels) {
  Raster r(420, 260, kWater);
  Prepare(r);
  const NavFontSlots slots;

  // Soundings 12, 12.4, 2 fathoms 3 feet and a drying -1.2 m (underlined), normal then large.
  struct Sounding {
    double value;
    int32_t unit;
  } soundings[] = {{12, kNavMetres}, {12.4, kNavMetres}, {2.5, kNavFathoms}, {-1.2, kNavMetres}};
  for (int32_t large = 0; large < 2; ++large)
    for (int32_t i = 0; i < 4; ++i) {
      NavSoundingParts parts;
      NavSoundingSplit(soundings[i].value, soundings[i].unit, soundings[i].unit, parts);
      NavSoundingRequest request;
      request.x = 30 + 50 * i + 200 * large, request.y = 230;
      request.whole = parts.whole;
      // The split reports by flags what the request wants as values: -1 for no decimal, 1 for an
      // underline.
      request.decimal = parts.flags & kNavSoundingNoDecimal ? -1 : parts.decimal;
      request.underline = parts.flags & kNavSoundingNegative ? 1 : 0;
      request.large = large ? 2 : 0;
      NavRasterSetForeground(r.c, large ? 0x001F : kInk);
      r.c.transparent = 1;
      EXPECT_FALSE(NavRasterIsError(NavCoreSoundingLabel(r.c, slots, request)));
      NavRasterSetForeground(r.c, kMark);
      NavRasterPlotPixel(r.c, request.x, r.c.height - 1 - request.y);
    }

  // Boxed labels on lines, and symbols at a line's label point.
  const int32_t roadA[] = {4, 10, 190, 190, 190};
  const int32_t roadB[] = {6, 210, 170, 300, 200, 410, 190};
  NavRasterSetForeground(r.c, kChartPalette[8]);
  NavRasterPolyline(r.c, roadA);
  NavRasterPolyline(r.c, roadB);
  NavCoreBoxedTextAtLabelPoint(r.c, slots, roadA, "Harbour Rd", kChartPalette[0], kChartPalette[23],
                               kChartPalette[8]);
  NavCoreBoxedTextAtLabelPoint(r.c, slots, roadB, "Quay", kChartPalette[0], kChartPalette[17],
                               kChartPalette[15]);
  const NavDecoration road[3] = {{{61, 43, 1, 1}, 7, 7}, {{61, 55, 1, 1}, 7, 7}, {{61, 53, 1, 1}, 7, 7}};
  const int32_t roadC[] = {4, 220, 150, 410, 150};
  NavRasterPolyline(r.c, roadC);
  NavCoreDecorationsAtLabelPoint(r.c, roadC, 3, road);
  NavCoreSymbolAtLabelPoint(r.c, roadA, -62, 12, 62, 1);

  // The item symbols of kinds 0 to 10.
  for (int32_t kind = 0; kind <= 10; ++kind) {
    NavCoreDrawItemSymbol(r.c, 20 + 36 * kind, 120, kind);
    // Opens the clip to the whole raster again, so a clip set while one symbol is drawn cannot cut
    // the next.
    NavRasterSetClip(r.c, 0, 0, r.c.width, r.c.height);
  }

  // Text in directions 0 to 3, and at 45, 180 and 270 degrees, each from a magenta origin.
  struct Turned {
    // Either field turns the text: the first four entries use direction with angle 0, the last
    // three use angle with direction 0.
    uint8_t direction;
    int32_t angle, x, y;
  } turned[] = {{0, 0, 20, 70},   {1, 0, 120, 90},   {2, 0, 160, 20},  {3, 0, 190, 90},
                {0, 45, 230, 20}, {0, 180, 380, 80}, {0, 270, 300, 95}};
  for (const Turned& t : turned) {
    NavRasterSelectTextFont(r.c, 2);
    NavRasterSetTextScale(r.c, 1, 1);
    NavRasterSetForeground(r.c, kChartPalette[1]);
    r.c.transparent = 1;
    r.c.textDirection = t.direction;
    NavRasterMoveTo(r.c, t.x, t.y);
    NavRasterSetAngle(r.c, t.angle);
    NavRasterDrawText(r.c, reinterpret_cast<const uint8_t*>("Kay"));
    r.c.textDirection = 0;
    NavRasterSetAngle(r.c, 0);
    NavRasterSetForeground(r.c, kMark);
    NavRasterPlotPixel(r.c, t.x, r.c.height - 1 - t.y);
  }
  EXPECT_TRUE(r.GuardsIntact());
  golden::ExpectRgbMatchesGolden(WidenedRaster(r), r.c.width, r.c.height, "orvane_labels");
}

}  // namespace
