// The chart feature under the cursor, asked of the real "DataSearch" task
// over the demo chart: the renderer's hit test answers through the reply.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "da5/DA5DemoLibrary.h"
#include "database/LibraryReadView.h"
#include "database/MapFeatures.h"
#include "graphics/GlyphSets.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/MessagingFixture.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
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

// A text as drawn: the font switches of other scripts resolved.
std::string Shown(const tString& text) {
  tString storage;
  return WithFontSwitchesResolved(text, storage).ToUtf8().Get();
}

// An exit's name is worded in the unit's language wherever it shows: its
// label on the chart, the feature under the cursor and the exit's own map
// object, which the go-to line and the points made at it take.
TEST_F(MapFeatureSelectionTest, AnExitIsNamedInTheUnitsLanguage) {
  tDA5DemoContents demo;
  MakeDemoLibrary(&demo);
  ASSERT_EQ(demo.ExitPositions.size(), 2u);
  constexpr int32_t kGerman = 4, kGreek = 21;
  const struct {
    int32_t Language;
    const char* Names[2];
  } cases[] = {{kGerman, {"Ausfahrt 12A", "Meile 14"}},
               {kGreek, {"\u0388\u03BE\u03BF\u03B4\u03BF\u03C2 12A", "\u039C\u03AF\u03BB\u03B9 14"}}};
  std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s",
                (FwSourceDir() + "/data/demo/translations/").c_str());
  for (const auto& c : cases) {
    tInterfaceGroupManager().SetLanguage(c.Language);
    SetLanguage(c.Language);
    for (int32_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(c.Names[i]);
      const auto [e, n] = demo.ExitPositions[size_t(i)];
      const tViewport view = ViewAt(e, n, 12);
      tTestCanvas canvas(800, 480);
      DrawChart(view, canvas);
      std::vector<std::string> labels;
      for (int16_t kind : ChartKinds()) {
        tLockScope lock(GetDatabase().ViewSlotLocks[0]);
        tRef<tMapDrawJob> job = JobFor(kind, view, canvas);
        job->Language = c.Language;
        job->CollectsLabels = 1;
        job->DrawPasses();
      }
      {
        tLockScope lock(GetDatabase().ViewSlotLocks[0]);
        const tMapLabelArray& drawn = GetDatabase().Labels[0];
        for (int32_t l = 0; l < drawn.Count; ++l) labels.push_back(Shown(drawn.At(l)->Text));
      }
      EXPECT_NE(std::find(labels.begin(), labels.end(), c.Names[i]), labels.end());

      const tMsgDRMapFeatureSelected& hit = Ask({n + 40, e - 40}, view);
      ASSERT_EQ(hit.found, 1);
      EXPECT_EQ(Shown(hit.texts[0]), c.Names[i]);
      tExitLocation exit;
      tTextPairKey highway;
      ASSERT_TRUE(FindExitFromMapFeature(hit.feature, exit, highway));
      tExitInformation information;
      ASSERT_TRUE(GetExitInformation(tLibraryReadView(), exit, information));
      const tRef<tDBMapFeature> object = MapFeatureOf(information.Object);
      ASSERT_TRUE(object);
      EXPECT_EQ(Shown(object->Name), c.Names[i]);
    }
  }
  tInterfaceGroupManager().SetLanguage(kLanguageNotChosen);
  SetLanguage(0);
}

}  // namespace map_feature_selection_test
