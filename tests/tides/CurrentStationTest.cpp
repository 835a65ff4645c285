// Current stations read from a library's tide data: the two current tables'
// records as the engine loads them, the refusal of a harmonic record that
// lacks pairs, the current now for a chart arrow, and request 97 for the
// demo chart's current station.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>

#include "da5/DA5DemoLibrary.h"
#include "da5/DA5TideWriter.h"
#include "database/MapFeatures.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "plotter/da5/ChartRig.h"
#include "search/StationInformation.h"
#include "storage/flash/FileRead.h"
#include "tides/TidePrediction.h"
#include "tides/TideTestSupport.h"

namespace {

using tide_test::At;

// Writes small tide blocks into memory files and checks what the station loader, the current at a
// time and the information request make of them. In CurrentTablesTest a test fills a
// tDA5TideBlock, Open puts its bytes behind 80 bytes of filler, and Load reads one station at that
// offset into the shared data. CurrentInformationTest works on the installed demo library instead:
// it attaches a map feature, sends the feature's id in a request and takes the answer from its own
// mailbox. Open has to run before the first load or computation on stream.
constexpr int32_t kCurrentTablesAt = 80;

// A block of current stations and records in a memory file.
class CurrentTablesTest : public ::testing::Test {
protected:
  void Open(const tDA5TideBlock& block) {
    // The filler is non-zero so that a read which leaves out the table offset meets odd bytes and
    // not zeros that might pass for an empty table.
    std::vector<uint8_t> bytes(kCurrentTablesAt, 0xAB);
    const tDA5Bytes tables = WriteTideBlock(block);
    bytes.insert(bytes.end(), tables.Data.begin(), tables.Data.end());
    const int fd = memfd_create("currents", 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    stream.OpenHandle(fd);
  }
  // Returns the loader's verdict. Each call loads into the same data, so checks on it belong
  // directly after the Load they are about.
  bool Load(int32_t station, int32_t time = At(2024, 3, 1)) {
    return LoadCurrentStationData(stream, kCurrentTablesAt, station, time, data);
  }
  // Pair i of a record is (i + 1, i / 100) so that each lands where it can
  // be told apart.
  static tDA5CurrentHarmonics Record(uint8_t kind, uint8_t mode, int32_t pairs) {
    tDA5CurrentHarmonics h;
    h.Kind = kind;
    h.AxisMode = mode;
    h.FloodDirection = 70;
    h.EbbDirection = 250;
    // Both datums are exact in binary, so the loaded floats can be compared with EXPECT_EQ.
    h.Datum = 0.25;
    h.Axis2Datum = -0.5;
    for (int32_t i = 0; i < pairs; ++i) h.Pairs.push_back({i + 1.0, i / 100.0});
    return h;
  }

  tFileRead stream;
  tCurrentStationData data;
};

TEST_F(CurrentTablesTest, StationRecordsLoadAsWritten) {
  tDA5TideBlock block;
  // Hours and minutes carry their own signs and are added: -1 h and +30 min is -3600 + 1800 =
  // -1800 s, while -1 h and -30 min is -5400 s. Of the kinds tried, just 1 makes a reference
  // station; 0, 2 and 255 do not.
  struct {
    uint8_t Kind;
    int8_t Hours, Minutes;
    double Factor;
    bool Reference;
    int32_t Seconds;
    float Loaded;
  } const cases[] = {
      {1, 0, 0, 1.0, true, 0, 1.0f},
      {0, -1, 30, 0.5, false, -1800, 0.5f},
      {2, 0, -45, -0.5, false, -2700, -0.5f},
      {255, -1, -30, 1.25, false, -5400, 1.25f},
  };
  for (const auto& c : cases) {
    tDA5CurrentStation station;
    station.Kind = c.Kind;
    // The eight differences are four pairs, hours at the even index and minutes at the odd one,
    // for the four event times checked below.
    for (int32_t i = 0; i < 8; i += 2) {
      station.Differences[i] = c.Hours;
      station.Differences[i + 1] = c.Minutes;
    }
    station.FloodFactor = c.Factor;
    // Twice the flood factor, so that flood and ebb swapped on the way would show.
    station.EbbFactor = 2 * c.Factor;
    station.FloodDirection = 12;
    station.EbbDirection = 345;
    block.CurrentStations.push_back(station);
  }
  // One complete harmonic record serves all four stations; a station whose record is refused would
  // not load at all.
  block.CurrentHarmonics = {Record(0, 0, 37)};
  Open(block);
  for (int32_t i = 0; i < int32_t(std::size(cases)); ++i) {
    const auto& c = cases[i];
    ASSERT_TRUE(Load(i)) << i;
    const tCurrentStationRecord& s = data.Station;
    EXPECT_EQ(s.isReference, c.Reference) << int(c.Kind);
    EXPECT_EQ(s.FloodBeginsSeconds(), c.Seconds) << i;
    EXPECT_EQ(s.MaxFloodSeconds(), c.Seconds) << i;
    EXPECT_EQ(s.EbbBeginsSeconds(), c.Seconds) << i;
    EXPECT_EQ(s.MaxEbbSeconds(), c.Seconds) << i;
    EXPECT_EQ(s.floodSpeedFactor, c.Loaded) << i;
    EXPECT_EQ(s.ebbSpeedFactor, 2 * c.Loaded) << i;
    EXPECT_EQ(s.floodDirection, 12);
    EXPECT_EQ(s.ebbDirection, 345);
  }
  // The block holds stations 0 to 3, so 4 is the first index past the end.
  EXPECT_FALSE(Load(4)) << "no such station";
}

TEST_F(CurrentTablesTest, HarmonicRecordsLoadTheirComponents) {
  tDA5TideBlock block;
  // Mode 0 needs 37 pairs for its one axis, modes 1 and 2 need 74 for two. Mode 2 with 37 pairs
  // therefore lacks its second axis and is refused, as is mode 0 with 36. Kind 1 alone asks for
  // the signed root.
  struct {
    uint8_t Kind, Mode;
    int32_t Pairs;
    bool Loads, SignedRoot;
  } const cases[] = {
      {1, 0, 37, true, true},   {2, 0, 74, true, false},  {0, 1, 74, true, false},  {1, 2, 74, true, true},
      {0, 2, 37, false, false}, {0, 0, 36, false, false}, {0, 7, 73, false, false}, {0, 0, 0, false, false},
  };
  for (uint16_t i = 0; i < std::size(cases); ++i) {
    tDA5CurrentStation station;
    // Station i points to record i, so a refused record fails its own station and leaves the
    // others loadable.
    station.Harmonics = i;
    block.CurrentStations.push_back(station);
    block.CurrentHarmonics.push_back(Record(cases[i].Kind, cases[i].Mode, cases[i].Pairs));
  }
  Open(block);
  for (int32_t i = 0; i < int32_t(std::size(cases)); ++i) {
    const auto& c = cases[i];
    ASSERT_EQ(Load(i), c.Loads) << "mode " << int(c.Mode) << ", " << c.Pairs << " pairs";
    if (!c.Loads) continue;
    const tCurrentHarmonicsRecord& h = data.Harmonics;
    EXPECT_EQ(h.signedRoot, c.SignedRoot) << i;
    EXPECT_EQ(h.axisMode, c.Mode);
    EXPECT_EQ(h.floodDirection, 70);
    EXPECT_EQ(h.ebbDirection, 250);
    EXPECT_EQ(h.datum, 0.25f);
    EXPECT_EQ(h.axis2Datum, -0.5f);
    ASSERT_EQ(h.axis1Count, 37);
    EXPECT_EQ(h.axis1Amplitudes[36], 37.0f);
    // 0.36 has no exact binary form, so the phase gets a tolerance where the whole-numbered
    // amplitude must match exactly.
    EXPECT_NEAR(h.axis1Phases[36], 0.36, 1e-4);
    if (c.Mode == 0) {
      EXPECT_EQ(h.axis2Count, 0);
      EXPECT_TRUE(h.axis2Amplitudes.empty());
    } else {
      // The second axis starts at pair 37, whose amplitude is 38, and ends at pair 73 with 74.
      ASSERT_EQ(h.axis2Count, 37);
      EXPECT_EQ(h.axis2Amplitudes[0], 38.0f);
      EXPECT_EQ(h.axis2Amplitudes[36], 74.0f);
    }
  }
}

TEST_F(CurrentTablesTest, AYearBeforeTheTableTakesTheComputedYear) {
  tDA5TideBlock block;
  block.CurrentStations = {tDA5CurrentStation{}};
  block.CurrentHarmonics = {Record(0, 0, 37)};
  block.Years = MakeSimpleYearRecords(2020, 5);
  Open(block);
  // One hour before 2020, the first year asked of the table, so the year has to come from
  // ComputeYearRecord.
  ASSERT_TRUE(Load(0, At(2019, 12, 31, 23)));
  tHarmonicYearRecord computed;
  ASSERT_TRUE(ComputeYearRecord(2019, computed));
  EXPECT_EQ(data.Predictor.year, 2019);
  EXPECT_FLOAT_EQ(data.Predictor.nodeFactor[0], float(computed.pairs[0].First));
  EXPECT_FLOAT_EQ(data.Predictor.equilibriumArgument[0], float(computed.pairs[0].Second));
  ASSERT_TRUE(Load(0, At(2021, 6, 1)));
  EXPECT_EQ(data.Predictor.year, 2021);
  // Zero is what a predictor holds without year data, so any other value shows that a year record
  // was applied.
  EXPECT_NE(data.Predictor.equilibriumArgument[0], 0.0f);
}

// The arrow's value from the file: a magnitude, pointing the way the water
// goes; a subordinate station with no events around has none.
TEST_F(CurrentTablesTest, TheCurrentNowForAnArrow) {
  tDA5TideBlock block;
  tDA5CurrentStation reference, subordinate;
  subordinate.Kind = 0;
  subordinate.Harmonics = 1;
  block.CurrentStations = {reference, subordinate};
  // Asked for no pairs, Record still sets the directions and the datum of 0.25; the 37 zero pairs
  // then leave slot 1 as the one moving part.
  tDA5CurrentHarmonics flow = Record(0, 0, 0);
  flow.Pairs.assign(37, {0.0, 0.0});
  flow.Pairs[1] = {1.5, 0.0};  // S2: flooding at 00:00 of 1 January, ebbing at 06:00
  // The datum stays at 0.25, so the sum is a constant that neither turns nor crosses zero, and a
  // search finds no event to build the subordinate's current from.
  tDA5CurrentHarmonics still = Record(0, 0, 37);
  for (auto& pair : still.Pairs) pair = {0.0, 0.0};
  block.CurrentHarmonics = {flow, still};
  Open(block);
  double speed = 0, direction = 0;
  ASSERT_TRUE(ComputeCurrentAtTime(stream, {0, kCurrentTablesAt, 0}, At(2024, 1, 1), speed, direction));
  // Amplitude plus datum: 1.5 + 0.25, with the flood direction.
  EXPECT_NEAR(speed, 1.75, 1e-3);
  EXPECT_EQ(direction, 70);
  ASSERT_TRUE(ComputeCurrentAtTime(stream, {0, kCurrentTablesAt, 0}, At(2024, 1, 1, 6), speed, direction));
  // Six hours at 30 degrees an hour is half a turn: -1.5 + 0.25 = -1.25, given as 1.25 with the
  // ebb direction.
  EXPECT_NEAR(speed, 1.25, 1e-3);
  EXPECT_EQ(direction, 250);
  EXPECT_FALSE(ComputeCurrentAtTime(stream, {0, kCurrentTablesAt, 1}, At(2024, 1, 1), speed, direction));
  EXPECT_FALSE(ComputeCurrentAtTime(stream, {0, kCurrentTablesAt, 2}, At(2024, 1, 1), speed, direction));
}

class CurrentInformationTest : public chart_rig::tChartTest {
protected:
  void SetUp() override {
    tChartTest::SetUp();
    Install({WriteDemoLibrary()});
    inbox = tMailboxRef::New();
    ASSERT_TRUE(inbox);
  }
  static tResourceID CurrentStation(int32_t station, const char* name) {
    tRef<tDBCurrentFeature> feature = tRef<tDBCurrentFeature>::New(0);
    feature->Station = {1, 0, station, {}};
    feature->Name = tString(name);
    tResourceID id;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to return
    // the id.
    EXPECT_EQ(AttachMapFeature(id, tRef<tDBMapFeature>(feature)), 0);
    return id;
  }
  // Calls the service directly and waits for its answer in inbox. The returned reference points
  // into the message held by reply, so finish with it before the next Ask receives another.
  const tCurrentInformation& Ask(const tResourceID& station, int32_t time, int16_t points,
                                 uint16_t sequence) {
    tMsgDRGetCurrentInformation request;
    request.station = station;
    request.time = time;
    request.value = points;
    request.sequenceNumber = sequence;
    request.replyAddress = inbox->Address();
    GetCurrentInformationService(request);
    EXPECT_EQ(inbox->Wait(), 0);
    inbox->Receive(&reply);
    EXPECT_EQ(reply->number, kMsgDRCurrentInformation);
    EXPECT_EQ(MessageAs<tMsgDRCurrentInformation>(reply)->sequenceNumber, sequence);
    return MessageAs<tMsgDRCurrentInformation>(reply)->information;
  }

