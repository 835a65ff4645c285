#pragma once
// The unit's NMEA 2000 node: its identity on the bus (the NAME and the
// product information, both derived from the emulated model and the unit's
// serial number), its network settings (record 168), the device list, the
// source selection, the management traffic addressed to it (address
// claims, product information, group functions, NAME commands, the makers'
// commands) and the per-tick schedule that drives the stack.
//
// Exactly one node exists, created by the "Vekt2k" task (CreateNmea2000Node,
// as the display node tVekt2kMFD) and never destroyed while the program
// runs. Its receive handlers and step run on the "Vekt2k" task under the
// NMEA 2000 host lock; the operations the pages, device proxies and other
// packages call take that lock themselves. Lock order: host lock, data
// storage, event generator, group manager, alarm list, kernel. The node
// never waits for the disk under the host lock: a saved record 168 reaches
// the store file when the task commits it after the step (CommitSettings).
//
// Where it lives: identity, record 168, the tick schedule and the sources in
// Vekt2k.cpp; claims, product information, group functions, NAME and the
// makers' commands in Vekt2kManagement.cpp; the receive handlers by PGN in
// Vekt2kMainDeviceRx.cpp (a constexpr table) and the display's own in
// Vekt2kMainDeviceRxMFD.cpp; the transmit side, calculated data, device
// proxies, signals, shared settings, network events, simulator and
// production test each in the file of its header.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kernel/LatLon.h"
#include "n2k/Vekt2kDeviceList.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kNetworkSettings.h"
#include "n2k/stack/GroupFunction.h"
#include "n2k/stack/N2kTypes.h"
#include "n2k/stack/NodePgns.h"
#include "storage/values/DataIdent.h"
#include "storage/values/DataSourceTable.h"

class tVekt2kSourceSelection;
class tVekt2kSignals;
class tVekt2kCalcData;
class tVekt2kEvents;
class tVekt2kParams;
class tVekt2kSimulator;
class tVekt2kMainDeviceRx;
class tVekt2kMainDeviceTx;
class tDataValueList;
class tDataRowArray;

// The identity by brand of the emulated model.
struct tVekt2kBrandIdentity {
  int32_t Brand;
  uint16_t ManufacturerCode;
  uint32_t UniqueNumber;
};
inline constexpr tVekt2kBrandIdentity kVekt2kBrandIdentities[] = {
    {0, 140, 0},
    {5, 381, 0x100000},
    {6, 1857, 0x100000},
};

// Product codes by the exact product name; any other name takes the first.
// The names are the model table's (device/ModelTable.h), so each one is an
// executable that run.sh makes.
struct tVekt2kProductCode {
  const char* ProductName;
  uint16_t ProductCode;
};
inline constexpr tVekt2kProductCode kVekt2kProductCodes[] = {
    {"Velto-7-ZQM", 24758},
    {"Velto-7x-ZQM", 7980},
    {"Velto-7m", 19543},
};

