#pragma once
// The sonar package's one state object (package 18): the subscriber lists,
// the sensor values, the copies of the current set-up's settings records,
// the chart-state block and the per-slot chart values the package
// operations change, and the stub of the external sonar server. Every other
// package reaches it through the proxy tPackageSonar (PackageSonar.h).
//
// The chart model lives here too: the newest-column buffer of each of the
// four chart slots, into which every column source drops its column; the
// table of chart views (SonarChart.h) that keep the history; the per-slot
// palettes and gain ramps; the record 77 chart-state block.
//
// Threads: the proxy's callers (any task), the "Sonar" task (every message
// handler and the scroll step), the "SonarSPI" thread (live columns), the
// tick thread (the simulator countdown), the event generator's thread
// (upkeep), the pages' tasks (scrolling, zoom, redraws). Everything below is
// guarded by the package lock (number 5700) except the fields marked as the
// kernel lock's: the step-ready flag and the simulator countdown, which the
// tick thread reads with only the kernel lock held. The chart-state block is
// also copied in and out under the kernel lock.
//
// Where it lives: the column intake (live, imaging and replayed columns)
// in SonarIntake.cpp; the scroll step of the "Sonar" task in SonarScroll.cpp;
// the views, windows, zoom and slot exchange in SonarChartViews.cpp; the
// picture in SonarDrawingViews.cpp over the renderer of SonarDrawing.h; the
// effects of a written record 7, palette files and waypoint marks in
// SonarSettings.cpp; the fish detector in SonarFish.cpp (the fish alarms
// are raised after the package lock is left).
//
// Lock order: window, event generator, sonar (5700), data storage, graphics
// state, kernel. The sonar never waits for the event generator's lock while
// holding its own: demo-mode changes and redraw posts are made after it is
// left. The dual-channel flag is read without the lock (atomic).

#include <atomic>
#include <cstdint>
#include <vector>

#include "kernel/CriticalSection.h"
#include "kernel/KeyedList.h"
#include "kernel/LatLon.h"
#include "kernel/MailAddress.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Message.h"
#include "kernel/Rect.h"
#include "sonar/PackageSonar.h"
#include "sonar/SonarChart.h"
#include "sonar/SonarFilters.h"
#include "sonar/SonarPalette.h"
#include "sonar/SonarRecords.h"

class tEvent;
class tCanvas;
class tPackageGraphics;
struct tSonarDrawParameters;
class tResourceID;
struct tGPSFix;
class tSonarLogReplay;
struct tSonarReplayAfterLock;
struct tRangeCellArray;

// Set by the event generator's start-up once the sonar, data storage and
// graphics packages are there and the sonar settings are applied; the
// "Sonar" task and the sonar server wait for it.
extern tEvent SonarStartEvent;

inline constexpr int32_t kSonarExtraCells = 2000;
inline constexpr int32_t kSonarPingParameterBytes = 128;
inline constexpr int32_t kSonarMaxViews = 8;
// The interference check: the near cells of a live column it sums, the sum
// a transducer in the water exceeds there, the strong columns in a row it
// takes and how long after a change of the chart settings it waits.
inline constexpr int32_t kSonarInterferenceCells = 224;
inline constexpr int32_t kSonarInterferenceSum = 44000;
inline constexpr int32_t kSonarInterferenceColumns = 10;
inline constexpr uint32_t kSonarInterferenceSettleMs = 1000;

