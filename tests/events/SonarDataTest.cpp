// The sonar data items: depth alarms with their hysteresis, the water log
// and speed calibration, the temperature offset and history ring, the
// depth-band alarm, automatic range, the sonar sentences and the heading
// time-out.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "SonarLogFixture.h"
#include "alarms/AlarmList.h"
#include "events/NmeaSentenceSink.h"
#include "events/PackageEventGenerator.h"
#include "kernel/Maths.h"
#include "kernel/Trace.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarChart.h"

namespace {

// Feeds sonar messages straight into the event generator's sonar state and checks the alarms, data
// items, water log, chart range and sentences that follow. Depth and Speed fill one message and
// call its handler directly, so the effect is there on the next line, while settings go in by
// saving them through tPackageEventGenerator. Alarms are seen through the trace: CountTrace counts
// the lines holding a text, and clearing the lines starts the count again. The clock is
// TestMilliseconds, installed by SetUp, and a test has to move it before the call that should
// notice.
int CountTrace(const std::string& text) {
  int n = 0;
  // A line counts once, however often it holds the text.
  for (const auto& line : TraceRing.lines) n += std::strstr(line, text.c_str()) != nullptr;
  return n;
}

class SonarDataTest : public SonarLogTest {
protected:
  void SetUp() override {
    SonarLogTest::SetUp();
    tAlarmList::Enable(true);
    // The lambda reads TestMilliseconds at each call, so a test moves the clock by assigning to
    // it.
    SetMillisecondSourceForTest([] { return TestMilliseconds(); });
    ClearTraceLines();
  }
  void TearDown() override {
    // The time source is shared by the whole program, so it is taken out before the base fixture
    // closes down.
    SetMillisecondSourceForTest(nullptr);
    SonarLogTest::TearDown();
  }
  // Inside the fixture this name hides the global Sonar(), which has to be written ::Sonar().
  static tSonarDataState& Sonar() { return EventGenerator().SonarData; }

