// The factory reset on a store the test fills: which settings objects go,
// which stay, the language, the menus and the first page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "TreePaths.h"
#include "database/PackageDatabase.h"
#include "device/ModelTable.h"
#include "events/SettingsRecords.h"
#include "groups/FactoryReset.h"
#include "groups/GroupManagerMessages.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"
#include "storage/values/DataIdent.h"
#include "windows/DefaultMenus.h"
#include "windows/PackageWindowFactory.h"
#include "windows/WindowFactory.h"
#include "windows/WindowTestSupport.h"

namespace {

constexpr int32_t kSonarServerOptionsRecord = 141;
constexpr int32_t kFilledSlots[] = {0, 3};

// The entries of the factory reset's table that are skipped: these ids
// keep their objects.
const std::vector<int32_t> kKeptIds = {0,   25,  33,  34,  35,  36,  85,  86, 96,
                                       102, 112, 115, 124, 135, 136, 141, 142};

bool IsKept(int32_t id) { return std::find(kKeptIds.begin(), kKeptIds.end(), id) != kKeptIds.end(); }

// A payload no owner writes: the id and slot behind a marker.
std::vector<uint8_t> Marker(int32_t id, int32_t slot) {
  tPackedOptions record;
  record.WriteInt32(0x7E57F111).WriteInt32(id).WriteInt32(slot);
  return std::vector<uint8_t>(record.Bytes(), record.Bytes() + record.Size());
}

// An owner that reads a kept record shorter than its layout writes it back
// completed, so the marker is looked for at the front.
bool HoldsMarker(int32_t id, int32_t slot) {
  tPackedOptions record;
  int32_t key = id;
  if (tInterfaceDataStorage().ReadObject(key, slot, record) != 0) return false;
  const std::vector<uint8_t> marker = Marker(id, slot);
  return record.Size() >= int32_t(marker.size()) &&
         std::memcmp(record.Bytes(), marker.data(), marker.size()) == 0;
}

std::vector<int32_t> MenuItems(int32_t menu) {
  tInterfaceDataStorage storage;
  int32_t mode = kMenuMode, entry = menu;
  int16_t count = 0;
  storage.GetModeEntryWindowCount(mode, entry, count);
  std::vector<int32_t> items;
  for (int32_t n = 0; n < count; ++n) {
    tInt32Pair pair;
    tShortPair position, size;
    tDeviceDataIdent source;
    storage.GetModeEntryWindow(mode, entry, n, pair, position, size, source);
    items.push_back(pair.Second);
  }
  return items;
}

class FactoryResetTest : public RunningStoreTest {
protected:
  void SetUp() override {
    RunningStoreTest::SetUp();
    // Started, so that commits reach the store file and a restart sees them.
    DataStorage.Start();
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    tWindowFactory::Global().ResetForTest();
  }

  // Every id the table names, in two slots, with the test's marker.
  static void FillStore() {
    tInterfaceDataStorage storage;
    for (int32_t id = 0; id < kFactoryResetTableSize; ++id)
      for (int32_t slot : kFilledSlots) {
        tPackedOptions record;
        for (uint8_t byte : Marker(id, slot)) record.WriteUInt8(byte);
        int32_t key = id;
        ASSERT_EQ(storage.WriteObject(key, slot, record), 0) << id;
      }
  }

