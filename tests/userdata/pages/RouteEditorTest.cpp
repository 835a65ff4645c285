#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "RoutePagesFixture.h"
#include "da5/DA5DemoLibrary.h"
#include "gps/CourseLine.h"
#include "gps/MagneticModel.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "kernel/Maths.h"
#include "kernel/StringNumbers.h"
#include "plotter/MapSettings.h"
#include "plotter/da5/ChartRig.h"
#include "search/FeatureNames.h"
#include "windows/AngleFormat.h"
#include "windows/WindowFactory.h"

namespace {

using namespace routepagestest;

TEST_F(RoutePagesTest, TheRouteSettingsAreStoredAndAnAbsentRecordReadsLegDistances) {
  EXPECT_EQ(ReadRouteSettings(), kRouteListLegs);
  WriteRouteSettings(kRouteListPositions);
  EXPECT_EQ(ReadRouteSettings(), kRouteListPositions);
  int32_t id = 45;
  tPackedOptions record;
  ASSERT_EQ(tInterfaceDataStorage().ReadObject(id, 0, record), 0);  // in the store, not only in memory
}

TEST_F(RoutePagesTest, AOnePointRouteHasNoLegAndTheRunningTotalTakesTheDecimalsOfItsLeg) {
  const int16_t alone = MakeRoute("Alone", {StoreAt("Start", 0, 0, 0)});
  tRef<tWndGPSEditRoute> one = OpenEditor(alone);
  ASSERT_TRUE(one);
  ComputeLegTexts();
  EXPECT_EQ(Cell(*one->List(), 0, 0) + "|" + Cell(*one->List(), 1, 0) + "|" + Cell(*one->List(), 2, 0) + "|" +
                Cell(*one->List(), 3, 0),
            "-|Start|--.--|---");
  EXPECT_GT(Posted(kMsgGMRedrawWindow), 0);  // redrawn after its single row
  one->Deactivate();

  // Legs of 150 and 5 nm along the equator.
  WriteRouteSettings(kRouteListCumulative);
  const int16_t route = MakeRoute(
      "Sum", {StoreAt("P0", 0, 0, 0), StoreAt("P1", 0, 2.5, 0), StoreAt("P2", 0, 2.5 + 5.0 / 60, 0)});
  tRef<tWndGPSEditRoute> page = OpenEditor(route);
  ASSERT_TRUE(page);
  ComputeLegTexts();
  const tListView& list = *page->List();
  EXPECT_EQ(Cell(list, 0, 1), "1");
  EXPECT_NE(Cell(list, 2, 1).find("150"), std::string::npos);
  EXPECT_EQ(Cell(list, 2, 1).find('.'), std::string::npos);  // over 100: no decimals
  EXPECT_NE(Cell(list, 2, 2).find("155.00"), std::string::npos);
  EXPECT_NE(Cell(list, 3, 1).find("90"), std::string::npos);  // due east
}

// The editor's header names each column once and whole: the point number,
// the name, the leg distance with its unit and the bearing with its
// reference.
TEST_F(RoutePagesTest, TheEditorsHeaderNamesEachColumnWhole) {
  const int16_t route = MakeRoute(
      "Harbour run", {StoreAt("Quay", 0, 0, 0), StoreAt("Buoy", 0, 0.05, 0), StoreAt("Mouth", 0.02, 0.1, 0)});
  tRef<tWndGPSEditRoute> page = OpenEditor(route);
  ASSERT_TRUE(page);
  ComputeLegTexts();
  for (const int32_t mode : {kRouteListLegs, kRouteListCumulative, kRouteListPositions}) {
    WriteRouteSettings(mode);
    page->OnOptionsChanged();
    const tListView& list = *page->List();
    ASSERT_GE(list.Columns.size(), 3u) << mode;
    EXPECT_NE(Text(list.Columns[0].Title), Text(list.Columns[1].Title)) << mode;
    // Each title has its column's room (the last up to the list's inner
    // edge, where the header clips it).
    for (size_t c = 0; c < list.Columns.size(); ++c)
      EXPECT_GE(list.TitleRoom(int32_t(c)), tListView::TitleWidth(list.Columns[c].Title))
          << mode << " column " << c << ": " << Text(list.Columns[c].Title);
  }
  WriteRouteSettings(kRouteListLegs);
  page->OnOptionsChanged();
  ComputeLegTexts();
  Canvas.Clear();
  page->PaintFlags[0] = 1;
  page->Draw();
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "route_editor", fonttest::DemoFontFingerprint());
}

