/*
 * Serves the network's numbered parameters from a cached copy of the unit's settings. The stack's
 * hooks read values through GetParameter and hand received ones to OnRemoteParameter and, when
 * that declines, to SetParameter, which converts them to local units and stores them; commits of
 * settings records wait until the stack step is over. PublishChanges goes the other way: it loads
 * the settings anew, compares them with the cache in wire form and announces what differs. Init
 * must come first, since it fills the cache and installs the hooks; Detach takes them out again.
 */
#include "n2k/Vekt2kParams.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "events/PackageEventGenerator.h"
#include "format/UnitRecords.h"
#include "format/Units.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/FileNames.h"
#include "kernel/Maths.h"
#include "kernel/Serialize.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kAte.h"
#include "n2k/Vekt2kSignals.h"
#include "n2k/Vekt2kUnits.h"
#include "n2k/stack/N2kApi.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

// The two factors are reciprocals: GetParameter multiplies by the first and ApplyCalibration by
// the second, so they must be changed together.
constexpr double kHectopascalsPerInch = 33.86389;
constexpr double kInchesPerHectopascal = 0.029529980164712324;

constexpr int32_t kRecord4 = 4;
constexpr int32_t kRecord22 = 22;
constexpr int32_t kRecord64 = kLanguageOptionId;
constexpr int32_t kRecord162 = 162;
constexpr int32_t kRecord166 = 166;
constexpr int32_t kRecord167 = 167;
constexpr int32_t kLanguageUnset = kLanguageNotChosen;

// Unit-option selectors by the parameter that carries them: the wire code
// of each local value (read) and the local value of each wire code
// (written); -1 where the map has no entry (read: 0, written: ignored).
struct tSelectorMap {
  int32_t Param;
  int8_t Read[8];
  int8_t Written[8];
};
// The two halves of a row undo each other, with -1 in Read standing for wire code 0. For parameter
// 37, local 2 has no entry and reads as 0, and a written 0 gives local 2 again. If only one half
// is changed, a device reads back another unit than it wrote.
constexpr tSelectorMap kSelectorMaps[] = {
    {35, {2, 0, 3, 1, -1, -1, -1, -1}, {1, 3, 0, 2, -1, -1, -1, -1}},
    {36, {2, -1, 1, -1, -1, -1, -1, -1}, {1, 2, 0, -1, -1, -1, -1, -1}},
    {37, {1, 2, -1, -1, -1, -1, -1, -1}, {2, 0, 1, -1, -1, -1, -1, -1}},
    {38, {1, -1, -1, -1, -1, -1, -1, -1}, {1, 0, -1, -1, -1, -1, -1, -1}},
    {39, {2, 0, 1, -1, -1, -1, -1, -1}, {1, 2, 0, -1, -1, -1, -1, -1}},
    {40, {-1, 1, -1, -1, -1, -1, -1, -1}, {0, 1, -1, -1, -1, -1, -1, -1}},
    {41, {5, -1, 6, 1, 2, 3, -1, -1}, {1, 3, 4, 5, -1, 0, 2, -1}},
    {42, {5, -1, 6, 1, 2, 3, -1, -1}, {1, 3, 4, 5, -1, 0, 2, -1}},
};

const tSelectorMap* SelectorMapOf(int32_t p) {
  for (const tSelectorMap& map : kSelectorMaps)
    if (map.Param == p) return &map;
  return nullptr;
}

// The unit-option field a selector parameter stands for.
int32_t* SelectorField(tUnitOptions& units, int32_t p) {
  switch (p) {
    case 29: return &units.S[kHeadingReferenceSelector];  // heading reference
    case 35: return &units.S[kWindSpeedSelector];         // wind speed
    case 36: return &units.S[kSpeedSelector];             // speed
    case 37: return &units.S[kDepthSelector];             // depth
    case 38: return &units.S[kTemperatureSelector];       // temperature
    case 39: return &units.S[kDistanceSelector];          // distance
    case 40: return &units.V[1];                          // volume
    case 41: return &units.V[3];                          // second pressure
    case 42: return &units.V[0];                          // pressure
    default: return nullptr;
  }
}

// AnnounceChanged gives each listed parameter eight bytes of room, so only parameters that
// GetParameter answers with eight bytes may stand here or in kOtherParams; the source parameters
// write nine and the buffered ones a whole buffer.
constexpr int32_t kUnitParams[] = {29, 35, 36, 37, 38, 39, 40, 41, 42, 109, 110};
constexpr int32_t kGroupParams[] = {23, 24, 25, 26};
// Announced whenever they change, in this order.
constexpr int32_t kOtherParams[] = {114, 115, 103, 104, 105, 106, 43, 107, 108, 98, 99, 100, 101};

