// The sonar menus' lines over a fresh store: each command changes its
// record's field for the current setup, tells the pages and closes the menus
// where it should; the range, level, frequency and palette lists read back
// what is stored; the layout commands move the page and carry the window
// placements; setups keep the frequencies, and their reset asks first.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "chartpages/MenuLinesFixture.h"
#include "device/ModelTable.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "graphics/GlyphSets.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManagerMessages.h"
#include "groups/MenuLineFactory.h"
#include "groups/MenuServer.h"
#include "groups/SonarLayouts.h"
#include "groups/WndMenu.h"
#include "groups/WndMenuItem.h"
#include "kernel/UnitFactors.h"
#include "kernel/UnitOptions.h"
#include "sonar/PackageSonar.h"
#include "sonarpages/SonarPageOptions.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/DropDown.h"
#include "windows/PackageWindowFactory.h"
#include "windows/WndPopupBox.h"

namespace {

// The setup the tests work in: not 0, so that a command on the wrong setup
// shows.
constexpr int32_t kSetup = 2;

// Base of the menu tests. Its helpers build a new storage object for each read or write and hand
// records over by value, so a test changes a setting by reading the record, editing its copy and
// putting the whole record back. Only product_ is kept in the fixture itself; the rest lives in
// the store and in the inbox of the base class.
class SonarMenusTest : public MenuLinesTest {
protected:
  // The product name is taken down before it is replaced, since TearDown needs the old one. The
  // inbox is emptied last, so that messages from the preparation cannot enter the counts the tests
  // make.
  void SetUp() override {
    MenuLinesTest::SetUp();
    product_ = GetProductName();
    ResetProductForTest("Velto-7-ZQM");
    InstallMenuLines();
    tPackageWindowFactory::StoreDefaultMenus(false);
    // Every channel of the unit fitted.
    UpdateTransducerCapabilities(0, true);
    // Makes kSetup the current setup, the one the menu commands act on. The readers below default
    // to the same number, so a test that moves to another setup has to name it, as in Channels(6).
    tPackageSonar().WriteSetting108(kSetup, true);
    Page(3, 0);
    Inbox.Clear();
  }
  // The product name outlives a single test, so it is put back here; that also covers the test
  // which switches to a second product halfway through.
  void TearDown() override {
    ResetProductForTest(product_.c_str());
    MenuLinesTest::TearDown();
  }

  // Gives -2 for a line without a list. The tests expect entries from 0 upwards, so a missing list
  // fails the comparison instead of passing for an entry.
  static int32_t Selected(const tWndMenuItem& line) { return line.List ? line.List->GetSelectedIndex() : -2; }

  // The sonar page's menu with a sub-menu above it.
  static void OpenPageMenus() {
    // The reset comes first so that repeated calls in a loop do not stack menus. Afterwards the
    // depth is 2; the tests read a later 2 as "left open" and a 0 as "all closed".
    tMenuServer::ResetForTest();
    tMenuServer::OpenMenu(kContextMenuNumber);
    tMenuServer::OpenMenu(5);
  }

  // The current page: a sonar mode and its layout.
  static void Page(int32_t mode, int32_t layout) {
    // A layout is stored per mode, so both values are written: the mode that is shown and the
    // entry current within it. This is also why LayoutOf asks for a mode.
    tInterfaceDataStorage storage;
    storage.SetCurrentMode(mode);
    storage.SetModeCurrentEntry(mode, layout);
  }
  static int32_t LayoutOf(int32_t mode) {
    // Starts at -1, which is no layout, so that a read that fills in nothing is not taken for
    // layout 0.
    int32_t layout = -1;
    tInterfaceDataStorage().GetModeCurrentEntry(mode, layout);
    return layout;
  }
  // Counts the messages that open exactly this page. Both mode and entry have to match, so a
  // command that opens the right mode with the wrong layout counts as 0.
  int32_t OpenedGroups(int32_t mode, int32_t entry) {
    int32_t n = 0;
    for (const tMessageRef& message : Inbox.Messages())
      if (message->number == kMsgGMOpenGroup) {
        // The inbox mixes message types behind one base reference; the number tested just before
        // is what makes this unchecked cast valid.
        const auto& open = static_cast<const tMsgGMOpenGroup&>(*message);
        n += open.Mode == mode && open.Entry == entry;
      }
    return n;
  }

