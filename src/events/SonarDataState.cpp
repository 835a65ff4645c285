/*
 * Takes the sonar's messages into state shared under the event generator's lock and tells
 * listeners about them. OnSonarMessage hands each known message to its handler, which updates
 * readings, alarm latches, the chart range, the water log or the log recorder; the handlers that
 * notify listeners do so after leaving the lock. ApplySonarSettings first puts the stored sonar
 * settings in place, then makes the chart views and subscribes. SendNmeaSentences works from a
 * copy of the readings, so building and queueing text does not hold up the handlers.
 */
#include "events/SonarDataState.h"

#include <cmath>
#include <utility>

#include "alarms/InterfaceAlarms.h"
#include "alarms/RaiseAlarm.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "events/NmeaSentenceSink.h"
#include "events/PackageEventGenerator.h"
#include "gps/NMEAOutput.h"
#include "gps/Positions.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Rect.h"
#include "kernel/StartupFlags.h"
#include "kernel/Time.h"
#include "kernel/UnitFactors.h"
#include "kernel/UnitOptions.h"
#include "sonar/PackageSonar.h"
#include "sonarpages/SonarPageOptions.h"

namespace {

enum : int32_t {
  kAlarmDeepWater = 0,
  kAlarmShallowWater = 1,
  kAlarmDepthBand = 2,
};

enum : int32_t {
  kEventChartColumn = 3,
  kEventDepth = 4,
  kEventTemperature = 5,
  kEventWaterSpeed = 6,
  kEventSensitivity = 7,
  kEventRangeChanged = 8,
};

// How far the depth must move back past an alarm's limit before the alarm clears, so that a
// reading wavering around the limit does not raise and clear it repeatedly.
constexpr float kDepthHysteresis = 2.0f;  // feet
// From this busy level on, OnChartUpdate turns every other chart update into a depth event.
constexpr int32_t kBusyLevelForAlternation = 40;
constexpr int32_t kChartCells = 1920;
constexpr int32_t kDepthItem = 33;
constexpr int32_t kOtherDepthItem = 34;
constexpr int32_t kSpeedItem = 30;
constexpr int32_t kWaterLogItem = 35;
constexpr int32_t kTemperatureItem = 31;
// The second and third temperatures go under modifiers the source has
// registered.
constexpr uint8_t kTemperatureModifiers[3] = {0, 5, 6};
constexpr uint8_t kThirdTemperatureModifier = 7;

// Bits of the flags argument of SendNmeaSentences; several may be set at once.
enum : uint32_t {
  kSentenceVLW = 0x80,
  kSentenceVHW = 0x100,
  kSentenceMTW = 0x200,
  kSentenceDPT = 0x400,
  kSentenceDBT = 0x800,
};

// Writes an item registered on the source; an invalid reading keeps the
// last value unless asked otherwise.
void SetItem(tDataSourceEntry& source, int32_t type, uint8_t modifier, double value, bool valid,
             bool keepValueWhenInvalid = true) {
  // An item that was not registered is skipped without a word. The water speed handler relies on
  // this, since its two items exist only when the product's test flag asked for them.
  tDataValue* stored = source.Readings.FindStored(tDataIdent{type, modifier, 0, 0});
  if (stored == nullptr) return;
  if (valid || !keepValueWhenInvalid) stored->Value = value;
  stored->SetValid(valid);
}

// Adds the item as not valid with value 0, unless the list already holds one with this identity;
// the check prevents duplicates and keeps the reading of an existing item.
void Register(tDataSourceEntry& source, int32_t type, uint8_t modifier) {
  const tDataIdent ident{type, modifier, 0, 0};
  int32_t index = 0;
  if (!source.Readings.IndexOf(ident, index)) source.Readings.Add(tDataValue(ident, false, 0.0));
}

// The sonar's items, not valid until the sonar reports them. A registered
// item stays: registering again adds only what the product's test flag
// now asks for.
void RegisterItems(tDataSourceEntry& depth, tDataSourceEntry& temperature) {
  Register(depth, kDepthItem, 0);
  Register(depth, kOtherDepthItem, 0);
  if (GetProductTestFlag() != 0) {
    Register(depth, kSpeedItem, 1);
    Register(depth, kWaterLogItem, 0);
  }
  for (uint8_t modifier : kTemperatureModifiers) Register(temperature, kTemperatureItem, modifier);
  Register(temperature, kTemperatureItem, kThirdTemperatureModifier);
}

tEventGenerator& Generator() { return EventGenerator(); }

void Notify(int32_t event) { tEventListeners::NotifyEvent(event); }

// The settings of no setup: the test options' two fields off, the live
// sonar as the chart source, the transducer, the colour tables and the
// server options as stored, and sonar page 0 out of its full-zoom mode.
void ApplySonarTestAndSourceSettings(tPackageSonar& sonar) {
  tSonarTestOptions test;
  // Read first, so that whatever the options hold besides the cleared bytes goes back as it was.
  sonar.ReadSetting16(test);
  for (int32_t byte = 0; byte < kSonarTestFieldBytes; ++byte) test.Bytes[byte] = 0;
  sonar.WriteSetting16(test);
  tSonarChartSource source;
  sonar.ReadSetting8(source);
  source.Replay = false;
  source.ReplayFileId = 0xFFFFFFFFu;
  sonar.WriteSetting8(source);
  int32_t transducer = kSonarDefaultTransducer;
  sonar.ReadSetting72(transducer);
  UpdateTransducerCapabilities(transducer, false);
  tSonarColourTable custom;
  sonar.ReadSetting73(custom);
  sonar.WriteSetting73(custom);
  tSonarUserColourTables user;
  sonar.ReadSetting74(user);
  sonar.WriteSetting74(user);
  sonar.ReadSetting141();
  sonar.WriteSetting141(false);
  tSonarPageOptions page;
  ReadSonarPageOptions(kSonarPageKindConventional, page);
  page.FullRangeOnly = false;
  WriteSonarPageOptions(kSonarPageKindConventional, page);
}

}  // namespace