// One chart slot's parameters, in their order (the simulation fields are
// the simulated sonar's), and its column counters.
struct tSonarSlot {
  int32_t PingPeriod = 300;  // milliseconds
  int32_t SimValueA = 200;
  int32_t SimValueB = 150;
  int16_t SimCodeA = 0;
  int16_t SimCodeB = 20;
  int32_t PingFilterCount = 0;  // further columns the ping filter combines (0 off)
  int32_t RangeSelector = 0;
  int16_t ChartLevel = 0;  // the low byte is the slot's colour level
  float SlotDepth = 0.0f;  // feet
  uint8_t DepthValid = 0;
  int16_t ColumnValueB = 100;        // the automatic sensitivity
  int16_t ColumnValueA = 0;          // the minimum sensitivity
  int16_t CurrentSensitivity = 100;  // what the chart uses while the sonar server or a pause sets it
  int16_t SpareValue = 100;
  float SimRange = 0.0f;
  int32_t DepthBand = 0;
  int16_t CountThreshold = 0;
  int32_t RedrawFrom = 0;  // DrawChartColumns' count of the last scroll step

  int32_t ColumnCounter = 0;   // columns that arrived
  int32_t LastCounter = 0;     // columns up to this one are not used
  int32_t UsedColumns = 0;     // columns that went into the chart
  int32_t SpeedCountdown = 0;  // candidates still to drop before one is used
  int32_t ColumnSum = 0;       // the processing's echo sum of the last column
  int32_t ColumnValue = 0;
  int32_t SavedColumnValue = 0;
  int32_t PaletteKind = 0;
  uint16_t PaletteScale = 31;  // percentage of record 94
};

// The newest column of a slot, waiting for the scroll step.
struct tSonarColumnBuffer {
  uint8_t Cells[kSonarColumnCells] = {};  // cell 0 at the chart's upper limit
  uint8_t Pending = 0;
  float LowerAtStore = 0.0f;  // the chart's lower limit when stored
  int32_t SequenceNumber = 0;
  float ColumnLowerLimit = 0.0f;  // a replayed column's own lower limit
  uint8_t Extra[kSonarExtraCells] = {};
};

// The package's link to an external sonar server, which this unit does not
// have: never active, answers what it holds, does nothing when told.
class tSonarSourceStub {
public:
  bool IsActive() const { return false; }
  const char* Name() const { return "Unknown"; }
  // The hold-off the setting changes arm: under the kernel lock, the tick
  // counter plus 2.
  void HoldOff();
  void Notify() {}
  void SetOptions(uint8_t) {}
  void SetInterference(uint8_t) {}
  uint8_t ChannelFlag(int32_t channel) const { return channel > 4 ? 1 : 0; }
  int32_t HoldOffTick() const { return holdOff_; }
  void SetOwnAddress(tMailAddress address) { address_ = address; }
  // One event generator tick of upkeep (under the kernel lock): the timed
  // list counts down, the option and 400-tick counters run. True when the
  // options are due to be sent.
  bool CountDown();
  // The options went out: the record is committed 1000 ticks later.
  void OptionsSent();
  // True once, when the commit countdown ran out.
  bool CommitDue();
  void RequestOptionsSoon() { optionCountdown_ = 1000; }

  // An entry of the timed list; nothing in this unit adds one.
  struct tTimedEntry {
    int32_t Countdown = 0;
    tString Text;
    uint8_t A = 0, B = 0;
    int32_t Value = 0;
  };
  std::vector<tTimedEntry> TimedList;  // under the kernel lock
  std::vector<tTimedEntry> SecondList;
  uint8_t Simulation = 0;

private:
  int32_t ticks_ = 0;
  int32_t holdOff_ = 0;
  tMailAddress address_;
  int32_t optionCountdown_ = 0;
  uint8_t sendOptions_ = 0;
  int32_t tickCounter_ = 400;
  int32_t timing_[2] = {};
  int32_t commitCountdown_ = 0;
};

enum eSonarList : int32_t {
  kSonarChartUpdateList,
  kSonarDepthList,
  kSonarTemperatureList,
  kSonarPositionList,
  kSonarWaterSpeedList,
  kSonarRangeCellList,
  kSonarPingConfigurationList,
  kSonarSensitivityList,
  kSonarListCount,
};

