// The sonar package's operations: subscriber lists and their notices,
// sensitivities, the dual-channel mode, the chart channel, chart-state
// words, column records of a view, standby and the reset of a set-up.

#include <memory>
#include <string>

#include "device/ModelTable.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/StartupFlags.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarChart.h"
#include "sonar/SonarMessages.h"
#include "sonar/SonarTestSupport.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

using PackageTest = SonarStoreTest;

// The sensitivity notices waiting in a mailbox, oldest first.
std::vector<tRef<tMessage>> Notices(tMailbox& mailbox) {
  std::vector<tRef<tMessage>> taken;
  tMessageRef message;
  while (mailbox.QueueCount() > 0 && mailbox.Receive(&message) == kMailOk) taken.push_back(message);
  return taken;
}

TEST_F(PackageTest, AFourthSubscriberIsRefusedAndTraced) {
  tMailbox boxes[4];
  tPackageSonar sonar;
  for (int16_t key = 0; key < 4; ++key) sonar.SubscribeSensitivity(int16_t(key + 10), boxes[key].Address());
  EXPECT_EQ(Sonar().SubscriberCount(kSonarSensitivityList), 3);
  EXPECT_EQ(TraceCount("Sonar: sensitivity list full, subscriber 13"), 1);
  // Other lists are apart.
  sonar.SubscribeDepth(1, boxes[3].Address());
  EXPECT_EQ(Sonar().SubscriberCount(kSonarDepthList), 1);

  bool clamped = false;
  const tSonarChartState start = DefaultSonarChartState(0);
  sonar.AdjustSensitivity(0, 1, -5, false, clamped);
  for (int i = 0; i < 3; ++i) {
    const auto notices = Notices(boxes[i]);
    ASSERT_EQ(notices.size(), 1u);
    const auto* notice = static_cast<const tMsgSNNewSensitivity*>(notices[0].Get());
    EXPECT_EQ(notice->Key, 10 + i);
    EXPECT_EQ(notice->Values[2], start.Words[2] - 5);  // slot 1, sub 0
    EXPECT_EQ(notice->Values[3], start.Words[3]);
  }
  EXPECT_EQ(boxes[3].QueueCount(), 0);

  // A freed place takes the next subscriber; a key is 16 bits.
  sonar.UnsubscribeSensitivity(11, boxes[1].Address());
  sonar.SubscribeSensitivity(-2, boxes[3].Address());
  sonar.AdjustSensitivity(0, 1, 1, false, clamped);
  const auto notices = Notices(boxes[3]);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(static_cast<const tMsgSNNewSensitivity*>(notices[0].Get())->Key, 0xFFFE);
  EXPECT_EQ(boxes[1].QueueCount(), 0);
}

// A subscriber that leaves 100 messages unread misses notices until it reads.
TEST_F(PackageTest, AFullMailboxMissesTheNotice) {
  tMailbox full, reader;
  tPackageSonar sonar;
  sonar.SubscribeSensitivity(1, full.Address());
  sonar.SubscribeSensitivity(2, reader.Address());
  for (int i = 0; i < 99; ++i) MailboxTable.Send(full.Address(), tMessageRef(tRef<tMessage>::New()));
  bool clamped = false;
  sonar.AdjustSensitivity(1, 0, -1, false, clamped);  // the 100th message
  EXPECT_EQ(full.QueueCount(), 100);
  sonar.AdjustSensitivity(1, 0, -1, false, clamped);
  EXPECT_EQ(full.QueueCount(), 100);
  EXPECT_EQ(reader.QueueCount(), 2);
  tMessageRef message;
  full.Receive(&message);
  sonar.AdjustSensitivity(1, 0, -1, false, clamped);
  EXPECT_EQ(full.QueueCount(), 100);
}