  // A window of a layout: its id and placement.
  struct tPlaced {
    int32_t Id;
    int16_t X, Y, W, H;
    // Compares all five fields. Comparing two vectors of these therefore checks the order of the
    // windows as well as their ids and placements.
    bool operator==(const tPlaced&) const = default;
  };
  // Lists the windows in stored order. The window id is the second half of the stored pair; the
  // first half is dropped here, and PutWindows writes it as 0.
  static std::vector<tPlaced> Windows(int32_t mode, int32_t layout) {
    tInterfaceDataStorage storage;
    int16_t count = 0;
    storage.GetModeEntryWindowCount(mode, layout, count);
    std::vector<tPlaced> out;
    for (int32_t i = 0; i < count; ++i) {
      tInt32Pair id;
      tShortPair position, size;
      tDeviceDataIdent source;
      storage.GetModeEntryWindow(mode, layout, i, id, position, size, source);
      out.push_back({id.Second, position.first, position.second, size.first, size.second});
    }
    return out;
  }
  // The left edge of each window of a layout, by window id.
  static std::map<int32_t, int16_t> LeftEdges(int32_t mode, int32_t layout) {
    // Keyed by id, so the order of the windows does not matter to a comparison. Should an id occur
    // twice in a layout, only its last left edge remains.
    std::map<int32_t, int16_t> edges;
    for (const tPlaced& w : Windows(mode, layout)) edges[w.Id] = w.X;
    return edges;
  }
  // The layout stored again with these windows (each on the whole screen
  // unless placed otherwise).
  static void PutWindows(int32_t mode, int32_t layout, const std::vector<tPlaced>& windows) {
    tInterfaceDataStorage storage;
    tString name;
    int16_t type = 0;
    uint8_t f1 = 0, f2 = 0, f3 = 0;
    // Name, type and the three flags are read before the entry is deleted, because they are
    // written back unchanged once the new windows are in. Moving this read below the delete would
    // put the layout's own description at risk; only the windows are meant to change.
    storage.GetModeEntry(mode, layout, name, type, f1, f2, f3);
    storage.DeleteModeEntry(mode, layout);
    for (const tPlaced& w : windows) {
      int16_t index = 0;
      storage.AddModeEntryWindow(mode, layout, tInt32Pair{0, w.Id}, tShortPair{w.X, w.Y},
                                 tShortPair{w.W, w.H}, tDeviceDataIdent(), index);
    }
    storage.SetModeEntry(mode, layout, name, type, f1, f2, f3);
    // Saved last, after both the windows and the description have been set, so that the entry is
    // saved complete.
    storage.SaveModeEntry(mode, layout);
  }

  static tSonarChannelSelection Channels(int32_t setup = kSetup) {
    tSonarChannelSelection record;
    tPackageSonar().ReadSetting5(setup, record);
    return record;
  }
  static void PutChannels(const tSonarChannelSelection& record, int32_t setup = kSetup) {
    tPackageSonar().WriteSetting5(setup, record, true);
  }
  static tSonarChartSettings Chart(int32_t setup = kSetup) {
    tSonarChartSettings record;
    tPackageSonar().ReadSetting7(setup, record);
    return record;
  }
  // Always writes to kSetup, although Chart can read any setup. A test that prepares another setup
  // calls WriteSetting7 itself, as the one for setup 6 does.
  static void PutChart(const tSonarChartSettings& record) {
    tPackageSonar().WriteSetting7(kSetup, record, true);
  }
  // The gain entry comes first and the setup second. Both are plain integers, so swapped arguments
  // would compile and read another record: Gain(0, 2) is entry 0 of setup 2.
  static tSonarGainSettings Gain(int32_t entry, int32_t setup = kSetup) {
    tSonarGainSettings record;
    tPackageSonar().ReadSetting6(int16_t(entry), int16_t(setup), record);
    return record;
  }
  static tSonarPaletteChoice Palettes() {
    tSonarPaletteChoice record;
    tPackageSonar().ReadSetting12(kSetup, record);
    return record;
  }
  static int32_t CurrentSetup() {
    int32_t setup = -1;
    tPackageSonar().ReadSetting108(setup);
    return setup;
  }
  // Loads the options before changing them, so that the other unit selectors keep their values;
  // only the two depth selectors are replaced.
  static void Units(int32_t depth, int32_t second) {
    tUnitOptions options;
    LoadUnitOptions(options);
    options.S[kDepthSelector] = depth;
    options.S[kSecondDepthSelector] = second;
    SaveUnitOptions(options);
  }
  // Two equal channels mean one frequency, two different ones mean a dual pair: (0,0) is listed as
  // "200 kHz" and (0,2) as "200/83 kHz".
  static void Pair(tSonarChannelBlock& block, int32_t first, int32_t second) {
    block.PrimaryChannel = first;
    block.SecondaryChannel = second;
  }

