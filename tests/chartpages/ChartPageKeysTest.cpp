// The chart page's keys, cursor, menu lines, search replies, questions and
// route building, driven by scripted commands on the test clock.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "ChartPageFixture.h"
#include "chartpages/ChartPageMath.h"
#include "chartpages/WndGPSOrvaneInformation.h"
#include "database/MapFeatures.h"
#include "groups/GroupManagerMessages.h"
#include "groups/MenuServer.h"
#include "kernel/KeyCode.h"
#include "kernel/UnitFactors.h"
#include "search/SearchRecords.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "userdata/WaypointDeletion.h"
#include "windows/ListBox.h"
#include "windows/WndPopupBox.h"

namespace {

// Drives the page without a group manager loop: keys go straight into HandleCommand, and search
// replies and menu choices into OnEvent. Each helper that uses Page needs Open or OpenWithFrame
// first. The storage helpers work on the shared data storage, so a test can put waypoints and
// routes there before the page opens.
class ChartKeysTest : public ChartPageTest {
public:
  // The page open north up on a vessel off Florida, its first frame in.
  tWndGPSMap& OpenWithFrame() {
    // The vessel is scripted before Open so that the page already finds a valid fix when it opens.
    // A test that needs another fix calls ScriptVessel and Open itself.
    ScriptVessel(25.0, -80.0, 0.0, 0.0);
    tWndGPSMap& page = Open();
    // No plotter task answers here, so the page's first request would stay outstanding without
    // this.
    FrameDone();
    return page;
  }
  void Press(int32_t command) { Page->HandleCommand(command, 0, 0); }
  // A key's release command is its press command plus one, so every helper and test names a key by
  // its press command alone.
  void Release(int32_t command) { Page->HandleCommand(command + 1, 0, 0); }
  void Tap(int32_t command) {
    Press(command);
    Release(command);
  }
  // Gives back the slot, which is how routes and selections refer to a waypoint. A failed store is
  // reported but does not stop the test, so the caller may then go on with an unusable slot.
  static int16_t StoreWaypoint(const tMercatorPoint& at, const char* name, int32_t kind = 0) {
    tWaypointRecord record;
    record.Position = at;
    record.Name = tString(name);
    record.Symbol = 10000;
    record.Kind = kind;
    int16_t slot = -1;
    EXPECT_EQ(tInterfaceDataStorage().AddWaypoint(record, slot), 0);
    return slot;
  }
  // Adds the points in list order as legs 0, 1, 2 and so on, and saves the route once they are in.
  // The same waypoint may appear more than once, as in {a, b, c, b}.
  static int16_t StoreRoute(std::initializer_list<int16_t> points, const char* name = "R") {
    tInterfaceDataStorage storage;
    int16_t route = -1;
    EXPECT_EQ(storage.AddRoute(0, route), 0);
    storage.SetRouteName(route, tString(name));
    int32_t leg = 0;
    for (int16_t point : points) EXPECT_EQ(storage.InsertRouteLeg(route, leg++, point), 0);
    storage.SaveRoute(route);
    return route;
  }
  // Reads the route back from storage rather than from the page, so a test sees what was really
  // kept. The result holds waypoint slots in leg order.
  static std::vector<int16_t> Legs(int16_t route) {
    tInterfaceDataStorage storage;
    int16_t count = 0;
    storage.GetRouteLegCount(route, count);
    std::vector<int16_t> legs;
    for (int32_t i = 0; i < count; ++i) {
      int16_t slot = -1;
      storage.GetRouteLeg(route, i, slot);
      legs.push_back(slot);
    }
    return legs;
  }
  // Returns item id and order of each line in the sequence the menu server holds them. Comparing
  // the whole vector therefore also catches a missing, extra or misplaced line.
  static std::vector<std::pair<int32_t, int16_t>> MenuLines() {
    tMenuLine lines[40];
    const int32_t n = tMenuServer::CopyLines(kContextLines, lines, 40);
    std::vector<std::pair<int32_t, int16_t>> out;
    for (int32_t i = 0; i < n; ++i) out.push_back({lines[i].ItemId, lines[i].Order});
    return out;
  }
  // The page's selection as the search replies would leave it.
  void SelectWaypoint(int16_t slot, int16_t route = -1) {
    // The selection is replaced as a whole first, so no trail, feature or route of an earlier
    // selection stays in it.
    tChartSelection& s = Page->Selection;
    s = tChartSelection();
    s.WaypointFound = true;
    s.WaypointSlot = slot;
    tInterfaceDataStorage().GetWaypoint(slot, s.WaypointRecord);
    s.WaypointName = s.WaypointRecord.Name;
    s.WaypointPosition = s.WaypointRecord.Position;
    // Counted from storage at this moment, so a route through the waypoint has to be stored before
    // this is called, otherwise the waypoint counts as unrouted.
    s.RoutesUsingWaypoint = CountRoutesUsingWaypoint(slot);
    // With the default of -1 the waypoint is selected without a route, even if routes run through
    // it.
    if (route >= 0) {
      s.RouteFound = true;
      s.RouteSlot = route;
      tInterfaceDataStorage().GetRouteName(route, s.RouteName);
    }
  }
};

TEST_F(ChartKeysTest, AHeldArrowAcceleratesAndTheOtherAxisKeepsIt) {
  tWndGPSMap& page = OpenWithFrame();
  // Command k moves by (7 + k) / 8 pixels up to 8: 1 pixel at first, 8 from
  // the 57th on. The cursor is put back in the middle before each command
  // so that no pan intervenes.
  std::vector<int32_t> steps;
  for (int32_t k = 1; k <= 60; ++k) {
    page.CursorX = 400;
    Press(kCommandRightPress);
    steps.push_back(page.CursorX - 400);
  }
  // steps[i] belongs to command i + 1. Command 8 gives (7 + 8) / 8 = 1 in whole numbers, command 9
  // gives 16 / 8 = 2, command 56 gives 63 / 8 = 7 and command 57 reaches 64 / 8 = 8, where the
  // speed stays.
  EXPECT_EQ(steps[0], 1);
  EXPECT_EQ(steps[7], 1);
  EXPECT_EQ(steps[8], 2);
  EXPECT_EQ(steps[55], 7);
  EXPECT_EQ(steps[56], 8);
  EXPECT_EQ(steps[59], 8);
  EXPECT_TRUE(page.CursorOn);

  // Up pressed and released while right is still held: the speed stays.
  page.CursorY = 240;
  Tap(kCommandUpPress);
  // The first press of the up key already moves 8 pixels, from 240 to 232, because the speed is
  // shared by both axes.
  EXPECT_EQ(page.CursorY, 232);
  // The speed is held in eighths of a pixel: 64 is the top of 8 pixels, and 8 is the starting
  // pixel. It falls back to 8 only when the last held arrow is released.
  EXPECT_EQ(page.Acceleration, 64);
  Release(kCommandRightPress);
  EXPECT_EQ(page.Acceleration, 8);
}

TEST_F(ChartKeysTest, TheCursorPansNearTheEdgeAndGivesItsPosition) {
  tWndGPSMap& page = OpenWithFrame();
  // This first press turns the cursor on and gives it a chart position, which the later presses
  // are compared with.
  Press(kCommandLeftPress);
  const tMercatorPoint before = page.Settings.cursorPosition;
  const int32_t requests = page.FrameRequests;
  // Well inside: the chart position follows the pixel, no new frame.
  page.CursorX = 300;
  Press(kCommandLeftPress);
  EXPECT_LT(page.Settings.cursorPosition.x, before.x);
  EXPECT_EQ(page.FrameRequests, requests);
  // Within 38 pixels of the left edge the view centres on the cursor.
  page.CursorX = 38;
  // This is the third press without a release, so the step is still (7 + 3) / 8 = 1 pixel and the
  // cursor goes from 38 to 37. The pan then puts it in the middle of the 800 by 480 canvas, over
  // the same chart position.
  Press(kCommandLeftPress);
  const tMercatorPoint cursor = page.Settings.cursorPosition;
  EXPECT_EQ(page.CursorX, 400);
  EXPECT_EQ(page.CursorY, 240);
  EXPECT_EQ(page.Settings.viewCentre, cursor);
  EXPECT_FALSE(page.PlacedAtVessel);
  // The record keeps the cursor for other pages.
  tMapSettings stored;
  // Read back through the store, not from the page's own copy, since other pages can only see what
  // was written there.
  GetMapSettings(0, stored);
  EXPECT_EQ(stored.cursorPosition, cursor);
  EXPECT_TRUE(stored.cursorActive);
}

TEST_F(ChartKeysTest, TheArrowsRepeatEvery50MsAndTheZoomKeysEvery200Ms) {
  OpenWithFrame();
  const std::map<int32_t, int32_t> expected = {{kKeyUpArrow, 50},    {kKeyDownArrow, 50}, {kKeyLeftArrow, 50},
                                               {kKeyRightArrow, 50}, {kKeyZoomOut, 200},  {kKeyZoomIn, 200}};
  // The whole map is compared, so a further key with a repeat fails the test as much as a wrong
  // interval does.
  EXPECT_EQ(KeyRepeats(), expected);
}

TEST_F(ChartKeysTest, AHeldZoomKeyStepsOnceThenAfterASecondEvery200Ms) {
  tWndGPSMap& page = OpenWithFrame();
  std::vector<int32_t> zoomedAt;
  double range = page.Settings.range;
  // Presses arrive every 200 ms, as the key repeat sends them. Those at 200, 400, 600 and 800 ms
  // must change nothing, and a zoom is recognised only by the range differing from the one after
  // the previous press.
  for (int32_t t = 0; t <= 1600; t += 200) {
    Press(kCommandZoomInPress);
    if (page.Settings.range != range) zoomedAt.push_back(t);
    range = page.Settings.range;
    Advance(200);
  }
  EXPECT_EQ(zoomedAt, (std::vector<int32_t>{0, 1000, 1200, 1400, 1600}));
  // A release and a new press zoom at once again.
  Release(kCommandZoomInPress);
  Press(kCommandZoomInPress);
  EXPECT_LT(page.Settings.range, range);
}

TEST_F(ChartKeysTest, KeysThatCannotActGiveTheToneOncePerPress) {
  tWndGPSMap& page = OpenWithFrame();
  // EXIT with the cursor off and no stored cursor.
  ASSERT_EQ(page.Settings.cursorPosition, (tMercatorPoint{0, 0}));
  // Posted counts the messages in the inbox, so whatever opening the page posted has to go first.
  Inbox.Clear();
  Tap(kCommandExitPress);
  EXPECT_EQ(Posted(kMsgGMKeyFlutter), 1);
  EXPECT_FALSE(page.CursorOn);
  Tap(kCommandExitPress);
  // The inbox is not cleared between the two taps, so the count is the sum of both: one tone each.
  EXPECT_EQ(Posted(kMsgGMKeyFlutter), 2);

  // Zooming in below the first step changes nothing: one tone a press.
  for (int32_t i = 0; i < kChartRangeCount; ++i) Tap(kCommandZoomInPress);
  for (int32_t i = 0; i < 3; ++i) {
    Inbox.Clear();
    Press(kCommandZoomInPress);
    // 1200 ms is past the one-second hold, so the second press is a real repeat that tries to zoom
    // again. It must stay silent because the key has not been released since the first tone.
    Advance(1200);
    Press(kCommandZoomInPress);
    Release(kCommandZoomInPress);
    EXPECT_EQ(Posted(kMsgGMKeyFlutter), 1);
  }
}

TEST_F(ChartKeysTest, PagesInAModeIsRefusedWithTheTone) {
  tMapSettings settings;
  // The stored settings are read first and only the mode is changed, so the other fields keep
  // their values. They must be stored before the page opens, as it takes its mode from them then.
  GetMapSettings(0, settings);
  settings.mode = kChartModeMeasure;
  StoreSettings(settings);
  tWndGPSMap& page = OpenWithFrame();
  ASSERT_TRUE(page.ModeActive);
  Inbox.Clear();
  Press(kCommandPagesPress);
  // The press alone does nothing; the refusal comes with the release, where the key would
  // otherwise close the windows.
  EXPECT_EQ(Posted(kMsgGMKeyFlutter), 0);
  Release(kCommandPagesPress);
  EXPECT_EQ(Posted(kMsgGMKeyFlutter), 1);
  EXPECT_EQ(Posted(kMsgGMCloseAllWindows), 0);
}

// The alarm window takes the presses of ENTER, EXIT and PAGES; once it has
// gone, their releases fall through to the page, which leaves them: only a
// key the page had pressed acts.
TEST_F(ChartKeysTest, AReleaseActsOnlyAfterThePagesOwnPress) {
  tWndGPSMap& page = OpenWithFrame();
  // Counts the stored waypoints, so a mark is seen by its effect in storage and not by any state
  // of the page.
  auto waypoints = [] {
    int16_t count = 0;
    tInterfaceDataStorage().GetWaypointCount(count);
    return count;
  };
  // ENTER with the cursor off marks the boat.
  Release(kCommandEnterPress);
  EXPECT_EQ(waypoints(), 0);
  Tap(kCommandEnterPress);
  EXPECT_EQ(waypoints(), 1);
  // The press is used up by its release.
  Release(kCommandEnterPress);
  EXPECT_EQ(waypoints(), 1);

  // EXIT leaves cursor mode.
  Tap(kCommandLeftPress);
  ASSERT_TRUE(page.CursorOn);
  Release(kCommandExitPress);
  EXPECT_TRUE(page.CursorOn);
  Tap(kCommandExitPress);
  EXPECT_FALSE(page.CursorOn);

  // PAGES closes the page's windows for the page selector.
  Inbox.Clear();
  Release(kCommandPagesPress);
  EXPECT_EQ(Posted(kMsgGMCloseAllWindows), 0);
  Tap(kCommandPagesPress);
  EXPECT_EQ(Posted(kMsgGMCloseAllWindows), 1);
}

TEST_F(ChartKeysTest, EnterWithNothingSelectedStoresAWaypointAtTheCursor) {
  tWndGPSMap& page = OpenWithFrame();
  Press(kCommandDownPress);
  Release(kCommandDownPress);
  // The arrow started a search at the cursor. Clearing the selection makes sure that ENTER finds
  // nothing to act on and has to store a new waypoint.
  page.Selection = tChartSelection();
  Tap(kCommandEnterPress);
  int16_t count = 0;
  tInterfaceDataStorage storage;
  storage.GetWaypointCount(count);
  ASSERT_EQ(count, 1);
  int16_t slot = -1;
  tWaypointRecord record;
  // The new waypoint's slot is not known to the test, so it is looked up as the first entry of the
  // list. This works because the count above is exactly one.
  storage.GetWaypointSlot(0, slot);
  storage.GetWaypoint(slot, record);
  EXPECT_EQ(record.Position, page.Settings.cursorPosition);
  EXPECT_EQ(record.Kind, 0);
  EXPECT_FALSE(record.Name.IsEmpty());
}

// A selected port or chart point object opens its information window; with
// no chart library data the database answers nothing and the window says
// so. No waypoint is stored.
TEST_F(ChartKeysTest, EnterOnAPortOrAChartPointOpensItsInformationWindow) {
  tWndGPSMap& page = OpenWithFrame();
  Press(kCommandDownPress);
  Release(kCommandDownPress);
  const struct {
    int32_t Kind;
    int32_t WindowId;
    int32_t NoInformation;
  } cases[] = {{kFeatureOrvanePort, 2029, 1446}, {kFeatureOrvanePoint, 2041, 253}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    page.Selection = tChartSelection();
    page.Selection.FeatureFound = true;
    page.Selection.FeatureKind = c.Kind;
    // Without this, the search below could find the window message of the case before.
    Inbox.Clear();
    Tap(kCommandEnterPress);
    // Holding a reference keeps the window alive after the inbox, whose message also refers to it,
    // is cleared.
    tRef<tWndOrvaneInformation> opened;
    for (const tMessageRef& m : Inbox.Messages())
      if (m->number == kMsgGMAddWindow)
        if (auto* window = dynamic_cast<tWndOrvaneInformation*>(
                static_cast<const tMsgGMAddWindow*>(m.Get())->Key.Window.Object()))
          opened = tRef<tWndOrvaneInformation>(window);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->ResourceId.Second, c.WindowId);
    // The message only asks for the window to be added, and here it stays in the inbox. The test
    // therefore opens the window itself, which fills its list.
    opened->HandleCommand(kCommandOpen, 0, 0);
    ASSERT_NE(opened->List(), nullptr);
    EXPECT_EQ(opened->List()->GetItemText(0), tString(GetPhrase(c.NoInformation, 0)));
    EXPECT_FALSE(opened->List()->Enabled);
    opened->Deactivate();
    Inbox.Clear();
  }
  // Starts at -1 so that the expected 0 has to come from the storage call and not from the initial
  // value.
  int16_t count = -1;
  tInterfaceDataStorage().GetWaypointCount(count);
  EXPECT_EQ(count, 0);
}