  static void Depth(float feet, bool valid = true, int32_t channel = 0) {
    tMsgSNNewDepth m;
    m.Depth = feet;
    m.Valid = valid;
    m.Channel = channel;
    Sonar().OnDepth(m);
  }
  static void Speed(float knots, bool valid = true) {
    tMsgSNNewWaterSpeed m;
    m.Speed = knots;
    m.Valid = valid;
    Sonar().OnWaterSpeed(m);
  }
  static const tDataValue& Item(const tDataSourceEntry& source, int32_t type, uint8_t modifier) {
    // The last two parts of the ident are 0 for the items looked up here. The result refers into
    // the source's own list, so it shows later changes too.
    return source.Readings.Get(tDataIdent{type, modifier, 0, 0});
  }
};

TEST_F(SonarDataTest, ShallowAndDeepWaterAlarmsWithTheirHysteresis) {
  struct tCase {
    const char* what;
    bool shallow;
    std::vector<float> depths;
    std::vector<int> raisedAfter;   // alarm lines raised after each depth
    std::vector<int> clearedAfter;  // clear lines after each depth
  };
  // The counts are running totals. Shallow water raises at 5.9, stays raised without a second line
  // at 5 and 7.9, and clears at 8.1, more than 2 above the limit of 6. Deep water mirrors this:
  // raised at 101, held at 98.5, cleared at 97.9, more than 2 below 100.
  const tCase cases[] = {
      {"shallow at 6", true, {7, 5.9f, 5, 7.9f, 8.1f}, {0, 1, 1, 1, 1}, {0, 0, 0, 0, 1}},
      {"deep at 100", false, {101, 98.5f, 97.9f}, {1, 1, 1}, {0, 0, 1}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTraceLines();
    tSonarAlarmSettings alarms;
    // The limits 6 and 100 are the defaults of the settings; just the switches change, one alarm
    // at a time.
    alarms.ShallowOn = c.shallow;
    alarms.DeepOn = !c.shallow;
    tPackageEventGenerator().SaveSonarAlarms(alarms);
    // The text searched for goes on with a colon or a word, so that Alarm 1 does not match Alarm
    // 10 and raised lines are kept apart from cleared ones.
    const std::string number = c.shallow ? "Alarm 1" : "Alarm 0";
    for (size_t i = 0; i < c.depths.size(); ++i) {
      Depth(c.depths[i]);
      EXPECT_EQ(CountTrace(number + ":"), c.raisedAfter[i]) << "after " << c.depths[i];
      EXPECT_EQ(CountTrace(number + " cleared"), c.clearedAfter[i]) << "after " << c.depths[i];
    }
  }
}

TEST_F(SonarDataTest, AnInvalidDepthNeitherRaisesNorClearsAndAnAlarmSwitchedOffMayRaiseAgain) {
  tSonarAlarmSettings alarms;
  alarms.ShallowOn = true;
  tPackageEventGenerator().SaveSonarAlarms(alarms);
  Depth(3.0f, false);
  EXPECT_EQ(CountTrace("Alarm 1:"), 0);
  Depth(3.0f);
  Depth(3.0f);
  EXPECT_EQ(CountTrace("Alarm 1:"), 1);
  // The depth stays at 3 throughout, so the second alarm line can come only from the save that
  // switched the alarm off and dropped its latch.
  alarms.ShallowOn = false;
  tPackageEventGenerator().SaveSonarAlarms(alarms);
  alarms.ShallowOn = true;
  tPackageEventGenerator().SaveSonarAlarms(alarms);
  Depth(3.0f);
  EXPECT_EQ(CountTrace("Alarm 1:"), 2);
}

TEST_F(SonarDataTest, DepthItemsCarryTheKeelOffsetByChannel) {
  Sonar().Subscribe(own->Address());
  tSonarInstallationSettings installation;
  installation.KeelOffset = -2.0f;
  tPackageEventGenerator().SaveSonarInstallation(installation);
  // Channel 1 fills item 33: 20 feet with a keel offset of -2 gives 18.
  Depth(20.0f, true, 1);
  EXPECT_FLOAT_EQ(float(Item(Sonar().DepthSource, 33, 0).Value), 18.0f);
  EXPECT_TRUE(Item(Sonar().DepthSource, 33, 0).IsValid());
  // Built by hand because Depth does not set SecondValid. The two valid bytes differ on purpose,
  // to show which one item 34 follows.
  tMsgSNNewDepth imaging;
  imaging.Depth = 30.0f;
  imaging.Valid = 1;
  imaging.SecondValid = 0;
  imaging.Channel = 3;
  Sonar().OnDepth(imaging);
  EXPECT_FLOAT_EQ(float(Item(Sonar().DepthSource, 34, 0).Value), 28.0f);
  EXPECT_FALSE(Item(Sonar().DepthSource, 34, 0).IsValid()) << "other channels take the second valid byte";
}

// The four chart views, a data view per channel, are made before the
// event generator's lock and held from the subscription on; a second
// subscription replaces them instead of adding four more, and released
// they leave the sonar.
TEST_F(SonarDataTest, ASubscriptionKeepsFourChartViewsUntilTheyAreReleased) {
  const auto slots = [] {
    std::vector<int32_t> found;
    for (const tResourceID& id : Sonar().ChartViews) {
      const tSonarChart* view = dynamic_cast<tSonarChart*>(id.Object());
      // The cast gives null for an id without an object as well as for an object of another class,
      // so -1 covers both.
      found.push_back(view != nullptr && view->IsDataView() ? view->Slot : -1);
    }
    return found;
  };
  const std::vector<int32_t> none{-1, -1, -1, -1};
  const std::vector<int32_t> all{0, 1, 2, 3};
  EXPECT_EQ(slots(), none);
  Sonar().Subscribe(own->Address());
  EXPECT_EQ(slots(), all);
  EXPECT_EQ(::Sonar().ViewCount(), 4);
  Sonar().Subscribe(own->Address());
  EXPECT_EQ(slots(), all);
  // The slots alone would look the same if the old views were still there; the sonar's count of 4
  // instead of 8 shows that they were replaced.
  EXPECT_EQ(::Sonar().ViewCount(), 4);
  Sonar().ReleaseCharts();
  EXPECT_EQ(slots(), none);
  EXPECT_EQ(::Sonar().ViewCount(), 0);
}

TEST_F(SonarDataTest, TheWaterLogCountsCalibratedSpeed) {
  struct tCase {
    int16_t calibration;
    double expectedLog;
  };
  // 360000 ms is a tenth of an hour, so 10 knots make 1.0 nautical mile; a calibration of -10
  // percent makes it 9 knots and 0.9.
  for (const tCase c : {tCase{0, 1.0}, tCase{-10, 0.9}}) {
    SCOPED_TRACE(c.calibration);
    // Each case expects its own distance alone, so the log has to start at zero: the second ends
    // at 0.9, not at 1.0 + 0.9.
    tPackageEventGenerator().ResetData35();
    tSonarInstallationSettings installation;
    installation.SpeedCalibration = c.calibration;
    tPackageEventGenerator().SaveSonarInstallation(installation);
    TestMilliseconds() = 10000;
    // Opens the interval; the distance is added when the second speed comes in.
    Speed(10.0f);
    TestMilliseconds() = 10000 + 360000;
    Speed(10.0f);
    EXPECT_NEAR(Sonar().WaterLog, c.expectedLog, 1e-9);
    double stored = 0.0;
    tPackageEventGenerator().LoadSettings13(stored);
    EXPECT_NEAR(stored, c.expectedLog, 1e-9) << "saved with every valid speed";
    // An invalid speed breaks the count: the next valid one starts it again.
    Speed(10.0f, false);
    // Another tenth of an hour passes, but the interval began with an invalid speed, so the log
    // must not grow by a second mile.
    TestMilliseconds() += 360000;
    Speed(10.0f);
    EXPECT_NEAR(Sonar().WaterLog, c.expectedLog, 1e-9);
  }
}

// The items are in the unit's own value lists from the event generator's
// making on, so the start-up's subscriptions, on the event generator's task,
// never change lists that other tasks already read; a depth that comes
// before them is kept.
TEST_F(SonarDataTest, TheSonarItemsAreRegisteredBeforeTheStartUpSubscribes) {
  // Constructed on its own and never subscribed, so the items found in it come from the
  // constructor.
  const tSonarDataState fresh;
  struct tItem {
    bool temperature;
    int32_t type;
    uint8_t modifier;
  };
  const tItem items[] = {{false, 33, 0}, {false, 34, 0}, {false, 30, 1}, {false, 35, 0},
                         {true, 31, 0},  {true, 31, 5},  {true, 31, 6},  {true, 31, 7}};
  for (const tItem& item : items) {
    SCOPED_TRACE(std::to_string(item.type) + "/" + std::to_string(item.modifier));
    const tDataSourceEntry& source = item.temperature ? fresh.TemperatureSource : fresh.DepthSource;
    int32_t index = 0;
    EXPECT_TRUE(source.Readings.IndexOf(tDataIdent{item.type, item.modifier, 0, 0}, index));
    EXPECT_FALSE(Item(source, item.type, item.modifier).IsValid());
  }
  // Eight items in both lists together, as many as in the table, so there is no item that the
  // table leaves out.
  EXPECT_EQ(fresh.DepthSource.Readings.Count() + fresh.TemperatureSource.Readings.Count(),
            int32_t(std::size(items)));
  // Goes to the running event generator's state, not to the fresh one above.
  Depth(42.0f);
  EXPECT_TRUE(Item(Sonar().DepthSource, 33, 0).IsValid()) << "a depth before the subscriptions";
}

TEST_F(SonarDataTest, TemperaturesTakeTheOffsetAndRegisteredModifiers) {
  Sonar().Subscribe(own->Address());
  tSonarInstallationSettings installation;
  // The offset is in Fahrenheit degrees and the item in Celsius. A difference converts without the
  // 32: 9 x 5 / 9 = 5, so 10 becomes 15. The reading with modifier 5 gets no offset and stays 11.
  installation.TemperatureOffset = 9.0f;
  tPackageEventGenerator().SaveSonarInstallation(installation);
  tMsgSNNewTemperature m;
  m.Temperature[0] = 10.0f;
  m.Temperature[1] = 11.0f;
  m.Temperature[2] = 12.0f;
  // The third reading is left without its valid byte, and its item, modifier 6, has to come out
  // invalid.
  m.Valid[0] = m.Valid[1] = 1;
  Sonar().OnTemperature(m);
  EXPECT_NEAR(Item(Sonar().TemperatureSource, 31, 0).Value, 15.0, 1e-6);
  EXPECT_FLOAT_EQ(float(Item(Sonar().TemperatureSource, 31, 5).Value), 11.0f);
  EXPECT_TRUE(Item(Sonar().TemperatureSource, 31, 5).IsValid());
  EXPECT_FALSE(Item(Sonar().TemperatureSource, 31, 6).IsValid());
  m.Valid[0] = 0;
  // A changed value comes with the cleared valid byte; were it taken over, the item would read 3 +
  // 5 = 8.
  m.Temperature[0] = 3.0f;
  Sonar().OnTemperature(m);
  EXPECT_FALSE(Item(Sonar().TemperatureSource, 31, 0).IsValid());
  EXPECT_NEAR(Item(Sonar().TemperatureSource, 31, 0).Value, 15.0, 1e-6) << "the last value stays";
}

TEST_F(SonarDataTest, TheHistoryRingWrapsAfter480Slots) {
  // 20 minutes at 2500 ms a slot: 1200000 / 2500 = 480 slots.
  tSeriesHistory history(20, 2500);
  ASSERT_EQ(history.SlotCount(), 480);
  const bool valid[3] = {true, false, true};
  uint32_t now = 100;
  history.Add(now, {1.0f, 2.0f, 3.0f}, valid);
  for (int slot = 1; slot <= 479; ++slot) {
    // One millisecond more than the interval, so that each reading opens a new slot.
    now += 2501;
    history.Add(now, {float(slot), 0.0f, 0.0f}, valid);
  }
  EXPECT_EQ(history.Current(), 479);
  EXPECT_EQ(history.Oldest(), 0);
  std::vector<float> a(480), b(480), c(480);
  EXPECT_EQ(history.Copy(480, a.data(), b.data(), c.data()), 479);
  EXPECT_EQ(a[0], 1.0f);
  EXPECT_EQ(a[478], 479.0f) << "the current slot goes last";
  EXPECT_EQ(b[10], tSeriesHistory::kNoValue) << "an invalid value leaves its slot empty";
  now += 2501;
  // After slot 479 the ring goes on at slot 0 and overwrites the first reading, which makes slot 1
  // the oldest.
  history.Add(now, {480.0f, 0.0f, 0.0f}, valid);
  EXPECT_EQ(history.Current(), 0);
  EXPECT_EQ(history.Oldest(), 1);
  EXPECT_EQ(history.Copy(480, a.data(), b.data(), c.data()), 480);
  EXPECT_EQ(a[0], 1.0f) << "slot 1, the oldest";
  EXPECT_EQ(a[479], 480.0f);
  now += 2501;
  history.Add(now, {481.0f, 0.0f, 0.0f}, valid);
  EXPECT_EQ(history.Oldest(), 2) << "the oldest is always the slot after the current";

  // The same 20 minutes in 240 slots make 5000 ms a slot. From the oldest to the newest the ring
  // holds 2 to 481; every other value from the oldest on is 2, 4 and so forth up to 480, so the
  // newest reading, 481, is not carried over.
  history.Rescale(20, 240);
  EXPECT_EQ(history.SlotCount(), 240);
  EXPECT_EQ(history.GetInterval(), 5000);
  // Every other slot of the old ring; the ring starts unwrapped, so the
  // last slot is the current one.
  EXPECT_EQ(history.Copy(240, a.data(), b.data(), c.data()), 239);
  EXPECT_EQ(a[0], 2.0f);
  EXPECT_EQ(a[1], 4.0f);
  EXPECT_EQ(a[238], 480.0f) << "the current slot, last";
}

TEST_F(SonarDataTest, TheDepthBandAlarmLooksBetweenItsTwoDepths) {
  tSonarAlarmSettings alarms;
  alarms.BandOn = true;
  tPackageEventGenerator().SaveSonarAlarms(alarms);
  // 0 to 101.9 feet over 1920 cells: the band 20..40 feet is cells 377..753.
  struct tCase {
    int32_t echoCell;
    bool raised;
  };
  // 1920 cells over 101.91 feet are 18.84 cells a foot. 20 feet falls at 376.8 and 40 feet at
  // 753.6, so the cases try the last cell outside and the first inside at both ends.
  for (const tCase c : {tCase{376, false}, tCase{377, true}, tCase{753, true}, tCase{754, false}}) {
    ClearTraceLines();
    tRangeCellColumn column = Column(1920, 0, 101.91083f);
    // The column must hold no other echo, or the band could be hit by a cell that the case does
    // not mean.
    std::memset(column.Cells.Data, 0, 1920);
    column.Cells.Data[c.echoCell] = 150;
    column.ChartLevel = 100;
    Sonar().OnRangeCells(column);
    EXPECT_EQ(CountTrace("Alarm 2:"), c.raised ? 1 : 0) << "echo at " << c.echoCell;
    // A column without an echo in the band writes a clear line even when no alarm was raised
    // before, as the first case shows; the depth alarms clear only after being raised.
    EXPECT_EQ(CountTrace("Alarm 2 cleared"), c.raised ? 0 : 1) << "echo at " << c.echoCell;
  }
}

// A stored range the chart cannot use counts as the default one.
TEST_F(SonarDataTest, TheDepthBandAlarmKeepsTheDefaultRangeForAnUnusableRecord) {
  tSonarAlarmSettings alarms;
  alarms.BandOn = true;
  tPackageEventGenerator().SaveSonarAlarms(alarms);
  tSonarChartSettings chart;
  // An infinite lower limit gives no usable number of cells per foot.
  chart.LowerLimit = INFINITY;
  tPackageSonar().WriteSetting7(0, chart, false);
  ClearTraceLines();
  tRangeCellColumn column = Column(1920, 0, 101.91083f);
  std::memset(column.Cells.Data, 0, 1920);
  // Cell 377 is the first of the band when the range is the default 101.9 feet, so the alarm shows
  // that this range was used.
  column.Cells.Data[377] = 150;
  column.ChartLevel = 100;
  Sonar().OnRangeCells(column);
  EXPECT_EQ(CountTrace("Alarm 2:"), 1);
}

TEST_F(SonarDataTest, AutomaticRangeFollowsTheBottom) {
  // The depth message alone makes the handler choose a range and store it as chart setting 7,
  // which is read back here.
  Depth(7.0f);
  tSonarChartSettings chart;
  tPackageSonar().ReadSetting7(0, chart);
  EXPECT_EQ(chart.UpperLimit, 0.0f);
  EXPECT_NEAR(chart.LowerLimit, 2 * 10.0 * 480 / 471, 1e-3) << "the 10-foot range";
  Depth(7.5f);
  tSonarChartSettings again;
  tPackageSonar().ReadSetting7(0, again);
  EXPECT_EQ(again.LowerLimit, chart.LowerLimit) << "still a standard range for the depth";
  // 60 feet no longer fits the 10-foot range, and the 80-foot one is chosen: 2 x 80 x 480 / 471 is
  // about 163.06.
  Depth(60.0f);
  tPackageSonar().ReadSetting7(0, again);
  EXPECT_NEAR(again.LowerLimit, 2 * 80.0 * 480 / 471, 1e-3);
}

std::vector<std::string>& SonarDataSentences() {
  // A static list, because the sink is a lambda that captures nothing and could not reach a local
  // one.
  static std::vector<std::string> sentences;
  return sentences;
}

TEST_F(SonarDataTest, SonarSentencesGoOutInTheirOrder) {
  SetNmeaSentenceSink([](const tString& s) { SonarDataSentences().push_back(s.ToUtf8().Get()); });
  Sonar().Subscribe(own->Address());
  Depth(12.0f);
  Sonar().SendNmeaSentences(0x80 | 0x200 | 0x800);
  // Taken out before the checks, since a failed ASSERT would leave the test with the sink still in
  // place.
  SetNmeaSentenceSink(nullptr);
  ASSERT_EQ(SonarDataSentences().size(), 3u);
  // rfind with position 0 matches at the very start or not at all, so this asks whether the
  // sentence begins with the prefix.
  EXPECT_EQ(SonarDataSentences()[0].rfind("$SDVLW", 0), 0u) << SonarDataSentences()[0];
  EXPECT_EQ(SonarDataSentences()[1].rfind("$SDMTW", 0), 0u) << SonarDataSentences()[1];
  EXPECT_EQ(SonarDataSentences()[2].rfind("$SDDBT", 0), 0u) << SonarDataSentences()[2];
}

TEST_F(SonarDataTest, AMissingHeadingRaisesAlarm37Once) {
  tSerialDataSource& serial = EventGenerator().SerialData;
  TestMilliseconds() = 50000;
  // As the serial server stores an HDG sentence's heading.
  tPackageEventGenerator().StoreNmeaHeading(123.0 * kRadiansPerDegree, true, false);
  EXPECT_TRUE(serial.Source.Readings.Get(tDataIdent{54, 0, 0, 0}).IsValid());
  EXPECT_NEAR(serial.Source.Readings.Get(tDataIdent{54, 0, 0, 0}).Value, 123.0 * kRadiansPerDegree, 1e-9)
      << "kept in radians, the heading item's unit";
  // 5999 ms after the heading, one short of the time-out of 6000 that the next step reaches
  // exactly.
  TestMilliseconds() = 55999;
  serial.Tick();
  EXPECT_EQ(CountTrace("Alarm 37:"), 0);
  TestMilliseconds() = 56000;
  serial.Tick();
  // Well past the time-out with still no heading: the alarm must not be raised a second time.
  TestMilliseconds() = 60000;
  serial.Tick();
  EXPECT_EQ(CountTrace("Alarm 37:"), 1);
  // The time-out also takes the validity from the heading item, which was valid right after it was
  // stored.
  EXPECT_FALSE(serial.Source.Readings.Get(tDataIdent{54, 0, 0, 0}).IsValid());
}

}  // namespace
