// The notices of a chart card on the emulator's screen: the bundled demo
// configuration with a card holding a library that carries two notices.
// At start the scan raises alarm 33 with the notices' text once; the
// screens are kept in the build folder for a look by eye. Runs under Xvfb;
// skips without a display.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TreePaths.h"
#include "chartpages/EmulatorSession.h"
#include "da5/DA5Writer.h"

namespace {

constexpr const char* kNoticeText = "Not for navigation";
constexpr const char* kSecondNotice = "Survey of 2019";

std::vector<uint8_t> NoticeLibrary() {
  tDA5FileSpec spec = MakeSmallLibrary(12);
  spec.Name = "Notice chart";
  spec.Sections[kNotices] =
      tDA5Bytes().Compact(2).U16(4).ChartString(kSecondNotice).U16(9).ChartString(kNoticeText);
  return WriteDA5File(spec);
}

// The screen's share of pixels that differ between two grabs.
double Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1.0;
  size_t differing = 0;
  for (size_t i = 0; i < a.size(); i += 3)
    differing += (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]);
  return double(differing) / double(a.size() / 3);
}

TEST(ChartNoticesScreenshotTest, ACardsNoticesAreShownOnceAsAnAlarm) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession session("Quillonex7");
  // The demo configuration's folders, with a card of our own.
  const std::filesystem::path unit = session.Folder() / "unit";
  const std::filesystem::path card = unit / "card";
  std::filesystem::create_directories(card);
  const std::vector<uint8_t> library = NoticeLibrary();
  std::ofstream(card / "Notices.da5", std::ios::binary)
      .write(reinterpret_cast<const char*>(library.data()), std::streamsize(library.size()));
  const std::string demo = FwSourceDir() + "/data/demo/";
  std::ofstream(unit / "paths.ini") << "FontDirectory=" << demo << "fonts/\nTembraMapDirectory=" << demo
                                    << "charts/tembra/\nOrvaneMapDirectory=" << demo
                                    << "charts/orvane/\nSimulatorFileDirectory=" << demo
                                    << "simulator/\nTranslationsDirectory=" << demo
                                    << "translations/\nCard0Directory=card/\n";
  session.RunIn(unit);
  ASSERT_TRUE(session.Start()) << session.Output();

  const std::string raised = std::string("Alarm 33: ");
  const std::vector<uint8_t> first = session.ScreenWhen(
      [&](const std::vector<uint8_t>&) { return session.Output().find(raised) != std::string::npos; }, 20000);
  const std::string output = session.Output();
  const size_t at = output.find(raised);
  ASSERT_NE(at, std::string::npos) << output;
  EXPECT_NE(output.find(std::string(kNoticeText) + "\n" + kSecondNotice, at), std::string::npos)
      << "the higher code first";
  tEmulatorSession::Save(first, "chart_notices_first.png");

  // The start-up alarms are acknowledged one by one; the notices' alarm is
  // among them.
  std::vector<uint8_t> before = first;
  bool changed = false;
  for (int i = 0; i < 3; ++i) {
    session.Keys({"Escape"}, 1200);
    const std::vector<uint8_t> after = session.Screen();
    tEmulatorSession::Save(after, "chart_notices_" + std::to_string(i + 1) + ".png");
    changed = changed || Changed(before, after) > 0.01;
    before = after;
  }
  EXPECT_TRUE(changed) << "an alarm box went away";
  EXPECT_EQ(session.Output().find(raised, at + 1), std::string::npos) << "raised once";
  EXPECT_TRUE(session.Stop());
}

}  // namespace