TEST_F(ChartKeysTest, EnterWithoutAFixAndTheCursorOffShowsABox) {
  // The vessel keeps its coordinates and only the validity flags are off, so the box depends on
  // those flags and not on an empty position. OpenWithFrame is not used because it scripts a valid
  // fix.
  ScriptVessel(25.0, -80.0, 0.0, 0.0, false);
  Open();
  FrameDone();
  Tap(kCommandEnterPress);
  int16_t count = 0;
  tInterfaceDataStorage().GetWaypointCount(count);
  EXPECT_EQ(count, 0);
  ASSERT_TRUE(Page->LastBox);
  EXPECT_EQ(Text(static_cast<tWndPopupBox*>(Page->LastBox.Get())->Message), "No position fix.");
}

// ENTER marks the boat only where it has a usable position: a receiver's
// live fix, or the simulator's, which has no receiver behind it.
TEST_F(ChartKeysTest, EnterMarksTheBoatOnALiveOrSimulatedFixOnly) {
  // A live fix needs both valid flags, and either one missing refuses the mark. A simulated fix
  // does without the first flag but still needs a valid position: {0, 1, 1} marks and {0, 0, 1}
  // does not.
  struct tCase {
    uint8_t valid, positionValid, simulated;
    bool marks;
  } cases[] = {{1, 1, 0, true}, {0, 1, 1, true}, {0, 1, 0, false}, {1, 0, 0, false}, {0, 0, 1, false}};
  for (const tCase& c : cases) {
    tInterfaceDataStorage storage;
    int16_t before = 0, after = 0;
    storage.GetWaypointCount(before);
    ScriptVessel(25.0, -80.0, 0.0, 5.0);
    {
      tEventGenerator& generator = EventGenerator();
      tLockScope lock(generator.Lock);
      // ScriptVessel sets both valid flags alike and cannot mark a fix as simulated, so the flags
      // are set here one by one, under the generator's lock. This must come before Open, which
      // takes the fix over.
      tGPSFix& fix = generator.Navigation.Current.Fix;
      fix.Valid = c.valid;
      fix.PositionValid = c.positionValid;
      fix.Simulated = fix.SimulatorMarker = c.simulated;
    }
    Open();
    FrameDone();
    EXPECT_EQ(Page->Vessel.FixValid, c.marks) << int(c.valid) << int(c.positionValid) << int(c.simulated);
    Tap(kCommandEnterPress);
    storage.GetWaypointCount(after);
    // The marks of earlier cases stay in storage, so only the difference counts. The flags are
    // cast to int because a uint8_t would be printed as a character.
    EXPECT_EQ(after - before, c.marks ? 1 : 0) << int(c.valid) << int(c.positionValid) << int(c.simulated);
  }
}