// The items are in their lists before any task can look at the lists: the
// start-up's subscriptions then change nothing in them.
tSonarDataState::tSonarDataState() { RegisterItems(DepthSource, TemperatureSource); }

// The number alone decides which struct the message is cast to, so a new case must name the struct
// that belongs to its number. Unknown numbers are ignored.
void tSonarDataState::OnSonarMessage(int16_t number, const tMessageRef& message) {
  switch (number) {
    case kMsgSNChartUpdate: OnChartUpdate(); break;
    case kMsgSNNewDepth: OnDepth(*MessageAs<tMsgSNNewDepth>(message)); break;
    case kMsgSNNewTemperature: OnTemperature(*MessageAs<tMsgSNNewTemperature>(message)); break;
    case kMsgSNNewWaterSpeed: OnWaterSpeed(*MessageAs<tMsgSNNewWaterSpeed>(message)); break;
    case kMsgSNNewSonarPingConfiguration:
      OnPingConfiguration(*MessageAs<tMsgSNNewSonarPingConfiguration>(message));
      break;
    case kMsgSNRangeCellUpdate: OnRangeCells(MessageAs<tMsgSNRangeCellUpdate>(message)->Column); break;
    case kMsgSNNewSensitivity: OnSensitivity(*MessageAs<tMsgSNNewSensitivity>(message)); break;
    case kMsgSNNewSonarPosition: OnSonarPosition(*MessageAs<tMsgSNNewSonarPosition>(message)); break;
    default: break;
  }
}