// Works on the unsigned pattern, so negative values come out in two's complement whatever the
// size: -5 in two bytes is FB FF.
void PutLe(uint8_t* out, int64_t value, int size) {
  for (int i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

// The received value by the row's type: one, two or four bytes, signed for
// the odd types; false when the message carries fewer bytes.
bool Decode(int32_t p, const uint8_t* data, uint8_t length, int32_t& value) {
  const uint8_t type = kVekt2kParamTable[p].Type;
  // Record 22's value is 32-bit, whatever its row says.
  int size = p == 101 ? 4 : (type <= 1 ? 1 : type <= 3 ? 2 : 4);
  // A message too short for 32 bits is tried as a signed 16-bit value instead of being refused, so
  // parameter 101 needs at least two bytes.
  if (p == 101 && length < 4) size = 2;
  if (data == nullptr || length < size) return false;
  uint32_t word = 0;
  for (int i = 0; i < size; ++i) word |= static_cast<uint32_t>(data[i]) << (8 * i);
  // The sign matters for one and two bytes: 9C FF is -100 for type 3 and 65436 for type 2. Four
  // bytes keep their bits in the int32_t, so FF FF FF FF is -1 for either kind.
  const bool isSigned = (type & 1) != 0 || p == 101;
  if (size == 1)
    value = isSigned ? static_cast<int8_t>(word) : static_cast<int32_t>(word);
  else if (size == 2)
    value = isSigned ? static_cast<int16_t>(word) : static_cast<int32_t>(word);
  else
    value = static_cast<int32_t>(word);
  return true;
}

// An unset or negative language goes out as local 0. Only the first 13 locals are translated; from
// 13 on the local number is itself the wire code.
int32_t LanguageWireCode(int32_t local) {
  if (local == kLanguageUnset || local < 0) local = 0;
  if (local < 13) return kVekt2kLanguageWire[local];
  return local;
}

// -1 for a code outside the table.
int32_t LanguageOfWireCode(int32_t code) {
  if (code < 0 || code >= kVekt2kLanguageCodes) return -1;
  for (int32_t local = 0; local < 13; ++local)
    if (kVekt2kLanguageWire[local] == code) return local;
  // A code in range that none of the 13 entries uses stands for itself, the reverse of
  // LanguageWireCode.
  return code;
}

// Angles travel in ten-thousandths of a radian: 10 degrees is 1745.33 and goes out as 1745.
// WholeDegreesOfWire turns 1745 into 9.998 and rounds it back to 10, so a whole degree survives
// the round trip.
int32_t AngleWire(double degrees) { return RoundHalfAway(degrees / kDegreesPerRadian * 10000.0); }

int32_t WholeDegreesOfWire(int32_t wire) { return RoundHalfAway(wire * kDegreesPerRadian / 10000.0); }

bool ReadRecord22(int32_t& value) {
  tPackedOptions record;
  int32_t id = kRecord22;
  value = 0;
  if (tInterfaceDataStorage().ReadObject(id, 0, record) != 0) return false;
  int32_t stored = 0;
  record.ReadInt32(stored);
  // A record too short for the number counts as absent, and value stays 0.
  if (record.ReadPastEnd) return false;
  value = stored;
  return true;
}

void WriteRecord22(int32_t value) {
  tPackedOptions record;
  record.WriteInt32(value).WriteBool(false);
  int32_t id = kRecord22;
  tInterfaceDataStorage().WriteObject(id, 0, record);
}

// The four group values in the wire's multiples.
int32_t GroupWire(int32_t p, uint8_t value) { return p == 26 ? value * 111 : value * 11; }

// The parameter service's hooks act on the one parameters object.
void NotifyHook(const N2kParamNotice* notice) {
  tVekt2kParams& params = GetNmea2000Params();
  // Stays the no-name value when there is no node or the address is not known to it.
  tVekt2kName sender = kVekt2kNoName;
  if (tVekt2k* node = GetNmea2000Node()) node->NameOfAddress(notice->Sender, sender);
  // True means the parameter was consumed there; only the others are treated as settings of this
  // unit.
  if (!params.OnRemoteParameter(*notice, sender))
    params.SetParameter(notice->ParamIndex, notice->Data, notice->Length);
}

void RefusedHook(const N2kParamNotice*) {}

// The result is not passed on: for a parameter without a value GetParameter returns false and
// leaves the buffer as the service handed it over.
void ReadHook(uint8_t buffer[256], uint16_t p) { GetNmea2000Params().GetParameter(p, buffer); }

uint8_t OwnerAddressHook(uint8_t code) {
  // The service's code is mapped to a selection index, the index to the selected NAME and the NAME
  // to its present address. Codes from 50 on have no table entry, and a step that fails answers
  // with the global address.
  const uint8_t index = code < 50 ? kVekt2kKindSelection[code] : kVekt2kNoSelection;
  tVekt2k* node = GetNmea2000Node();
  if (node == nullptr || index >= kVekt2kNoSelection) return kN2kGlobal;
  tVekt2kName name;
  uint8_t instance = 0;
  if (!GetNmea2000Params().GetSourceParameter(index, name, instance)) return kN2kGlobal;
  uint8_t address = kN2kGlobal;
  return node->AddressOfName(name, address) ? address : kN2kGlobal;
}

uint8_t CounterReadHook(uint16_t p) {
  uint8_t counter = 255;
  if (tVekt2k* node = GetNmea2000Node()) node->GetChangeCounter(p, counter);
  // Without a node the answer is 255, the value set above.
  return counter;
}

void CounterWriteHook(uint16_t p, uint8_t counter) {
  // Kept in the node's copy only: record 168 is saved with its next change.
  if (tVekt2k* node = GetNmea2000Node()) node->SetChangeCounterUnsaved(p, counter);
}

uint8_t GroupHook(uint16_t p) {
  tVekt2k* node = GetNmea2000Node();
  // Without a node all four groups count as shared.
  uint8_t flags[4] = {1, 1, 1, 1};
  if (node != nullptr)
    for (int32_t n = 0; n < 4; ++n) flags[n] = node->GetShareFlag(n);
  return Vekt2kGroupByte(p, flags);
}

}  // namespace

// Halves go away from zero, 2.5 to 3 and -2.5 to -3. NaN gives 0, and the clamp comes before the
// cast because converting a double outside the int32_t range is undefined: 3e9 gives 2147483647.
int32_t RoundHalfAway(double value) {
  const double rounded = std::round(value);  // std::round rounds half away from zero
  if (!(rounded == rounded)) return 0;
  return static_cast<int32_t>(std::clamp(rounded, double(std::numeric_limits<int32_t>::min()),
                                         double(std::numeric_limits<int32_t>::max())));
}

// Holds a value to the range of a table type instead of letting it wrap: 40000 for type 3 becomes
// 32767. It cuts off fractions, so callers that want rounding round first.
int32_t SaturateToType(double value, uint8_t type) {
  if (!(value == value)) return 0;
  double low = std::numeric_limits<int32_t>::min();
  double high = std::numeric_limits<int32_t>::max();
  switch (type) {
    case 0: low = 0, high = 255; break;
    case 1: low = -128, high = 127; break;
    case 2: low = 0, high = 65535; break;
    case 3: low = -32768, high = 32767; break;
    case 4: low = 0, high = 4294967295.0; break;
    default: break;
  }
  const double held = std::clamp(value, low, high);
  // The step through int64_t lets type 4 use its full range: 4294967295 becomes -1, whose low four
  // bytes are still FF FF FF FF on the wire.
  return static_cast<int32_t>(static_cast<int64_t>(held));
}

tVekt2kCalibrations CalibrationsOf(const tNetworkSettings167& record) {
  // The record keeps its floats as their bit patterns.
  tVekt2kCalibrations c;
  c.SpeedPercent = record.First;
  c.WaterTemperatureOffset = std::bit_cast<float>(record.Values[0]);
  c.DepthOffset = std::bit_cast<float>(record.Values[1]);
  c.WindAngleOffset = record.Shorts[0];
  c.HeadingOffset = record.Shorts[1];
  c.ThirdAngleOffset = record.Shorts[2];
  c.PressureOffset = std::bit_cast<float>(record.Last);
  return c;
}

// The reverse of CalibrationsOf. The floats move as bit patterns, so a load followed by a save
// does not alter them.
tNetworkSettings167 RecordOf(const tVekt2kCalibrations& c) {
  tNetworkSettings167 record;
  record.First = c.SpeedPercent;
  record.Values[0] = std::bit_cast<int32_t>(c.WaterTemperatureOffset);
  record.Values[1] = std::bit_cast<int32_t>(c.DepthOffset);
  record.Shorts[0] = c.WindAngleOffset;
  record.Shorts[1] = c.HeadingOffset;
  record.Shorts[2] = c.ThirdAngleOffset;
  record.Last = std::bit_cast<int32_t>(c.PressureOffset);
  return record;
}

// Fills everything shared except the group values, which come from the node. Init loads straight
// into the cache, PublishChanges into a second copy to compare with it.
void LoadSharedSettings(tVekt2kSharedSettings& s) {
  LoadUnitOptions(s.Units);
  tPackageEventGenerator generator;
  generator.LoadNetworkSettings162(s.Record162);
  generator.LoadNetworkSettings166(s.Record166);
  tNetworkSettings167 record167;
  generator.LoadNetworkSettings167(record167);
  s.Calibrations = CalibrationsOf(record167);
  int32_t language = 0;
  tInterfaceGroupManager().GetLanguage(language);
  // Unset is held as 0, so choosing language 0 for the first time is no change to announce.
  s.Language = language == kLanguageUnset ? 0 : language;
  LoadDateTimeOptions(s.TimeStyle, s.DateOrder);
  ReadRecord22(s.Record22);
}

// Setting up.

void tVekt2kParams::Init(tVekt2k* node) {
  // Held to the end, so that no stack step meets the hooks while cache, buffers and table are only
  // partly set up.
  tNmea2000HostScope lock;
  // Must come before CommitLater below, which does nothing while node_ is null.
  node_ = node;
  LoadSharedSettings(cache_);
  for (int32_t n = 0; n < 4; ++n) cache_.GroupValues[n] = node->GetGroupValue(n);
  // The depth change alarm is switched off at each start, and the record is saved so that the
  // store agrees with the cache.
  cache_.Record162.Flags[kDepthChangeAlarmFlag] = false;
  tPackageEventGenerator().SaveNetworkSettings162(cache_.Record162);
  CommitLater(kRecord162, false);
  // Before the hooks go in: reads of parameters 49 to 52 are answered from these buffers, not from
  // the record.
  FillAlarmBuffers();
  N2kParamsSetHook1(&NotifyHook);
  N2kParamsSetHook2(&RefusedHook);
  N2kParamsSetHook3(&ReadHook);
  N2kParamsSetGetValueHook(&OwnerAddressHook);
  N2kParamsSetReadHook(&CounterReadHook);
  N2kParamsSetUpdateHook(&CounterWriteHook);
  N2kParamsSetHook8(&GroupHook);
  // The service is handed the object's own copy, so table_ has to stay valid until Detach takes it
  // away.
  std::copy(std::begin(kVekt2kParamTable), std::end(kVekt2kParamTable), table_);
  N2kParamsSetTable(table_, kVekt2kParamCount);
}

void tVekt2kParams::Detach() {
  tNmea2000HostScope lock;
  N2kParamsSetHook1(nullptr);
  N2kParamsSetHook2(nullptr);
  N2kParamsSetHook3(nullptr);
  N2kParamsSetGetValueHook(nullptr);
  N2kParamsSetReadHook(nullptr);
  N2kParamsSetUpdateHook(nullptr);
  N2kParamsSetHook8(nullptr);
  N2kParamsSetTable(nullptr, 0);
  // Cleared after the hooks are out; SetParameter, PublishChanges and CommitLater return at once
  // without a node.
  node_ = nullptr;
}

void tVekt2kParams::LoadCalibrations() {
  tNetworkSettings167 record;
  tPackageEventGenerator().LoadNetworkSettings167(record);
  // Replaces the cached values without announcing them. PublishChanges later finds no difference
  // for what was loaded here, so other devices do not hear of it through that path.
  cache_.Calibrations = CalibrationsOf(record);
}

uint16_t tVekt2kParams::SpeedCalibration() const {
  // The wire's hundredths of a percent: 105 becomes 10500. The result fits 16 bits up to 655
  // percent.
  return static_cast<uint16_t>(cache_.Calibrations.SpeedPercent * 100u);
}

float tVekt2kParams::HeadingOffset() const {
  return static_cast<float>(cache_.Calibrations.HeadingOffset * kRadiansPerDegree);
}

float tVekt2kParams::WindAngleOffset() const {
  return static_cast<float>(cache_.Calibrations.WindAngleOffset * kRadiansPerDegree);
}

// Reading.

bool tVekt2kParams::GetSourceParameter(int32_t index, tVekt2kName& name, uint8_t& instance) const {
  // Both outputs are set before anything can fail, so GetParameter can use them without looking at
  // the result.
  name = kVekt2kNoName;
  instance = 0;
  if (node_ == nullptr) return false;
  tVekt2kSelectedSource record;
  bool automatic = false;
  if (!node_->GetSelectedSource(index, record, automatic)) return false;
  // The automatic choice is reported by its special NAME with instance 0, whatever record came
  // with it.
  if (automatic) {
    name = kVekt2kAutomaticName;
    return true;
  }
  name = {record.NameLow, record.NameHigh};
  instance = record.SourceInstance;
  return true;
}

// The caller's buffer must suit the parameter: 0 to 18 write nine bytes, the buffered ones
// kVekt2kValueBufferSize and the rest eight. On false nothing has been written.
bool tVekt2kParams::GetParameter(int32_t p, uint8_t* value) const {
  if (p < 0 || p >= kVekt2kParamCount || value == nullptr) return false;
  const auto put = [&](int64_t v) {
    std::memset(value, 0, 8);
    PutLe(value, v, 8);
  };
  const tUnitOptions& units = cache_.Units;
  const tVekt2kCalibrations& c = cache_.Calibrations;
  if (p <= 18) {
    const int32_t index = kVekt2kSourceParamIndex[p];
    tVekt2kName name;
    uint8_t instance = 0;
    GetSourceParameter(index, name, instance);
    tVekt2kSelectedSource record;
    // For the position source the stored record counts as well: if it names the unit itself, the
    // own NAME is returned even when GetSelectedSource gave another one.
    if (p == kVekt2kPositionSourceParam && node_ != nullptr &&
        node_->GetSelectedSourceRecord(index, record) &&
        tVekt2kName{record.NameLow, record.NameHigh} == kVekt2kOwnName)
      name = kVekt2kOwnName;
    // The NAME takes bytes 0 to 7 and the instance byte 8.
    std::memset(value, 0, 9);
    N2kNameBytes(name.Value(), value);
    value[8] = instance;
    return true;
  }
  if (const tSelectorMap* map = SelectorMapOf(p)) {
    // The cast only lets the read share SelectorField with ApplyUnits; nothing is written through
    // the pointer here.
    const int32_t local = *SelectorField(const_cast<tUnitOptions&>(units), p);
    put(local >= 0 && local < 8 && map->Read[local] >= 0 ? map->Read[local] : 0);
    return true;
  }
  switch (p) {
    case 23:
    case 24:
    case 25:
    case 26:
      // The node's value is preferred, since it may have changed after the cache was last updated.
      // A value of 2 reads as 22 for parameters 23 to 25 and as 222 for 26.
      put(GroupWire(p, node_ != nullptr ? node_->GetGroupValue(p - 23) : cache_.GroupValues[p - 23]));
      return true;
    case 28:
    case 33:
    case 34:
    case 49:
    case 50:
    case 51:
    case 52:
    case 97:
    case 116:
    case 117:
    case 118:
    case 119: std::memcpy(value, buffers_[p], kVekt2kValueBufferSize); return true;
    // Selector 1 reads as 0 and other values as 1; ApplyUnits turns the codes round the same way.
    case 29: put(units.S[kHeadingReferenceSelector] != 1 ? 1 : 0); return true;
    case 43: put(int64_t(c.SpeedPercent) * 100); return true;
    case 53: put(cache_.Record162.Flags[kDepthChangeAlarmFlag] ? 1 : 0); return true;
    case 54: put(node_ != nullptr ? node_->GetProductInfo().ProductCode : 0); return true;
    case 55: put(0); return true;
    case 56: put(node_ != nullptr ? node_->GetDeviceInstance(0) : 0); return true;
    case 57: put(node_ != nullptr ? node_->GetSystemInstance(0) : 0); return true;
    case 98: put(LanguageWireCode(cache_.Language)); return true;
    // Local orders 0, 1 and 2 go out as 1, 2 and 0; SetParameter maps them back.
    case 99: put(cache_.DateOrder == 1 ? 2 : cache_.DateOrder == 0 ? 1 : 0); return true;
    case 100: put(cache_.TimeStyle != 0 ? 1 : 0); return true;
    case 101: put(cache_.Record22); return true;
    // The cache holds feet and the wire takes millimetres: 1 ft is 304.8 and goes out as 305.
    // Rounding comes before the limit to 16 signed bits, because SaturateToType itself would cut
    // the fraction.
    case 103: put(SaturateToType(RoundHalfAway(c.DepthOffset / kFeetPerMetre * 1000.0), 3)); return true;
    case 104: put(SaturateToType(RoundHalfAway(c.WaterTemperatureOffset * 100.0), 3)); return true;
    case 105: put(SaturateToType(AngleWire(c.WindAngleOffset), 3)); return true;
    case 106: put(SaturateToType(AngleWire(c.HeadingOffset), 3)); return true;
    case 107: put(SaturateToType(AngleWire(c.ThirdAngleOffset), 3)); return true;
    case 108: put(SaturateToType(RoundHalfAway(c.PressureOffset * kHectopascalsPerInch), 3)); return true;
    // The wire's sense is manual, the opposite of the cached flag.
    case 109: put(units.VariationAutomatic ? 0 : 1); return true;
    case 110: put(SaturateToType(AngleWire(units.Variation), 3)); return true;
    case 111:
      put(SaturateToType(RoundHalfAway((node_ != nullptr ? node_->GetMagneticVariation() : 0.0) * 10000.0),
                         3));
      return true;
    case 114: put(cache_.Record166.First); return true;
    case 115: put(cache_.Record166.Second); return true;
    default: return false;
  }
}

// What other devices send.

bool tVekt2kParams::OnRemoteParameter(const N2kParamNotice& notice, const tVekt2kName& sender) {
  // True tells NotifyHook that the parameter was dealt with here, so SetParameter does not see it.
  struct tSignalOf {
    int32_t Param;
    int32_t Signal;
  };
  static constexpr tSignalOf kSignals[] = {{28, 3},  {30, 4},   {31, 5},   {32, 13}, {33, 7},
                                           {116, 9}, {117, 10}, {118, 11}, {119, 12}};
  for (const tSignalOf& row : kSignals) {
    if (row.Param != notice.ParamIndex) continue;
    // Without a signals object the value is dropped, yet the parameter still counts as consumed.
    if (node_ != nullptr && node_->GetSignals() != nullptr) {
      const tDeviceName name{sender.Low, sender.High};
      node_->GetSignals()->Emit(row.Signal, &name, notice.Data, notice.Length);
    }
    return true;
  }
  // Consumed whether or not the handler runs, so a refused write goes no further.
  if (notice.ParamIndex == 55) {
    // A serial number and NAME written from the bus would let any device
    // rename the unit: only a production test may.
    if (param55Handler_ != nullptr && ProductionTestEnabled(IniFileName))
      param55Handler_(sender, notice.Data, notice.Length);
    return true;
  }
  return false;
}

void tVekt2kParams::SetParameter(int32_t p, const uint8_t* data, uint8_t length) {
  // The range check also guards the table lookup in Decode.
  if (p < 0 || p >= kVekt2kParamCount || node_ == nullptr) return;
  if (p <= 18) {
    // A NAME needs all eight bytes. The instance is not taken from the message, even if a ninth
    // byte came; the selection is stored with instance 0.
    if (p == kVekt2kUnwrittenSourceParam || data == nullptr || length < 8) return;
    node_->SetSelectedSource(kVekt2kSourceParamIndex[p], tVekt2kName::Of(N2kNameValue(data)), 0);
    return;
  }
  if (p < kVekt2kValueBuffers && (p == 34 || p == 97)) {
    // The value buffers are whole 256 bytes; what came is copied, the rest
    // cleared.
    std::memset(buffers_[p], 0, kVekt2kValueBufferSize);
    if (data != nullptr) std::memcpy(buffers_[p], data, std::min<size_t>(length, kVekt2kValueBufferSize));
    return;
  }
  int32_t wire = 0;
  if (!Decode(p, data, length, wire)) return;
  switch (p) {
    case 23:
    case 24:
    case 25:
      // Division undoes GroupWire's factor and drops a remainder: 22 and 30 both give 2. The clamp
      // keeps a negative or large number from wrapping in the byte.
      cache_.GroupValues[p - 23] = static_cast<uint8_t>(std::clamp(wire / 11, 0, 255));
      // Cache and node get the same value, so PublishChanges does not announce a received value
      // back to the network.
      node_->SetGroupValue(p - 23, cache_.GroupValues[p - 23]);
      return;
    case 26:
      cache_.GroupValues[3] = static_cast<uint8_t>(std::clamp(wire / 111, 0, 255));
      node_->SetGroupValue(3, cache_.GroupValues[3]);
      return;
    case 29:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 109:
    case 110: ApplyUnits(p, wire); return;
    case 49:
    case 50:
    case 51:
    case 52:
    case 53: ApplyAlarm(p, wire); return;
    case 43:
    case 103:
    case 104:
    case 105:
    case 106:
    case 107:
    case 108: ApplyCalibration(p, wire); return;
    case 98: {
      const int32_t local = LanguageOfWireCode(wire);
      // An unknown code leaves the present language alone.
      if (local < 0) return;
      cache_.Language = local;
      // The group manager's language change rebuilds the screen: after the
      // step, with the record's commit.
      node_->DeferAfterSteps([local] {
        tInterfaceGroupManager().SetLanguage(local);
        int32_t id = kRecord64;
        tInterfaceDataStorage().CommitObject(id, 0);
      });
      return;
    }
    case 99:
    case 100:
      if (p == 99)
        cache_.DateOrder = wire == 2 ? 1 : wire == 1 ? 0 : 2;
      else
        cache_.TimeStyle = wire != 0 ? 1 : 0;
      SaveDateTimeOptions(cache_.TimeStyle, cache_.DateOrder);
      CommitLater(kDateTimeOptionsRecord, true);
      return;
    case 101:
      cache_.Record22 = wire;
      WriteRecord22(wire);
      CommitLater(kRecord22, true);
      return;
    case 114:
    case 115:
      // Values outside 0 to 2 are ignored, with nothing saved.
      if (wire < 0 || wire >= 3) return;
      (p == 114 ? cache_.Record166.First : cache_.Record166.Second) = static_cast<uint8_t>(wire);
      tPackageEventGenerator().SaveNetworkSettings166(cache_.Record166);
      CommitLater(kRecord166, false);
      return;
    // Parameters without a case here cannot be written from the network; a decoded value for them
    // is dropped.
    default: return;
  }
}

void tVekt2kParams::ApplyUnits(int32_t p, int32_t wire) {
  tUnitOptions& units = cache_.Units;
  if (p == 29) {
    // Refused codes return before the save, so they cause neither a write nor a commit.
    if (wire != 0 && wire != 1) return;
    units.S[kHeadingReferenceSelector] = wire == 1 ? 0 : 1;
  } else if (p == 109) {
    // Read back as 1 for manual: a written 1 keeps it manual, so two
    // displays agree instead of toggling each other.
    units.VariationAutomatic = wire == 0;
  } else if (p == 110) {
    // Unlike the calibration offsets, the variation keeps its fraction: 1745 is stored as about
    // 9.998 degrees, not as 10.
    units.Variation = static_cast<float>(wire * 0.0001 * kDegreesPerRadian);
  } else {
    const tSelectorMap* map = SelectorMapOf(p);
    // Codes without a local value change nothing. The range test comes first because wire is used
    // as the index.
    if (map == nullptr || wire < 0 || wire >= 8 || map->Written[wire] < 0) return;
    *SelectorField(units, p) = map->Written[wire];
    // The short distance unit has no parameter of its own in the selector table and follows the
    // distance code: 1 selects 2, the others 0.
    if (p == 39) units.S[kShortDistanceSelector] = wire == 1 ? 2 : 0;
  }
  SaveUnitOptions(units);
  CommitLater(kRecord4, true);
}

void tVekt2kParams::ApplyAlarm(int32_t p, int32_t wire) {
  tNetworkSettings162& r = cache_.Record162;
  // One number carries both switch and limit: 0 is off, anything else is on with that limit.
  const bool on = wire != 0;
  switch (p) {
    case 49:
      r.Flags[kDeepAlarmFlag] = on;
      // The wire counts centimetres and the record keeps feet: 250 is 2.5 m, or about 8.2 ft. A
      // written 0 also sets the stored limit to 0.
      r.Values[kDeepLimit] = static_cast<float>(wire * 0.01 * kFeetPerMetre);
      break;
    case 50:
      r.Flags[kShallowAlarmFlag] = on;
      r.Values[kShallowLimit] = static_cast<float>(wire * 0.01 * kFeetPerMetre);
      break;
    case 51:
      // Read as 0 while off, so a written 0 switches it off and any other
      // limit on, as for the depths.
      r.Flags[kSpeedAlarmFlag] = on;
      // Switching off leaves the former speed limit in the record, unlike the depth limits above.
      if (on) r.Values[kSpeedLimit] = static_cast<float>(wire * 0.01 * kKnotsPerMetrePerSecond);
      break;
    case 52:
      r.Flags[kOffCourseAlarmFlag] = on;
      // Switching off puts the limit back to 0.1 instead of storing 0.
      r.Values[kOffCourseLimit] = on ? static_cast<float>(wire * 0.01 * kNauticalMilesPerMetre) : 0.1f;
      break;
    case 53: r.Flags[kDepthChangeAlarmFlag] = on; break;
    default: return;
  }
  // Refilled at once, so that the next read returns the new limits and PublishChanges, which
  // compares against these buffers, does not send them back out.
  FillAlarmBuffers();
  tPackageEventGenerator().SaveNetworkSettings162(r);
  CommitLater(kRecord162, false);
}

void tVekt2kParams::ApplyCalibration(int32_t p, int32_t wire) {
  tVekt2kCalibrations& c = cache_.Calibrations;
  switch (p) {
    // The wire has hundredths of a percent and the record whole ones: 10540 becomes 105.
    case 43: c.SpeedPercent = static_cast<uint16_t>(std::clamp(RoundHalfAway(wire * 0.01), 0, 65535)); break;
    case 103: c.DepthOffset = static_cast<float>(wire * 0.001 * kFeetPerMetre); break;
    case 104: c.WaterTemperatureOffset = static_cast<float>(wire * 0.01); break;
    // The three angle offsets are kept in whole degrees, so 1750 on the wire, 10.03 degrees, is
    // stored as 10 and reads back as 1745.
    case 105: c.WindAngleOffset = static_cast<int16_t>(WholeDegreesOfWire(wire)); break;
    case 106: c.HeadingOffset = static_cast<int16_t>(WholeDegreesOfWire(wire)); break;
    case 107: c.ThirdAngleOffset = static_cast<int16_t>(WholeDegreesOfWire(wire)); break;
    case 108: c.PressureOffset = static_cast<float>(wire * kInchesPerHectopascal); break;
    default: return;
  }
  // The record is rebuilt from the whole cached set, so the six untouched calibrations are saved
  // with the changed one.
  tPackageEventGenerator().SaveNetworkSettings167(RecordOf(c));
  CommitLater(kRecord167, false);
}

void tVekt2kParams::CommitLater(int32_t record, bool optionsChanged) {
  if (node_ == nullptr) return;
  // The numbers are captured by value, because this call has returned by the time the work runs.
  // With optionsChanged the interface is also told, after the commit.
  node_->DeferAfterSteps([record, optionsChanged] {
    int32_t id = record;
    tInterfaceDataStorage().CommitObject(id, 0);
    if (optionsChanged) tInterfaceGroupManager().OptionsChanged();
  });
}

// Announcing.

void tVekt2kParams::FillAlarmBuffer(int32_t p, bool enabled, double value) {
  double wire = 0.0;
  // Turns the record's unit back into the wire's: 8.2 ft is 249.94 cm and becomes 250 with the
  // rounding below.
  switch (p) {
    case 49:
    case 50: wire = value * 100.0 * kMetresPerFoot; break;
    case 51: wire = value * 100.0 / kKnotsPerMetrePerSecond; break;
    case 52: wire = value * 100.0 * kMetresPerNauticalMile; break;
    default: return;
  }
  // A limit beyond the 16 bits goes out as the largest one, never wrapped
  // round to a small one (an off-course limit above 0.354 nm would).
  const int32_t held = enabled ? SaturateToType(std::round(wire), kVekt2kParamTable[p].Type) : 0;
  // A disabled alarm has a held value of 0, which is how readers see it as off. Only two bytes
  // carry the value; the rest of the buffer is cleared.
  std::memset(buffers_[p], 0, kVekt2kValueBufferSize);
  PutLe(buffers_[p], held, 2);
}

void tVekt2kParams::FillAlarmBuffers() {
  const tNetworkSettings162& r = cache_.Record162;
  FillAlarmBuffer(49, r.Flags[kDeepAlarmFlag], r.Values[kDeepLimit]);
  FillAlarmBuffer(50, r.Flags[kShallowAlarmFlag], r.Values[kShallowLimit]);
  FillAlarmBuffer(51, r.Flags[kSpeedAlarmFlag], r.Values[kSpeedLimit]);
  FillAlarmBuffer(52, r.Flags[kOffCourseAlarmFlag], r.Values[kOffCourseLimit]);
}

void tVekt2kParams::Announce(int32_t p, uint8_t destination) {
  N2kParamsRequest(static_cast<uint16_t>(p), destination);
  // Counts the announcements made here; SendBuffer calls the service directly and is not counted.
  ++published_;
}

void tVekt2kParams::SendAlarmValue(int32_t p, bool enabled, double value) {
  if (p < 49 || p > 52) return;
  tNmea2000HostScope lock;
  // Only the buffer changes, not the cached record. If the same limit is saved afterwards,
  // PublishChanges finds the buffer equal and does not announce it twice.
  FillAlarmBuffer(p, enabled, value);
  Announce(p, kN2kGlobal);
}

void tVekt2kParams::PublishChanges() {
  if (node_ == nullptr) return;
  // Read first: the store and the group manager's language come before the
  // host lock.
  tVekt2kSharedSettings now;
  LoadSharedSettings(now);
  tNmea2000HostScope lock;
  // While a group is not shared its part of the cache keeps the old values, so changes made
  // meanwhile are announced by the first call after sharing is switched on. The same holds for the
  // display and alarm groups.
  if (node_->GetShareFlag(kUnitsShareFlag) != 0) {
    AnnounceChanged(kUnitParams, [&] { cache_.Units = now.Units; });
  }
  if (node_->GetShareFlag(kDisplayShareFlag) != 0) {
    for (int32_t p : kGroupParams) {
      const uint8_t value = node_->GetGroupValue(p - 23);
      if (value == cache_.GroupValues[p - 23]) continue;
      cache_.GroupValues[p - 23] = value;
      Announce(p, 0);
    }
  }
  if (node_->GetShareFlag(kAlarmShareFlag) != 0) {
    uint8_t before[4][2];
    // The old wire values are saved before the refill overwrites them. Two bytes are enough, as
    // FillAlarmBuffer puts no more into a buffer.
    for (int32_t p = 49; p <= 52; ++p) std::memcpy(before[p - 49], buffers_[p], 2);
    const bool depthChangeWas = cache_.Record162.Flags[kDepthChangeAlarmFlag];
    cache_.Record162 = now.Record162;
    FillAlarmBuffers();
    for (int32_t p = 49; p <= 52; ++p)
      if (std::memcmp(before[p - 49], buffers_[p], 2) != 0) Announce(p, kN2kGlobal);
    // Parameter 53 has no buffer to compare, so its flag is.
    if (depthChangeWas != now.Record162.Flags[kDepthChangeAlarmFlag]) Announce(53, 0);
  }
  // Outside the share flags: these are compared and announced on each call.
  AnnounceChanged(kOtherParams, [&] {
    cache_.Record166 = now.Record166;
    cache_.Calibrations = now.Calibrations;
    cache_.Language = now.Language;
    cache_.TimeStyle = now.TimeStyle;
    cache_.DateOrder = now.DateOrder;
    cache_.Record22 = now.Record22;
  });
}

// Reads the listed parameters in wire form, lets take() update the cache, reads them again and
// announces those whose eight bytes differ. A change too small for the wire stays silent: a
// pressure offset going from 0.50 to 0.51 is 17 both times. take() must therefore be what changes
// the cache; an update made earlier would go unnoticed.
template <size_t N, class tTake>
void tVekt2kParams::AnnounceChanged(const int32_t (&params)[N], tTake take) {
  uint8_t before[N][8];
  for (size_t i = 0; i < N; ++i) GetParameter(params[i], before[i]);
  take();
  for (size_t i = 0; i < N; ++i) {
    uint8_t after[8];
    GetParameter(params[i], after);
    if (std::memcmp(before[i], after, 8) != 0) Announce(params[i], 0);
  }
}

// The device proxies' calls.

void tVekt2kParams::RequestRemote(int32_t p, uint8_t destination, uint8_t valueByte) {
  if (p < 0 || p >= kVekt2kParamCount) return;
  tNmea2000HostScope lock;
  N2kParamsQuery(static_cast<uint16_t>(p), destination, valueByte);
}

void tVekt2kParams::SendValue28(uint16_t value, uint8_t destination) {
  // The buffer is replaced whole, so it starts at zero and no bytes of an earlier value remain
  // behind the two written here.
  uint8_t bytes[kVekt2kValueBufferSize] = {};
  PutLe(bytes, value, 2);
  SendBuffer(destination, 28, bytes);
}

void tVekt2kParams::SendValue33(uint16_t value, uint8_t destination) {
  uint8_t bytes[kVekt2kValueBufferSize] = {};
  PutLe(bytes, value, 2);
  SendBuffer(destination, 33, bytes);
}

void tVekt2kParams::SendValue34(uint8_t value, uint8_t destination) {
  uint8_t bytes[kVekt2kValueBufferSize] = {};
  bytes[0] = value;
  SendBuffer(destination, 34, bytes);
}

// The bytes stay in the buffer after the request, so a later read of parameter 28, 33 or 34
// returns what was last sent. Callers must pass a full kVekt2kValueBufferSize bytes.
void tVekt2kParams::SendBuffer(uint8_t destination, int32_t p, const uint8_t* bytes) {
  // Only parameters 0..119 have a buffer; a higher one would write past them.
  if (p < 0 || p >= kVekt2kValueBuffers || bytes == nullptr) return;
  // Covers copy and request together, so no stack step reads a half-copied buffer.
  tNmea2000HostScope lock;
  std::memcpy(buffers_[p], bytes, kVekt2kValueBufferSize);
  N2kParamsRequest(static_cast<uint16_t>(p), destination);
}

void tVekt2kParams::SetSource(int32_t index, const tVekt2kName& name, uint8_t instance, bool quiet) {
  // Falls back to the global node, so a source can also be selected before Init or after Detach.
  tVekt2k* node = node_ != nullptr ? node_ : GetNmea2000Node();
  if (node == nullptr) return;
  tNmea2000HostScope lock;
  node->SetSelectedSource(index, name, instance);
  uint8_t address = kN2kGlobal;
  // The selection is stored by now in any case; the network is told only when the caller wants it
  // and the NAME has a known address.
  if (quiet || !node->AddressOfName(name, address)) return;
  uint8_t bytes[8];
  N2kNameBytes(name.Value(), bytes);
  N2kSourceSelSetSource(static_cast<uint16_t>(index), address, bytes);
}

tVekt2kParams& GetNmea2000Params() {
  // Created on the first call and not destroyed at exit, so a hook that runs late in shutdown
  // still finds the object.
  static tVekt2kParams* params = new tVekt2kParams;  // lives for the whole run
  return *params;
}