TEST_F(ChartKeysTest, MovingAWaypointStoresItAtTheCursorOnEnter) {
  tWndGPSMap& page = OpenWithFrame();
  Press(kCommandUpPress);
  Release(kCommandUpPress);
  const int16_t slot = StoreWaypoint(page.Settings.cursorPosition, "001");
  SelectWaypoint(slot);
  page.OnEvent(kChartEventMoveWaypoint);
  EXPECT_EQ(page.Settings.mode, kChartModeMoveWaypoint);
  EXPECT_TRUE(page.ModeActive);
  // Puts the cursor well away from the waypoint's old place, so that the target differs clearly
  // from where it was stored. The press after it turns the new pixel into a chart position.
  page.CursorX = 300;
  Press(kCommandRightPress);
  Release(kCommandRightPress);
  const tMercatorPoint target = page.Settings.cursorPosition;
  Tap(kCommandEnterPress);
  tWaypointRecord record;
  tInterfaceDataStorage().GetWaypoint(slot, record);
  EXPECT_EQ(record.Position, target);
  EXPECT_EQ(record.Name, tString("001"));
  EXPECT_EQ(page.Settings.mode, kChartModeNormal);
  // -1 means that no waypoint is being moved. The mode has to go back to normal in the page and in
  // the stored settings, or the next page opened would start in the middle of a move.
  EXPECT_EQ(page.MovingSlot, -1);
  tMapSettings stored;
  GetMapSettings(0, stored);
  EXPECT_EQ(stored.mode, kChartModeNormal);
  EXPECT_EQ(stored.movedPosition, target);
}