// The package's copies of the current set-up's records and the records it
// keeps whole.
struct tSonarRecordCopies {
  int32_t SetupIndex = 0;
  tSonarChannelSelection Channels;
  tSonarGainSettings Gain[kSonarChartSlotCount];
  tSonarPaletteScale PaletteScale[kSonarChartSlotCount];
  tSonarChartSettings Chart;
  tSonarPaletteChoice Palettes;
  tSonarTestOptions TestOptions;
  tSonarSetupNames SetupNames;
  int32_t RequestedTransducer = kSonarDefaultTransducer;
  int32_t AppliedTransducer = kSonarDefaultTransducer;
  bool HasCustomTable = false;
  bool HasUserTables = false;
};

struct tSonarDepth {
  float Depth = 0.0f;  // feet
  uint8_t Valid = 0;
  int32_t Channel = 0;
};

struct tSonarReading {
  float Value = 0.0f;
  uint8_t Valid = 0;
};

class tSonar {
public:
  static constexpr int32_t kListCapacity = 3;
  static constexpr int32_t kFullQueue = 100;  // a mailbox this full misses notices
  static constexpr int32_t kMaxItemCount = 99;
  static constexpr int32_t kViewFlags = 2;  // one per chart slot group

  tSonar();
  ~tSonar();
  tSonar(const tSonar&) = delete;
  tSonar& operator=(const tSonar&) = delete;

  tCriticalSection& Lock() { return lock_; }

  // Subscriber lists: a full list refuses (traced once per refusal).
  bool Subscribe(eSonarList list, int16_t key, tMailAddress address, tAnyRef object = tAnyRef());
  void Unsubscribe(eSonarList list, int16_t key, tMailAddress address);
  int16_t SubscriberCount(eSonarList list);
  // Empties every subscriber list (a test's mailboxes end with the test).
  void ClearSubscribersForTest();
  // Tests: ends the one sonar object, the next use making a fresh one from
  // the model then set, and forgets the fitted transducer's capabilities,
  // as at the start of a process. No task may run, and no one may keep a
  // reference to the old object.
  static void ResetForTest();
  // The eight sensitivities to the sensitivity list.
  void SendNewSensitivity();

  // Sensor values.
  void GetDepth(float& depth, uint8_t& valid);
  void GetTemperatures(float (&values)[3], uint8_t (&valid)[3]);
  void GetWaterSpeed(float& speed, uint8_t& valid);

  bool GetDualChannelMode() const { return dualChannel_.load(std::memory_order_acquire) != 0; }
  void SetDualChannelMode(bool requested, bool quiet);
  void SetServerSettingsByte(uint8_t value);
  uint8_t GetServerSettingsByte();
  void StoreSettingsRecord9(const uint8_t (&record)[32]);
  void GetSettingsRecord9(uint8_t (&record)[32]);
  void SetLoggingOptions(const tSonarLoggingOptions& options);
  tSonarLoggingOptions GetLoggingOptions();

  void AdjustSensitivity(int32_t sub, int32_t slot, int16_t delta, bool quiet, bool& clamped);
  void RefreshChartState();
  // One word of the chart-state block, 0..51 (false outside).
  bool GetChartStateWord(int32_t index, int16_t& value);
  bool SetChartStateWord(int32_t index, int16_t value);
  // The chart slot's ping values, the sonar channel and the item count, and
  // the sonar master's ping parameters (burst, rate, level).
  void SetChartChannel(const tSonarChartChannelRequest& request);
  // The state of the chart slot SetChartChannel set last (slot 0 before
  // it): the request's fields as the slot holds them now (the simulation
  // keeps its ping values up to date); its channel until the channel
  // selection changes, the slot's selected channel after that.
  tSonarChannelState GetChannelState();
  // The minimum and automatic sensitivities of a slot, as live pings give them.
  void SetColumnValues(int32_t slot, int16_t minimum, int16_t automatic);
  int32_t GetColumnInfo(const tResourceID& view, int32_t columnsBack, tSonarColumnInfo& info);
  void AddWaypointMark(const tResourceID& view, int32_t columnsBack, int32_t waypointSlot);
  void SetViewFlag(int32_t index, uint8_t value);
  void ResetSettingsToDefaults(int32_t setup);

