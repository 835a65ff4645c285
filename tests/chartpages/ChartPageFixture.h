#pragma once
// The chart page's test harness: the GPS pages' store, fonts, phrases and
// canvas, a clock the test moves, a scripted vessel in the navigation
// state, and the frame tracker's answers given by hand (no plotter task
// runs, so the page's requests wait until the test says how they went).

#include <gtest/gtest.h>

#include <cmath>

#include "GPSPageFixture.h"
#include "chartpages/WndGPSMap.h"
#include "events/EventGenerator.h"
#include "gps/Positions.h"
#include "groups/GroupManager.h"
#include "kernel/Maths.h"
#include "kernel/Time.h"
#include "plotter/MapSettings.h"

inline uint32_t& ChartTestClock() {
  static uint32_t now = 0;
  return now;
}

class ChartPageTest : public GPSPageTest {
public:
  static constexpr double kDegree = kRadiansPerDegree;

  void SetUp() override {
    GPSPageTest::SetUp();
    ChartTestClock() = 1000000;
    SetMillisecondSourceForTest([] { return ChartTestClock(); });
  }
  void TearDown() override {
    if (Page) {
      Page->Deactivate();
      Page = nullptr;
    }
    SetMillisecondSourceForTest(nullptr);
    GPSPageTest::TearDown();
  }
  static void Advance(uint32_t ms) { ChartTestClock() += ms; }

  // The page of {0, 3002} opened on the test canvas.
  tWndGPSMap& Open(int16_t width = 800, int16_t height = 480) {
    Page = tRef<tWndGPSMap>::New(Record(kChartPageWindow, width, height));
    Page->CanvasWidth = 800;
    Page->CanvasHeight = 480;
    // Opened as the group manager opens a page, under its locks: the page
    // asks it how many windows are active.
    tGroupManager::Global().CallAsManagerForTest([this] { Page->HandleCommand(kCommandOpen, 0, 0); });
    return *Page;
  }

  // A fix at the position (degrees) with course (degrees) and speed, as a
  // navigation update; heading < 0 for none.
  static void ScriptVessel(double latitude, double longitude, double course, double knots, bool valid = true,
                           double heading = -1.0) {
    tNavRecord record;
    tGPSFix& fix = record.Fix;
    fix.Valid = fix.PositionValid = valid ? 1 : 0;
    fix.Latitude = latitude * kDegree;
    fix.Longitude = longitude * kDegree;
    fix.CourseOverGround = course * kDegree;
    fix.SpeedOverGround = knots;
    fix.HeadingValid = heading >= 0.0 ? 1 : 0;
    fix.Heading = heading >= 0.0 ? heading : 0.0;
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.Navigation.Current = record;
  }

  static void StoreOptions(const tChartWindowOptions& options) { PutChartWindowOptions(0, options); }
  static void StoreSettings(const tMapSettings& settings) { PutMapSettings(0, settings); }

  // The tracker's answers for the page's last request, as the plotter's
  // replies would bring them: a layer drawn (16), the frame done (17, then
  // 18 once nothing is outstanding), the frame aborted (18).
  void FrameUpdated() { EventGenerator().FrameTracker.OnFrameUpdated(int16_t(Page->LastFrame), 0, 0, 0); }
  void FrameDone() { EventGenerator().FrameTracker.OnFrameDone(int16_t(Page->LastFrame), 0, 0, 0); }
  void FrameAborted() { EventGenerator().FrameTracker.OnFrameAborted(int16_t(Page->LastFrame)); }
  static int32_t Pending() {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    return generator.FrameTracker.PendingCount();
  }

  tRef<tWndGPSMap> Page;
};