// Stores the reading, then updates the depth item, the two depth alarms, the automatic range and
// the log recorder in one locked step, so that no other holder of the lock sees a new depth with
// old alarm latches.
void tSonarDataState::OnDepth(const tMsgSNNewDepth& m) {
  {
    tLockScope lock(Generator().Lock);
    DepthChannel = m.Channel;
    DepthSecondValue = m.SecondChannel;
    // Must be set before ChooseAutomaticRange is called below, which reads the depth from this
    // member and not from the message.
    Depth = m.Depth;
    tPackageSonar sonar;
    int32_t setup = 0;
    sonar.ReadSetting108(setup);
    tSonarChartSettings chart;
    sonar.ReadSetting7(setup, chart);
    const bool automaticRange = chart.AutoRange;
    const bool conventional = m.Channel >= 0 && m.Channel <= 2;
    // Channels 0 to 2 feed item 33 and are judged by Valid; other channels feed item 34 and are
    // judged by SecondValid. The final false lets an invalid depth replace the stored value as
    // well, unlike the temperature and speed items, which then keep their last value.
    SetItem(DepthSource, conventional ? kDepthItem : kOtherDepthItem, 0, Installation.KeelOffset + m.Depth,
            (conventional ? m.Valid : m.SecondValid) != 0, false);
    if (m.Valid != 0) {
      if (Alarms.ShallowOn) {
        // With the default limit of 6 feet the alarm is raised below 6 and cleared above 8. In
        // between the latch keeps its state, so the alarm is raised once per crossing and not once
        // per reading.
        if (m.Depth < Alarms.ShallowDepth && !ShallowRaised) {
          ShallowRaised = true;
          RaiseAlarmWithText(kAlarmShallowWater);
        } else if (m.Depth > Alarms.ShallowDepth + kDepthHysteresis && ShallowRaised) {
          tInterfaceAlarms::ClearAlarm(kAlarmShallowWater);
          ShallowRaised = false;
        }
      }
      if (Alarms.DeepOn) {
        // The same scheme turned round: with a limit of 100 feet it is raised above 100 and
        // cleared below 98.
        if (m.Depth > Alarms.DeepDepth && !DeepRaised) {
          DeepRaised = true;
          RaiseAlarmWithText(kAlarmDeepWater);
        } else if (m.Depth < Alarms.DeepDepth - kDepthHysteresis && DeepRaised) {
          tInterfaceAlarms::ClearAlarm(kAlarmDeepWater);
          DeepRaised = false;
        }
      }
      if (automaticRange && conventional) ChooseAutomaticRange();
    }
    // Channels 3 and 4 steer the range by their own validity mark; the conventional channels were
    // handled above under Valid, so a reading adjusts the range at most once.
    if (m.SecondValid != 0 && automaticRange && (m.Channel == 3 || m.Channel == 4)) ChooseAutomaticRange();
    Logger.SetDepth(m.Depth, m.Valid != 0);
  }
  // Sent after the lock is left, so that listeners are not called while it is held.
  Notify(kEventDepth);
}

// Fits the chart's lower limit to the current depth. It takes no lock and reads Depth, so the
// caller must hold the event generator's lock, as OnDepth does.
void tSonarDataState::ChooseAutomaticRange() {
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChartSettings chart;
  sonar.ReadSetting7(setup, chart);
  chart = chart.Checked();
  bool forced = false;
  // An automatic range starts at the surface. Moving the upper limit to 0 forces the settings to
  // be written even if the range itself would do.
  if (chart.UpperLimit != 0.0f) {
    chart.UpperLimit = 0.0f;
    forced = true;
  }
  const tUnitOptions units = GetUnitOptions();
  // A unit selector outside the table falls back to unit 0 instead of indexing past the factors.
  const int32_t depthUnit =
      units.S[kDepthSelector] >= 0 && units.S[kDepthSelector] < kDepthUnitCount ? units.S[kDepthSelector] : 0;
  const double g = kDepthUnitsPerFoot[depthUnit];
  const double upper = chart.UpperLimit;
  // The midpoint of the chart's limits. It is scaled by the row ratio and the unit factor to give
  // the range in the user's depth unit, the form in which standard ranges are compared and chosen.
  const double e = upper + (chart.LowerLimit - upper) * 0.5;
  const float range = float(e * double(kSonarRangeRows) / double(kSonarChartRows) * g);
  const float depth = float(g * Depth);
  if (!forced && IsStandardRangeForDepth(range, depth, depthUnit)) return;
  const float chosen = ChooseRange(range, depth, depthUnit);
  // Differences up to 0.001 count as no change, so float rounding does not cause a settings write
  // and a redraw on each depth reading.
  if (!forced && std::fabs(chosen - range) <= 0.001f) return;
  // Undoes the conversion above: x is the new midpoint in feet, and the lower limit lies as far
  // below it as the upper limit lies above. With the upper limit at 0, an x of 30 gives a lower
  // limit of 60.
  const double x = chosen * double(kSonarChartRows) / double(kSonarRangeRows) / g;
  chart.LowerLimit = float(upper + 2.0 * (x - upper));
  sonar.WriteSetting7(setup, chart, false);
  int32_t event = kEventRangeChanged;
  tPackageEventGenerator().PostRedrawEvent(event);
}

