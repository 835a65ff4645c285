// Measuring, wrapping and fitting by font id, and the package's text
// services over them.

#include <gtest/gtest.h>

#include <string>

#include "FontTestSupport.h"
#include "graphics/FontEngine.h"
#include "graphics/FontServices.h"
#include "graphics/TextMeasure.h"
#include "kernel/String.h"

namespace {

// Looks up one glyph per byte, so it suits only single-line ASCII text. The tests compare measured
// widths with this plain sum, which means no kerning between glyphs is expected.
int32_t AdvanceOf(int32_t font, const char* text) {
  int32_t sum = 0;
  for (const char* p = text; *p; ++p) sum += GetGlyphMetrics(font, uint8_t(*p), 0).Advance;
  return sum;
}

// Returns a string of its own, which outlasts the temporary made by ToUtf8.
std::string Utf8(const tString& s) { return s.ToUtf8().Get(); }

class TextMeasureTest : public ::testing::Test {
protected:
  // Runs before each test, so a font folder chosen by another test does not carry over.
  void SetUp() override { fonttest::UseDemoFonts(); }
};

}  // namespace

TEST_F(TextMeasureTest, WidthIsTheWidestLineAndHeightGrowsPerLine) {
  const tFontMetricsRecord m = GetFontMetricsRecord(7);
  int32_t w = 0, h = 0;
  MeasureText(7, tString("Depth"), w, h, false, false, false);
  EXPECT_EQ(w, AdvanceOf(7, "Depth"));
  EXPECT_EQ(h, m.lineHeight);
  MeasureText(7, tString("Speed\nWater temperature"), w, h, false, false, false);
  EXPECT_EQ(w, AdvanceOf(7, "Water temperature"));
  EXPECT_EQ(h, 2 * m.lineHeight);
  // An empty text has no width but still counts as one line high.
  MeasureText(7, tString(), w, h, false, false, false);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, m.lineHeight);
}

TEST_F(TextMeasureTest, InkHeightFollowsTheGlyphs) {
  int32_t w = 0, low = 0, high = 0;
  MeasureText(9, tString("ace"), w, low, true, false, false);
  MeasureText(9, tString("Ace"), w, high, true, false, false);
  EXPECT_GT(low, 0);
  EXPECT_GT(high, low);  // the capital reaches higher
  // The same as at most the line height, since the values are whole pixels.
  EXPECT_LT(high, GetFontMetricsRecord(9).lineHeight + 1);
}

TEST_F(TextMeasureTest, RangeGivesStartAndWidthOfTheUnits) {
  tShortPair size;
  int16_t range = 0, start = 0;
  // Both indexes count from 0 and are inclusive: units 2 and 3 of "North" are "rt", and the start
  // is the width of "No" before them.
  MeasureTextRange(7, 2, 3, tString("North"), size, range, start);
  EXPECT_EQ(start, AdvanceOf(7, "No"));
  EXPECT_EQ(range, AdvanceOf(7, "rt"));
  EXPECT_EQ(size.first, AdvanceOf(7, "North"));
  // A caret behind the text.
  MeasureTextRange(7, 5, 5, tString("North"), size, range, start);
  EXPECT_EQ(start, AdvanceOf(7, "North"));
  EXPECT_EQ(range, 0);
}

TEST_F(TextMeasureTest, WrapBreaksAtSpacesAndHyphensAndCutsLongWords) {
  const int32_t advance = WrappedLineAdvance(7);
  struct {
    const char* text;
    const char* fitsWidthOf;  // the width given: this text's width
    const char* wrapped;
    int32_t lines;
  } cases[] = {
      {"alpha beta gamma", "alpha beta", "alpha beta\ngamma", 2},
      {"alpha beta gamma", "alpha beta g", "alpha beta\ngamma", 2},
      {"north-east wind", "north-ea", "north-\neast\nwind", 3},
      {"waypoints", "wayp", "wayp\noints", 2},
      {"waypoints", "way", "way\npoi\nnts", 3},
      {"one\ntwo three", "two three", "one\ntwo three", 2},
      {"short", "short text", "short", 1},
  };
  // With room for "alpha beta g" the break still goes back to the space, which is dropped, as
  // "gamma" does not fit whole. A hyphen stays at the end of its line. A word with no break point
  // is cut by pixel width, so "waypoints" gives "way", "poi", "nts". The height is lines times the
  // wrapped line advance, for example 3 * advance for that last case.
  for (const auto& c : cases) {
    tString text(c.text);
    tShortPair size;
    WrapTextToWidth(7, text, AdvanceOf(7, c.fitsWidthOf), size);
    EXPECT_EQ(Utf8(text), c.wrapped) << c.text;
    EXPECT_EQ(size.second, c.lines * advance) << c.text;
    EXPECT_LE(size.first, AdvanceOf(7, c.fitsWidthOf)) << c.text;
  }
}

