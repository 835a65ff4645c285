// The service pages in the running emulator: the system information page
// reached through the hidden key sequence of the System information box,
// and the burn-in page a unit opens with when its store holds burn-in mode
// and a history. The screenshots are kept in the build folder for a look
// by eye. Skips without a display or the X tools.

#include <gtest/gtest.h>

#include <algorithm>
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

// The share of a rectangle's pixels that have its most common colour.
double MostCommonShare(const std::vector<uint8_t>& screen, int x1, int y1, int x2, int y2) {
  std::vector<uint32_t> colours;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const uint8_t* p = tEmulatorSession::Pixel(screen, x, y);
      colours.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  std::sort(colours.begin(), colours.end());
  size_t best = 0;
  for (size_t i = 0, j = 0; i < colours.size(); i = j) {
    for (j = i; j < colours.size() && colours[j] == colours[i]; ++j) {}
    best = std::max(best, j - i);
  }
  return colours.empty() ? 0.0 : double(best) / double(colours.size());
}

TEST(ServicePagesScreenshotTest, TheHiddenSequenceOfTheSystemInformationBoxOpensThePage) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Quillonex7");
  ASSERT_TRUE(emulator.Start()) << emulator.Output();
  // EXIT acknowledges the start-up notice; MENU opens the chart page's
  // menu, whose last line opens the main menu on the chart's line; one up
  // is System, whose last line is System information; then the box's
  // sequence.
  emulator.Keys({"Escape", "Escape", "m", "Up", "Return", "Up", "Return"});
  emulator.Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
  emulator.Keys({"z", "a", "z", "a", "Left", "Right", "Left", "Right", "Up", "Up", "Down", "Down"}, 250);
  // The history graph's bars: the ring's arena samples since start, white
  // on the page's slate (the chart page there is white all over).
  const auto graph = [](const std::vector<uint8_t>& s) {
    const int32_t white = tEmulatorSession::WhitePixels(s, 10, 300, 194, 462);
    return white > 50 && white < 185 * 163 / 3;
  };
  const std::vector<uint8_t> screen = emulator.ScreenWhen(graph, 15000);
  tEmulatorSession::Save(screen, "system-information-page.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(screen.empty()) << "the grab failed";
  EXPECT_TRUE(graph(screen)) << "no history graph; see " << FwBinaryDir() << "/system-information-page.png\n"
                             << output;
}

TEST(ServicePagesScreenshotTest, AUnitInBurnInModeOpensOnTheBurnInPage) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Quillonex7");
  {
    // The store the unit starts from: burn-in mode and five finished runs.
    tPersistant::SetFileName(emulator.StoreFile().c_str());
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
    DataStorage.Start();
    tInterfaceDataStorage storage;
    tPackedOptions mode;
    mode.WriteBool(true);
    int32_t id = kBurnInModeOptionId;
    ASSERT_EQ(storage.WriteObject(id, 0, mode), 0);
    const int16_t runs[5][3] = {
        {318, 320, 3900}, {310, 320, 3900}, {320, 320, 3900}, {319, 321, 3900}, {317, 320, 3900}};
    for (int16_t i = 0; i < 5; ++i) {
      tPackedOptions run;
      run.WriteInt16(i).WriteInt16(runs[i][0]).WriteInt16(runs[i][1]).WriteInt16(runs[i][2]);
      id = kBurnInHistoryId;
      ASSERT_EQ(storage.WriteObject(id, i, run), 0);
    }
    ASSERT_EQ(storage.SaveAll(), 0);
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
  }
  ASSERT_TRUE(emulator.Start()) << emulator.Output();
  // The table's boxes and rows, or the saver's black: an even page either
  // way, and not the white of the chart page a unit opens on otherwise.
  const auto burnIn = [](const std::vector<uint8_t>& s) {
    return MostCommonShare(s, 500, 200, 780, 400) > 0.95 &&
           tEmulatorSession::WhitePixels(s, 500, 200, 780, 400) < 281 * 201 / 2;
  };
  const std::vector<uint8_t> screen = emulator.ScreenWhen(burnIn, 15000);
  tEmulatorSession::Save(screen, "burn-in-page.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(screen.empty()) << "the grab failed";
  EXPECT_TRUE(burnIn(screen)) << "not the burn-in page; see " << FwBinaryDir() << "/burn-in-page.png\n"
                              << output;
  EXPECT_NE(output.find("page 1/2 opened"), std::string::npos) << output;
}

}  // namespace