TEST_F(ChartKeysTest, TheMenuLinesFollowTheModeAndTheSelection) {
  tWndGPSMap& page = OpenWithFrame();
  const int16_t waypoint = StoreWaypoint({3000000, -8900000}, "W");
  struct tCase {
    const char* name;
    int32_t mode;
    bool cursor, recallable;
    int32_t select;  // 0 nothing, 1 waypoint, 2 trail, 3 feature of kind 9, 4 feature of kind 10
    std::vector<std::pair<int32_t, int16_t>> lines;
  };
  // These lines end the menu in each case outside a special mode, whatever is selected. Item ids
  // are not unique in a menu, as 35 shows, and in the cases below two lines may share an order
  // value.
  const std::vector<std::pair<int32_t, int16_t>> closing = {{2063, 108}, {2006, 109}, {2016, 110}, {35, 111},
                                                            {2012, 112}, {36, 113},   {35, 114},   {38, 115}};
  auto with = [&](std::vector<std::pair<int32_t, int16_t>> head) {
    head.insert(head.end(), closing.begin(), closing.end());
    return head;
  };
  // Items 2062 and 35 appear with the cursor off only if it can be recalled. A waypoint replaces
  // 2015 by 2048, and kind 10 gives 2011 where a trail or kind 9 gives 2050. Modes 1, 2, 5 and 11
  // show their own lines without the closing ones.
  const tCase cases[] = {
      {"cursor off", 0, false, false, 0, with({{2015, 103}})},
      {"cursor off, recallable", 0, false, true, 0, with({{2062, 100}, {35, 102}, {2015, 103}})},
      {"cursor on", 0, true, false, 0, with({{2010, 100}, {35, 102}, {2015, 103}, {2004, 107}})},
      {"waypoint", 0, true, false, 1, with({{2010, 100}, {35, 102}, {2048, 104}, {2004, 107}})},
      {"trail alone", 0, true, false, 2,
       with({{2010, 100}, {35, 102}, {2050, 103}, {2015, 103}, {2004, 107}})},
      {"line feature", 0, true, false, 3,
       with({{2010, 100}, {35, 102}, {2050, 103}, {2015, 103}, {2004, 107}})},
      {"tide station", 0, true, false, 4,
       with({{2010, 100}, {35, 102}, {2011, 103}, {2015, 103}, {2004, 107}})},
      {"measuring", 1, true, false, 1, {{2065, 117}}},
      {"building a route", 2, true, false, 0, {{2043, 116}}},
      {"moving", 5, true, false, 1, {{2057, 116}}},
      {"found item", 11, true, false, 0, {{2004, 107}, {2064, 116}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    page.Settings.mode = c.mode;
    page.CursorOn = c.cursor;
    page.Settings.cursorRecallable = c.recallable;
    page.Selection = tChartSelection();
    if (c.select == 1) SelectWaypoint(waypoint);
    page.Selection.TrailFound = c.select == 2;
    page.Selection.FeatureFound = c.select >= 3;
    // The kind is set to 10 even when no feature is selected. The expected lines of those cases
    // hold no 2011, so the kind must count only together with FeatureFound.
    page.Selection.FeatureKind = c.select == 3 ? 9 : 10;
    page.ShowContextMenu();
    EXPECT_EQ(MenuLines(), c.lines);
  }
}

TEST_F(ChartKeysTest, TheSearchChainGoesFromWaypointToTrailToFeature) {
  tWndGPSMap& page = OpenWithFrame();
  // A reference to the live cache, so the page's requests show up in it at once and the test can
  // fill in answers there. Entry 0 is the one this page uses.
  tDataSearchReplyCache& cache = EventGenerator().ReplyCache;
  Press(kCommandUpPress);
  Release(kCommandUpPress);
  // The search the press started was overtaken by the release's: its
  // reply only starts the newer one.
  while (page.Selection.Restart) page.OnEvent(kChartEventWaypointReply);
  ASSERT_TRUE(page.Selection.Pending);
  EXPECT_TRUE(cache.Waypoint[0].Pending);
  // Nothing at the waypoint search: the trail is asked for.
  page.OnEvent(kChartEventWaypointReply);
  EXPECT_FALSE(page.Selection.WaypointFound);
  EXPECT_TRUE(cache.Trail[0].Pending);
  // A trail found: its name is read and the chart feature asked for.
  tInterfaceDataStorage storage;
  int16_t trail = -1;
  // The reply carries only a slot, and the page reads the name from storage, so the trail has to
  // exist there.
  ASSERT_EQ(storage.AddTrail(trail), 0);
  storage.SetTrailName(trail, tString("Morning"));
  {
    // The cache belongs to the event generator and is filled in under its lock. The lock is
    // released before OnEvent, at the end of the block.
    tLockScope lock(EventGenerator().Lock);
    cache.Trail[0].Found = 1;
    cache.Trail[0].Slot = trail;
    cache.Trail[0].Point = page.Settings.cursorPosition;
  }
  page.OnEvent(kChartEventTrailReply);
  EXPECT_TRUE(page.Selection.TrailFound);
  EXPECT_EQ(page.Selection.TrailName, tString("Morning"));
  EXPECT_TRUE(cache.MapFeature[0].Pending);
  EXPECT_TRUE(page.Selection.Pending);
  // The feature search found nothing, which ends the chain but leaves the trail found before it,
  // so the selection is not empty.
  page.OnEvent(kChartEventMapFeatureReply);
  EXPECT_FALSE(page.Selection.Pending);
  EXPECT_TRUE(page.Selection.Any());

  // Asked again at the same place within a minute: the selection stays.
  page.SelectAtCursor();
  EXPECT_TRUE(page.Selection.TrailFound);
  // After a minute a new search starts.
  Advance(60000);
  // Each new search gets a new key, so a changed key proves that a request really went out and was
  // not answered from the old selection.
  const int16_t key = cache.Waypoint[0].Key;
  page.SelectAtCursor();
  EXPECT_FALSE(page.Selection.TrailFound);
  EXPECT_NE(cache.Waypoint[0].Key, key);

  // A move while a search is out cancels it and marks a restart: the reply
  // that comes then starts the search again instead of being taken.
  page.CursorX = 300;
  Press(kCommandLeftPress);
  Release(kCommandLeftPress);
  EXPECT_TRUE(page.Selection.Restart);
  const int16_t restartKey = cache.Waypoint[0].Key;
  page.OnEvent(kChartEventWaypointReply);
  EXPECT_FALSE(page.Selection.Restart);
  EXPECT_TRUE(page.Selection.Pending);
  EXPECT_NE(cache.Waypoint[0].Key, restartKey);
}

// An exit is kept only with its exit data, which the page takes over for
// the exit box: an unanswered or empty exit answer drops it.
TEST_F(ChartKeysTest, AnExitUnderTheCursorIsKeptWithItsExitDataOnly) {
  const struct {
    const char* What;
    bool Answered;
    bool WithObject;
    bool Kept;
  } cases[] = {{"the exit's data in", true, true, true},
               {"its information not yet in", false, true, false},
               {"an empty answer (a stale exit)", true, false, false}};
  tWndGPSMap& page = OpenWithFrame();
  tDataSearchReplyCache& cache = EventGenerator().ReplyCache;
  Tap(kCommandUpPress);  // the cursor on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The cursor does not move between the cases. More than a minute has to pass, or the page
    // would keep the selection of the case before and start no search.
    Advance(61000);
    page.SelectAtCursor();
    while (page.Selection.Restart) page.OnEvent(kChartEventWaypointReply);
    // The waypoint and trail replies find nothing and only pass the search on, so the chain
    // arrives at the feature request.
    page.OnEvent(kChartEventWaypointReply);
    page.OnEvent(kChartEventTrailReply);
    ASSERT_TRUE(cache.MapFeature[0].Pending);
    {
      tLockScope lock(EventGenerator().Lock);
      tMapFeatureResult& feature = cache.MapFeature[0];
      feature.Found = 1;
      feature.FeatureKind = kFeatureHighwayExit;
      feature.Texts[0] = tString("Exit 12A");
      tExitChain& chain = cache.Exits[0];
      chain.InformationAnswered = c.Answered;
      // Replaced as a whole so that the object and services of an earlier case are gone. The
      // number and text are then set in all three cases, so a dropped exit cannot look empty
      // merely for lack of data.
      chain.Information = tExitInformation();
      chain.Information.Number = tString("12A");
      chain.Information.Text = tString("Harbour Rd");
      if (c.WithObject) {
        tRef<tDBMapFeature> exit = tRef<tDBExitMapFeature>::New();
        ASSERT_EQ(AttachMapFeature(chain.Information.Object, exit), 0);
        ASSERT_TRUE(AllocateResults(chain.Information.Services, 2));
        // The count is set apart from the allocation, and both must agree for the two icons to be
        // read.
        chain.Information.ServiceCount = 2;
        ExitListItemAt(chain.Information.Services, 0)->Icon = 8;
        ExitListItemAt(chain.Information.Services, 1)->Icon = 9;
      }
    }
    page.OnEvent(kChartEventMapFeatureReply);
    EXPECT_EQ(page.Selection.FeatureFound, c.Kept);
    if (!c.Kept) {
      EXPECT_TRUE(page.Selection.ExitNumber.IsEmpty());
      continue;
    }
    EXPECT_EQ(page.Selection.FeatureKind, kFeatureHighwayExit);
    EXPECT_EQ(page.Selection.ExitNumber, tString("12A"));
    EXPECT_EQ(page.Selection.ExitText, tString("Harbour Rd"));
    EXPECT_EQ(page.Selection.ExitServiceSymbols, (std::vector<int32_t>{8, 9}));
  }
}

TEST_F(ChartKeysTest, RouteBuildingReportsEveryRefusal) {
  const int16_t a = StoreWaypoint({3000000, -8900000}, "A");
  const int16_t b = StoreWaypoint({3001000, -8901000}, "B");
  const int16_t route = StoreRoute({a, b});
  tMapSettings settings;
  GetMapSettings(0, settings);
  settings.mode = kChartModeBuildRoute;
  settings.routeSlot = route;
  settings.routePointIndex = 1;
  StoreSettings(settings);
  tWndGPSMap& page = OpenWithFrame();
  ASSERT_TRUE(page.CursorOn);

  // A point at the cursor goes between A and B; the index moves on.
  page.Selection = tChartSelection();
  Tap(kCommandEnterPress);
  // The index names the leg before which the point goes: [a, b] with index 1 becomes [a, new, b]
  // and the index moves to 2. The next ENTER puts a there, giving [a, new, a, b].
  EXPECT_EQ(Legs(route).size(), 3u);
  EXPECT_EQ(Legs(route)[0], a);
  EXPECT_EQ(Legs(route)[2], b);
  EXPECT_EQ(page.Settings.routePointIndex, 2);

  // A listed waypoint is used as it is.
  SelectWaypoint(a);
  Tap(kCommandEnterPress);
  EXPECT_EQ(Legs(route)[2], a);

  // Refusals of the insert: each is told in a box and changes nothing.
  struct tCase {
    const char* name;
    int16_t routeSlot;
    // Slot 77 holds no route, and index 40 lies far beyond the four legs the route has by now.
    int16_t index;
  } cases[] = {{"route gone", 77, 0}, {"index past the end", route, 40}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    page.Settings.routeSlot = c.routeSlot;
    page.Settings.routePointIndex = c.index;
    SelectWaypoint(b);
    const size_t legs = Legs(route).size();
    Inbox.Clear();
    // Cleared so that a box found after the tap can only come from this refusal.
    page.LastBox = nullptr;
    Tap(kCommandEnterPress);
    ASSERT_TRUE(page.LastBox);
    EXPECT_EQ(Text(static_cast<tWndPopupBox*>(page.LastBox.Get())->Message).substr(0, 16),
              "The route change");
    EXPECT_EQ(Legs(route).size(), legs);
    EXPECT_EQ(page.Settings.routePointIndex, c.index);
  }
  // A full route (100 legs).
  tInterfaceDataStorage storage;
  while (Legs(route).size() < 100) storage.InsertRouteLeg(route, 0, a);
  // The cases above left a bad index in the settings, so a valid route and index are put back. The
  // refusal that follows can then only be due to the 100 legs.
  page.Settings.routeSlot = route;
  page.Settings.routePointIndex = 0;
  page.LastBox = nullptr;
  Tap(kCommandEnterPress);
  ASSERT_TRUE(page.LastBox);
  EXPECT_EQ(Text(static_cast<tWndPopupBox*>(page.LastBox.Get())->Message),
            "No more points fit in this route.");
  EXPECT_EQ(Legs(route).size(), 100u);
}

// What the frame canvas holds, pixel by pixel.
std::vector<uint16_t> FramePixels(const tWndGPSMap& page) {
  tPackageGraphics g;
  std::vector<uint16_t> pixels;
  if (g.SetTarget(page.FrameCanvas) != 0 || g.GetCanvas() == nullptr) return pixels;
  const tCanvas& canvas = *g.GetCanvas();
  for (int32_t y = 0; y < canvas.GetHeight(); ++y)
    for (int32_t x = 0; x < canvas.GetWidth(); ++x) pixels.push_back(canvas.ReadPixel(x, y));
  return pixels;
}

TEST_F(ChartKeysTest, AnAddedLegShowsAtOnceAndTheRubberBandFollowsThePoints) {
  const tMercatorPoint centre = LatLonToMercator({25.0 * kRadiansPerDegree, -80.0 * kRadiansPerDegree});
  // A Mercator point holds y before x, so these two lie at the same latitude, 3000 to the west and
  // to the east of the vessel.
  const tMercatorPoint westOf{centre.y, centre.x - 3000}, eastOf{centre.y, centre.x + 3000};
  const int16_t a = StoreWaypoint(westOf, "A");
  const int16_t b = StoreWaypoint(eastOf, "B");
  const int16_t route = StoreRoute({a, b});
  tMapSettings settings;
  GetMapSettings(0, settings);
  settings.range = NauticalMilesToMetres(4.0);
  settings.mode = kChartModeBuildRoute;
  settings.routeSlot = route;
  settings.routePointIndex = 1;
  StoreSettings(settings);
  tWndGPSMap& page = OpenWithFrame();
  ASSERT_TRUE(page.Shown.View);
  ASSERT_TRUE(page.EditedLeg.BeforeValid && page.EditedLeg.AfterValid);
  EXPECT_EQ(page.EditedLeg.Before, westOf);
  EXPECT_EQ(page.EditedLeg.After, eastOf);

  // A point 2 km north of the cursor: the leg from A to it is drawn into
  // the frame before any new frame comes, and only between A and it.
  page.Selection = tChartSelection();
  // Only the chart position is set, not the cursor's pixel, because ENTER takes the new point from
  // the chart position.
  page.Settings.cursorPosition = {centre.y + 2000, centre.x};
  const std::vector<uint16_t> before = FramePixels(page);
  ASSERT_FALSE(before.empty());
  Tap(kCommandEnterPress);
  ASSERT_EQ(Legs(route).size(), 3u);
  const std::vector<uint16_t> after = FramePixels(page);
  ASSERT_EQ(after.size(), before.size());
  tScreenPoint from, to;
  // The frame's own view gives the pixels of both ends, so the expected area matches what was
  // drawn whatever the scale.
  ASSERT_TRUE(page.Shown.View->ContainsPoint(westOf, from));
  ASSERT_TRUE(page.Shown.View->ContainsPoint({centre.y + 2000, centre.x}, to));
  tShortPair size;
  tPackageGraphics().GetCanvasSize(page.FrameCanvas, size);
  int32_t changed = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    ++changed;
    // Turns the index back into a pixel: with a width of 800, index 1605 is x = 5 in row 2.
    const int32_t x = int32_t(i % size_t(size.first)), y = int32_t(i / size_t(size.first));
    // The 2 pixels on each side leave room for the width of the line.
    EXPECT_GE(x, std::min(from.x, to.x) - 2);
    EXPECT_LE(x, std::max(from.x, to.x) + 2);
    EXPECT_GE(y, std::min(from.y, to.y) - 2);
    EXPECT_LE(y, std::max(from.y, to.y) + 2);
  }
  // A continuous line has at least one pixel for each step along its longer direction, so a leg
  // 300 pixels across and 200 down must change 300 or more. Fewer would mean gaps or a leg cut
  // short.
  EXPECT_GE(changed, std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)));

  // The band now runs from the new point to B.
  EXPECT_EQ(page.EditedLeg.Before, (tMercatorPoint{centre.y + 2000, centre.x}));
  EXPECT_EQ(page.EditedLeg.After, eastOf);
  // B moved elsewhere: the changed user data brings its new place.
  tWaypointRecord moved;
  // The whole record is read and only its position changed. The slot stays the same, so the route
  // still refers to it.
  tInterfaceDataStorage().GetWaypoint(b, moved);
  moved.Position = {centre.y - 1000, centre.x + 500};
  tInterfaceDataStorage().StoreWaypoint(b, moved);
  page.OnEvent(kChartEventUserDataChanged);
  EXPECT_EQ(page.EditedLeg.After, moved.Position);
}

