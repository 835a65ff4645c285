// The font-switch marks of translated texts: the Greek glyph set read back
// from what the phrase generator writes, the marks' rules, and Greek text
// measured, wrapped, fitted and drawn from its marked form exactly as from
// the same text in Greek characters (and a picture of it).

#include "graphics/GlyphSets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "GoldenImage.h"
#include "TreePaths.h"
#include "graphics/Canvas.h"
#include "graphics/FontServices.h"
#include "graphics/TextFlags.h"
#include "graphics/TextMeasure.h"
#include "kernel/String.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Utf8(const tString& text) { return std::string(text.ToUtf8().Get()); }

tString Resolved(const tString& text) {
  tString storage;
  return WithFontSwitchesResolved(text, storage);
}

// The texts of a phrase source ("id<TAB>text<TAB># note").
std::map<int, std::string> SourceTexts(const std::string& path) {
  std::map<int, std::string> texts;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    std::string text = line.substr(tab + 1);
    text = text.substr(0, text.find("\t#"));
    texts[std::stoi(line.substr(0, tab))] = text;
  }
  return texts;
}

// The texts of a translation file, by id.
std::vector<std::string> TargetTexts(const std::string& path) {
  std::vector<std::string> lines;
  const std::string content = ReadFile(path);
  for (size_t at = 0; at < content.size();) {
    const size_t end = content.find("\r\n", at);
    lines.push_back(content.substr(at, end - at));
    at = end == std::string::npos ? content.size() : end + 2;
  }
  return lines.size() > 3 ? std::vector<std::string>(lines.begin() + 3, lines.end())
                          : std::vector<std::string>();
}

// The generator's Greek fixture: every text of the translation file, read
// through the glyph set, is its source text again.
TEST(GlyphSetsTest, TheGeneratorsGreekFileReadsBackAsItsSource) {
  const std::string folder = FwSourceDir() + "/tools/phrases/fixtures/";
  const std::map<int, std::string> source = SourceTexts(folder + "Greek.txt");
  const std::vector<std::string> target = TargetTexts(folder + "Greek.target");
  ASSERT_GE(source.size(), 10u);
  ASSERT_EQ(target.size(), source.rbegin()->first + 1u);
  int marked = 0;
  for (const auto& [id, text] : source) {
    const tString shipped(target[size_t(id)].c_str());
    marked += HasFontSwitch(shipped);
    EXPECT_EQ(Utf8(Resolved(shipped)), text) << "phrase " << id << ": " << target[size_t(id)];
  }
  EXPECT_GE(marked, 7);
}

TEST(GlyphSetsTest, MarksSwitchUntilTheNextAndAreDropped) {
  const struct {
    const char* text;
    const char* drawn;
  } cases[] = {
      {"|1|\xC3\xA1\xC3\xA2|0|\xC3\xA1", "\xCE\xB1\xCE\xB2\xC3\xA1"},  // a run, then Latin-1 again
      {"|1|\xC3\xA1", "\xCE\xB1"},                                     // a run open at the end
      {"|1|Ab 1,5 \xC2\xB0", "Ab 1,5 \xC2\xB0"},                       // ASCII and the shared degree sign
      {"|2|\xC3\xA1|3|\xC3\xA1|9|", "\xC3\xA1\xC3\xA1"},               // sets without a table
      {"||1|\xC3\xA1|x|\xC3\xA1", "|\xCE\xB1|x|\xCE\xB1"},             // bars that are no marks
      {"|1", "|1"},
      {"|1|", ""},
      {"", ""},
      {"|1|\xC3\x92\xC3\xBF", "\xC3\x92\xC3\xBF"},  // the positions the set leaves empty
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(Resolved(tString(c.text))), c.drawn) << c.text;

  // A text without marks is handed back itself.
  const tString plain("Depth | 12");
  tString storage;
  EXPECT_EQ(&WithFontSwitchesResolved(plain, storage), &plain);
  // Unit positions past the marks.
  const tString marked("a|1|\xC3\xA1\xC3\xA2|0|b");
  EXPECT_EQ(ResolvedUnitIndex(marked, 0), 0);
  EXPECT_EQ(ResolvedUnitIndex(marked, 4), 1);  // the first Greek letter
  EXPECT_EQ(ResolvedUnitIndex(marked, 9), 3);  // the "b"
  EXPECT_EQ(ResolvedUnitIndex(marked, 10), 4);
}

