// Drawing text into a canvas: compositing, effects, layout flags, the
// outlined-glyph cache and the stroke-font fallback.

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "CanvasFixture.h"
#include "FontTestSupport.h"
#include "graphics/FontEngine.h"
#include "graphics/GlyphCache.h"
#include "graphics/TextFlags.h"
#include "graphics/TextMeasure.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"

namespace {

// Draws strings on small 15-bit canvases and judges the result from the pixels read back, using
// ink boxes, colour counts or a second canvas drawn another way. Fixture tests start with the demo
// fonts, font 7, white text and an emptied outline cache; the others choose their own fonts first,
// two of them an empty folder that leaves only the stroke font. InkOf reduces a canvas to a tInk
// box, which the layout tests compare with glyph advances and line heights from the font engine.
// Later tests look inside the glyph cache, recompute the blending pixel by pixel, and draw from
// several threads at once.
constexpr uint16_t kTextRenderWhite = 0x7FFF, kTextRenderRed = 0x7C00, kTextRenderGreen = 0x03E0,
                   kTextRenderBlue = 0x001F;

// An inclusive box that starts inverted, so the first pixel sets both corners: ink in columns 3 to
// 7 gives a width of 5. x and y are updated together, so testing x alone tells whether anything
// was found. Check Empty() before trusting the sizes, because subtracting the starting values
// overflows.
struct tInk {
  int32_t x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
  int32_t Width() const { return x2 - x1 + 1; }
  int32_t Height() const { return y2 - y1 + 1; }
  bool Empty() const { return x1 > x2; }
};

// The box of pixels that differ from the background (or equal one colour).
tInk InkOf(const tTestCanvas& c, uint16_t background = 0, int32_t onlyColour = -1) {
  tInk ink;
  for (int32_t y = 0; y < c.Height(); ++y)
    for (int32_t x = 0; x < c.Width(); ++x) {
      const uint16_t p = c.At(x, y);
      // A negative onlyColour means no filter, which is unambiguous because a 16-bit pixel is
      // never negative. When a colour is given, background is ignored.
      if (onlyColour >= 0 ? p != onlyColour : p == background) continue;
      ink.x1 = std::min(ink.x1, x), ink.y1 = std::min(ink.y1, y);
      ink.x2 = std::max(ink.x2, x), ink.y2 = std::max(ink.y2, y);
    }
  return ink;
}

// GoogleTest builds a new fixture for each test, so canvas_ and its colours never carry over. The
// glyph cache is reached through a global function and would carry over, hence the clearing in
// SetUp.
class TextRenderTest : public ::testing::Test {
protected:
  void SetUp() override {
    fonttest::UseDemoFonts();
    // Some cases count the outlined glyphs stored.
    GlyphCache().ClearForTest();
    canvas_->SelectFont(7);
    canvas_->SetColour(1, kTextRenderWhite);
  }
  // canvas_-> reaches the drawing canvas under test, while canvas_. reaches the test wrapper with
  // At, Count, Clear and GuardsIntact. The tests write this size out as 240 * 80, so changing it
  // here means changing them too.
  tTestCanvas canvas_{240, 80};
};

}  // namespace

TEST_F(TextRenderTest, FullCoverageReachesTheTextColourAndEmptyTextDrawsNothing) {
  canvas_->DrawTextEx(5, 5, 0, 0, tString(), false);
  // Count(0) equal to the whole area is how these tests say that nothing was drawn.
  EXPECT_EQ(canvas_.Count(0), 240 * 80);
  canvas_->DrawTextEx(5, 5, 0, 0, tString("Il| HEEL"), false);
  EXPECT_GT(canvas_.Count(kTextRenderWhite), 30);
  // Partly covered pixels are greys between the background and the colour.
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 240; ++x) {
      const uint16_t p = canvas_.At(x, y);
      // The three 5-bit channels must be equal: 0x4210 passes with 16, 16 and 16. The first shift
      // does not mask, so a set top bit fails as well.
      ASSERT_TRUE((p >> 10) == ((p >> 5) & 31) && (p & 31) == (p >> 10)) << x << "," << y;
    }
  const tInk ink = InkOf(canvas_);
  EXPECT_GE(ink.x1, 5);
  EXPECT_GE(ink.y1, 5);
  EXPECT_LE(ink.y2, 5 + GetFontMetricsRecord(7).lineHeight);
}

