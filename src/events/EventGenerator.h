#pragma once
// The event generator (package 22): the firmware's clock and news service.
// It turns the 5 ms ticks into pulses, delayed callbacks and periodic jobs,
// tells windows about numbered events, runs the packages' start-up steps in
// their order and holds the sub-objects that publish the unit's own data.
//
// One state object for the whole run (EventGenerator()). Lock (5500,
// recursive) guards every member, and every sub-object shares it. The
// "EventGenerator" task runs the message handlers, the ticks and the
// start-up steps; the proxy's direct operations and NotifyEvent run on their
// callers' threads. The lock is never held while a window or the group
// manager is called. OnTimer and StepsUntilDue run on the tick thread under
// the kernel lock and read only the own address (written under both locks),
// the mailbox table and the published due step (an atomic).
//
// An idle unit has nothing due on most ticks: the task publishes the timer
// step of its next due tick, the timer posts nothing before it, and the
// ticks in between are run together with that one, each as its own tick.

#include <atomic>
#include <cstdint>

#include "events/DataSearchReplyCache.h"
#include "events/EventListeners.h"
#include "events/GPSKV.h"
#include "events/PackageEventGenerator.h"
#include "events/PlotterFrameTracker.h"
#include "events/SerialDataSource.h"
#include "events/SettingsRecords.h"
#include "events/SonarDataState.h"
#include "events/StorageWatcher.h"
#include "events/SunMoonCache.h"
#include "kernel/CriticalSection.h"
#include "kernel/KeyedList.h"
#include "kernel/MailAddress.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Message.h"
#include "kernel/Ref.h"
#include "kernel/String.h"
#include "storage/values/DataSourceTable.h"

class tMsgEGProcessInterval;
class tPackageGraphics;
class tWindow;

// The event of the display test's tick; no other window lists it.
inline constexpr int32_t kEventDisplayTestTick = 99;

// The start-up's progress. Pending flags are cleared by the step that
// serves them; the others stay set once set.
struct tStartupFlags {
  bool DataStorageReady = false;
  bool AudioPending = false;
  // The database's registration asks for the start-up notice, which reads
  // the unit's options: it waits for data storage, as a read before the
  // store's records are loaded would store the options' defaults over the
  // user's (a chosen language would come back unchosen).
  bool WarningPending = false;
  bool EventGeneratorPending = false;
  bool GraphicsReady = false;
  bool SonarPending = false;
  bool SonarStarted = false;
  bool GpsPending = false;
  bool NavigationPending = false;
  bool SerialServerPending = false;
  bool DataSearchPending = false;
  bool DataSearchReady = false;
  bool NavigationStarted = false;
  bool SerialSettingsApplied = false;
};

// What the start-up did, in order (for its log).
enum eStartupStep : uint8_t {
  kStepStartupTone = 1,
  kStepReloadSettings = 2,
  kStepStartSonar = 3,
  kStepApplySerialSettings = 4,
  kStepStartNavigation = 5,
  kStepNavigationChanged = 6,
  kStepLoadAndReset = 7,      // data storage registered: settings loaded, defaults applied
  kStepStartupWarning = 8,    // database and data storage registered: the start-up notice (alarm 32) raised
  kStepDrawingInterface = 9,  // graphics registered: the screen's drawing interface made
};

// Alarms of the storage check.
enum : int32_t {
  kAlarmLogTimeLow = 7,
  kAlarmLogTimeVeryLow = 8,
  kAlarmStorageLow = 26,
  kAlarmStartupNotice = 32,
};

class tEventGenerator : public tEventListeners {
public:
  static constexpr int16_t kPulseListCapacity = 50;
  // The tick is dropped while this many messages wait for the task.
  static constexpr int16_t kTickQueueLimit = 100;
  static constexpr int32_t kStartupLogSize = 64;

  tEventGenerator();
  ~tEventGenerator();
  tEventGenerator(const tEventGenerator&) = delete;
  // Tests: replaces the one state object by a fresh one and forgets the
  // timer's steps, as at the start of a process. No task may run, and no
  // one may keep a reference to the old object.
  static void ResetForTest();
  tEventGenerator& operator=(const tEventGenerator&) = delete;