void tSonarDataState::OnTemperature(const tMsgSNNewTemperature& m) {
  float first = 0.0f;
  bool firstValid = false;
  {
    tLockScope lock(Generator().Lock);
    // The offset is a difference, not a temperature, so the 32 degree shift has to cancel out: 9
    // degrees Fahrenheit become -12.78 minus -17.78, which is 5 degrees Celsius.
    const double offset = FahrenheitToCelsius(Installation.TemperatureOffset) - FahrenheitToCelsius(0.0);
    // The installation offset applies to the first temperature only; the other two are stored as
    // reported.
    SetItem(TemperatureSource, kTemperatureItem, kTemperatureModifiers[0], m.Temperature[0] + offset,
            m.Valid[0] != 0);
    for (int32_t i = 1; i < 3; ++i)
      SetItem(TemperatureSource, kTemperatureItem, kTemperatureModifiers[i], m.Temperature[i],
              m.Valid[i] != 0);
    const float values[3] = {m.Temperature[0], m.Temperature[1], m.Temperature[2]};
    const bool valid[3] = {m.Valid[0] != 0, m.Valid[1] != 0, m.Valid[2] != 0};
    TemperatureHistory.Add(GetMilliseconds(), values, valid);
    first = m.Temperature[0];
    firstValid = valid[0];
  }
  Logger.SetTemperature(first, firstValid);
  Notify(kEventTemperature);
}

void tSonarDataState::OnWaterSpeed(const tMsgSNNewWaterSpeed& m) {
  {
    tLockScope lock(Generator().Lock);
    // The calibration is a percentage on top of 100: a setting of 10 turns a reading of 5 into
    // 5.5, and -10 turns it into 4.5.
    const double speed = (Installation.SpeedCalibration + 100) * double(m.Speed) / 100.0;
    const bool valid = m.Valid != 0;
    if (!valid) {
      // Forgets the last reading's time, so the gap until the next valid speed adds no distance to
      // the log.
      lastSpeedClock_ = 0;
    } else {
      const uint32_t now = GetMilliseconds();
      if (lastSpeedClock_ != 0) {
        // Speed per hour times milliseconds: 3.6 held for 1000 ms adds 0.001. The first valid
        // reading after a gap only starts the clock, as there is no interval to count yet.
        WaterLog += speed * double(now - lastSpeedClock_) / 3600000.0;
        tPackageEventGenerator().SaveSettings13(WaterLog);
      }
      // 0 means "none", so a reading at the clock's very first
      // millisecond counts from the next one.
      lastSpeedClock_ = now != 0 ? now : 1;
    }
    SetItem(DepthSource, kSpeedItem, 1, speed, valid);
    // Only the published value is rounded to float. The running sum stays a double, so the
    // rounding does not build up.
    SetItem(DepthSource, kWaterLogItem, 0, double(float(WaterLog)), valid);
  }
  Notify(kEventWaterSpeed);
}

void tSonarDataState::OnSensitivity(const tMsgSNNewSensitivity& m) {
  {
    tLockScope lock(Generator().Lock);
    for (int32_t i = 0; i < tMsgSNNewSensitivity::kCount; ++i) Sensitivity[i] = m.Values[i];
  }
  Notify(kEventSensitivity);
}

void tSonarDataState::OnSonarPosition(const tMsgSNNewSonarPosition& m) {
  tLockScope lock(Generator().Lock);
  SonarPosition.Position = m.Position;
  // The time is taken for invalid positions too, so it tells when the sonar last reported, not
  // when it last had a fix.
  SonarPosition.Received = GetMilliseconds();
  SonarPosition.Valid = m.Valid;
  SonarPosition.Course = m.Course;
  SonarPosition.Speed = m.Speed;
  SonarPosition.Altitude = m.Altitude;
  SonarPosition.AltitudeValid = m.AltitudeValid;
  // An invalid position is kept above with its mark but not handed to the log recorder.
  if (m.Valid != 0)
    Logger.SetPosition(LatLonToMercator(m.Position), m.Speed, m.Course, m.AltitudeValid != 0, m.Altitude);
}