  // What the record writers tell the package. Records of another set-up
  // than the current one change nothing held here.
  void ApplyChannelSelection(int32_t setup, const tSonarChannelSelection& record, bool notify);
  void ApplyGainSettings(int32_t setup, int32_t entry, const tSonarGainSettings& record, bool notify);
  void ApplyPaletteScale(int32_t setup, int32_t entry, const tSonarPaletteScale& record);
  void SetChartSettings(int32_t setup, const tSonarChartSettings& record, bool quiet);
  void ChooseChartSource();
  void ApplyPaletteSelection(int32_t setup, const tSonarPaletteChoice& record);
  void SetTestOptions(const tSonarTestOptions& record);
  void SetRequestedTransducer(int32_t id, bool quiet);
  void ApplyTransducer(int32_t id);
  void SetCustomColourTable(const tSonarColourTable& table);
  void SetUserColourTables(const tSonarUserColourTables& tables);
  void SetSetupIndex(int32_t setup, bool notify);
  void SetSetupNames(const tSonarSetupNames& names);
  void NoteDefaultNamesLanguage(int32_t language) { namesLanguage_.store(language); }

  // Locked copies for the pages and the package's own users.
  tSonarRecordCopies Copies();
  tSonarTestOptions TestOptions();
  tSonarChartState ChartState();
  tSonarSlot SlotValues(int32_t slot);
  uint8_t IsSonarRunning();
  int32_t ActiveChannel();
  int32_t DefaultNamesLanguage() const { return namesLanguage_.load(); }

  // The "Sonar" task: its own address, the start, one message.
  void SetOwnAddress(tMailAddress address);
  tMailAddress OwnAddress();
  void Initialise();
  void HandleMessage(const tMessageRef& message);

  // Called by the tick thread with the kernel lock held, about every 50 ms
  // or after sleeping through steps: banks the time since the last call and
  // counts the current slot's ping period down through it in 50 ms steps;
  // each time it runs out, tMsgSNSimulateColumn goes to the Sonar task, and
  // the rest of the bank is counted once that column's step is done. Takes
  // no other lock.
  static void SimulatorTick();
  // Upkeep after every event generator tick on models with a sonar: channels
  // the product lacks, the sonar server stub's counters.
  static void PeriodicUpdate();
  // Entry of the "Sonar" task.
  static void SonarTask(void* argument);

  // Sensor values (Sonar task; the sonar master for temperature and speed).
  void OnDepthUpdate(float depth, bool valid, int32_t channel);
  void OnTemperatureUpdate(const float (&values)[3], const uint8_t (&valid)[3]);
  void OnSpeedUpdate(float speed, bool valid);
  void SendNewSonarPosition(const tLatLon& position, uint8_t valid, float course, float speed, float third,
                            uint8_t thirdValid);
  void SendChartUpdate();
  // The range-cell list: the current slot's newest column with its chart
  // level and rows, resampled to what each subscriber asked for.
  void SendRangeCellUpdate(int32_t level, int16_t bottomRow, int16_t surfaceRow);

  // Column intake (SonarIntake.cpp). Live columns come from the sonar
  // master's thread; replayed ones from the Sonar task.
  void StorePingParameters(const uint8_t (&block)[kSonarPingParameterBytes], int32_t slot);
  void AddColumn(int32_t slot, float lowerLimit, const tRangeCellArray& cells, int32_t sequence);
  void AddImagingColumn(float lowerLimit, const tRangeCellArray& cells, int32_t sequence);
  // The interference check over the near cells of the newest live column
  // (every live conventional column runs it, a replaying chart too): more
  // than ten strong columns in a row, past the first second after the chart
  // settings changed, set the interference flag and the interference-seen
  // flag, with which the next scroll step ends demo mode; a weak column
  // clears the count and the interference flag.
  void CheckInterference();
  bool InterferenceSeen();
  // A column spanning upper..lower in n cells into the slot's buffer, cut or
  // stretched to the chart range; the caller posts the scroll message.
  void StoreReplayColumn(int32_t slot, int32_t channel, float upper, float lower, const uint8_t* cells,
                         int32_t n);
  // One step of the log replay for the slot; true when it posted a column.
  // The caller holds the package lock and runs RunReplayAfterLock once it
  // has left it.
  bool ReplayStep(int32_t slot, int32_t channel);
  void SetReplayActive(bool active);
  bool IsReplayActive();