TEST_F(ChartKeysTest, AWaypointThatCannotBeStoredAddsNoPoint) {
  const int16_t a = StoreWaypoint({3000000, -8900000}, "A");
  const int16_t route = StoreRoute({a});
  tMapSettings settings;
  GetMapSettings(0, settings);
  settings.mode = kChartModeBuildRoute;
  settings.routeSlot = route;
  settings.routePointIndex = 1;
  StoreSettings(settings);
  tWndGPSMap& page = OpenWithFrame();

  struct tCase {
    const char* name;
    void (*fill)();
    const char* message;
  } cases[] = {
      {"user data memory full",
       [] {
         // Long names use up the user-data memory long before the slots.
         tDataStorageSaveBatch batch;
         tWaypointRecord record;
         tString name;
         for (int32_t i = 0; i < 8000; ++i) name.AppendChar('N');
         record.Name = name;
         int16_t slot = -1;
         while (tInterfaceDataStorage().AddWaypoint(record, slot) == 0) {}
         // The long names stop fitting while a little memory is still free. One-letter names use
         // up that rest, or the page's own short-named waypoint could still be stored.
         record.Name = tString("N");
         while (tInterfaceDataStorage().AddWaypoint(record, slot) == 0) {}
       },
       "The memory for waypoints, routes and trails is full."},
      {"every slot used",
       [] {
         tInterfaceDataStorage storage;
         tDataStorageSaveBatch batch;
         tWaypointRecord record;
         // Short names let the slots run out before the memory does, which is what tells this case
         // from the one above.
         record.Name = tString("F");
         int16_t slot = -1;
         while (storage.AddWaypoint(record, slot) == 0) {}
       },
       "All waypoint slots are in use."},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.fill();
    int16_t count = 0;
    tInterfaceDataStorage().GetWaypointCount(count);
    const std::vector<int16_t> legs = Legs(route);
    // With a listed waypoint selected ENTER would need no new one, so the selection has to be
    // empty for the storing to fail.
    page.Selection = tChartSelection();
    page.LastBox = nullptr;
    Tap(kCommandEnterPress);
    ASSERT_TRUE(page.LastBox);
    EXPECT_EQ(Text(static_cast<tWndPopupBox*>(page.LastBox.Get())->Message), c.message);
    EXPECT_EQ(Legs(route), legs);
    EXPECT_EQ(page.Settings.routePointIndex, 1);
    int16_t now = 0;
    tInterfaceDataStorage().GetWaypointCount(now);
    EXPECT_EQ(now, count);
    tDataStorageSaveBatch batch;
    // Makes room again for the next case. Waypoint a is spared because the route's only leg runs
    // through it.
    for (int32_t slot = 0; slot < 3000; ++slot)
      if (slot != a) tInterfaceDataStorage().DeleteWaypoint(slot);
  }
}

