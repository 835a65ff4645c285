/*
 * Checks the raster context: its packed pixel buffer, clipping, setters, pattern and symbol
 * selection, pixel modes, text order and the aborted state. Raster owns a context with its buffer,
 * lists the drawn pixels and can tell whether the guards around the buffer were overwritten.
 * Callers give y upwards from the bottom while rows count down from the top, so in a height of 20
 * y 5 is row 14. Settings stay in the context until changed, whereas pattern sets, symbol sets and
 * the glyph routine are registered outside it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RasterTestSupport.h"
#include "chartlib/core/NavRasterContext.h"

namespace {

using namespace Orvane;
using raster_test::Raster;

class NavRasterContextTest : public raster_test::tRasterRegistryTest {};

TEST_F(NavRasterContextTest, OddWidthPacksTheLastPixelInTheLowHalf) {
  Raster r(801, 3);
  // Two 16-bit pixels share a 32-bit word, so 801 pixels need 401 words and the upper half of a
  // row's last word is spare.
  EXPECT_EQ(r.c.wordsPerRow, 401);
  EXPECT_EQ(r.c.bufferSize, 401 * 3 * 4);
  NavRasterSetForeground(r.c, 0x1234);
  NavRasterPlotPixel(r.c, 800, 1);
  // y 1 of 3 is row 1, which begins at word 401; pixel 800 is in word 400 of that row, and an even
  // x takes the low half.
  EXPECT_EQ(r.c.pixels[401 + 400], 0x1234u);
  // x 801 would land in the spare half, inside the buffer, so the check has to use the width and
  // not the words.
  NavRasterPlotPixel(r.c, 801, 1);  // past the row: nothing
  EXPECT_EQ(r.Drawn().size(), 1u);
  EXPECT_TRUE(r.GuardsIntact());
}

TEST_F(NavRasterContextTest, ClipRectangleIsClampedAndReported) {
  // The far end is x + w - 1 for either sign: 29 - 20 - 1 = 8. Likewise y 39 with height -30
  // reaches y 8, which is row 91 of 100. The ends are then put in order and held to the raster.
  struct Case {
    int32_t x, y, w, h;
    uint32_t result;
    int32_t x0, row0, x1, row1;
  } const cases[] = {
      {-5, 0, 20, 10, kNavRasterOutside, 0, 90, 14, 99},
      {10, 10, 20, 30, kNavOk, 10, 60, 29, 89},
      {29, 39, -20, -30, kNavOk, 8, 60, 29, 91},  // negative sizes reach back from x, y
      {190, 90, 50, 50, kNavRasterOutside, 190, 0, 199, 9},
  };
  for (const Case& k : cases) {
    Raster r(200, 100);
    EXPECT_EQ(NavRasterSetClip(r.c, k.x, k.y, k.w, k.h), k.result) << k.x;
    EXPECT_EQ(r.c.clipX0, k.x0) << k.x;
    EXPECT_EQ(r.c.clipRow0, k.row0) << k.x;
    EXPECT_EQ(r.c.clipX1, k.x1) << k.x;
    EXPECT_EQ(r.c.clipRow1, k.row1) << k.x;
  }
}

TEST_F(NavRasterContextTest, RectangleFillIsCutToTheClip) {
  Raster r(40, 20);
  NavRasterSetClip(r.c, 10, 0, 20, 20);
  // The fill covers x 5 to 14 and the clip begins at 10, which leaves five columns. A partly cut
  // fill is still kNavOk, unlike a clip rectangle that had to be clamped.
  EXPECT_EQ(NavRasterFillRect(r.c, 5, 5, 10, 3), kNavOk);
  auto drawn = r.Drawn();
  EXPECT_EQ(drawn.size(), 5u * 3u);
  // Drawn pixels are ordered by x and then by row, so the first and the last are opposite corners
  // of the filled area.
  EXPECT_EQ(*drawn.begin(), std::make_pair(10, 12));  // rows 12..14 for y 5..7
  EXPECT_EQ(*drawn.rbegin(), std::make_pair(14, 14));
  EXPECT_EQ(NavRasterFillRect(r.c, 0, 0, 10, 5), kNavRasterOutside);  // wholly left
  EXPECT_EQ(r.Drawn().size(), 15u);
  // Far-off and wrapping sizes stay inside the buffer.
  EXPECT_EQ(NavRasterFillRect(r.c, -1000000000, INT32_MAX, 2000000000, INT32_MIN), kNavOk);
  EXPECT_TRUE(r.GuardsIntact());
}

TEST_F(NavRasterContextTest, SettersCheckTheirLimitsAndReportConflicts) {
  Raster r(10, 10);
  NavRasterContext& c = r.c;
  EXPECT_EQ(NavRasterSetThickLines(c, 1), kNavOk);
  // A conflict is only reported: the mode is changed all the same, and whichever setting comes
  // second decides the code.
  EXPECT_EQ(NavRasterSetDrawMode(c, kNavModeXor), kNavRasterXorWhileThick);
  EXPECT_EQ(c.mode, kNavModeXor);
  NavRasterSetThickLines(c, 0);
  EXPECT_EQ(NavRasterSetThickLines(c, 1), kNavRasterThickWhileXor);
  EXPECT_EQ(c.thickLines, 1);
  // Only three entries exist, so a count of 256 has to be refused before anything is read.
  const uint16_t palette[3] = {};
  // The calls run in order while the table is being built. The checks after the loop therefore see
  // the state they all left: refused values changed nothing, and font 69 and depth 4 were taken.
  struct Case {
    const char* what;
    uint32_t got, want;
  } const cases[] = {
      {"font 70", NavRasterSelectTextFont(c, 70), kNavRasterBadFont},
      {"font 69", NavRasterSelectTextFont(c, 69), kNavOk},
      {"register font 70", NavRasterRegisterTextFont(nullptr, 70), kNavRasterBadFont},
      {"width 0", NavRasterSetLineWidth(c, 0), kNavRasterBadWidth},
      {"angle 360", NavRasterSetAngle(c, 360), kNavRasterBadAngle},
      {"angle -1", NavRasterSetAngle(c, -1), kNavRasterBadAngle},
      {"palette 256", NavRasterSetPalette(c, palette, 256), kNavRasterBadPalette},
      {"depth set 100", NavRasterSetSymbolDepth(100, 4), kNavRasterBadSymbolSet},
      {"depth 3 bits", NavRasterSetSymbolDepth(50, 3), kNavRasterBadDepth},
      {"depth 4 bits", NavRasterSetSymbolDepth(50, 4), kNavOk},
  };
  for (const Case& k : cases) EXPECT_EQ(k.got, k.want) << k.what;
  EXPECT_EQ(c.textFont, 69);
  EXPECT_EQ(c.lineWidth, 1);
  EXPECT_EQ(c.textAngle, 0);
  EXPECT_EQ(c.palette, nullptr);
  EXPECT_EQ(NavRasterSymbolSetSlot(50)->bitsPerPixel, 4);
}

TEST_F(NavRasterContextTest, FillStyleChoosesSolidOrHatched) {
  raster_test::RegisterTestPatterns();
  struct Case {
    uint8_t set, pattern;
    // Only a pattern that exists turns hatching on. Pattern 0 means solid even in a registered
    // set, and an unknown set or pattern falls back to solid with kNavOk.
    int32_t patternOn;
  } const cases[] = {{5, 99, 0}, {0, 0, 0}, {0, 3, 1}, {0, 99, 0}};
  for (const Case& k : cases) {
    Raster r(10, 10);
    EXPECT_EQ(NavRasterSetFillStyle(r.c, kNavModeOr, 3, 0x00FF, k.set, k.pattern), kNavOk);
    EXPECT_EQ(r.c.patternOn, k.patternOn) << int(k.set) << "/" << int(k.pattern);
    EXPECT_EQ(r.c.mode, kNavModeOr);
    // A fill style also switches thick lines on, so it changes how later lines are drawn in this
    // context.
    EXPECT_EQ(r.c.thickLines, 1);
    EXPECT_EQ(r.c.lineWidth, 3);
    EXPECT_EQ(r.c.foreground, 0x00FF);
  }
}

TEST_F(NavRasterContextTest, PatternAndSymbolSelectionsStayInsideTheirData) {
  raster_test::RegisterTestPatterns();
  Raster r(10, 10);
  NavRasterSelectPatternSet(r.c, 0);
  NavRasterSelectPattern(r.c, 3);
  // A pattern takes 8 bytes, so pattern 3 starts at 3 * 8 = 24.
  EXPECT_EQ(r.c.patternData, NavRasterPatternSetSlot(0)->data + 24);
  NavRasterSelectPattern(r.c, 4);  // past the set's four patterns
  // A selection that fails clears the pointer and does not keep the previous pattern.
  EXPECT_EQ(r.c.patternData, nullptr);
  NavRasterSelectPatternSet(r.c, 49);  // never registered
  EXPECT_EQ(r.c.patternData, nullptr);
  NavRasterSelectPatternSet(r.c, 200);  // no such slot
  EXPECT_EQ(r.c.patternData, nullptr);
  // The context points straight at these bytes and makes no copy, so they need static storage.
  static const uint8_t symbols[64] = {};
  EXPECT_EQ(NavRasterRegisterSymbolSet(r.c, symbols, 60, 4, 4, 32), kNavOk);
  EXPECT_EQ(r.c.symbolData, symbols);  // symbol 0, not symbol 1
  EXPECT_EQ(r.c.symbolSet, 60);
  EXPECT_EQ(NavRasterSymbolSetSlot(60)->bytesPerRow, 8);
}

TEST_F(NavRasterContextTest, DrawModesTouchOnlyTheirHalfOfTheWord) {
  struct Case {
    uint8_t mode;
    // For the low half 0x1234, AND gives 0x0230, OR 0x1FF4 and XOR 0x1DC4. Mode 3 is none of the
    // four and leaves the word alone.
    uint32_t want;  // 0xABCD1234 with colour 0x0FF0 at each half
  } const cases[] = {
      {kNavModeReplace, 0xABCD0FF0u}, {kNavModeAnd, 0xABCD0230u}, {kNavModeOr, 0xABCD1FF4u},
      {kNavModeXor, 0xABCD1DC4u},     {3, 0xABCD1234u},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(NavRasterPixelOp(0xABCD1234u, 0, 0x0FF0, k.mode), k.want) << int(k.mode);
    // A shift of 16 selects the upper half; the input has its halves swapped, so the same expected
    // value serves after shifting.
    const uint32_t high = NavRasterPixelOp(0x1234ABCDu, 16, 0x0FF0, k.mode);
    EXPECT_EQ(high, (k.want << 16) | 0xABCDu) << int(k.mode);
  }
  // XOR with the same colour twice restores the word, which lets a drawing be taken off by drawing
  // it again.
  EXPECT_EQ(NavRasterPixelOp(NavRasterPixelOp(0x12345678u, 16, 0xBEEF, kNavModeXor), 16, 0xBEEF, kNavModeXor),
            0x12345678u);
}

TEST_F(NavRasterContextTest, SquarePenIsClipped) {
  Raster r(20, 20);
  NavRasterPlotSquare(r.c, 5, 5);
  EXPECT_EQ(r.Drawn().size(), 1u);
  Raster wide(20, 20);
  NavRasterSetLineWidth(wide.c, 3);
  NavRasterPlotSquare(wide.c, 10, 10);
  // The square reaches width - 1 pixels to each side: width 3 gives 5 by 5 = 25, and in a corner 3
  // by 3 = 9 remain.
  EXPECT_EQ(wide.Drawn().size(), 25u);
  Raster corner(20, 20);
  NavRasterSetLineWidth(corner.c, 3);
  NavRasterSetClip(corner.c, 0, 0, 20, 20);
  NavRasterPlotSquare(corner.c, 0, 0);
  EXPECT_EQ(corner.Drawn().size(), 9u);
  NavRasterSetLineWidth(corner.c, INT32_MAX);
  // Here only the guards matter: reaching out from these extremes must not overflow into a write
  // outside the buffer.
  NavRasterPlotSquare(corner.c, INT32_MIN, INT32_MAX);
  EXPECT_TRUE(corner.GuardsIntact());
}

// The glyph routine is a plain function with no user data, so it records into a global that has to
// be cleared before each case.
std::string gGlyphs;
uint32_t RecordGlyph(NavRasterContext&, uint8_t code) {
  // The code is recorded before the failure is returned, so "a!" shows that drawing stops at the
  // failing glyph and c is never tried.
  gGlyphs += char(code);
  return code == '!' ? kNavRasterBadFont : kNavOk;
}

TEST_F(NavRasterContextTest, TextRunsBackwardsWhenTurnedOver) {
  Raster r(10, 10);
  NavRasterSetGlyphRoutine(RecordGlyph);
  struct Case {
    // At 90 and 180 degrees the glyphs are drawn last to first, at 0 and 270 in the order of the
    // text.
    int32_t angle;
    const char* text;
    const char* order;
    uint32_t result;
  } const cases[] = {
      {180, "abc", "cba", kNavOk},         {270, "abc", "abc", kNavOk}, {90, "abc", "cba", kNavOk},
      {0, "a!c", "a!", kNavRasterBadFont}, {0, "", "", kNavOk},
  };
  for (const Case& k : cases) {
    gGlyphs.clear();
    NavRasterSetAngle(r.c, k.angle);
    EXPECT_EQ(NavRasterDrawText(r.c, reinterpret_cast<const uint8_t*>(k.text)), k.result) << k.angle;
    EXPECT_EQ(gGlyphs, k.order) << k.angle;
  }
}

TEST_F(NavRasterContextTest, AbortedContextDrawsNothing) {
  Raster r(20, 20);
  const auto before = r.Pixels();
  // With no buffer at all, a call that looked at pixels before the aborted flag would write
  // through a null pointer.
  NavRasterContext nobuffer;
  NavRasterInit(nobuffer, 20, 20, nullptr);
  const int32_t list[] = {4, 1, 1, 15, 15};
  for (NavRasterContext* c : {&r.c, &nobuffer}) {
    EXPECT_EQ(NavRasterAbort(*c), kNavOk);
    NavAreaFill* fill = new NavAreaFill;
    // The fill is set up, begun and given an outline in that order, so that the abort is the only
    // reason left for refusing it.
    NavAreaSetUp(*fill, 20, 20);
    NavAreaBegin(*fill, nullptr);
    NavAreaAddChunk(*fill, list + 1, 2);
    const int32_t tx[3] = {1, 10, 5}, trow[3] = {1, 1, 9};
    const uint8_t text[] = "ab";
    const uint32_t results[] = {
        NavRasterMoveTo(*c, 1, 1),
        NavRasterMoveBy(*c, 1, 1),
        NavRasterLineTo(*c, 10, 10),
        NavRasterLineBy(*c, 3, 3),
        NavRasterFillRect(*c, 0, 0, 5, 5),
        NavRasterDrawText(*c, text),
        NavRasterDrawLine(*c, 1, 0, 0, 9, 9),
        NavRasterPolyline(*c, list),
        NavRasterArc(*c, 0, 0, 0, 3, 5),
        NavRasterDrawArrow(*c, NavArrowShape{10, 10, 4, 4, 1}),
        NavCoreDrawItemLine(*c, 0, 0, 9, 9),
        NavRasterArrowsAlong(*c, list, 1),
        NavFillTriangle(*c, tx, trow),
        NavDrawTickLine(*c, 0, 0, 15, 3, false),
        NavDrawRoundPenLine(*c, 0, 0, 15, 3),
        NavAreaFillObject(*fill, *c, 1, nullptr, 0),
    };
    // The calls have already run while the array was built, so the fill can go before their
    // results are compared.
    delete fill;
    for (size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], kNavRasterAborted) << "call " << i;
    EXPECT_EQ(NavRasterSetForeground(*c, 3), kNavOk);  // setters still work
  }
  EXPECT_EQ(r.Pixels(), before);
}

}  // namespace
