#pragma once
// The sonar package's proxy (package 18), built on the caller's stack: the
// subscriptions, the sonar's values and settings operations, and the
// settings records it reads and writes for every caller.
//
// Operations run on the caller's thread. Those that change or copy package
// state take the package lock (Sonar.h); the record readers and writers do
// not (what a writer then tells the package does). A reader fills the
// record's defaults, reads the stored slot over them and writes a missing
// or short record back. A writer stores the record (not committed) with its
// notify flag where it has one, then tells the package; it answers the
// store's result (0 stored) and traces a refusal, and the package takes the
// value either way.
//

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Package.h"
#include "kernel/String.h"
#include "sonar/SonarPalette.h"
#include "sonar/SonarRecords.h"
#include "sonar/SonarTables.h"
#include "sonar/Transducers.h"
#include "sonar/module/CSMSoftwareInfo.h"

class tResourceID;
struct tShortPair;

// The package's copy of the sonar logging record (the event generator's
// record 11).
struct tSonarLoggingOptions {
  int32_t On = 0;
  tString FileName;
  int32_t StartTime = 0;
  int32_t FrameSize = 0;
  // The most bytes a second the log is counted to take (the logging page's
  // rate cap): the simulation pings no faster than frames of FrameSize
  // bytes at that rate allow.
  int32_t RateCap = 0;
};

// A channel's ping set-up as SetChartChannel takes it and GetChannelState
// answers it: the first eight fields of the request, so that a page that
// reads the state and applies it writes back what it read.
struct tSonarChannelState {
  uint8_t SonarRunning = 1;  // the byte tMsgSNSetStandbyMode also sets
  int32_t ChartSlot = 0;     // 0..3
  int32_t Channel = 0;       // 0..4, the frequency: 200, 50, 83, 455, 800 kHz
  // Microseconds of transmit: the sonar master's BurstLen. The slot keeps it
  // as the period the simulation counts down.
  int32_t BurstLength = 0;
  // Milliseconds from one ping to the next: the sonar master's PingRate, one
  // column each; the recording time left counts frames at this pace.
  int32_t PingInterval = 0;
  int16_t ItemCount = 0;  // at most 99
  int32_t SlotValue = 0;
  int16_t SlotValue2 = 0;
};

// The request of SetChartChannel, in its field order.
struct tSonarChartChannelRequest : tSonarChannelState {
  int16_t SlotValue3 = 0;
  int16_t PingValueC = 0;
  uint8_t Quiet = 0;
};

// The out record of GetColumnInfo.
struct tSonarColumnInfo {
  uint8_t Flag = 0;
  int32_t Y = 0;  // the column's position when the model has the chart
  int32_t X = 0;
  uint8_t DepthValid = 0;
  float Depth = 0.0f;  // feet
};

class tPackageSonar : public tPackage {
public:
  tPackageSonar();

  // Subscriptions by the subscriber's key (16 bits, copied into every notice
  // to it) and mailbox. Three per list; a fourth is refused.
  void SubscribeChartUpdate(int16_t key, const tResourceID& view, tMailAddress address);
  void UnsubscribeChartUpdate(int16_t key, tMailAddress address);
  void SubscribeDepth(int16_t key, tMailAddress address);
  void UnsubscribeDepth(int16_t key, tMailAddress address);
  void SubscribeTemperature(int16_t key, tMailAddress address);
  void UnsubscribeTemperature(int16_t key, tMailAddress address);
  void SubscribeWaterSpeed(int16_t key, tMailAddress address);
  void UnsubscribeWaterSpeed(int16_t key, tMailAddress address);
  void SubscribeSonarPosition(int16_t key, tMailAddress address);
  void UnsubscribeSonarPosition(int16_t key, tMailAddress address);
  void SubscribeSensitivity(int16_t key, tMailAddress address);
  void UnsubscribeSensitivity(int16_t key, tMailAddress address);
  void SubscribePingConfiguration(int16_t key, tMailAddress address);
  void UnsubscribePingConfiguration(int16_t key, tMailAddress address);
  // cellCount -1: the full column of 1920 cells.
  void SubscribeRangeCellUpdate(int16_t key, int32_t cellCount, tMailAddress address);
  void UnsubscribeRangeCellUpdate(int16_t key, tMailAddress address);

