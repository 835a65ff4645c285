#pragma once
// The route pages over the waypoint pages' rig: routes built in the real
// store, the total lengths answered by the real "DataSearch" task and
// handed to the page as event 48, the leg texts computed by turns of the
// WindowCalculation task run here (or on a thread of the test), and the
// event generator's posts (a route started) caught in a mailbox.

#include <string>
#include <vector>

#include "WaypointPagesFixture.h"
#include "events/Messages.h"
#include "format/Units.h"
#include "kernel/ComponentServer.h"
#include "search/DataSearchMessages.h"
#include "userdata/RouteEditing.h"
#include "userdata/RouteSettings.h"
#include "userdata/WaypointDeletion.h"
#include "userdata/pages/WndGPSEditRoute.h"
#include "userdata/pages/WndGPSRoutes.h"
#include "windows/ListView.h"
#include "windows/WindowCalculationTask.h"
#include "windows/WndPopupBox.h"

namespace routepagestest {

using namespace waypointpagestest;

struct tStarted {
  int32_t Route;
  int32_t Leg;
};

class RoutePagesTest : public WaypointPagesTest {
public:
  void SetUp() override {
    WaypointPagesTest::SetUp();
    events = tMailboxRef::New();
    ASSERT_TRUE(events);
    ComponentServer.RegisterComponent(kEventGeneratorPackage, kPackagePriority, events->Address());
    InstallRouteLegTexts();
    WindowCalculation.ClearRouteJob();
    UseUnits(1, false, true, 0.0f);
  }
  void TearDown() override {
    WindowCalculation.ClearRouteJob();
    for (tRef<tWindow>& window : Opened) {
      if (auto* list = dynamic_cast<tWndGPSRoutes*>(window.Get())) {
        Release(std::move(list->LastChild));
        list->Deactivate();
      }
      if (auto* editor = dynamic_cast<tWndGPSEditRoute*>(window.Get())) {
        Release(std::move(editor->LastChild));
        editor->Deactivate();
      }
    }
    WaypointPagesTest::TearDown();
  }

  // Distance in nautical miles (1) or another selector; bearings true or
  // magnetic with the automatic or a manual variation.
  static void UseUnits(int32_t distance, bool magnetic, bool automatic, float manualDegrees) {
    tUnitOptions units;
    LoadUnitOptions(units);
    units.S[kDistanceSelector] = distance;
    units.S[kHeadingReferenceSelector] = magnetic ? 1 : 0;
    units.VariationAutomatic = automatic;
    units.Variation = manualDegrees;
    SaveUnitOptions(units);
  }

  static int16_t StoreAt(const char* name, double latitude, double longitude, int32_t kind) {
    tWaypointRecord record;
    record.Name = tString(name);
    record.Position = LatLonToMercator(tLatLon{latitude * kRadiansPerDegree, longitude * kRadiansPerDegree});
    record.Symbol = 10000;
    record.Kind = kind;
    int16_t slot = -1;
    EXPECT_EQ(tInterfaceDataStorage().AddWaypoint(record, slot), 0);
    return slot;
  }
  static int16_t MakeRoute(const char* name, const std::vector<int16_t>& points, bool reversed = false) {
    tInterfaceDataStorage storage;
    int16_t route = -1;
    EXPECT_EQ(storage.AddRoute(0, route), 0);
    storage.SetRouteName(route, tString(name));
    for (size_t i = 0; i < points.size(); ++i)
      EXPECT_EQ(storage.InsertRouteLeg(route, int32_t(i), points[i]), 0);
    storage.SetRouteFlag(route, reversed ? 1 : 0);
    storage.SaveRoute(route);
    return route;
  }
  static int32_t RouteCount() {
    int16_t count = 0;
    tInterfaceDataStorage().GetRouteCount(count);
    return count;
  }
  static int32_t LegCount(int32_t route) {
    int16_t count = 0;
    tInterfaceDataStorage().GetRouteLegCount(route, count);
    return count;
  }
  static bool Exists(int16_t waypoint) {
    tWaypointRecord record;
    return tInterfaceDataStorage().GetWaypoint(waypoint, record) == 0;
  }
  static std::string NameOf(int16_t waypoint) {
    tWaypointRecord record;
    tInterfaceDataStorage().GetWaypoint(waypoint, record);
    return Text(record.Name);
  }

  tRef<tWndGPSRoutes> OpenRoutes() {
    tRef<tWndGPSRoutes> page = Keep(tRef<tWndGPSRoutes>::New(Parent.Get(), kRouteListId));
    if (!page) return page;
    page->HandleCommand(kCommandOpen, 0, 0);
    page->OnOptionsChanged();
    return page;
  }
  // Replies of the data search until one answers the newest length
  // request; the reply cache hands it to the listening page as event 48.
  void AnswerLength() {
    for (;;) {
      ASSERT_EQ(replies->Wait(), 0);
      tMessageRef reply;
      replies->Receive(&reply);
      ASSERT_TRUE(reply);
      tEventGenerator& generator = EventGenerator();
      int16_t newest = 0;
      {
        tLockScope lock(generator.Lock);
        newest = generator.ReplyCache.TotalDistance.Key;
      }
      const bool answers = reply->number == kMsgDRTotalRouteDistance &&
                           MessageAs<tMsgDRTotalRouteDistance>(reply)->key == newest;
      generator.ReplyCache.OnReply(reply->number, reply);
      if (answers) break;
    }
  }

  tRef<tWndGPSEditRoute> OpenEditor(int32_t route) {
    tRef<tWndGPSEditRoute> page = Keep(tRef<tWndGPSEditRoute>::New(Parent.Get(), route));
    if (!page) return page;
    page->HandleCommand(kCommandOpen, 0, 0);
    page->OnOptionsChanged();
    return page;
  }
  // Turns of the WindowCalculation task until the editor withdrew.
  static void ComputeLegTexts() {
    for (int32_t turns = 0; turns < 1000 && JobPresent(); ++turns) WindowCalculation.RunOnePass();
  }
  static bool JobPresent() {
    tLockScope lock(WindowCalculation.JobLock);
    return bool(WindowCalculation.RouteJob);
  }
  static std::string Cell(const tListView& list, int32_t column, int32_t row) {
    const auto& cells = list.Columns[size_t(column)].TextCells;
    return row < int32_t(cells.size()) ? Text(cells[size_t(row)].Text) : std::string("<none>");
  }
  static std::string PopupTitle(const tRef<tWindow>& window) { return window ? Text(window->Title) : ""; }
  static std::string PopupMessage(const tRef<tWindow>& window) {
    auto* box = dynamic_cast<tWndPopupBox*>(window.Get());
    return box ? Text(box->Message) : "";
  }
  static std::string PhraseText(int32_t id) { return Text(tString(GetPhrase(id, 0))); }

  // The routes the pages asked the event generator to start.
  std::vector<tStarted> Started() {
    std::vector<tStarted> started;
    tMessageRef m;
    while (events->Receive(&m) == 0 && m) {
      if (m->number == kMsgEGNavigateRoute) {
        const auto* start = MessageAs<tMsgEGNavigateRoute>(m);
        started.push_back({start->route, start->leg});
      }
      m = tMessageRef();
    }
    return started;
  }

  tMailboxRef events;
};

}  // namespace routepagestest