  // The log replay (log/ReplayControl.cpp). The chart source from record
  // 8: a chosen log, the synthetic demo, or the unit's own demo log; called
  // with no package lock held.
  void ChooseDemoChart();
  void SelectReplaySource(bool on, int32_t fileId);
  bool OpenReplayLog();
  bool OpenReplayByName(int32_t device, const tString& name);
  bool OpenSecondReplayByName(int32_t device, const tString& name);
  void SetReplayDirection(bool forward, int32_t n);
  bool IsReplayForward();
  // No log and no synthetic demo to replay; a copy is kept.
  bool IsReplayStopped();
  // The replay's GPS stores and record 8 changes, which must not run under
  // the package lock.
  void RunReplayAfterLock(tSonarReplayAfterLock& work);
  // Its two parts for the positions: the drive flag read under the lock,
  // then this, the work's positions handed to the GPS package, each with
  // the switch-off count it was taken at.
  void FeedReplayPositions(const tSonarReplayAfterLock& work);
  // A replay that had handed on values ended: the depths, temperatures and
  // water speed go out as not valid.
  void PostReplayValuesEnded();
  // The last replayed position and its age (any task; kernel lock only).
  bool GetReplayPosition(tMercatorPoint& position, uint32_t& ageMs);
  void MoveReplayTrack(bool moved, const tMercatorPoint& place);
  // The replay object itself, made on first use (package lock held).
  tSonarLogReplay& Replay();

  // The simulated ping parameters of the next slot, at each expiry of the
  // simulator's countdown, and those of one slot (log/SimulatedColumns.cpp;
  // Sonar task, package lock held).
  void GenerateSimulatedColumn();
  void SimulateSlot(int32_t slot);

  // The two steps the Sonar task runs (SonarScroll.cpp).
  void OnScrollChart();
  void OnSimulateColumn();
  // The scroll step proper: the current slot's column into every view.
  void ScrollChart(int16_t position1, int16_t position2);

  // Chart views (SonarChartViews.cpp).
  int32_t CreateChart(const tShortPair& size, int16_t scaleStep, bool dataView, int32_t slot, int16_t valueF,
                      uint8_t valueD, int32_t valueC, uint8_t flagG, uint8_t flagH, tResourceID& out);
  void RemoveChart(tSonarChart* view);
  void SubscribeChartUpdates(int16_t key, tMailAddress address, const tResourceID& view);
  void RemoveSubscriber(int16_t key);
  void ScrollChartView(const tResourceID& view, int16_t n);
  void ShiftDisplayWindow(tSonarChart* view, int16_t n);
  void ScrollChartToNewest(const tResourceID& view);
  void SetZoomed(bool zoomed, int32_t index);
  uint8_t GetZoomed();
  // The zoom span of a slot group (0: slots 0 and 1, 1: slots 2 and 3).
  float ZoomSpan(int32_t group);
  int32_t GetColumnIdAt(const tResourceID& view, int16_t x);
  int32_t FindColumnIndex(const tResourceID& view, int32_t id);
  void SetChartsEnabled(bool enable);
  uint8_t GetChartStatus();
  void SetChartFrozenStatus(uint8_t flag);
  void RedrawSlotViews(int32_t slot);
  // The view table as it stands (tests, the drawing); count of views.
  int32_t ViewCount();
  tRef<tSonarChart> ViewAt(int32_t index);
  // The chart-view helpers of the colours: clears a view to the current
  // slot's background; stretches its rows after a range change.
  void ClearChartView(tSonarChart& view);
  void RescaleChartView(tSonarChart& view, float middle, float referenceDepth);
  // Runs draw for every view without column data, each with a fresh
  // drawing interface aimed at its canvas.
  void DrawViewsWithoutColumns(void (*draw)(tPackageGraphics& graphics, tSonarChart& view));

