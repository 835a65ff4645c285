// StoreDefaultMenus on a fresh mode tree, checked against the default menu
// and page tables, per model.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "device/ModelTable.h"
#include "diagnostics/PackageTests.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/Rect.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"
#include "storage/values/DataIdent.h"
#include "windows/DefaultMenus.h"
#include "windows/WindowFactory.h"

namespace {

// Runs StoreDefaultMenus for a chosen model, reads the stored mode tree back and compares it with
// the default menu and page tables. The tree goes from mode to entry to window, and a window is
// flattened into a tStoredWindow so that a whole entry can be compared at once. Store prepares the
// product and the burn-in option before it stores, and the other fixture helpers only read. What
// is stored stays between two calls of Store in one test, and the tests of repeated storing depend
// on that. The DefaultPageRulesTest cases need no storage: they pass hand-made unit traits
// straight to the rules.
struct tStoredWindow {
  int32_t Group, Id;
  int16_t X, Y, Width, Height;
  int32_t DataType;
  bool operator==(const tStoredWindow&) const = default;
};

class DefaultMenusTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The factory is a global object shared by the tests, and one of them sets SonarFirst on it.
    tWindowFactory::Global().ResetForTest();
    // Stored entry names are phrase texts, so the translations folder has to be in place before
    // the language is chosen.
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
  }
  static void Store(const char* model, bool burnIn = false, bool reset = false) {
    ResetProductForTest(model);
    // Passing false leaves the stored option as it is; it does not switch burn-in off after an
    // earlier call switched it on. The option has to be written before the menus are stored, since
    // it decides which pages are written.
    if (burnIn) {
      tPackedOptions on;
      on.WriteBool(true);
      int32_t id = kBurnInModeOptionId;
      tInterfaceDataStorage().WriteObject(id, 0, on);
    }
    tWindowFactory::Global().StoreDefaultMenus(reset);
  }
  static std::vector<tStoredWindow> Windows(int32_t mode, int32_t entry) {
    tInterfaceDataStorage storage;
    // Starts at 0 so that a lookup which leaves it untouched gives an empty list; the tests read
    // an empty list as an entry without windows.
    int16_t count = 0;
    storage.GetModeEntryWindowCount(mode, entry, count);
    std::vector<tStoredWindow> windows;
    for (int32_t w = 0; w < count; ++w) {
      tInt32Pair id;
      tShortPair position, size;
      tDeviceDataIdent source;
      storage.GetModeEntryWindow(mode, entry, w, id, position, size, source);
      windows.push_back({id.First, id.Second, position.first, position.second, size.first, size.second,
                         source.Data.DataType});
    }
    return windows;
  }
  // The stored type of an entry: its sort key, -1 for a hidden entry.
  static int16_t EntryType(int32_t mode, int32_t entry) {
    tString name;
    // -2 stands for an entry that could not be read, to keep it apart from the -1 of a hidden one.
    int16_t value = -2;
    uint8_t f1 = 0, f2 = 0, f3 = 0;
    if (tInterfaceDataStorage().GetModeEntry(mode, entry, name, value, f1, f2, f3) != 0) return -2;
    return value;
  }
  static bool ModeExists(int32_t mode) {
    int16_t position = 0;
    return tInterfaceDataStorage().GetModeListPosition(mode, position) == 0;
  }
  static int32_t CurrentMode() {
    // -1 means that no current mode could be read. It differs from 0, which is what a unit without
    // chart and sonar is given.
    int32_t mode = -1;
    return tInterfaceDataStorage().GetCurrentMode(mode) == 0 ? mode : -1;
  }
};

TEST_F(DefaultMenusTest, TheMenusAreStoredAsMenuLineWindows) {
  Store("Quillonex7");
  for (const tDefaultMenu& menu : kDefaultMenus) {
    const std::vector<tStoredWindow> windows = Windows(kMenuMode, menu.Menu);
    // This has to stop the test, because the loop below indexes by the table's count and would run
    // past the end of a shorter list.
    ASSERT_EQ(int32_t(windows.size()), menu.ItemCount) << "menu " << menu.Menu;
    for (int32_t i = 0; i < menu.ItemCount; ++i)
      EXPECT_EQ(windows[size_t(i)], (tStoredWindow{4, menu.Items[i], 0, 0, 0, 0, kNoDataType}))
          << "menu " << menu.Menu << " item " << i;
  }
  // A separator takes a place of its own among the menu's windows, here the third of menu 2, and
  // is told apart by its id.
  EXPECT_EQ(Windows(kMenuMode, 2)[2].Id, kMenuSeparatorItem);
}