void tSonarDataState::OnPingConfiguration(const tMsgSNNewSonarPingConfiguration& m) {
  tLockScope lock(Generator().Lock);
  for (int32_t i = 0; i < tMsgSNNewSonarPingConfiguration::kSize; ++i)
    PingConfiguration[i] = m.Configuration[i];
}

// Keeps the newest column of each chart view, logs it, and searches the band between the two alarm
// depths for an echo.
void tSonarDataState::OnRangeCells(const tRangeCellColumn& column) {
  tLockScope lock(Generator().Lock);
  // A slot outside the views is not kept, but its column is still logged and checked against the
  // band.
  if (column.Slot >= 0 && column.Slot < kSonarChartViews) Columns[column.Slot] = column;
  Logger.LogPing(column);
  if (!Alarms.BandOn) return;
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChartSettings chart;
  sonar.ReadSetting7(setup, chart);
  chart = chart.Checked();
  // The smaller of the stated count and the buffer's length, so the search cannot run past the
  // cells.
  const int32_t cells = std::min<int32_t>(column.CellCount, column.Cells.Length);
  if (cells <= 0) return;
  const float cellHeight = (chart.LowerLimit - chart.UpperLimit) / float(cells);
  // Written as a negation so that a NaN height is turned away along with zero and negative ones,
  // before it is used as a divisor.
  if (!(cellHeight > 0.0f)) return;
  // Turns depths into cell numbers. On a chart from 0 to 60 feet with 600 cells a cell is 0.1 feet
  // high, so a band from 20 to 40 feet covers cells 200 to 399.
  int32_t first = int32_t(std::lround((Alarms.BandTop - chart.UpperLimit) / cellHeight));
  int32_t last = int32_t(std::lround((Alarms.BandBottom - chart.UpperLimit) / cellHeight));
  first = std::max(first, 0);
  // A band wholly outside the chart leaves first at or beyond last; the loop then does not run and
  // the alarm is cleared.
  last = std::min(last, cells);
  bool echo = false;
  // A cell at or above the column's own chart level counts as an echo, and one is enough to end
  // the search. No latch is kept here: each column that gets this far raises or clears the alarm.
  for (int32_t i = first; i < last && !echo; ++i) echo = column.Cells.Bytes()[i] >= column.ChartLevel;
  if (echo)
    RaiseAlarmWithText(kAlarmDepthBand);
  else
    tInterfaceAlarms::ClearAlarm(kAlarmDepthBand);
}

// Below the busy level each update announces a chart column. Above it the toggle alternates: the
// first update sends a depth event and sets the toggle, the next sends the column and resets it,
// which halves the column events under load.
void tSonarDataState::OnChartUpdate() {
  int32_t event = kEventDepth;
  {
    tLockScope lock(Generator().Lock);
    if (Generator().BusyLevel() < kBusyLevelForAlternation || chartToggle_) {
      chartToggle_ = false;
      event = kEventChartColumn;
    } else {
      chartToggle_ = true;
    }
  }
  Notify(event);
}

// Passes both records through the accessors only; Alarms and Installation are not set here
// directly.
void tSonarDataState::LoadSettings() {
  tPackageEventGenerator proxy;
  tSonarAlarmSettings alarms;
  proxy.LoadSonarAlarms(alarms);
  proxy.SaveSonarAlarms(alarms);
  tSonarInstallationSettings installation;
  proxy.LoadSonarInstallation(installation);
  proxy.SaveSonarInstallation(installation);
}

void tSonarDataState::LoadWaterLog() {
  double log = 0.0;
  // Loaded into a local before the lock is taken, so storage is not read while holding it.
  tPackageEventGenerator().LoadSettings13(log);
  tLockScope lock(Generator().Lock);
  WaterLog = log;
}