// Sensitivity moves by the step but stays within 100 and, with automatic
// sensitivity, the slot's minimum; only the step applied goes to the offset.
TEST_F(PackageTest, AdjustSensitivityClamps) {
  struct tCase {
    const char* name;
    bool automatic;
    int16_t minimum, level;  // the slot's minimum and automatic sensitivities
    int16_t start, offset, delta;
    int16_t sensitivity, newOffset;
    bool clamped;
  };
  const tCase cases[] = {
      {"inside", false, 0, 100, 50, 0, 7, 57, 7, false},
      {"past 100", false, 0, 100, 95, 3, 10, 100, 8, true},
      {"below 0", false, 40, 100, 5, 0, -9, 0, -5, true},
      {"auto minimum", true, 30, 100, 40, 0, -20, 30, -10, true},
      {"auto minimum from below", true, 30, 100, 10, 0, 2, 30, 20, true},
      {"negative minimum is 0", true, -5, 100, 3, 0, -10, 0, -3, true},
      {"auto offset raised to reach the minimum", true, 60, 50, 70, -20, 5, 75, 15, false},
      {"auto offset lowered below 100", true, 0, 90, 70, 30, -5, 65, 5, false},
  };
  tPackageSonar sonar;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tSonarGainSettings gain;
    gain.AutoSensitivity = c.automatic;
    sonar.WriteSetting6(2, 0, gain, false);
    Sonar().SetColumnValues(2, c.minimum, c.level);
    sonar.SetChartStateWord(2 * 2 + 0, c.start);
    sonar.SetChartStateWord(8 + 2 * 2 + 0, c.offset);
    bool clamped = !c.clamped;
    sonar.AdjustSensitivity(0, 2, c.delta, false, clamped);
    EXPECT_EQ(clamped, c.clamped);
    const tSonarChartState state = Sonar().ChartState();
    EXPECT_EQ(state.Words[4], c.sensitivity);
    EXPECT_EQ(state.Words[12], c.newOffset);
    EXPECT_EQ(Sonar().SlotValues(2).ChartLevel, ComputeChartLevel(c.sensitivity, 0));
  }
  // Sub 1 leaves the chart level alone; indexes outside the chart do nothing.
  const int16_t level = Sonar().SlotValues(2).ChartLevel;
  bool clamped = true;
  sonar.AdjustSensitivity(1, 2, -50, false, clamped);
  EXPECT_EQ(Sonar().SlotValues(2).ChartLevel, level);
  const tSonarChartState before = Sonar().ChartState();
  sonar.AdjustSensitivity(2, 0, 5, false, clamped);
  sonar.AdjustSensitivity(0, 4, 5, false, clamped);
  EXPECT_FALSE(clamped);
  EXPECT_EQ(Sonar().ChartState(), before);
}

// While the chart is paused the slot's current sensitivity follows too.
TEST_F(PackageTest, APausedChartTakesTheSensitivity) {
  tPackageSonar sonar;
  bool clamped = false;
  sonar.AdjustSensitivity(0, 1, -30, false, clamped);
  EXPECT_EQ(Sonar().SlotValues(1).CurrentSensitivity, 100);
  tSonarChartSettings chart;
  chart.ScrollChart = false;
  sonar.WriteSetting7(0, chart, false);
  sonar.AdjustSensitivity(0, 1, -5, false, clamped);
  EXPECT_EQ(Sonar().SlotValues(1).CurrentSensitivity, DefaultSonarChartState(0).Words[2] - 35);
}

TEST_F(PackageTest, DualChannelModeNeedsTwoChannels) {
  tPackageSonar sonar;
  tSonarChannelSelection channels = DefaultSonarChannels(0);
  sonar.WriteSetting5(0, channels, false);  // 0 and 0
  sonar.SetDualChannelMode(true, false);
  bool dual = true;
  EXPECT_EQ(sonar.GetDualChannelMode(dual), 0);
  EXPECT_FALSE(dual);
  channels.Conventional.SecondaryChannel = 1;
  sonar.WriteSetting5(0, channels, false);
  sonar.SetDualChannelMode(true, true);
  sonar.GetDualChannelMode(dual);
  EXPECT_TRUE(dual);
  sonar.SetDualChannelMode(false, false);
  sonar.GetDualChannelMode(dual);
  EXPECT_FALSE(dual);
}

// In the command-line test mode the chart channel becomes record 5's
// primary channel of the block it belongs to.
TEST_F(PackageTest, ChartChannelInTestMode) {
  tPackageSonar sonar;
  auto request = [](int32_t slot, int32_t channel) {
    tSonarChartChannelRequest r;
    r.ChartSlot = slot;
    r.Channel = channel;
    r.BurstLength = 250;
    r.PingInterval = 7;
    r.SlotValue = 8;
    r.SlotValue2 = 9;
    r.SlotValue3 = 10;
    r.ItemCount = 300;
    return r;
  };
  sonar.SetChartChannel(request(1, 3));  // not in test mode: record 5 untouched
  EXPECT_FALSE(IsStored(kSonarChannelRecord, 0));
  const tSonarSlot slot = Sonar().SlotValues(1);
  EXPECT_EQ(slot.PingPeriod, 250);
  EXPECT_EQ(slot.SimCodeB, 10);
  EXPECT_EQ(slot.ChartLevel, ComputeChartLevel(Sonar().ChartState().Words[2], 3));

  SetStartMode(1);
  struct tCase {
    int32_t channel;
    int32_t conventional, imaging;  // record 5's primary channels after
  };
  const tCase cases[] = {{3, 0, 3}, {1, 1, 3}, {7, 1, 3}, {4, 1, 4}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.channel);
    sonar.SetChartChannel(request(0, c.channel));
    tSonarChannelSelection channels;
    sonar.ReadSetting5(0, channels);
    EXPECT_EQ(channels.Conventional.PrimaryChannel, c.conventional);
    EXPECT_EQ(channels.Imaging.PrimaryChannel, c.imaging);
    EXPECT_EQ(Stored(kSonarChannelRecord, 0).back(), 0);  // written without notice
  }
  SetStartMode(0);
  // A slot outside the chart takes nothing.
  sonar.SetChartChannel(request(9, 0));
  EXPECT_EQ(Sonar().SlotValues(0).PingPeriod, 250);
}

