// The factory's sonar test page in the running emulator, opened alone by the
// tuning keyword, with the sonar module's recording of our own scene on the
// card: the amplitude plot of the live pings, and the noise the sonar
// measures, its test "Testing" until enough pings came and then the
// verdict, which stays. The screens are kept beside the build to be looked
// at. Skips without a display or the X tools.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SonarStreamWriter.h"
#include "TreePaths.h"
#include "chartpages/EmulatorSession.h"

namespace {

// The readouts' lines of a basic item: "Echo", "Noise", "Max Noise" and
// "Noise Test", from y 120 on every 20 rows, at x 200.
constexpr int kTextLeft = 200, kTextRight = 460;
constexpr int kNoiseLineTop = 140, kVerdictLineTop = 180, kLineHeight = 20;

// The text of one readout line: its white pixels, drawn over the plot's
// black bars, the white grid lines (every 20 columns, and every 20 rows
// from row 23) left out.
std::vector<bool> Line(const std::vector<uint8_t>& screen, int top) {
  std::vector<bool> line;
  for (int y = top; y < top + kLineHeight; ++y)
    for (int x = kTextLeft; x < kTextRight; ++x) {
      if (x % 20 == 0 || (y - 23) % 20 == 0) continue;
      const uint8_t* p = tEmulatorSession::Pixel(screen, x, y);
      line.push_back(p[0] > 200 && p[1] > 200 && p[2] > 200);
    }
  return line;
}

// Whether the verdict line reads "Testing": of the three words it shows
// only that one has a letter below the baseline (its g), in the rows
// between the text's last row (199) and the next grid line.
bool ReadsTesting(const std::vector<uint8_t>& screen) {
  int32_t below = 0;
  for (int y = kVerdictLineTop + kLineHeight; y < kVerdictLineTop + kLineHeight + 3; ++y)
    for (int x = kTextLeft; x < kTextRight; ++x) {
      if (x % 20 == 0) continue;
      const uint8_t* p = tEmulatorSession::Pixel(screen, x, y);
      below += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
  return below > 2;
}

// Whether a readout line holds text: a grab may come while the page is
// drawn again, its lines cleared and not yet written.
bool Written(const std::vector<bool>& line) { return std::count(line.begin(), line.end(), true) > 20; }

// The plot's bars (drawing colour 2) rise from the bottom row once the
// first columns came.
bool ShowsBars(const std::vector<uint8_t>& screen) {
  int dark = 0;
  for (int x = 60; x < 790; ++x) {
    const uint8_t* p = tEmulatorSession::Pixel(screen, x, 470);
    dark += p[0] < 40 && p[1] < 40 && p[2] < 40;
  }
  return dark > 50;
}

TEST(SonarTestPageScreenshotTest, TheNoiseOfTheLivePingsIsMeasuredAndJudged) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Quillonex7");
  const std::filesystem::path demo = emulator.Folder() / "demo";
  std::filesystem::copy(FwSourceDir() + "/data/demo", demo, std::filesystem::copy_options::recursive);
  ASSERT_TRUE(WriteSonarFile((demo / "card" / "data_sonar2.bin").string(), WriteSonarStream(tSonarScene())));
  emulator.RunIn(demo);
  emulator.SetArguments({"TUNINGTEST"});
  ASSERT_TRUE(emulator.Start({{"EMU_N2K_TCP", "127.0.0.1:1"}})) << emulator.Output();
  const std::vector<uint8_t> first = emulator.ScreenWhen(ShowsBars, 60000);
  tEmulatorSession::Save(first, "sonar-test-page-testing.png");
  ASSERT_TRUE(ShowsBars(first)) << "no pings plotted; see sonar-test-page-testing.png\n" << emulator.Output();
  // Fifty pings measured: the verdict takes the place of "Testing" (a
  // loaded machine may draw the page first when they are).
  const std::vector<uint8_t> judged = emulator.ScreenWhen(
      [](const std::vector<uint8_t>& s) {
        return ShowsBars(s) && !ReadsTesting(s) && Written(Line(s, kVerdictLineTop));
      },
      60000);
  tEmulatorSession::Save(judged, "sonar-test-page-judged.png");
  // The noise figure follows the pings; the verdict stays meanwhile.
  const std::vector<uint8_t> later = emulator.ScreenWhen(
      [&](const std::vector<uint8_t>& s) {
        const std::vector<bool> noise = Line(s, kNoiseLineTop);
        return Written(noise) && Written(Line(s, kVerdictLineTop)) && noise != Line(judged, kNoiseLineTop);
      },
      60000);
  tEmulatorSession::Save(later, "sonar-test-page-later.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  EXPECT_FALSE(ReadsTesting(judged)) << "no verdict; see sonar-test-page-judged.png";
  EXPECT_NE(Line(later, kNoiseLineTop), Line(judged, kNoiseLineTop))
      << "the noise figure stands still; see sonar-test-page-later.png";
  EXPECT_EQ(Line(later, kVerdictLineTop), Line(judged, kVerdictLineTop)) << "the verdict does not stay";
}

}  // namespace