  std::string product_;
};

// Every command of the sonar menus on the field it owns, in the current
// setup, after a restart of the store.
TEST_F(SonarMenusTest, EachCommandChangesItsFieldTellsThePagesAndClosesWhereItShould) {
  // One command and what it must leave behind. The field is a function, not a value, because it is
  // read from the store twice, before and after the command. Where a command owns two flags they
  // are packed as a + 10 × b: both on reads 11, and a command that clears just one leaves 1 or 10
  // instead of the expected 0.
  struct tCase {
    const char* what;
    int32_t item;
    int16_t entry;  // -1: not a list
    std::function<double()> field;
    double after;
    bool closes;
  };
  // The rows run in this order over one store, so each starts from what the earlier ones left. The
  // setup row stands last because it makes setup 5 current: commands after it would change setup 5
  // while the field readers still look at kSetup.
  const tCase cases[] = {
      {"automatic sensitivity off", 10300, -1,
       [] { return Gain(0).AutoSensitivity + 10.0 * Gain(3).AutoSensitivity; }, 0, false},
      {"both channels off", 10343, -1, [] { return Gain(1).SecondAutoFlag + 10.0 * Gain(2).SecondAutoFlag; },
       0, false},
      {"pause", 10302, -1, [] { return double(Chart().ScrollChart); }, 0, false},
      {"bottom lock", 10316, -1, [] { return double(Chart().LastFlag); }, 1, false},
      // block A's automatic range × 10 + record 7's: locking clears both
      {"range lock", 10317, -1, [] { return Channels().Conventional.AutoRange * 10.0 + Chart().AutoRange; },
       0, false},
      {"fish symbols", 10327, -1,
       [] { return Channels().Conventional.FishSymbols * 10.0 + Channels().Conventional.FishDepth; }, 0,
       false},
      {"scroll speed lowest", 10307, 0, [] { return double(Chart().ChartSpeedFloat); }, -1.0, false},
      {"imaging sensitivity", 10313, 0, [] { return double(Gain(2).ValueA); }, 0, false},
      {"noise filter", 10314, 2, [] { return double(Gain(0).ValueA); }, 2, false},
      {"noise rejection", 10315, 1, [] { return double(Gain(0).SurfaceFilterLevel); }, 1, false},
      {"imaging noise rejection", 10336, 3, [] { return double(Gain(2).SurfaceFilterLevel); }, 3, false},
      {"colours", 10324, 9, [] { return double(Palettes().Conventional); }, 20, false},
      {"imaging colours", 10341, 4, [] { return double(Palettes().Imaging); }, 13, false},
      // the chart's bottom in thousandths of a foot
      {"range 20 ft", 10301, 5, [] { return double(std::lround(Chart().LowerLimit * 1000.0)); },
       double(std::lround(2.0 * 20.0 * 480.0 / 471.0 * 1000.0)), false},
      {"live view", 10328, -1,
       [] {
         tSonarViewSettings a, b;
         ReadSonarViewSettings(0, a);
         ReadSonarViewSettings(1, b);
         return a.CursorMode + 10.0 * b.CursorMode;
       },
       0, true},
      {"setup", 10319, 5, [] { return double(CurrentSetup()); }, 5, false},
  };
  // From here to the loop the fields are given values that differ from the expected results:
  // cursor mode on in both view records, both fish flags on, and gain entry 0 at 1 where the noise
  // filter row wants 2.
  for (int32_t slot : {0, 1}) {
    tSonarViewSettings view;
    ReadSonarViewSettings(slot, view);
    view.CursorMode = true;
    WriteSonarViewSettings(slot, view);
  }
  tSonarChannelSelection channels = Channels();
  channels.Conventional.FishSymbols = channels.Conventional.FishDepth = true;
  PutChannels(channels);
  tSonarGainSettings gain = Gain(0);
  gain.ValueA = 1;
  tPackageSonar().WriteSetting6(0, kSetup, gain, true);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    OpenPageMenus();
    tWndMenuItem& line = Line(c.item);
    // Emptied after the menus are open and the line is fetched, so the single options message
    // expected below can only come from the command.
    Inbox.Clear();
    // Without this check a command that does nothing would pass whenever the field already held
    // the expected value.
    EXPECT_NE(c.field(), c.after) << "already so before the command";
    if (c.entry < 0)
      Enter(line);
    else
      Choose(line, c.entry);
    EXPECT_EQ(c.field(), c.after);
    EXPECT_EQ(Posted(kMsgGMOptionsChanged), 1);
    EXPECT_EQ(tMenuServer::GetDepth(), c.closes ? 0 : 2);
  }
  // Committed: a new run of the unit reads the same.
  Restart();
  // Setup 5 is current after the restart, yet the other changes were made while setup 2 was, so
  // the reads below name kSetup.
  EXPECT_EQ(CurrentSetup(), 5);
  EXPECT_FALSE(Chart(kSetup).ScrollChart);
  EXPECT_EQ(Gain(2, kSetup).SurfaceFilterLevel, 3);
  tSonarPaletteChoice palettes;
  tPackageSonar().ReadSetting12(kSetup, palettes);
  EXPECT_EQ(palettes.Imaging, 13);
}

