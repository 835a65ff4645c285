// The font table, the engine's start over the font folder, and the metrics.

#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "graphics/FontEngine.h"
#include "graphics/FontTable.h"
#include "graphics/TextMeasure.h"
#include "kernel/String.h"

using fonttest::tFontFolder;

TEST(FontEngineTest, ScalersFollowTheTableInPixels) {
  struct {
    int32_t font, width, height;
  } cases[] = {{7, 0, 21}, {5, 0, 16}, {52, 187, 240}, {53, 233, 273}, {22, 0, 173}, {0, 0, 0}};
  for (const auto& c : cases) {
    const tFontScaler s = GetScalerForFont(c.font);
    EXPECT_EQ(s.Width, c.width) << c.font;
    EXPECT_EQ(s.Height, c.height) << c.font;
  }
  // Ids on either side of the table give an empty scaler instead of reading past it.
  EXPECT_EQ(GetScalerForFont(57).Height, 0);
  EXPECT_EQ(GetScalerForFont(-1).Height, 0);
}

TEST(FontEngineTest, DemoFacesLoadInFileOrder) {
  fonttest::UseDemoFonts();
  ASSERT_TRUE(FontsUsable());
  // The face ids follow the order of the files, so the bold face is number 4 here, but number 1 in
  // a folder that holds only the two Tahoma files.
  ASSERT_EQ(GetLoadedFaceCount(), 5);
  EXPECT_EQ(GetFaceInfo(0).BoldStyle, 0);
  EXPECT_EQ(GetFaceInfo(4).BoldStyle, 1);  // tahomabd.ttf comes last
  EXPECT_EQ(GetFontFaceIndex(7), 0);
  EXPECT_EQ(GetFontFaceIndex(15), 4);
  // Latin in the first face, Han ideographs in the next face that has them.
  EXPECT_EQ(FindFaceForCode(7, 'A'), 0);
  EXPECT_EQ(FindFaceForCode(7, 0x4E2D), 1);
  EXPECT_EQ(FindFaceForCode(15, 'A'), 4);
  // A code no face has: the row's own face.
  EXPECT_EQ(FindFaceForCode(15, 0xE000), 4);
}

TEST(FontEngineTest, BoldFontsFallBackToTheFirstFaceWithoutABoldOne) {
  tFontFolder folder({"tahoma.ttf"});
  fonttest::UseFontFolder(folder.Folder());
  ASSERT_TRUE(FontsUsable());
  EXPECT_EQ(GetLoadedFaceCount(), 1);
  // With a single face each font in use must map to face 0, the bold rows too, or they would name
  // a face that was not loaded.
  for (int32_t id = 0; id < kFontIdCount; ++id)
    if (IsFontIdInUse(id)) {
      EXPECT_EQ(GetFontFaceIndex(id), 0) << id;
    }
  EXPECT_GT(GetGlyphMetrics(15, 'W', 0).Advance, 0);
}

TEST(FontEngineTest, BoldFontsUseTheBoldFaceWhenPresent) {
  tFontFolder folder({"tahoma.ttf", "tahomabd.ttf"});
  fonttest::UseFontFolder(folder.Folder());
  ASSERT_EQ(GetLoadedFaceCount(), 2);
  EXPECT_EQ(GetFontFaceIndex(7), 0);
  EXPECT_EQ(GetFontFaceIndex(15), 1);
  EXPECT_EQ(GetFontFaceIndex(22), 1);
  // The bold face is wider than the regular one at the same size.
  EXPECT_GT(GetGlyphMetrics(15, 'm', 0).Advance, GetGlyphMetrics(5, 'm', 0).Advance);
}

TEST(FontEngineTest, CorruptFaceIsSkippedAndTheNextTakesItsId) {
  tFontFolder folder({"tahomabd.ttf"});
  // The engine reads its folder when it starts, so the bad file has to be in place before the
  // first text call.
  folder.WriteFile("tahoma.ttf", std::string(4000, '\x5a'));
  fonttest::UseFontFolder(folder.Folder());
  ASSERT_TRUE(FontsUsable());
  ASSERT_EQ(GetLoadedFaceCount(), 1);
  // The skipped file leaves no gap in the ids: the bold face moves up to 0, and font 7, a regular
  // one, has to take it.
  EXPECT_EQ(GetFaceInfo(0).BoldStyle, 1);
  EXPECT_EQ(GetFontFaceIndex(7), 0);  // no regular face: the first one
}