class GreekTextTest : public ::testing::Test {
protected:
  void SetUp() override { fonttest::UseDemoFonts(); }
  // "Ρυθμίσεις GPS και NMEA 2000" as the generator writes it and in Greek.
  const tString marked_{
      "|1|\xC3\x91\xC3\xB5\xC3\xA8\xC3\xAC\xC3\x9F\xC3\xB3\xC3\xA5\xC3\xA9\xC3\xB2 GPS "
      "\xC3\xAA\xC3\xA1\xC3\xA9|0| NMEA 2000"};
  const tString greek_{
      "\xCE\xA1\xCF\x85\xCE\xB8\xCE\xBC\xCE\xAF\xCF\x83\xCE\xB5\xCE\xB9\xCF\x82 GPS "
      "\xCE\xBA\xCE\xB1\xCE\xB9 NMEA 2000"};
};

TEST_F(GreekTextTest, MarkedTextIsMeasuredWrappedAndFittedAsTheGreekText) {
  ASSERT_EQ(Utf8(Resolved(marked_)), Utf8(greek_));
  for (int32_t font : {5, 7, 15}) {
    tShortPair a, b;
    GetTextWidth(font, marked_, false, a);
    GetTextWidth(font, greek_, false, b);
    EXPECT_EQ(a, b) << font;
    EXPECT_GT(a.first, 0);
    int32_t inkA = 0, inkB = 0, h = 0;
    MeasureText(font, marked_, inkA, h, true, false, true);
    MeasureText(font, greek_, inkB, h, true, false, true);
    EXPECT_EQ(inkA, inkB) << font;
    tShortPair sizeA, sizeB;
    int16_t startA = 0, rangeA = 0, startB = 0, rangeB = 0;
    // The range over "GPS": units 13..15 marked, 10..12 in Greek.
    GetTextRangeExtent(font, marked_, 13, 15, sizeA, startA, rangeA);
    GetTextRangeExtent(font, greek_, 10, 12, sizeB, startB, rangeB);
    EXPECT_EQ(startA, startB) << font;
    EXPECT_EQ(rangeA, rangeB) << font;
  }
  tString wrappedA, wrappedB;
  tShortPair a, b;
  WrapText(7, marked_, 90, wrappedA, a);
  WrapText(7, greek_, 90, wrappedB, b);
  EXPECT_EQ(Utf8(wrappedA), Utf8(wrappedB));
  EXPECT_EQ(a, b);
  EXPECT_NE(wrappedA.Find(MakeUnit('\n')), -1);
  int32_t fontA = 0, fontB = 0;
  FitText(16, marked_, 150, 40, false, fontA, wrappedA, a);
  FitText(16, greek_, 150, 40, false, fontB, wrappedB, b);
  EXPECT_EQ(fontA, fontB);
  EXPECT_EQ(Utf8(wrappedA), Utf8(greek_));
  // Shortened for a drop-down's value: cut in the Greek letters, never in a mark.
  for (int16_t width : {int16_t(400), int16_t(60)}) {
    tString shortA, shortB;
    ShortenText(7, marked_, width, shortA);
    ShortenText(7, greek_, width, shortB);
    EXPECT_EQ(Utf8(shortA), Utf8(shortB)) << width;
    EXPECT_EQ(shortA.Find(MakeUnit('|')), -1) << width;
  }
}

TEST_F(GreekTextTest, MarkedTextIsDrawnWithTheGreekGlyphs) {
  // rangeFirst, rangeLast: "GPS" in the text's own units.
  const auto draw = [](const tString& text, int32_t rangeFirst, int32_t rangeLast, tTestCanvas& canvas) {
    tCanvas& c = *canvas;
    c.SetColour(1, 0x7FFF);
    c.SetColour(0, 0x4210);
    c.SetColour(2, 0x115F);
    c.SetColour(11, 0x0C63);
    c.SelectFont(7);
    c.DrawTextEx(4, 4, 0, 0, text, false);
    c.DrawTextEx(200, 30, kTextCentre | kTextBox, 0, text, false);
    c.DrawTextEx(396, 56, kTextRightAlign, 0, text, false);
    c.SelectFont(16);
    c.DrawTextEx(4, 84, kTextOutline, 0, text, false);
    c.SelectFont(5);
    c.SetClipRect({4, 120, 150, 190});
    c.DrawTextEx(4, 120, kTextWrap, 0, text, false);
    c.SetClipRect({0, 0, 399, 199});
    c.DrawTextRange(4, 170, rangeFirst, rangeLast, 0, text, 0, 0, false);
  };
  tTestCanvas fromMarks(400, 200), fromGreek(400, 200);
  draw(marked_, 13, 15, fromMarks);
  draw(greek_, 10, 12, fromGreek);
  int32_t differing = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 400; ++x) differing += fromMarks.At(x, y) != fromGreek.At(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(fromMarks.GuardsIntact());
  golden::ExpectMatchesGolden(fromMarks, "GreekGlyphSet", fonttest::DemoFontFingerprint());
}

}  // namespace
