#include "n2k/Vekt2k.h"

#include "events/PackageEventGenerator.h"
#include "n2k/Vekt2kMFD.h"
#include "n2k/Vekt2kParams.h"
#include "n2k/Vekt2kSignals.h"
#include "n2k/Vekt2kSimulator.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "n2k/Vekt2kStackHooks.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/values/DataRowArray.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "device/ModelTable.h"
#include "device/ProductStubs.h"
#include "kernel/FileNames.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "kernel/UnitOptions.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kMainDeviceRx.h"
#include "n2k/Vekt2kTask.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kServices.h"
#include "n2k/stack/N2kStack.h"
#include "platform/CanTcpLink.h"
#include "platform/IniFile.h"

// The simulator is a source of its own: a record naming it must not read
// back as one of the markers.
static_assert(!(kSimulatorName == kVekt2kAutomaticName) && !(kSimulatorName == kVekt2kOwnName) &&
              !(kSimulatorName == kVekt2kNoName));

namespace {

std::atomic<bool> StackEnabled{false};
std::atomic<tVekt2k*> Node{nullptr};  // written once, under the host lock

// The schedule's rows; the bus check's reload depends on the bus-check flag.
struct tScheduleRow {
  tVekt2k::eCountdown Countdown;
  int32_t Reload;
};
constexpr tScheduleRow kSchedule[] = {
    {tVekt2k::kStackStep, 5},       {tVekt2k::kBusCheck, 5},        {tVekt2k::kTransmitPass, 10},
    {tVekt2k::kDeviceListPoll, 20}, {tVekt2k::kCalculatedData, 50}, {tVekt2k::kOwnNameChanges, 100},
    {tVekt2k::kAlarmChecks, 200},
};

constexpr int32_t kRecord168 = 168;
// Declination changes slowly with position, and each save writes record 168
// to the store: the fix is kept for the next run once it is this far from
// the kept position in latitude or longitude (at most 6 nautical miles).
constexpr double kMagneticPositionMoved = 0.1 * kRadiansPerDegree;
constexpr const char* kSerialVariable = "EMU_N2K_SERIAL";

constexpr uint16_t kNmea2000Version = 1301;
// What of the product name fits the model id with " Display" (31
// characters and the NUL).
constexpr int kModelIdNameLength = 23;

void PadWithBlanks(char text[32]) {
  text[31] = '\0';
  for (size_t i = std::strlen(text); i < 31; ++i) text[i] = ' ';
}

void SetText(char out[32], const char* text) {
  // Longer texts are cut to the field's 31 characters.
  const size_t length = std::min<size_t>(std::strlen(text), 31);
  std::memcpy(out, text, length);
  out[length] = '\0';
  PadWithBlanks(out);
}

bool IsSiblingBrand(int32_t brand) { return brand == 5 || brand == 6; }

constexpr const char* kSerialSection = "NMEA 2000";
constexpr const char* kSerialKey = "SerialNumber";
constexpr uint32_t kMostDrawnSerial = 32767;

// A decimal number from 1 to 2^31 - 1, nothing else on the line.
bool ParseSerial(const std::string& text, uint32_t& serial) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (value < 1 || value > 0x7FFFFFFF) return false;
  serial = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

uint16_t tVekt2k::ManufacturerCodeOfBrand(int32_t brand) {
  for (const tVekt2kBrandIdentity& row : kVekt2kBrandIdentities)
    if (row.Brand == brand) return row.ManufacturerCode;
  return 0;
}

uint32_t tVekt2k::UniqueNumberOfBrand(int32_t brand) {
  for (const tVekt2kBrandIdentity& row : kVekt2kBrandIdentities)
    if (row.Brand == brand) return row.UniqueNumber;
  return 0;
}

uint32_t tVekt2k::UniqueNumberOfSerial(int32_t brand, uint32_t serial) {
  const uint32_t low = IsSiblingBrand(brand) ? serial % 32768 : serial % 100000;
  return (UniqueNumberOfBrand(brand) | low) & 0x1FFFFF;
}

uint32_t tVekt2k::OwnSerialNumber(const char* iniPath) {
  // A second emulator on the same bus gets its own NAME from its
  // environment, whatever its ".ini" holds; the ".ini" keeps its number.
  uint32_t given = 0;
  if (const char* text = std::getenv(kSerialVariable); text != nullptr && ParseSerial(text, given))
    return given;
  platform::tIniFile ini;
  const bool named = iniPath != nullptr && iniPath[0] != '\0';
  if (named) ini.Load(iniPath);
  uint32_t serial = 0;
  if (ParseSerial(ini.Get(kSerialSection, kSerialKey, ""), serial)) return serial;
  std::random_device source;
  serial = std::uniform_int_distribution<uint32_t>(1, kMostDrawnSerial)(source);
  if (named) {
    ini.Set(kSerialSection, kSerialKey, std::to_string(serial));
    // Not kept: the unit runs with this number and draws again next time.
    if (!ini.Save(iniPath)) TellUser("NMEA 2000: the serial number could not be kept in %s", iniPath);
  }
  return serial;
}

uint16_t tVekt2k::ProductCodeOfName(const char* productName) {
  for (const tVekt2kProductCode& row : kVekt2kProductCodes)
    if (productName != nullptr && std::strcmp(productName, row.ProductName) == 0) return row.ProductCode;
  return kVekt2kProductCodes[0].ProductCode;
}

void tVekt2k::WriteModelId(const char* productName, char out[32]) {
  // A product name too long for the field beside " Display" is cut, so the
  // text still says what the unit is and never runs past its 32 bytes.
  char text[32];
  std::snprintf(text, sizeof text, "%.*s %s", kModelIdNameLength, productName != nullptr ? productName : "",
                "Display");
  SetText(out, text);
}

void tVekt2k::WriteSoftwareVersion(int32_t brand, char out[32]) {
  char text[96];
  if (IsSiblingBrand(brand))
    std::snprintf(text, sizeof text, "01000_E %.12s.%.12s.%.12s  %.12s", GetVersionMajorText(),
                  GetVersionStageText(), GetVersionBuildText(), GetBuildLabel());
  else
    std::snprintf(text, sizeof text, "%.12s.%.12s.%.12s.%.12s  %.12s", GetVersionText(),
                  GetVersionMajorText(), GetVersionStageText(), GetVersionBuildText(), GetBuildLabel());
  SetText(out, text);
}

void tVekt2k::WriteSerialCode(int32_t brand, int32_t number, char out[32]) {
  char text[32];
  if (IsSiblingBrand(brand))
    std::snprintf(text, sizeof text, "%06d#", number % 100000);
  else
    std::snprintf(text, sizeof text, "%d", number);
  SetText(out, text);
}

tVekt2k::tVekt2k() {
  // The data values read the node's table through the host.
  sources_.Active = 1;
  LoadVekt2kNetworkSettings(settings_);
  deviceList_ = std::make_unique<tVekt2kDeviceList>(this);

  brand_ = GetProductBrand();
  const uint16_t manufacturer = ManufacturerCodeOfBrand(brand_);
  const uint16_t productCode = ProductCodeOfName(GetProductName());

  // Where the bus program is may be set in the program's ".ini", and the
  // unit's serial number is kept there.
  LoadCanTcpSettings(IniFileName);
  serialNumber_ = OwnSerialNumber(IniFileName);
  CanSetTimeHook(&GetMilliseconds);
  N2kInit();

  ownSource_ = N2kSourceDescriptor();
  productInfo_ = N2kProductInfo();
  productInfo_.Version = kNmea2000Version;
  productInfo_.ProductCode = kVekt2kProductCodes[0].ProductCode;
  SetText(productInfo_.ModelId, "Velto-7");
  SetText(productInfo_.SoftwareVersion, "1.2.3.4");
  SetText(productInfo_.ModelVersion, "");
  SetText(productInfo_.SerialCode, "");
  productInfo_.CertificationLevel = 1;
  productInfo_.LoadEquivalency = 1;

  const tVekt2kSourceSettings& own = settings_.Sources[0];
  const uint32_t low =
      UniqueNumberOfSerial(brand_, serialNumber_) | (static_cast<uint32_t>(manufacturer) << 21);
  const uint32_t high =
      kVekt2kNameHighBase | own.DeviceInstance | (static_cast<uint32_t>(own.SystemInstance & 0x0F) << 24);
  N2kNameBytes((static_cast<uint64_t>(high) << 32) | low, ownSource_.Name);
  ownSource_.Address = own.PreferredAddress;

  WriteModelId(GetProductName(), productInfo_.ModelId);
  WriteSoftwareVersion(brand_, productInfo_.SoftwareVersion);
  productInfo_.ProductCode = productCode;
  WriteSerialCode(brand_, static_cast<int32_t>(serialNumber_), productInfo_.SerialCode);

  N2kSetProductInfo(&ownSource_, &productInfo_, 1);
  const tVekt2kName name = tVekt2kName::Of(GetOwnName(0));
  deviceList_->AddOwnNode(name, GetOwnAddress(0), productInfo_);
  EnterDataSource(name, GetOwnAddress(0), true);

  N2kSetMainSource(0, 0);
  CanResetCounters();
  N2kResetFastPacketErrors(0);
  RegisterManagement();

  signals_.reset(CreateNmea2000Signals());
  signals_->Reset();

  selection_ = std::make_unique<tVekt2kSourceSelection>(this);
  selection_->SetForced(1);
  selection_->InstallHooks();
}

tVekt2k::~tVekt2k() = default;

void tVekt2k::StartUp() {
  N2kServicesInit();
  // Demo mode may have asked for the simulator before the node ran.
  if (Vekt2kTakeSimulatorSourceRequest() || settings_.SimulatorEnabled) EnableSimulatorSource();
}

void tVekt2k::Step() {
  LockNmea2000Host();
  if (Vekt2kTakeSimulatorSourceRequest()) EnableSimulatorSource();
  selection_->RunPendingReset();
  RunSchedule();
  RunEachStep();
  UnlockNmea2000Host();
}

void tVekt2k::AfterSteps() {
  std::vector<std::function<void()>> handed;
  LockNmea2000Host();
  handed.swap(deferred_);
  UnlockNmea2000Host();
  for (const std::function<void()>& work : handed) work();
  if (calculatedDue_) {
    calculatedDue_ = false;
    RunCalculatedData();
  }
  if (alarmChecksDue_) {
    alarmChecksDue_ = false;
    RunAlarmChecks();
  }
  selection_->ApplyPassEnded();
}

void tVekt2k::RunSchedule() {
  for (const tScheduleRow& row : kSchedule) {
    int32_t& countdown = countdowns_[row.Countdown];
    const int32_t read = countdown;
    countdown = read - 1;
    if (read >= 0) continue;
    switch (row.Countdown) {
      case kStackStep:
        N2kTimerTick();
        N2kStackTick();
        break;
      case kBusCheck: N2kBusCheck(); break;
      case kTransmitPass: N2kTransmitTick(0); break;
      case kDeviceListPoll: deviceList_->PollStep(); break;
      // The calculated data and the alarm checks read the event generator,
      // which takes the host lock under its own: they run after the steps.
      case kCalculatedData:
        if (simulator_ != nullptr) simulator_->Step();
        calculatedDue_ = true;
        break;
      case kOwnNameChanges: ProcessOwnNameChanges(); break;
      case kAlarmChecks: alarmChecksDue_ = true; break;
      case kCountdownCount: break;
    }
    countdown = row.Countdown == kBusCheck && busCheckFlag_ != 0 ? 0 : row.Reload;
  }
}

uint64_t tVekt2k::GetOwnName(int32_t source) const { return source == 0 ? N2kNameValue(ownSource_.Name) : 0; }

uint8_t tVekt2k::GetOwnAddress(int32_t source) const {
  tNmea2000HostScope lock;
  return N2kGetClaimedAddress(0, static_cast<uint8_t>(source));
}

void tVekt2k::EnterDataSource(const tVekt2kName& name, uint8_t address, bool onlyWhenMissing) {
  tDataSourceTable& table = sources_;
  tDeviceIdent device(kVekt2kDeviceClass);
  device.DeviceType = kVekt2kDeviceType;
  device.Name = tDeviceName{name.Low, name.High};
  device.SourceAddress = address;
  int32_t index = 0;
  if (table.FindIndex(device, index) == tDataSourceTable::kFound) {
    if (!onlyWhenMissing) table.At(index).Device.SourceAddress = address;
    return;
  }
  table.UpdateEntry(tDataSourceEntry(device));
}

// Settings.

void tVekt2k::ReloadSettings() {
  LockNmea2000Host();
  // Where the unit last had a real fix is no setting: a factory reset (the
  // demonstration's too) keeps it, as it keeps the last position, so that
  // the next run without a fix still takes its variation there.
  const tVekt2kNetworkSettings kept = settings_;
  LoadVekt2kNetworkSettings(settings_);
  settings_.MagneticLatitude = kept.MagneticLatitude;
  settings_.MagneticLongitude = kept.MagneticLongitude;
  settings_.MagneticModelTime = kept.MagneticModelTime;
  if (kept.MagneticLatitude != 0.0 || kept.MagneticLongitude != 0.0) SaveSettings();
  magneticUnsaved_ = false;  // the copy is the record again
  UnlockNmea2000Host();
  if (params_ != nullptr) params_->PublishChanges();
}

void tVekt2k::SaveSettings() {
  LockNmea2000Host();
  SaveVekt2kNetworkSettings(settings_);
  commitPending_.store(true, std::memory_order_release);
  // The copy carried the kept position that waited: that was its write.
  if (magneticUnsaved_) {
    magneticUnsaved_ = false;
    magneticWritten_ = true;
    magneticWrittenAt_ = GetMilliseconds();
  }
  UnlockNmea2000Host();
}

bool tVekt2k::CommitSettings() {
  if (!commitPending_.exchange(false, std::memory_order_acq_rel)) return false;
  int32_t id = kRecord168;
  const int32_t result = tInterfaceDataStorage().CommitObject(id, 0);
  if (result != 0) TellUser("NMEA 2000: record 168 not written to the store (%d)", int(result));
  return true;
}

void tVekt2k::SetGroupValue(int32_t n, uint8_t value) {
  if (n < 0 || n >= 4) return;
  LockNmea2000Host();
  settings_.GroupValues[n] = value;
  SaveSettings();
  UnlockNmea2000Host();
}

void tVekt2k::SetSelectedSource(int32_t index, const tVekt2kName& name, uint8_t instance) {
  if (index < 0 || index >= tVekt2kNetworkSettings::kSelectedSources) return;
  LockNmea2000Host();
  settings_.SelectedSources[index] = {name.Low, name.High, instance};
  SaveSettings();
  UnlockNmea2000Host();
}

void tVekt2k::SetMagneticModelTime(uint32_t seconds) {
  LockNmea2000Host();
  settings_.MagneticModelTime = seconds;
  SaveSettings();
  UnlockNmea2000Host();
}

uint8_t tVekt2k::GetShareFlag(int32_t n) const {
  const uint8_t flags[] = {settings_.AlarmShare, settings_.DisplayShare, settings_.ThirdShare,
                           settings_.UnitsShare};
  return n >= 0 && n < 4 ? flags[n] : 0;
}

uint8_t tVekt2k::GetGroupValue(int32_t n) const { return n >= 0 && n < 4 ? settings_.GroupValues[n] : 0; }

uint8_t tVekt2k::GetDeviceInstance(int32_t source) const {
  return source == 0 || source == 1 ? settings_.Sources[source].DeviceInstance : 0;
}

uint8_t tVekt2k::GetSystemInstance(int32_t source) const {
  return source == 0 || source == 1 ? settings_.Sources[source].SystemInstance : 0;
}

bool tVekt2k::GetChangeCounter(int32_t p, uint8_t& counter) const {
  if (p < 0 || p >= tVekt2kNetworkSettings::kChangeCounters) return false;
  counter = settings_.ChangeCounters[p];
  return true;
}

bool tVekt2k::SetChangeCounter(int32_t p, uint8_t counter) {
  if (p < 0 || p >= tVekt2kNetworkSettings::kChangeCounters) return false;
  LockNmea2000Host();
  settings_.ChangeCounters[p] = counter;
  SaveSettings();
  UnlockNmea2000Host();
  return true;
}

bool tVekt2k::SetChangeCounterUnsaved(int32_t p, uint8_t counter) {
  if (p < 0 || p >= tVekt2kNetworkSettings::kChangeCounters) return false;
  LockNmea2000Host();
  settings_.ChangeCounters[p] = counter;
  UnlockNmea2000Host();
  return true;
}

bool tVekt2k::GetSelectedSourceRecord(int32_t index, tVekt2kSelectedSource& record) const {
  if (index < 0 || index >= tVekt2kNetworkSettings::kSelectedSources) return false;
  LockNmea2000Host();
  record = settings_.SelectedSources[index];
  UnlockNmea2000Host();
  return true;
}

// Source selection.

bool tVekt2k::GetSelectedSource(int32_t index, tVekt2kSelectedSource& record, bool& automatic) const {
  automatic = false;
  if (!GetSelectedSourceRecord(index, record)) return false;
  const tVekt2kName name{record.NameLow, record.NameHigh};
  if (name == kVekt2kNoName) return false;
  if (name == kVekt2kOwnName) {
    const tVekt2kName own = tVekt2kName::Of(GetOwnName(0));
    record.NameLow = own.Low;
    record.NameHigh = own.High;
  } else if (name == kVekt2kAutomaticName) {
    const tVekt2kName chosen = selection_->GetAutomaticSource(index);
    record.NameLow = chosen.Low;
    record.NameHigh = chosen.High;
    automatic = true;
  }
  return true;
}

tVekt2kSelectedSource tVekt2k::GetDataSource(const tDataIdent& data) const {
  tVekt2kSelectedSource result;  // the unit itself, instance 0
  const int32_t index = tVekt2kSourceSelection::IndexOfDataIdent(data);
  const tVekt2kName own = tVekt2kName::Of(GetOwnName(0));
  bool automatic = false;
  switch (index) {
    case 4:
      if (!GetSelectedSource(index, result, automatic)) result = {own.Low, own.High, 0};
      return result;
    case 7:
    case 25:
    case 30:
    case 31:
    case 32:
    case 33:
    case kNotSelectable: result = {own.Low, own.High, 0}; return result;
    default: break;
  }
  if (IsSimulatedPositionActive()) {
    const tVekt2kName simulated = GetSimulatedSourceName();
    return {simulated.Low, simulated.High, 0};
  }
  if (!GetSelectedSource(index, result, automatic)) result = {0, 0, 0};
  // The position's items come from the source the GPS takes: the chosen one,
  // or the one standing in for it while it is quiet.
  if (index == kPositionSelection && receiveSide_ != nullptr) {
    const tVekt2kName fed = receiveSide_->FedPositionSource(CanGetTimeMs());
    if (fed != tVekt2kName{result.NameLow, result.NameHigh}) result = {fed.Low, fed.High, 0};
  }
  return result;
}

void tVekt2k::AdoptSourceIfUnset(int32_t index, const tVekt2kName& name) {
  tVekt2kSelectedSource record;
  if (!GetSelectedSourceRecord(index, record)) return;
  if (tVekt2kName{record.NameLow, record.NameHigh} == kVekt2kOwnName)
    GetNmea2000Params().SetSource(index, name, 0);
}

void tVekt2k::SetSourceFromPage(int32_t index, const tVekt2kName& name, uint8_t instance, bool automatic) {
  if (automatic)
    GetNmea2000Params().SetSource(index, kVekt2kAutomaticName, instance);
  else if (name == tVekt2kName::Of(GetOwnName(0)))
    GetNmea2000Params().SetSource(index, kVekt2kOwnName, instance);
  else
    GetNmea2000Params().SetSource(index, name, instance);
}

bool tVekt2k::CollectSourceIdents(int32_t index, tDataRowArray& idents, tVekt2kSelectedSource& record,
                                  bool& automatic) const {
  const bool selected = GetSelectedSource(index, record, automatic);
  tDataIdent wanted = tVekt2kSourceSelection::RepresentativeIdent(index);
  if (wanted.DataType == kNoRepresentativeType) return selected;
  LockNmea2000Host();
  const tDataSourceTable& table = sources_;
  for (uint8_t instance = 0; instance < 8; ++instance) {
    wanted.Instance = instance;
    table.CollectIdents(wanted, idents, false, false);
  }
  UnlockNmea2000Host();
  return selected;
}

// Magnetic variation.

void tVekt2k::RefreshMagneticModel() {
  tLatLon position;
  int32_t seconds = 0;
  bool simulated = false;
  const bool fix = tPackageEventGenerator().GetFixAndDate(position, seconds, &simulated);
  LockNmea2000Host();
  // The demonstration's place is not where the unit is: the next run
  // without a fix must not start from it.
  if (fix && !simulated) KeepMagneticPosition(position, seconds);
  // Also without a fix now: a position kept before it was lost still goes.
  WriteMagneticPositionWhenDue();
  UnlockNmea2000Host();
}

void tVekt2k::KeepMagneticPosition(const tLatLon& fix, int32_t seconds) {
  if (!std::isfinite(fix.latitude) || !std::isfinite(fix.longitude)) return;
  const double latitudeMoved = std::fabs(fix.latitude - settings_.MagneticLatitude);
  const double longitudeMoved =
      std::fabs(std::remainder(fix.longitude - settings_.MagneticLongitude, kTwoPi));
  // A kept position that is no number is never within, so it is replaced.
  if (latitudeMoved <= kMagneticPositionMoved && longitudeMoved <= kMagneticPositionMoved) return;
  settings_.MagneticLatitude = fix.latitude;
  settings_.MagneticLongitude = fix.longitude;
  // The next run takes its variation here until it has a fix (the
  // navigation state reads the place as it starts).
  settings_.MagneticModelTime = static_cast<uint32_t>(seconds);
  // Written when the interval allows: the newest such fix by then.
  magneticUnsaved_ = true;
}

void tVekt2k::WriteMagneticPositionWhenDue() {
  if (!magneticUnsaved_) return;
  if (magneticWritten_ && GetMilliseconds() - magneticWrittenAt_ < kMagneticPositionWriteIntervalMs) return;
  SaveSettings();
}

void tVekt2k::SaveStateForShutdown() {
  LockNmea2000Host();
  // Stored only: the shutdown's save that follows commits every record with
  // one sync.
  if (magneticUnsaved_) SaveVekt2kNetworkSettings(settings_);
  magneticUnsaved_ = false;
  UnlockNmea2000Host();
}

double tVekt2k::AutomaticDeclination() const { return tPackageEventGenerator::AutomaticVariation(); }

double tVekt2k::GetMagneticVariation() const {
  const tUnitOptions options = GetUnitOptions();
  if (options.VariationAutomatic) return AutomaticDeclination();
  return options.Variation * (kTwoPi / 360.0);
}

double tVekt2k::MagneticToTrue(double radians) const {
  return WrapAngle2Pi(radians + GetMagneticVariation());
}

double tVekt2k::TrueToMagnetic(double radians) const {
  return WrapAngle2Pi(radians - GetMagneticVariation());
}

// Requests and registrations.

bool tVekt2k::RequestPgn(uint32_t pgn, uint8_t destination) {
  LockNmea2000Host();
  bool sent = true;
  if (pgn == kPgnProductInformation) {
    const uint32_t now = GetMilliseconds();
    sent = now - lastProductRequest_ > kProductRequestSpacingMs;
    if (sent) lastProductRequest_ = now;
  }
  if (sent) {
    if (pgn == kPgnAddressClaim) {
      claimWait_ = 1;
      claimWaitAddress_ = destination;
    }
    N2kSendIsoRequest(0, 0, pgn, destination);
  }
  UnlockNmea2000Host();
  return sent;
}

void tVekt2k::RequestAddressClaims() {
  LockNmea2000Host();
  claimWait_ = 1;
  claimWaitAddress_ = kN2kGlobal;
  N2kSendIsoRequest(0, 0, kPgnAddressClaim, kN2kGlobal);
  UnlockNmea2000Host();
}

void tVekt2k::RegisterReceive(uint32_t pgn, uint8_t kind, void (*handler)(N2kMsg*), uint8_t source) {
  LockNmea2000Host();
  auto& record = receiveHandlers_.emplace_back(std::make_unique<N2kReceiveHandler>());
  record->SourceIndex = source;
  record->Callback = handler;
  N2kRegisterReceive(0, pgn, kind, record.get());
  UnlockNmea2000Host();
}

int16_t tVekt2k::RegisterTransmit(N2kTransmitRegistration* registration) {
  LockNmea2000Host();
  const int16_t handle = N2kRegisterTransmit(registration);
  UnlockNmea2000Host();
  return handle;
}

// Device look-ups.

bool tVekt2k::NameOfAddress(uint8_t address, tVekt2kName& name) const {
  LockNmea2000Host();
  const bool found = deviceList_->NameOfAddress(address, name);
  UnlockNmea2000Host();
  return found;
}

bool tVekt2k::AddressOfName(const tVekt2kName& name, uint8_t& address) const {
  LockNmea2000Host();
  const bool found = deviceList_->GetAddress(name, address);
  UnlockNmea2000Host();
  return found;
}

bool tVekt2k::LookUpDevice(const tVekt2kName& name, tVekt2kDeviceEntry& entry) const {
  LockNmea2000Host();
  const tVekt2kDeviceEntry* found = deviceList_->Find(name);
  if (found != nullptr) entry = *found;
  UnlockNmea2000Host();
  return found != nullptr;
}

bool tVekt2k::GetDeviceValues(const tVekt2kName& name, tDataValueList& values) const {
  LockNmea2000Host();
  // The list keeps a device whose instance changed under its new NAME, and
  // its values arrive under that NAME: the page's NAME only finds the
  // device.
  const tVekt2kDeviceEntry* entry = deviceList_->Find(name);
  bool found = false;
  if (entry != nullptr) {
    tDeviceIdent device(kVekt2kDeviceClass);
    device.DeviceType = kVekt2kDeviceType;
    device.Name = tDeviceName{entry->Name.Low, entry->Name.High};
    device.SourceAddress = entry->Address;
    // The look-up only remembers what it found last.
    tDataSourceTable& table = const_cast<tDataSourceTable&>(sources_);
    int32_t index = 0;
    found = table.FindIndex(device, index) == tDataSourceTable::kFound;
    if (found) values = table.At(index).Readings;
  }
  UnlockNmea2000Host();
  return found;
}

tString tVekt2k::CleanDeviceText(const uint8_t* bytes, int32_t offset, int32_t length) {
  return ::CleanDeviceText(bytes, offset, length);
}

tString tVekt2k::GetManufacturerName(uint16_t code, int32_t language) {
  if (code == kVekt2kBrandMakerCode) {
    switch (GetProductBrand()) {
      case 0: return tString("Quarvell");
      case 5: return tString("Vyd");
      case 6: return tString("Orsket");
      default: return tString("Tembra");
    }
  }
  for (const tVekt2kManufacturer& row : kVekt2kManufacturers)
    if (row.Code == code) return tString(row.Name);
  return tString(GetPhrase(kUnknownManufacturerPhrase, language));
}

void tVekt2k::EnableSimulatorSource() {
  LockNmea2000Host();
  EnterDataSource(kSimulatorName, kSimulatorAddress, true);
  Vekt2kEnableSimulatorSource();
  Vekt2kTakeSimulatorSourceRequest();  // taken here
  if (simulator_ != nullptr && !simulator_->Running()) simulator_->Start();
  if (!settings_.SimulatorEnabled) {
    settings_.SimulatorEnabled = true;
    SaveSettings();
  }
  UnlockNmea2000Host();
}

// The globals.

void EnableNmea2000Stack() { StackEnabled.store(true); }
bool IsNmea2000StackEnabled() { return StackEnabled.load(); }

namespace {
bool HostLockHeld() { return GetVekt2kHost().HeldByCaller(); }
}  // namespace

tVekt2k* CreateNmea2000Node() {
  LockNmea2000Host();
  tVekt2k* node = Node.load();
  if (node == nullptr) {
    // From here on every call into the program's stack is made under the
    // host lock.
    tN2kStack::Process().SetGuard(&HostLockHeld);
    node = new tVekt2kMFD;
    Node.store(node);
    node->StartUp();
    Nmea2000StackHooksInstalled();
  }
  UnlockNmea2000Host();
  return node;
}

tVekt2k* GetNmea2000Node() { return Node.load(); }

void DeleteNmea2000NodeForTest() {
  LockNmea2000Host();
  delete Node.exchange(nullptr);
  StackEnabled.store(false);
  UnlockNmea2000Host();
}
tVekt2k* GetNmea2000NodeAgain() { return Node.load(); }

bool HasNmea2000Node() { return GetVekt2kHost().IsStarted() != 0; }

void LockNmea2000Host() { GetVekt2kHost().Enter(); }
void UnlockNmea2000Host() {
  tVekt2kHost& host = GetVekt2kHost();
  const tCriticalSection& lock = host.Section();
  // What another thread queued goes out at the node's next tick, not when
  // the node next wakes by itself.
  const bool handOver =
      lock.Owner() == CurrentThreadId() && lock.NestingCount() == 1 && Nmea2000WorkHandedOver();
  host.Leave();
  if (handOver) WakeNmea2000Task();
}

void PostNmea2000RedrawEvent(int32_t event) { tPackageEventGenerator().PostRedrawEvent(event); }