  tMailboxRef inbox;
  tMessageRef reply;
};

TEST_F(CurrentInformationTest, TheDemoChannelHasItsDayOfFloodsEbbsAndSlacks) {
  const int32_t day = At(2026, 12, 13);
  // The time asked for is 50 minutes into the day, yet the events below are held to the whole day
  // from midnight.
  const tCurrentInformation& information = Ask(CurrentStation(0, "TEMBRA CHANNEL"), day + 3000, 651, 21);
  EXPECT_EQ(information.StationName, tString("Tembra Channel"));
  EXPECT_EQ(information.PointCount, 651);
  ASSERT_GE(information.EventCount, 6);
  static constexpr int32_t kCycle[] = {kCurrentMaxFlood, kCurrentEbbBegins, kCurrentMaxEbb,
                                       kCurrentFloodBegins};
  // Finds the first event's place in the cycle, which must be one of the four kinds for the search
  // to end. From place 2, max ebb, the next events are 3, flood begins, and then 0 again.
  int32_t at = 0;
  while (kCycle[at] != information.Events[0].Kind) ++at;
  for (int32_t i = 0; i < information.EventCount; ++i) {
    const tCurrentPoint& event = information.Events[i];
    EXPECT_EQ(event.Kind, kCycle[(at + i) % 4]) << i;
    EXPECT_GE(event.Time, day);
    EXPECT_LT(event.Time, day + 86400);
    if (event.Kind == kCurrentMaxFlood || event.Kind == kCurrentMaxEbb) {
      EXPECT_EQ(event.Direction, event.Kind == kCurrentMaxFlood ? 65 : 245);
    }
  }
  // Points keep their sign, unlike the arrow's speed, which is a magnitude with a direction.
  float least = 0, most = 0;
  for (int32_t i = 0; i < information.PointCount; ++i) {
    least = std::min(least, information.Points[i].Speed);
    most = std::max(most, information.Points[i].Speed);
  }
  EXPECT_LT(least, -1) << "ebb points are negative";
  EXPECT_GT(most, 1);
}

TEST_F(CurrentInformationTest, WhatIsNoDA5CurrentStationGetsTheEmptyInformation) {
  tRef<tDBTideFeature> tide = tRef<tDBTideFeature>::New();
  // The same numbers as current station 0, so the kind of feature is all that tells the two apart.
  tide->Station = {1, 0, 0, {}};
  tResourceID tideId;
  ASSERT_EQ(AttachMapFeature(tideId, tRef<tDBMapFeature>(tide)), 0);
  // An id that names nothing, a tide feature and a station the library lacks. Each still gets a
  // reply, since Ask waits for one, but with both counts at zero.
  const tResourceID ids[] = {tResourceID(), tideId, CurrentStation(5, "No such station")};
  for (const tResourceID& id : ids) {
    const tCurrentInformation& information = Ask(id, At(2026, 12, 13), 651, 3);
    EXPECT_EQ(information.EventCount, 0);
    EXPECT_EQ(information.PointCount, 0);
  }
}

}  // namespace
