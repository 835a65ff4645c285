#pragma once
// The GPS pages' test harness: a fresh store (the settings records the pages
// read), the demo fonts and English phrases, an 800 x 480 canvas the pages
// draw on, the group manager's mailbox their posts reach, and a scripted
// navigation state (tGPSKV) to show.

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TreePaths.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "gps/GPSState.h"
#include "graphics/CanvasFixture.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/Maths.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/StartupFlags.h"
#include "storage/store/StoreTestSupport.h"
#include "windows/WindowFactory.h"
#include "windows/WindowTestSupport.h"

inline std::string Text(const tString& text) { return std::string(text.ToUtf8().Get()); }

// One satellite of a script: {PRN, azimuth and elevation in degrees, SNR,
// used}; tracked is set for every scripted channel.
struct tScriptedSatellite {
  int16_t Prn;
  double AzimuthDegrees;
  double ElevationDegrees;
  int16_t Snr;
  bool Used = true;
};

class GPSPageTest : public StoreTest {
public:
  void SetUp() override {
    StoreTest::SetUp();
    // Live kernel lock: writing the port settings starts the serial ports'
    // threads.
    ThreadsStarted = 1;
    Restart();
    // A unit of no listed model until the case names one, and the event
    // generator and the GPS package's state afresh.
    ResetProductForTest("");
    tEventGenerator::ResetForTest();
    tGPSState::ResetForTest();
    fonttest::UseDemoFonts();
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    tWindowFactory::Global().RegisterWindowImages();
    Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*Canvas));
    Graphics->SelectImageSet(0);
  }
  void TearDown() override {
    Inbox.Clear();
    StoreTest::TearDown();
  }

  // The creation record of a window of id on the test canvas.
  tWindowCreationRecord Record(const tInt32Pair& id, int16_t width = 800, int16_t height = 480) {
    ids_ = id;
    return PageWindowRecord(ids_, WindowLock, Graphics, width, height);
  }

  // The navigation state's satellites: count in view, the first 13 as
  // records and channels in that order.
  static void ScriptSatellites(std::initializer_list<tScriptedSatellite> satellites, int32_t count = -1) {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tGPSKV& navigation = generator.Navigation;
    for (int32_t i = 0; i < kGPSSatelliteCount; ++i) {
      navigation.Satellites[i] = tGPSSatellite();
      navigation.SatelliteTracks[i] = tGPSSatelliteTrack();
    }
    int32_t i = 0;
    for (const tScriptedSatellite& s : satellites) {
      if (i >= kGPSSatelliteCount) break;
      navigation.SatelliteTracks[i] = {s.Prn, s.AzimuthDegrees * kRadiansPerDegree,
                                       s.ElevationDegrees * kRadiansPerDegree};
      navigation.Satellites[i] = {1, uint8_t(s.Used ? 1 : 0), 0, s.Prn, s.Snr};
      ++i;
    }
    navigation.SatellitesInView = count >= 0 ? count : int32_t(satellites.size());
  }

  // A valid 3D fix at the position (degrees), with an estimated error in
  // feet, SBAS as asked, and the navigation state's local time.
  static void ScriptFix(double latitude, double longitude, double errorFeet, bool differential,
                        const tDateTime& local) {
    tNavRecord record;
    tGPSFix& fix = record.Fix;
    fix.Valid = fix.PositionValid = fix.AltitudeValid = 1;
    fix.Differential = differential ? 1 : 0;
    fix.DifferentialMode = differential ? 2 : 0;
    fix.Latitude = latitude * kRadiansPerDegree;
    fix.Longitude = longitude * kRadiansPerDegree;
    fix.EstimatedPositionError = errorFeet;
    // As a navigation update: the position items are published too.
    tEventGenerator& generator = EventGenerator();
    generator.Navigation.OnNavigationRecord(record);
    tLockScope lock(generator.Lock);
    generator.Navigation.Current = record;
    generator.Navigation.Dops.HorizontalDilution = 1.25f;
    generator.Navigation.CurrentDate = local;
  }

  static tDateTime Date(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute,
                        int16_t second) {
    tDateTime t;
    t.Year = year;
    t.Month = month;
    t.Day = day;
    t.Hour = hour;
    t.Minute = minute;
    t.Second = second;
    return t;
  }

  // The RGB555 value a colour index of the theme has on the test canvas.
  uint16_t Colour(int32_t index) {
    Graphics->SaveState();
    Graphics->SetColour(kSlotDraw, index);
    const uint16_t value = Canvas->GetColour(kSlotDraw);
    Graphics->RestoreState();
    return value;
  }

  // Messages of a number the windows posted to the group manager, and the
  // window pairs of those that carry one.
  int32_t Posted(int16_t number) { return Inbox.Count(number); }
  template <class tMessageClass>
  std::vector<std::pair<int32_t, int32_t>> Pairs(int16_t number) {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const tMessageRef& message : Inbox.Messages())
      if (message->number == number) {
        const tInt32Pair pair = MessageAs<tMessageClass>(message)->Pair();
        pairs.push_back({pair.First, pair.Second});
      }
    return pairs;
  }
  // The repeat interval the windows asked for, by key code (switched on only).
  std::map<int32_t, int32_t> KeyRepeats() {
    std::map<int32_t, int32_t> repeats;
    for (const tMessageRef& message : Inbox.Messages())
      if (message->number == kMsgGMSetKeyRepeat) {
        const auto* repeat = MessageAs<tMsgGMSetKeyRepeat>(message);
        if (repeat->On != 0) repeats[repeat->KeyCode] = repeat->IntervalMs;
      }
    return repeats;
  }
  std::vector<std::pair<int32_t, int32_t>> Opened() { return Pairs<tMsgGMOpenWindow>(kMsgGMOpenWindow); }
  std::vector<std::pair<int32_t, int32_t>> Closed() { return Pairs<tMsgGMCloseWindow>(kMsgGMCloseWindow); }

  tTestCanvas Canvas{800, 480};
  tRef<tPackageGraphics> Graphics;
  tCriticalSection WindowLock{4702, "ComponentServer"};
  tGroupManagerInbox Inbox;

private:
  tInt32Pair ids_;
};
