// The chart feature under the cursor, asked of the real "DataSearch" task
// over the demo chart: the renderer's hit test answers through the reply.

#include <gtest/gtest.h>

#include <string>

#include "da5/DA5DemoLibrary.h"
#include "kernel/MessagingFixture.h"
#include "plotter/da5/ChartRig.h"
#include "search/DataSearchRig.h"
#include "search/PackageDataSearch.h"

namespace map_feature_selection_test {

using namespace chart_rig;

class MapFeatureSelectionTest : public tChartTest {
protected:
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

}  // namespace map_feature_selection_test
