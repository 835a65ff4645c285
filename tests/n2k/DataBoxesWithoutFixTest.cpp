// What the chart page's data boxes show when the fix is lost, when there
// never was a source, and when the chosen receiver says "no fix": one table
// over the kinds of box and those states, in both blink phases. Receivers
// on the bus feed the unit's node, the GPS state with its epoch and the
// navigation state, each second in simulated time; every box is formatted
// by the overlay code through the real lookup. A box shows the value its
// source gives now, the last value given marked as such (invalid, in the
// blink's on phase only), or its no-data form: never a number that no
// source gave. The boxes of the fix have one judge, the unit's own fix:
// every second of every state they are steady exactly while the RMC the
// unit sends says A, and what they show is the position that RMC carries.
// The GPS state's broadcasts reach the navigation state as in the unit: the
// satellites straight, the fix through the navigation package, so after
// them; and the GGA with every RMC A carries the satellites of the fix it
// sends, after every message the navigation state takes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "NodeOnBus.h"
#include "TreePaths.h"
#include "events/EventGenerator.h"
#include "events/GPSKV.h"
#include "events/NavigationSentences.h"
#include "events/NmeaSentenceSink.h"
#include "gps/GPSMessages.h"
#include "gps/GPSState.h"
#include "gps/NMEAOutput.h"
#include "gps/NavigationState.h"
#include "graphics/CanvasFixture.h"
#include "graphics/FontTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Maths.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/UnitOptions.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "plotter/overlays/DataOverlays.h"
#include "windows/AngleFormat.h"

namespace {

using n2ktest::Frame;
using n2ktest::Hex;
using n2ktest::PeerName;

enum tState {
  kFix,
  kLostReporting,
  kLostReportingWithoutHeading,
  kLostSilent,
  kNever,
  kPickedNoFixCoordinates,
  kPickedNoFix,
  kPickedLosesFix,
  kFixReturnsWithOtherCounts,
  kSwitchBetweenReceivers,
  kStates
};

const char* const kStateNames[kStates] = {"Fix",
                                          "LostReportingNoFix",
                                          "LostReportingNoFixWithoutHeading",
                                          "LostSilent",
                                          "Never",
                                          "PickedNoFixWithCoordinates",
                                          "PickedNoFixWithout",
                                          "PickedLosesItsFixAndTheStandInStops",
                                          "FixReturnsWithOtherSatelliteCounts",
                                          "SwitchBetweenReceivers"};

// One kind of box and what it shows in each state. A cell reads
//   "=T"  the value T, valid, in both phases;
//   "~T"  T marked invalid in the blink's on phase, nothing in the off phase;
//   "!T"  T, invalid, steady in both phases (a no-data form).
// A position box shows its two lines as "line 1|line 2".
struct tKind {
  const char* Name;
  int32_t DataType;
  const char* Shows[kStates];
};

// H reports 42°21' N 71°03' W with a heading of 90° true, a course of 45°
// true at 5 m/s and 10 m of altitude; the variation there is 14° W (the
// unit shows the heading magnetic). After its fix it reports "no fix" with
// a heading of 180° (or without one), or nothing. In the picked states Q
// gave the fix (42°21.6'), then stopped, while N, picked by the user, says
// "no fix" with or without 42°27'. In the last one Q (42°21') and N
// (42°21.12', 222 m north) both have a fix and the user picks N; N then
// says "no fix" (with 42°27'), Q stands in and then stops. In the next, H
// loses its fix and gets it back twice, each time 0.001° further north and
// with one satellite more (8, 9, 10). In the last, the user picks N, then
// Q, then N again, N's fix made of 11 satellites. The unit's clock reads
// 12:00 on 14 December 2026, the time the fixes carry too; a goto is
// active all along.
const tKind kKinds[] = {
    {"Position",
     2,
     {"=N  42°21.000'|W  71°03.000'", "~N  42°21.000'|W  71°03.000'", "~N  42°21.000'|W  71°03.000'",
      "~N  42°21.000'|W  71°03.000'", "!No data|", "~N  42°21.600'|W  71°03.000'",
      "~N  42°21.600'|W  71°03.000'", "~N  42°21.000'|W  71°03.000'", "=N  42°21.120'|W  71°03.000'",
      "=N  42°21.120'|W  71°03.000'"}},
    {"Heading",
     54,
     {"=104", "=194", "!No data", "!No data", "!No data", "!No data", "!No data", "!No data", "=104",
      "!No data"}},
    {"Course over ground",
     5,
     {"=59", "!No data", "!No data", "!No data", "!No data", "!No data", "!No data", "!No data", "=59",
      "=59"}},
    {"Speed over ground",
     30,
     {"=11.2", "!No data", "!No data", "!No data", "!No data", "!No data", "!No data", "!No data", "=11.2",
      "=11.2"}},
    {"Altitude",
     0,
     {"=33", "!No data", "!No data", "!No data", "!No data", "!No data", "!No data", "!No data", "=33",
      "=33"}},
    {"Fix status",
     114,
     {"=Fix", "=No fix", "=No fix", "=No fix", "=No fix", "=No fix", "=No fix", "=No fix", "=Fix", "=Fix"}},
    {"UTC time",
     25,
     {"=12:00:49", "!--:--", "!--:--", "!--:--", "!--:--", "!--:--", "!--:--", "!--:--", "=12:00:49",
      "=12:00:49"}},
    {"Fix date",
     139,
     {"=12/14/2026", "~12/14/2026", "~12/14/2026", "~12/14/2026", "!No data", "~12/14/2026", "~12/14/2026",
      "~12/14/2026", "=12/14/2026", "=12/14/2026"}},
    {"Local date",
     96,
     {"=12/14/2026", "=12/14/2026", "=12/14/2026", "=12/14/2026", "=12/14/2026", "=12/14/2026", "=12/14/2026",
      "=12/14/2026", "=12/14/2026", "=12/14/2026"}},
    {"Local time",
     24,
     {"=12:00:49", "=12:00:49", "=12:00:49", "=12:00:49", "=12:00:49", "=12:00:49", "=12:00:49", "=12:00:49",
      "=12:00:49", "=12:00:49"}},
    {"Bearing to waypoint",
     6,
     {"=71", "!No data", "!No data", "!No data", "!No data", "!No data", "!No data", "!No data", "=71",
      "=71"}},
    {"Course to steer",
     8,
     {"=83", "!No data", "!No data", "!No data", "!No data", "!No data", "!No data", "!No data", "=83",
      "=83"}},
    {"Distance to waypoint",
     11,
     {"=3.45", "!No data", "!No data", "!No data", "!No data", "!No data", "!No data", "!No data", "=3.45",
      "=3.45"}},
    {"Arrival time",
     13,
     {"=12:30:00", "!--:--", "!--:--", "!--:--", "!--:--", "!--:--", "!--:--", "!--:--", "=12:30:00",
      "=12:30:00"}},
};

// The boxes of the fix, which the unit's judgement of its fix governs.
constexpr int32_t kFixBoxes[] = {2, 5, 30, 25};

struct DataBoxesWithoutFix : n2ktest::NodeOnBus, testing::WithParamInterface<tState> {
  static constexpr uint8_t kH = 0x40, kQ = 0x41, kN = 0x42;
  static constexpr int32_t kStart = 850564800;  // 2026-12-14 12:00:00 UTC
  static constexpr int32_t kTimeOfStart = 12 * 3600;
  static constexpr uint8_t kSatellitesWithoutFix = 3;