  // Values; each answers 0.
  int32_t GetDepth(float& depth, uint8_t& valid);  // the primary depth, feet
  int32_t GetTemperatures(float& first, uint8_t& firstValid, float& second, uint8_t& secondValid,
                          float& third, uint8_t& thirdValid);
  int32_t GetWaterSpeed(float& speed, uint8_t& valid);
  int32_t GetDualChannelMode(bool& dual);
  // The effective flag is off while both conventional channels are the
  // same. quiet: no word to the sonar server.
  void SetDualChannelMode(bool requested, bool quiet);
  void SetServerSettingsByte(uint8_t value);
  void StoreSettingsRecord9(const uint8_t (&record)[32]);
  void SetLoggingOptions(const tSonarLoggingOptions& options);

  // Moves the sensitivity of a chart slot (0..3) and sub (0 or 1) by delta,
  // held to 100 and, with automatic sensitivity, to the slot's minimum;
  // clamped tells whether it was held. Only the step applied is added to the
  // slot's offset. The sensitivity list is told.
  void AdjustSensitivity(int32_t sub, int32_t slot, int16_t delta, bool quiet, bool& clamped);
  // The chart-state block from the current set-up's record 77.
  void RefreshChartState();
  // One word of the chart-state block (0..51) under the package's locks;
  // false for an index outside it.
  bool GetChartStateWord(int32_t index, int16_t& value);
  bool SetChartStateWord(int32_t index, int16_t value);
  // A copy of a chart slot's (0..3) gain ramp, under the package's lock.
  void GetGainRamp(int32_t slot, uint8_t (&ramp)[kSonarRampRows]);
  void SetChartChannel(const tSonarChartChannelRequest& request);
  // Non-zero: the unit goes to standby (posted to the Sonar task).
  void SetStandbyMode(int32_t standby);
  // Records 7, 5, 94, 6, 12 and 109 of the set-up back to their defaults,
  // keeping the middle of the current range; committed.
  void ResetSettingsToDefaults(int32_t setup);

  // The ring index of the column columnsBack behind a view's newest visible
  // one (held to 0..width - 1), with its position and depth; -1 for an id
  // without a chart view or one without columns.
  int32_t GetColumnInfo(const tResourceID& view, int32_t columnsBack, tSonarColumnInfo& info);
  // Marks a stored waypoint at that column of the view.
  void AddWaypointMark(const tResourceID& view, int32_t columnsBack, int32_t waypointSlot);
  // The freeze flag of a chart slot group (0 or 1); other indexes are ignored.
  void SetViewFlag(int32_t index, uint8_t value);

  // A chart view of the slot: a data view (the ring of the slot's history,
  // w x h levels) or a display view (a window onto the slot's data view).
  // 0 made; 1 refused (eight views, a size below 1, a slot outside 0..3,
  // no canvas); 2 a display view without a data view of its slot (view
  // then stays empty). The second argument is not used.
  int32_t CreateChart(const tShortPair& size, int32_t scaleStep, int32_t unused, int32_t dataView,
                      int32_t slot, int32_t valueF, bool valueD, bool valueC, int32_t flagG, int32_t flagH,
                      tResourceID& view);
  // Draws a display view's whole window from its first row (the zoom
  // offset) into the view's own canvas.
  void DrawChart(const tResourceID& view, int32_t firstRow);
  // Whether the log replay has nothing to replay; the package keeps a copy.
  void IsReplayStopped(bool& stopped);
  // The demonstration's steps at a chart far from the replayed log's track:
  // moved, the positions the replay hands out (to the GPS and the chart)
  // go on from the place, the track's shape kept; not moved, the log's own.
  void MoveReplayTrack(bool moved, const tMercatorPoint& place);
  // Copies a display view onto a page's canvas at (x, y), width x height,
  // its newest visible column at the right edge (shift columns further
  // back), with the view's waypoint marks; upper and lower are the depths
  // (feet) of the rectangle's top and bottom rows. Without a view the
  // rectangle shows the chart's background.
  void DrawChartLayer(const tResourceID& target, const tShortPair& origin, const tShortPair& size,
                      int32_t shift, const tResourceID& view, int32_t extraOffset, float upper, float lower);
  // A palette file of the flash store becomes the custom (one palette) or
  // user (three) palette of the current set-up: 0 loaded, 1 no file or an
  // empty one, 2 not a palette file.
  int32_t LoadPaletteFile(int32_t fileId);
  // Whether the charts are zoomed (their height halved for decimation).
  uint8_t GetZoomed();
  // The chart slot SetChartChannel set last (slot 0 before it), as the slot
  // holds it now: its channel is the request's until the channel selection
  // changes, then the slot's selected one; the simulation keeps the burst
  // length, the ping interval and the slot values up to date.
  tSonarChannelState GetChannelState();

