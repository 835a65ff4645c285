// What lies under the chart cursor, asked of the real "DataSearch" task over
// a real store: waypoints and route points with the route through them,
// route lines, icons and trails, in a plain north-up view of 800 x 480
// pixels whose origin is the Mercator origin, so that a pixel is a known
// number of metres.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "kernel/MessagingFixture.h"
#include "plotter/MapSettings.h"
#include "plotter/PlotterOptions.h"
#include "search/CursorSelection.h"
#include "search/DataSearchRig.h"
#include "search/PackageDataSearch.h"
#include "search/SelectionGeometry.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/store/StoreTestSupport.h"

namespace cursor_selection_test {

// The view: m metres per pixel (the canvas's last pixel sits on the far
// corner), screen y growing downwards.
tViewport View(double m) {
  // The sides use 479 and 799 because the last pixel, not the one after it, is the far corner: at
  // 10 m a pixel the view is 4790 m high and 7990 m wide. The size argument packs the width into
  // the low 16 bits and the height above them.
  const auto height = int32_t(479 * m), width = int32_t(799 * m);
  return tViewport(0, 0, height, width, 800u | 480u << 16, 0, height / 2, width / 2, 1.0f, false, {800, 480});
}
tMercatorPoint At(double m, double px, double py) {
  // North comes first in a tMercatorPoint and grows upwards, so the row is subtracted from 479. At
  // 10 m a pixel, (400, 240) becomes north 2390, east 4000. Pixels off the screen are allowed,
  // negative ones too, and several tests use them.
  return tMercatorPoint{int32_t((479 - py) * m), int32_t(px * m)};
}

// One reply, as the table writes it: number, found flag, first slot, second
// slot (route replies: the waypoint) and by-line flag (route replies).
struct tAnswer {
  // A field that a kind of reply doesn't carry keeps its -1. Equality compares all five fields, so
  // a table row that leaves the last ones out also requires them to be -1.
  int Number = 0;
  int Found = 0;
  int Slot = -1;
  int Second = -1;
  int ByLine = -1;
  bool operator==(const tAnswer&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails. Without
// it the answers would be printed as raw bytes.
void PrintTo(const tAnswer& a, std::ostream* out) {
  *out << "{" << a.Number << " found " << a.Found << " slot " << a.Slot << " second " << a.Second << " line "
       << a.ByLine << "}";
}

// The store, the task and the mailbox serve a whole test, so tests that loop over cases call Clear
// before building each scene. Otherwise waypoints of one case would still lie under the cursor in
// the next.
class CursorSelectionTest : public RunningStoreTest {
protected:
  static constexpr double kMetres = 10.0;  // per pixel
  static constexpr int16_t kCursorX = 400, kCursorY = 240;

  void SetUp() override {
    RunningStoreTest::SetUp();
    Restart();
    data_search_rig::StartDataSearchTask();
    inbox = tMailboxRef::New();
    ASSERT_TRUE(inbox);
  }

  // An empty store with the layer defaults (waypoints, icons, routes and
  // trails shown) and the chart page in its normal mode.
  static void Clear() {
    tInterfaceDataStorage storage;
    // Routes go first, while the waypoints their legs name still exist.
    storage.DeleteAllRoutes();
    storage.DeleteAllWaypoints();
    storage.DeleteAllIcons();
    storage.DeleteAllTrails();
    Layers({});
    PutMapSettings(0, tMapSettings{});
  }
  // Layer flags: the defaults with the given ones switched off.
  static void Layers(std::initializer_list<int32_t> off) {
    uint8_t flags[kOptions31Size];
    // The flags are rebuilt from the defaults each time, so a call replaces the previous choice
    // instead of adding to it, and an empty list brings all the defaults back.
    std::copy(std::begin(kOptions31Defaults), std::end(kOptions31Defaults), flags);
    for (int32_t i : off) flags[i] = 0;
    // An ASSERT leaves only this helper, not the test that called it, and needs a function
    // returning void. The helpers below return slots and therefore use EXPECT.
    ASSERT_EQ(WritePlotterOptions31(0, flags), 0);
  }

  static int16_t Waypoint(tMercatorPoint at, int32_t kind = 0) {
    tWaypointRecord record;
    record.Position = at;
    record.Kind = kind;
    // Kind 0 is a user's waypoint, and the scenes pass 1 for a point that exists only as part of a
    // route. The kind decides which layer flag governs the point, as the cases below show.
    record.Name = tString(kind == 0 ? "W" : "(1)");
    int16_t slot = -1;
    EXPECT_EQ(tInterfaceDataStorage().AddWaypoint(record, slot), 0);
    return slot;
  }
  static int16_t WaypointAt(double px, double py, int32_t kind = 0) {
    return Waypoint(At(kMetres, px, py), kind);
  }
  static int16_t Route(std::initializer_list<int16_t> waypoints, bool visible = true) {
    tInterfaceDataStorage storage;
    int16_t route = -1;
    EXPECT_EQ(storage.AddRoute(0, route), 0);
    int32_t leg = 0;
    // Legs are stored in the order given, and a slot may appear more than once, which the counting
    // tests use. The waypoints must already be stored, since a leg holds only their slot.
    for (int16_t w : waypoints) EXPECT_EQ(storage.InsertRouteLeg(route, leg++, w), 0);
    EXPECT_EQ(storage.SetRouteVisible(route, visible ? 1 : 0), 0);
    EXPECT_EQ(storage.SaveRoute(route), 0);
    return route;
  }
  // A shown trail of the points; connected[i] joins point i to point i - 1.
  static int16_t Trail(const std::vector<tMercatorPoint>& points, const std::vector<bool>& connected) {
    tInterfaceDataStorage storage;
    int16_t trail = -1;
    EXPECT_EQ(storage.AddTrail(trail), 0);
    // The limit is set to the maximum before any point is added, because one test stores 2500
    // points in a single trail.
    EXPECT_EQ(storage.SetTrailPointLimit(trail, kMaxTrailPoints), 0);
    EXPECT_EQ(storage.SetTrailFlag(trail, 1), 0);
    tTrailPoints block;
    block.Resize(int32_t(points.size()));
    block.SetCount(int32_t(points.size()));
    // Both lists are indexed together without a check, so connected must be at least as long as
    // points. The first point has none before it, and the tests pass false for it.
    for (size_t i = 0; i < points.size(); ++i) {
      block.PointAt(int32_t(i)) = points[i];
      block.SetConnected(int32_t(i), connected[i]);
    }
    EXPECT_EQ(storage.AddTrailPoints(trail, block), 0);
    return trail;
  }

  // Posts one selection (number 2, 4, 6 or 100) and collects its replies.
  std::vector<tAnswer> Ask(int16_t number, const tViewport& view, const tMercatorPoint& cursor,
                           int16_t radius) {
    tPackageDataSearch search;
    // Each question gets a new key and Read checks that the reply carries it, so a reply left over
    // from an earlier question fails the test instead of passing for the current answer.
    const int16_t key = ++key_;
    switch (number) {
      case kMsgDRFindSelectedWaypoint:
        search.FindSelectedWaypoint(key, 0, cursor, view, radius, inbox->Address());
        break;
      case kMsgDRFindSelectedRoute:
        search.FindSelectedRoute(key, 0, cursor, view, radius, inbox->Address());
        break;
      case kMsgDRFindSelectedIcon:
        search.FindSelectedIcon(key, 0, cursor, view, radius, inbox->Address());
        break;
      default: search.FindSelectedTrail(key, 0, cursor, view, radius, inbox->Address()); break;
    }
    std::vector<tAnswer> answers;
    // A waypoint question may be answered by two messages, the route reply first and the waypoint
    // reply last, so a route reply ends the loop only when a route was asked for. A waypoint
    // question that finds nothing gets the waypoint reply alone. Wait is given no limit here, so a
    // missing last reply would hold the test at this point.
    for (;;) {
      EXPECT_EQ(inbox->Wait(), 0);
      tMessageRef m;
      inbox->Receive(&m);
      answers.push_back(Read(m, key));
      if (m->number != kMsgDRRouteSelected || number == kMsgDRFindSelectedRoute) return answers;
    }
  }
  std::vector<tAnswer> AskAtCursor(int16_t number, int16_t radius = 10) {
    // With 10 m to a pixel, the default radius of 10 pixels is 100 m around north 2390, east 4000.
    return Ask(number, View(kMetres), At(kMetres, kCursorX, kCursorY), radius);
  }

  tAnswer Read(const tMessageRef& m, int16_t key) {
    // The message number picks the type to read the message as, so it is tested before any field
    // is touched. An unknown number fails the test and returns an answer holding nothing but that
    // number.
    tAnswer a{m->number};
    switch (m->number) {
      case kMsgDRWaypointSelected: {
        const auto& r = *MessageAs<tMsgDRWaypointSelected>(m);
        EXPECT_EQ(r.key, key);
        a.Found = r.found, a.Slot = r.waypoint;
        break;
      }
      case kMsgDRRouteSelected: {
        const auto& r = *MessageAs<tMsgDRRouteSelected>(m);
        EXPECT_EQ(r.key, key);
        a.Found = r.found, a.Slot = r.route, a.Second = r.waypoint, a.ByLine = r.byLine;
        break;
      }
      case kMsgDRIconSelected: {
        const auto& r = *MessageAs<tMsgDRIconSelected>(m);
        EXPECT_EQ(r.key, key);
        a.Found = r.found, a.Slot = r.icon;
        break;
      }
      case kMsgDRTrailSelected: {
        const auto& r = *MessageAs<tMsgDRTrailSelected>(m);
        EXPECT_EQ(r.key, key);
        a.Found = r.found, a.Slot = r.trail;
        // Only trail replies carry a point, so it is kept beside the answer. It is overwritten by
        // a miss as well, so read it right after a reply that found something.
        LastTrailPoint = r.point;
        break;
      }
      default: ADD_FAILURE() << "reply " << m->number;
    }
    return a;
  }

  tWatchdog watchdog{60};
  tMailboxRef inbox;
  int16_t key_ = 0;
  tMercatorPoint LastTrailPoint;
};

constexpr int16_t W = kMsgDRWaypointSelected, R = kMsgDRRouteSelected;

// When a waypoint is found, a route reply comes first even if no route uses it, with found 0 and
// both slots -1. When nothing is found, no route reply is sent at all.
TEST_F(CursorSelectionTest, WaypointsAndRoutePointsUnderTheCursor) {
  struct tCase {
    const char* What;
    // Builds the scene and answers the replies expected.
    std::function<std::vector<tAnswer>()> Build;
    int16_t Radius = 10;
  };
  const tCase cases[] = {
      {"radius 0 takes only the waypoint on the cursor's pixel",
       [] {
         // Slots are known only once the records are stored, which is why each case builds its
         // scene and its expected replies in one function. The other waypoint is one pixel, 10 m,
         // away and must not count at radius 0.
         const int16_t on = WaypointAt(kCursorX, kCursorY);
         WaypointAt(kCursorX + 1, kCursorY);
         return std::vector<tAnswer>{{R, 0, -1, -1, 0}, {W, 1, on}};
       },
       0},
      {"radius 0 with nothing on the pixel",
       [] {
         WaypointAt(kCursorX, kCursorY + 1);
         return std::vector<tAnswer>{{W, 0, -1}};
       },
       0},
      {"at equal distance the later waypoint wins",
       [] {
         WaypointAt(kCursorX - 5, kCursorY);
         // Both lie 50 m from the cursor, so a candidate at the same distance has to replace the
         // one held. A strict comparison would keep the earlier one.
         const int16_t later = WaypointAt(kCursorX + 5, kCursorY);
         return std::vector<tAnswer>{{R, 0, -1, -1, 0}, {W, 1, later}};
       }},
      {"a nearer waypoint wins over a later one",
       [] {
         // The nearer one is stored first here, so being later can only break a tie.
         const int16_t nearer = WaypointAt(kCursorX - 2, kCursorY);
         WaypointAt(kCursorX + 5, kCursorY);
         return std::vector<tAnswer>{{R, 0, -1, -1, 0}, {W, 1, nearer}};
       }},
      {"a candidate exactly on the radius counts",
       [] {
         // Ten pixels are exactly the 100 m radius, so the limit itself is included.
         const int16_t edge = WaypointAt(kCursorX, kCursorY - 10);
         WaypointAt(kCursorX + 11, kCursorY);
         return std::vector<tAnswer>{{R, 0, -1, -1, 0}, {W, 1, edge}};
       }},
      {"a route point of a hidden route that is not followed is never reported",
       [] {
         Route({WaypointAt(kCursorX, kCursorY, 1), WaypointAt(kCursorX + 200, kCursorY, 1)}, false);
         return std::vector<tAnswer>{{W, 0, -1}};
       }},
      {"a route point alone: the route reply, then the point as the waypoint",
       [] {
         const int16_t point = WaypointAt(kCursorX + 3, kCursorY, 1);
         const int16_t route = Route({point, WaypointAt(kCursorX + 200, kCursorY, 1)});
         return std::vector<tAnswer>{{R, 1, route, point, 0}, {W, 1, point}};
       }},
      {"a waypoint routes use names the latest of them, shown or not",
       [] {
         const int16_t w = WaypointAt(kCursorX, kCursorY);
         const int16_t far = WaypointAt(kCursorX + 300, kCursorY);
         Route({w, far, w});
         // This route is hidden and is still the one named. The first holds w twice, and the
         // third, though later, doesn't contain w.
         const int16_t latest = Route({far, w}, false);
         Route({far});
         return std::vector<tAnswer>{{R, 1, latest, w, 0}, {W, 1, w}};
       }},
      {"a nearer user waypoint of a route replaces a route point further off",
       [] {
         const int16_t point = WaypointAt(kCursorX + 6, kCursorY, 1);
         const int16_t first = Route({point, WaypointAt(kCursorX + 200, kCursorY, 1)});
         const int16_t w = WaypointAt(kCursorX + 1, kCursorY);
         // The route reported has to change along with the waypoint: w at 1 pixel beats the point
         // at 6, so its own route is named and not the first one.
         const int16_t second = Route({w});
         (void)first;
         return std::vector<tAnswer>{{R, 1, second, w, 0}, {W, 1, w}};
       }},
      {"with the waypoint layer off only route points count",
       [] {
         Layers({kShowWaypoints});
         // This waypoint lies right on the cursor and would win by distance. With its layer off,
         // the route point 4 pixels away is taken instead.
         WaypointAt(kCursorX, kCursorY);
         const int16_t point = WaypointAt(kCursorX + 4, kCursorY, 1);
         const int16_t route = Route({point});
         return std::vector<tAnswer>{{R, 1, route, point, 0}, {W, 1, point}};
       }},
      {"with the route layer off route points are passed over",
       [] {
         Layers({kShowRoutes});
         Route({WaypointAt(kCursorX, kCursorY, 1)});
         return std::vector<tAnswer>{{W, 0, -1}};
       }},
      {"a chart target point (kind 2) is passed over",
       [] {
         WaypointAt(kCursorX, kCursorY, 2);
         return std::vector<tAnswer>{{W, 0, -1}};
       }},
      {"a waypoint 65,536 pixels away does not wrap onto the cursor",
       [] {
         // 65,536 is 2^16, so a pixel offset cut to 16 bits would come out as 0, right on the
         // cursor. The two waypoints try this across and down the screen.
         WaypointAt(kCursorX + 65536, kCursorY);
         WaypointAt(kCursorX, kCursorY - 65536);
         return std::vector<tAnswer>{{W, 0, -1}};
       }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    Clear();
    // The scene must be built before the question is posted, as the task searches what the store
    // holds by then.
    const std::vector<tAnswer> expected = c.Build();
    EXPECT_EQ(AskAtCursor(kMsgDRFindSelectedWaypoint, c.Radius), expected);
  }
}

// In the first two cases the waypoint is off the screen but only 7 pixels from the cursor: from 2
// to -5 across, and from 478 to 485 down, where 479 is the last row. In the third it is 14 pixels
// away.
TEST_F(CursorSelectionTest, TheViewIsGrownByTheRadiusNotMore) {
  const tViewport view = View(kMetres);
  const struct {
    const char* What;
    tMercatorPoint Cursor, Waypoint;
    bool Found;
  } cases[] = {
      {"just left of the screen, within the radius", At(kMetres, 2, 240), At(kMetres, -5, 240), true},
      {"just below the screen, within the radius", At(kMetres, 400, 478), At(kMetres, 400, 485), true},
      {"beyond the radius off the screen", At(kMetres, 2, 240), At(kMetres, -12, 240), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Clear();
    const int16_t w = Waypoint(c.Waypoint);
    const std::vector<tAnswer> answers = Ask(kMsgDRFindSelectedWaypoint, view, c.Cursor, 10);
    // Only the last reply is compared, since a found waypoint is preceded by a route reply.
    EXPECT_EQ(answers.back(), (tAnswer{W, c.Found ? 1 : 0, c.Found ? w : -1}));
  }
}

// With the layer on, the route's own visible flag decides. With it off, the chart page's mode
// decides for the route in its slot: a hidden route is found while the page shows it, and a
// visible one is not while the page measures.
TEST_F(CursorSelectionTest, RouteLinesFollowTheLayerOrTheChartPagesRoute) {
  const struct {
    const char* What;
    bool LayerOn;
    bool Visible;
    int32_t Mode;
    bool Found;
  } cases[] = {
      {"a shown route with its layer on", true, true, kChartModeNormal, true},
      {"a hidden route with its layer on", true, false, kChartModeNormal, false},
      {"layer off, the page showing the route", false, false, kChartModeShowRoute, true},
      {"layer off, the page building the route", false, true, kChartModeBuildRoute, true},
      {"layer off, the page measuring", false, true, kChartModeMeasure, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Clear();
    if (!c.LayerOn) Layers({kShowRoutes});
    // The leg passes 3 pixels above the cursor; its ends are far away.
    const int16_t route = Route({WaypointAt(100, kCursorY - 3), WaypointAt(700, kCursorY - 3)}, c.Visible);
    tMapSettings settings;
    settings.mode = c.Mode;
    // The page names this route in all the cases, even in normal mode, so a slot alone doesn't
    // make a route count.
    settings.routeSlot = route;
    ASSERT_TRUE(PutMapSettings(0, settings));
    // A hit on a line names no waypoint, so that slot is -1 and the by-line flag is 1. The flag is
    // 1 in a miss too.
    EXPECT_EQ(AskAtCursor(kMsgDRFindSelectedRoute),
              (std::vector<tAnswer>{{R, c.Found ? 1 : 0, c.Found ? route : -1, -1, 1}}));
  }
}

// This model's store keeps no icons: the scan is run over a list of its
// own, the layer flag through the task.
TEST_F(CursorSelectionTest, IconsAreFoundAtAnyScaleWaypointsOnlyWhereTheyAreDrawn) {
  for (double m : {10.0, 20000.0}) {
    SCOPED_TRACE(m);
    Clear();
    const tMercatorPoint far = At(m, 100, 100), here = At(m, kCursorX + 2, kCursorY);
    const tCursorQuery query{0, At(m, kCursorX, kCursorY), View(m), 10};
    const tIconHit icon =
        FindIconAmong(query, {tIconRecord{far.y, far.x, 3}, tIconRecord{here.y, here.x, 4}});
    EXPECT_TRUE(icon.Found);
    // The hit is reported as the index in the list: the second record gives 1, not the 4 it holds.
    EXPECT_EQ(icon.Icon, 1);
    const int16_t w = Waypoint(here);
    // The place is 2 pixels from the cursor at both scales, so the distance can't explain the
    // difference. The waypoint is expected at 10 m a pixel and not at 20000.
    const bool drawn = m < 4000;
    EXPECT_EQ(Ask(kMsgDRFindSelectedWaypoint, query.View, query.Cursor, 10).back(),
              (tAnswer{W, drawn ? 1 : 0, drawn ? w : -1}));
  }
  EXPECT_FALSE(FindIconAmong({0, At(kMetres, 400, 240), View(kMetres), 10}, {tIconRecord{0, 0, 1}}).Found);
  // Icon and trail replies give slot 0 when nothing is found, where waypoint and route replies
  // give -1. Slot 0 says nothing there without the found flag.
  EXPECT_EQ(AskAtCursor(kMsgDRFindSelectedIcon), (std::vector<tAnswer>{{kMsgDRIconSelected, 0, 0}}));
}

// A 2500-point trail is read in chunks of 1000, 1000 and 500: the segment
// across each chunk boundary is tested when its later point is connected.
TEST_F(CursorSelectionTest, TrailSegmentsAcrossChunkBoundaries) {
  const tMercatorPoint cursor = At(kMetres, kCursorX, kCursorY);
  const struct {
    const char* What;
    int32_t Boundary;  // the later point of the segment through the cursor
    bool Connected;
  } cases[] = {
      {"first boundary, connected", 1000, true},  {"first boundary, not connected", 1000, false},
      {"second boundary, connected", 2000, true}, {"second boundary, not connected", 2000, false},
      {"inside the last chunk", 2300, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Clear();
    // Every point far off screen and unconnected but the two ends of a
    // segment through the cursor, each 100 pixels from it.
    std::vector<tMercatorPoint> points(2500);
    std::vector<bool> connected(2500, false);
    // The other points are put thousands of pixels off the screen, so they can't match by
    // themselves.
    for (int32_t i = 0; i < 2500; ++i) points[size_t(i)] = At(kMetres, 5000 + i, -3000);
    // For boundary 1000 the segment runs from point 999, the last of the first chunk, to point
    // 1000, the first of the second. The scan has to carry the earlier point over, or the segment
    // would be lost.
    points[size_t(c.Boundary - 1)] = At(kMetres, kCursorX - 100, kCursorY);
    points[size_t(c.Boundary)] = At(kMetres, kCursorX + 100, kCursorY);
    connected[size_t(c.Boundary)] = c.Connected;
    const int16_t trail = Trail(points, connected);
    // Both ends are 100 pixels from the cursor and the radius is 5, so only the line between them
    // can give a hit.
    EXPECT_EQ(AskAtCursor(kMsgDRFindSelectedTrail, 5),
              (std::vector<tAnswer>{{kMsgDRTrailSelected, c.Connected ? 1 : 0, c.Connected ? trail : 0}}));
    if (c.Connected) {
      // The point reported is the place on the line, here midway between the two ends, and not one
      // of the stored points.
      EXPECT_EQ(LastTrailPoint, cursor);
    }
  }
}

TEST_F(CursorSelectionTest, TrailPointsAloneAndHiddenTrails) {
  Clear();
  // The hidden trail's point is right on the cursor, nearer than the shown trail's, so it would
  // win if its flag were ignored.
  const int16_t hidden = Trail({At(kMetres, kCursorX, kCursorY)}, {false});
  ASSERT_EQ(tInterfaceDataStorage().SetTrailFlag(hidden, 0), 0);
  // The point is 30 m east and 20 m south of the cursor, about 36 m and so inside the 50 m radius.
  // None of the three points is connected, so a single point must count by itself.
  const tMercatorPoint lone = At(kMetres, kCursorX + 3, kCursorY + 2);
  const int16_t shown = Trail({At(kMetres, 10, 10), lone, At(kMetres, 790, 470)}, {false, false, false});
  EXPECT_EQ(AskAtCursor(kMsgDRFindSelectedTrail, 5), (std::vector<tAnswer>{{kMsgDRTrailSelected, 1, shown}}));
  EXPECT_EQ(LastTrailPoint, lone);
  // There is no Clear here: the same trails stay stored, and switching the layer off is enough to
  // lose the hit.
  Layers({kShowTrails});
  EXPECT_EQ(AskAtCursor(kMsgDRFindSelectedTrail, 5), (std::vector<tAnswer>{{kMsgDRTrailSelected, 0, 0}}));
}

// With 10 pixels at 3500 m a pixel the radius is 35 km: its square passes
// 2^30 square metres, so distances are compared in units of 2 m. Lines
// just inside and just outside the radius keep their outcome.
TEST_F(CursorSelectionTest, CoarseUnitsAtSmallScalesKeepTheOutcome) {
  constexpr double m = 3500.0;
  const tViewport view = View(m);
  // A shift of 1 halves the lengths before they are squared: the radius of 35000 becomes 17500,
  // and the offsets 34990 and 35010 become 17495 and 17505, still on either side of it.
  ASSERT_EQ(MetricRadius(view, 10).Shift, 1);
  const tMercatorPoint cursor = At(m, kCursorX, kCursorY);
  for (int32_t offset : {34000, 34990, 35010, 36000}) {
    SCOPED_TRACE(offset);
    Clear();
    const bool inside = offset < 35000;
    // The line runs due east and west with the cursor opposite its middle, so its distance is
    // exactly the offset. The ends are 500 km away and can't match as points.
    const tMercatorPoint a{cursor.y + offset, cursor.x - 500000}, b{cursor.y + offset, cursor.x + 500000};
    const int16_t trail = Trail({a, b}, {false, true});
    const int16_t route = Route({Waypoint(a), Waypoint(b)});
    EXPECT_EQ(Ask(kMsgDRFindSelectedTrail, view, cursor, 10),
              (std::vector<tAnswer>{{kMsgDRTrailSelected, inside ? 1 : 0, inside ? trail : 0}}));
    EXPECT_EQ(Ask(kMsgDRFindSelectedRoute, view, cursor, 10),
              (std::vector<tAnswer>{{R, inside ? 1 : 0, inside ? route : -1, -1, 1}}));
  }
}

// The first route uses w twice but counts once, the second counts too, and the third doesn't use
// it: 2 routes, with the second as the latest.
TEST_F(CursorSelectionTest, EachRouteCountsOnceAndTheLatestIsNamed) {
  Clear();
  const int16_t w = WaypointAt(10, 10), other = WaypointAt(20, 20);
  Route({w, other, w});
  const int16_t second = Route({other, w});
  Route({other});
  int16_t count = 0, route = -1;
  ASSERT_EQ(tPackageDataSearch().CountRoutesUsingWaypoint(w, count, route), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(route, second);
  // No route using the waypoint is still a success with result 0. Count and route are overwritten
  // with 0 and -1, so the values of the call before don't stay behind.
  ASSERT_EQ(tPackageDataSearch().CountRoutesUsingWaypoint(WaypointAt(30, 30), count, route), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(route, -1);
}

}  // namespace cursor_selection_test