// With the shadow flag the text takes colour 3 and the shadow colour 4. A plain drawing of the
// same word gives the text's own box, and the shadow may extend it by one pixel on the right and
// bottom only.
TEST_F(TextRenderTest, ShadowSitsOnePixelRightAndDown) {
  canvas_->SetColour(3, kTextRenderRed);
  canvas_->SetColour(4, kTextRenderBlue);
  tTestCanvas plain(240, 80);
  plain->SelectFont(7);
  plain->SetColour(1, kTextRenderWhite);
  plain->DrawTextEx(10, 10, 0, 0, tString("HIT"), false);
  const tInk text = InkOf(plain);
  canvas_->DrawTextEx(10, 10, kTextShadow, 0, tString("HIT"), false);
  const tInk all = InkOf(canvas_);
  ASSERT_FALSE(text.Empty());
  EXPECT_EQ(all.x1, text.x1);
  EXPECT_EQ(all.y1, text.y1);
  EXPECT_EQ(all.x2, text.x2 + 1);
  EXPECT_EQ(all.y2, text.y2 + 1);
  int32_t shadowBesideText = 0;
  // Starts at 1 because each pixel is compared with its upper left neighbour: blue here with red
  // there is shadow showing beside the text that casts it.
  for (int32_t y = 1; y < 80; ++y)
    for (int32_t x = 1; x < 240; ++x)
      shadowBesideText += canvas_.At(x, y) == kTextRenderBlue && canvas_.At(x - 1, y - 1) == kTextRenderRed;
  EXPECT_GT(shadowBesideText, 10);
}

TEST_F(TextRenderTest, OutlineSurroundsTheGlyphAndIsRenderedOnce) {
  tTestCanvas plain(240, 80);
  plain->SelectFont(9);
  plain->SetColour(1, kTextRenderWhite);
  plain->DrawTextEx(10, 10, 0, 0, tString("I"), false);
  canvas_->SelectFont(9);
  canvas_->SetColour(2, kTextRenderRed);
  canvas_->DrawTextEx(10, 10, kTextOutline, 0, tString("I"), false);
  const tInk glyph = InkOf(plain), all = InkOf(canvas_);
  ASSERT_FALSE(glyph.Empty());
  int32_t reddish = 0;
  // White text over black has equal red and green, so only pixels tinted by the red outline have
  // more red than green. Blended edge pixels count too, which an exact match with the outline
  // colour would miss.
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 240; ++x) reddish += (canvas_.At(x, y) >> 10) > ((canvas_.At(x, y) >> 5) & 31);
  EXPECT_GT(reddish, 20);
  // The outline adds one pixel on each of the four sides while the glyph stays where the plain
  // drawing puts it.
  EXPECT_EQ(all.x1, glyph.x1 - 1);
  EXPECT_EQ(all.x2, glyph.x2 + 1);
  EXPECT_EQ(all.y1, glyph.y1 - 1);
  EXPECT_EQ(all.y2, glyph.y2 + 1);
  const int32_t glyphs = GlyphCache().GlyphCount();
  EXPECT_EQ(glyphs, 1);
  // Two more of the same letter at another place must come from the stored glyph, so the count
  // stays at 1.
  canvas_->DrawTextEx(60, 10, kTextOutline, 0, tString("II"), false);
  EXPECT_EQ(GlyphCache().GlyphCount(), glyphs);
  // Without an outline colour the glyphs are drawn plain.
  canvas_.Clear();
  canvas_->SetColour(2, kNoColour);
  canvas_->DrawTextEx(10, 10, kTextOutline, 0, tString("I"), false);
  EXPECT_EQ(canvas_.Count(kTextRenderRed), 0);
  EXPECT_GT(canvas_.Count(kTextRenderWhite), 0);
}

// DrawText takes x by reference and leaves it at the pen position after the text. An outlined
// space has to move x by its advance without drawing a pixel or storing a glyph.
TEST_F(TextRenderTest, SpaceInOutlinedTextOnlyAdvances) {
  canvas_->SetColour(2, kTextRenderRed);
  int32_t x = 20, y = 10;
  canvas_->DrawText(tString(" "), x, y, 20, kTextOutline, 0, nullptr, kTextRenderWhite, -1);
  EXPECT_EQ(canvas_.Count(0), 240 * 80);
  EXPECT_EQ(x, 20 + GetGlyphMetrics(7, ' ', 0).Advance);
  EXPECT_EQ(GlyphCache().GlyphCount(), 0);
}

TEST_F(TextRenderTest, MonospaceDigitsSitInEqualCells) {
  const tDigitMetrics d = GetDigitMetrics(7);
  int32_t x = 10, y = 10;
  canvas_->DrawText(tString("12.5"), x, y, 10, kTextMonospace, 0, nullptr, kTextRenderWhite, -1);
  // Only the three digits take the fixed cell; the point keeps its own advance.
  EXPECT_EQ(x, 10 + 3 * d.CellWidth + GetGlyphMetrics(7, '.', 0).Advance);
  // A narrow '1' is centred in its cell.
  canvas_.Clear();
  x = 10;
  canvas_->DrawText(tString("1"), x, y, 10, kTextMonospace, 0, nullptr, kTextRenderWhite, -1);
  const tInk one = InkOf(canvas_);
  // The blank columns on either side of the digit within its cell. With a cell 9 wide, covering
  // columns 10 to 18, ink in 13 to 15 leaves 3 and 3. The tolerance of 2 covers uneven rounding.
  const int32_t left = one.x1 - 10, right = 10 + d.CellWidth - 1 - one.x2;
  EXPECT_LE(std::abs(left - right), 2);
}

