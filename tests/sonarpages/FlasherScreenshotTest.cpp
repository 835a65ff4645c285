// The flasher page in the running emulator under Xvfb: the sonar page kind
// shows its layout with the flasher beside the sonar chart (chosen in the
// store before the start), and the demo log's bottom comes round the ring
// while the marker and the digits follow the depth. The screens are kept
// beside the build to be looked at.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chartpages/EmulatorSession.h"
#include "device/ModelTable.h"
#include "platform/Clock.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/Persistant.h"

namespace {

constexpr int32_t kSonarMode = 3;
constexpr int32_t kFlasherBesideSonar = 5;

// Pixels that differ between two grabs inside the flasher's half.
int32_t FlasherChanges(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return -1;
  int32_t n = 0;
  for (int y = 30; y < tEmulatorSession::kHeight; ++y)
    for (int x = 0; x < tEmulatorSession::kWidth / 2; ++x) {
      const size_t i = (size_t(y) * tEmulatorSession::kWidth + x) * 3;
      n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    }
  return n;
}

// The ring's echo colours: strongly red pixels (the palette's strongest
// echoes; the frame and scale are grey, white and black).
int32_t RedPixels(const std::vector<uint8_t>& screen) {
  int32_t n = 0;
  for (int y = 0; y < tEmulatorSession::kHeight; ++y)
    for (int x = 0; x < tEmulatorSession::kWidth / 2; ++x) {
      const size_t i = (size_t(y) * tEmulatorSession::kWidth + x) * 3;
      n += screen[i] > 200 && screen[i + 1] < 80 && screen[i + 2] < 80;
    }
  return n;
}

TEST(FlasherScreenshotTest, TheFlasherBesideTheSonarChartTurnsWithTheDemoLog) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Quillonex7");
  const std::filesystem::path demo = emulator.Folder() / "demo";
  std::filesystem::copy(FW_SOURCE_DIR "/data/demo", demo, std::filesystem::copy_options::recursive);
  emulator.RunIn(demo);
  // The unit's store, made here with the sonar pages' layout chosen.
  ResetProductForTest("Quillonex7");
  const std::string store = emulator.StoreFile().string();
  tPersistant::SetFileName(store.c_str());
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
  DataStorage.Start();
  ASSERT_EQ(DataStorage.SetModeCurrentEntry(kSonarMode, kFlasherBesideSonar), 0);
  ASSERT_EQ(DataStorage.SaveModeList(), 0);
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();

  ASSERT_TRUE(emulator.Start({{"EMU_N2K_TCP", "127.0.0.1:1"}})) << emulator.Output();
  // PAGES; one page to the left of the chart is the sonar page kind.
  emulator.Keys({"Escape", "Escape", "p", "Left", "Return"}, 600);
  SleepMilliseconds(8000);
  const std::vector<uint8_t> first = emulator.Screen();
  tEmulatorSession::Save(first, "flasher-beside-sonar.png");
  const std::vector<uint8_t> later =
      emulator.ScreenWhen([&](const std::vector<uint8_t>& s) { return FlasherChanges(first, s) > 200; }, 6000);
  tEmulatorSession::Save(later, "flasher-beside-sonar-later.png");

  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(first.empty()) << "the grab failed";
  EXPECT_NE(output.find("page 3/5 opened"), std::string::npos) << output;
  EXPECT_GT(RedPixels(later), 200) << "no echoes on the ring; see flasher-beside-sonar.png";
  EXPECT_GT(FlasherChanges(first, later), 200) << "the dial stands still; see flasher-beside-sonar-later.png";
}

}  // namespace
