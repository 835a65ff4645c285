// The chart menus' lines over a fresh store: each command changes its
// record's field, tells the pages and closes the menus where it should; the
// chart source list follows the card; go to reaches the cursor target, or
// says that there is no fix.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ChartPageFixture.h"
#include "MenuLinesFixture.h"
#include "database/OrvaneCardKind.h"
#include "database/PackageDatabase.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "events/SonarLogSettings.h"
#include "format/Units.h"
#include "gps/Positions.h"
#include "groups/GroupManagerMessages.h"
#include "groups/MenuLineFactory.h"
#include "groups/MenuServer.h"
#include "groups/WndMenu.h"
#include "groups/WndMenuItem.h"
#include "kernel/UnitOptions.h"
#include "plotter/MapSettings.h"
#include "plotter/PackagePlotter.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "userdata/RouteSettings.h"
#include "windows/DropDown.h"
#include "windows/Label.h"
#include "windows/PackageWindowFactory.h"

namespace {

// The chart page the tests' menus belong to: not instance 0, so that the
// lines that always set instance 0 show apart.
constexpr int32_t kPageInstance = 1;

class ChartMenusTest : public MenuLinesTest {
protected:
  void SetUp() override {
    MenuLinesTest::SetUp();
    ResetProductForTest("Velto-7m");
    InstallMenuLines();
    tPackageEventGenerator::PublishChartCursor({true, tMercatorPoint{1000000, 2000000}, kPageInstance});
    Inbox.Clear();
  }

  static std::string Phrase(int32_t id) { return Text(tString(GetPhrase(id, 0))); }

  // The page's menu with a sub-menu above it, as the user reaches the
  // chart options.
  static void OpenPageMenus() {
    tMenuServer::ResetForTest();
    tMenuServer::OpenMenu(kContextMenuNumber);
    tMenuServer::OpenMenu(13);
  }

  static tMapSettings Page(int32_t instance) {
    tMapSettings settings;
    GetMapSettings(instance, settings);
    return settings;
  }
  static tChartWindowOptions Window(int32_t instance) {
    tChartWindowOptions options;
    GetChartWindowOptions(instance, options);
    return options;
  }
  static int32_t Layer(int32_t index) {
    uint8_t flags[kOptions31Size] = {};
    tPackagePlotter().ReadOptions31(kPageInstance, flags);
    return flags[index];
  }
  static tPlotterOptions32 ChartOptions() {
    tPlotterOptions32 options;
    tPackagePlotter().ReadOptions32(kPageInstance, options);
    return options;
  }
  static tUnitOptions Units() {
    tUnitOptions options;
    LoadUnitOptions(options);
    return options;
  }