  tGroupManagerInbox inbox_;
};

TEST_F(FactoryResetTest, TheTableDeletes153IdsAndKeepsTheRest) {
  ASSERT_EQ(kFactoryResetTableSize, 170);
  int32_t deleted = 0;
  for (int32_t i = 0; i < kFactoryResetTableSize; ++i) {
    EXPECT_EQ(kFactoryResetIds[i], IsKept(i) ? kNotReset : i) << i;
    deleted += kFactoryResetIds[i] != kNotReset;
  }
  EXPECT_EQ(deleted, 153);
}

TEST_F(FactoryResetTest, ResetIdsLoseTheirValuesAndKeptIdsKeepThem) {
  ResetProductForTest("Velto-5");
  FillStore();
  // A menu of the user's own, which the defaults do not have.
  tInterfaceDataStorage storage;
  int32_t mode = kMenuMode, entry = 99;
  int16_t index = 0;
  storage.AddModeEntryWindow(mode, entry, tInt32Pair{kMenuLineGroup, 45}, tShortPair{0, 0}, tShortPair{0, 0},
                             tDeviceDataIdent(), index);
  const int32_t scansBefore = tPackageDatabase::ScanRequestCount();

  ResetToFactoryDefaults();

  for (int32_t id = 1; id < kFactoryResetTableSize; ++id) {
    // The event generator's own reset picks the recording trail again (a
    // marker names no trail there).
    if (id == kRecordingTrailRecord) continue;
    const bool kept = IsKept(id);
    for (int32_t slot : kFilledSlots) {
      // The sonar's reset writes its server options back, a record that
      // holds no value but the writer's flag.
      if (id == kSonarServerOptionsRecord && slot == 0) continue;
      EXPECT_EQ(HoldsMarker(id, slot), kept) << "id " << id << " slot " << slot;
    }
  }
  EXPECT_TRUE(HoldsMarker(0, 0));
  int32_t language = 0;
  tInterfaceGroupManager().GetLanguage(language);
  EXPECT_EQ(language, kLanguageNotChosen);

  EXPECT_TRUE(MenuItems(99).empty());
  for (const tDefaultMenu& menu : kDefaultMenus)
    EXPECT_EQ(MenuItems(menu.Menu), std::vector<int32_t>(menu.Items, menu.Items + menu.ItemCount))
        << "menu " << menu.Menu;
  // Record 26 is back with its defaults.
  tWindowFactorySettings settings;
  tPackageWindowFactory::LoadSettings(settings);
  EXPECT_EQ(settings.Flag0, 0);

  EXPECT_EQ(tPackageDatabase::ScanRequestCount(), scansBefore + 1);
  EXPECT_EQ(inbox_.Count(kMsgGMSetLanguage), 1);
  EXPECT_GE(inbox_.Count(kMsgGMOptionsChanged), 1);
  ASSERT_EQ(inbox_.Count(kMsgGMOpenFirstGroup), 1);
  // The first page is asked for last.
  EXPECT_EQ(inbox_.Messages().back()->number, kMsgGMOpenFirstGroup);
}

TEST_F(FactoryResetTest, TheLanguageIsCommittedAndSurvivesARestart) {
  ResetProductForTest("Velto-5");
  tInterfaceGroupManager().SetLanguage(3);
  tInterfaceDataStorage().SaveAll();
  ResetToFactoryDefaults();
  Restart();
  int32_t language = 0;
  tInterfaceGroupManager().GetLanguage(language);
  EXPECT_EQ(language, kLanguageNotChosen);
}

// The sonar's six records of set-up 0 come back with their defaults and
// are committed: a restart finds them stored.
TEST_F(FactoryResetTest, TheSonarSetupIsResetAndCommitted) {
  ResetProductForTest("Velto-5");
  tPackageSonar sonar;
  tSonarChartSettings chart;
  chart.UpperLimit = 10.0f;
  chart.LowerLimit = 70.0f;  // middle 40
  chart.ChartSpeed = 3;
  sonar.WriteSetting7(0, chart, false);
  sonar.WriteSetting12(0, tSonarPaletteChoice{1, 1, 1, 1}, false);
  ResetToFactoryDefaults();
  Restart();
  tInterfaceDataStorage storage;
  for (const auto& [id, slot] : {std::pair{5, 0}, {6, 3}, {7, 0}, {12, 0}, {94, 3}, {109, 0}}) {
    tPackedOptions record;
    int32_t key = id;
    EXPECT_EQ(storage.ReadObject(key, slot, record), 0) << "record " << id << " slot " << slot;
  }
  // The event generator's reset applies the stored (now default) set-up
  // before the sonar's own reset keeps the range's middle, so the range
  // comes back to its default too.
  sonar.ReadSetting7(0, chart);
  EXPECT_EQ(chart, tSonarChartSettings{});
  tSonarPaletteChoice palettes;
  sonar.ReadSetting12(0, palettes);
  EXPECT_EQ(palettes, DefaultSonarPaletteChoice(0));
}

}  // namespace
