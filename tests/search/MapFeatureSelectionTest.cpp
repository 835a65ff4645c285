// The chart feature under the cursor, asked of the real "DataSearch" task
// over the demo chart: the renderer's hit test answers through the reply.

#include <gtest/gtest.h>

#include <string>

#include "da5/DA5DemoLibrary.h"
#include "database/LibraryReadView.h"
#include "kernel/MessagingFixture.h"
#include "plotter/da5/ChartRig.h"
#include "search/DataSearchRig.h"
#include "search/HighwayExits.h"
#include "search/PackageDataSearch.h"

namespace map_feature_selection_test {

using namespace chart_rig;

class MapFeatureSelectionTest : public tChartTest {
protected:
  // The demo library is made once a process and takes a while under the
  // sanitizers: made before the first case's watchdog starts.
  static void SetUpTestSuite() { WriteDemoLibrary(); }
  void SetUp() override {
    tChartTest::SetUp();
    Install({WriteDemoLibrary()});
    tTestCanvas canvas(800, 480);
    DrawChart(View(), canvas);
    data_search_rig::StartDataSearchTask();
    inbox = tMailboxRef::New();
    ASSERT_TRUE(inbox);
  }
  static tViewport View() { return ViewAt(kHarbourE, kHarbourN, 3); }

  const tMsgDRMapFeatureSelected& Ask(const tMercatorPoint& at, const tViewport& view, int16_t window = 0) {
    EXPECT_EQ(
        tPackageDataSearch().FindSelectedMapFeature(61, window, at, view, 0, 0, 10, 10, inbox->Address()),
        kMailOk);
    EXPECT_EQ(inbox->Wait(), 0);
    inbox->Receive(&reply_);
    EXPECT_EQ(reply_->number, kMsgDRMapFeatureSelected);
    const auto& reply = *MessageAs<tMsgDRMapFeatureSelected>(reply_);
    EXPECT_EQ(reply.key, 61);
    return reply;
  }

  tWatchdog watchdog{60};
  tMailboxRef inbox;
  tMessageRef reply_;
};

TEST_F(MapFeatureSelectionTest, TheFeatureUnderTheCursorComesBackWithItsNameAndKind) {
  const tMsgDRMapFeatureSelected& buoy = Ask({kHarbourN - 70, kHarbourE - 900}, View());
  EXPECT_EQ(buoy.found, 1);
  EXPECT_EQ(buoy.featureKind, 1);
  EXPECT_EQ(std::string(buoy.texts[0].ToUtf8().Get()), "G5");
  EXPECT_TRUE(MapFeatureOf(buoy.feature));
}

TEST_F(MapFeatureSelectionTest, NothingFoundKeepsTheDefaults) {
  const struct {
    const char* What;
    tViewport View;
    int16_t Window;
  } cases[] = {{"an empty view", tViewport(), 0}, {"a window without a view slot", View(), 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const tMsgDRMapFeatureSelected& reply = Ask({kHarbourN - 70, kHarbourE - 900}, c.View, c.Window);
    EXPECT_EQ(reply.found, 0);
    EXPECT_EQ(reply.featureKind, 15);
    EXPECT_EQ(reply.value, 1);
    EXPECT_TRUE(reply.texts[0].IsEmpty());
  }
}

// The chart's exits are found under the cursor as exits, and the exit
// search takes them up: the exit behind the feature, then its information.
TEST_F(MapFeatureSelectionTest, AnExitUnderTheCursorLeadsToItsHighwayAndInformation) {
  tDA5DemoContents demo;
  MakeDemoLibrary(&demo);
  ASSERT_EQ(demo.ExitPositions.size(), 2u);
  const struct {
    const char* Name;
    const char* Number;
    int32_t Services;
  } cases[] = {{"Exit 12A", "12A", 2}, {"Mile 14", "", 0}};
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].Name);
    const auto [e, n] = demo.ExitPositions[size_t(i)];
    // The approach shows the exits from 15 m a pixel in; a few pixels off
    // still finds them.
    tTestCanvas canvas(800, 480);
    DrawChart(ViewAt(e, n, 12), canvas);
    const tMsgDRMapFeatureSelected& hit = Ask({n + 40, e - 40}, ViewAt(e, n, 12));
    ASSERT_EQ(hit.found, 1);
    EXPECT_EQ(hit.featureKind, 8);
    EXPECT_EQ(std::string(hit.texts[0].ToUtf8().Get()), cases[i].Name);
    tExitLocation exit;
    tTextPairKey highway;
    ASSERT_TRUE(FindExitFromMapFeature(hit.feature, exit, highway));
    EXPECT_EQ(exit.Library, 0);
    EXPECT_EQ(exit.Highway, 0);
    EXPECT_EQ(exit.Exit, i);
    EXPECT_EQ(std::string(highway.Text1.ToUtf8().Get()), "SR-7");
    tExitInformation information;
    ASSERT_TRUE(GetExitInformation(tLibraryReadView(), exit, information));
    EXPECT_EQ(std::string(information.Number.ToUtf8().Get()), cases[i].Number);
    EXPECT_EQ(information.Position.x, e);
    EXPECT_EQ(information.Position.y, n);
    ASSERT_EQ(information.ServiceCount, cases[i].Services);
  }
  // The first exit's services: fuel, and food with lodging beside it.
  const auto [e, n] = demo.ExitPositions[0];
  const tMsgDRMapFeatureSelected& hit = Ask({n, e}, ViewAt(e, n, 12));
  tExitLocation exit;
  tTextPairKey highway;
  ASSERT_TRUE(FindExitFromMapFeature(hit.feature, exit, highway));
  tExitInformation information;
  ASSERT_TRUE(GetExitInformation(tLibraryReadView(), exit, information));
  ASSERT_EQ(information.ServiceCount, 2);
  const tExitListItem& fuel = *ExitListItemAt(information.Services, 0);
  const tExitListItem& food = *ExitListItemAt(information.Services, 1);
  EXPECT_EQ(std::string(fuel.Names.ToUtf8().Get()), "Fuel");
  EXPECT_EQ(std::string(food.Names.ToUtf8().Get()), "Food");
  ASSERT_EQ(food.FurtherCount, 1);
  EXPECT_EQ(std::string(food.FurtherNames.At(0)->ToUtf8().Get()), "Lodging");
  EXPECT_NE(fuel.Icon, food.Icon);
}

}  // namespace map_feature_selection_test