  // What lies under the page's cursor, as the selection searches left it.
  static void Target(bool waypoint, int16_t slot, int32_t kind, uint8_t found, const char* text,
                     const tResourceID& feature) {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tDataSearchReplyCache& cache = generator.ReplyCache;
    cache.Waypoint[kPageInstance].Found = waypoint ? 1 : 0;
    cache.Waypoint[kPageInstance].Slot = slot;
    cache.MapFeature[kPageInstance].Found = found;
    cache.MapFeature[kPageInstance].FeatureKind = kind;
    cache.MapFeature[kPageInstance].Texts[0] = tString(text);
    cache.MapFeature[kPageInstance].Feature = feature;
  }
  static const tRouteNavigator& Navigator() { return EventGenerator().Navigation.RouteNavigator; }
};

// Every command of the chart menus, in the order a user might give them,
// each on the field it owns.
TEST_F(ChartMenusTest, EachCommandChangesItsFieldTellsThePagesAndClosesWhereItShould) {
  // A measuring anchor and a course line without ticks on the page, to see
  // them reset.
  tMapSettings page = Page(kPageInstance);
  page.measureAnchorSet = true;
  PutMapSettings(kPageInstance, page);
  tChartWindowOptions window = Window(kPageInstance);
  window.cogExtension = 5.0f;
  window.flag12 = 0;
  PutChartWindowOptions(kPageInstance, window);

  struct tCase {
    const char* what;
    int32_t item;
    int16_t entry;  // -1: not a list
    std::function<double()> field;
    double after;
    bool closes;
  };
  const tCase cases[] = {
      {"data boxes", 37, -1, [] { return double(ReadDataOverlaysShown()); }, double(!ReadDataOverlaysShown()),
       false},
      {"grid", 2005, -1, [] { return double(Layer(kShowGrid)); }, 1, false},
      {"waypoints", 2035, -1, [] { return double(Layer(kShowWaypoints)); }, 0, false},
      {"routes", 2036, -1, [] { return double(Layer(kShowRoutes)); }, 0, false},
      {"trails", 2037, -1, [] { return double(Layer(kShowTrails)); }, 0, false},
      // mode × 10 + the anchor flag, of the current page
      {"measure", 2006, -1,
       [] { return Page(kPageInstance).mode * 10.0 + Page(kPageInstance).measureAnchorSet; }, 10, true},
      {"stop measuring", 2065, -1, [] { return double(Page(kPageInstance).mode); }, 0, true},
      // cursor × 10 + recallable, always of page 0
      {"cursor on", 2062, -1, [] { return Page(0).cursorActive * 10.0 + Page(0).cursorRecallable; }, 10,
       true},
      {"cursor off", 2010, -1, [] { return Page(0).cursorActive * 10.0 + Page(0).cursorRecallable; }, 1,
       true},
      // orientation × 10 + the saved orientation: heading up is 3
      {"chart view", 2012, 2,
       [] { return Window(kPageInstance).orientation * 10.0 + Window(kPageInstance).savedOrientation; }, 33,
       false},
      // length × 10 + the tick flag: the first entry is no line, ticks on
      {"course line", 2034, 0,
       [] { return Window(kPageInstance).cogExtension * 10.0 + Window(kPageInstance).flag12; }, 1, false},
      {"full detail", 2033, 1, [] { return double(ChartOptions().chartOption8); }, 0, true},
      {"route behaviour", 2042, 2, [] { return double(ReadRouteSettings()); }, 2, false},
      // the variation's entry dialog opens at once, over the closed menus
      {"variation by hand", 2031, 0, [] { return double(Units().VariationAutomatic); }, 0, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    OpenPageMenus();
    tWndMenuItem& line = Line(c.item);
    Inbox.Clear();
    EXPECT_NE(c.field(), c.after) << "already so before the command";
    if (c.entry < 0)
      Enter(line);
    else
      Choose(line, c.entry);
    EXPECT_EQ(c.field(), c.after);
    EXPECT_EQ(Posted(kMsgGMOptionsChanged), 1);
    EXPECT_EQ(tMenuServer::GetDepth(), c.closes ? 0 : 2);
  }
  // The cursor switches left the current page's cursor alone.
  EXPECT_FALSE(Page(kPageInstance).cursorActive);
}

// While its drop-down is open a list line's key is the list's: nothing is
// stored until the choice is taken.
TEST_F(ChartMenusTest, AListStoresNothingWhileItsDropDownIsOpen) {
  for (int32_t item : {2012, 2033, 2034, 2042}) {
    SCOPED_TRACE(item);
    tWndMenuItem& line = Line(item);
    Inbox.Clear();
    Enter(line);  // opens the list
    ASSERT_TRUE(line.List && line.List->Editing);
    line.List->SelectItem(1);
    (line.*line.Action)(kKeyEnter);
    EXPECT_EQ(Posted(kMsgGMOptionsChanged), 0);
  }
}

// The chart detail list shows what its own action stored: entry 0, the
// basic detail, is stored as 1.
TEST_F(ChartMenusTest, TheChartDetailListReadsBackTheStoredChoice) {
  for (int16_t entry : {1, 0, 1}) {
    Choose(Line(2033), entry);
    EXPECT_EQ(Line(2033).List->GetSelectedIndex(), entry);
  }
}

// Choosing the heading reference opens its menu again, whose variation line
// shows only with magnetic bearings.
TEST_F(ChartMenusTest, TheHeadingChoiceReopensItsMenuWithTheVariationLine) {
  // The heading line shows in the advanced menus; bearings start true.
  tWindowFactorySettings settings;
  tPackageWindowFactory::LoadSettings(settings);
  settings.Flag0 = 1;
  tPackageWindowFactory::SaveSettings(settings);
  tUnitOptions units = Units();
  units.S[kHeadingReferenceSelector] = 0;
  SaveUnitOptions(units);

  tMenuServer::ResetForTest();
  tMenuServer::OpenMenu(kMainMenuNumber);
  tWndMenu& before = OpenMenuWindow(14);
  const std::vector<int32_t> items = Items(before);
  EXPECT_EQ(std::count(items.begin(), items.end(), 2031), 0);
  tWndMenuItem* heading = nullptr;
  for (int32_t i = 0; i < before.LineCount; ++i)
    if (before.Lines[i].Pair.Second == 2030)
      heading = dynamic_cast<tWndMenuItem*>(before.Lines[i].Key.Window.Object());
  ASSERT_NE(heading, nullptr);
  Inbox.Clear();
  Choose(*heading, 1);
  EXPECT_EQ(Units().S[kHeadingReferenceSelector], 1);
  EXPECT_TRUE(Units().SecondFlag);
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), 1);
  // The top menu closed and opened again: the main menu stays below it.
  EXPECT_EQ(tMenuServer::GetDepth(), 2);
  EXPECT_EQ(tMenuServer::OpenMenuAt(0), kMainMenuNumber);
  EXPECT_EQ(tMenuServer::GetTopMenu(), 14);
  // The menu window the group manager builds for the reopened menu.
  tMenuServer::CloseMenu();
  tWndMenu& after = OpenMenuWindow(14);
  const std::vector<int32_t> again = Items(after);
  EXPECT_EQ(std::count(again.begin(), again.end(), 2031), 1);
}