// The given point is the right edge, the centre or the bottom of the block, depending on the
// flags. The small tolerances allow for blank space between the ink and the glyph's advance box.
TEST_F(TextRenderTest, AlignmentFlagsPlaceTheBlock) {
  const tString text("Route");
  canvas_->DrawTextEx(200, 10, kTextRightAlign, 0, text, false);
  EXPECT_LE(InkOf(canvas_).x2, 200);
  EXPECT_GE(InkOf(canvas_).x2, 196);
  canvas_.Clear();
  canvas_->DrawTextEx(120, 40, kTextCentre | kTextCentreVertically, 0, text, false);
  const tInk c = InkOf(canvas_);
  EXPECT_LE(std::abs((c.x1 + c.x2) / 2 - 120), 2);
  EXPECT_LT(c.y1, 40);
  EXPECT_GT(c.y2, 40);
  canvas_.Clear();
  canvas_->DrawTextEx(10, 70, kTextBottomAlign, 0, text, false);
  EXPECT_LE(InkOf(canvas_).y2, 70);
}

// At 90 degrees the text climbs from its anchor, so the canvas is tall and the anchor sits near
// its bottom. Five wide letters in a row make the ink much higher than it is wide.
TEST_F(TextRenderTest, TurnedTextRunsUpwards) {
  tTestCanvas tall(60, 200);
  tall->SelectFont(7);
  tall->SetColour(1, kTextRenderWhite);
  tall->DrawTextEx(20, 180, 0, 90, tString("WWWWW"), false);
  const tInk ink = InkOf(tall);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GT(ink.Height(), 3 * ink.Width());
  EXPECT_LE(ink.y2, 182);
}

TEST_F(TextRenderTest, TextOffTheCanvasWritesNothingOutside) {
  canvas_->SetColour(2, kTextRenderRed);
  canvas_->SetColour(3, kTextRenderRed);
  canvas_->SetColour(4, kTextRenderBlue);
  canvas_->SetColour(5, kTextRenderGreen);
  // Some points straddle an edge, others lie far outside. The INT_MIN and INT_MAX pairs are there
  // because adding a text width or height to them could overflow before any clipping happens.
  const int32_t points[][2] = {{-30, -10}, {230, 70}, {-1000000, 5},      {5, 1000000},
                               {120, -20}, {0, 79},   {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}};
  const uint32_t flagSets[] = {0u, kTextOutline, kTextShadow, kTextCentre | kTextBox,
                               kTextRightAlign | kTextMonospace};
  // Runs 5 flag sets, 4 angles and 8 points, 160 drawings in all. The canvas is not cleared in
  // between, so one stray pixel from any of them remains to be found.
  auto drawAll = [&] {
    for (uint32_t flags : flagSets)
      for (int32_t angle : {0, 45, 90, 200})
        for (const auto& p : points)
          canvas_->DrawTextEx(p[0], p[1], flags, angle, tString("Wide text ggg"), false);
  };
  // The whole canvas as the clip: nothing past the pixels.
  drawAll();
  EXPECT_GT(canvas_.Count(0), 0);
  EXPECT_LT(canvas_.Count(0), 240 * 80) << "some text shows";
  EXPECT_TRUE(canvas_.GuardsIntact());
  // A clip inside the canvas: nothing past the clip either.
  canvas_.Clear();
  // Clip corners are inclusive: columns 20 to 219 and rows 10 to 69 may change, and the loop below
  // checks the frame around them.
  canvas_->SetClipRect({20, 10, 219, 69});
  drawAll();
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 240; ++x)
      if (x < 20 || x > 219 || y < 10 || y > 69) {
        ASSERT_EQ(canvas_.At(x, y), 0) << x << "," << y;
      }
  EXPECT_TRUE(canvas_.GuardsIntact());
}

TEST_F(TextRenderTest, BackgroundBoxIsPaintedBehindTheText) {
  canvas_->SetColour(5, kTextRenderGreen);
  canvas_->SetColour(0, kTextRenderWhite);
  canvas_->DrawTextEx(20, 10, kTextBox, 0, tString("Hi"), false);
  // The box begins at the text's anchor column, and this pixel near its corner is still free of
  // glyph ink.
  EXPECT_EQ(canvas_.At(20, 11), kTextRenderGreen);
  EXPECT_GT(canvas_.Count(kTextRenderGreen), 100);
  // A box that misses the clip rectangle: nothing at all, not even the text.
  canvas_.Clear();
  canvas_->SetClipRect({100, 0, 239, 79});
  canvas_->DrawTextEx(20, 10, kTextBox, 0, tString("Hi"), false);
  EXPECT_EQ(canvas_.Count(0), 240 * 80);
}

TEST_F(TextRenderTest, WrapFlagWrapsToTheClipWidth) {
  canvas_->SetClipRect({0, 0, 60, 79});
  canvas_->DrawTextEx(0, 0, kTextWrap, 0, tString("alpha beta gamma"), false);
  const tInk ink = InkOf(canvas_);
  EXPECT_LE(ink.x2, 60);
  // The clip alone would keep the ink within column 60, so it is the height, more than one line,
  // that shows the text was wrapped.
  EXPECT_GT(ink.Height(), GetFontMetricsRecord(7).lineHeight);
}