TEST_F(DefaultMenusTest, AUnitWithChartAndSonarGetsEveryPage) {
  Store("Quillonex7");
  for (const tDefaultPage& page : kDefaultPages) {
    // Store ran without burn-in, so these pages are not expected here; they have a test of their
    // own below.
    if (page.Availability == kInBurnInMode) continue;
    tString name;
    int16_t value = 0;
    // Starting at 9 makes the later check for 0 prove that GetMode wrote the flag.
    uint8_t a = 9, b = 9;
    int32_t mode = page.Mode;
    ASSERT_EQ(tInterfaceDataStorage().GetMode(mode, name, value, a, b), 0) << page.Mode;
    EXPECT_EQ(value, page.Value) << page.Mode;
    EXPECT_EQ(a, 0) << page.Mode;
    for (int32_t e = 0; e < page.EntryCount; ++e) {
      const tDefaultEntry& entry = page.Entries[e];
      const std::vector<tStoredWindow> windows = Windows(page.Mode, entry.Entry);
      ASSERT_EQ(int32_t(windows.size()), entry.WindowCount) << page.Mode << "/" << entry.Entry;
      for (int32_t w = 0; w < entry.WindowCount; ++w) {
        const tDefaultWindow& expected = entry.Windows[w];
        // Page windows belong to group 0, whereas menu lines are stored in group 4.
        EXPECT_EQ(windows[size_t(w)], (tStoredWindow{0, expected.Id, expected.X, expected.Y, expected.Width,
                                                     expected.Height, expected.DataType}));
      }
    }
  }
  // The steer panel shows data type 11; the stored name is the phrase's text.
  EXPECT_EQ(Windows(13, 0)[1].DataType, 11);
  tString name;
  int16_t value = 0;
  uint8_t f1 = 0, f2 = 0, f3 = 0;
  int32_t mode = 3, entry = 5;
  ASSERT_EQ(tInterfaceDataStorage().GetModeEntry(mode, entry, name, value, f1, f2, f3), 0);
  EXPECT_EQ(value, 40);
  EXPECT_STREQ(name.ToUtf8().Get(), "Flasher");
  // The factory-test page: window {0, 1} over the whole screen.
  EXPECT_EQ(Windows(kFactoryTestMode, 0), (std::vector<tStoredWindow>{{0, 1, 0, 0, 800, 480, kNoDataType}}));
  // The unit has both chart and sonar and SonarFirst is not set, so the chart's mode 2 is the
  // start page.
  EXPECT_EQ(CurrentMode(), 2);
}

TEST_F(DefaultMenusTest, ModeTensStackedPanesLieBesideTheChart) {
  Store("Quillonex7");
  for (int32_t entry = 0; entry < 6; ++entry) {
    const std::vector<tStoredWindow> windows = Windows(10, entry);
    ASSERT_EQ(windows.size(), 3u);
    // The chart covers x 0 to 479, so both panes start at x 480. The second starts at y 240 and
    // the two heights must fill the 480 rows together.
    EXPECT_EQ(windows[0].Width, 480);
    EXPECT_EQ((tShortPair{windows[1].X, windows[1].Y}), (tShortPair{480, 0}));
    EXPECT_EQ((tShortPair{windows[2].X, windows[2].Y}), (tShortPair{480, 240}));
    EXPECT_EQ(windows[1].Height + windows[2].Height, 480);
  }
}

TEST(DefaultPageRulesTest, HiddenEntriesFollowTheUnit) {
  const tUnitTraits full{true, true, 5, true, 0};
  const tUnitTraits mono{true, false, 1, true, 0};
  const tUnitTraits sibling{true, true, 2, false, 6};
  const tUnitTraits chartOnly{false, true, 2, false, 0};
  // {unit, mode, entry, burn-in, hidden}
  const struct {
    const tUnitTraits* Unit;
    int32_t Mode, Entry;
    bool BurnIn, Hidden;
  } cases[] = {
      {&full, 3, 2, false, false},       {&mono, 3, 2, false, true},       {&mono, 4, 2, false, true},
      {&mono, 5, 2, false, false},       {&full, 3, 5, false, false},      {&sibling, 3, 5, false, true},
      {&sibling, 4, 6, false, true},     {&sibling, 3, 8, false, false},   {&full, 1, 3, false, true},
      {&full, 1, 3, true, false},        {&chartOnly, 7, 0, false, true},  {&chartOnly, 10, 3, false, true},
      {&chartOnly, 11, 0, false, false}, {&chartOnly, 13, 1, false, true}, {&chartOnly, 13, 0, false, false},
  };
  // The same entry is tried on different units: entry 2 of mode 3 shows on full but not on mono.
  // Entry 3 of mode 1 appears twice for full, where burn-in alone turns it from hidden to shown.
  for (const auto& c : cases)
    EXPECT_EQ(DefaultEntryHidden(c.Mode, c.Entry, c.BurnIn, *c.Unit), c.Hidden)
        << c.Mode << "/" << c.Entry << " burn-in " << c.BurnIn;
}