// Lines that only post or open: the page hears its event, the menus close.
TEST_F(SonarMenusTest, WaypointAndGoToPostThePagesEvents) {
  OpenPageMenus();
  Inbox.Clear();
  Enter(Line(10334));
  EXPECT_EQ(tMenuServer::GetDepth(), 0);

  // Without a fix go to only says so, over the menus.
  OpenPageMenus();
  Inbox.Clear();
  Enter(Line(10335));
  EXPECT_EQ(tMenuServer::GetDepth(), 2);
  EXPECT_EQ(Posted(kMsgGMAddWindow), 1) << "the no-fix box";
}

// The first ENTER opens the drop-down, the selection is moved to entry 1, and the line's action is
// then called directly while the list is still being edited. Moving through an open list must not
// count as a choice; the sign looked for is the options message, which a finished choice posts.
TEST_F(SonarMenusTest, ListsStoreNothingWhileTheirDropDownIsOpen) {
  for (int32_t item : {10301, 10307, 10309, 10314, 10319, 10324, 10342}) {
    SCOPED_TRACE(item);
    tWndMenuItem& line = Line(item);
    Inbox.Clear();
    Enter(line);
    // An assertion that ends the test, since the list is used through its pointer right after. It
    // also confirms that the list really is open, without which the rest would prove nothing.
    ASSERT_TRUE(line.List && line.List->Editing);
    line.List->SelectItem(1);
    (line.*line.Action)(kKeyEnter);
    EXPECT_EQ(Posted(kMsgGMOptionsChanged), 0);
  }
}

TEST_F(SonarMenusTest, RangeListFollowsTheUnitAndTheProductsLargestRange) {
  // Feet: Automatic, the steps to the largest range, Custom...
  tWndMenuItem& feet = Line(10301);
  std::vector<std::string> texts = ListTexts(feet);
  // 25 steps with "Automatic" before and "Custom..." after them make 27 entries, so the custom
  // entry is number 26, the index expected further down.
  ASSERT_EQ(texts.size(), 25u + 2u) << "5 to 3000 ft";
  EXPECT_EQ(texts.front(), "Automatic");
  EXPECT_EQ(texts[5], "20 ft");
  EXPECT_EQ(texts.back(), "Custom...");
  EXPECT_EQ(Selected(feet), 0) << "automatic range";

  // 20 ft: the chart from 0 to twice the 480-row span of 20 ft.
  Choose(feet, 5);
  EXPECT_EQ(Chart().UpperLimit, 0.0f);
  // 2 × 20 × 480 / 471 is about 40.764 ft. Picking a fixed range must also clear both automatic
  // flags, the chart's and the conventional block's, which the next two checks look at.
  EXPECT_NEAR(Chart().LowerLimit, 2.0 * 20.0 * 480.0 / 471.0, 1e-3);
  EXPECT_FALSE(Chart().AutoRange);
  EXPECT_FALSE(Channels().Conventional.AutoRange);
  EXPECT_EQ(Selected(Line(10301)), 5) << "the stored range reads back";

  // A chart that does not start at the surface shows as custom.
  tSonarChartSettings chart = Chart();
  chart.UpperLimit = 10.0f;
  PutChart(chart);
  EXPECT_EQ(Selected(Line(10301)), 26);

  // Metres: steps of 2, 3, 5 ... up to 3000 ft (914 m), "m".
  Units(2, 0);
  tWndMenuItem& metres = Line(10301);
  texts = ListTexts(metres);
  EXPECT_EQ(texts[1], "2 m");
  EXPECT_EQ(texts[texts.size() - 2], "800 m");
  Choose(metres, 7);  // 20 m
  // The chart limit is stored in feet whatever unit the list shows, hence the division: 40.764 m
  // become about 133.74 ft.
  EXPECT_NEAR(Chart().LowerLimit, 2.0 * 20.0 * 480.0 / 471.0 / kMetresPerFoot, 1e-2);

  // Automatic and custom.
  Inbox.Clear();
  Choose(Line(10301), 0);
  EXPECT_TRUE(Chart().AutoRange);
  EXPECT_TRUE(Channels().Conventional.AutoRange);
  OpenPageMenus();
  tWndMenuItem& custom = Line(10301);
  // The last entry is found from the length of the list, because the metric list has its own steps
  // and index 26 belongs to the one in feet.
  Choose(custom, int16_t(ListTexts(custom).size() - 1));
  EXPECT_EQ(tMenuServer::GetDepth(), 0) << "the limits dialog opens over the closed menus";

  // A largest range below the first step leaves Automatic and Custom.
  ResetProductForTest("KappilVyd");
  Units(0, 0);
  EXPECT_EQ(ListTexts(Line(10301)), (std::vector<std::string>{"Automatic", "Custom..."}));
}