TEST_F(TextRenderTest, DrawnLinesAreAsFarApartAsMeasuredAndWrapped) {
  // In every font a fitted text may get, the lines land where measuring,
  // wrapping and the block layout put them; a drawing a pixel lower a line
  // would run past the bottom of the room it was fitted to.
  for (int32_t font = 0; font < 40; ++font) {
    if (!IsFontIdInUse(font)) continue;
    SCOPED_TRACE(font);
    const int32_t lineHeight = GetFontMetricsRecord(font).lineHeight;
    // Room for five lines although four are drawn, so the last line is not cut and its first row
    // can be found.
    tTestCanvas canvas(2 * GetGlyphMetrics(font, 'X', 0).Advance + 8, 5 * lineHeight + 8);
    canvas->SelectFont(font);
    canvas->SetColour(1, kTextRenderWhite);
    canvas->DrawTextEx(0, 0, 0, 0, tString("X\nX\nX\nX"), false);
    // The first inked row of each line: the rows between two lines are blank.
    std::vector<int32_t> tops;
    bool above = false;
    for (int32_t y = 0; y < canvas.Height(); ++y) {
      bool ink = false;
      for (int32_t x = 0; x < canvas.Width(); ++x) ink |= canvas.At(x, y) != 0;
      // A line starts where an inked row follows a blank one. An X has no detached parts, so four
      // lines give exactly four starts.
      if (ink && !above) tops.push_back(y);
      above = ink;
    }
    ASSERT_EQ(tops.size(), 4u);
    // From the first top to the fourth is three line steps, the same distance as the measured
    // height of four lines less that of one.
    const int32_t drawn = tops[3] - tops[0];
    int32_t w = 0, one = 0, four = 0;
    MeasureText(font, tString("X"), w, one, false, false, false);
    MeasureText(font, tString("X\nX\nX\nX"), w, four, false, false, false);
    EXPECT_EQ(drawn, four - one) << "measured";
    tString wrapped("X X X X");
    tShortPair size;
    // One advance of width leaves room for a single X, so each lands on its own line. The string
    // is rewritten in place and size.second receives the height of the whole block.
    WrapTextToWidth(font, wrapped, GetGlyphMetrics(font, 'X', 0).Advance, size);
    EXPECT_EQ(drawn + one, size.second) << "wrapped";
  }
}

TEST_F(TextRenderTest, RangeDrawsItsBoxOrCaretBehindTheText) {
  canvas_->SetColour(11, kTextRenderGreen);
  const int32_t a = GetGlyphMetrics(7, 'a', 0).Advance;
  const int32_t bc = GetGlyphMetrics(7, 'b', 0).Advance + GetGlyphMetrics(7, 'c', 0).Advance;
  // The range covers 'b' and 'c'. Its box is as wide as their advances but starts 4 pixels right
  // of where 'b' begins: with advances of 8 for 'a' and 17 for 'bc', it fills columns 22 to 38.
  canvas_->DrawTextRange(10, 10, 1, 2, 0, tString("abcd"), 0, 0, false);
  EXPECT_EQ(canvas_.At(10 + a + 4, 10), kTextRenderGreen);
  EXPECT_EQ(canvas_.At(10 + a + bc + 3, 10), kTextRenderGreen);
  EXPECT_EQ(canvas_.At(10 + a + 3, 10), 0);
  EXPECT_EQ(canvas_.At(10 + a + bc + 4, 10), 0);
  canvas_.Clear();
  // The caret is 4 pixels wide and starts right at the character's position, without the 4-pixel
  // shift of the box: columns 18 to 21 when 'a' advances by 8.
  canvas_->DrawTextRange(10, 10, 1, 1, 0, tString("abcd"), 0, 0, true);
  EXPECT_EQ(canvas_.At(10 + a, 10), kTextRenderGreen);
  EXPECT_EQ(canvas_.At(10 + a + 3, 10), kTextRenderGreen);
  EXPECT_EQ(canvas_.At(10 + a + 4, 10), 0);
}

TEST_F(TextRenderTest, TextInRectMeasuresTheWrappedHeightWithoutDrawing) {
  const tRect clip = canvas_->GetClipRect();
  // Six letters' width holds each word but not two together, so the three words take three lines.
  const int32_t width = GetGlyphMetrics(5, 'a', 0).Advance * 6;
  const int16_t height = canvas_->DrawTextInRect(tString("alpha beta gamma"), width, 5, false);
  EXPECT_EQ(height, 3 * GetFontMetricsRecord(5).lineHeight);
  EXPECT_EQ(canvas_.Count(0), 240 * 80);
  // The height is that of font 5, yet the canvas must still be in font 7 afterwards. The id and
  // the stored metrics are checked separately, since restoring only one would leave later drawing
  // with mismatched values.
  EXPECT_EQ(canvas_->GetFontId(), 7);
  EXPECT_EQ(canvas_->GetState().FontMetrics.pixelSize, 16);
  EXPECT_EQ(canvas_->GetClipRect(), clip);
}

