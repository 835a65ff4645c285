#pragma once
// The sonar package's one state object (package 18): the subscriber lists,
// the sensor values, the copies of the current set-up's settings records,
// the chart-state block and the per-slot chart values the package
// operations change, and the stub of the external sonar server. Every other
// package reaches it through the proxy tPackageSonar (PackageSonar.h).
//
// Threads: the proxy's callers (any task), the "Sonar" task, the tick
// thread. Everything below is guarded by the package lock (number 5700);
// the chart-state block is also copied in and out under the kernel lock,
// which the scroll step holds alone. Lock order: the event generator's,
// then this one, then data storage, graphics and the kernel lock. The
// dual-channel flag is read without the lock (atomic).
//
// LEAST VERSION of the chart model: the per-slot values and views that the
// package operations touch; the scroll step, the chart views' drawing, the
// replay and the simulation come later.

#include <atomic>
#include <cstdint>

#include "kernel/CriticalSection.h"
#include "kernel/KeyedList.h"
#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "sonar/PackageSonar.h"
#include "sonar/SonarRecords.h"

class tEvent;
class tResourceID;

// Set by the event generator's start-up once the sonar, data storage and
// graphics packages are there and the sonar settings are applied; the
// "Sonar" task and the sonar server wait for it.
extern tEvent SonarStartEvent;

// One chart slot's values that the package operations read and set.
struct tSonarSlot {
  int32_t PingPeriod = 300;
  int32_t SimValueA = 200;
  int32_t SimValueB = 150;
  int16_t SimCodeA = 0;
  int16_t SimCodeB = 20;
  int16_t ChartLevel = 0;  // the low byte is the slot's colour level
  float SlotDepth = 0.0f;
  uint8_t DepthValid = 0;
  int16_t ColumnValueB = 100;        // the automatic sensitivity
  int16_t ColumnValueA = 0;          // the minimum sensitivity
  int16_t CurrentSensitivity = 100;  // what the chart uses while the sonar server or a pause sets it
  int32_t ColumnCounter = 0;         // columns that arrived
  int32_t LastCounter = 0;           // columns before this are not used
  int32_t ColumnValue = 0;
  int32_t SavedColumnValue = 0;
  int32_t PaletteKind = 0;
  uint16_t PaletteScale = 31;  // percentage of record 94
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
  uint8_t ChannelFlag(int32_t channel) const { return channel > 4 ? 1 : 0; }
  int32_t HoldOffTick() const { return holdOff_; }
  void SetOwnAddress(tMailAddress address) { address_ = address; }

private:
  int32_t ticks_ = 0;
  int32_t holdOff_ = 0;
  tMailAddress address_;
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
  tSonar(const tSonar&) = delete;
  tSonar& operator=(const tSonar&) = delete;

  tCriticalSection& Lock() { return lock_; }

  // Subscriber lists: a full list refuses (traced once per refusal).
  bool Subscribe(eSonarList list, int16_t key, tMailAddress address, tAnyRef object = tAnyRef());
  void Unsubscribe(eSonarList list, int16_t key, tMailAddress address);
  int16_t SubscriberCount(eSonarList list);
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
  void SetChartChannel(const tSonarChartChannelRequest& request);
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

  // Called by the tick thread about every 50 ms with the kernel lock held;
  // runs the sonar simulation when it is on (it never is yet).
  static void SimulatorTick();
  // Periodic upkeep after every event generator tick on models with a
  // sonar; nothing to keep up yet.
  static void PeriodicUpdate() {}
  // Entry of the "Sonar" task.
  static void SonarTask(void* argument);

private:
  bool IsCurrentSetup(int32_t setup) const { return setup == copies_.SetupIndex; }
  void ResetLastCounters();
  // Record 77 of the current set-up from the chart-state block.
  void StoreChartState();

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
  uint8_t lastFix_[88] = {};
  tSonarSlot slots_[kSonarChartSlotCount];
  uint8_t sonarRunning_ = 1;
  int32_t currentSlot_ = 0;
  int32_t activeChannel_ = 0;
  int16_t itemCount_ = 0;
  int16_t itemMaximum_ = 0;
  uint8_t viewFlags_[kViewFlags] = {};
  std::atomic<int32_t> namesLanguage_{0};
};

// The package object, made on first use and kept for the life of the process.
tSonar& Sonar();

// Entries of the "SonarMaster" and "SonarSPI" tasks.
void SonarMasterTask(void* argument);
void SonarSPITask(void* argument);