  // Task and start-up.
  void SetMailAddress(tMailAddress address);
  tMailAddress MailAddress() const;
  // Subscribes to the eleven component types the start-up follows and hands
  // the own address to the sub-objects that receive replies.
  void SubscribeBroadcasts();
  void HandleStartupProgress(int32_t type, tMailAddress component);
  // One received message, by its package and number; unknown ones are
  // dropped.
  void Dispatch(const tMessageRef& message);
  void DeleteUnusedWaypoints();
  void ReapplySerialSettings();
  void PlayStartupTone();
  void LoadBurnInState();
  // The group manager's language, "none chosen" taken as the built-in one.
  static int32_t ChosenLanguage();
  void ResetToDefaults();
  void EnterDemoMode();
  void SetDemoMode(bool on);
  // In demo mode, after the storage files changed: the demo sonar chart
  // the unit replays.
  void ChooseDemoSonarChart();

  // Ticks.
  static void OnTimer();
  // Timer steps from the last one until the next due tick (at least 1).
  static uint32_t StepsUntilDue();
  // One tick.
  void ProcessInterval();
  // The ticks of one timer post, oldest first (message 13).
  void ProcessIntervals(const tMsgEGProcessInterval& message);
  // Works out when the next tick with work is due and tells the timer; the
  // task calls it after every message, the proxy's direct operations after
  // every change that can bring work forward.
  void PublishDueTick();
  void AddPulseUpdate(int32_t interval, tMailAddress requester);
  void AddDelayedCallback(uint32_t delay, uint16_t key, tMailAddress requester);
  void RemovePulseUpdate(int32_t interval, tMailAddress requester);
  void RemoveDelayedCallback(uint16_t key, tMailAddress requester);
  void ServicePulseList();
  void CheckStorageAndLogSpace();
  // The latches' answer to one storage check: the alarms to raise (at most
  // three, ended by 0), in the order they are raised.
  void UpdateStorageLatches(bool storageLow, int32_t secondsLeft, int32_t alarms[4]);
  // Once a second: true when this second sent the NMEA 0183 output.
  bool PaceNmeaOutput();

  // The time-out event 0.
  void ArmTimeoutEvent(int32_t ms);
  void DisarmTimeoutEvent();
  // The display test's own one-shot tick (kEventDisplayTestTick), apart from
  // the time-out: pop-up boxes time out on event 0, and an animation that
  // re-armed it every 100 ms would close them after 100 ms.
  void ArmDisplayTestTick(int32_t ms);
  void DisarmDisplayTestTick();
  // A delayed callback to the own mailbox: the time-out when key is the
  // armed one.
  void OnOwnDelayedCallback(uint16_t key);

  // Settings record 86 and the shutdown.
  void LoadCoreSettings();
  void SaveCoreSettings();
  void SaveStateForShutdown();

  // Read under the lock, for the pages, the diagnostics and the tests. The
  // tick count takes in the timer's steps not yet posted, in which nothing
  // was due: it is the elapsed count of 5 ms steps.
  uint32_t TickCount() const;
  int32_t BusyLevel() const;
  int32_t PulseCount() const;
  int32_t ListenerCount() const;
  bool BlinkPhase() const;
  tEventGeneratorCore Core() const;
  tStartupFlags Startup() const;
  // The steps run so far (at most kStartupLogSize are kept); the count.
  int32_t StartupLog(uint8_t steps[kStartupLogSize]) const;
  tRef<tPackageGraphics> DrawingInterface() const;

  mutable tCriticalSection Lock{5500, "ComponentServer"};