TEST_F(RoutePagesTest, AMagneticBearingUsesTheDeclinationAtTheLegsStart) {
  // Across the Atlantic at 60 N the declination changes by tens of degrees.
  const tLatLon start{60 * kRadiansPerDegree, -40 * kRadiansPerDegree};
  const tLatLon end{60 * kRadiansPerDegree, 0.0};
  const int16_t route = MakeRoute("Atlantic", {StoreAt("W", 60, -40, 0), StoreAt("E", 60, 0, 0)});
  tCourseLine line;
  line.Position = start;
  line.Destination = end;
  line.Set(end.latitude, end.longitude);
  line.Prepare();
  line.ComputeBearing();
  tLatLon fix{};
  int32_t seconds = 0;
  tPackageEventGenerator().GetFixAndDate(fix, seconds);
  tMagneticModel model;
  MagneticModelSetTime(model, seconds);
  MagneticModelSetPosition(model, start);
  const double atStart = model.Declination;
  MagneticModelSetPosition(model, end);
  ASSERT_GT(std::abs(model.Declination - atStart), 5 * kRadiansPerDegree);

  const struct {
    bool Automatic;
    float Manual;
    double Declination;
  } cases[] = {{true, 0.0f, atStart}, {false, 12.0f, 12 * kRadiansPerDegree}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Automatic);
    UseUnits(1, true, c.Automatic, c.Manual);
    tRef<tWndGPSEditRoute> page = OpenEditor(route);
    ASSERT_TRUE(page);
    ComputeLegTexts();
    EXPECT_EQ(Cell(*page->List(), 3, 1),
              Text(FormatDegrees(WrapAngle2Pi(line.BearingToDestination - c.Declination), AngleMode.load(),
                                 tString())));
    EXPECT_EQ(Text(page->List()->Columns[3].Title), PhraseText(124) + "(" + PhraseText(41) + ")");
    page->Deactivate();
  }
}

TEST_F(RoutePagesTest, AReversedRouteNumbersItsPointsFromTheEndAndKeepsTypedNamesAndWaypoints) {
  std::vector<int16_t> points = {StoreAt("", 0, 0, 1), StoreAt("(1)", 0, 1, 1), StoreAt("Typed", 0, 2, 1),
                                 StoreAt("(7)", 0, 3, 0), StoreAt("(12345)", 0, 4, 1)};
  // Reversing turns the stored legs round: position 0 now holds the last
  // point inserted, and the points keep the numbers of their first order.
  const int16_t route = MakeRoute("Back", points, true);
  EXPECT_TRUE(RenumberRoutePointNames(route, false));
  int16_t first = -1;
  tInterfaceDataStorage().GetRouteLeg(route, 0, first);
  ASSERT_EQ(first, points[4]);
  EXPECT_EQ(NameOf(points[0]), "(1)");
  EXPECT_EQ(NameOf(points[1]), "(2)");
  EXPECT_EQ(NameOf(points[2]), "Typed");
  EXPECT_EQ(NameOf(points[3]), "(7)");      // a waypoint is never renamed
  EXPECT_EQ(NameOf(points[4]), "(12345)");  // longer than 5: typed
  // Unreversed, the numbers follow the positions again.
  tInterfaceDataStorage().SetRouteFlag(route, 0);
  EXPECT_TRUE(RenumberRoutePointNames(route, false));
  EXPECT_EQ(NameOf(points[0]), "(1)");
}