  // What the fitted transducer and the model allow: channels 0..2
  // conventional (200, 50, 83 kHz), 3 and 4 down-looking imaging (455,
  // 800 kHz).
  bool HasPlumbeamCapability();
  bool HasConventionalCapability();
  bool HasTransducerCapability(int32_t bit);

  // Settings records.
  void ReadSetting108(int32_t& setup);
  int32_t WriteSetting108(int32_t setup, bool notify);
  void ReadSetting5(int32_t setup, tSonarChannelBlock& block1, tSonarChannelBlock& block2);
  int32_t WriteSetting5(int32_t setup, const tSonarChannelBlock& block1, const tSonarChannelBlock& block2,
                        bool notify = true);
  void ReadSetting5(int32_t setup, tSonarChannelSelection& record);
  int32_t WriteSetting5(int32_t setup, const tSonarChannelSelection& record, bool notify);
  void ReadSetting6(int16_t entry, int16_t setup, tSonarGainSettings& record);
  int32_t WriteSetting6(int16_t entry, int16_t setup, const tSonarGainSettings& record, bool notify);
  void ReadSetting94(int16_t entry, int16_t setup, tSonarPaletteScale& record);
  int32_t WriteSetting94(int16_t entry, int16_t setup, const tSonarPaletteScale& record);
  void ReadSetting7(int32_t setup, tSonarChartSettings& record);
  int32_t WriteSetting7(int32_t setup, const tSonarChartSettings& record, bool notify);
  void ReadSetting8(tSonarChartSource& record);
  int32_t WriteSetting8(const tSonarChartSource& record);
  // A chart source the user chose: record 8 written, and false when it asks
  // for a log that could not be opened (the package has then switched the
  // replay off again in record 8), so that the page can say so.
  bool ChooseChartSource(const tSonarChartSource& record);
  void ReadSetting12(int32_t setup, tSonarPaletteChoice& record);
  int32_t WriteSetting12(int32_t setup, const tSonarPaletteChoice& record, bool notify);
  void ReadSetting16(tSonarTestOptions& record);
  // The package's copy of record 16 (locked; no read of the store).
  void GetTestOptions(tSonarTestOptions& record);
  int32_t WriteSetting16(const tSonarTestOptions& record);
  void ReadSetting70(int32_t& transducer);
  int32_t WriteSetting70(int32_t transducer);
  void ReadSetting72(int32_t& transducer);
  // flag set: no word to the sonar server.
  int32_t WriteSetting72(int32_t transducer, bool flag);
  void ReadSetting73(tSonarColourTable& record);
  int32_t WriteSetting73(const tSonarColourTable& record);
  void ReadSetting74(tSonarUserColourTables& record);
  int32_t WriteSetting74(const tSonarUserColourTables& record);
  void ReadSetting109(tSonarSetupNames& record);
  int32_t WriteSetting109(const tSonarSetupNames& record);
  // Record 141 carries no value: only the writer's notify flag is stored,
  // and the flag goes to the Sonar task.
  void ReadSetting141();
  int32_t WriteSetting141(bool notify);
  // Record 77, the chart-state block of a set-up: its defaults until the
  // chart model keeps it.
  void ReadSetting77(int32_t setup, tSonarChartState& record);
  int32_t WriteSetting77(int32_t setup, const tSonarChartState& record);
  // Record 110, the range a replay's demonstration range took the place
  // of: none kept while it is missing (nothing is written back), and
  // committed as it is written, so that a stop at any moment after finds it.
  void ReadSetting110(tSonarKeptRange& record);
  int32_t WriteSetting110(const tSonarKeptRange& record);
};

// The sonar module's software information as the package holds it once a
// module has reported one; Clear forgets it (no module).
void SetCSMSoftwareInfo(const tCSMSoftwareInfo& info);
void ClearCSMSoftwareInfo();
// The held record's version as "a.b.c" (decimal, first number first); the
// empty text when no record is held.
tString FormatCSMSoftwareInfo();

// The setup-dependent bytes of a logged frame, of the current setup.
bool ReadSetting5FlagClear();
uint8_t ReadSetting7Step();
uint8_t ReadSetting6First();

// A chart slot's automatic sensitivity (its column value B), which the log
// recorder keeps with every frame; 0 for a slot outside 0..3.
int16_t GetChannelLevel(int32_t slot);
void SetChannelLevel(int32_t slot, int16_t level);
// The byte of the sonar module's state that every log frame carries: the
// settings cache's mode word (SonarRecords.h).
uint8_t GetModuleStateByte();