TEST_F(SonarMenusTest, ScrollSpeedEntriesMapOntoTheFactor) {
  tWndMenuItem& line = Line(10307);
  Choose(line, 0);
  EXPECT_EQ(Chart().ChartSpeedFloat, -1.0f);
  Choose(line, 4);
  EXPECT_EQ(Chart().ChartSpeedFloat, 1.0f);
  // Stored factors are read back as entries here, and they need not be ones the list would write:
  // 7.0 lies above the highest factor checked, 1.0, and still shows as entry 4.
  for (auto [stored, entry] : {std::pair{0.3f, 2}, {-1.0f, 0}, {0.5f, 3}, {1.0f, 4}, {7.0f, 4}}) {
    tSonarChartSettings chart = Chart();
    chart.ChartSpeedFloat = stored;
    PutChart(chart);
    EXPECT_EQ(Selected(Line(10307)), entry) << stored;
  }
}

// Fish symbols hold the surface filter at its highest level.
TEST_F(SonarMenusTest, NoiseRejectionShowsTheHighestLevelWithFishSymbols) {
  tSonarChannelSelection channels = Channels();
  channels.Conventional.FishSymbols = false;
  PutChannels(channels);
  EXPECT_EQ(Selected(Line(10315)), Gain(0).SurfaceFilterLevel);
  channels.Conventional.FishSymbols = true;
  PutChannels(channels);
  // The 3 comes from the fish flag alone. The test never writes the stored level, so the line
  // shows something other than its own field while the symbols are on.
  EXPECT_EQ(Selected(Line(10315)), 3);
  EXPECT_EQ(Selected(Line(10336)), Gain(2).SurfaceFilterLevel) << "the imaging line has no such rule";
}

TEST_F(SonarMenusTest, PaletteIdsSelectTheirEntriesAndThoseBeyondTheLastEntry) {
  struct tCase {
    int32_t id;
    int32_t conventional;
    int32_t imaging;
  };
  // Each id is stored in both choices, so the two lists have to translate it through tables of
  // their own: 20 is entry 9 of the conventional list but shows as entry 0 in the imaging one, and
  // 19 gives 10 and 9.
  for (const tCase& c : std::initializer_list<tCase>{
           {3, 3, 0}, {20, 9, 0}, {21, 10, 0}, {19, 10, 9}, {22, 10, 9}, {23, 0, 0}, {9, 0, 0}, {18, 0, 9}}) {
    SCOPED_TRACE(c.id);
    tSonarPaletteChoice choice = Palettes();
    choice.Conventional = c.id;
    choice.Imaging = c.id;
    tPackageSonar().WriteSetting12(kSetup, choice, false);
    EXPECT_EQ(Selected(Line(10324)), c.conventional);
    EXPECT_EQ(Selected(Line(10341)), c.imaging);
  }
  // The night theme uses the night ids.
  tDisplaySettings display;
  tPackageGraphics graphics;
  graphics.LoadDisplaySettings(display);
  display.ColourScheme = 2;
  graphics.SaveDisplaySettings(display, 0);
  Choose(Line(10324), 1);
  EXPECT_EQ(Palettes().ConventionalNight, 1);
  // 18 is the id the last row of the loop left in the day field. The choice made under the night
  // theme must go to the night field only.
  EXPECT_EQ(Palettes().Conventional, 18) << "the day id stays";
}

// Follows the page as the frequency pair changes. In mode 3 the pair (0,2) leads to layout 2 and
// (0,0) back to layout 0, each with one message that opens the new page.
TEST_F(SonarMenusTest, DualFrequencySplitsTheZoomPageAndASingleOneJoinsIt) {
  tWndMenuItem& line = Line(10309);
  const std::vector<std::string> texts = ListTexts(line);
  ASSERT_EQ(texts.size(), 9u);
  EXPECT_EQ(texts[0], "200 kHz");
  EXPECT_EQ(texts[3], "200/83 kHz");
  Inbox.Clear();
  Choose(line, 3);  // (0,2)
  EXPECT_EQ(Channels().Conventional.PrimaryChannel, 0);
  EXPECT_EQ(Channels().Conventional.SecondaryChannel, 2);
  EXPECT_EQ(LayoutOf(3), 2);
  EXPECT_EQ(OpenedGroups(3, 2), 1);
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), 1);
  EXPECT_EQ(Selected(Line(10309)), 3);

  Inbox.Clear();
  Choose(Line(10309), 0);  // (0,0)
  EXPECT_EQ(LayoutOf(3), 0);
  EXPECT_EQ(OpenedGroups(3, 0), 1);

  // A single pair to another single one keeps the page.
  Inbox.Clear();
  Choose(Line(10309), 1);
  EXPECT_EQ(LayoutOf(3), 0);
  // Neither layout may be opened: going from one single frequency to another needs no new page, so
  // a message here would mean a needless rebuild.
  EXPECT_EQ(OpenedGroups(3, 0) + OpenedGroups(3, 2), 0);

  // The zoom view offers no dual pair.
  Page(3, 5);
  EXPECT_EQ(ListTexts(Line(10309)).size(), 3u);
}

