// What a plain start of the emulator prints on its terminal: the few lines a
// user needs, in words, and none of the trace, which shows only while the
// trace switch (EMU_TRACE) is on.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../chartpages/EmulatorSession.h"

namespace {

// Trace lines a start printed on the terminal before they went through the
// trace switch: the component server's, the paths, the store's and the
// cache's start-up lines, a line per page, the alarms, the start-up check,
// and the sound library's own errors on a host without a sound card.
constexpr const char* kTraceTexts[] = {
    "#####################",
    "//assert(MailAddress",
    "WormFile:",
    "ConfigFile:",
    "Card0Directory:",
    "DS: NuNumDeletedObjectsAreas",
    "tCache::Initialize",
    "GroupManager: page",
    "first page presented",
    "Alarm 32",
    "Upward hooks:",
    "KeyWasPressed in demo mode",
    "OPENING SLIDE VIEWER",
    "!!!!!!!!!!!!=>",
    "ALSA lib",
};

// Lines a user reads there: where the card and the bus are, and that sound
// is off.
constexpr const char* kUserTexts[] = {
    "Card: the folder ",
    "NMEA 2000 stays off",
    "Sound is off: ",
};

TEST(QuietTerminalScreenshotTest, APlainStartPrintsOnlyWhatAUserNeeds) {
  const std::string unavailable = tEmulatorSession::Unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  tEmulatorSession unit("Quillonex7");
  // A sound library that knows of no card whatever this machine has: the
  // host without a sound card, whose library writes its own error lines.
  const std::string noCards = (unit.Folder() / "no-cards.conf").string();
  std::ofstream(noCards) << "";
  ASSERT_TRUE(unit.Start({{"EMU_TRACE", "0"}, {"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", noCards}}))
      << unit.Output();
  // The start-up alarm's tone finds no sound output.
  EXPECT_TRUE(unit.WaitForOutput("Sound is off", tEmulatorSession::kAnswerDeadlineMs)) << unit.Output();
  unit.ScreenAtRest();
  EXPECT_TRUE(unit.Stop()) << unit.Output();

  const std::string output = unit.Output();
  for (const char* text : kTraceTexts)
    EXPECT_EQ(output.find(text), std::string::npos) << text << "\n" << output;
  for (const char* text : kUserTexts)
    EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
  // Sound being off is said once, however many tones found no output.
  EXPECT_EQ(output.find("Sound is off"), output.rfind("Sound is off")) << output;
}

}  // namespace
