/*
 * Puts the navigation state under a millisecond clock that moves only by hand, with the alarm list
 * enabled, so a test can feed it records and read raised alarms back as trace text. The base
 * fixture is set up first, and the clock source is taken away before the base is torn down.
 * Waypoints and routes go through the data storage, and the slots handed back are what later route
 * calls take.
 */
#pragma once
// The event generator on a fresh store with alarms traced, a test clock,
// and helpers that make navigation records, waypoints and routes.

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "EventGeneratorFixture.h"
#include "alarms/AlarmList.h"
#include "events/GPSKV.h"
#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

inline uint32_t& NavigationClock() {
  static uint32_t now = 1000;
  return now;
}

class NavigationTest : public EventGeneratorTest {
protected:
  void SetUp() override {
    EventGeneratorTest::SetUp();
    tAlarmList::Enable(true);
    NavigationClock() = 1000;
    SetMillisecondSourceForTest([] { return NavigationClock(); });
    // Cleared last, so lines traced during set-up do not count in a test.
    ClearTraceLines();
  }
  void TearDown() override {
    SetMillisecondSourceForTest(nullptr);
    EventGeneratorTest::TearDown();
  }

  static tGPSKV& Nav() { return EventGenerator().Navigation; }

  static int CountTrace(const std::string& text) {
    int n = 0;
    for (const auto& line : TraceRing.lines) n += std::strstr(line, text.c_str()) != nullptr;
    return n;
  }
  // The colon keeps alarm 1 from matching "Alarm 11:" and leaves "Alarm 17 cleared" lines out.
  static int Raised(int alarm) { return CountTrace("Alarm " + std::to_string(alarm) + ":"); }

  // A fix at degrees of latitude and longitude.
  static tNavRecord Fix(double latitudeDeg, double longitudeDeg, bool valid = true, bool differential = false,
                        int32_t kind = 0, bool simulated = false) {
    tNavRecord r;
    // Valid stays 1 even for a record without a position: only PositionValid follows the argument,
    // and the coordinates are filled in either way.
    r.Fix.Valid = 1;
    r.Fix.PositionValid = valid;
    r.Fix.Differential = differential;
    r.Fix.DifferentialMode = kind;
    r.Fix.Simulated = simulated;
    r.Fix.Latitude = latitudeDeg * kRadiansPerDegree;
    r.Fix.Longitude = longitudeDeg * kRadiansPerDegree;
    return r;
  }

  static tLatLon Degrees(double latitude, double longitude) {
    return tLatLon{latitude * kRadiansPerDegree, longitude * kRadiansPerDegree};
  }

  static int16_t AddWaypoint(double latitude, double longitude, const char* name) {
    tWaypointRecord record;
    record.Position = LatLonToMercator(Degrees(latitude, longitude));
    record.Name = tString(name);
    record.Symbol = 10000;
    int16_t slot = -1;
    EXPECT_EQ(tInterfaceDataStorage().AddWaypoint(record, slot), 0);
    return slot;
  }

  static int16_t AddRoute(std::initializer_list<int16_t> waypoints, const char* name = "Route") {
    tInterfaceDataStorage storage;
    int16_t route = -1;
    EXPECT_EQ(storage.AddRoute(0, route), 0);
    storage.SetRouteName(route, tString(name));
    int32_t leg = 0;
    // The leg index counts up from 0, so the list's order becomes the route's order.
    for (int16_t w : waypoints) EXPECT_EQ(storage.InsertRouteLeg(route, leg++, w), 0);
    EXPECT_EQ(storage.SaveRoute(route), 0);
    return route;
  }

  static int16_t Leg(int16_t route, int32_t leg) {
    int16_t slot = -1;
    tInterfaceDataStorage().GetRouteLeg(route, leg, slot);
    return slot;
  }
};