  // Drawing (SonarDrawingViews.cpp). A page draws a display view's whole
  // window with its first row (the zoom offset) and then copies it onto its
  // own canvas with the waypoint marks; under the package lock, then the
  // canvas copy lock.
  void DrawChart(const tResourceID& view, int32_t firstRow);
  // Not a chart view: the rectangle shows the current slot's background.
  // upper and lower: the depths (feet) of the rectangle's top and bottom
  // rows, for the marks; extraOffset moves the marks down when the upper
  // limit is above 0.
  void DrawChartLayer(const tResourceID& target, int16_t x, int16_t y, int16_t width, int16_t height,
                      int32_t shift, const tResourceID& view, int32_t extraOffset, float upper, float lower);

  // Chart settings taking effect (SonarSettings.cpp).
  // The range's filters, detectors, gain ramp and palette scales.
  void ApplyChartRange();
  // A palette file of the flash store: 0 loaded, 1 missing or empty, 2 not
  // a palette file (nothing stored then).
  int32_t LoadPaletteFile(int32_t fileId);
  // The demo chart's range, from the sonar configuration file when it has
  // one; on: the demo runs (no automatic range), and the range it replaces
  // is kept in record 110 for GiveBackUserChartRange.
  void ApplyDemoChartRange(bool on);
  // The range (limits and automatic range) kept in record 110 when a
  // demonstration range replaced it goes back into its set-up's record 7,
  // committed, and record 110 is cleared; nothing when none is kept. Record
  // 8 switched off runs it, a start's too: after a stop while a replay
  // played, that start finds the range in the store.
  void GiveBackUserChartRange();
  // A waypoint at the column columnsBack behind a view's newest visible one,
  // marked on the view: the store's code, or 1 when the column has no
  // position. An empty name takes the next free waypoint name.
  int32_t AddChartWaypoint(const tResourceID& view, int32_t columnsBack, const tString& name, int32_t icon,
                           float depth, int16_t& slot);
  // The Sonar task's start: replay channel, set-up, record 5, fish symbols,
  // the fix subscription.
  void StartPackage();

  // The fish of a slot (SonarFish.cpp's ring), by the slot's used-column
  // counter.
  int32_t FindFishSymbol(int32_t slot, int32_t columnId);
  int32_t GetFishSymbols(int32_t slot, float* depths, uint8_t* classes, int32_t n, int32_t columnId);
  void TrimFishSymbols(int32_t slot, int32_t columnId);

  // Test views of package state (locked copies).
  tSonarFishDetector FishDetector(int32_t slot);

