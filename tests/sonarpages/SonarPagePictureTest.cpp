// What the sonar chart page draws around its chart, through the page
// itself: which bars a pane of each width keeps, the frequency caption by
// the unit's colour class, a chart that stands still (record 7's first
// byte clear): the notice and no scroll bar, and the amplitude strip's
// sensitivity.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "SonarPageFixture.h"
#include "chartpages/ScreenText.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "kernel/Phrase.h"
#include "sonar/SonarDiagnostics.h"
#include "support/Translations.h"

namespace {

class SonarPagePictureTest : public SonarPageTest {
public:
  static void SetOptions(std::initializer_list<int32_t> on, bool strip = false) {
    tSonarPageOptions options;
    ReadSonarPageOptions(0, options);
    for (int32_t n = 0; n < tSonarPageOptions::kOptionCount; ++n) options.Set(n, false);
    for (int32_t n : on) options.Set(n, true);
    options.AmplitudeStrip = strip;
    WriteSonarPageOptions(0, options);
  }
  std::vector<uint16_t> Picture(tWndSonarSonar& page) {
    Canvas.Clear();
    Paint(page);
    return Canvas.Pixels();
  }
  // Whether the canvas shows the text light on dark, every pixel of its ink
  // as the font engine draws it (edge pixels aside): a decimal point and a
  // comma differ in a few pixels only.
  bool ShowsLightText(int32_t font, const std::string& text) const {
    const screentext::tTextInk ink = screentext::InkOfText(font, text);
    auto light = [this](int32_t x, int32_t y) {
      const uint16_t c = Canvas.At(x, y);
      return ((c >> 10) & 31) + ((c >> 5) & 31) + (c & 31);
    };
    for (int32_t y0 = 0; y0 + ink.Height <= 480; ++y0)
      for (int32_t x0 = 0; x0 + ink.Width <= 800; ++x0) {
        bool same = true;
        for (int32_t y = 0; y < ink.Height && same; ++y)
          for (int32_t x = 0; x < ink.Width && same; ++x) {
            const uint8_t on = ink.On[size_t(y * ink.Width + x)];
            if (on == 2) continue;
            same = on == 1 ? light(x0 + x, y0 + y) > 60 : light(x0 + x, y0 + y) < 30;
          }
        if (same) return true;
      }
    return false;
  }
  // The distinct colours of a rectangle: 1 where nothing but the pane's
  // fill is drawn.
  int Colours(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    std::set<uint16_t> seen;
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = x1; x <= x2; ++x) seen.insert(Canvas.At(x, y));
    return int(seen.size());
  }
};

TEST_F(SonarPagePictureTest, NarrowPanesDropTheDepthBandThenTheZoomBar) {
  // Page 1000's pane is the window less 6 columns.
  struct tCase {
    int16_t window;
    bool zoomBar;          // option 5 adds to the picture
    bool bandWithZoomBar;  // option 6 adds to it with option 5 on
    bool bandAlone;        // option 6 adds to it without option 5
  };
  const tCase cases[] = {
      {280, false, false, true},  // pane 274: below 286
      {380, true, false, true},   // pane 374: below 390
      {500, true, true, true},    // pane 494
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.window);
    auto draw = [&](std::initializer_list<int32_t> on) {
      SetOptions(on);
      return Picture(Open(1000, c.window, 480));
    };
    const std::vector<uint16_t> none = draw({}), zoom = draw({5}), both = draw({5, 6}), band = draw({6});
    EXPECT_EQ(zoom != none, c.zoomBar);
    EXPECT_EQ(both != zoom, c.bandWithZoomBar);
    EXPECT_EQ(band != none, c.bandAlone);
  }
}