TEST_F(ChartKeysTest, RemovingAPointTakesEveryLegThroughIt) {
  tWndGPSMap& page = OpenWithFrame();
  const int16_t a = StoreWaypoint({3000000, -8900000}, "A");
  const int16_t b = StoreWaypoint({3001000, -8901000}, "B");
  const int16_t c = StoreWaypoint({3002000, -8902000}, "C");
  const int16_t route = StoreRoute({a, b, c, b});
  SelectWaypoint(b, route);
  // Event 72 with a routed waypoint and its route asks to remove the point.
  page.OnEvent(kChartEventDelete);
  EXPECT_EQ(page.Question, eChartQuestion::kRemovePoint);
  page.OnDialogResult(1);
  // b stands at legs 1 and 3 of {a, b, c, b}, and one confirmed question removes both.
  EXPECT_EQ(Legs(route), (std::vector<int16_t>{a, c}));
  EXPECT_FALSE(page.Selection.Any());
  // The listed waypoint stays.
  tWaypointRecord record;
  EXPECT_EQ(tInterfaceDataStorage().GetWaypoint(b, record), 0);

  // A routed waypoint without its route selected: event 72 does nothing.
  const int16_t route2 = StoreRoute({a, c});
  SelectWaypoint(a);
  // Question and box are reset so that anything found after the event was put there by it.
  page.Question = eChartQuestion::kNone;
  page.LastBox = nullptr;
  page.OnEvent(kChartEventDelete);
  EXPECT_EQ(page.Question, eChartQuestion::kNone);
  EXPECT_FALSE(page.LastBox);
  EXPECT_EQ(Legs(route2), (std::vector<int16_t>{a, c}));
}