  tSonarColumnBuffer ColumnBuffer(int32_t slot);
  tSonarPalette Palette(int32_t slot);
  // A copy of a slot's gain ramp (the flasher colours its ring with it).
  void CopyGainRamp(int32_t slot, uint8_t (&ramp)[kSonarRampRows]);
  int32_t CurrentSlot();
  bool StepReady();
  void SetCurrentSlotForTest(int32_t slot);
  void SetSyntheticReplay(bool on);
  void StoreFix(const tGPSFix& fix);
  // Test hooks of the simulated columns: the slot depth the generator reads
  // and the fixed value it may use.
  void SetSlotDepthForTest(int32_t slot, float depth);

private:
  friend class tSonarReplayAdapter;
  bool IsCurrentSetup(int32_t setup) const { return setup == copies_.SetupIndex; }
  void ResetLastCounters();
  // Record 77 of the current set-up from the chart-state block.
  void StoreChartState();
  // A slot's buffers cleared (when the speed is not 8) and its speed
  // countdown set from the chart speed.
  void ResetSlotColumns(int32_t slot);
  // The current slot's ping period for the tick (under the kernel lock).
  void PublishPingPeriod();
  int32_t SlotChannel(int32_t slot) const;
  // The slot's gain ramp for its channel, range and surface filter level.
  void UpdateGainRamp(int32_t slot);
  void SetStepReady(bool ready);
  // Counts the banked time down while no step runs and posts the column it
  // makes due (the kernel lock held).
  void ReleaseDueColumn();
  // Scroll step parts (SonarScroll.cpp).
  void WriteDataViewColumn(int32_t index, tSonarChart& view, int32_t slot, int16_t position1,
                           int16_t position2);
  void FillColumnRecord(tSonarChart& view, int32_t slot, int16_t position1, int16_t position2);
  void ColourNewestColumn(int32_t slot, int16_t position1, int16_t position2);
  void MoveViews(int32_t slot);
  // Display windows (SonarChartViews.cpp).
  bool IsFrozen(const tSonarChart& view) const;
  void ClampWindow(const tSonarChart& view, int32_t& right, int32_t& left) const;
  void FollowNewestColumns(tSonarChart& view);
  void KeepWindow(tSonarChart& view);
  void UpdateDisplayView(tSonarChart& view);
  void RedrawDisplayView(tSonarChart& view);
  // Draws count columns of a display view from the first canvas column on.
  void DrawDisplayColumns(tSonarChart& view, int32_t first, int32_t count);
  void SwapSlotZeroHistory();
  // Palettes of the kind load their colours again (a new custom table).
  void ReloadPalettes(int32_t kind);
  // Drawing parts (SonarDrawingViews.cpp).
  tSonarDrawParameters DrawParameters(const tSonarChart& view, int32_t slot);
  void DrawFishOfColumns(tSonarChart& view, tPackageGraphics& graphics, int32_t first, int32_t count);
  // Raises the fish alarms the last detection asked for (no lock held).
  void RaiseFishAlarms();
  tSonarChart* FindView(const tResourceID& id);

  tCriticalSection lock_{5700, "ComponentServer"};
  uint8_t replayActive_ = 0;
  tSonarSourceStub stub_;
  tSonarRecordCopies copies_;
  tSonarColourTable customTable_;
  tSonarUserColourTables userTables_;
  uint8_t alarms_[32] = {};
  tSonarLoggingOptions logging_;
  tKeyedList lists_[kSonarListCount] = {tKeyedList(kListCapacity), tKeyedList(kListCapacity),
                                        tKeyedList(kListCapacity), tKeyedList(kListCapacity),
                                        tKeyedList(kListCapacity), tKeyedList(kListCapacity),
                                        tKeyedList(kListCapacity), tKeyedList(kListCapacity)};
  tSonarDepth depths_[2];  // primary, secondary
  tSonarReading temperatures_[3];
  tSonarReading waterSpeed_;
  uint8_t serverSettings_ = 0;
  std::atomic<uint8_t> dualChannel_{0};
  uint8_t requestedDual_ = 0;
  tSonarChartState chartState_;
  uint8_t chartStateDirty_ = 0;
  tMailAddress ownAddress_;
  uint8_t fixFlag_ = 0;  // the second byte of the last fix
  tMercatorPoint fixPosition_;
  tSonarSlot slots_[kSonarChartSlotCount];
  uint8_t sonarRunning_ = 1;
  int32_t currentSlot_ = 0;
  int32_t activeChannel_ = 0;
  int32_t replayChannel_ = 0;
  int16_t itemCount_ = 0;
  int16_t itemMaximum_ = 0;
  int32_t channelStateSlot_ = 0;        // the chart slot SetChartChannel set last
  int32_t channelStateChannel_ = -1;    // its channel; -1: the slot's selected one
  uint8_t viewFlags_[kViewFlags] = {};  // the freeze flags of the two slot groups
  std::atomic<int32_t> namesLanguage_{0};

