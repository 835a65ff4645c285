// The factory test in the running emulator, started by the factory-test
// option in its store: the display test's pattern 3 and, two UP presses
// on, pattern 1; EXIT to the key test (POWER held there keeps the unit
// on), on through the step pages to the GPS test and the software
// information page, and on to the
// special modes page, whose burn-in choice ends the process; the next start
// opens on the burn-in page. The screenshots are kept in the build folder
// for a look by eye. Skips without a display or the X tools.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "chartpages/EmulatorSession.h"
#include "diagnostics/PackageTests.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/Persistant.h"

namespace {

bool Near(const uint8_t* p, int r, int g, int b) {
  return std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
}

// Pattern 3's band of one-pixel columns, black and white in turn.
bool ShowsColumnBand(const std::vector<uint8_t>& s) {
  return Near(tEmulatorSession::Pixel(s, 100, 264), 0, 0, 0) &&
         Near(tEmulatorSession::Pixel(s, 101, 264), 255, 255, 255) &&
         Near(tEmulatorSession::Pixel(s, 300, 270), 0, 0, 0) &&
         Near(tEmulatorSession::Pixel(s, 301, 270), 255, 255, 255);
}

// Pattern 1's first bar (red) and the white between the bars.
bool ShowsColourBars(const std::vector<uint8_t>& s) {
  return Near(tEmulatorSession::Pixel(s, 44, 240), 255, 0, 0) &&
         Near(tEmulatorSession::Pixel(s, 80, 240), 255, 255, 255);
}

// Lines of text on an even page: pixels in the middle that differ from the
// page's own colour, few enough to be text.
bool ShowsTextLines(const std::vector<uint8_t>& s) {
  const uint8_t* page = tEmulatorSession::Pixel(s, 50, 420);
  int32_t n = 0, all = 0;
  for (int y = 150; y < 350; ++y)
    for (int x = 200; x < 600; ++x, ++all) {
      const uint8_t* p = tEmulatorSession::Pixel(s, x, y);
      n += p[0] != page[0] || p[1] != page[1] || p[2] != page[2];
    }
  return n > 1000 && n < all / 4 && !ShowsColumnBand(s);
}

void WriteFactoryTestOption(const tEmulatorSession& emulator) {
  tPersistant::SetFileName(emulator.StoreFile().c_str());
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
  DataStorage.Start();
  tPackedOptions option;
  option.WriteBool(true);
  int32_t id = kTestsStartOptionId;
  tInterfaceDataStorage().WriteObject(id, 0, option);
  tInterfaceDataStorage().SaveAll();
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
}

TEST(FactoryTestScreenshotTest, PatternsSoftwarePageAndBurnInChoice) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  std::string store;  // the store the first run leaves
  {
    tEmulatorSession emulator("Quillonex7");
    WriteFactoryTestOption(emulator);
    ASSERT_TRUE(emulator.Start()) << emulator.Output();

    std::vector<uint8_t> screen = emulator.ScreenWhen(ShowsColumnBand, 15000);
    tEmulatorSession::Save(screen, "factory-display-pattern-3.png");
    ASSERT_FALSE(screen.empty()) << "the grab failed";
    EXPECT_TRUE(ShowsColumnBand(screen)) << "see " << FwBinaryDir() << "/factory-display-pattern-3.png\n"
                                         << emulator.Output();

    emulator.Keys({"Up", "Up"});
    screen = emulator.ScreenWhen(ShowsColourBars, 10000);
    tEmulatorSession::Save(screen, "factory-display-pattern-1.png");
    EXPECT_TRUE(ShowsColourBars(screen)) << "see " << FwBinaryDir() << "/factory-display-pattern-1.png";

    // The key test, with POWER held for two seconds: the unit stays on and
    // no power window opens.
    emulator.Keys({"Escape"}, 1500);
    tEmulatorSession::Save(emulator.Screen(), "factory-key-test.png");
    [[maybe_unused]] int ignored = std::system("xdotool keydown End");  // POWER
    SleepMilliseconds(2000);
    tEmulatorSession::Save(emulator.Screen(), "factory-key-test-power-held.png");
    ignored = std::system("xdotool keyup End");
    SleepMilliseconds(500);

    // Backlight, sonar, serial, card and CAN; then the GPS page.
    for (int i = 0; i < 6; ++i) emulator.Keys({"Escape"}, 700);
    SleepMilliseconds(1000);
    tEmulatorSession::Save(emulator.Screen(), "factory-gps-test.png");

    emulator.Keys({"Escape"});
    screen = emulator.ScreenWhen(ShowsTextLines, 10000);
    tEmulatorSession::Save(screen, "factory-software-information.png");
    EXPECT_TRUE(ShowsTextLines(screen)) << "see " << FwBinaryDir() << "/factory-software-information.png";

    // The special modes page; ZOOM IN chooses burn-in mode, the display
    // blinks for two seconds and the unit ends by itself.
    emulator.Keys({"Escape"}, 1000);
    emulator.Keys({"z"}, 4000);
    const std::string output = emulator.Output();
    EXPECT_TRUE(emulator.Stop()) << output;
    std::ifstream in(emulator.StoreFile(), std::ios::binary);
    store.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_FALSE(store.empty());

  // The next start is in burn-in mode, on the burn-in page. (One session at
  // a time: each holds the display's lock until it ends.)
  tEmulatorSession next("Quillonex7");
  std::ofstream(next.StoreFile(), std::ios::binary).write(store.data(), std::streamsize(store.size()));
  ASSERT_TRUE(next.Start()) << next.Output();
  SleepMilliseconds(1500);
  tEmulatorSession::Save(next.Screen(), "factory-after-burn-in-choice.png");
  const std::string nextOutput = next.Output();
  EXPECT_TRUE(next.Stop()) << nextOutput;
  EXPECT_NE(nextOutput.find("page 1/2 opened"), std::string::npos) << nextOutput;
}

}  // namespace