TEST_F(SonarMenusTest, FrequencyChangeCarriesThePlacementsByPosition) {
  Page(5, 0);
  // The widths, 480 and 320, are uneven on purpose of the check: after the change to layout 1,
  // window 1004 must hold the 320 wide place at the left that 1000 had, and 3002 must keep its
  // own.
  PutWindows(5, 0, {{3002, 320, 0, 480, 480}, {1000, 0, 0, 320, 480}});
  Choose(Line(10309), 3);
  EXPECT_EQ(LayoutOf(5), 1);
  EXPECT_EQ(Windows(5, 1), (std::vector<tPlaced>{{3002, 320, 0, 480, 480}, {1004, 0, 0, 320, 480}}));
}

TEST_F(SonarMenusTest, ImagingFrequencyTakesTheNextPairWhenTheFirstChannelDiffers) {
  tSonarChannelSelection channels = Channels();
  // Starts on channel 4 so that the choice of (3,4) begins with a different channel and is turned
  // into (4,3).
  Pair(channels.Imaging, 4, 4);
  PutChannels(channels);
  tWndMenuItem& line = Line(10342);
  EXPECT_EQ(ListTexts(line), (std::vector<std::string>{"455 kHz", "800 kHz", "455/800 kHz", "800/455 kHz"}));
  Choose(line, 2);  // (3,4) does not start on 4: (4,3)
  EXPECT_EQ(Channels().Imaging.PrimaryChannel, 4);
  EXPECT_EQ(Channels().Imaging.SecondaryChannel, 3);
  Choose(Line(10342), 3);  // (4,3) starts on 4
  EXPECT_EQ(Channels().Imaging.SecondaryChannel, 3);
  Choose(Line(10342), 0);
  EXPECT_EQ(Channels().Imaging.SecondaryChannel, 3);
  // A single frequency is taken as it stands: entry 0 gives (3,3) although the first channel was
  // 4. The second channel was 3 already, so this is the check that shows the change.
  EXPECT_EQ(Channels().Imaging.PrimaryChannel, 3);

  // The imaging page's line moves mode 4 between its single and dual
  // layouts.
  Page(4, 0);
  Inbox.Clear();
  Choose(Line(10339), 2);
  EXPECT_EQ(OpenedGroups(4, 2), 1);
  Page(4, 2);
  Inbox.Clear();
  Choose(Line(10339), 0);
  EXPECT_EQ(OpenedGroups(4, 0), 1);
  Page(5, 0);
  Inbox.Clear();
  Choose(Line(10339), 2);
  EXPECT_EQ(Inbox.Count(kMsgGMOpenGroup), 0) << "a chart and sonar page keeps its layout";
}

// One command has four effects checked here: the layout moves from 0 to 2, window 1003 inherits
// the place of 1000, the pair (0,2) shrinks to (0,0), and the menus close. The tick is read once
// before and once after.
TEST_F(SonarMenusTest, SplitViewMovesTheLayoutCarriesAndSetsOneFrequency) {
  tSonarChannelSelection channels = Channels();
  Pair(channels.Conventional, 0, 2);
  PutChannels(channels);
  // Mode 5, 0 -> 2: the split chart takes the sonar chart's placement.
  Page(5, 0);
  PutWindows(5, 0, {{1000, 0, 0, 300, 480}, {3002, 300, 0, 500, 480}});
  OpenPageMenus();
  tWndMenuItem& line = Line(10322);
  EXPECT_FALSE(line.CheckBox && line.CheckBox->Ticked);
  Inbox.Clear();
  Enter(line);
  EXPECT_EQ(LayoutOf(5), 2);
  EXPECT_EQ(OpenedGroups(5, 2), 1);
  EXPECT_EQ(Windows(5, 2), (std::vector<tPlaced>{{3002, 300, 0, 500, 480}, {1003, 0, 0, 300, 480}}));
  EXPECT_EQ(Channels().Conventional.SecondaryChannel, 0) << "one frequency";
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), 1);
  EXPECT_EQ(tMenuServer::GetDepth(), 0);
  EXPECT_TRUE(Line(10322).CheckBox->Ticked);

  // Mode 3's zoom view counts as its first layout.
  Page(3, 5);
  Enter(Line(10322));
  EXPECT_EQ(LayoutOf(3), 1);
  Page(6, 1);
  Enter(Line(10322));
  EXPECT_EQ(LayoutOf(6), 2);
}