  // Chart model.
  tSonarColumnBuffer buffers_[kSonarChartSlotCount];
  uint8_t pingParameters_[kSonarChartSlotCount][kSonarPingParameterBytes] = {};
  uint8_t fishBuffers_[kSonarChartSlotCount][kSonarColumnCells] = {};
  uint8_t gainRamps_[kSonarChartSlotCount][kSonarRampRows] = {};
  tSonarPalette palettes_[kSonarChartSlotCount];
  tSonarColumnFilter filters_[kSonarChartSlotCount];
  tSonarFishDetector detectors_[kSonarChartSlotCount];
  tFishAlarms fishAlarms_;    // asked for under the lock, raised after it
  float depthOffset_ = 0.0f;  // the installation's, feet
  tRef<tSonarChart> views_[kSonarMaxViews];
  int16_t viewCount_ = 0;
  uint8_t zoomed_ = 0;
  float zoomSpans_[2] = {};
  uint8_t chartsEnabled_ = 1;
  uint8_t scrollUpdatesOn_ = 1;
  uint8_t interference_ = 0;
  uint8_t interferenceSeen_ = 0;
  uint8_t interferenceCells_[kSonarInterferenceCells] = {};  // the newest live column's first cells
  int32_t interferenceCount_ = 0;                            // strong columns in a row
  uint32_t timeBase_ = 0;  // when the chart settings were last applied (milliseconds)
  uint8_t demoModeKnown_ = 0;
  uint8_t chartFrozenStatus_ = 0;
  uint8_t syntheticReplay_ = 0;        // the replay makes synthetic demo columns
  tSonarLogReplay* replay_ = nullptr;  // made on first use, owned by the package
  int32_t replayFileId_ = -1;          // the file id record 8 chose last
  uint8_t demoLogOpened_ = 0;          // the unit's own demo log was opened once
  uint8_t replayStopped_ = 1;          // the copy IsReplayStopped keeps
  uint8_t rangeHold_ = 0;              // the simulated columns keep the range
  uint8_t fixedValueOn_ = 0;
  int16_t fixedValue_ = 0;
  int32_t testLevel_ = 0;
  int32_t replayColumns_ = 0;  // replayed columns of slots 2 and 3
  int32_t imagingColumns_ = 0;

  // Under the kernel lock (the tick thread holds only that one).
  uint8_t stepReady_ = 1;     // no scroll or replay step is running
  uint8_t columnPosted_ = 0;  // a tMsgSNSimulateColumn is on its way
  uint8_t tickStarted_ = 0;   // the tick has called once since the start
  int32_t simulatorCountdown_ = 0;
  uint32_t simulatorBank_ = 0;  // milliseconds slept and not yet counted
  uint32_t lastTick_ = 0;
  int32_t tickPingPeriod_ = 300;
  tMailAddress tickAddress_;
  // The last replayed position for the chart page.
  tMercatorPoint replayPosition_;
  uint32_t replayPositionAt_ = 0;
  uint8_t replayPositionValid_ = 0;
};

// A chart-update entry's object: the view whose columns the subscriber
// shows (a handle, not a client, so the view can still go).
struct tChartInfo {
  tRef<tSonarChart> View;
};

// A range-cell entry's object: the cells the subscriber wants (-1 all).
struct tRangeCellUpdateInfo {
  int32_t CellCount = -1;
};

// Stretches or squeezes n source cells onto m target cells: a copy when
// n = m, the largest cell of each group when shrinking, repeats when
// stretching; nothing when either count is below 1.
void ResampleColumn(int32_t n, const uint8_t* source, int32_t m, uint8_t* target);

// The package object, made on first use and kept for the life of the process.
tSonar& Sonar();

// Entries of the "SonarMaster" and "SonarSPI" tasks.
void SonarMasterTask(void* argument);
void SonarSPITask(void* argument);