  void SetUp() override {
    NodeOnBus::SetUp();
    tEventGenerator::ResetForTest();
    tGPSState::ResetForTest();
    fonttest::UseDemoFonts();
    std::strcpy(GlobalPathsConfig.Slots[7], (FwSourceDir() + "/data/demo/translations/").c_str());
    ResetPhrasesForTest();
    SetLanguage(0);
    SetUnitOptions(GetDefaultUnitOptions(false));  // statute miles, feet, mph; magnetic, automatic variation
    AngleMode = 0;
    SetDataOverlayContext(context_, 0, tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas_)));
    tNavigationState::ResetForTest();
    // The navigation package's mailbox takes the fixes, the event
    // generator's the satellites and the navigation package's records.
    FixInbox = tMailboxRef::New();
    Watch = tMailboxRef::New();
    ASSERT_TRUE(GetGPSState().SubscribeFix(1, FixInbox->Address()));
    ASSERT_TRUE(GetGPSState().SubscribeSatellites(2, Watch->Address()));
    ASSERT_TRUE(NavigationPackageState().SubscribeNavUpdate(3, Watch->Address()));
    // As the navigation state's start does: the GPS begins at the last
    // position the unit kept, which is no fix.
    GetGPSState().SetInitialPosition(tLatLon{0.6309, -1.6728}, 700.0);
    Steps(1000);  // past the source selection's start
    Seen();
  }
  void TearDown() override {
    SetNmeaSentenceSink(nullptr);
    NodeOnBus::TearDown();
    tNavigationState::ResetForTest();
    tGPSState::ResetForTest();
    tEventGenerator::ResetForTest();
    ResetPhrasesForTest();
  }

  // GNSS position data: a fix (of `satellites`), "no fix" with the
  // coordinates, or "no fix" with none, at the second of the unit's clock.
  enum tReport { kWithFix, kNoFixCoordinates, kNoFix };
  std::vector<uint8_t> Gnss(double latitude, tReport report, uint8_t satellites) const {
    // Day 20801 since 1970 (2026-12-14), 10 m, GPS, dilutions 1.2 and 1.5;
    // the reports without a fix name 3 satellites.
    std::vector<uint8_t> data = Hex(
        "00 4151 00000000 0000000000000000 0000000000000000 8096980000000000 13 00 08 7800 9600 00000000 00");
    const uint32_t time = uint32_t(kTimeOfStart + second_) * 10000u;
    for (int i = 0; i < 4; ++i) data[3 + i] = uint8_t(time >> (8 * i));
    const bool coordinates = report != kNoFix;
    const int64_t lat = coordinates ? std::llround(latitude * 1e16) : INT64_MAX;
    const int64_t lon = coordinates ? std::llround(-71.05 * 1e16) : INT64_MAX;
    for (int i = 0; i < 8; ++i) {
      data[7 + i] = uint8_t(uint64_t(lat) >> (8 * i));
      data[15 + i] = uint8_t(uint64_t(lon) >> (8 * i));
    }
    data[33] = satellites;
    if (report != kWithFix) {
      data[31] = 0x03;  // method 0: no fix
      data[33] = kSatellitesWithoutFix;
    }
    return data;
  }
  void Heading(uint8_t address, double degrees) {
    const uint16_t h = uint16_t(std::lround(degrees * kRadiansPerDegree * 10000));
    Inject(Frame(2, 127250, address, {0, uint8_t(h), uint8_t(h >> 8), 0xFF, 0x7F, 0xFF, 0x7F, 0xFC}));
  }
  // A course of 45° true at 5 m/s.
  void Motion(uint8_t address) {
    Inject(Frame(2, 129026, address, {0, 0xFC, 0xAE, 0x1E, 0xF4, 0x01, 0xFF, 0xFF}));
  }

  // Node steps, 5 ms apart, the data sources aged as the node's task ages
  // them.
  void Tick(int count) {
    for (int i = 0; i < count; ++i) {
      Steps(1);
      if (++ticks_ % (tVekt2kHost::kAgeingReload + 1) != 0) continue;
      tNmea2000HostScope lock;
      Node->DataSources().Age();
    }
  }
  // The GPS state's broadcasts, in the order the unit's tasks hand them
  // on: the event generator takes the satellites, the navigation package
  // the fix, whose record the event generator takes next. The GGA goes
  // with the fix it is sent with after every message.
  void Deliver() {
    for (;;) {
      tMessageRef message;
      if (Watch->Receive(&message) == kMailOk && message) {
        if (message->number == kMsgGPSatUpdate && message->packageId == kGPSPackageId)
          ReportedSatellites = MessageAs<tMsgGPSatUpdate>(message)->SatellitesUsed;
        EventGenerator().Dispatch(message);
        CheckTheSatellites();
      } else if (FixInbox->Receive(&message) == kMailOk && message) {
        NavigationPackageState().OnFix(MessageAs<tMsgGPGPSUpdate>(message)->Fix);
      } else {
        break;
      }
    }
    Seen();
  }
  // Seconds of the unit's time: the epoch, then what the receivers send;
  // the boxes of the fix are checked against the unit's RMC and GGA at the
  // start of each second (the fix time-out's moment) and at its end.
  template <class F>
  void Seconds(int count, F send) {
    for (int s = 0; s < count; ++s, ++second_) {
      GetGPSState().OnNewUTCTime(kStart + second_);
      tDateTime utc;
      utc.FromSeconds(kStart + second_);
      EventGenerator().Navigation.OnTimeUpdate(utc, utc);
      CheckTheFixBoxes();
      for (uint8_t address : {kH, kQ, kN}) Claim(address, PeerName(100 + (address - kH)));
      send();
      for (int tenth = 0; tenth < 10; ++tenth) {
        Tick(20);
        Deliver();
      }
      CheckTheFixBoxes();
    }
  }
  void Report(uint8_t address, double latitude, tReport report, uint8_t satellites = 8) {
    InjectFastPacket(3, 129029, address, Gnss(latitude, report, satellites), sequence_++ & 7);
    if (report == kWithFix) FixSatellites[LatitudeShown(latitude)] = std::to_string(satellites);
  }

  // Each state's story, 50 s in all.
  void Play(tState state) {
    {
      // A goto the navigation worked out from the fix: 3 nm at 57.3° true,
      // there at 12:30, steering 68.8° true.
      tLockScope lock(EventGenerator().Lock);
      tGPSKV& nav = EventGenerator().Navigation;
      nav.Navigating = nav.RouteData = nav.WaypointEtaKnown = true;
      nav.BearingToWaypoint = 1.0;
      nav.CourseToSteer = 1.2;
      nav.DistanceToWaypoint = 3.0;
      nav.WaypointEta.FromSeconds(kStart + 1800);
    }
    auto withFix = [&] {
      Heading(kH, 90.0);
      Motion(kH);
      Report(kH, 42.35, kWithFix);
    };
    switch (state) {
      case kFix: Seconds(50, withFix); break;
      case kLostReporting:
      case kLostReportingWithoutHeading:
        Seconds(20, withFix);
        Seconds(30, [&] {
          if (state == kLostReporting) Heading(kH, 180.0);
          Report(kH, 42.35, kNoFix);
        });
        break;
      case kLostSilent:
        Seconds(20, withFix);
        Seconds(30, [] {});
        break;
      case kNever: Seconds(50, [] {}); break;
      case kPickedNoFixCoordinates:
      case kPickedNoFix: {
        const tReport says = state == kPickedNoFix ? kNoFix : kNoFixCoordinates;
        Seconds(20, [&] {
          Report(kQ, 42.36, kWithFix);
          Report(kN, 42.45, says);
        });
        Node->SetSourceFromPage(kPositionSelection, PeerName(102), 0, false);
        Seconds(30, [&] { Report(kN, 42.45, says); });
        break;
      }
      case kPickedLosesFix:
        Seconds(5, [&] {
          Report(kQ, 42.35, kWithFix);
          Report(kN, 42.352, kWithFix);
        });
        Node->SetSourceFromPage(kPositionSelection, PeerName(102), 0, false);
        Seconds(10, [&] {
          Report(kQ, 42.35, kWithFix);
          Report(kN, 42.352, kWithFix);
        });
        EXPECT_EQ(Shown(2, true).Text, "N  42°21.120'|W  71°03.000'") << "the picked receiver's fix";
        Seconds(15, [&] {
          Report(kQ, 42.35, kWithFix);
          Report(kN, 42.45, kNoFixCoordinates);
        });
        EXPECT_EQ(Shown(2, true).Text, "N  42°21.000'|W  71°03.000'") << "the stand-in's fix";
        Seconds(20, [&] { Report(kN, 42.45, kNoFixCoordinates); });
        break;
      case kFixReturnsWithOtherCounts:
        for (const int fix : {0, 1, 2}) {
          Seconds(10, [&] {
            Heading(kH, 90.0);
            Motion(kH);
            Report(kH, 42.35 + fix * 0.001, kWithFix, uint8_t(8 + fix));
          });
          if (fix == 2) break;
          Seconds(10, [&] {
            Heading(kH, 90.0);
            Report(kH, 42.35, kNoFix);
          });
        }
        break;
      case kSwitchBetweenReceivers:
        for (const uint8_t picked : {kN, kQ, kN}) {
          Node->SetSourceFromPage(kPositionSelection, PeerName(100 + (picked - kH)), 0, false);
          Seconds(picked == kQ ? 20 : 15, [&] {
            Motion(kQ);
            Motion(kN);
            Report(kQ, 42.35, kWithFix);
            Report(kN, 42.352, kWithFix, 11);
          });
        }
        break;
      case kStates: break;
    }
  }

  // A position field of an NMEA sentence (ddmm.mmmm or dddmm.mmmm and its
  // hemisphere) as a box shows it.
  static std::string AsShown(const std::string& field, const std::string& hemisphere) {
    const size_t point = field.find('.');
    if (point == std::string::npos || point < 2) return "?";
    return Shown(hemisphere, std::stoi(field.substr(0, point - 2)), std::stod(field.substr(point - 2)));
  }
  static std::string Shown(const std::string& hemisphere, int degrees, double minutes) {
    char text[32];
    std::snprintf(text, sizeof text, "%s  %d°%06.3f'", hemisphere.c_str(), degrees, minutes);
    return text;
  }
  static std::string LatitudeShown(double degrees) {
    return Shown("N", int(degrees), (degrees - int(degrees)) * 60.0);
  }
  // The unit's RMC and GGA now.
  static std::vector<std::string> Sent() {
    const std::vector<std::string> sent = NavigationSentences(kNMEAOutputRMC | kNMEAOutputGGA);
    EXPECT_EQ(sent.size(), 2u);
    return sent;
  }
  // An RMC A goes out with the satellites of the fix it carries, never with
  // those of a report without one, nor with another source's. An RMC V
  // goes with the receiver's own report, once every broadcast was taken
  // (settled): none waits for a bridge that is over.
  void CheckTheSatellites(bool settled = false) {
    const std::vector<std::string> sent = Sent();
    if (sent.size() != 2) return;
    const std::vector<std::string> rmc = SentenceFields(sent[0]), gga = SentenceFields(sent[1]);
    ASSERT_GE(rmc.size(), 7u);
    ASSERT_GE(gga.size(), 8u);
    if (rmc[2] != "A") {
      if (settled) {
        EXPECT_EQ(gga[7], std::to_string(ReportedSatellites)) << "at " << second_ << " s: " << sent[1];
      }
      return;
    }
    const auto fix = FixSatellites.find(AsShown(rmc[3], rmc[4]));
    ASSERT_NE(fix, FixSatellites.end()) << "a position no receiver gave: " << sent[0];
    EXPECT_EQ(gga[7], fix->second) << "at " << second_ << " s: " << sent[0] << " " << sent[1];
  }
  // The boxes of the fix are steady exactly while the unit's RMC says A, in
  // the same second; a position shown, steady or blinking, is the one the
  // RMC carries; an RMC A goes out with the satellites of a fix, never with
  // those of a report that has none.
  void CheckTheFixBoxes() {
    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    const std::vector<std::string> rmc = SentenceFields(sent[0]), gga = SentenceFields(sent[1]);
    ASSERT_GE(rmc.size(), 7u);
    ASSERT_GE(gga.size(), 8u);
    SCOPED_TRACE("at " + std::to_string(second_) + " s: " + sent[0] + " " + sent[1]);
    const bool fix = rmc[2] == "A";
    for (const int32_t type : kFixBoxes) EXPECT_EQ(Shown(type, true).Valid, fix) << "box " << type;
    const std::string position = Shown(2, true).Text;
    if (position != "No data|") {
      EXPECT_EQ(position, AsShown(rmc[3], rmc[4]) + "|" + AsShown(rmc[5], rmc[6]));
    }
    CheckTheSatellites(true);
  }

  struct tShown {
    std::string Text;
    bool Valid;
  };
  tShown Shown(int32_t type, bool blinkOn) {
    tDataBoxOptions box;
    box.SetDefaults(tDeviceDataIdent(type, 0, true), 2, 0, false, false, true);
    SetDataOverlaysReformat(blinkOn);
    FormatDataBox(box, context_);
    const tDataText& t = box.Texts;
    std::string text = t.Value.ToUtf8().Get();
    if (type == 2) text += "|" + std::string(t.Unit.ToUtf8().Get());
    return {text, t.ValueValid != 0};
  }

  tMailboxRef FixInbox;
  tMailboxRef Watch;
  // The satellites of each fix a receiver gave, by its latitude as shown.
  std::map<std::string, std::string> FixSatellites;
  // The count the GPS state's last satellite broadcast gave.
  int ReportedSatellites = 0;
  tTestCanvas canvas_{800, 480};
  tDataOverlay context_;
  int second_ = 0;
  int ticks_ = 0;
  uint8_t sequence_ = 0;
};