// The chart source list over a card the test makes: the sets the card's
// names give, the stored source repaired to one of them and written back.
class ChartSourcesTest : public ChartMenusTest {
protected:
  void SetUp() override {
    ChartMenusTest::SetUp();
    card_ = folder_.Root + "/card/";
    tFlashTestFolder::SetDeviceSlots(folder_.Folder("demo"), folder_.Folder("maps"), folder_.Folder("orvane"),
                                     card_);
    MapCardDrive();
    GetFlashStore().Start();
  }
  void TearDown() override {
    SetOrvaneCardKindForTest(false);
    ChartMenusTest::TearDown();
  }
  // The card taken out and put back with these files.
  void CardWith(const std::vector<std::string>& names) {
    std::filesystem::remove_all(card_);
    GetFlashStore().PingDevices();
    folder_.Folder("card");
    for (const std::string& name : names) tFlashTestFolder::WriteFile(card_ + name, "chart");
    GetFlashStore().PingDevices();
  }
  static void StoreSource(int16_t source) {
    tPlotterOptions32 options = ChartOptions();
    options.chartOption3 = source;
    tPackagePlotter().WriteOptions32(kPageInstance, options);
  }

  tFlashTestFolder folder_;
  std::string card_;
};

TEST_F(ChartSourcesTest, TheListFollowsTheCardAndRepairsTheStoredSource) {
  const int32_t brand = GetProductBrand();
  const std::string builtIn = Phrase(brand == 5 || brand == 6 ? 1436 : 1211);
  struct tCase {
    const char* what;
    std::vector<std::string> files;
    bool mixed;
    int16_t stored;
    std::vector<int32_t> entries;  // after the built-in charts
    int32_t selected;
    int16_t source;
  };
  const tCase cases[] = {
      {"no chart sets", {"notes.txt", "a.da5"}, false, 4, {}, 0, 0},
      {"new lake sets only", {"b.nv3", "c.nv3"}, false, 4, {1216}, 1, 8},
      {"lake sets only", {"a.nv2"}, false, 8, {1212}, 1, 4},
      {"upper case names", {"A.NV2", "B.NV3"}, false, 8, {1212, 1216}, 2, 8},
      {"a mixed card's choice, from a normal card", {"a.nv2"}, false, 6, {1212}, 1, 4},
      {"a mixed card", {"123.nv2", "abc.nv2"}, true, 4, {1213, 1214, 1215}, 3, 7},
      {"a mixed card keeps its choice", {"123.nv2", "abc.nv2"}, true, 5, {1213, 1214, 1215}, 1, 5},
      {"a name that starts with the extension", {".nv2", ".nv3"}, false, 4, {}, 0, 0},
      {"built-in charts stay", {"a.nv2", "b.nv3"}, false, 0, {1212, 1216}, 0, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    CardWith(c.files);
    SetOrvaneCardKindForTest(c.mixed);
    StoreSource(c.stored);
    tWndMenuItem& line = Line(2032);
    std::vector<std::string> expected = {builtIn};
    for (int32_t phrase : c.entries) expected.push_back(Phrase(phrase));
    EXPECT_EQ(ListTexts(line), expected);
    ASSERT_TRUE(line.List);
    EXPECT_EQ(line.List->GetSelectedIndex(), c.selected);
    EXPECT_EQ(ChartOptions().chartOption3, c.source);
  }
}

// Choosing a source stores it by the entry's caption, rescans the charts,
// tells the pages and closes the menus.
TEST_F(ChartSourcesTest, ChoosingASourceStoresItAndRescans) {
  CardWith({"a.nv2", "b.nv3"});
  struct tCase {
    int16_t entry;
    int16_t source;
  } cases[] = {{2, 8}, {1, 4}, {0, 0}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.entry);
    OpenPageMenus();
    tWndMenuItem& line = Line(2032);
    Inbox.Clear();
    const int32_t scans = tPackageDatabase::ScanRequestCount();
    Choose(line, c.entry);
    EXPECT_EQ(ChartOptions().chartOption3, c.source);
    EXPECT_EQ(tPackageDatabase::ScanRequestCount(), scans + 1);
    EXPECT_EQ(Posted(kMsgGMOptionsChanged), 1);
    EXPECT_EQ(tMenuServer::GetDepth(), 0);
  }
}