TEST_F(TextRenderTest, MeasureInCanvasFontSumsTheGlyphsItHas) {
  const int32_t abc = GetGlyphMetrics(7, 'a', 0).Advance + GetGlyphMetrics(7, 'b', 0).Advance +
                      GetGlyphMetrics(7, 'c', 0).Advance;
  EXPECT_EQ(canvas_->MeasureTextInFont(tString("abc"), 0, 0), abc);
  tString withPrivate("ab");
  // The private unit adds nothing to this sum, so the width stays that of a, b and c.
  // MeasureTextWidth differs: the next test has it count U+E000 as the replacement character.
  withPrivate.AppendUnit(MakeUnit(0xE000));
  withPrivate.AppendChar('c');
  EXPECT_EQ(canvas_->MeasureTextInFont(withPrivate, 0, 0), abc);
}

// A character that no face has, or that a unit cannot hold at all (an
// emoji beyond the Basic Multilingual Plane), shows as the replacement
// character: never as the glyph of another character (the emoji's low 16
// bits name a private glyph of the Latin face), never as the missing-glyph
// box. Plain, outlined and turned text alike, and it measures as drawn.
TEST_F(TextRenderTest, ACharacterNoFaceHasDrawsTheReplacementGlyph) {
  // The literal is split because a hex escape takes in every hex digit that follows, so a 'b'
  // straight after \xBD would become part of the escape.
  const tString replacement(
      "a\xEF\xBF\xBD"
      "b");
  const struct {
    const char* label;
    tString text;
  } cases[] = {
      {"a fish emoji, U+1F41F", tString("a\xF0\x9F\x90\x9F"
                                        "b")},
      {"a private-use character of no face, U+E000", tString("a\xEE\x80\x80"
                                                             "b")},
  };
  canvas_->SetColour(2, kTextRenderRed);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Plain, outlined and turned text are each compared with a canvas that draws U+FFFD itself.
    // The whole canvas must match, so a wrong advance would show in the place of the final 'b'.
    for (const auto& [flags, angle] : {std::pair<uint32_t, int32_t>{0, 0}, {kTextOutline, 0}, {0, 90}}) {
      tTestCanvas expected(240, 80);
      expected->SelectFont(7);
      expected->SetColour(1, kTextRenderWhite);
      expected->SetColour(2, kTextRenderRed);
      expected->DrawTextEx(40, 40, flags, angle, replacement, false);
      canvas_.Clear();
      canvas_->DrawTextEx(40, 40, flags, angle, c.text, false);
      EXPECT_TRUE(canvas_.SameAs(expected)) << "flags " << flags << ", angle " << angle;
    }
    tShortPair size, expectedSize;
    MeasureTextWidth(7, c.text, size, false, false);
    MeasureTextWidth(7, replacement, expectedSize, false, false);
    EXPECT_EQ(size.first, expectedSize.first);
  }
}

TEST(GlyphCacheTest, SameBucketGlyphsOfTwoFontsGetTwoBlocks) {
  fonttest::UseDemoFonts();
  tTestCanvas canvas(10, 10);
  // These asserts are the premise of the test: fonts 16 apart share a bucket for the same letter,
  // so their glyphs compete for one place in a block.
  ASSERT_EQ(tGlyphCache::Bucket('A', 0), tGlyphCache::Bucket('A', 16));
  ASSERT_EQ(tGlyphCache::Bucket('A', 4), tGlyphCache::Bucket('A', 20));
  tGlyphCache& cache = GlyphCache();
  EXPECT_EQ(cache.Find('A', 4), nullptr);  // the first search makes the first block
  EXPECT_EQ(cache.BlockCount(), 1);
  const tGlyphEntry* a4 = cache.Lookup(*canvas, 'A', 4);
  // The place for 'A' in the first block is taken by font 4, so this glyph forces a second block.
  const tGlyphEntry* a20 = cache.Lookup(*canvas, 'A', 20);
  ASSERT_NE(a4, nullptr);
  ASSERT_NE(a20, nullptr);
  EXPECT_EQ(cache.BlockCount(), 2);
  EXPECT_GT(a20->Width, a4->Width);
  // Font 0 is no font: its entry is claimed but holds no glyph.
  EXPECT_EQ(cache.Lookup(*canvas, 'A', 0), nullptr);
  // The failed lookup for font 0 holds this bucket in the first block, so font 16 goes to the
  // second, where the bucket is still free. That is why there are still two blocks.
  const tGlyphEntry* a16 = cache.Lookup(*canvas, 'A', 16);
  ASSERT_NE(a16, nullptr);
  EXPECT_EQ(cache.BlockCount(), 2);
  EXPECT_EQ(cache.Find('A', 16), a16);
  EXPECT_EQ(cache.Lookup(*canvas, 'A', 4), a4);
  // Fonts 4, 20 and 16 are counted; the claimed entry of font 0 is not.
  EXPECT_EQ(cache.GlyphCount(), 3);
  // Two bytes for each 16-bit word, counted over the full pitch, so the padding that rounds rows
  // up to a multiple of kGlyphLanes is included.
  EXPECT_EQ(cache.ByteCount(), 2 * (a4->Pitch * a4->Rows + a20->Pitch * a20->Rows + a16->Pitch * a16->Rows));
  EXPECT_EQ(a16->Pitch % kGlyphLanes, 0);
  EXPECT_GE(a16->Pitch, a16->Width);
  // The glyph plane sits one pixel right and down inside the outline plane.
  int32_t glyphLeft = a16->Width, outlineLeft = a16->Width;
  for (int32_t y = 0; y < a16->Rows; ++y)
    for (int32_t x = 0; x < a16->Width; ++x) {
      const uint16_t w = a16->Pixels[y * a16->Pitch + x];
      // Each word carries the glyph's coverage in its high byte and the outline's in its low byte.
      if (w >> 8) glyphLeft = std::min(glyphLeft, x);
      if (w & 0xFF) outlineLeft = std::min(outlineLeft, x);
    }
  EXPECT_EQ(glyphLeft, outlineLeft + 1);
}