// The depth band spells its word down the band, one letter a line, in a
// translation too: Greek reaches the phrase table with glyph-set marks
// round its letters, and a mark is no letter. The band's columns are those
// that a band starting a little lower changes; its letters are the runs of
// rows there that hold more than the band's fill.
TEST_F(SonarPagePictureTest, TheDepthBandSpellsItsWordOneLetterALine) {
  WriteRange(0.0f, 50.0f, false);
  SetOptions({6});
  auto draw = [&](int32_t language, float top) {
    {
      tEventGenerator& generator = EventGenerator();
      tLockScope lock(generator.Lock);
      generator.SonarData.Alarms.BandTop = top;
      generator.SonarData.Alarms.BandBottom = 48.0f;
    }
    tWndSonarSonar& page = Open(1000);
    page.Language = language;
    return Picture(page);
  };
  for (const tShippedLanguage& language : {tShippedLanguage{2, "French"}, tShippedLanguage{21, "Greek"}}) {
    SCOPED_TRACE(language.Name);
    UseShippedLanguage(language);
    const std::vector<uint16_t> lower = draw(language.Index, 6.0f), band = draw(language.Index, 3.0f);
    int32_t left = 800, right = -1;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 800; ++x)
        if (lower[size_t(y) * 800 + size_t(x)] != band[size_t(y) * 800 + size_t(x)]) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_LT(left + 6, right) << "the band is drawn";
    // The letters stand in the band's upper part (from 3 ft, 20 rows a
    // line); its foot at 48 ft has a frame of its own, and a run of a few
    // rows is the band's top edge, not a letter.
    int32_t runs = 0, height = 0;
    for (int32_t y = 0; y <= 400; ++y) {
      if (y < 400 && Colours(left + 3, y, right - 3, y) > 1) {
        ++height;
        continue;
      }
      if (height >= 4) ++runs;
      height = 0;
    }
    const std::string word = ShownText(tString(GetPhrase(411, language.Index)));
    int32_t letters = 0;
    for (unsigned char c : word) letters += (c & 0xC0) != 0x80;
    EXPECT_EQ(runs, letters) << word;
  }
  UseShippedLanguage({0, "English"});
}

TEST_F(SonarPagePictureTest, TheFrequencyCaptionNeedsAColourUnit) {
  // The caption stands at the foot of the pane, left of the scale.
  for (const char* product : {"Tesh-5x", "Velto-5x"}) {
    SCOPED_TRACE(product);
    ResetProductForTest(product);
    Picture(Open(1000));
    const bool colour = GetProductSonarChannels() > 1;
    EXPECT_EQ(Colours(200, 452, 560, 474) > 1, colour);
  }
}

TEST_F(SonarPagePictureTest, AChartThatStandsStillShowsTheNoticeAndNoScrollBar) {
  SetOptions({}, true);
  Script().ScrollState = -1;  // the oldest columns: a drawn bar says -1
  for (bool scrolls : {true, false}) {
    SCOPED_TRACE(scrolls);
    WriteRange(0.0f, 50.0f, false, scrolls);
    tWndSonarSonar& page = Open(1000);
    Picture(page);
    // The notice stands above the frequency caption.
    EXPECT_EQ(Colours(200, 415, 560, 448) > 1, !scrolls);
    // In cursor mode the scroll bar comes only with a scrolling chart.
    Tap(page, kCommandLeftPress);
    ASSERT_TRUE(page.View.CursorMode);
    page.ScrollState = 0;
    Picture(page);
    EXPECT_EQ(page.ScrollState, scrolls ? -1 : 0);
  }
}

// The box under the cursor writes the depth of the cursor's column with the
// decimal mark of the unit's language, as the data boxes do: a decimal comma
// in German. A comma's tail reaches below the line, where a point leaves
// the box dark, so the whole line's ink tells the two apart; it also shows
// that the line stands whole inside the box, below the position lines or
// alone when the column has no position.
TEST_F(SonarPagePictureTest, TheCursorBoxWritesTheDepthWithTheLanguagesDecimalMark) {
  SetOptions({});
  struct tCase {
    int32_t language;
    bool position;
    const char* line;
  };
  const tCase cases[] = {{0, true, "Depth 15.9ft"},
                         {4, true, "Tiefe 15,9ft"},
                         {4, false, "Tiefe 15,9ft"},
                         {0, false, "Depth 15.9ft"}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.position ? " below a position" : " alone"));
    SetLanguage(c.language);
    Script().Column.Flag = c.position ? 1 : 0;
    Script().Column.DepthValid = 1;
    Script().Column.Depth = 15.9f;
    tWndSonarSonar& page = Open(1000);
    page.Language = c.language;
    Tap(page, kCommandLeftPress);
    ASSERT_TRUE(page.View.CursorMode);
    Picture(page);
    EXPECT_TRUE(ShowsLightText(screentext::kRowFont, c.line));
  }
  SetLanguage(0);
}