TEST_F(SonarMenusTest, ThreeWindowCarriesPairTheNamedAndTheOtherKindsWindows) {
  // The three left edges, 0, 200 and 500, all differ, so each edge found in the new layout tells
  // which old window it came from.
  const std::vector<tPlaced> old = {
      {1008, 0, 0, 200, 480}, {3002, 200, 0, 300, 480}, {1000, 500, 0, 300, 480}};
  for (int32_t mode : {9, 10}) {
    SCOPED_TRACE(mode);
    // Conventional: 1000 -> 1003 on layout 0 -> 2.
    Page(mode, 0);
    PutWindows(mode, 0, old);
    Enter(Line(10322));
    EXPECT_EQ(LayoutOf(mode), 2);
    EXPECT_EQ(LeftEdges(mode, 2), (std::map<int32_t, int16_t>{{1003, 500}, {1008, 0}, {3002, 200}}));
    // Imaging: 1008 -> 1010 on layout 0 -> 1.
    Page(mode, 0);
    // Starts again from layout 0, whose windows are still those put there above. This time 1008 is
    // the one replaced, so 1010 gets edge 0 while 1000 stays at 500.
    Enter(Line(10340));
    EXPECT_EQ(LayoutOf(mode), 1);
    EXPECT_EQ(LeftEdges(mode, 1), (std::map<int32_t, int16_t>{{1010, 0}, {1000, 500}, {3002, 200}}));
  }
  // No window of the other kind in the new layout: it stays as it was,
  // and the page still moves.
  Page(9, 0);
  PutWindows(9, 0, old);
  const std::vector<tPlaced> plain = {
      {3002, 0, 0, 268, 480}, {1003, 268, 0, 266, 480}, {4, 534, 0, 266, 480}};
  PutWindows(9, 2, plain);
  Enter(Line(10322));
  EXPECT_EQ(LayoutOf(9), 2);
  // The new layout has no partner for 1008, so nothing at all is carried: even 3002, present in
  // both, keeps its edge 0 rather than taking 200.
  EXPECT_EQ(Windows(9, 2), plain);
}

TEST_F(SonarMenusTest, SplitTablesAndTheirTicks) {
  struct tCase {
    int32_t mode, layout, conventional, imaging;
  };
  // Each row gives a page and the layout that either split command leads to. A result equal to the
  // current layout means no move, as with the imaging split on mode 3, layout 2. In mode 11 the
  // imaging split goes from 4 to 5 and from 5 to 4.
  for (const tCase& c : std::initializer_list<tCase>{{3, 0, 1, 0},
                                                     {3, 2, 1, 2},
                                                     {4, 1, 0, 0},
                                                     {7, 1, 1, 0},
                                                     {11, 4, 3, 5},
                                                     {11, 5, 2, 4},
                                                     {12, 0, 2, 1},
                                                     {12, 5, 3, 4},
                                                     {9, 4, 2, 5},
                                                     {13, 0, 0, 0}}) {
    SCOPED_TRACE(c.mode * 10 + c.layout);
    EXPECT_EQ(ConventionalSplitChange(c.mode, c.layout).Layout, c.conventional);
    EXPECT_EQ(ImagingSplitChange(c.mode, c.layout).Layout, c.imaging);
  }
  // The last argument asks for a dual (true) or a single (false) layout. In mode 11 that leads
  // from 1 to 4 and back; a page that already fits stays, as layout 4 of mode 9 does.
  EXPECT_EQ(DualFrequencyLayout(11, 1, true), 4);
  EXPECT_EQ(DualFrequencyLayout(11, 4, false), 1);
  EXPECT_EQ(DualFrequencyLayout(9, 5, false), 1);
  EXPECT_EQ(DualFrequencyLayout(9, 4, true), 4);
  EXPECT_TRUE(IsImagingSplitLayout(11, 4));
  EXPECT_FALSE(IsImagingSplitLayout(11, 5));
  EXPECT_TRUE(IsConventionalSplitLayout(12, 3));
}

TEST_F(SonarMenusTest, ZoomViewPutsTheFlasherBesideOneFrequency) {
  tSonarChannelSelection channels = Channels();
  Pair(channels.Conventional, 0, 2);
  PutChannels(channels);
  Page(3, 2);
  OpenPageMenus();
  Inbox.Clear();
  Enter(Line(10323));
  EXPECT_EQ(LayoutOf(3), 5);
  EXPECT_EQ(OpenedGroups(3, 5), 1);
  EXPECT_EQ(Channels().Conventional.SecondaryChannel, 0);
  EXPECT_EQ(tMenuServer::GetDepth(), 0);
  tWndMenuItem& again = Line(10323);
  EXPECT_TRUE(again.CheckBox && again.CheckBox->Ticked);
  Enter(again);
  // Leaving the zoom view leads to layout 0, not to layout 2 where the test began; the pair was
  // cut to (0,0) on the way in.
  EXPECT_EQ(LayoutOf(3), 0);
}

