#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kSourceSelection.h"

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
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "kernel/UnitOptions.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kServices.h"
#include "platform/CanTcpLink.h"
#include "platform/IniFile.h"

namespace {

std::atomic<bool> StackEnabled{false};
std::atomic<tVekt2k*> Node{nullptr};  // written once, under the host lock

void StackStep() {
  N2kTimerTick();
  N2kStackTick();
}

void TransmitPass() { N2kTransmitTick(0); }

// The schedule's rows; the bus check's reload depends on the bus-check flag.
struct tScheduleRow {
  tVekt2k::eCountdown Countdown;
  int32_t Reload;
  void (*Job)();
};
constexpr tScheduleRow kSchedule[] = {
    {tVekt2k::kStackStep, 5, &StackStep},
    {tVekt2k::kBusCheck, 5, &N2kBusCheck},
    {tVekt2k::kTransmitPass, 10, &TransmitPass},
};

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
    if (!ini.Save(iniPath)) DebugPrint("NMEA 2000: the serial number could not be kept in %s\n", iniPath);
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
  // The stored settings replace the defaults once the event generator keeps
  // record 168; until then the node runs on the built-in ones.
  const int32_t brand = GetProductBrand();
  const uint16_t manufacturer = ManufacturerCodeOfBrand(brand);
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
      UniqueNumberOfSerial(brand, serialNumber_) | (static_cast<uint32_t>(manufacturer) << 21);
  const uint32_t high =
      kVekt2kNameHighBase | own.DeviceInstance | (static_cast<uint32_t>(own.SystemInstance & 0x0F) << 24);
  N2kNameBytes((static_cast<uint64_t>(high) << 32) | low, ownSource_.Name);
  ownSource_.Address = own.PreferredAddress;

  WriteModelId(GetProductName(), productInfo_.ModelId);
  WriteSoftwareVersion(brand, productInfo_.SoftwareVersion);
  productInfo_.ProductCode = productCode;
  WriteSerialCode(brand, static_cast<int32_t>(serialNumber_), productInfo_.SerialCode);

  N2kSetProductInfo(&ownSource_, &productInfo_, 1);
  N2kSetMainSource(0, 0);
  CanResetCounters();
  N2kResetFastPacketErrors(0);
  // The node's event, parameter and selection tables come with its
  // services; until then the services run on empty ones.
  N2kServicesInit();
}

tVekt2k::~tVekt2k() = default;

void tVekt2k::StartUp() {}

void tVekt2k::Step() {
  LockNmea2000Host();
  for (const tScheduleRow& row : kSchedule) {
    int32_t& countdown = countdowns_[row.Countdown];
    const int32_t read = countdown;
    countdown = read - 1;
    if (read >= 0) continue;
    row.Job();
    countdown = row.Countdown == kBusCheck && busCheckFlag_ != 0 ? 0 : row.Reload;
  }
  UnlockNmea2000Host();
}

uint64_t tVekt2k::GetOwnName(int32_t source) const { return source == 0 ? N2kNameValue(ownSource_.Name) : 0; }

uint8_t tVekt2k::GetOwnAddress(int32_t source) const {
  return N2kGetClaimedAddress(0, static_cast<uint8_t>(source));
}

double tVekt2k::TrueToMagnetic(double radians) {
  const tUnitOptions options = GetUnitOptions();
  return WrapAngle2Pi(radians - options.Variation * (M_PI / 180.0));
}

double tVekt2k::MagneticToTrue(double radians) {
  const tUnitOptions options = GetUnitOptions();
  return WrapAngle2Pi(radians + options.Variation * (M_PI / 180.0));
}

void EnableNmea2000Stack() { StackEnabled.store(true); }
bool IsNmea2000StackEnabled() { return StackEnabled.load(); }

tVekt2k* CreateNmea2000Node() {
  LockNmea2000Host();
  tVekt2k* node = Node.load();
  if (node == nullptr) {
    node = new tVekt2k;
    Node.store(node);
    node->StartUp();
  }
  UnlockNmea2000Host();
  return node;
}

tVekt2k* GetNmea2000Node() { return Node.load(); }
tVekt2k* GetNmea2000NodeAgain() { return Node.load(); }

void tVekt2k::CommitSettings() { settings_ = tVekt2kNetworkSettings(); }

bool HasNmea2000Node() { return GetVekt2kHost().IsStarted() != 0; }

void LockNmea2000Host() { GetVekt2kHost().Lock.Enter(); }
void UnlockNmea2000Host() { GetVekt2kHost().Lock.Leave(); }
