// The interference test page and the temperature graph in the running
// emulator, opened from a layout of the test's store. The screenshot is kept
// in the build folder for a look by eye. Skips without a display or the X
// tools.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TreePaths.h"
#include "chartpages/EmulatorSession.h"
#include "diagnostics/PackageTests.h"
#include "kernel/Rect.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/Persistant.h"
#include "storage/values/DataIdent.h"

namespace {

// A layout of the test's own (mode 1, entry 5, beside the burn-in pages): the EMI page on the left
// 480 pixels, the temperature graph above an empty right half. The unit
// opens it as the user's last page.
TEST(EMIPageScreenshotTest, ALayoutWithTheEMIPageAndTheTemperatureGraphRuns) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Quillonex7");
  {
    tPersistant::SetFileName(emulator.StoreFile().c_str());
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
    DataStorage.Start();
    tInterfaceDataStorage storage;
    int32_t mode = 1, entry = 5;
    int16_t index = 0;
    ASSERT_EQ(storage.SetMode(mode, tString("Test"), 0, 0, 0), 0);
    const tDeviceDataIdent none(int16_t(kNoDataType), 0, true);
    ASSERT_EQ(storage.AddModeEntryWindow(mode, entry, tInt32Pair{0, 3}, tShortPair{0, 0},
                                         tShortPair{480, 480}, none, index),
              0);
    ASSERT_EQ(storage.AddModeEntryWindow(mode, entry, tInt32Pair{0, 1007}, tShortPair{480, 0},
                                         tShortPair{320, 240}, none, index),
              0);
    ASSERT_EQ(storage.SetModeEntry(mode, entry, tString("EMI"), 0, 0, 0, 0), 0);
    ASSERT_EQ(storage.SaveModeEntry(mode, entry), 0);
    storage.SetCurrentMode(mode);
    storage.SetModeCurrentEntry(mode, entry);
    ASSERT_EQ(storage.SaveAll(), 0);
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
  }
  ASSERT_TRUE(emulator.Start()) << emulator.Output();
  emulator.Keys({"Escape", "Escape"}, 600);
  // The items and the graph's frame and labels: white texts and lines on
  // the page's grounds, where the chart page a unit opens on is white.
  const auto texts = [](const std::vector<uint8_t>& s, int x1, int y1, int x2, int y2) {
    const int32_t white = tEmulatorSession::WhitePixels(s, x1, y1, x2, y2);
    return white > 300 && white < (x2 - x1 + 1) * (y2 - y1 + 1) / 3;
  };
  const auto items = [&](const std::vector<uint8_t>& s) { return texts(s, 10, 25, 240, 220); };
  const auto graph = [&](const std::vector<uint8_t>& s) { return texts(s, 486, 40, 795, 235); };
  const std::vector<uint8_t> screen =
      emulator.ScreenWhen([&](const std::vector<uint8_t>& s) { return items(s) && graph(s); }, 15000);
  tEmulatorSession::Save(screen, "emi-page.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(screen.empty()) << "the grab failed";
  EXPECT_NE(output.find("page 1/5 opened"), std::string::npos) << output;
  EXPECT_TRUE(items(screen)) << "no items; see " << FwBinaryDir() << "/emi-page.png";
  EXPECT_TRUE(graph(screen)) << "no graph; see " << FwBinaryDir() << "/emi-page.png";
}

}  // namespace
