// The chart page's data boxes over a pane that opens before the depth is
// in, as the chart pane of a page of three does at power-up.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ChartPageFixture.h"
#include "plotter/overlays/DataOverlays.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr int16_t kPaneWidth = 268;

class ChartPageDataBoxesTest : public ChartPageTest {
public:
  void SetUp() override {
    ChartPageTest::SetUp();
    // The page is the chart pane of the current layout, so it draws the
    // boxes: depth, water temperature and ground speed.
    tInterfaceDataStorage storage;
    int32_t mode = 2, entry = 0;
    int16_t slot = 0;
    storage.SetMode(mode, tString("Chart"), 0, 0, 0);
    storage.SetModeEntry(mode, entry, tString("Three"), 0, 0, 0, 0);
    storage.AddModeEntryWindow(mode, entry, kChartPageWindow, {0, 0}, {kPaneWidth, 480},
                               tDeviceDataIdent(kNoDataType, 0, true), slot);
    storage.SetModeCurrentEntry(mode, entry);
    storage.SetCurrentMode(mode);
    tDataBoxOptionsArray boxes;
    for (auto [type, size] : {std::array{33, 3}, {31, 1}, {30, 1}}) {
      tDataBoxOptions box;
      box.SetDefaults(tDeviceDataIdent(type, 0, true), size, 0, false, false, true);
      boxes.Append(box);
    }
    ASSERT_EQ(SaveDataOverlays(GetDataOverlaySetIndex(), boxes), 0);
    ScriptVessel(25.0, -80.0, 0.0, 0.0);
  }
  void TearDown() override {
    Depth(0.0, false);
    ChartPageTest::TearDown();
  }

  // The unit's own sounder.
  static void Depth(double feet, bool valid) {
    tDataIdent ident;
    ident.DataType = 33;
    tLockScope lock(EventGenerator().Lock);
    EventGenerator().SourceEntry(1)->Readings.Update(tDataValue(ident, valid, feet));
  }

  static std::vector<std::array<int32_t, 4>> Edges(const tWndGPSMap& page) {
    std::vector<std::array<int32_t, 4>> edges;
    const tDataBoxOptionsArray& boxes = *page.DataBoxes;
    for (int32_t i = 0; i < boxes.Count; ++i)
      edges.push_back({boxes[i].Left(), boxes[i].Top(), boxes[i].Right(), boxes[i].Bottom()});
    return edges;
  }
};

TEST_F(ChartPageDataBoxesTest, ADepthThatComesAfterTheFirstDrawsLeavesTheBoxesAsAReopenedPageHasThem) {
  Depth(0.0, false);
  tWndGPSMap& page = Open(kPaneWidth, 480);
  ASSERT_TRUE(page.OverlaysOn);
  for (int32_t draw = 0; draw < 3; ++draw) page.Draw();
  const std::vector<std::array<int32_t, 4>> waiting = Edges(page);
  Depth(42.5, true);
  page.Draw();
  const std::vector<std::array<int32_t, 4>> late = Edges(page);
  ASSERT_EQ(late.size(), 3u);
  ASSERT_NE(late[0], waiting[0]) << "the depth's coming changes its box";
  // The temperature's caption under the depth's digits, not over them.
  EXPECT_GT(late[1][1], late[0][3]);
  page.Deactivate();
  Page = nullptr;

  tWndGPSMap& reopened = Open(kPaneWidth, 480);
  reopened.Draw();
  EXPECT_EQ(late, Edges(reopened));
}

TEST_F(ChartPageDataBoxesTest, OfAChartAndTwoSonarPanesOnlyThePaneInFrontDrawsTheBoxes) {
  // The layout of the fixture gains two sonar panes beside the chart; each
  // sonar pane draws the boxes itself while it has the focus.
  tInterfaceDataStorage storage;
  int32_t mode = 2, entry = 0;
  int16_t slot = 0;
  for (const int16_t y : {int16_t(0), int16_t(240)})
    storage.AddModeEntryWindow(mode, entry, tInt32Pair{kGroupPages, 1001}, {kPaneWidth, y},
                               {int16_t(800 - kPaneWidth), 240}, tDeviceDataIdent(kNoDataType, 0, true),
                               slot);
  struct tCase {
    int32_t Focus;  // -1: never set
    bool Drawn;
  };
  const tCase cases[] = {{-1, true}, {0, true}, {1, false}, {2, false}, {0, true}};
  tWndGPSMap& page = Open(kPaneWidth, 480);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Focus);
    storage.SetModeEntryFocus(mode, entry, c.Focus);
    page.OnOptionsChanged();  // as a focus change reloads every pane
    EXPECT_EQ(page.OverlaysOn, c.Drawn);
  }
}

}  // namespace