  // Sub-objects and the values other packages read under the lock.
  int32_t SoundSettings[3] = {};
  int32_t DataItem29Source = 0;
  tStorageWatcher StorageWatcher;
  tSonarDataState SonarData;
  tGPSKV Navigation;
  tSerialDataSource SerialData;
  tDataSearchReplyCache ReplyCache{*this};
  tPlotterFrameTracker FrameTracker{*this};
  tSunMoonCache SunMoon{*this};
  // Under the kernel lock (tPackageEventGenerator::PublishChartCursor).
  tChartCursor ChartCursor;
  tEventGeneratorCore CoreRecord;
  // The unit's class-0 sources.
  tDataSourceTable SourceTable;
  // The entry of the unit's own source of device class 1 (sonar depth), 2
  // (temperature) or 3 (NMEA 0183); null for other classes.
  tDataSourceEntry* SourceEntry(int32_t deviceClass);
  tString SonarConfigVersion{"0.0"};
  // Settings record 89: the last member of every new waypoint record.
  int32_t NewWaypointValue = kDefaultNewWaypointValue;
  // Read without the lock by other packages (no card-access image in demo
  // mode); written under it.
  std::atomic<uint8_t> DemoModeFlag{0};
  // The page kind (0 conventional, 1 down-looking imaging) of the sonar
  // chart page that had the focus at its last draw; the page menus act on
  // that kind's page options.
  int16_t CurrentSonarSlot = 0;
  // The slot of the waypoint the waypoint editor stored last (-1 none);
  // the sonar page marks it on its chart.
  int16_t LastStoredWaypoint = -1;
  // A GPS source was chosen in the menus and waits for ApplyPendingGpsSource.
  bool GpsSourcePending = false;
  // Hands the network's selected position source to the GPS package.
  void ApplyPendingGpsSource();

private:
  friend class tEventListeners;

  void RunStartupSteps();
  // The timer's side of the ticks back to its start (caller holds the
  // kernel lock).
  static void ResetTimerSideForTest();
  void ShowStartupWarning();
  void MakeDrawingInterface();
  void LogStep(eStartupStep step);
  void Post(tMailAddress to, tMessageRef message);
  // One tick; the last of a post takes the idle flag, the ones before it
  // read it as it stands (answers true when one of those read it).
  bool ProcessTick(bool lastOfPost);
  // The tick now, as the timer counts it (under the lock): a request made
  // while the timer holds back ticks in which nothing was due counts from
  // now, not from the last tick run.
  uint32_t NowTick() const;
  // Ticks after the current one until the next with work (at least 1), and
  // until the one after it once that work has run (a periodic job's next
  // turn; what the work itself asks for anew is not foreseen).
  void TicksUntilDue(uint32_t& first, uint32_t& second) const;
  // The window's slot in the listener table, -1 when absent.
  int32_t ListenerSlot(const tWindow* window) const;

  tStartupFlags startup_;
  tKeyedList pulses_{kPulseListCapacity};
  tWindow* listeners_[kListenerCapacity] = {};
  const void* listenerBlocks_[kListenerCapacity] = {};
  // Per listener: whether it lists event 46 (bit 0) or 54 (bit 1), the
  // events that make their ticks due.
  uint8_t listenerTickEvents_[kListenerCapacity] = {};
  uint16_t listenerCount_ = 0;
  bool blinkPhase_ = true;
  uint32_t tick_ = 0;
  // Timer steps less ticks run: tells the tick count from the timer's.
  uint32_t tickOffset_ = 0;
  tMailAddress address_;
  uint16_t timeoutSequence_ = 0;
  bool timeoutArmed_ = false;
  uint16_t tickSequence_ = 0;
  bool tickArmed_ = false;
  int16_t nmeaOutputCounter_ = 0;
  int32_t storageCheckCountdown_ = 2000;
  int32_t settingsSaveCounter_ = 0;
  int32_t sonarLogCommitCountdown_ = 0;
  int32_t dataItem29Countdown_ = 0;
  int32_t secondsCountdown_ = 0;
  int32_t busyLevelCountdown_ = 0;
  int32_t event46Countdown_ = 0;
  int32_t busyLevel_ = 10;
  bool storageLowLatch_ = false;
  bool logTime600Latch_ = false;
  bool logTime300Latch_ = false;
  uint8_t startupLog_[kStartupLogSize] = {};
  int32_t startupLogCount_ = 0;
  tRef<tPackageGraphics> graphics_;
};

// The one state object; made at the first call and kept for the whole run.
tEventGenerator& EventGenerator();

// Entry of the "EventGenerator" task.
void EventGeneratorTask(void* argument);