TEST(DefaultPageRulesTest, TheStartPageFollowsWhatTheUnitHas) {
  const tUnitTraits both{true, true, 2, false, 0}, sonar{true, false, 2, false, 0},
      chart{false, true, 2, false, 0}, neither{};
  // The second argument asks for the sonar first. It moves a unit with both from mode 2 to 3, but
  // a unit with only a chart stays on 2. With neither, the result is 0.
  EXPECT_EQ(DefaultCurrentMode(both, false), 2);
  EXPECT_EQ(DefaultCurrentMode(both, true), 3);
  EXPECT_EQ(DefaultCurrentMode(sonar, true), 3);
  EXPECT_EQ(DefaultCurrentMode(chart, true), 2);
  EXPECT_EQ(DefaultCurrentMode(neither, false), 0);
}

TEST_F(DefaultMenusTest, AUnitWithoutChartOrSonarGetsTheModesButNoPages) {
  Store("KappilVyd");
  EXPECT_TRUE(ModeExists(5));
  // The mode itself is stored, but its entry has no windows, so the existence of a mode does not
  // mean that there is a page to show. The menus are stored in full all the same.
  EXPECT_TRUE(Windows(5, 0).empty());
  EXPECT_TRUE(Windows(2, 0).empty());
  EXPECT_EQ(Windows(kMenuMode, 1).size(), 9u);
  EXPECT_EQ(CurrentMode(), 0);
}

TEST_F(DefaultMenusTest, TheSonarFirstFlagStartsAChartAndSonarUnitOnTheSonar) {
  // Has to come after the reset in SetUp and before Store, which picks the start page.
  tWindowFactory::Global().Settings.SonarFirst = 1;
  Store("Quillonex7");
  EXPECT_EQ(CurrentMode(), 3);
  // A current mode already set stays.
  int32_t five = 5;
  tInterfaceDataStorage().SetCurrentMode(five);
  // SonarFirst still asks for mode 3 here, so the 5 below shows that an existing choice wins over
  // the rule.
  tWindowFactory::Global().StoreDefaultMenus(false);
  EXPECT_EQ(CurrentMode(), 5);
}

TEST_F(DefaultMenusTest, TheTestPagesAreStoredOnlyInBurnInMode) {
  Store("Quillonex7");
  EXPECT_TRUE(ModeExists(1));
  EXPECT_TRUE(Windows(1, 3).empty());
  tString name;
  int16_t value = 0;
  uint8_t a = 0, b = 0;
  int32_t mode = 1;
  tInterfaceDataStorage().GetMode(mode, name, value, a, b);
  EXPECT_EQ(value, 60);
  Store("Quillonex7", true);
  EXPECT_EQ(Windows(1, 3), (std::vector<tStoredWindow>{{0, 3, 0, 0, 800, 480, kNoDataType}}));
  EXPECT_EQ(Windows(1, 2), (std::vector<tStoredWindow>{{0, 4, 0, 0, 800, 480, kNoDataType}}));
  // The entry now has a real sort key in place of the -1 of a hidden entry.
  EXPECT_EQ(EntryType(1, 3), 30);
  // Stored under its name, the test mode is not rewritten again.
  int32_t entry = 3;
  // The missing window serves as a mark: if the next Store wrote the test mode again, the window
  // would be back.
  tInterfaceDataStorage().DeleteModeEntryWindow(mode, entry, 0);
  Store("Quillonex7", true);
  EXPECT_TRUE(Windows(1, 3).empty());
}

TEST_F(DefaultMenusTest, TwentyFourMenusAreLeftAloneButPagesAreRewritten) {
  Store("Quillonex7");
  int32_t mode = kMenuMode, entry = 1;
  tInterfaceDataStorage storage;
  // One window is taken from a menu and one from a page, so a single store shows both behaviours:
  // the menu stays at 8 of its 9 lines, while the page gets its one window back.
  storage.DeleteModeEntryWindow(mode, entry, 0);
  mode = 2;
  entry = 0;
  storage.DeleteModeEntryWindow(mode, entry, 0);
  tWindowFactory::Global().StoreDefaultMenus(false);
  EXPECT_EQ(Windows(kMenuMode, 1).size(), 8u);
  EXPECT_EQ(Windows(2, 0).size(), 1u);
  // A reset clears the whole tree first: the menus come back.
  tWindowFactory::Global().StoreDefaultMenus(true);
  EXPECT_EQ(Windows(kMenuMode, 1).size(), 9u);
}

}  // namespace
