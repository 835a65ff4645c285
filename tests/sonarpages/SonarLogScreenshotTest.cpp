// Sonar logging in the running emulator under Xvfb: the sonar page's menu
// opens the logging page, its record button starts a "Chart [n].sl2" log on
// the card, the file grows while the page shows the time left, and what it
// holds replays. The screens are kept beside the build to be looked at.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SonarStreamWriter.h"
#include "TreePaths.h"
#include "chartpages/EmulatorSession.h"
#include "chartpages/NmeaFeed.h"
#include "kernel/PtyPair.h"
#include "platform/Clock.h"
#include "sonar/log/ReplayFixture.h"
#include "sonarpages/SonarLogPageWalk.h"
#include "storage/flash/FlashTestFolder.h"

namespace {

// The log the page named ("Chart ..."): the demo card carries a log of its
// own beside it.
std::filesystem::path FindLog(const std::filesystem::path& card) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(card, error))
    if (entry.path().extension() == ".sl2" && entry.path().filename().string().rfind("Chart ", 0) == 0)
      return entry.path();
  return card / "none.sl2";
}

int64_t SizeOf(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? -1 : int64_t(size);
}

// The log on the card once it holds something, or none.sl2 after the
// deadline.
std::filesystem::path WaitForLog(const std::filesystem::path& card) {
  const uint32_t start = MonotonicMilliseconds();
  std::filesystem::path log = FindLog(card);
  while (SizeOf(log) <= 0 && MonotonicMilliseconds() - start < tEmulatorSession::kAnswerDeadlineMs) {
    SleepMilliseconds(200);
    log = FindLog(card);
  }
  return log;
}

// The log's size once accept takes it, or the last one after the deadline.
template <class tAccept>
int64_t SizeAfter(const std::filesystem::path& log, tAccept accept) {
  const uint32_t start = MonotonicMilliseconds();
  int64_t size = SizeOf(log);
  while (!accept(size) && MonotonicMilliseconds() - start < tEmulatorSession::kAnswerDeadlineMs) {
    SleepMilliseconds(200);
    size = SizeOf(log);
  }
  return size;
}

// The log's size once it has stayed the same for a while (the recorder's
// last block written after the stop), or the last one after the deadline.
int64_t SizeAtRest(const std::filesystem::path& log) {
  const uint32_t start = MonotonicMilliseconds();
  int64_t size = SizeOf(log);
  uint32_t since = start;
  while (MonotonicMilliseconds() - start < tEmulatorSession::kAnswerDeadlineMs) {
    SleepMilliseconds(200);
    const int64_t next = SizeOf(log);
    if (next != size) {
      size = next;
      since = MonotonicMilliseconds();
    } else if (MonotonicMilliseconds() - since >= 2000) {
      break;
    }
  }
  return size;
}

// On the logging page, whose focus starts on the close button: LEFT twice
// to the button that records or stops (named so), each press once the one
// before has moved the focus, and ENTER, which names the button the other
// way; then EXIT twice closes the page.
void PressButton(tEmulatorSession& emulator, const char* name) {
  using namespace sonarlogwalk;
  const screentext::tTextInk button = screentext::InkOfText(screentext::kMenuFont, name);
  const auto shown = [&](const std::vector<uint8_t>& s) {
    return screentext::ScreenShows(s, button, kLogPageX1, kButtonsY1, kLogPageX2, kLogPageY2);
  };
  EXPECT_TRUE(shown(emulator.Screen())) << "no " << name << " button";
  emulator.KeysEachChanging({"Left", "Left"}, kLogPageX1, kButtonsY1, kLogPageX2, kLogPageY2);
  emulator.Keys({"Return"}, 0);
  EXPECT_FALSE(shown(emulator.ScreenWhen([&](const std::vector<uint8_t>& s) { return !shown(s); },
                                         tEmulatorSession::kAnswerDeadlineMs)))
      << "the " << name << " button was not pressed";
  emulator.Keys({"Escape", "Escape"}, 0);
}

TEST(SonarLogScreenshotTest, TheLoggingPageRecordsALogThatGrowsAndReplays) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  fonttest::UseDemoFonts();
  tPtyPair receiver;
  ASSERT_FALSE(receiver.path.empty());
  tEmulatorSession emulator("Quillonex7");
  const std::filesystem::path demo = emulator.Folder() / "demo";
  std::filesystem::copy(FwSourceDir() + "/data/demo", demo, std::filesystem::copy_options::recursive);
  // Live sonar from the module's recording, not the unit's own demo log.
  std::filesystem::remove(demo / "simulator" / "DemoChart.sl2");
  ASSERT_TRUE(WriteSonarFile((demo / "card" / "data_sonar2.bin").string(), WriteSonarStream(tSonarScene())));
  emulator.RunIn(demo);
  ASSERT_TRUE(emulator.Start({{"EMU_COM2", receiver.path}, {"EMU_N2K_TCP", "127.0.0.1:1"}}))
      << emulator.Output();
  nmeafeed::tReceiver feeding(receiver);
  emulator.WaitForOutput("GPS fix found", 90000);
  emulator.Settle();
  // The logging page; LEFT twice to the record button and ENTER, and the
  // page closed.
  ASSERT_TRUE(sonarlogwalk::OpenSonarLogPage(emulator)) << "no sonar logging page";
  const std::vector<uint8_t> page = emulator.Screen();
  tEmulatorSession::Save(page, "sonar-log-page.png");
  PressButton(emulator, "Record");
  // The log appears on the card and grows.
  const std::filesystem::path log = WaitForLog(demo / "card");
  const int64_t early = SizeOf(log);
  const int64_t later = SizeAfter(log, [&](int64_t size) { return size > early; });
  ASSERT_TRUE(sonarlogwalk::OpenSonarLogPage(emulator, true)) << "no sonar logging page while recording";
  const std::vector<uint8_t> recording = emulator.Screen();
  tEmulatorSession::Save(recording, "sonar-log-recording.png");
  // The focus starts on the close button; LEFT twice is the stop button.
  PressButton(emulator, "Stop");
  // Stopped, the log keeps its size.
  const int64_t stopped = SizeAtRest(log);
  SleepMilliseconds(3000);
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;

  ASSERT_FALSE(page.empty()) << "the grab failed";
  EXPECT_GT(early, 0) << "no log on the card; see sonar-log-page.png\n" << output;
  EXPECT_GT(later, early) << "the log does not grow";
  EXPECT_EQ(SizeOf(log), stopped) << "the log grows after the stop";
  const std::string bytes = tFlashTestFolder::ReadFile(log.string());
  tSonarLogReplay replay;
  ASSERT_TRUE(OpenLogBytes(replay, std::vector<uint8_t>(bytes.begin(), bytes.end()), log.filename().c_str()));
  tRecordingSink sink;
  for (int32_t i = 0; i < 20; ++i) replay.Step(0, 0, sink);
  EXPECT_GT(sink.Columns.size(), 0u) << "the recorded log does not replay";
}

}  // namespace