// A stand-in chart feature the cursor target points at.
class tFeature : public tResourceObject {};

// Without a fix the go-to line says so and stays; with one it closes the
// menus and steers to what the cursor is on.
TEST_F(ChartMenusTest, GoToNeedsAFixAndSteersToTheCursorTarget) {
  tWaypointRecord waypoint;
  waypoint.Name = tString("Harbour");
  waypoint.Position = LatLonToMercator({0.5, -0.02});
  int16_t slot = -1;
  ASSERT_EQ(tInterfaceDataStorage().AddWaypoint(waypoint, slot), 0);
  tResourceID feature;
  tResourceServer::Attach(tRef<tResourceObject>(tRef<tFeature>::New()), feature);

  ScriptFix(50.0, -1.0, 10.0, false, Date(2024, 5, 1, 12, 0, 0));
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.Navigation.Current.Fix.PositionValid = 0;
  }
  OpenPageMenus();
  Inbox.Clear();
  Enter(Line(2004));
  EXPECT_EQ(Posted(kMsgGMAddWindow), 1) << "the no-fix box";
  EXPECT_EQ(tMenuServer::GetDepth(), 2);
  EXPECT_FALSE(Navigator().IsNavigating());

  ScriptFix(50.0, -1.0, 10.0, false, Date(2024, 5, 1, 12, 0, 0));
  struct tCase {
    const char* what;
    bool waypoint;
    int32_t kind;
    uint8_t found;
    std::string label;
    // what the go-to started: the waypoint, the cursor position or, for a
    // chart feature, whatever the navigation does with one
    std::string destination;
  };
  const tCase cases[] = {
      {"a waypoint", true, 3, 1, "Harbour", "Harbour"},
      {"a point feature", false, 1, 1, "Buoy", ""},
      {"a highway exit", false, 8, 1, "Buoy", ""},
      {"an Orvane point without a name of its own", false, 6, 1, "Buoy", ""},
      {"an area", false, 3, 1, Phrase(0), "cursor"},
      {"a point the search no longer holds", false, 1, 0, Phrase(0), "cursor"},
      {"an exit the search no longer holds", false, 8, 0, Phrase(0), "cursor"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tPackageEventGenerator().CancelNavigation();
    Target(c.waypoint, slot, c.kind, c.found, "Buoy", feature);
    OpenPageMenus();
    tWndMenuItem& line = Line(2004);
    ASSERT_TRUE(line.ValueLabel);
    EXPECT_EQ(Text(line.ValueLabel->Caption), c.label);
    Inbox.Clear();
    Enter(line);
    EXPECT_EQ(tMenuServer::GetDepth(), 0);
    EXPECT_EQ(Posted(kMsgGMOptionsChanged), 1);
    if (c.destination.empty()) {
      EXPECT_FALSE(Navigator().IsNavigating()) << "a feature is not the cursor's place";
    } else if (c.destination == "cursor") {
      ASSERT_TRUE(Navigator().IsNavigating());
      const tMercatorPoint at = LatLonToMercator(Navigator().GetDestination());
      EXPECT_NEAR(at.y, 1000000, 2);
      EXPECT_NEAR(at.x, 2000000, 2);
    } else {
      ASSERT_TRUE(Navigator().IsNavigating());
      EXPECT_EQ(Text(Navigator().GetDestinationName()), c.destination);
    }
  }
}