// The channel state is what SetChartChannel stored, with the slot's values
// as they are now; its channel gives way to a channel chosen later.
TEST_F(PackageTest, TheChannelStateAnswersWhatTheChartChannelStored) {
  tPackageSonar sonar;
  // Before any request: slot 0 with its defaults and its selected channel.
  tSonarChannelState s = sonar.GetChannelState();
  EXPECT_EQ(s.SonarRunning, 1);
  EXPECT_EQ(s.ChartSlot, 0);
  EXPECT_EQ(s.Channel, 0);
  EXPECT_EQ(s.BurstLength, 300);
  EXPECT_EQ(s.PingInterval, 200);
  EXPECT_EQ(s.SlotValue, 150);

  tSonarChartChannelRequest r;
  r.SonarRunning = 0;
  r.ChartSlot = 1;
  r.Channel = 2;
  r.BurstLength = 250;
  r.PingInterval = 120;
  r.ItemCount = 150;
  r.SlotValue = 77;
  r.SlotValue2 = 5;
  r.SlotValue3 = 20;
  r.Quiet = 1;
  sonar.SetChartChannel(r);
  s = sonar.GetChannelState();
  EXPECT_EQ(s.SonarRunning, 0);
  EXPECT_EQ(s.ChartSlot, 1);
  EXPECT_EQ(s.Channel, 2);
  EXPECT_EQ(s.BurstLength, 250);
  EXPECT_EQ(s.PingInterval, 120);
  EXPECT_EQ(s.ItemCount, 99);  // held to 99
  EXPECT_EQ(s.SlotValue, 77);
  EXPECT_EQ(s.SlotValue2, 5);

  // A channel chosen afterwards is the one the state answers.
  tSonarChannelSelection channels;
  sonar.ReadSetting5(0, channels);
  channels.Conventional.PrimaryChannel = 1;
  channels.Conventional.SecondaryChannel = 1;
  sonar.WriteSetting5(0, channels, false);
  EXPECT_EQ(sonar.GetChannelState().Channel, 1);
}

// The upkeep puts back a conventional channel the model does not offer and
// keeps one it offers, whatever the model's colour class.
TEST_F(PackageTest, TheUpkeepKeepsTheChannelsTheModelOffers) {
  struct tCase {
    const char* model;  // its sonar frequencies
    int32_t channel;
    int32_t kept;
  };
  const tCase cases[] = {
      {"FennikColorMS", 2, 2},  // 200 and 83 kHz, colour class 2
      {"FennikColorMS", 1, 0},  // no 50 kHz
      {"Tesh-4x", 1, 0},        // 200 kHz only, colour class 2
      {"FennikMonoS", 2, 0},    // 200 kHz only, colour class 1
      {"Quillonex7", 2, 2},     // every frequency
      {"Quillonex7", 7, 0},     // no such channel
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.channel));
    ResetProductForTest(c.model);
    tSonar::ResetForTest();
    tPackageSonar sonar;
    tSonarChannelSelection channels;
    sonar.ReadSetting5(0, channels);
    channels.Conventional.PrimaryChannel = c.channel;
    channels.Conventional.SecondaryChannel = c.channel;
    sonar.WriteSetting5(0, channels, false);
    for (int32_t tick = 0; tick < 3; ++tick) tSonar::PeriodicUpdate();
    sonar.ReadSetting5(0, channels);
    EXPECT_EQ(channels.Conventional.PrimaryChannel, c.kept);
    EXPECT_EQ(channels.Conventional.SecondaryChannel, c.kept);
  }
}