TEST(FontEngineTest, NoFaceLeavesTheFontsUnusableAndEverythingZero) {
  tFontFolder empty({});
  fonttest::UseFontFolder(empty.Folder());
  EXPECT_FALSE(FontsUsable());
  EXPECT_EQ(GetLoadedFaceCount(), 0);
  // Without a face the calls return zeros rather than fail, so callers can measure text without
  // asking FontsUsable first.
  EXPECT_EQ(GetFontMetricsRecord(7).lineHeight, 0);
  EXPECT_EQ(GetGlyphMetrics(7, 'A', 0).Advance, 0);
  EXPECT_EQ(GetDigitMetrics(7).CellWidth, 0);
}

TEST(FontEngineTest, FontMetricsRecordOfAFontInUse) {
  fonttest::UseDemoFonts();
  const tFontMetricsRecord m = GetFontMetricsRecord(7);
  // This is not the scaler's height, which is 21 for the same font.
  EXPECT_EQ(m.pixelSize, 16);
  EXPECT_EQ(m.sizeAgain, 16);
  EXPECT_GT(m.lineHeight, 21);
  EXPECT_LT(m.lineHeight, 30);
  // The record has no ascender of its own; the baseline lies at topOffset + pixelSize below the
  // top of the line, and descent is what remains of lineHeight.
  const int32_t ascender = m.topOffset + m.pixelSize;
  EXPECT_EQ(m.descent, m.lineHeight - ascender);
  EXPECT_EQ(m.topOffsetAgain, m.topOffset);
  // Only the low byte is kept here, so a line height of 260 would read 4; lineHeight holds the
  // full value.
  EXPECT_EQ(m.lineHeightLow, m.lineHeight & 0xFF);
  EXPECT_EQ(m.characterSpacing, 0);
  EXPECT_EQ(m.outlineWidth, 0);
}

TEST(FontEngineTest, FontsNotInUseHaveZeroMetrics) {
  fonttest::UseDemoFonts();
  // Font 52 has a scaler of 187 x 240 and still measures zero: a size in the table does not put a
  // font in use.
  for (int32_t id : {0, 1, 8, 17, 52, 56, 57, -3}) {
    const tFontMetricsRecord m = GetFontMetricsRecord(id);
    EXPECT_EQ(m.lineHeight, 0) << id;
    EXPECT_EQ(m.pixelSize, 0) << id;
    EXPECT_EQ(GetGlyphMetrics(id, 'A', 0).Advance, 0) << id;
  }
  tShortPair size;
  MeasureTextWidth(0, tString("Harbour"), size, false, false);
  EXPECT_EQ(size.first, 0);
}

TEST(FontEngineTest, GlyphMetricsAreConsistent) {
  fonttest::UseDemoFonts();
  const tFontMetricsRecord font = GetFontMetricsRecord(9);
  for (uint16_t c : {uint16_t('H'), uint16_t('g'), uint16_t('.'), uint16_t(0x00B0)}) {
    const tGlyphMetrics m = GetGlyphMetrics(9, c, 0);
    EXPECT_GT(m.Advance, 0) << c;
    // Top runs from the top of the line down to the glyph: the baseline's position less the part
    // of the glyph above it.
    EXPECT_EQ(m.Top, font.topOffset + font.pixelSize - m.BearingY) << c;
  }
  // 'g' reaches below the baseline, 'H' does not.
  const tGlyphMetrics g = GetGlyphMetrics(9, 'g', 0), h = GetGlyphMetrics(9, 'H', 0);
  // Height - BearingY is the part below the baseline, so it is zero for a letter that stands on
  // it.
  EXPECT_GT(g.Height - g.BearingY, 0);
  EXPECT_EQ(h.Height, h.BearingY);
  // The largest font keeps its true values (they pass a byte).
  const tGlyphMetrics big = GetGlyphMetrics(22, '.', 0);
  // A value above 127 would turn negative in a signed byte.
  EXPECT_GT(big.Top, 127);
}