// The open chart page takes the menus' cursor and measuring switches on
// the options-changed notice, also when its own arrows turned the cursor on
// since it last read its settings.
class ChartPageMenusTest : public ChartPageTest {
protected:
  void Run(int32_t item) {
    pairs_.push_back({4, item});
    tWindowCreationRecord record;
    record.ResourceId = &pairs_.back();
    record.Width = 300;
    record.Height = 32;
    record.WindowLock = &WindowLock;
    tRef<tWndMenuItem> line = tRef<tWndMenuItem>::New(record);
    line->HandleCommand(kCommandOpen, 0, 0);
    line->HandleCommand(kCommandEnterPress, 0, 0);
    line->HandleCommand(kCommandEnterPress + 1, 0, 0);
    Page->HandleCommand(kCommandOptionsChanged, 0, 0);
  }
  std::deque<tInt32Pair> pairs_;
};

TEST_F(ChartPageMenusTest, ThePageTakesTheCursorAndMeasuringSwitches) {
  ScriptVessel(25.0, -80.0, 0.0, 0.0);
  tWndGPSMap& page = Open();
  FrameDone();
  page.HandleCommand(kCommandLeftPress, 0, 0);
  page.HandleCommand(kCommandLeftPress + 1, 0, 0);
  ASSERT_TRUE(page.CursorOn);
  Run(2010);
  EXPECT_FALSE(page.CursorOn) << "cursor off";
  Run(2062);
  EXPECT_TRUE(page.CursorOn) << "cursor on";
  Run(2006);
  EXPECT_EQ(page.Settings.mode, kChartModeMeasure);
  EXPECT_FALSE(page.Settings.measureAnchorSet);
  Run(2065);
  EXPECT_EQ(page.Settings.mode, kChartModeNormal);
  EXPECT_TRUE(page.CursorOn);
}

// A cursor cleared with EXIT stays cleared: the chart menus' changes read
// the stored page, and an EXIT that comes after menus which closed
// themselves on their choice finds the page without a cursor and only
// gives the tone; the view stays on the boat.
TEST_F(ChartPageMenusTest, ACursorClearedWithExitStaysClearedThroughMenuChangesAndExit) {
  ScriptVessel(25.0, -80.0, 0.0, 0.0);
  tWndGPSMap& page = Open();
  FrameDone();
  for (int i = 0; i < 40; ++i) {
    page.HandleCommand(kCommandRightPress, 0, 0);
    page.HandleCommand(kCommandRightPress + 1, 0, 0);
  }
  ASSERT_TRUE(page.CursorOn);
  const tMercatorPoint vesselCentre = page.Settings.viewCentre;
  ASSERT_NE(page.Settings.cursorPosition, vesselCentre);
  page.HandleCommand(kCommandExitPress, 0, 0);
  page.HandleCommand(kCommandExitPress + 1, 0, 0);
  ASSERT_FALSE(page.CursorOn);
  for (int32_t item : {2005, 2035, 2036, 2037, 37}) {
    SCOPED_TRACE(item);
    Run(item);
    EXPECT_FALSE(page.CursorOn);
    Inbox.Clear();
    page.HandleCommand(kCommandExitPress, 0, 0);
    page.HandleCommand(kCommandExitPress + 1, 0, 0);
    EXPECT_FALSE(page.CursorOn);
    EXPECT_EQ(Posted(kMsgGMKeyFlutter), 1);
    tMapSettings stored;
    GetMapSettings(0, stored);
    EXPECT_FALSE(stored.cursorActive);
    EXPECT_EQ(page.Settings.viewCentre, vesselCentre);
  }
}

}  // namespace
