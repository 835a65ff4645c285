// The data window of a stored waypoint and of a chart feature, the create
// chooser, and the rectangle overlap the data boxes place themselves with.

#include <sstream>

#include "WaypointPagesFixture.h"
#include "da5/DA5DemoLibrary.h"
#include "database/MapFeatures.h"
#include "format/Units.h"
#include "kernel/Rect.h"
#include "kernel/UnitOptions.h"
#include "plotter/da5/ChartRig.h"
#include "search/FeatureNames.h"
#include "storage/datastorage/DataStorage.h"
#include "userdata/UserDataWindows.h"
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

std::vector<std::string> LinesOf(const tWndGPSWaypointData& window) {
  std::vector<std::string> lines;
  std::istringstream text(Text(window.Lines()));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// A point of the chart with the texts the data search gives a place: its
// long name, phone and address line, the postal text and the four place
// texts of its address entry, its height and the category it is listed in.
tRef<tDBPointFeature> PlaceCard(tRef<tDBPointFeature> point, const tMercatorPoint& position) {
  point->Name = tString("Harbour Inn");
  point->Position = position;
  point->Value = 12.0f;
  point->MoreTexts[0] = tString("Harbour Inn and Grill");
  point->MoreTexts[1] = tString("555-010-2000");
  point->MoreTexts[2] = tString("12 Quay Street");
  const char* const address[5] = {"98101", "Tembra", "King", "WA", "USA"};
  for (int i = 0; i < 5; ++i) point->Texts[i] = tString(address[i]);
  point->SourceText1 = tString("Lodging");
  point->SourceText2 = tString("Hotels");
  return point;
}

// The chart page hands the feature under its cursor to the data window.
tRef<tWndGPSWaypointData> OpenFeature(WaypointPagesTest& test, const tRef<tDBMapFeature>& feature) {
  tResourceID id;
  EXPECT_EQ(AttachMapFeature(id, feature), 0);
  RegisterWaypointPages();
  tWaypointWindows::OpenFeatureData(test.Parent.Get(), feature->Name, id);
  SetWaypointWindowHooks(tWaypointWindowHooks{});
  tRef<tWndGPSWaypointData> window = NewestAdded<tWndGPSWaypointData>(test.Inbox);
  if (window) {
    test.Keep(window)->HandleCommand(kCommandOpen, 0, 0);
    window->OnOptionsChanged();
  }
  return window;
}

// A chart point's height is named in the window's language, as the
// waypoint's own height is: German read "Elevation" before its number.
TEST_F(WaypointPagesTest, AChartPointsHeightIsNamedInTheWindowsLanguage) {
  tUnitOptions units;
  LoadUnitOptions(units);
  const bool metres = units.S[kHeightSelector] == 1;
  for (int32_t language : {0, 4}) {
    SCOPED_TRACE(language);
    SetLanguage(language);
    Parent->Language = language;
    tRef<tWndGPSWaypointData> window =
        OpenFeature(*this, tRef<tDBMapFeature>(PlaceCard(tRef<tDBPointFeature>::New(), At(0.5))));
    ASSERT_TRUE(window);
    const std::vector<std::string> lines = LinesOf(*window);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], Text(tString(GetPhrase(613, language))) + (metres ? " 3 " : " 12 ") +
                            Text(tString(GetPhrase(metres ? 148 : 1324, language))));
    EXPECT_EQ(lines[2].find("Elevation"), language == 0 ? 0u : std::string::npos);
  }
  SetLanguage(0);
}

TEST_F(WaypointPagesTest, AChartPointsDataWindowShowsItsPlaceCard) {
  tUnitOptions units;
  LoadUnitOptions(units);
  const std::string metres = Text(tString(GetPhrase(units.S[kHeightSelector] == 1 ? 148 : 1324, 0)));
  const std::string elevation = units.S[kHeightSelector] == 1 ? "Elevation 3 " : "Elevation 12 ";
  const std::string title = "Harbour Inn " + Text(tString(GetPhrase(1223, 0)));
  const std::vector<std::string> closing = {"", "Lodging", "Hotels"};

  // The long name under the name in brackets; the address without its
  // street line, its two-letter state hiding the country, the postal text
  // after it; then the phone.
  tRef<tWndGPSWaypointData> window =
      OpenFeature(*this, tRef<tDBMapFeature>(PlaceCard(tRef<tDBPointFeature>::New(), At(0.5))));
  ASSERT_TRUE(window);
  EXPECT_EQ(Text(window->Title), title);
  std::vector<std::string> lines = LinesOf(*window);
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
            (std::vector<std::string>{"Harbour Inn", "(Harbour Inn and Grill)", elevation + metres,
                                      "Tembra, WA 98101", "555-010-2000", ""}));
  EXPECT_NE(lines[7].find("30.000"), std::string::npos) << "the position: half a degree east";
  EXPECT_EQ(lines[8], Text(tString(GetPhrase(651, 0))) + ":");
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), closing);
  EXPECT_EQ(Text(window->Lines()).find("Quay"), std::string::npos) << "a point shows no street line";
  EXPECT_FALSE(window->ButtonShown(tWndGPSWaypointData::kEdit));

  // A long name that took the further names stands as a paragraph at the
  // end of the feature's block.
  tRef<tDBPointFeature> flagged = PlaceCard(tRef<tDBPointFeature>::New(), At(0.5));
  flagged->Flags = 1;
  flagged->Value = 0.0f;
  window = OpenFeature(*this, tRef<tDBMapFeature>(flagged));
  ASSERT_TRUE(window);
  lines = LinesOf(*window);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
            (std::vector<std::string>{"Harbour Inn", "Tembra, WA 98101", "555-010-2000", "",
                                      "Harbour Inn and Grill", ""}));

  // A highway exit shows its name and position, then after the range its
  // whole address: without a street line the county stands for the city.
  tRef<tDBExitMapFeature> exit = tRef<tDBExitMapFeature>::New();
  PlaceCard(tRef<tDBPointFeature>(exit), At(0.25));
  exit->Name = tString("Exit 12");
  exit->MoreTexts[2] = tString();
  window = OpenFeature(*this, tRef<tDBMapFeature>(exit));
  ASSERT_TRUE(window);
  lines = LinesOf(*window);
  ASSERT_EQ(lines.size(), 13u) << Text(window->Lines());
  EXPECT_EQ(lines[0], "Exit 12");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.end()),
            (std::vector<std::string>{"", "King County, WA 98101", "", "Lodging", "Hotels"}));
}