namespace {

// One pixel composited channel by channel: the glyph plane alone (plain
// text) or the outline plane then the glyph plane over it.
uint16_t ReferencePixel(uint16_t old, uint16_t word, bool outlined, uint16_t outline, uint16_t text) {
  // Stretches coverage from 0..255 to 0..256, so full coverage gives exactly the new colour after
  // dividing by 256: 127 stays 127, 128 becomes 129 and 255 becomes 256.
  const auto weight = [](int32_t v) { return v + (v >> 7); };
  // Built from the three channels alone, so a pixel inside the glyph's box comes out with its top
  // bit clear even at zero coverage.
  uint16_t out = 0;
  for (int32_t shift : {10, 5, 0}) {
    const int32_t p = (old >> shift) & 31, o = (outline >> shift) & 31, t = (text >> shift) & 31;
    int32_t c;
    if (outlined) {
      // The outline blend keeps its 8 fraction bits in u, and only the difference to the text
      // colour uses the rounded-down value. With p 0, o 31, t 10 and full coverage in both planes,
      // u is 7936 and c is (7936 - 21 * 256) >> 8 = 10.
      const int32_t u = p * 256 + weight(word & 0xFF) * (o - p);
      c = (u + (t - (u >> 8)) * weight(word >> 8)) >> 8;
    } else {
      const int32_t d = (t - p) * weight(word);
      // Integer division rounds towards zero, so negative differences are floored by hand: for d =
      // -100, (100 + 255) / 256 is 1 and the step is -1, where plain division would give 0.
      c = p + (d >= 0 ? d / 256 : -((-d + 255) / 256));  // floor
    }
    out = static_cast<uint16_t>(out | c << shift);
  }
  return out;
}

struct tCompositeCase {
  const char* Name;
  int32_t X, Y;  // where the text is drawn
  tRect Clip;
  bool Outlined;
};

}  // namespace