// The NAME's high word before the instances: device function 150, device
// class 80, industry group 4, self-configurable.
inline constexpr uint32_t kVekt2kNameHighBase = 0xC0A09600;
// NAMEs with a meaning of their own in the selected-source records.
inline constexpr tVekt2kName kVekt2kOwnName{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr tVekt2kName kVekt2kAutomaticName{0xFFFFFFFE, 0xFFFFFFFF};
inline constexpr tVekt2kName kVekt2kNoName{0, 0};
// A device on the bus in the data-source table.
inline constexpr int32_t kVekt2kDeviceClass = 4;
inline constexpr int32_t kVekt2kDeviceType = 13;

inline constexpr int32_t kAddressClaimAwaitedEvent = 111;
// Product-information requests closer together than this are dropped.
inline constexpr uint32_t kProductRequestSpacingMs = 500;
// The kept magnetic position (the last real fix) is written to record 168
// at most this often (and at the clean stop): each write syncs the store
// file, and a receiver that jumps back and forth would otherwise write on
// every jump.
inline constexpr uint32_t kMagneticPositionWriteIntervalMs = 5 * 60 * 1000;

// Signal ids the node notifies (the device configuration pages listen).
enum : int32_t {
  kSignalAddressClaim = 0,
  kSignalNameCommandAcknowledged = 1,
  kSignal65293 = 2,
  kSignalDepth = 8,
};

class tVekt2k {
public:
  // Countdowns of the tick schedule, in the node's order.
  enum eCountdown {
    kStackStep,
    kTransmitPass,
    kDeviceListPoll,
    kCalculatedData,
    kOwnNameChanges,
    kAlarmChecks,
    kBusCheck,
    kCountdownCount,
  };

  tVekt2k();
  virtual ~tVekt2k();
  tVekt2k(const tVekt2k&) = delete;
  tVekt2k& operator=(const tVekt2k&) = delete;

  virtual bool IsSimulatedPositionActive() const = 0;
  virtual tVekt2kName GetSimulatedSourceName() const = 0;
  // The stack's services start (the node's tables installed first), and
  // the simulator source when the settings keep it enabled.
  virtual void StartUp();
  // One step of the schedule: each countdown is read, lowered and stored;
  // its job runs (and it is reloaded to N) when the value read was
  // negative, so a job runs every N + 2 calls, all first on the second.
  // Takes the host lock.
  void Step();
  // What the steps leave for after the host lock: the calculated data with
  // the kept magnetic position brought to the fix, the alarm checks, a GPS
  // source choice applied after a selection pass and what the receive side
  // handed over (DeferAfterSteps); each takes a lock that comes before the
  // host lock (the GPS state, the event generator, the group manager). The
  // task calls it on its own thread once it has left the host lock.
  void AfterSteps();
  // Called under the host lock, by the receive side: the work runs in the
  // next AfterSteps, in the order handed over.
  void DeferAfterSteps(std::function<void()> work) { deferred_.push_back(std::move(work)); }

  // Identity.
  uint64_t GetOwnName(int32_t source) const;
  // The address source n claimed; 254 none, 255 claim in progress. Takes
  // the host lock.
  uint8_t GetOwnAddress(int32_t source) const;
  const N2kProductInfo& GetProductInfo() const { return productInfo_; }
  const N2kSourceDescriptor& GetSourceDescriptor() const { return ownSource_; }
  uint32_t GetSerialNumber() const { return serialNumber_; }
  int32_t Countdown(eCountdown which) const { return countdowns_[which]; }
  // How many steps from now the countdown's job runs (1: the next step).
  int32_t StepsUntil(eCountdown which) const { return countdowns_[which] < 0 ? 1 : countdowns_[which] + 2; }
  // Whether the node must step on every tick whatever its stack holds (a
  // service of its own that watches the clock between steps).
  virtual bool WantsEveryStep() const { return false; }
  // Tests and benchmarks: every job of the schedule runs at the next step.
  void MakeAllJobsDue() {
    for (int32_t& countdown : countdowns_) countdown = -1;
  }

  // Settings (record 168). Each setter saves at once.
  const tVekt2kNetworkSettings& GetSettings() const { return settings_; }
  // Takes record 168 again (the factory reset deleted it), then lets the
  // parameters publish the local changes.
  void ReloadSettings();
  // Stores the copy as record 168; the store file gets it at the next
  // CommitSettings.
  void SaveSettings();
  // Writes a saved record 168 to the store file; the "Vekt2k" task calls it
  // after each step, outside the host lock. True when it wrote.
  bool CommitSettings();
  void SetGroupValue(int32_t n, uint8_t value);
  void SetSelectedSource(int32_t index, const tVekt2kName& name, uint8_t instance);
  void SetMagneticModelTime(uint32_t seconds);
  uint8_t GetShareFlag(int32_t n) const;
  uint8_t GetGroupValue(int32_t n) const;
  uint8_t GetDeviceInstance(int32_t source) const;
  uint8_t GetSystemInstance(int32_t source) const;
  // Change counter p of the parameter service; false beyond the 125.
  bool GetChangeCounter(int32_t p, uint8_t& counter) const;
  bool SetChangeCounter(int32_t p, uint8_t counter);
  // The parameter service's counter write: the copy only, saved with the
  // settings' next change.
  bool SetChangeCounterUnsaved(int32_t p, uint8_t counter);
  bool GetSelectedSourceRecord(int32_t index, tVekt2kSelectedSource& record) const;

  // Source selection.
  // Record n with the node's own NAME for "itself" and the automatic
  // choice for "automatic" (automatic set); false when it names no source.
  bool GetSelectedSource(int32_t index, tVekt2kSelectedSource& record, bool& automatic) const;
  // The device the unit takes that data from, and the instance.
  tVekt2kSelectedSource GetDataSource(const tDataIdent& data) const;
  // Calls the parameters' set-source when record index names the unit.
  void AdoptSourceIfUnset(int32_t index, const tVekt2kName& name);
  void SetSourceFromPage(int32_t index, const tVekt2kName& name, uint8_t instance, bool automatic);
  // The pick page's offer for an index: the current record and the data
  // idents of the representative data with instances 0..7.
  bool CollectSourceIdents(int32_t index, tDataRowArray& idents, tVekt2kSelectedSource& record,
                           bool& automatic) const;

  // Magnetic variation: automatic (the unit's one variation, the
  // navigation state's, which its RMC sends: a magnetic angle converted in
  // comes out as it went in) or the manual one of the unit options. No
  // lock: any thread, any lock held.
  double MagneticToTrue(double radians) const;
  double TrueToMagnetic(double radians) const;
  double GetMagneticVariation() const;
  double AutomaticDeclination() const;
  // With the calculated data: a real fix that has moved away from record
  // 168's position is kept there, written at most once in
  // kMagneticPositionWriteIntervalMs (the first of the run at once; any
  // other save of the settings carries it). Takes the host lock after
  // reading the fix: not to be called with the host lock held.
  void RefreshMagneticModel();
  // The clean stop: the kept position still waiting for its interval is
  // stored, for the shutdown's save of every record that follows. The group
  // manager's shutdown calls it; takes the host lock.
  void SaveStateForShutdown();

  // Requests.
  // False when a product-information request falls within 500 ms of the
  // last one; true whenever the request was handed to the stack.
  bool RequestPgn(uint32_t pgn, uint8_t destination);
  void RequestAddressClaims();
  // Registrations for the node's sub-objects; the records stay the node's.
  void RegisterReceive(uint32_t pgn, uint8_t kind, void (*handler)(N2kMsg*), uint8_t source);
  int16_t RegisterTransmit(N2kTransmitRegistration* registration);

  // Device look-ups; each takes the host lock.
  bool NameOfAddress(uint8_t address, tVekt2kName& name) const;
  bool AddressOfName(const tVekt2kName& name, uint8_t& address) const;
  bool LookUpDevice(const tVekt2kName& name, tVekt2kDeviceEntry& entry) const;
  // The values of the device that NAME names, under its current NAME (a
  // device whose instance changed keeps its entry).
  bool GetDeviceValues(const tVekt2kName& name, tDataValueList& values) const;
  static tString CleanDeviceText(const uint8_t* bytes, int32_t offset, int32_t length);
  static tString GetManufacturerName(uint16_t code, int32_t language);
  const tVekt2kDeviceList& DeviceList() const { return *deviceList_; }

  // Management traffic (see Vekt2kManagement.cpp): the buffers the device
  // proxies fill, then send. Each send takes the host lock.
  uint8_t* Command65293() { return command65293_; }
  uint8_t* Command65287() { return command65287_; }
  uint8_t* Command65290() { return command65290_; }
  N2kPgn130828& Record130828() { return record130828_; }
  void SendCommand65293();
  void SendCommand65287();
  void SendCommand65290();
  void Send130828();
  void SendGroupFunctionReply(int32_t source);
  const N2kGroupFunction& GroupReply() const { return groupReply_; }
  // The same record, filled by the device proxies with a command (under
  // the host lock, then SendGroupFunctionReply).
  N2kGroupFunction& GroupCommand() { return groupReply_; }
  // Writes the NAME changes the stack marked into the settings.
  void ProcessOwnNameChanges();
  // Enters the simulator's source and keeps it enabled.
  void EnableSimulatorSource();

  tVekt2kSourceSelection* GetSourceSelection() const { return selection_.get(); }
  tVekt2kSignals* GetSignals() const { return signals_.get(); }
  // The node's table of data sources (the bus devices and the unit's own
  // source); under the host lock.
  tDataSourceTable& DataSources() { return sources_; }
  tVekt2kParams* GetParams() const { return params_; }
  tVekt2kEvents* GetEvents() const { return events_; }

  // Receive handlers (static: the stack calls plain functions; they act on
  // the one node).
  static void OnAddressClaim(N2kMsg* message);
  static void OnProductInformation(N2kMsg* message);
  static void OnGroupFunction(N2kMsg* message);
  static void On65293(N2kMsg* message);
  static void OnDepth(N2kMsg* message);

  static uint16_t ManufacturerCodeOfBrand(int32_t brand);
  static uint32_t UniqueNumberOfBrand(int32_t brand);
  // The NAME's unique number of a unit with that serial number: the brand's
  // number with the serial's low part (mod 32768 for brands 5 and 6, else
  // mod 100000). Serial 0 gives the brand's number.
  static uint32_t UniqueNumberOfSerial(int32_t brand, uint32_t serial);
  // The unit's serial number: EMU_N2K_SERIAL when set to a number from 1
  // up (a second emulator on one bus), else [NMEA 2000] SerialNumber of the
  // ".ini" at iniPath. A unit without one draws one from 1 to 32767, a range
  // in which the NAME and the product information show the same number for
  // every brand, and keeps it there.
  static uint32_t OwnSerialNumber(const char* iniPath);
  static uint16_t ProductCodeOfName(const char* productName);
  // The four texts of the product information, blank-padded to 31
  // characters (a longer text is cut there; of the product name in the
  // model id, the first 23 characters are kept).
  static void WriteModelId(const char* productName, char out[32]);
  static void WriteSoftwareVersion(int32_t brand, char out[32]);
  static void WriteSerialCode(int32_t brand, int32_t number, char out[32]);

protected:
  // The schedule's jobs that the display node fills in: the calculated
  // data (every 52nd step), the time, trip and alarm checks (every 202nd)
  // and what runs on every step. The first two run in AfterSteps, outside
  // the host lock, and take it themselves where they touch the node.
  virtual void RunCalculatedData() { RefreshMagneticModel(); }
  virtual void RunAlarmChecks() {}
  virtual void RunEachStep() {}

  // The display node's sub-objects; null until they are built.
  tVekt2kCalcData* calcData_ = nullptr;
  tVekt2kEvents* events_ = nullptr;
  tVekt2kParams* params_ = nullptr;
  tVekt2kSimulator* simulator_ = nullptr;
  tVekt2kMainDeviceRx* receiveSide_ = nullptr;
  tVekt2kMainDeviceTx* transmitSide_ = nullptr;

private:
  void RegisterManagement();
  void EnterDataSource(const tVekt2kName& name, uint8_t address, bool onlyWhenMissing);
  void OnNameCommand(const N2kMsg& message, const N2kGroupFunction& command);
  void AcknowledgeUnsupported(const N2kMsg& message, const N2kGroupFunction& request);
  void SendIfPending(uint8_t& destination, uint32_t pgn);
  void RunSchedule();
  // Under the host lock.
  void KeepMagneticPosition(const tLatLon& fix, int32_t seconds);
  void WriteMagneticPositionWhenDue();

  // Management records (the stack keeps pointers to them).
  N2kGroupFunction groupReply_;
  uint8_t command65293_[8];
  uint8_t command65287_[8];
  uint8_t command65290_[8];
  N2kPgn130828 record130828_{};
  N2kTransmitRegistration transmits_[5];
  int16_t transmitHandles_[5] = {};
  std::vector<std::unique_ptr<N2kReceiveHandler>> receiveHandlers_;

  std::unique_ptr<tVekt2kDeviceList> deviceList_;
  N2kSourceDescriptor ownSource_;
  N2kProductInfo productInfo_;
  int32_t brand_ = 0;
  uint32_t serialNumber_ = 0;
  int32_t countdowns_[kCountdownCount] = {};
  // The task's own: set by a step, carried out by AfterSteps.
  bool calculatedDue_ = false;
  std::vector<std::function<void()>> deferred_;  // under the host lock
  bool alarmChecksDue_ = false;
  uint32_t lastProductRequest_ = 0;
  std::unique_ptr<tVekt2kSourceSelection> selection_;
  std::unique_ptr<tVekt2kSignals> signals_;
  tDataSourceTable sources_;
  tVekt2kNetworkSettings settings_;
  std::atomic<bool> commitPending_{false};
  // Under the host lock: the copy's kept position is not in record 168 yet,
  // and when this run last wrote it there (none yet: the next goes at once).
  bool magneticUnsaved_ = false;
  bool magneticWritten_ = false;
  uint32_t magneticWrittenAt_ = 0;
  uint8_t claimWait_ = 0;
  uint8_t claimWaitAddress_ = 0;
  uint8_t busCheckFlag_ = 0;  // 0: the bus check runs every 7 ticks
};

// Allows the stack to run (set once by the "Vekt2k" task).
void EnableNmea2000Stack();
bool IsNmea2000StackEnabled();
// Creates the one node (a tVekt2kMFD), stores it and runs its start-up;
// under the host lock.
tVekt2k* CreateNmea2000Node();
// The node, or null while NMEA 2000 is off.
tVekt2k* GetNmea2000Node();
// Deletes the node and allows no stack; the host's ResetForTest calls it.
void DeleteNmea2000NodeForTest();
tVekt2k* GetNmea2000NodeAgain();
bool HasNmea2000Node();
// Redraw events 82..111 of the network pages, through the event generator.
void PostNmea2000RedrawEvent(int32_t event);