TEST_F(ChartKeysTest, DeletingTheSelectedRouteClearsTheSelection) {
  tWndGPSMap& page = OpenWithFrame();
  const int16_t a = StoreWaypoint({3000000, -8900000}, "A");
  const int16_t route = StoreRoute({a, a});
  page.CursorOn = true;
  page.Selection = tChartSelection();
  page.Selection.RouteFound = true;
  page.Selection.RouteSlot = route;
  page.OnEvent(kChartEventDeleteRoute);
  ASSERT_EQ(page.Question, eChartQuestion::kDeleteRoute);
  page.OnDialogResult(1);
  int16_t position = 0;
  // A result other than 0 means that the storage no longer knows the route.
  EXPECT_NE(tInterfaceDataStorage().GetRouteNumber(route, position), 0);
  EXPECT_FALSE(page.Selection.RouteFound);
  page.ShowContextMenu();
  for (const auto& line : MenuLines()) EXPECT_NE(line.first, 2049);
}

TEST_F(ChartKeysTest, TheVisibilityQuestionNamesTheFirstAndLastPoints) {
  tWndGPSMap& page = OpenWithFrame();
  const int16_t a = StoreWaypoint({3000000, -8900000}, "Harbour");
  const int16_t b = StoreWaypoint({3001000, -8901000}, "Reef");
  const int16_t c = StoreWaypoint({3002000, -8902000}, "Island");
  const int16_t route = StoreRoute({a, b, c}, "Trip");
  page.Selection = tChartSelection();
  page.Selection.RouteFound = true;
  page.Selection.RouteSlot = route;
  page.Selection.RouteName = tString("Trip");
  page.OnEvent(kChartEventRouteVisibility);
  ASSERT_EQ(page.Question, eChartQuestion::kRouteVisibility);
  ASSERT_TRUE(page.LastBox);
  auto* popup = static_cast<tWndPopupBox*>(page.LastBox.Get());
  // The first button names the first point and the second the last one; Reef, in the middle,
  // appears in neither.
  EXPECT_EQ(Text(popup->Buttons[0].HelpText), "Follow the route from Harbour.");
  EXPECT_EQ(Text(popup->Buttons[1].HelpText), "Follow the route backwards from Island.");
  EXPECT_EQ(Text(popup->Message).find("Trip") != std::string::npos, true);
  // The answers: 2 follows the route reversed, 1 forward, 3 (Cancel) and 0
  // (EXIT) change nothing.
  page.OnDialogResult(2);
  uint8_t reversed = 0;
  tInterfaceDataStorage().GetRouteFlag(route, reversed);
  EXPECT_EQ(reversed, 1);
  // The dialog result is only a number, and Question tells the page what it answers. It is set by
  // hand before each answer instead of asking again through the event.
  page.Question = eChartQuestion::kRouteVisibility;
  page.OnDialogResult(0);
  tInterfaceDataStorage().GetRouteFlag(route, reversed);
  // The route is reversed at this point, so an EXIT wrongly taken as "forwards" would show as 0.
  // Over the four answers 2, 0, 1 and 3 the flag goes 1, 1, 0, 0.
  EXPECT_EQ(reversed, 1) << "EXIT started the route forwards";
  page.Question = eChartQuestion::kRouteVisibility;
  page.OnDialogResult(1);
  tInterfaceDataStorage().GetRouteFlag(route, reversed);
  EXPECT_EQ(reversed, 0);
  page.Question = eChartQuestion::kRouteVisibility;
  page.OnDialogResult(3);
  tInterfaceDataStorage().GetRouteFlag(route, reversed);
  EXPECT_EQ(reversed, 0);
}

