// The data window of a stored waypoint, the create chooser, and the
// rectangle overlap the data boxes place themselves with.

#include "WaypointPagesFixture.h"
#include "kernel/Rect.h"
#include "userdata/pages/WndGPSCreateWaypoint.h"
#include "userdata/pages/WndGPSEditWaypoint.h"
#include "userdata/pages/WndGPSWaypointData.h"
#include "windows/WndPopupBox.h"

namespace waypointpagestest {
namespace {

tRef<tWndGPSWaypointData> OpenData(WaypointPagesTest& test, tWindow* parent, int16_t slot) {
  auto window =
      tRef<tWndGPSWaypointData>::New(parent, true, slot, tResourceID(), false, tWaypointPickRequest{});
  if (window) {
    test.Keep(window);
    window->HandleCommand(kCommandOpen, 0, 0);
    window->OnOptionsChanged();
  }
  return window;
}

TEST_F(WaypointPagesTest, GotoOnAStoredWaypointSteersToItWhateverTheCursorSelected) {
  const int16_t slot = Store({"Lighthouse", 0.5});
  tRef<tWndGPSWaypointData> window = OpenData(*this, Parent.Get(), slot);
  ASSERT_TRUE(window);
  const std::string text = Text(window->Lines());
  EXPECT_EQ(text.substr(0, 11), "Lighthouse\n");
  EXPECT_NE(text.find("30.00"), std::string::npos) << text;  // half a degree east: 30 nm
  EXPECT_TRUE(window->ButtonShown(tWndGPSWaypointData::kEdit));
  tGPSKV& navigation = EventGenerator().Navigation;
  EXPECT_FALSE(navigation.RouteNavigator.IsNavigating());
  window->OnControlSelected(tWndGPSWaypointData::kGoto);
  EXPECT_TRUE(navigation.RouteNavigator.IsNavigating());
  EXPECT_TRUE(window->CloseRequested);
}

TEST_F(WaypointPagesTest, AnInstantWaypointsDataWindowOffersNoEditOrDelete) {
  const int16_t slot = Store({"MOB", 0.1, kInstantWaypointSymbol});
  tRef<tWndGPSWaypointData> window = OpenData(*this, Parent.Get(), slot);
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->ButtonShown(tWndGPSWaypointData::kEdit));
  EXPECT_FALSE(window->ButtonShown(tWndGPSWaypointData::kDelete));
  EXPECT_TRUE(window->ButtonShown(tWndGPSWaypointData::kGoto));
}

TEST_F(WaypointPagesTest, TheChooserLeavesTheCursorOutWhileItIsOffAndAsksForAFix) {
  tWndGPSCreateWaypoint::RememberedChoice = tWndGPSCreateWaypoint::kCursor;
  tPackageEventGenerator::PublishChartCursor(tChartCursor{false, At(0.2), 0});
  SetVessel(0.0, 0.0, false);
  auto chooser = Keep(tRef<tWndGPSCreateWaypoint>::New(Parent.Get(), tWaypointPickRequest{}, false));
  ASSERT_TRUE(chooser);
  chooser->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(chooser->Marked(), tWndGPSCreateWaypoint::kVessel);
  EXPECT_FALSE(chooser->ChoiceEnabled(tWndGPSCreateWaypoint::kCursor));
  EXPECT_FALSE(chooser->ChoiceEnabled(4));
  chooser->OnControlSelected(1);
  auto* box = dynamic_cast<tWndPopupBox*>(chooser->LastChild.Get());
  ASSERT_NE(box, nullptr) << "no editor without a fix";
  EXPECT_EQ(Text(box->Message), Text(tString(GetPhrase(1467, 0))));

  // With a fix the vessel's waypoint has no depth while the sonar has none.
  SetVessel(0.0, 0.25, true);
  chooser = Keep(tRef<tWndGPSCreateWaypoint>::New(Parent.Get(), tWaypointPickRequest{}, false));
  chooser->HandleCommand(kCommandOpen, 0, 0);
  chooser->OnControlSelected(1);
  auto* editor = dynamic_cast<tWndGPSEditWaypoint*>(chooser->LastChild.Get());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Record.Position, At(0.25));
  EXPECT_EQ(editor->Record.Depth, 99999.0f);
}

TEST(RectOverlapTest, RectanglesThatShareAnEdgeOrACornerOverlap) {
  const tRect box{10, 10, 20, 20};
  struct {
    tRect Other;
    bool Overlaps;
  } cases[] = {
      {{15, 15, 30, 30}, true},     // crossing
      {{20, 12, 30, 18}, true},     // the right edge shared
      {{0, 20, 9, 30}, false},      // one pixel left of it
      {{20, 20, 25, 25}, true},     // the bottom-right corner shared
      {{21, 21, 25, 25}, false},    // just past the corner
      {{12, 0, 18, 9}, false},      // above
      {{0, 0, 100, 100}, true},     // around it
      {{-30000, 5, 10, 10}, true},  // far left, the top-left corner shared
  };
  for (const auto& c : cases) {
    EXPECT_EQ(box.Overlaps(c.Other), c.Overlaps) << c.Other.x1 << "," << c.Other.y1;
    EXPECT_EQ(c.Other.Overlaps(box), c.Overlaps) << "not symmetric";
  }
}

}  // namespace
}  // namespace waypointpagestest