TEST_F(RoutePagesTest, RemovingAPointDeletesARoutePointNoRouteUsesAndKeepsEverythingElse) {
  const int16_t mark = StoreAt("Mark", 0, 0, 0), point = StoreAt("(2)", 0, 1, 1),
                feature = StoreAt("Pier", 0, 2, 2);
  const int16_t twice = StoreAt("(4)", 0, 3, 1), shared = StoreAt("(5)", 0, 4, 1);
  const int16_t route = MakeRoute("Mixed", {mark, point, feature, twice, shared, twice});
  MakeRoute("Other", {shared, mark});
  const struct {
    int16_t Waypoint;
    bool Kept;
  } cases[] = {{point, false}, {mark, true}, {feature, true}, {twice, true}, {shared, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(NameOf(c.Waypoint));
    int32_t leg = -1;
    for (int32_t i = 0; i < LegCount(route) && leg < 0; ++i) {
      int16_t slot = -1;
      tInterfaceDataStorage().GetRouteLeg(route, i, slot);
      if (slot == c.Waypoint) leg = i;
    }
    ASSERT_GE(leg, 0);
    const int32_t before = LegCount(route);
    ASSERT_TRUE(DeleteRoutePoint(route, leg));
    EXPECT_EQ(LegCount(route), before - 1);
    EXPECT_EQ(Exists(c.Waypoint), c.Kept);
  }
}

TEST_F(RoutePagesTest, CancelOnANewRouteDeletesItAndItsPointsAndExitStoresTheProposedName) {
  tRef<tWndGPSEditRoute> page = OpenEditor(-1);
  ASSERT_TRUE(page);
  ASSERT_GE(page->RouteSlot, 0);
  const int16_t point = StoreAt("", 0, 1, 1);
  page->InsertWaypoint(point);
  EXPECT_EQ(LegCount(page->RouteSlot), 1);
  EXPECT_EQ(NameOf(point), "(1)");
  page->OnControlSelected(tWndGPSEditRoute::kCancel);
  EXPECT_EQ(RouteCount(), 0);
  EXPECT_FALSE(Exists(point));

  tRef<tWndGPSEditRoute> stored = OpenEditor(-1);
  ASSERT_TRUE(stored);
  const std::string proposed = Text(stored->NameEdit()->GetText());
  ASSERT_FALSE(proposed.empty());
  Press(*stored, kCommandExitPress);
  ASSERT_EQ(RouteCount(), 1);
  Restart();  // the route is in the store
  tString name;
  tInterfaceDataStorage().GetRouteName(stored->RouteSlot, name);
  EXPECT_EQ(Text(name), proposed);
  uint8_t visible = 0;
  tInterfaceDataStorage().GetRouteVisible(stored->RouteSlot, visible);
  EXPECT_EQ(visible, 1);
}

// A new route is built through the editor's own keys: its empty list shows
// that it has the focus, ENTER there and the menu lead to adding the first
// point from the waypoint list or on the chart, and EXIT leaves the page.
TEST_F(RoutePagesTest, AnEmptyRouteIsBuiltFromItsEditorAndExitLeavesIt) {
  const int16_t mark = StoreAt("Mark", 0, 1, 0);
  tRef<tWndGPSEditRoute> page = OpenEditor(-1);
  ASSERT_TRUE(page);
  const int32_t route = page->RouteSlot;
  ASSERT_GE(route, 0);
  const auto menu = [&] {
    tMenuServer::CloseAllMenus();
    Press(*page, kCommandMenuPress);
    return std::vector<int32_t>(page->MenuCommands(), page->MenuCommands() + page->MenuCount());
  };
  const auto offers = [](const std::vector<int32_t>& lines, int32_t command) {
    return std::find(lines.begin(), lines.end(), command) != lines.end();
  };
  // The list's left border, as drawn.
  const auto border = [&] {
    Canvas.Clear();
    page->PaintFlags[0] = 1;
    page->Draw();
    std::string column;
    for (int32_t y = page->List()->Y1; y <= page->List()->Y2; ++y)
      column += std::to_string(Canvas.At(5, y)) + ",";
    return column;
  };
  const std::string unfocused = border();
  EXPECT_TRUE(offers(menu(), tWndGPSEditRoute::kAppend)) << "with the focus on the name";

  Press(*page, kCommandDownPress);
  ASSERT_EQ(page->Focus, tWndGPSEditRoute::kPoints);
  EXPECT_NE(border(), unfocused) << "the empty list shows no focus";
  std::vector<int32_t> lines = menu();
  EXPECT_TRUE(offers(lines, tWndGPSEditRoute::kAppend));
  EXPECT_TRUE(offers(lines, tWndGPSEditRoute::kOptions));
  EXPECT_FALSE(offers(lines, tWndGPSEditRoute::kInsert)) << "no point to insert before";
  EXPECT_FALSE(offers(lines, tWndGPSEditRoute::kRemovePoint));

  // ENTER on the empty list opens the append menu (from the waypoint list,
  // on the chart) and starts no selection.
  tMenuServer::CloseAllMenus();
  Press(*page, kCommandEnterPress);
  EXPECT_EQ(tMenuServer::GetTopMenu(), 25);
  EXPECT_FALSE(page->List()->Editing);
  // Its chart line: the chart's mode that adds the cursor's point at the end.
  tWindow::NotifyEvent(page.Get(), 67);
  tMapSettings settings;
  GetMapSettings(0, settings);
  EXPECT_EQ(settings.mode, kChartModeBuildRouteFromList);
  EXPECT_EQ(settings.routeSlot, route);
  EXPECT_EQ(settings.routePointIndex, 0);
  // Its list line: the picker, whose pick becomes the route's first point.
  tWindow::NotifyEvent(page.Get(), 66);
  auto* picker = dynamic_cast<tWndGPSWaypoints*>(page->LastChild.Get());
  ASSERT_TRUE(picker);
  ASSERT_TRUE(picker->Request.Callback);
  {
    // The picker calls back from its own ENTER, inside the window locks,
    // the factory's list lock first.
    tLockScope list(tWindowFactory::Global().WindowListLock);
    picker->Request.Callback(picker->Request.Requester, mark);
  }
  page->OnOptionsChanged();
  ASSERT_EQ(LegCount(route), 1);
  EXPECT_EQ(Cell(*page->List(), 1, 0), "Mark");

  // Selecting the only point and removing it leaves no hidden selection:
  // EXIT then leaves the page, storing the route under its proposed name.
  tMenuServer::CloseAllMenus();
  Press(*page, kCommandEnterPress);
  ASSERT_TRUE(page->List()->Editing);
  lines = menu();
  EXPECT_TRUE(offers(lines, tWndGPSEditRoute::kInsert));
  EXPECT_TRUE(offers(lines, tWndGPSEditRoute::kAppend));
  page->RunCommand(tWndGPSEditRoute::kRemoveWaypoint);
  page->OnDialogResult(1);
  page->OnOptionsChanged();
  ASSERT_EQ(LegCount(route), 0);
  EXPECT_FALSE(page->List()->Editing);
  tMenuServer::CloseAllMenus();
  Press(*page, kCommandExitPress);
  EXPECT_TRUE(page->CloseRequested);
  EXPECT_EQ(RouteCount(), 1);
  EXPECT_TRUE(Exists(mark));
}

TEST_F(RoutePagesTest, AFullRouteRefusesAnInsertionWithANoticeAndAnnouncesNothing) {
  std::vector<int16_t> points;
  for (int32_t i = 0; i < 100; ++i) points.push_back(StoreAt("", 0, i * 0.01, 1));
  const int16_t route = MakeRoute("Full", points);
  tRef<tWndGPSEditRoute> page = OpenEditor(route);
  ASSERT_TRUE(page);
  EXPECT_EQ(Cell(*page->List(), 0, 99), "99");
  const int16_t extra = StoreAt("Extra", 0, 2, 0);
  const int32_t broadcasts = Posted(kMsgGMOptionsChanged);
  page->InsertAtEnd = true;
  page->InsertWaypoint(extra);
  EXPECT_EQ(LegCount(route), 100);
  EXPECT_EQ(PopupMessage(page->LastChild).substr(0, 12), PhraseText(1465).substr(0, 12));
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), broadcasts);
  // The notice's OK answers 1, as Forward on the navigate question does: it
  // starts nothing and the editor stays.
  Started();
  ASSERT_TRUE(AnswerPopup(page->LastChild.Get(), 1));
  EXPECT_TRUE(Started().empty());
  EXPECT_FALSE(page->CloseRequested);

  // One fewer point: the insertion goes in before the selected point.
  ASSERT_TRUE(DeleteRoutePoint(route, 99));
  page->OnOptionsChanged();
  page->InsertAtEnd = false;
  page->List()->SelectedRow = 3;
  page->InsertWaypoint(extra);
  int16_t slot = -1;
  tInterfaceDataStorage().GetRouteLeg(route, 3, slot);
  EXPECT_EQ(slot, extra);
  EXPECT_GT(Posted(kMsgGMOptionsChanged), broadcasts);
}