TEST_F(PackageTest, ChartStateWords) {
  tPackageSonar sonar;
  int16_t value = 0;
  ASSERT_TRUE(sonar.GetChartStateWord(24, value));
  EXPECT_EQ(value, 25);
  EXPECT_TRUE(sonar.SetChartStateWord(51, -7));
  sonar.GetChartStateWord(51, value);
  EXPECT_EQ(value, -7);
  for (int32_t index : {-1, 52, 1000}) {
    EXPECT_FALSE(sonar.GetChartStateWord(index, value));
    EXPECT_FALSE(sonar.SetChartStateWord(index, 1));
  }
  sonar.SetChartStateWord(0, 12);
  sonar.RefreshChartState();
  EXPECT_EQ(Sonar().ChartState(), DefaultSonarChartState(0));
}

// A data view of width columns whose newest visible column is at display.
tResourceID MakeView(int16_t width, int16_t display) {
  tRef<tSonarChart> view = tRef<tSonarChart>::New();
  view->Width = width;
  view->DisplayX = display;
  view->Columns.assign(size_t(width), tChartColumn());
  for (int16_t i = 0; i < width; ++i) {
    view->Columns[size_t(i)].Id = i;
    view->Columns[size_t(i)].Flag = 1;
    view->Columns[size_t(i)].Position = {1000 + i, 2000 + i};
    view->Columns[size_t(i)].DepthValid = 1;
    view->Columns[size_t(i)].SlotDepth = 10.0f + i;
  }
  tResourceID id;
  tResourceServer::Attach(tRef<tResourceObject>(view), id);
  return id;
}

// The column n back from the newest visible one, n held inside the ring.
TEST_F(PackageTest, ColumnInfoStaysInsideTheRing) {
  ResetProductForTest("FennikColorS");  // sonar without the chart
  const tResourceID view = MakeView(10, 4);
  struct tCase {
    int32_t back;
    int32_t index;
  };
  const tCase cases[] = {{0, 3}, {3, 0}, {4, 9}, {9, 4}, {10, 4}, {500, 4}, {-1, 3}, {-40000, 3}};
  tPackageSonar sonar;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.back);
    tSonarColumnInfo info;
    EXPECT_EQ(sonar.GetColumnInfo(view, c.back, info), c.index);
    EXPECT_EQ(info.DepthValid, 1);
    EXPECT_FLOAT_EQ(info.Depth, 10.0f + c.index);
    EXPECT_EQ(info.Flag, 0);  // no chart on this model: no position
  }
  // A display position beyond the ring is brought into it and kept.
  const tResourceID far = MakeView(10, 13);
  tSonarColumnInfo info;
  EXPECT_EQ(sonar.GetColumnInfo(far, 0, info), 2);
  EXPECT_EQ(static_cast<tSonarChart*>(far.Object())->DisplayX, 3);

  // Without a view or columns: -1, nothing valid.
  info.DepthValid = 1;
  EXPECT_EQ(sonar.GetColumnInfo(tResourceID(), 0, info), -1);
  EXPECT_EQ(info.DepthValid, 0);
  EXPECT_EQ(sonar.GetColumnInfo(MakeView(0, 0), 0, info), -1);
}

TEST_F(PackageTest, ColumnInfoCarriesThePositionOnAChartModel) {
  ResetProductForTest("Quillonex7");
  const tResourceID view = MakeView(6, 0);
  tSonarColumnInfo info;
  EXPECT_EQ(tPackageSonar().GetColumnInfo(view, 1, info), 4);
  EXPECT_EQ(info.Flag, 1);
  EXPECT_EQ(info.Y, 1004);
  EXPECT_EQ(info.X, 2004);
}

// A waypoint made at a column keeps the column's fix: northing and easting.
TEST_F(PackageTest, AChartWaypointStandsWhereItsColumnWas) {
  ResetProductForTest("Quillonex7");
  const tResourceID view = MakeView(6, 0);
  int16_t slot = -1;
  ASSERT_EQ(Sonar().AddChartWaypoint(view, 1, tString("Reef"), 12, 33.5f, slot), 0);
  tWaypointRecord waypoint;
  ASSERT_EQ(tInterfaceDataStorage().GetWaypoint(slot, waypoint), 0);
  EXPECT_EQ(waypoint.Position.y, 1004);  // the column's northing
  EXPECT_EQ(waypoint.Position.x, 2004);  // and easting
  EXPECT_EQ(waypoint.Name, tString("Reef"));
  EXPECT_FLOAT_EQ(waypoint.Depth, 33.5f);
}