// A line takes at least one unit even when it is wider than the limit, so no text is lost at width
// 0.
TEST_F(TextMeasureTest, WrapToNothingPutsEachUnitOnItsOwnLine) {
  tString text("abc");
  tShortPair size;
  WrapTextToWidth(7, text, 0, size);
  EXPECT_EQ(Utf8(text), "a\nb\nc");
}

TEST_F(TextMeasureTest, FitLowersTheBoldFontsOnlyThroughFontsInUse) {
  const tString text("Man overboard position");
  tShortPair size;
  tString out;
  // Starts at -1, which is no valid font id, so the checks prove that the call wrote it.
  int32_t font = -1;
  // Too wide for every font: stops at 14.
  FitTextToWidth(21, text, 20, 100, false, font, out, size);
  EXPECT_EQ(font, 14);
  EXPECT_EQ(out, text);
  // Fits at 18 but not at 19: 17 has no metrics and is never chosen.
  tShortPair at18, at19;
  MeasureTextWidth(18, text, at18, false, false);
  MeasureTextWidth(19, text, at19, false, false);
  // Font 19 must really be wider, or the width of font 18 would not force the step down from 19 to
  // 18.
  ASSERT_LT(at18.first, at19.first);
  FitTextToWidth(21, text, at18.first, 100, false, font, out, size);
  EXPECT_EQ(font, 18);
  EXPECT_EQ(size.first, at18.first);
  // Font 22 and above: unchanged.
  EXPECT_EQ(FitText(22, text, 10, 10, true, font, out, size), 0);
  EXPECT_EQ(font, 22);
  EXPECT_EQ(out, text);
  tShortPair at22;
  MeasureTextWidth(22, text, at22, false, false);
  EXPECT_EQ(size, at22);
}

TEST_F(TextMeasureTest, FitWrapsWhenAllowed) {
  const tString text("Man overboard position");
  tShortPair size;
  tString out;
  int32_t font = -1;
  // The width of only the last two words in font 15, so at that size the whole text cannot stay on
  // one line and has to be broken.
  const int32_t width = AdvanceOf(15, "overboard position");
  FitText(20, text, int16_t(width), 200, true, font, out, size);
  EXPECT_LE(size.first, width);
  EXPECT_LE(size.second, 200);
  EXPECT_NE(Utf8(out).find('\n'), std::string::npos);
  EXPECT_GE(font, 14);
  // Lowering the font must not end on an id without metrics, such as 17.
  EXPECT_TRUE(IsFontIdInUse(font));
}

TEST_F(TextMeasureTest, ServicesCheckTheFontId) {
  // Filled with 9 so that the zeros below must come from the call. An unused id returns 1 and
  // clears the outputs; success returns 0.
  int16_t lh = 9, top = 9, px = 9, ow = 9;
  EXPECT_EQ(GetFontMetrics(57, lh, top, px, ow), 1);
  // The OR is 0 only when all four values are 0.
  EXPECT_EQ(lh | top | px | ow, 0);
  EXPECT_EQ(GetFontMetrics(7, lh, top, px, ow), 0);
  EXPECT_EQ(px, 16);

  tShortPair size{5, 5};
  EXPECT_EQ(GetTextWidth(-1, tString("x"), false, size), 1);
  EXPECT_EQ(size, (tShortPair{0, 0}));
  EXPECT_EQ(GetTextWidth(7, tString("Depth"), false, size), 0);
  EXPECT_EQ(size.first, AdvanceOf(7, "Depth"));
  EXPECT_EQ(GetTextWidthFixedDigits(7, tString("12.5"), false, size), 0);
  // With fixed digits the 1, 2 and 5 each take a full digit cell, while the point keeps its own
  // advance.
  EXPECT_EQ(size.first, 3 * GetDigitMetrics(7).CellWidth + AdvanceOf(7, "."));

  int16_t start = 3, range = 3;
  EXPECT_EQ(GetTextRangeExtent(99, tString("x"), 0, 0, size, start, range), 1);
  EXPECT_EQ(start | range, 0);

  // Starts with text in it to show that a refused font id empties the output and does not leave
  // the old text behind.
  tString out("kept?");
  EXPECT_EQ(WrapText(57, tString("a b"), 10, out, size), 1);
  EXPECT_TRUE(out.IsEmpty());
  int32_t outFont = -1;
  // The width of "alpha" forces the break at the space, and the font comes back as 7: this service
  // wraps the text here without choosing a smaller font.
  EXPECT_EQ(WrapTextLines(7, tString("alpha beta"), int16_t(AdvanceOf(7, "alpha")), 0, outFont, out, size),
            0);
  EXPECT_EQ(outFont, 7);
  EXPECT_EQ(Utf8(out), "alpha\nbeta");
  EXPECT_EQ(FitTitleFont(1, 2, 3, 4, 5), 0);
}