// Reads each sonar setting and writes it back. The setup number has to come first, because the
// channel, gain, palette and chart settings are looked up by it.
void tSonarDataState::ApplySetupSettings() {
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  sonar.WriteSetting108(setup, false);
  tSonarChannelSelection channels;
  sonar.ReadSetting5(setup, channels);
  sonar.WriteSetting5(setup, channels, false);
  for (int16_t entry = 0; entry < 4; ++entry) {
    tSonarGainSettings gain;
    sonar.ReadSetting6(entry, int16_t(setup), gain);
    sonar.WriteSetting6(entry, int16_t(setup), gain, false);
    tSonarPaletteScale scale;
    sonar.ReadSetting94(entry, int16_t(setup), scale);
    sonar.WriteSetting94(entry, int16_t(setup), scale);
  }
  tSonarChartSettings chart;
  sonar.ReadSetting7(setup, chart);
  sonar.WriteSetting7(setup, chart, false);
  tSonarPaletteChoice palettes;
  sonar.ReadSetting12(setup, palettes);
  sonar.WriteSetting12(setup, palettes, false);
  ApplySonarTestAndSourceSettings(sonar);
  // Logging is always off after a start.
  tPackageEventGenerator proxy;
  tSonarLogSettings logging;
  proxy.LoadSonarLogging(logging);
  // Only the switch and the start time are reset; the file name and frame size are saved as
  // loaded.
  logging.LoggingOn = false;
  logging.StartTime = 0;
  sonar.RefreshChartState();
  proxy.SaveSonarLogging(logging);
}

// The settings go first, so that a first subscription brings no message before they are in place.
void tSonarDataState::ApplySonarSettings(tMailAddress address) {
  ApplySetupSettings();
  Subscribe(address);
}

void tSonarDataState::Subscribe(tMailAddress address) {
  // The four chart views hold large canvases, allocated and filled as they
  // are made: that happens outside the event generator's lock, and the
  // views are handed over under it. Views of an earlier subscription go
  // first, so the sonar's view table has room and new display views find
  // the new data views.
  ReleaseCharts();
  tResourceID views[kSonarChartViews];
  CreateChartViews(views);
  tLockScope lock(Generator().Lock);
  // Asked under the lock and after the slow creation, since the shutdown may have begun in the
  // meantime.
  if (IsShuttingDown()) {
    // Shut down while the views were made: nothing is subscribed. The views
    // made are kept, as after a whole start, so that none leaves the
    // sonar's table while the shutdown's last drawing may read it.
    for (int32_t channel = 0; channel < kSonarChartViews; ++channel) ChartViews[channel] = views[channel];
    return;
  }
  address_ = address;
  tPackageSonar sonar;
  // Drops the earlier subscriptions before making them again, so that a repeated call does not
  // place them twice.
  if (subscribed_) {
    sonar.UnsubscribeDepth(0, address);
    sonar.UnsubscribeTemperature(0, address);
    sonar.UnsubscribeSonarPosition(0, address);
    sonar.UnsubscribeWaterSpeed(0, address);
    sonar.UnsubscribeRangeCellUpdate(0, address);
    sonar.UnsubscribeSensitivity(0, address);
    sonar.UnsubscribeChartUpdate(0, address);
  }
  sonar.SubscribeDepth(0, address);
  sonar.SubscribeTemperature(0, address);
  sonar.SubscribeSonarPosition(0, address);
  sonar.SubscribeWaterSpeed(0, address);
  sonar.SubscribeRangeCellUpdate(0, -1, address);
  sonar.SubscribeSensitivity(0, address);
  subscribed_ = true;

  for (int32_t channel = 0; channel < kSonarChartViews; ++channel) ChartViews[channel] = views[channel];
  // Comes after the views are handed over, because this subscription names the first of them.
  sonar.SubscribeChartUpdate(0, ChartViews[0], address);

  RegisterItems(DepthSource, TemperatureSource);
}

// Makes the views in channel order into the caller's array. It touches no shared member, so it
// needs no lock; on an early stop the remaining handles stay as the caller passed them.
void tSonarDataState::CreateChartViews(tResourceID (&views)[kSonarChartViews]) {
  tScreenGeometry geometry;
  tPackageGraphics().GetScreenGeometry(geometry);
  const tShortPair size{int16_t(2 * geometry.Values[2] - 53), int16_t(kChartCells)};
  tPackageSonar sonar;
  for (int32_t channel = 0; channel < kSonarChartViews; ++channel) {
    // Each view is a large canvas, slow to make on a loaded host: none is
    // begun once the unit shuts down, so that the event generator's task
    // stops soon after it.
    if (IsShuttingDown()) break;
    // Channels 2 and 3 are made as imaging views, 0 and 1 as conventional ones.
    const bool imaging = channel >= 2;
    sonar.CreateChart(size, 2, 0, 1, channel, imaging ? 3 : 0, imaging, imaging, 0, 0, views[channel]);
  }
}