TEST_F(ChartKeysTest, CursorTextsAreWorkedOutBesideTheDrawing) {
  tWndGPSMap& page = OpenWithFrame();
  Press(kCommandUpPress);
  Release(kCommandUpPress);
  page.Units.S[kHeadingReferenceSelector] = 0;  // true bearings
  page.ComputeCursorTexts();
  EXPECT_FALSE(page.PositionLines[0].IsEmpty());
  EXPECT_FALSE(page.DistanceText.IsEmpty());
  EXPECT_FALSE(page.BearingText.IsEmpty());
  // The vessel is straight below the cursor: bearing north.
  EXPECT_EQ(Text(page.BearingText).substr(0, 1), "0");

  // The calculation task's pass and the group manager's drawing at once.
  std::atomic<bool> stop{false};
  // Works out the texts without a pause while this thread paints and moves the cursor, so both
  // reach the same texts and cursor state at the same time.
  std::thread calculation([&] {
    while (!stop) page.ComputeCursorTexts();
  });
  for (int32_t i = 0; i < 50; ++i) {
    page.HandleCommand(kCommandPaintPlain, 0, 0);
    // Keeps the cursor between 300 and 339 before each press, far from the edge margin, so no pan
    // comes in between.
    page.CursorX = int16_t(300 + i % 40);
    Press(kCommandRightPress);
  }
  stop = true;
  // The thread must be joined before its object is destroyed, or the program would be terminated.
  // After the join the text below can be read without a second thread writing it.
  calculation.join();
  EXPECT_FALSE(page.DistanceText.IsEmpty());
}

}  // namespace