// The glyph compositing works on groups of pixels; whatever the placement
// and the clip, every pixel must be what compositing it alone gives, and no
// pixel outside the glyph's clipped box may change, its unused top bit
// included.
TEST(GlyphCompositingTest, EveryPixelEqualsThePixelByPixelBlend) {
  fonttest::UseDemoFonts();
  constexpr int32_t kW = 45, kH = 40;
  // The outline's channels are 4, 17 and 20 and the text's are 26 each, so mixing up the outline's
  // channels would change the result.
  constexpr uint16_t kOutline = 0x1234, kText = 0x6B5A;
  const tCompositeCase cases[] = {
      {"inside", 6, 4, {0, 0, kW - 1, kH - 1}, false},
      {"past the right edge", kW - 9, 4, {0, 0, kW - 1, kH - 1}, false},
      {"clip cuts both sides", 3, 2, {9, 5, 19, 30}, false},
      {"past the top and left", -6, -9, {0, 0, kW - 1, kH - 1}, false},
      {"outlined inside", 6, 4, {0, 0, kW - 1, kH - 1}, true},
      {"outlined past the right edge", kW - 9, 4, {0, 0, kW - 1, kH - 1}, true},
      {"outlined clip cuts both sides", 3, 2, {9, 5, 19, 30}, true},
      {"outlined past the top and left", -6, -9, {0, 0, kW - 1, kH - 1}, true},
  };
  constexpr int32_t kFont = 20;
  const uint16_t code = 'W';  // the text drawn
  for (const tCompositeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tTestCanvas canvas(kW, kH);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        // A fixed seed gives the same noise on each run, and unsigned overflow simply wraps. The
        // noise fills all 16 bits, so lost top bits can be noticed too.
        seed = seed * 1103515245 + 12345;
        canvas->GetPixels().Pixels16()[y * canvas->GetPixels().GetPitch() + x] =
            static_cast<uint16_t>(seed >> 12);
      }
    // The copy is packed to kW words a row, whatever the canvas pitch, and is taken before any
    // text is drawn.
    std::vector<uint16_t> before;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) before.push_back(canvas.At(x, y));
    canvas->SelectFont(kFont);
    canvas->SetColour(1, kText);
    canvas->SetColour(2, kOutline);
    canvas->SetClipRect(c.Clip);
    canvas->DrawTextEx(c.X, c.Y, c.Outlined ? kTextOutline : 0, 0, tString("W"), false);
    ASSERT_TRUE(canvas.GuardsIntact());

    // The words of the glyph, as the compositing reads them.
    int32_t gw = 0, gh = 0, pitch = 0;
    std::vector<uint16_t> words;
    if (c.Outlined) {
      const tGlyphEntry* entry = GlyphCache().Lookup(*canvas, code, kFont);
      ASSERT_NE(entry, nullptr);
      gw = entry->Width, gh = entry->Rows, pitch = entry->Pitch;
      words.assign(entry->Pixels, entry->Pixels + size_t(pitch) * gh);
    } else {
      const tGlyphRaster* glyph = PlainGlyphCache().Lookup(code, kFont);
      ASSERT_NE(glyph, nullptr);
      // Plain coverage has one byte a pixel and no row padding, so the pitch is the width. The
      // bytes are widened to words so both kinds share the comparison below.
      gw = glyph->Coverage.Width, gh = glyph->Coverage.Rows, pitch = gw;
      words.assign(glyph->Coverage.Bytes.begin(), glyph->Coverage.Bytes.end());
    }
    ASSERT_GT(gw, 8);  // more than one group a row

    // The glyph's place is not asked for: exactly one offset must give the
    // drawn pixels.
    const int32_t x1 = std::max<int32_t>(c.Clip.x1, 0), x2 = std::min<int32_t>(c.Clip.x2, kW - 1);
    const int32_t y1 = std::max<int32_t>(c.Clip.y1, 0), y2 = std::min<int32_t>(c.Clip.y2, kH - 1);
    int32_t matches = 0, changed = 0;
    // Tries 51 by 31 offsets around the drawing point. For each one the expected canvas is
    // computed from the saved noise, and the comparison stops at the first pixel that differs.
    for (int32_t dy = c.Y - 10; dy <= c.Y + 40; ++dy)
      for (int32_t dx = c.X - 10; dx <= c.X + 20; ++dx) {
        bool same = true;
        int32_t n = 0;
        for (int32_t y = 0; y < kH && same; ++y)
          for (int32_t x = 0; x < kW && same; ++x) {
            uint16_t expected = before[size_t(y) * kW + x];
            const int32_t gx = x - dx, gy = y - dy;
            if (gx >= 0 && gx < gw && gy >= 0 && gy < gh && x >= x1 && x <= x2 && y >= y1 && y <= y2)
              expected =
                  ReferencePixel(expected, words[size_t(gy) * pitch + gx], c.Outlined, kOutline, kText);
            // This count covers the whole canvas only when no pixel differed, so it is kept only
            // for a matching offset.
            n += expected != before[size_t(y) * kW + x];
            same = canvas.At(x, y) == expected;
          }
        if (same) {
          ++matches;
          changed = n;
        }
      }
    // No match would mean a pixel was blended or clipped wrongly, and several would leave the
    // glyph's place undecided. The check on changed pixels rules out a match in which hardly
    // anything was drawn.
    EXPECT_EQ(matches, 1);
    EXPECT_GT(changed, 10);
  }
}

TEST(StrokeFontTest, DrawsTextWhenNoFaceCanBeOpened) {
  // A folder without any font file makes the engine report no usable fonts, and text must still
  // appear through the stroke font.
  fonttest::tFontFolder empty({});
  fonttest::UseFontFolder(empty.Folder());
  tTestCanvas canvas(300, 60);
  canvas->SelectFont(7);
  canvas->SetColour(1, kTextRenderWhite);
  ASSERT_FALSE(FontsUsable());
  canvas->DrawTextEx(5, 5, 0, 0, tString("AB 12"), false);
  EXPECT_GT(canvas.Count(kTextRenderWhite), 30);
  const tInk ink = InkOf(canvas);
  EXPECT_GE(ink.x1, 5);
  EXPECT_GE(ink.y1, 5);
  EXPECT_LE(ink.y2, 5 + 21);
  // Every printable character has a shape.
  for (char c = 33; c < 127; ++c) {
    canvas.Clear();
    canvas->DrawTextEx(5, 5, 0, 0, tString(c), false);
    EXPECT_GT(canvas.Count(kTextRenderWhite), 0) << c;
  }
  // Off the canvas and with every flag, nothing is written outside it.
  for (int32_t x : {-500, 295, 100000, INT_MIN, INT_MAX})
    canvas->DrawTextEx(x, 50, kTextCentre | kTextOutline | kTextBox, 0, tString("abc\ndef°"), true);
  // An empty text draws nothing.
  canvas.Clear();
  canvas->DrawTextEx(5, 5, 0, 0, tString(), false);
  EXPECT_EQ(canvas.Count(0), 300 * 60);
}

