// The position window: the captions of each format kind, the two-line and
// three-line layouts with their values, the values blinking without a fix,
// and its pictures in both layouts.

#include <gtest/gtest.h>

#include <vector>

#include "GPSPageFixture.h"
#include "chartpages/WndGPSPosition.h"
#include "events/EventGenerator.h"
#include "events/EventListeners.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"

namespace {

// Tests the caption lookup by itself, then the position window over a fix and format settings that
// the test chooses. SetFix writes the fix into the event generator under its lock, Open stores the
// settings and builds a window from them, and the window formats its values from both. Set the fix
// before opening, because a later change shows in the values only once the window is notified.
// Drawing is checked by comparing canvas pixels, with and without the value texts.
TEST(PositionCaptionsTest, CaptionsPerKind) {
  // Several kinds share a row of phrases: 4 and 9 differ from 3 in the first caption only. Kind 18
  // has no captions and gives three zeros.
  const struct {
    int32_t kind;
    tPositionCaptions captions;
  } cases[] = {
      {0, {{1326, 1327, 1328}}}, {2, {{1326, 1327, 1328}}}, {17, {{1326, 1327, 1328}}},
      {3, {{156, 157, 1329}}},   {4, {{1330, 157, 1329}}},  {9, {{1330, 157, 1329}}},
      {6, {{158, 1332, 1328}}},  {7, {{1333, 159, 160}}},   {10, {{157, 1329, 1328}}},
      {16, {{157, 1329, 1328}}}, {18, {{0, 0, 0}}},
  };
  for (const auto& c : cases)
    for (int32_t i = 0; i < 3; ++i)
      EXPECT_EQ(PositionCaptionsOf(c.kind).Phrases[i], c.captions.Phrases[i]) << c.kind << " " << i;
}

class PositionWindowTest : public GPSPageTest {
public:
  // The window of id at the top left, 360 x 150, showing the first kind
  // (3000) or the second (3001).
  tRef<tWndGPSPosition> Open(int32_t id, int32_t first, int32_t second) {
    tPositionFormatSettings settings;
    // Read first, so that the settings other than the two changed here are written back as they
    // were.
    ReadPositionFormatSettings(settings);
    settings.Kind = first;
    settings.SecondValue = second;
    WritePositionFormatSettings(settings);
    tRef<tWndGPSPosition> window = tRef<tWndGPSPosition>::New(Record({kGroupPages, id}, 360, 150));
    window->HandleCommand(kCommandOpen, 0, 0);
    // Sent after opening, so the window takes up the settings just written.
    window->OnOptionsChanged();
    return window;
  }
  static void SetFix(bool valid) {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tGPSFix& fix = generator.Navigation.Current.Fix;
    fix.Valid = fix.PositionValid = valid ? 1 : 0;
    // The fix holds radians with west negative: 25.5 degrees is about 0.445, and 80.25 west about
    // -1.40. The tests look for 25 and 80 in the formatted values.
    fix.Latitude = 25.5 * kRadiansPerDegree;
    fix.Longitude = -80.25 * kRadiansPerDegree;
  }
  // Whether a draw shows the value texts: it differs from one with them
  // emptied.
  bool ValuesDrawn(tWndGPSPosition& window) {
    auto picture = [&] {
      Canvas.Clear();
      window.Draw();
      std::vector<uint16_t> pixels;
      // Covers 360 x 150, the size Open gives the window, so pixels outside it do not count.
      for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 360; ++x) pixels.push_back(Canvas.At(x, y));
      return pixels;
    };
    const std::vector<uint16_t> shown = picture();
    tString kept[3];
    // Swapping with empty strings blanks the values, and the second swap puts them back, so the
    // window leaves this check unchanged.
    for (int32_t i = 0; i < 3; ++i) std::swap(kept[i], window.Values[i]);
    const std::vector<uint16_t> empty = picture();
    for (int32_t i = 0; i < 3; ++i) std::swap(kept[i], window.Values[i]);
    return shown != empty;
  }
};

TEST_F(PositionWindowTest, TwoAndThreeLineLayoutsWithTheirTitles) {
  SetFix(true);
  tRef<tWndGPSPosition> first = Open(3000, kPositionDegreesMinutes, kPositionUTM);
  EXPECT_FALSE(first->ThreeLines());
  EXPECT_EQ(Text(first->Captions[0]), "Latitude");
  EXPECT_NE(Text(first->Values[0]).find("25"), std::string::npos);
  EXPECT_NE(Text(first->Values[1]).find("80"), std::string::npos);
  // rfind with position 0 can match at the start only, so this tests the title's prefix.
  EXPECT_EQ(Text(first->Title).rfind("Position - ", 0), 0u);
  tRef<tWndGPSPosition> second = Open(3001, kPositionDegreesMinutes, kPositionUTM);
  // Both windows share the same settings; 3001 takes the second kind, and UTM needs the third
  // line.
  EXPECT_TRUE(second->ThreeLines());
  EXPECT_EQ(second->Format.Kind, kPositionUTM);
  EXPECT_NE(Text(second->Title), Text(first->Title));
  // A second kind outside the table reads as the default kind.
  EXPECT_EQ(Open(3001, kPositionDegreesMinutes, 99)->Format.Kind, kPositionDegreesMinutes);
}

TEST_F(PositionWindowTest, NavigationNoticesFormatAgain) {
  SetFix(true);
  tRef<tWndGPSPosition> window = Open(3000, kPositionDegrees, kPositionUTM);
  const std::string before = Text(window->Values[0]);
  {
    // The inner block releases the generator's lock before the window is told to format again.
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.Navigation.Current.Fix.Latitude = -10.0 * kRadiansPerDegree;
  }
  window->OnEvent(12);
  EXPECT_NE(Text(window->Values[0]), before);
}

TEST_F(PositionWindowTest, ValuesBlinkWithoutAFix) {
  SetFix(false);
  tRef<tWndGPSPosition> window = Open(3000, kPositionDegreesMinutes, kPositionUTM);
  // The phase may be on or off when the test starts, so it is read first and the drawing is
  // compared with it.
  const bool blink = EventGenerator().BlinkPhase();
  EXPECT_EQ(ValuesDrawn(*window), blink);
  // Event 14 flips the phase, so values that were drawn are now hidden, or the other way round.
  tEventListeners::NotifyEvent(14);
  EXPECT_EQ(ValuesDrawn(*window), !blink);
  SetFix(true);
  // With a fix the values must be drawn in whichever phase the event left.
  EXPECT_TRUE(ValuesDrawn(*window));
}

TEST_F(PositionWindowTest, ThePictures) {
  SetFix(true);
  for (const auto& [id, name] :
       {std::pair{3000, "position_window_two_lines"}, std::pair{3001, "position_window_three_lines"}}) {
    // The settings are the same in both rounds; the id alone selects the two-line or three-line
    // picture.
    tRef<tWndGPSPosition> window = Open(id, kPositionDegreesMinutes, kPositionUTM);
    Canvas.Clear();
    window->Draw();
    EXPECT_TRUE(Canvas.GuardsIntact());
    golden::ExpectMatchesGolden(Canvas, name, fonttest::DemoFontFingerprint());
  }
}

}  // namespace