// The editor opened from the window tells a full store in a notice over the
// window, whose OK answers 1 as Delete on the window's question does: the
// notice deletes nothing. Only Delete on the question does.
TEST_F(WaypointPagesTest, OnlyDeleteOnTheWindowsQuestionDeletesTheWaypoint) {
  const int16_t slot = Store({"Mark", 0.5});
  tRef<tWndGPSWaypointData> window = OpenData(*this, Parent.Get(), slot);
  ASSERT_TRUE(window);
  window->OnControlSelected(tWndGPSWaypointData::kEdit);
  tRef<tWndGPSEditWaypoint> editor(dynamic_cast<tWndGPSEditWaypoint*>(window->LastChild.Get()));
  ASSERT_TRUE(editor);
  Keep(editor)->HandleCommand(kCommandOpen, 0, 0);
  editor->NameEdit()->SetText(tString("Mark with a longer name"));
  editor->OnControlChanged(tWndGPSEditWaypoint::kName);
  const int32_t used = DataStorage.MemoryUsed;
  DataStorage.MemoryUsed = kUserDataMemoryLimit;
  editor->OnControlSelected(tWndGPSEditWaypoint::kConfirm);
  DataStorage.MemoryUsed = used;
  auto* notice = dynamic_cast<tWndPopupBox*>(editor->LastChild.Get());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->Parent, window.Get()) << "the notice stands over the data window";
  EXPECT_EQ(Text(notice->Message), Text(tString(GetPhrase(555, 0))));
  ASSERT_TRUE(AnswerPopup(notice, 1));
  tWaypointRecord record;
  EXPECT_EQ(tInterfaceDataStorage().GetWaypoint(slot, record), 0) << "OK deleted the waypoint";
  EXPECT_FALSE(window->CloseRequested);

  for (const int32_t kept : {2, 0}) {  // Cancel, EXIT
    window->OnControlSelected(tWndGPSWaypointData::kDelete);
    ASSERT_TRUE(AnswerPopup(window->LastChild.Get(), kept));
    EXPECT_EQ(tInterfaceDataStorage().GetWaypoint(slot, record), 0) << kept;
  }
  window->OnControlSelected(tWndGPSWaypointData::kDelete);
  ASSERT_TRUE(AnswerPopup(window->LastChild.Get(), 1));
  EXPECT_NE(tInterfaceDataStorage().GetWaypoint(slot, record), 0);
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

namespace data_window_chart_cursor {

using namespace waypointpagestest;

// The demo chart as the chart database's library, drawn once for view
// slot 0, whose regions the name lookup walks.
struct tCursorChart : chart_rig::tChartTest {
  void TestBody() override {}
  void Load() {
    SetUp();
    Install({WriteDemoLibrary()});
    tTestCanvas canvas(800, 480);
    DrawChart(View(), canvas);
  }
  void Unload() { TearDown(); }
  static tViewport View() { return chart_rig::ViewAt(DemoMarina().Easting, DemoMarina().Northing, 3); }
};

// The chart cursor selects the marina as the hit test finds it, a point
// with only its name, and hands it to the data window: the window describes
// the whole feature the chart holds under that name, its place card and its
// category included.
TEST_F(WaypointPagesTest, TheChartCursorsPointOpensItsWholePlaceCard) {
  tCursorChart chart;
  chart.Load();
  SetFeatureByNameSearch(&FindMapFeatureByName);
  EmptyFeatureLookupCache();
  tRef<tMapDrawJob> cursor = tRef<tMapDrawJob>::New();
  cursor->Viewport = tCursorChart::View();
  const tMapDrawJob::tHitResult hit =
      cursor->HitTest({DemoMarina().Northing, DemoMarina().Easting}, {0, 0}, 10, 10);
  ASSERT_TRUE(hit.Found);
  ASSERT_EQ(Text(hit.Name), "Tembra Marina");

  RegisterWaypointPages();
  tWaypointWindows::OpenFeatureData(Parent.Get(), hit.Name, hit.Id);
  tRef<tWndGPSWaypointData> window = NewestAdded<tWndGPSWaypointData>(Inbox);
  ASSERT_TRUE(window);
  Keep(window)->HandleCommand(kCommandOpen, 0, 0);
  window->OnOptionsChanged();
  const std::vector<std::string> lines = LinesOf(*window);
  ASSERT_GE(lines.size(), 8u) << Text(window->Lines());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
            (std::vector<std::string>{"Tembra Marina", "(Tembra Marina and Boatyard)",
                                      "Keel County, WA 98230", "360-555-0142", ""}));
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"", "Marina", "Marina points"}));

  SetWaypointWindowHooks(tWaypointWindowHooks{});
  SetFeatureByNameSearch(nullptr);
  EmptyFeatureLookupCache();
  chart.Unload();
}

}  // namespace data_window_chart_cursor