TEST_F(PackageTest, WaypointMarks) {
  const tResourceID view = MakeView(8, 5);
  tWaypointRecord waypoint;
  waypoint.Name = tString("Reef");
  waypoint.Symbol = 12;
  waypoint.Depth = 33.5f;
  int16_t slot = -1;
  ASSERT_EQ(tInterfaceDataStorage().AddWaypoint(waypoint, slot), 0);
  tPackageSonar sonar;
  sonar.AddWaypointMark(view, 2, slot);
  sonar.AddWaypointMark(view, 2, slot + 1);  // no such waypoint: nothing
  const auto& marks = static_cast<tSonarChart*>(view.Object())->Marks;
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].WaypointSlot, uint16_t(slot));
  EXPECT_EQ(marks[0].RingPosition, 2);
  EXPECT_EQ(marks[0].Name, tString("Reef"));
  EXPECT_EQ(marks[0].Icon, 12);
  EXPECT_FLOAT_EQ(marks[0].Depth, 33.5f);
}

// Standby goes to the Sonar task as a message; the chart stops pinging.
TEST_F(PackageTest, StandbyReachesTheSonarTask) {
  tMailbox task;
  ComponentServer.RegisterComponent(kSonarPackageId, kPackagePriority, task.Address());
  tPackageSonar sonar;
  sonar.SetStandbyMode(1);
  sonar.WriteSetting141(true);
  tMessageRef message;
  ASSERT_EQ(task.Receive(&message), kMailOk);
  ASSERT_EQ(message->number, kMsgSNSetStandbyMode);
  EXPECT_EQ(MessageAs<tMsgSNSetStandbyMode>(message)->Standby, 1);
  Sonar().HandleMessage(message);
  EXPECT_EQ(Sonar().IsSonarRunning(), 0);
  ASSERT_EQ(task.Receive(&message), kMailOk);
  ASSERT_EQ(message->number, kMsgSNSetSonarServerOptions);
  EXPECT_EQ(MessageAs<tMsgSNSetSonarServerOptions>(message)->Flag, 1);
  sonar.SetStandbyMode(0);
  ASSERT_EQ(task.Receive(&message), kMailOk);
  Sonar().HandleMessage(message);
  EXPECT_EQ(Sonar().IsSonarRunning(), 1);
}

// A set-up's reset puts records 7, 5, 94, 6, 12 and 109 back to their
// defaults, keeps the middle of the range shown, and commits them.
TEST_F(PackageTest, ResetPutsTheSixRecordsBackAndCommitsThem) {
  UseEnglishPhrases();
  tPackageSonar sonar;
  tSonarChartSettings chart;
  chart.UpperLimit = 10.0f;
  chart.LowerLimit = 70.0f;  // middle 40
  chart.ChartSpeed = 2;
  sonar.WriteSetting7(0, chart, false);
  tSonarChannelSelection channels;
  channels.Conventional.PrimaryChannel = 2;
  sonar.WriteSetting5(0, channels, false);
  for (int16_t entry = 0; entry < 4; ++entry) {
    sonar.WriteSetting94(entry, 0, tSonarPaletteScale{50, 60});
    sonar.WriteSetting6(entry, 0, tSonarGainSettings{false, false, 9, 3}, false);
  }
  sonar.WriteSetting12(0, tSonarPaletteChoice{1, 1, 1, 1}, false);
  tSonarSetupNames names;
  names.Names[0] = tString("Mine");
  names.Names[1] = tString("Other");
  sonar.WriteSetting109(names);
  sonar.SetChartStateWord(0, 3);

  sonar.ResetSettingsToDefaults(0);
  Restart();  // only what was committed is left

  tSonarChartSettings expected;
  expected.LowerLimit = 80.0f;
  tSonarChartSettings readChart;
  sonar.ReadSetting7(0, readChart);
  EXPECT_EQ(readChart, expected);
  tSonarChannelSelection readChannels;
  sonar.ReadSetting5(0, readChannels);
  EXPECT_EQ(readChannels, DefaultSonarChannels(0));
  for (int16_t entry = 0; entry < 4; ++entry) {
    tSonarPaletteScale scale;
    sonar.ReadSetting94(entry, 0, scale);
    EXPECT_EQ(scale, DefaultSonarPaletteScale(0));
    tSonarGainSettings gain;
    sonar.ReadSetting6(entry, 0, gain);
    EXPECT_EQ(gain, DefaultSonarGain(0));
  }
  tSonarPaletteChoice palettes;
  sonar.ReadSetting12(0, palettes);
  EXPECT_EQ(palettes, DefaultSonarPaletteChoice(0));
  tSonarSetupNames readNames;
  sonar.ReadSetting109(readNames);
  EXPECT_EQ(readNames.Names[0], tString("Set-up"));
  EXPECT_EQ(readNames.Names[1], tString("Other"));
  EXPECT_EQ(Sonar().ChartState(), DefaultSonarChartState(0));
}

}  // namespace