TEST(FontEngineTest, DigitCellsAndFixedPitchNumerals) {
  fonttest::UseDemoFonts();
  const tDigitMetrics d = GetDigitMetrics(7);
  int32_t widest = 0, tallest = 0, widestCondensed = 0;
  // The cell is as wide as the widest of the ten digits, so numbers keep their width while their
  // digits change. The condensed cell is found separately, from the condensed advances.
  for (uint16_t c = '0'; c <= '9'; ++c) {
    widest = std::max<int32_t>(widest, GetGlyphMetrics(7, c, 0).Advance);
    tallest = std::max<int32_t>(tallest, GetGlyphMetrics(7, c, 0).Height);
    widestCondensed = std::max<int32_t>(widestCondensed, GetGlyphMetrics(7, c, kGlyphCondensed).Advance);
  }
  EXPECT_EQ(d.CellWidth, widest);
  EXPECT_EQ(d.LineHeight, tallest);
  EXPECT_EQ(d.CondensedCellWidth, widestCondensed);
  // Top is the height of the digit '2', while LineHeight is that of the tallest digit, so the two
  // can differ.
  EXPECT_EQ(d.Top, GetGlyphMetrics(7, '2', 0).Height);
  EXPECT_EQ(GetDigitMetrics(57).CellWidth, 0);

  // "12.5" with fixed digits: three cells and the point's own advance.
  tShortPair size;
  MeasureTextWidth(7, tString("12.5"), size, true, false);
  EXPECT_EQ(size.first, 3 * d.CellWidth + GetGlyphMetrics(7, '.', 0).Advance);
  // The flag gives the cell width even to 'W', which is no digit, while the point in the text
  // above keeps its own advance.
  EXPECT_EQ(GetGlyphMetrics(7, 'W', kGlyphFixedDigits).Advance, d.CellWidth);
  EXPECT_EQ(GetGlyphMetrics(7, '1', kGlyphFixedDigits | kGlyphCondensed).Advance, d.CondensedCellWidth);
}

TEST(FontEngineTest, CondensedAdvanceHalvesLargeBearings) {
  fonttest::UseDemoFonts();
  for (uint16_t c : {uint16_t('W'), uint16_t('i'), uint16_t('1'), uint16_t('o')}) {
    const tGlyphMetrics m = GetGlyphMetrics(21, c, 0);
    // The right bearing is what the advance leaves after the left bearing and the glyph's width.
    const int32_t right = m.Advance - m.Width - m.BearingX;
    // Each bearing of 2 or more loses half, rounded down, while smaller and negative ones stay.
    // With advance 20, left 5 and right 3 the result is 20 - 2 - 1 = 17.
    const int32_t expected =
        m.Advance - (m.BearingX >= 2 ? m.BearingX >> 1 : 0) - (right >= 2 ? right >> 1 : 0);
    EXPECT_EQ(GetGlyphMetrics(21, c, kGlyphCondensed).Advance, expected) << c;
  }
}

TEST(FontEngineTest, GlyphMetricsCacheStopsAtItsLimitAndStillMeasures) {
  fonttest::UseDemoFonts();
  // The run asks for more codes than the cache may hold. The size then has to stand exactly at the
  // limit, so a full cache is neither emptied nor enlarged.
  for (uint16_t c = 0x4E00; c < 0x4E00 + 3100; ++c) GetGlyphMetrics(5, c, 0);
  EXPECT_EQ(GetGlyphMetricsCacheSize(), kGlyphMetricsCacheLimit);
  // A code from near the end of the run is asked for twice: it must give the same advance both
  // times, whether or not it found room in the cache.
  const tGlyphMetrics late = GetGlyphMetrics(5, 0x4E00 + 3050, 0);
  EXPECT_GT(late.Advance, 0);
  EXPECT_EQ(GetGlyphMetrics(5, 0x4E00 + 3050, 0).Advance, late.Advance);
}