TEST_P(DataBoxesWithoutFix, EachBoxShowsItsSourcesValueTheLastOneMarkedOrNoData) {
  const tState state = GetParam();
  Play(state);
  for (const tKind& kind : kKinds) {
    const std::string cell = kind.Shows[state];
    const char mark = cell[0];
    const std::string text = cell.substr(1);
    for (const bool blinkOn : {true, false}) {
      SCOPED_TRACE(std::string(kind.Name) + (blinkOn ? ", blink on" : ", blink off"));
      const tShown shown = Shown(kind.DataType, blinkOn);
      const bool blank = mark == '~' && !blinkOn;
      EXPECT_EQ(shown.Text, blank ? std::string(kind.DataType == 2 ? "|" : "") : text);
      EXPECT_EQ(shown.Valid, mark == '=');
    }
  }
}

INSTANTIATE_TEST_SUITE_P(States, DataBoxesWithoutFix,
                         testing::Values(kFix, kLostReporting, kLostReportingWithoutHeading, kLostSilent,
                                         kNever, kPickedNoFixCoordinates, kPickedNoFix, kPickedLosesFix,
                                         kFixReturnsWithOtherCounts, kSwitchBetweenReceivers),
                         [](const testing::TestParamInfo<tState>& info) { return kStateNames[info.param]; });

}  // namespace