// Without a face the layouts measure what the stroke font draws: a box
// sized from zero widths would cut every line after its first letter.
TEST(StrokeFontTest, MeasuringAgreesWithWhatIsDrawn) {
  fonttest::tFontFolder empty({});
  fonttest::UseFontFolder(empty.Folder());
  ASSERT_FALSE(FontsUsable());
  struct tCase {
    int32_t font;
    const char* text;
  } cases[] = {
      {7, "Alarm: Not for navigation"}, {16, "Survey of 2019\nN 25\xC2\xB0"}, {15, "W 080\xC2\xB0 12.345'"}};
  for (const tCase& c : cases) {
    tTestCanvas canvas(800, 200);
    canvas->SelectFont(c.font);
    canvas->SetColour(1, kTextRenderWhite);
    canvas->DrawTextEx(10, 10, 0, 0, tString(c.text), false);
    const tInk ink = InkOf(canvas);
    tShortPair size;
    MeasureTextWidth(c.font, tString(c.text), size, false, false);
    ASSERT_FALSE(ink.Empty()) << c.text;
    // The ink lies within the measured block, and fills most of its width.
    EXPECT_GE(ink.x1, 10) << c.text;
    EXPECT_LE(ink.x2, 10 + size.first + 1) << c.text;
    // The ink must span at least 80 percent of the measured width, 80 columns for a width of 100,
    // so a measurement that is far too wide fails as well.
    EXPECT_GE(ink.Width() * 10, size.first * 8) << c.text;
    EXPECT_LE(ink.y2, 10 + size.second) << c.text;
  }
  // Wrapped to a width, every drawn line stays inside it.
  tString text("Not for navigation: the survey of this area dates from 2019.");
  tShortPair size;
  WrapTextToWidth(16, text, 150, size);
  // The wrap writes line feeds into the string itself, so finding one shows the sentence was too
  // long for 150 pixels and was broken.
  EXPECT_GE(text.Find(MakeUnit(0x0A)), 0);
  EXPECT_LE(size.first, 150);
  tTestCanvas canvas(400, 300);
  canvas->SelectFont(16);
  canvas->SetColour(1, kTextRenderWhite);
  canvas->DrawTextEx(10, 10, 0, 0, text, false);
  const tInk ink = InkOf(canvas);
  EXPECT_LE(ink.x2, 10 + 150);
  EXPECT_LE(ink.y2, 10 + size.second);
  // More than 70 percent of the measured height must carry ink, so the drawn lines really spread
  // over the wrapped block.
  EXPECT_GT(ink.Height() * 10, size.second * 7);
}

TEST(TextConcurrencyTest, TasksStartTheEngineDrawAndMeasureAtOnce) {
  fonttest::UseDemoFonts();
  ThreadsStarted = 1;  // the locks work from here on
  const tString text("Outlined 045\xC2\xB0 and shadowed");
  auto draw = [&](tTestCanvas& canvas) {
    canvas->SelectFont(16);
    canvas->SetColour(1, kTextRenderWhite);
    canvas->SetColour(2, kTextRenderRed);
    canvas->SetColour(3, kTextRenderGreen);
    canvas->SetColour(4, kTextRenderBlue);
    canvas->DrawTextEx(4, 4, kTextOutline, 0, text, false);
    canvas->DrawTextEx(4, 30, kTextShadow, 0, text, false);
    canvas->DrawTextEx(4, 60, kTextMonospace, 0, tString("0123456789"), false);
  };
  std::vector<std::unique_ptr<tTestCanvas>> canvases;
  std::vector<std::thread> threads;
  // The canvases are made before any thread starts, so the vector no longer changes while the
  // threads index it.
  for (int32_t t = 0; t < 4; ++t) canvases.push_back(std::make_unique<tTestCanvas>(300, 90));
  std::atomic<int32_t> widths{0};
  // t is captured by value because the loop goes on changing its own copy. Each thread draws only
  // on its own canvas, so what they share is the font engine and its caches.
  for (int32_t t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int32_t i = 0; i < 5; ++i) {
        canvases[t]->Clear();
        draw(*canvases[t]);
        tShortPair size;
        // Each thread measures in a different font, 4 to 7, while the drawing uses font 16, so
        // several fonts are in use at once.
        MeasureTextWidth(4 + t, text, size, false, false);
        widths += size.first > 0 ? 1 : 0;
      }
    });
  for (std::thread& thread : threads) thread.join();
  // 4 threads of 5 rounds each make 20 positive widths.
  EXPECT_EQ(widths.load(), 20);
  // Drawn after the joins, with no other thread running, so a glyph damaged or misplaced in a
  // concurrent drawing shows as a difference.
  tTestCanvas reference(300, 90);
  draw(reference);
  for (const auto& canvas : canvases) EXPECT_TRUE(canvas->SameAs(reference));
}
