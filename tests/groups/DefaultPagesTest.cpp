// Every model's first page from the window factory's stored default pages:
// the group manager opens the page of the mode the factory chose, with the
// windows its layout stores. One process per model, since the product name
// is fixed once per run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GroupTestSupport.h"
#include "device/ModelTable.h"
#include "windows/DefaultMenus.h"
#include "windows/WindowFactory.h"

namespace {

class DefaultPagesTest : public GroupManagerTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(DefaultPagesTest, TheFirstPageIsTheModelsDefaultPage) {
  const ModelRow& row = ModelTable[GetParam()];
  ResetProductForTest(row.NamePrefix);
  ASSERT_EQ(FindModelRow(GetProductName()), GetParam());
  // A fresh unit: a chosen language and a finished set-up, and the
  // factory's own default pages in the mode tree.
  StoreSettledOptions();
  tWindowFactory::Global().StoreDefaultMenus(false);
  Factory.OnStoreDefaultMenus = [] { tWindowFactory::Global().StoreDefaultMenus(true); };

  OpenFirstPage();

  int32_t mode = DefaultCurrentMode(tUnitTraits::OfProduct(), false);
  int32_t entry = Manager().CurrentEntry();
  EXPECT_EQ(Manager().CurrentMode(), mode) << row.NamePrefix;
  if (mode == kMenuMode) {
    // A unit with neither sonar nor chart starts in the menus' mode, whose
    // entry 0 stores no window even after the defaults are stored again:
    // the screen keeps no page.
    EXPECT_EQ(Manager().GroupWindowCount(), 0) << row.NamePrefix;
    EXPECT_EQ(Factory.DefaultMenuStores, 1) << row.NamePrefix;
    return;
  }
  ASSERT_GE(Manager().GroupWindowCount(), 1) << row.NamePrefix;
  // The tiles are those of the stored layout, in order.
  tInterfaceDataStorage storage;
  int16_t count = 0;
  storage.GetModeEntryWindowCount(mode, entry, count);
  ASSERT_EQ(Manager().GroupWindowCount(), count) << row.NamePrefix;
  for (int32_t n = 0; n < count; ++n) {
    tInt32Pair pair;
    tShortPair position, size;
    tDeviceDataIdent dataSource;
    ASSERT_EQ(storage.GetModeEntryWindow(mode, entry, n, pair, position, size, dataSource), 0);
    const tWindowSlot& slot = Manager().GroupSlot(n);
    EXPECT_EQ(std::vector<int32_t>({slot.Group, slot.WindowId, slot.X, slot.Y, slot.Width, slot.Height}),
              std::vector<int32_t>(
                  {pair.First, pair.Second, position.first, position.second, size.first, size.second}))
        << row.NamePrefix << " window " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, DefaultPagesTest, ::testing::Range(0, kModelTableSize),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           std::string name = ModelTable[info.param].NamePrefix;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