TEST_F(SonarMenusTest, AnotherSetupKeepsTheFrequenciesAndSurvivesARestart) {
  tSonarChannelSelection channels = Channels();
  Pair(channels.Conventional, 0, 2);
  Pair(channels.Imaging, 4, 3);
  PutChannels(channels);
  tSonarChartSettings chart = Chart(6);
  chart.ChartSpeedFloat = 0.5f;
  tPackageSonar().WriteSetting7(6, chart, true);
  Choose(Line(10319), 6);
  Restart();
  EXPECT_EQ(CurrentSetup(), 6);
  const tSonarChannelSelection now = Channels(6);
  // A pair is packed into one number, first channel × 10 + second: (0,2) gives 2 and (4,3) gives
  // 43. They were stored for setup 2 and are read from setup 6, so the change of setup must have
  // copied them.
  EXPECT_EQ(now.Conventional.PrimaryChannel * 10 + now.Conventional.SecondaryChannel, 2);
  EXPECT_EQ(now.Imaging.PrimaryChannel * 10 + now.Imaging.SecondaryChannel, 43);
  EXPECT_EQ(Selected(Line(10319)), 6);
}

TEST_F(SonarMenusTest, ResetAsksWithTheSetupsNameAndKeepsTheFrequencies) {
  // Only the first [mode] is replaced, and the name is put in quotes; the second one stays in the
  // text as it is.
  EXPECT_EQ(Text(SonarResetQuestion(tString("Reset [mode] and not [mode]?"), tString("Lake"))),
            "Reset 'Lake' and not [mode]?");
  tSonarSetupNames names;
  tPackageSonar().ReadSetting109(names);
  EXPECT_EQ(Text(SonarResetQuestion(tString(GetPhrase(622, 0)), names.Names[kSetup])),
            "Reset '" + Text(names.Names[kSetup]) + "' to its default settings?");
  // A Greek set-up name inside a Greek question: both keep their letters.
  tString drawn;
  EXPECT_EQ(Text(WithFontSwitchesResolved(
                SonarResetQuestion(tString("|1|ôïõ [mode] óôéò|0|;"), tString("|1|Ðñïößë|0| 1")), drawn)),
            "του 'Προφίλ 1' στις;");
  tWndMenuItem& line = Line(10320);
  Inbox.Clear();
  Enter(line);
  // ENTER on the line only asks. The answer arrives through OnSonarSetupResetConfirmed, which the
  // test calls itself below, first with 2 and then with 1.
  EXPECT_EQ(Posted(kMsgGMAddWindow), 1) << "the question";

  tSonarChannelSelection channels = Channels();
  Pair(channels.Conventional, 2, 0);
  PutChannels(channels);
  tSonarChartSettings chart = Chart();
  // A speed other than the default, so that the refusal and the reset can be told apart.
  chart.ChartSpeedFloat = -0.5f;
  PutChart(chart);
  Inbox.Clear();
  line.OnSonarSetupResetConfirmed(2);
  EXPECT_EQ(Chart().ChartSpeedFloat, -0.5f) << "answer 2 keeps everything";
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), 0);
  line.OnSonarSetupResetConfirmed(1);
  EXPECT_EQ(Chart().ChartSpeedFloat, tSonarChartSettings().ChartSpeedFloat);
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), 1);
  Restart();
  // The pair (2,0) packs to 20. It survives both the reset, which put the speed back to its
  // default, and the restart.
  EXPECT_EQ(Channels().Conventional.PrimaryChannel * 10 + Channels().Conventional.SecondaryChannel, 20);
}

// The menus reached from the sonar page hold the lines of their stored
// definitions; the setup menu is the main menu's sonar line.
TEST_F(SonarMenusTest, SubMenusHoldTheirStoredLines) {
  Enter(Line(10310));
  EXPECT_EQ(tMenuServer::GetDepth(), 1);
  // Clears the menu opened above, so that the depths and windows checked next belong to the
  // following step alone.
  tMenuServer::ResetForTest();
  EXPECT_EQ(Items(OpenMenuWindow(5)),
            (std::vector<int32_t>{10314, 10315, 35, 10322, 10323, 35, 10324, 10326, 10327}));
  tMenuServer::ResetForTest();
  Enter(Line(10304));
  EXPECT_EQ(tMenuServer::GetDepth(), 1);
}

}  // namespace