// The WindowCalculation task on its own thread while the page refills:
// a row computed across a refill must be dropped, not added to the new list.
TEST_F(RoutePagesTest, ARefillWhileTheTaskComputesARowDropsThatRow) {
  std::vector<int16_t> points;
  for (int32_t i = 0; i < 40; ++i) points.push_back(StoreAt("", 0, i, 1));
  const int16_t route = MakeRoute("Long", points);
  tRef<tWndGPSEditRoute> page = OpenEditor(route);
  ASSERT_TRUE(page);
  std::atomic<bool> stop{false};
  std::thread task([&] {
    while (!stop.load()) WindowCalculation.RunOnePass();
  });
  for (int32_t i = 0; i < 20; ++i) page->HandleCommand(kCommandOptionsChanged, 0, 0);
  for (int32_t wait = 0; wait < 20000 && JobPresent(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop = true;
  WindowCalculation.Signal();
  task.join();
  tLockScope lock(WindowLock);
  const tListView& list = *page->List();
  ASSERT_EQ(list.Columns[2].TextCells.size(), 40u);
  EXPECT_EQ(Cell(list, 2, 0), "--.--");
  for (int32_t row = 1; row < 40; ++row) EXPECT_NE(Cell(list, 2, row).find("60.0"), std::string::npos) << row;
}

}  // namespace

namespace route_editor_chart_features {

using namespace routepagestest;

// The demo chart loaded as the chart database's library, as the chart
// renderer's rig loads it, and drawn once for view slot 0 (whose regions
// the name lookup walks).
struct tDemoChart : chart_rig::tChartTest {
  void TestBody() override {}
  void Load() {
    SetUp();
    Install({WriteDemoLibrary()});
    tTestCanvas canvas(800, 480);
    DrawChart(chart_rig::ViewAt(DemoMarina().Easting, DemoMarina().Northing, 3), canvas);
  }
  void Unload() { TearDown(); }
};

// A point made from a chart feature is listed under the feature's own name
// as the chart holds it, found again by the lookup the program installs.
TEST_F(RoutePagesTest, APointMadeFromAChartFeatureIsListedUnderTheFeaturesName) {
  tDemoChart chart;
  chart.Load();
  SetFeatureByNameSearch(&FindMapFeatureByName);
  EmptyFeatureLookupCache();
  const tLatLon marina = MercatorToLatLon({DemoMarina().Northing, DemoMarina().Easting});
  const double degrees = kDegreesPerRadian;
  const int16_t feature = StoreAt("TEMBRA MARINA", marina.latitude * degrees, marina.longitude * degrees, 2);
  const int16_t typed = StoreAt("TEMBRA MARINA", marina.latitude * degrees, marina.longitude * degrees, 0);
  tRef<tWndGPSEditRoute> page = OpenEditor(MakeRoute("Marina", {feature, typed}));
  ASSERT_TRUE(page);
  EXPECT_EQ(Cell(*page->List(), 1, 0), "Tembra Marina");
  EXPECT_EQ(Cell(*page->List(), 1, 1), "TEMBRA MARINA") << "a plain waypoint keeps its own name";
  page->Deactivate();
  SetFeatureByNameSearch(nullptr);
  EmptyFeatureLookupCache();
  chart.Unload();
}

}  // namespace route_editor_chart_features