// The sonar debug page's "Show Param." shows the sonar's tuning values of
// the first two channels over the page's left side; the texts follow the
// values.
TEST_F(SonarPagePictureTest, TheDebugSwitchShowsTheTuningTexts) {
  SetOptions({});
  for (int32_t channel = 0; channel < 2; ++channel) {
    float block[kSonarDiagnosticValues];
    for (int32_t i = 0; i < kSonarDiagnosticValues; ++i) block[i] = float(100 * channel + i) + 0.25f;
    SetSonarDiagnosticBlock(channel, block);
    SetSonarNoiseFigures(channel, {12.5f + channel, uint8_t(40 + channel), 1});
  }
  tWndSonarSonar& page = Open(1000);
  const std::vector<uint16_t> plain = Picture(page);
  tSonarTestOptions options;
  options.Bytes[kSonarTestShowParameters] = 1;
  tPackageSonar().WriteSetting16(options);
  const std::vector<uint16_t> shown = Picture(page);
  golden::ExpectMatchesGolden(Canvas, "sonar_page_tuning_texts", fonttest::DemoFontFingerprint());
  int32_t inside = 0, outside = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 800; ++x) {
      const size_t i = size_t(y) * 800 + size_t(x);
      if (plain[i] == shown[i]) continue;
      (x >= 10 && x < 400 && y >= 66 && y < 380 ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 1000);
  EXPECT_EQ(outside, 0);
  // Another burst length of channel 1 changes the first line only.
  float block[kSonarDiagnosticValues];
  GetSonarDiagnosticBlock(1, block);
  block[kDiagnosticBurstLength] = 987.0f;
  SetSonarDiagnosticBlock(1, block);
  const std::vector<uint16_t> changed = Picture(page);
  int32_t firstLine = 0, others = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 800; ++x) {
      const size_t i = size_t(y) * 800 + size_t(x);
      if (changed[i] != shown[i]) (y >= 76 && y < 95 ? firstLine : others) += 1;
    }
  EXPECT_GT(firstLine, 0);
  EXPECT_EQ(others, 0);
  options.Bytes[kSonarTestShowParameters] = 0;
  tPackageSonar().WriteSetting16(options);
  EXPECT_EQ(Picture(page), plain);
  for (int32_t channel = 0; channel < 2; ++channel) {
    SetSonarDiagnosticBlock(channel, {});
    SetSonarNoiseFigures(channel, {});
  }
}

// The amplitude strip colours the newest ping at a sensitivity: with
// automatic sensitivity the sonar's own tuning values RS and SB of the view
// kind, which together stand where the user's sensitivity stands without
// it.
TEST_F(SonarPagePictureTest, TheAmplitudeStripFollowsTheAutomaticTuningValues) {
  SetOptions({}, true);
  WriteRange(0.0f, 101.91083f, false);
  {
    // A ping rising from weak to strong echoes down the column.
    uint8_t cells[1920];
    for (int32_t n = 0; n < 1920; ++n) cells[n] = uint8_t(n * 255 / 1919);
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tRangeCellColumn& ping = generator.SonarData.Columns[0];
    ping.Cells = tRangeCellArray::CopyOf(cells, 1920);
    ping.CellCount = 1920;
    generator.SonarData.Sensitivity[0] = 50;
  }
  auto picture = [&](bool automatic, float rs, float sb) {
    tPackageSonar sonar;
    tSonarGainSettings gain;
    sonar.ReadSetting6(0, 0, gain);
    gain.AutoSensitivity = automatic;
    sonar.WriteSetting6(0, 0, gain, false);
    float block[kSonarDiagnosticValues] = {};
    block[kDiagnosticRS] = rs;
    block[kDiagnosticSB] = sb;
    SetSonarDiagnosticBlock(0, block);
    return Picture(Open(1000));
  };
  const std::vector<uint16_t> manual50 = picture(false, 0.0f, 0.0f);
  const std::vector<uint16_t> tuned50 = picture(true, 30.0f, 20.0f);
  const std::vector<uint16_t> tuned15 = picture(true, 10.0f, 5.0f);
  EXPECT_TRUE(tuned50 == manual50) << "RS 30 and SB 20 colour the ping as a sensitivity of 50";
  EXPECT_FALSE(tuned15 == tuned50) << "other tuning values, another strip";
  SetSonarDiagnosticBlock(0, {});
}

}  // namespace
