// Label points, soundings, boxed labels, decorations and item symbols.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RasterTestSupport.h"
#include "chartlib/core/NavBitmapFont.h"
#include "chartlib/core/NavLabels.h"
#include "chartlib/core/NavSymbols.h"

namespace {

using namespace Orvane;
using raster_test::Raster;

constexpr uint16_t kLabelBack = 0x1234, kLabelInk = 0x0000;
const uint16_t kLabelPalette[16] = {0x0000, 0x8000, 0xADB0, 0x9E60, 0x9E60, 0xF6EF, 0xFF4E, 0x8400,
                                    0x001F, 0xC819, 0x05FD, 0x25BF, 0x25BF, 0xEF5D, 0x94B2, 0xF980};

class NavLabelsTest : public raster_test::tRasterRegistryTest {
protected:
  void SetUp() override { NavCoreRegisterFonts(0); }

  static Raster Make(int32_t w = 120, int32_t h = 80) {
    Raster r(w, h, kLabelBack);
    NavCoreRegisterSymbolSets(r.c);
    NavRasterSetPalette(r.c, kLabelPalette, 16);
    NavRasterSetForeground(r.c, kLabelInk);
    r.c.transparent = 1;
    return r;
  }
};

std::vector<int32_t> LabelList(std::vector<int32_t> points) {
  points.insert(points.begin(), int32_t(points.size()));
  return points;
}

TEST_F(NavLabelsTest, LabelPoint) {
  struct Case {
    std::vector<int32_t> points;
    bool found;
    int32_t x, y;
  } cases[] = {
      {{0, 0, 50, 0}, false, 0, 0},                           // exactly the minimum
      {{0, 0, 51, 0}, true, 25, 0},                           // one more: the midpoint
      {{0, 0, 36, 36}, true, 18, 18},                         // 50.9 truncates to 50: no... see below
      {{0, 0, 10, 20, 30, 40, 60, 0}, true, 20, 30},          // four points: midpoint of the second segment
      {{0, 0, 10, 20, 30, 40, 50, 20, 70, 0}, true, 30, 40},  // five: the third point
      {{0, 0, 100, 100, 0, 10}, false, 0, 0},                 // long, but first to last is short
      {{5, 5}, false, 0, 0},
  };
  cases[2].found = false;  // 36 x 36 is 50.91 long, which truncates to 50
  for (const Case& k : cases) {
    const std::vector<int32_t> list = LabelList(k.points);
    int32_t x = -1, y = -1;
    EXPECT_EQ(NavLabelPoint(list.data(), kNavLabelMinimum, x, y), k.found) << k.points.size();
    if (k.found) {
      EXPECT_EQ(x, k.x);
      EXPECT_EQ(y, k.y);
    }
  }
}

TEST_F(NavLabelsTest, SoundingsPlaceTheirDigits) {
  // 12 in the normal size: two 6-pixel cells from x - 6.
  Raster plain = Make(), expected = Make();
  NavFontSlots slots;
  NavCoreSoundingLabel(plain.c, slots, {60, 40, 0, 12, -1, 0});
  const int32_t y = 40 - (11 - 2) / 2;
  NavCoreDrawText(expected.c, {1, 1, 1}, 54, y, "12");
  EXPECT_EQ(plain.Pixels(), expected.Pixels());

  // With decimal 4 the whole part starts at x - 9 and the 4 stands at x + 3,
  // two pixels lower, in the small digit font.
  Raster withDecimal = Make(), expected2 = Make();
  NavCoreSoundingLabel(withDecimal.c, slots, {60, 40, 1, 12, 4, 0});
  NavCoreDrawText(expected2.c, {1, 1, 1}, 51, y, "12");
  NavCoreDrawText(expected2.c, {1, 1, 1}, 51, y - 1, "_");
  NavCoreDrawText(expected2.c, {0, 1, 1}, 63, y - 2, "4");
  EXPECT_EQ(withDecimal.Pixels(), expected2.Pixels());
  EXPECT_NE(withDecimal.Pixels(), plain.Pixels());

  // Large: whole part in the 12 x 21 font, decimal in the 12 x 17 one.
  Raster large = Make(), expected3 = Make();
  NavCoreSoundingLabel(large.c, slots, {60, 40, 0, 3, 5, 2});
  NavCoreDrawText(expected3.c, {4, 1, 1}, 60 - 12, 40 - (21 - 4) / 2, "3");
  NavCoreDrawText(expected3.c, {3, 1, 1}, 60 - 12 + 12, 40 - (21 - 4) / 2 - 2, "5");
  EXPECT_EQ(large.Pixels(), expected3.Pixels());
}

// A sounding drawn piece by piece through the string loop: its figures,
// the underline, then the decimal two pixels lower in the small font.
uint32_t SoundingByPieces(NavRasterContext& c, const NavFontSlots& slots, const NavSoundingRequest& r) {
  const bool large = r.large == 2, decimal = r.decimal >= 0;
  const int32_t whole = slots.slot[large ? 4 : 1], small = slots.slot[large ? 3 : 0];
  const NavBitmapFont* font = NavRasterFontSlot(whole);
  const std::string digits = std::to_string(r.whole), tenth = std::to_string(r.decimal);
  const int32_t n = int32_t(digits.size()), w = font->cellWidth;
  const int32_t x = r.x - (decimal ? (w + n * w) / 2 : (n * w) / 2);
  const int32_t y = r.y - (font->cellHeight - font->descent) / 2;
  const auto merge = [](uint32_t sofar, uint32_t next) {
    return NavRasterIsError(next) || next == kNavRasterOutside ? next : sofar;
  };
  uint32_t result = NavCoreDrawText(c, {whole, 1, 1}, x, y, digits.c_str());
  if (!NavRasterIsError(result) && r.underline == 1)
    result = merge(result, NavCoreDrawText(c, {whole, 1, 1}, x, y - 1, "_"));
  if (!NavRasterIsError(result) && decimal)
    result = merge(result, NavCoreDrawText(c, {small, 1, 1}, x + n * w, y - 2, tenth.c_str()));
  return result;
}

// Soundings are drawn whole from kept forms where they lie inside the clip:
// each, drawn twice over (the second time from its form), leaves the pixels,
// the result and the text state that drawing it piece by piece leaves, at
// both parities of x, on an odd-width raster, across the raster's edges and
// after the font record changed in place.
TEST_F(NavLabelsTest, KeptSoundingFormsDrawAsTheirPieces) {
  const NavSoundingRequest labels[] = {
      {0, 0, 0, 0, -1, 0}, {0, 0, 0, 7, 4, 0},       {0, 0, 1, 12, 0, 0}, {0, 0, 0, 399, 9, 0},
      {0, 0, 1, -5, 3, 0}, {0, 0, 0, 123456, -1, 0}, {0, 0, 0, 3, 5, 2},  {0, 0, 1, 48, 2, 2},
  };
  const struct Place {
    int32_t x, y;
  } places[] = {{40, 30}, {41, 30}, {60, 41}, {3, 30}, {115, 30}, {60, 2}, {60, 76}, {-30, 30}, {60, 200}};
  NavBitmapFont changed = NavCoreBuiltInFont(1);
  for (const int32_t width : {120, 121})
    for (const bool change : {false, true}) {
      changed = NavCoreBuiltInFont(1);
      if (change) NavRasterRegisterTextFont(&changed, 1);
      for (const NavSoundingRequest& label : labels)
        for (const Place& at : places) {
          NavSoundingRequest r = label;
          r.x = at.x, r.y = at.y;
          Raster kept = Make(width), pieces = Make(width);
          for (int32_t pass = 0; pass < 2; ++pass) {
            // The second pass finds the same record with narrower cells: no
            // form of the old width may be drawn.
            if (change) changed.cellWidth = pass == 0 ? 6 : 5;
            const uint32_t got = NavCoreSoundingLabel(kept.c, NavFontSlots{}, r);
            const uint32_t want = SoundingByPieces(pieces.c, NavFontSlots{}, r);
            const std::string where = std::to_string(r.whole) + "." + std::to_string(r.decimal) + " at " +
                                      std::to_string(at.x) + "," + std::to_string(at.y) + " width " +
                                      std::to_string(width) + (change ? " changed" : "") + " pass " +
                                      std::to_string(pass);
            ASSERT_EQ(got, want) << where;
            ASSERT_EQ(kept.Pixels(), pieces.Pixels()) << where;
            EXPECT_EQ(kept.c.x, pieces.c.x) << where;
            EXPECT_EQ(kept.c.row, pieces.c.row) << where;
            EXPECT_EQ(kept.c.textFont, pieces.c.textFont) << where;
            EXPECT_EQ(kept.c.textFontRecord, pieces.c.textFontRecord) << where;
            EXPECT_EQ(kept.c.lastGlyphWidth, pieces.c.lastGlyphWidth) << where;
            EXPECT_EQ(kept.c.textXRepeat + kept.c.textYRepeat, 2) << where;
            EXPECT_TRUE(kept.GuardsIntact()) << where;
          }
        }
      NavCoreRegisterFonts(0);
    }
}

TEST_F(NavLabelsTest, CentredTextAndBoxedLabel) {
  Raster centred = Make(), expected = Make();
  NavCoreDrawTextInColour(centred.c, {1, 1, 1}, 60, 40, "ABC", 0xF800, true);
  NavRasterSetForeground(expected.c, 0xF800);
  NavCoreDrawText(expected.c, {1, 1, 1}, 60 - 9, 40 - 4, "ABC");
  EXPECT_EQ(centred.Pixels(), expected.Pixels());

  // Box 7 high around a label point (60, 40): border fill first, then the box, then the text.
  Raster boxed = Make();
  const std::vector<int32_t> line = LabelList({0, 40, 120, 40});
  EXPECT_EQ(NavCoreBoxedTextAtLabelPoint(boxed.c, NavFontSlots{}, line.data(), "AB", 0x0000, 0xFFFF, 0x001F),
            kNavOk);
  // tw = 12, bh = 7: left x = 60 - 5 = 55, bottom y = 40 - 3 = 37; rows are y-up.
  auto at = [&](int32_t x, int32_t yUp) { return boxed.At(x, 80 - 1 - yUp); };
  EXPECT_EQ(at(54, 36), 0x001F);  // border corner
  EXPECT_EQ(at(66, 44), 0x001F);  // (x - 1 + tw + 1 - 1, y - 1 + bh + 2 - 1)
  EXPECT_EQ(at(67, 44), kLabelBack);
  bool box = false, text = false;
  for (int32_t x = 55; x <= 65; ++x)
    for (int32_t yUp = 37; yUp <= 43; ++yUp) box |= at(x, yUp) == 0xFFFF, text |= at(x, yUp) == 0x0000;
  EXPECT_TRUE(box);
  EXPECT_TRUE(text);
  EXPECT_EQ(boxed.c.foreground, kLabelInk);  // the colour is restored

  Raster none = Make();
  const std::vector<int32_t> shortLine = LabelList({0, 40, 40, 40});
  EXPECT_EQ(NavCoreBoxedTextAtLabelPoint(none.c, NavFontSlots{}, shortLine.data(), "AB", 0, 0xFFFF, 0x001F),
            kNavOk);
  EXPECT_TRUE(none.Drawn(kLabelBack).empty());
}

TEST_F(NavLabelsTest, SymbolsAtLabelPointsAndItems) {
  const std::vector<int32_t> line = LabelList({0, 40, 120, 40});
  // Two decorations: offsets (0, 0) and (15, 0) from the label point.
  Raster two = Make(), expected = Make();
  const NavDecoration decorations[2] = {{{61, 1, 1, 1}, 7, 7}, {{61, 2, 1, 1}, 7, 7}};
  EXPECT_EQ(NavCoreDecorationsAtLabelPoint(two.c, line.data(), 2, decorations), kNavOk);
  NavCoreDrawSymbolRef(expected.c, {61, 1, 1, 1}, 60, 40);
  NavCoreDrawSymbolRef(expected.c, {61, 2, 1, 1}, 45, 40);
  EXPECT_EQ(two.Pixels(), expected.Pixels());
  EXPECT_FALSE(two.Drawn(kLabelBack).empty());

  Raster skipped = Make();
  EXPECT_EQ(NavCoreSymbolAtLabelPoint(skipped.c, line.data(), 7, 7, 61, kNavNoSymbol), kNavOk);
  EXPECT_TRUE(skipped.Drawn(kLabelBack).empty());

  // Item kind 8 draws symbol 0 of set 63 with hot spot (10, 10), over the whole raster.
  Raster item = Make(), itemExpected = Make();
  NavRasterSetClip(item.c, 0, 0, 5, 5);
  EXPECT_EQ(NavCoreDrawItemSymbol(item.c, 50, 30, 8), kNavOk);
  EXPECT_EQ(item.c.transparent, 0);
  NavCoreDrawSymbolAt(itemExpected.c, 50, 30, 10, 10, 63, 0);
  EXPECT_EQ(item.Pixels(), itemExpected.Pixels());
  Raster kind7 = Make(), kind7Expected = Make();
  NavCoreDrawItemSymbol(kind7.c, 50, 30, 7);
  NavCoreDrawSymbolAt(kind7Expected.c, 50, 30, 9, 11, 63, 2);
  EXPECT_EQ(kind7.Pixels(), kind7Expected.Pixels());

  NavRasterAbort(item.c);
  EXPECT_EQ(NavCoreDrawItemSymbol(item.c, 50, 30, 8), kNavRasterAborted);
  EXPECT_EQ(NavCoreSoundingLabel(item.c, NavFontSlots{}, {}), kNavRasterAborted);
  EXPECT_EQ(NavCoreDecorationsAtLabelPoint(item.c, line.data(), 2, decorations), kNavRasterAborted);
}

}  // namespace