void tSonarDataState::ReleaseCharts() {
  tResourceID views[kSonarChartViews];
  {
    tLockScope lock(Generator().Lock);
    for (int32_t channel = 0; channel < kSonarChartViews; ++channel)
      std::swap(views[channel], ChartViews[channel]);
  }
  // A view's last handle removes it from the sonar, under the sonar's lock:
  // here, after the event generator's is left.
}

// Builds and queues the sentences whose bits are set, in the fixed order of the tests below
// whatever the caller had in mind.
void tSonarDataState::SendNmeaSentences(uint32_t flags) {
  double depth = 0.0, speed = 0.0, temperature = 0.0, log = 0.0, rawDepth = 0.0, keel = 0.0;
  bool depthValid = false, speedValid = false, temperatureValid = false;
  {
    // One locked step copies all the values, so the sentences of one call describe the same
    // moment.
    tLockScope lock(Generator().Lock);
    const tDataValue& d = DepthSource.Readings.Get(tDataIdent{kDepthItem, 0, 0, 0});
    const tDataValue& s = DepthSource.Readings.Get(tDataIdent{kSpeedItem, 1, 0, 0});
    const tDataValue& t = TemperatureSource.Readings.Get(tDataIdent{kTemperatureItem, 0, 0, 0});
    const tDataValue& l = DepthSource.Readings.Get(tDataIdent{kWaterLogItem, 0, 0, 0});
    depth = d.Value;
    depthValid = d.IsValid();
    speed = s.Value;
    speedValid = s.IsValid();
    temperature = t.Value;
    temperatureValid = t.IsValid();
    log = l.Value;
    rawDepth = Depth;
    keel = Installation.KeelOffset;
  }
  tString sentence;
  if ((flags & kSentenceVLW) != 0) {
    BuildSDVLW(log, sentence);
    QueueNmeaSentence(sentence);
  }
  if ((flags & kSentenceVHW) != 0) {
    BuildSDVHW(speedValid, speed, sentence);
    QueueNmeaSentence(sentence);
  }
  if ((flags & kSentenceMTW) != 0) {
    BuildSDMTW(temperatureValid, temperature, sentence);
    QueueNmeaSentence(sentence);
  }
  if ((flags & kSentenceDPT) != 0) {
    // Takes the measured depth and the keel offset apart, hence the raw member and not the depth
    // item, which already contains the offset.
    BuildSDDPT(depthValid, rawDepth, keel, sentence);
    QueueNmeaSentence(sentence);
  }
  if ((flags & kSentenceDBT) != 0) {
    BuildSDDBT(depthValid, depth, sentence);
    QueueNmeaSentence(sentence);
  }
}

void tSonarDataState::ResetWaterLog() {
  {
    tLockScope lock(Generator().Lock);
    WaterLog = 0.0;
    // Without this the next speed reading would add the distance since the last one before the
    // reset.
    lastSpeedClock_ = 0;
  }
  tPackageEventGenerator().SaveSettings13(0.0);
}

void tSonarDataState::ApplyAlarmSettings(const tSonarAlarmSettings& settings) {
  tLockScope lock(Generator().Lock);
  // Switching an alarm off forgets its latch, so that it can be raised afresh once it is switched
  // on again. A changed limit alone keeps the latch, and the next valid depth is judged against
  // the new limit.
  if (Alarms.ShallowOn && !settings.ShallowOn) ShallowRaised = false;
  if (Alarms.DeepOn && !settings.DeepOn) DeepRaised = false;
  Alarms = settings;
}

// Takes effect with the next readings; items already stored keep the values worked out with the
// old settings.
void tSonarDataState::ApplyInstallation(const tSonarInstallationSettings& settings) {
  tLockScope lock(Generator().Lock);
  Installation = settings;
}
