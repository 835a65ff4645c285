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

TEST(SonarLogScreenshotTest, TheLoggingPageRecordsALogThatGrowsAndReplays) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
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
  emulator.Keys({"Escape", "Escape", "p", "Left", "Return"}, 600);
  SleepMilliseconds(4000);
  // MENU, down to "Sonar log...", ENTER; then LEFT twice to the record
  // button and ENTER.
  emulator.Keys({"m", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"}, 400);
  SleepMilliseconds(800);
  const std::vector<uint8_t> page = emulator.Screen();
  tEmulatorSession::Save(page, "sonar-log-page.png");
  emulator.Keys({"Left", "Left", "Return", "Escape", "Escape"}, 400);
  SleepMilliseconds(6000);
  const std::filesystem::path log = FindLog(demo / "card");
  const int64_t early = SizeOf(log);
  SleepMilliseconds(8000);
  const int64_t later = SizeOf(log);
  emulator.Keys({"m", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"}, 400);
  SleepMilliseconds(1500);
  const std::vector<uint8_t> recording = emulator.Screen();
  tEmulatorSession::Save(recording, "sonar-log-recording.png");
  // The focus starts on the close button; LEFT twice is the stop button.
  emulator.Keys({"Left", "Left", "Return", "Escape", "Escape"}, 400);
  SleepMilliseconds(1500);
  const int64_t stopped = SizeOf(log);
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
