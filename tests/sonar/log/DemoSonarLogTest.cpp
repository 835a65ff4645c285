// The chart source record 8 chooses, through the package: the unit's own
// demo log from the demo file directory, the synthetic demo, a chosen log
// on the card; and the demo log itself, which must match its writer.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "DemoSonarChannels.h"
#include "SonarLogWriter.h"
#include "TreePaths.h"
#include "events/SonarLogSettings.h"
#include "gps/GPSState.h"
#include "gps/PackageGPS.h"
#include "gps/Positions.h"
#include "kernel/KernelLock.h"
#include "kernel/StartupFlags.h"
#include "sonar/ReplayPosition.h"
#include "sonar/SonarChartFixture.h"
#include "sonar/SonarTables.h"
#include "sonar/Transducers.h"
#include "sonar/log/ReplayFixture.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "storage/flash/PackageFlash.h"

namespace {

std::vector<uint8_t> StoredFile(const std::string& path) {
  std::ifstream in(FwSourceDir() + "/data/demo/" + path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
std::vector<uint8_t> StoredDemoLog() { return StoredFile(std::string("simulator/") + kDemoSonarLogName); }

// The replayed columns of one chart slot, in the order they came.
std::vector<const tKeptColumn*> SlotColumns(const tRecordingSink& sink, int32_t slot) {
  std::vector<const tKeptColumn*> found;
  for (const tKeptColumn& c : sink.Columns)
    if (c.Slot == slot) found.push_back(&c);
  return found;
}

// Frames of the whole round: each channel's share of the steps.
int32_t DemoFrameCount() {
  int32_t frames = 0;
  for (const tDemoChannel& channel : kDemoChannels)
    frames += (kSyntheticSteps - channel.Phase + channel.Every - 1) / channel.Every;
  return frames;
}

// The steps of the round a slot's columns were recorded at, in the log's
// order: the round from the log's first step on.
std::vector<int32_t> StepsOf(const tDemoChannel& channel) {
  std::vector<int32_t> steps;
  for (int32_t s = 0; s < kSyntheticSteps; ++s) {
    const int32_t t = (kDemoLogFirstStep + s) % kSyntheticSteps;
    if (t % channel.Every == channel.Phase) steps.push_back(t);
  }
  return steps;
}

// Cells between two depths (feet) of a column over 0..lower.
std::pair<size_t, size_t> CellsBetween(const tKeptColumn& c, double top, double bottom) {
  const double perCell = double(c.Lower - c.Upper) / double(c.Cells.size());
  return {size_t(std::max(0.0, top / perCell)), std::min(c.Cells.size(), size_t(bottom / perCell))};
}

TEST(DemoSonarLogFileTest, TheStoredDemoLogIsTheWritersAndReplaysWhole) {
  const std::vector<uint8_t> stored = StoredDemoLog();
  EXPECT_TRUE(stored == WriteDemoSonarLog())
      << "data/demo/simulator/DemoChart.sl2 is stale: cmake --build <tree> --target update-demo-sonar";
  // The demo card carries the same log to replay.
  EXPECT_TRUE(StoredFile("card/Track.sl2") == stored) << "data/demo/card/Track.sl2 is stale: the same target";
  // A file the repository can keep.
  EXPECT_LT(stored.size(), 2u * 1024u * 1024u);
  tSonarLogReplay replay;
  ASSERT_TRUE(OpenLogBytes(replay, stored, kDemoSonarLogName));
  const int32_t frames = DemoFrameCount();
  tRecordingSink sink;
  for (int32_t i = 0; i < frames; ++i) ASSERT_TRUE(replay.Step(0, 0, sink)) << i;
  EXPECT_EQ(replay.FrameCount(), frames);
  // Each channel's frames fill their own chart slot at their own frequency,
  // one column for each step of the round it is recorded at.
  for (const tDemoChannel& channel : kDemoChannels) {
    const std::vector<const tKeptColumn*> columns = SlotColumns(sink, channel.Slot);
    ASSERT_EQ(int32_t(columns.size()), (kSyntheticSteps - channel.Phase + channel.Every - 1) / channel.Every)
        << channel.Slot;
    for (const tKeptColumn* c : columns) {
      ASSERT_EQ(c->Channel, channel.Frequency);
      ASSERT_EQ(int32_t(c->Cells.size()), channel.Cells);
    }
  }
  // The 200 kHz channel is the synthetic demo's scene, step for step, over
  // the log's bottom.
  tSyntheticDemo demo;
  demo.Reset();
  PressDemoLogBottom(demo);
  std::vector<std::vector<uint8_t>> scene;
  for (int32_t i = 0; i < kSyntheticSteps; ++i) {
    uint8_t cells[kSyntheticCells];
    demo.Next(cells, false);
    scene.emplace_back(cells, cells + kSyntheticCells);
  }
  const std::vector<const tKeptColumn*> at200 = SlotColumns(sink, kDemo200kHz.Slot);
  for (int32_t k = 0; k < kSyntheticSteps; k += 97)
    EXPECT_EQ(at200[size_t(k)]->Cells, scene[size_t((kDemoLogFirstStep + k) % kSyntheticSteps)]);
  // A loop round the harbour: it ends about where it began, at walking pace.
  ASSERT_EQ(sink.Published.size(), size_t(frames - 1));
  for (const tKeptPosition& p : sink.Published) ASSERT_LT(p.Speed, 8.0f);
  const auto temperatures = sink.PostsOf<tMsgSNTemperatureUpdate>(kMsgSNTemperatureUpdate);
  EXPECT_EQ(temperatures.back()->Valid[0], 1);
}

// What the three channels make of the same water, as their frequencies
// would: the wide 83 kHz cone holds a fish longest and shows the
// thermocline boldly; the thin 455 kHz fan shows a fish as a short mark,
// the thermocline only faintly and the bottom weaker the deeper it is.
TEST(DemoSonarLogFileTest, TheChannelsSeeTheWaterAsTheirFrequenciesWould) {
  tSonarLogReplay replay;
  ASSERT_TRUE(OpenLogBytes(replay, WriteDemoSonarLog(), kDemoSonarLogName));
  tRecordingSink sink;
  for (int32_t i = 0; i < DemoFrameCount(); ++i) replay.Step(0, 0, sink);
  tSyntheticDemo demo;
  demo.Reset();
  PressDemoLogBottom(demo);
  // The steps of the round's shallowest and deepest bottom.
  const auto [shallowest, deepest] = std::minmax_element(std::begin(demo.Profile), std::end(demo.Profile));
  const int32_t shallowStep = int32_t(shallowest - std::begin(demo.Profile));
  const int32_t deepStep = int32_t(deepest - std::begin(demo.Profile));
  struct tSeen {
    double FishShare;    // of the columns of steps 40..140, those with a fish at 12..20 ft
    double Thermocline;  // mean level at 38..45 ft, steps 226..250
    double DeepBottom;   // the bottom's strongest cell at the deepest step over the shallowest's
  };
  auto seen = [&](const tDemoChannel& channel) {
    const std::vector<const tKeptColumn*> columns = SlotColumns(sink, channel.Slot);
    const std::vector<int32_t> steps = StepsOf(channel);
    tSeen s{};
    int32_t fishColumns = 0, windowColumns = 0, bandCells = 0;
    double bandLevels = 0.0;
    for (size_t k = 0; k < columns.size(); ++k) {
      const tKeptColumn& c = *columns[k];
      const int32_t t = steps[k];
      if (t >= 40 && t <= 140) {
        ++windowColumns;
        const auto [from, to] = CellsBetween(c, 12.0, 20.0);
        fishColumns += std::any_of(c.Cells.begin() + long(from), c.Cells.begin() + long(to),
                                   [](uint8_t v) { return v >= 60; });
      }
      if (t >= 226 && t <= 250) {
        const auto [from, to] = CellsBetween(c, 38.0, 45.0);
        for (size_t i = from; i < to; ++i, ++bandCells) bandLevels += c.Cells[i];
      }
    }
    s.FishShare = double(fishColumns) / std::max(1, windowColumns);
    s.Thermocline = bandLevels / std::max(1, bandCells);
    // Both on hard ground; the steps each channel records.
    auto strongest = [&](int32_t t) {
      t -= t % channel.Every;
      const tKeptColumn& c = *columns[size_t(std::find(steps.begin(), steps.end(), t) - steps.begin())];
      const double bottom = tSyntheticDemo::DepthAt(demo.Profile[t]);
      const auto [from, to] = CellsBetween(c, bottom - 0.5, bottom + 3.0);
      return double(*std::max_element(c.Cells.begin() + long(from), c.Cells.begin() + long(to)));
    };
    s.DeepBottom = strongest(deepStep) / strongest(shallowStep);
    return s;
  };
  const tSeen at83 = seen(kDemo83kHz), at200 = seen(kDemo200kHz), at455 = seen(kDemo455kHz);
  // Each quantity falls from the low frequency to the high one.
  EXPECT_GT(at83.FishShare, at200.FishShare * 1.25);
  EXPECT_GT(at200.FishShare, at455.FishShare * 1.5);
  EXPECT_GT(at83.Thermocline, at200.Thermocline * 2.0);
  EXPECT_GT(at200.Thermocline, at455.Thermocline * 3.0);
  EXPECT_GT(at83.DeepBottom, at200.DeepBottom);
  EXPECT_GT(at200.DeepBottom, at455.DeepBottom);
  EXPECT_LT(at455.DeepBottom, 0.9);  // 15 ft deeper
}

// The frames of a stored log, read from its bytes.
std::vector<tSl2FrameHeader> FramesOf(const std::vector<uint8_t>& log) {
  std::vector<tSl2FrameHeader> frames;
  for (size_t at = kSl2FileHeaderSize; at + kSl2FrameHeaderSize <= log.size();) {
    uint8_t bytes[kSl2FrameHeaderSize];
    std::copy_n(log.begin() + long(at), kSl2FrameHeaderSize, bytes);
    tSl2FrameHeader h;
    h.Load(bytes);
    if (h.FrameLength < kSl2FrameHeaderSize) break;
    frames.push_back(h);
    at += h.FrameLength;
  }
  return frames;
}

// The automatic range takes the unit's own demo log's chart to 60 ft.
// Every frame of the shipped log keeps that range: a bottom that crossed
// the range's steps changed it on every round, and the columns stored at
// the other range showed water below their limit, white blocks in the
// bottom echo.
TEST(DemoSonarLogFileTest, EveryFrameOfTheShippedLogKeepsTheStartingRange) {
  const std::vector<tSl2FrameHeader> frames = FramesOf(StoredDemoLog());
  ASSERT_EQ(int32_t(frames.size()), DemoFrameCount());
  for (const tSl2FrameHeader& f : frames) {
    ASSERT_TRUE(IsStandardRangeForDepth(kDemoLogRangeFeet, f.Depth, 0))
        << "frame " << f.FrameNumber << " of channel " << f.Channel << ": " << f.Depth << " ft";
    ASSERT_EQ(ChooseRange(kDemoLogRangeFeet, f.Depth, 0), kDemoLogRangeFeet);
  }
}

constexpr uint32_t kNoFile = 0xFFFFFFFFu;

class DemoChartSourceTest : public SonarChartTest {
protected:
  void SetUp() override {
    SonarChartTest::SetUp();
    demo_ = folder_.Folder("demo");
    card_ = folder_.Root + "/card/";
    tFlashTestFolder::SetDeviceSlots(demo_, folder_.Folder("maps"), folder_.Folder("orvane"), card_);
    // A store of this case's folders, listed again at Start.
    GetFlashStore().ResetForTest();
    MapCardDrive();
    Sonar().SetOwnAddress(own_.Address());
  }
  void Start() { GetFlashStore().Start(); }
  static void Source(bool replay, uint32_t fileId) {
    tPackageSonar().WriteSetting8(tSonarChartSource{replay, fileId, true});
  }
  static int32_t FileId(const char* name) {
    tInterfaceFlash flash;
    int16_t count = 0;
    flash.GetFileCount(&count);
    for (int32_t position = 0; position < count; ++position) {
      tFlashFileInfo info;
      if (flash.GetFileInfo(position, info) == 0 &&
          std::string(info.Name.ToUtf8().Get()).find(name) != std::string::npos)
        return int32_t(info.FileId);
    }
    return -1;
  }
  // One expiry of the simulator's countdown, and what the Sonar task then
  // does with the messages it posted to itself.
  void Expire() {
    Sonar().OnSimulateColumn();
    for (const auto& m : Taken(own_)) Sonar().HandleMessage(tMessageRef(m));
  }
  // Positions the replay read for the GPS, as a step of the Sonar task
  // leaves them for after the package lock.
  static tSonarReplayAfterLock PendingPositions() {
    tSonarReplayAfterLock pending;
    for (int32_t i = 0; i < 20 && pending.GpsStores.empty(); ++i) {
      tLockScope lock(Sonar().Lock());
      Sonar().ReplayStep(0, 0);
      pending = Sonar().Replay().TakeAfterLock();
    }
    return pending;
  }
  // A range picked from the sonar page's range list: 0 to feet over the
  // 471 rows that show it, the automatic range off.
  static float LowerOf(float feet) { return 2.0f * ScaleSonarSpan471To480(0.0f, feet); }
  static void PickRange(float feet) {
    tSonarChartSettings chart;
    tPackageSonar().ReadSetting7(0, chart);
    chart.LowerLimit = LowerOf(feet);
    chart.AutoRange = false;
    tPackageSonar().WriteSetting7(0, chart, false);
  }
  static void ExpectRange(float feet, bool automatic) {
    tSonarChartSettings chart;
    tPackageSonar().ReadSetting7(0, chart);
    EXPECT_FLOAT_EQ(chart.UpperLimit, 0.0f);
    EXPECT_FLOAT_EQ(chart.LowerLimit, LowerOf(feet));
    EXPECT_EQ(chart.AutoRange, automatic);
    EXPECT_FLOAT_EQ(Sonar().Copies().Chart.LowerLimit, chart.LowerLimit) << "the package took it";
  }
  // The sonar menu commits the range it sets.
  static void CommitRange() {
    int32_t id = kSonarChartRecord;
    ASSERT_EQ(tInterfaceDataStorage().CommitObject(id, 0), 0);
  }
  // The start again: the records the store file holds, a package made
  // afresh, record 7 applied as stored and record 8 written with the replay
  // off.
  void StartAgain() {
    Restart();
    tSonar::ResetForTest();
    Sonar().SetOwnAddress(own_.Address());
    tSonarChartSettings stored;
    tPackageSonar().ReadSetting7(0, stored);
    tPackageSonar().WriteSetting7(0, stored, false);
    Source(false, kNoFile);
  }
  static void SwitchSimulatorOff() {
    tPackageGPS gps;
    tSimulatorSettings simulator;
    gps.ReadSimulatorSettings(simulator);
    simulator.Simulate = simulator.FreeRun = false;
    gps.WriteSimulatorSettings(simulator);
  }
  tFlashTestFolder folder_;
  std::string demo_, card_;
  tMailbox own_;
};

TEST_F(DemoChartSourceTest, WithoutAChoiceTheUnitsOwnDemoLogFeedsTheChart) {
  const std::vector<uint8_t> log = WriteDemoSonarLog();
  tFlashTestFolder::WriteFile(demo_ + kDemoSonarLogName, std::string(log.begin(), log.end()));
  Start();
  Source(false, 0xFFFFFFFFu);
  ASSERT_TRUE(Sonar().IsReplayActive());
  bool stopped = true;
  tPackageSonar().IsReplayStopped(stopped);
  EXPECT_FALSE(stopped);
  for (int32_t i = 0; i < 8; ++i) Expire();
  float depth = 0.0f;
  uint8_t valid = 0;
  tPackageSonar().GetDepth(depth, valid);
  EXPECT_EQ(valid, 1);
  EXPECT_GT(depth, 10.0f);
  float temperatures[3] = {};
  uint8_t temperatureValid[3] = {};
  Sonar().GetTemperatures(temperatures, temperatureValid);
  EXPECT_EQ(temperatureValid[0], 1);
  EXPECT_FLOAT_EQ(temperatures[0], 10.0f);
  EXPECT_GT(Sonar().SlotValues(0).UsedColumns, 0);
  tMercatorPoint position;
  uint32_t age = 0;
  EXPECT_TRUE(GetSonarReplayPosition(position, age));
}

// The demonstration chooses the unit's own demo log through record 8 while
// it already plays, opened by its name: it plays on. Opened again, its first
// stretch followed the columns it had given, and the chart showed that
// stretch twice, the bottom breaking off where it began again.
TEST_F(DemoChartSourceTest, ChoosingTheDemoLogThatPlaysGoesOnFromWhereItIs) {
  const std::vector<uint8_t> log = WriteDemoSonarLog();
  tFlashTestFolder::WriteFile(demo_ + kDemoSonarLogName, std::string(log.begin(), log.end()));
  Start();
  Source(false, 0xFFFFFFFFu);
  for (int32_t i = 0; i < 20; ++i) Expire();
  const int32_t read = Sonar().Replay().FramesRead();
  ASSERT_GT(read, 5);
  const int32_t id = FileId(kDemoSonarLogName);
  ASSERT_GE(id, 0);
  Source(true, uint32_t(id));
  EXPECT_TRUE(Sonar().Replay().Chosen());
  EXPECT_EQ(Sonar().Replay().FramesRead(), read);
  Expire();
  EXPECT_GT(Sonar().Replay().FramesRead(), read);
  // Another log chosen starts from its beginning.
  folder_.Folder("card");
  tFlashTestFolder::WriteFile(card_ + "Other.sl2", std::string(log.begin(), log.end()));
  GetFlashStore().PingDevices();
  const int32_t other = FileId("Other.sl2");
  ASSERT_GE(other, 0);
  Source(true, uint32_t(other));
  EXPECT_EQ(Sonar().Replay().FramesRead(), 0);
}

// The demonstration's harbour steps move the replayed track to the harbour
// and back: the vessel the replay drives is where the chart is shown, from
// the move on rather than from the next replayed position, and no jump is
// taken for a course at a thousand knots.
TEST_F(DemoChartSourceTest, AMovedTrackTakesTheVesselToThePlaceAndBack) {
  const std::vector<uint8_t> log = WriteDemoSonarLog();
  tFlashTestFolder::WriteFile(demo_ + kDemoSonarLogName, std::string(log.begin(), log.end()));
  Start();
  Source(true, uint32_t(FileId(kDemoSonarLogName)));  // the replay drives the GPS
  const tSl2FrameHeader first = FramesOf(log).front();
  const tMercatorPoint lake{first.Northing, first.Easting};
  const tMercatorPoint harbour{2962982, -8894661};
  // Metres from a place to the vessel the GPS simulator was fed.
  auto vesselFrom = [](const tMercatorPoint& place) {
    const tMercatorPoint at = LatLonToMercator(GetGPSState().GetSimulatorPosition());
    return std::hypot(double(at.x) - place.x, double(at.y) - place.y);
  };
  for (int32_t i = 0; i < 12; ++i) Expire();
  EXPECT_LT(vesselFrom(lake), 2500.0);
  const tMercatorPoint atLake = LatLonToMercator(GetGPSState().GetSimulatorPosition());
  tPackageSonar().MoveReplayTrack(true, harbour);
  EXPECT_LT(vesselFrom(harbour), 1.0) << "at once";
  for (int32_t i = 0; i < 12; ++i) Expire();
  EXPECT_LT(vesselFrom(harbour), 100.0);
  tMercatorPoint replayed;
  uint32_t age = 0;
  ASSERT_TRUE(GetSonarReplayPosition(replayed, age));
  EXPECT_LT(std::hypot(double(replayed.x) - harbour.x, double(replayed.y) - harbour.y), 100.0);
  tPackageSonar().MoveReplayTrack(false, tMercatorPoint());
  EXPECT_LT(vesselFrom(atLake), 100.0) << "at once, where the log is";
  for (int32_t i = 0; i < 12; ++i) Expire();
  EXPECT_LT(vesselFrom(lake), 2500.0);
}

// Simulation switched off as the menu does (GPS option 23, then record 8
// off) while the demo log, chosen with the sonar as the position source,
// drives the GPS, the unit's own demo log having been opened at the start:
// the replay stops feeding the GPS at once, and no position it read, before
// the switch or after, starts the simulator again. The demo log plays on
// for the chart only.
TEST_F(DemoChartSourceTest, SwitchedOffTheReplayFeedsTheGpsNoMore) {
  tGPSState::ResetForTest();
  const std::vector<uint8_t> log = WriteDemoSonarLog();
  tFlashTestFolder::WriteFile(demo_ + kDemoSonarLogName, std::string(log.begin(), log.end()));
  Start();
  Source(false, 0xFFFFFFFFu);  // the unit's own demo log
  for (int32_t i = 0; i < 3; ++i) Expire();
  EXPECT_FALSE(GetGPSState().IsSimulating());
  const int32_t id = FileId(kDemoSonarLogName);
  ASSERT_GE(id, 0);
  Source(true, uint32_t(id));
  for (int32_t i = 0; i < 4; ++i) Expire();
  ASSERT_TRUE(GetGPSState().IsSimulating());
  // Positions read just before the switch, handed on after it.
  tSonarReplayAfterLock pending = PendingPositions();
  ASSERT_FALSE(pending.GpsStores.empty());

  SwitchSimulatorOff();
  tPackageSonar().WriteSetting8(tSonarChartSource{false, uint32_t(id), false});
  Sonar().RunReplayAfterLock(pending);
  for (int32_t i = 0; i < 12; ++i) Expire();
  EXPECT_FALSE(GetGPSState().IsSimulating());
  tPackageGPS gps;
  tSimulatorSettings simulator;
  gps.ReadSimulatorSettings(simulator);
  EXPECT_FALSE(simulator.Simulate);
  EXPECT_TRUE(Sonar().IsReplayActive());
  EXPECT_FALSE(Sonar().Replay().Chosen());
  tMercatorPoint position;
  uint32_t age = 0;
  EXPECT_TRUE(GetSonarReplayPosition(position, age)) << "the chart's demo log plays on";
}

// The two halves of handing the replay's positions on, in the order two
// threads could run them: the Sonar task read the drive flag while it was
// still set, then the simulator or the replay was switched off, and only
// then did the positions reach the GPS package. None of them may start the
// simulator again.
TEST_F(DemoChartSourceTest, PositionsTakenBeforeASwitchOffStartNoSimulator) {
  tGPSState::ResetForTest();
  const std::vector<uint8_t> log = WriteDemoSonarLog();
  tFlashTestFolder::WriteFile(demo_ + kDemoSonarLogName, std::string(log.begin(), log.end()));
  Start();
  const int32_t id = FileId(kDemoSonarLogName);
  ASSERT_GE(id, 0);
  const struct {
    const char* Name;
    bool Simulator, Replay;  // what is switched off
  } cases[] = {
      {"the menu's toggle: the simulator, then the replay", true, true},
      {"the replay alone", false, true},
      {"the simulator alone", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Source(true, uint32_t(id));  // the replay drives the GPS
    for (int32_t i = 0; i < 4; ++i) Expire();
    ASSERT_TRUE(GetGPSState().IsSimulating());
    const tSonarReplayAfterLock pending = PendingPositions();
    ASSERT_FALSE(pending.GpsStores.empty());
    if (c.Simulator) SwitchSimulatorOff();
    if (c.Replay) tPackageSonar().WriteSetting8(tSonarChartSource{false, uint32_t(id), true});
    Sonar().FeedReplayPositions(pending);
    EXPECT_FALSE(GetGPSState().IsSimulating());
    tSimulatorSettings simulator;
    tPackageGPS().ReadSimulatorSettings(simulator);
    EXPECT_FALSE(simulator.Simulate);
  }
}

// A range picked on the sonar page (20 ft, the automatic range off) is the
// one the next start shows: the start's record 8, with the replay off,
// opens the unit's own demo log and leaves the range as it was stored.
TEST_F(DemoChartSourceTest, AStartWithTheReplayOffKeepsTheStoredRange) {
  const std::vector<uint8_t> log = WriteDemoSonarLog();
  tFlashTestFolder::WriteFile(demo_ + kDemoSonarLogName, std::string(log.begin(), log.end()));
  Start();
  Source(false, kNoFile);
  PickRange(20.0f);
  ASSERT_EQ(tInterfaceDataStorage().SaveAll(), 0);  // a clean stop

  StartAgain();
  ASSERT_TRUE(Sonar().IsReplayActive()) << "the demo log plays";
  ExpectRange(20.0f, false);
  for (int32_t i = 0; i < 4; ++i) Expire();
  ExpectRange(20.0f, false);
}

// A demonstration chart or a log chosen through record 8 shows at the
// demonstration's range (60 ft, no automatic range) from the moment it
// starts; written again while it plays it changes nothing; when it ends,
// the range the user had before comes back, committed.
TEST_F(DemoChartSourceTest, AReplayTakesTheDemoRangeAndGivesTheUsersBackAtItsEnd) {
  const std::vector<uint8_t> log = WriteDemoSonarLog();
  const std::string bytes(log.begin(), log.end());
  folder_.Folder("card");
  tFlashTestFolder::WriteFile(demo_ + "Demo Sonar Chart.blg", bytes);
  tFlashTestFolder::WriteFile(card_ + "Track.sl2", bytes);
  Start();
  GetFlashStore().PingDevices();
  Source(false, kNoFile);
  PickRange(20.0f);
  for (const char* name : {"Demo Sonar Chart.blg", "Track.sl2"}) {
    SCOPED_TRACE(name);
    const int32_t id = FileId(name);
    ASSERT_GE(id, 0);
    Source(true, uint32_t(id));
    ExpectRange(60.0f, false);
    for (int32_t i = 0; i < 3; ++i) Expire();
    PickRange(30.0f);
    Source(true, uint32_t(id));
    ExpectRange(30.0f, false);
    Source(false, uint32_t(id));
    ExpectRange(20.0f, false);
    Restart();  // only what was committed is left
    ExpectRange(20.0f, false);
  }
}

// A stop while a replay plays leaves the demonstration's range (60 ft, no
// automatic range) committed in record 7. The next start switches the
// replay off and gives the user's range back, as ending the replay does:
// after a clean stop or a lost power, after a second replay chosen while
// the first played and a range picked meanwhile, and after a first start
// that chose the demonstration and had its tour set the chart (the unit's
// first range then, 50 ft automatic, as on a unit that skipped it). It is
// given back once: a range picked after that start is the next one's.
TEST_F(DemoChartSourceTest, AStartAfterAStopDuringAReplayGivesTheUsersRangeBack) {
  const std::vector<uint8_t> log = WriteDemoSonarLog();
  const std::string bytes(log.begin(), log.end());
  folder_.Folder("card");
  tFlashTestFolder::WriteFile(demo_ + "Demo Sonar Chart.blg", bytes);
  tFlashTestFolder::WriteFile(card_ + "Track.sl2", bytes);
  Start();
  GetFlashStore().PingDevices();
  Source(false, kNoFile);
  struct tCase {
    const char* Name;
    const char* Log;
    const char* Second;  // chosen while the first plays, then 30 ft picked
    bool FirstStart;     // the unit's first range, and the tour's own span
    bool CleanStop;      // saved whole; else only what was committed
  } cases[] = {
      {"a log, stopped", "Track.sl2", nullptr, false, true},
      {"a log, power lost", "Track.sl2", nullptr, false, false},
      {"two logs, a range picked", "Track.sl2", "Demo Sonar Chart.blg", false, true},
      {"two logs, power lost", "Demo Sonar Chart.blg", "Track.sl2", false, false},
      {"the first start's demonstration", "Demo Sonar Chart.blg", nullptr, true, true},
  };
  const float userFeet = 20.0f, firstFeet = 50.0f;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.FirstStart) {
      tPackageSonar().WriteSetting7(0, tSonarChartSettings(), false);
      ExpectRange(firstFeet, true);
    } else {
      PickRange(userFeet);
    }
    CommitRange();
    const int32_t first = FileId(c.Log), second = c.Second != nullptr ? FileId(c.Second) : -1;
    ASSERT_GE(first, 0);
    Source(true, uint32_t(first));
    ExpectRange(60.0f, false);
    if (c.Second != nullptr) {
      ASSERT_GE(second, 0);
      Source(true, uint32_t(second));
      ExpectRange(60.0f, false);
      PickRange(30.0f);
      CommitRange();
    }
    if (c.FirstStart) {
      // The tour's chart: its span, no automatic range, a slower chart.
      tSonarChartSettings chart;
      tPackageSonar().ReadSetting7(0, chart);
      chart.LowerLimit = LowerOf(60.0f);
      chart.AutoRange = false;
      chart.ChartSpeedFloat = 0.5f;
      tPackageSonar().WriteSetting7(0, chart, true);
    }
    for (int32_t i = 0; i < 3; ++i) Expire();
    if (c.CleanStop) {
      ASSERT_EQ(tInterfaceDataStorage().SaveAll(), 0);
    }

    StartAgain();
    if (c.FirstStart)
      ExpectRange(firstFeet, true);
    else
      ExpectRange(userFeet, false);
    PickRange(40.0f);
    CommitRange();
    StartAgain();
    ExpectRange(40.0f, false);
  }
}

// The card taken out while its log plays: the replay ends at once (record
// 8 off, the GPS simulator it drove stopped), and the depths and
// temperatures it handed on go out as not valid instead of standing as if
// still measured.
TEST_F(DemoChartSourceTest, TheCardTakenOutEndsItsReplayAndItsValues) {
  tGPSState::ResetForTest();
  const std::vector<uint8_t> log = WriteDemoSonarLog();
  folder_.Folder("card");
  tFlashTestFolder::WriteFile(card_ + "Track.sl2", std::string(log.begin(), log.end()));
  Start();
  GetFlashStore().PingDevices();
  const int32_t id = FileId("Track.sl2");
  ASSERT_GE(id, 0);
  tMailbox watcher;
  tPackageSonar sonar;
  sonar.SubscribeDepth(1, watcher.Address());
  sonar.SubscribeTemperature(1, watcher.Address());
  Source(true, uint32_t(id));
  for (int32_t i = 0; i < 8; ++i) Expire();
  float depth = 0.0f, temperatures[3] = {};
  uint8_t valid = 0, temperatureValid[3] = {};
  sonar.GetDepth(depth, valid);
  Sonar().GetTemperatures(temperatures, temperatureValid);
  ASSERT_EQ(valid, 1);
  ASSERT_EQ(temperatureValid[0], 1);
  ASSERT_TRUE(GetGPSState().IsSimulating());

  std::filesystem::remove_all(card_);
  GetFlashStore().PingDevices();
  Taken(watcher);
  Expire();
  tSonarChartSource source;
  sonar.ReadSetting8(source);
  EXPECT_FALSE(source.Replay);
  EXPECT_TRUE(Sonar().IsReplayStopped());
  EXPECT_FALSE(GetGPSState().IsSimulating());
  sonar.GetDepth(depth, valid);
  Sonar().GetTemperatures(temperatures, temperatureValid);
  EXPECT_EQ(valid, 0);
  EXPECT_EQ(temperatureValid[0], 0);
  // What the subscribers (the data items, the NMEA 2000 node's copies of
  // them) heard last.
  const tMsgSNNewDepth* lastDepth = nullptr;
  const tMsgSNNewTemperature* lastTemperature = nullptr;
  const std::vector<tRef<tMessage>> heard = Taken(watcher);
  for (const auto& m : heard) {
    if (m->number == kMsgSNNewDepth) lastDepth = static_cast<const tMsgSNNewDepth*>(m.Get());
    if (m->number == kMsgSNNewTemperature)
      lastTemperature = static_cast<const tMsgSNNewTemperature*>(m.Get());
  }
  ASSERT_NE(lastDepth, nullptr);
  EXPECT_EQ(lastDepth->Valid, 0);
  EXPECT_EQ(lastDepth->SecondValid, 0);
  ASSERT_NE(lastTemperature, nullptr);
  EXPECT_EQ(lastTemperature->Valid[0], 0);
  // Nothing plays on the values again.
  for (int32_t i = 0; i < 4; ++i) Expire();
  sonar.GetDepth(depth, valid);
  EXPECT_EQ(valid, 0);
}

// Across a move the replay starts its course and speed afresh: the first
// position at the new place goes to the GPS at rest, the next ones at the
// log's own pace, all of them at the place.
TEST(DemoSonarLogFileTest, AMovedTrackKeepsItsPaceAcrossTheJumps) {
  tSonarLogReplay replay;
  ASSERT_TRUE(OpenLogBytes(replay, WriteDemoSonarLog(), kDemoSonarLogName));
  tRecordingSink sink;
  sink.Drives = true;
  const tMercatorPoint harbour{2962982, -8894661};
  // The GPS stores of n steps, and how far the farthest lay from a place.
  auto stores = [&](int32_t n, const tMercatorPoint& place, double& farthest) {
    for (int32_t i = 0; i < n; ++i) replay.Step(0, 0, sink);
    const std::vector<tSonarReplayAfterLock::tGpsStore> taken = replay.TakeAfterLock().GpsStores;
    farthest = 0.0;
    for (const auto& store : taken) {
      const tMercatorPoint at = LatLonToMercator(store.Position);
      farthest = std::max(farthest, std::hypot(double(at.x) - place.x, double(at.y) - place.y));
    }
    return taken;
  };
  double farthest = 0.0;
  const auto atLake = stores(20, harbour, farthest);
  ASSERT_FALSE(atLake.empty());
  const tMercatorPoint lake = LatLonToMercator(atLake.back().Position);
  EXPECT_GT(farthest, 1e6);
  replay.MoveTrack(true, harbour, sink);
  const auto moved = stores(20, harbour, farthest);
  ASSERT_GT(moved.size(), 5u);
  EXPECT_EQ(moved.front().Speed, 0.0f);
  EXPECT_LT(farthest, 150.0);
  replay.MoveTrack(false, tMercatorPoint(), sink);
  const auto back = stores(20, lake, farthest);
  ASSERT_GT(back.size(), 5u);
  EXPECT_EQ(back.front().Speed, 0.0f);
  EXPECT_LT(farthest, 500.0);
  for (const tKeptPosition& p : sink.Published) ASSERT_LT(p.Speed, 8.0f);
}

// A unit that lacks one of the log's channels drops that channel's frames
// and goes on with the next: the replay never waits for a scroll step of a
// column that was not stored.
class DemoLogOnFewerChannelsTest : public DemoChartSourceTest {
protected:
  void PlaysOn(const char* model, int32_t shown, int32_t dropped) {
    ResetProductForTest(model);
    ResetTransducerCapabilitiesForTest();
    const std::vector<uint8_t> log = WriteDemoSonarLog();
    tFlashTestFolder::WriteFile(demo_ + kDemoSonarLogName, std::string(log.begin(), log.end()));
    Start();
    Source(false, 0xFFFFFFFFu);
    ASSERT_TRUE(Sonar().IsReplayActive());
    for (int32_t i = 0; i < 30; ++i) Expire();
    EXPECT_GE(Sonar().SlotValues(shown).UsedColumns, 8);
    EXPECT_EQ(Sonar().SlotValues(dropped).UsedColumns, 0);
  }
};

TEST_F(DemoLogOnFewerChannelsTest, ImagingOnly) {
  PlaysOn("MorrowColorMS", kDemo455kHz.Slot, kDemo200kHz.Slot);
}

TEST_F(DemoLogOnFewerChannelsTest, ConventionalOnly) {
  PlaysOn("FennikColorMS", kDemo200kHz.Slot, kDemo455kHz.Slot);
}

TEST_F(DemoChartSourceTest, WithoutTheDemoLogTheLiveSonarStaysTheSource) {
  Start();
  Source(false, 0xFFFFFFFFu);
  EXPECT_FALSE(Sonar().IsReplayActive());
  EXPECT_TRUE(Sonar().IsReplayStopped());
}

TEST_F(DemoChartSourceTest, NoFileChosenStartsTheSyntheticDemo) {
  Start();
  Source(true, 0xFFFFFFFFu);
  ASSERT_TRUE(Sonar().IsReplayActive());
  EXPECT_FALSE(Sonar().IsReplayStopped());
  for (int32_t i = 0; i < 8; ++i) Expire();
  float depth = 0.0f;
  uint8_t valid = 0;
  tPackageSonar().GetDepth(depth, valid);
  EXPECT_EQ(valid, 1);
  EXPECT_GT(Sonar().SlotValues(0).UsedColumns, 0);
}

TEST_F(DemoChartSourceTest, AChosenLogOfOneFrameTurnsRecord8Off) {
  folder_.Folder("card");
  tSl2Frame frame;
  frame.Header.UpperLimit = 0.0f;
  frame.Header.LowerLimit = 40.0f;
  frame.Header.Depth = 12.0f;
  frame.Cells.assign(100, 90);
  const std::vector<uint8_t> one = WriteSl2Log({frame}, 300);
  tFlashTestFolder::WriteFile(card_ + "One.sl2", std::string(one.begin(), one.end()));
  Start();
  GetFlashStore().PingDevices();
  const int32_t id = FileId("One.sl2");
  ASSERT_GE(id, 0);
  Source(true, uint32_t(id));
  ASSERT_TRUE(Sonar().IsReplayActive());
  Expire();
  Expire();
  tSonarChartSource source;
  tPackageSonar().ReadSetting8(source);
  EXPECT_FALSE(source.Replay);
  EXPECT_EQ(source.ReplayFileId, uint32_t(id));
  EXPECT_TRUE(Sonar().IsReplayStopped());
}

// A chosen log that will not open hands the chart back to the unit's own
// demo log: the sonar neither stands still nor shows the old values.
TEST_F(DemoChartSourceTest, AChosenLogThatWillNotOpenGivesTheChartBackToTheDemoLog) {
  const std::vector<uint8_t> log = WriteDemoSonarLog();
  tFlashTestFolder::WriteFile(demo_ + kDemoSonarLogName, std::string(log.begin(), log.end()));
  folder_.Folder("card");
  tFlashTestFolder::WriteFile(card_ + "Bad.sl2", std::string(5000, '\x5A'));
  Start();
  GetFlashStore().PingDevices();
  Source(false, 0xFFFFFFFFu);
  for (int32_t i = 0; i < 8; ++i) Expire();
  const int32_t id = FileId("Bad.sl2");
  ASSERT_GE(id, 0);
  Source(true, uint32_t(id));
  for (int32_t i = 0; i < 8; ++i) Expire();
  tSonarChartSource source;
  tPackageSonar().ReadSetting8(source);
  EXPECT_FALSE(source.Replay);
  EXPECT_TRUE(Sonar().IsReplayActive());
  EXPECT_FALSE(Sonar().IsReplayStopped());
  const int32_t read = Sonar().Replay().FramesRead();
  for (int32_t i = 0; i < 8; ++i) Expire();
  EXPECT_GT(Sonar().Replay().FramesRead(), read) << "the demo log plays on";
  float depth = 0.0f;
  uint8_t valid = 0;
  tPackageSonar().GetDepth(depth, valid);
  EXPECT_EQ(valid, 1);
}

TEST_F(DemoChartSourceTest, AChosenLogLoopsOnTheIndexItWasOpenedWith) {
  folder_.Folder("card");
  std::vector<tSl2Frame> frames(3);
  for (tSl2Frame& frame : frames) {
    frame.Header.LowerLimit = 40.0f;
    frame.Header.Depth = 12.0f;
    frame.Header.Flags = kSl2DepthValid;
    frame.Cells.assign(100, 90);
  }
  const std::vector<uint8_t> log = WriteSl2Log(frames, 300);
  tFlashTestFolder::WriteFile(card_ + "Three.sl2", std::string(log.begin(), log.end()));
  Start();
  GetFlashStore().PingDevices();
  const int32_t id = FileId("Three.sl2");
  ASSERT_GE(id, 0);
  Source(true, uint32_t(id));
  ASSERT_TRUE(Sonar().IsReplayActive());
  for (int32_t i = 0; i < 10; ++i) Expire();
  EXPECT_FALSE(Sonar().IsReplayStopped());
  EXPECT_GT(Sonar().SlotValues(0).UsedColumns, 6) << "more than two loops";
  tLockScope lock(Sonar().Lock());
  EXPECT_EQ(Sonar().Replay().IndexBuilds(), 1) << "three loops, the file reopened, one index";
  EXPECT_EQ(Sonar().Replay().FrameCount(), 3);
}

// The demo log plays as on the unit: the tick counts the ping period down
// and wakes the Sonar task, which steps the replay under the package lock,
// while a page scrolls and redraws its view and reads the replayed position.
TEST_F(DemoChartSourceTest, TheDemoLogPlaysWhileTheTickCountsAndAPageReads) {
  const std::vector<uint8_t> log = WriteDemoSonarLog();
  tFlashTestFolder::WriteFile(demo_ + kDemoSonarLogName, std::string(log.begin(), log.end()));
  Start();
  Source(false, 0xFFFFFFFFu);
  ASSERT_TRUE(Sonar().IsReplayActive());
  ThreadsStarted = 1;  // the kernel lock orders the threads as in the unit
  const tResourceID display = DisplayView(0, 150, 40);
  constexpr int kSteps = 6;
  std::atomic<int> handled{0};
  std::atomic<bool> done{false};
  std::thread tick([&] {
    while (!done) {
      tSonar::SimulatorTick();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::thread task([&] {
    tMessageRef message;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (handled < kSteps && std::chrono::steady_clock::now() < until) {
      if (own_.Receive(&message) == kMailOk) {
        const bool simulate = message->number == kMsgSNSimulateColumn;
        Sonar().HandleMessage(message);
        if (simulate) ++handled;
      } else {
        std::this_thread::yield();
      }
    }
    // The scroll steps the last replayed columns posted.
    while (own_.Receive(&message) == kMailOk) Sonar().HandleMessage(message);
    done = true;
  });
  std::thread page([&] {
    for (int i = 0; !done; ++i) {
      Sonar().ScrollChartView(display, int16_t(i % 5 - 2));
      Sonar().RedrawSlotViews(0);
      tMercatorPoint position;
      uint32_t age = 0;
      GetSonarReplayPosition(position, age);
      bool stopped = false;
      tPackageSonar().IsReplayStopped(stopped);
    }
  });
  task.join();
  page.join();
  tick.join();
  ThreadsStarted = 0;
  ASSERT_GE(handled.load(), kSteps) << "the tick kept waking the task";
  EXPECT_GT(Sonar().SlotValues(0).UsedColumns, 0);
  tMercatorPoint position;
  uint32_t age = 0;
  EXPECT_TRUE(GetSonarReplayPosition(position, age));
}

// The demo log's frames fill their own slots, and each slot it feeds takes
// its simulated ping parameters: the channel state the logging page reads
// (the first slot's values) follows the chart speed while the log plays,
// where the first slot kept its defaults for good.
TEST_F(DemoChartSourceTest, TheDemoLogsSlotsCarryTheirSimulatedPingValues) {
  const std::vector<uint8_t> log = WriteDemoSonarLog();
  tFlashTestFolder::WriteFile(demo_ + kDemoSonarLogName, std::string(log.begin(), log.end()));
  Start();
  Source(false, 0xFFFFFFFFu);
  ASSERT_TRUE(Sonar().IsReplayActive());
  // A replayed slot's value is 20 x level + 30, the level from record 7's
  // chart-speed float: 1 (raised from 0 outside page modes 3 and 4) for 1,
  // 4 for -1.
  const struct {
    float Speed;
    int32_t Value;
  } cases[] = {{1.0f, 50}, {-1.0f, 110}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Speed);
    tPackageSonar sonar;
    tSonarChartSettings chart;
    sonar.ReadSetting7(0, chart);
    chart.ChartSpeedFloat = c.Speed;
    sonar.WriteSetting7(0, chart, false);
    for (int32_t i = 0; i < 12; ++i) Expire();
    const tSonarChannelState state = sonar.GetChannelState();
    EXPECT_EQ(state.ChartSlot, 0);
    EXPECT_EQ(state.PingInterval, c.Value);
    EXPECT_NE(state.BurstLength, 300) << "the first slot takes its own simulated values";
  }
}

}  // namespace
