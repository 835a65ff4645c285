/*
 * Converts a sonar module settings record to and from its little-endian payload. The setters store
 * depths as whole tenths, Encode lays the record out at fixed offsets, and Decode checks the
 * length once and then fills a new record from the same offsets. The two directions are not mirror
 * images: the status and active bytes go out as 0xFF fillers and carry information only on the way
 * in. The gain boosts belong to the channel blocks but travel in the shared flags byte.
 */
#include "sonar/module/CSMSettings.h"

#include <cmath>
#include <cstring>

#include "kernel/Maths.h"
#include "kernel/Trace.h"

namespace {

// Wire offsets of the payload.
constexpr int32_t kPrimaryAt = 0;
// A channel block takes 31 bytes (its last field is 4 bytes at offset 27), so the secondary block
// fills 31..61 and ends right before the status.
constexpr int32_t kSecondaryAt = 31;
constexpr int32_t kStatusAt = 62;  // eight 0xFF bytes going out; the status coming in
constexpr int32_t kGainLevelAt = 70;
constexpr int32_t kFlagsAt = 71;
constexpr int32_t kActiveAt = 72;
// Bytes 73..75, between the active byte and this block, are never written by name; Encode leaves
// them 0.
constexpr int32_t kImagingAt = 76;

enum : uint8_t {
  kFlagManualGain = 0x01,
  kFlagSplitFreq = 0x02,
  kFlagStopSnr = 0x04,
  kFlagPrimaryBoost = 0x08,
  kFlagSecondaryBoost = 0x10,
  kFlagEvent = 0x20,
  // Inverted on the wire: the bit is set when HoldFlag is not 1.
  kFlagHoldNotSet = 0x40,
  kFlagBit7 = 0x80,
};

// x times 10 truncated toward zero, held to the int32 range (NaN gives 0).
int32_t TenthsTruncated(float x) {
  // The product is formed in float and only then widened, so 12.39 gives 123 and -0.19 gives -1.
  // The limits are tested before the cast because converting an out-of-range value or NaN to
  // int32_t is undefined.
  const double tenths = double(x * 10.0f);
  if (!(tenths == tenths)) return 0;
  if (tenths >= 2147483647.0) return INT32_MAX;
  if (tenths <= -2147483648.0) return INT32_MIN;
  return int32_t(tenths);
}

// Only exactly 1 counts as set; a field holding 2 sends a clear bit.
uint8_t Bit(uint8_t field, uint8_t bit) { return field == 1 ? bit : 0; }

// Little-endian writes and reads that stay inside the array.
class tWireWriter {
public:
  tWireWriter(uint8_t* bytes, int32_t length) : bytes_(bytes), length_(length) {}
  void Put(int32_t at, uint32_t value, int32_t size) {
    // A value that does not fit whole is dropped, never cut: with a length of 72 the active byte
    // at 72 is left out.
    if (at < 0 || at + size > length_) return;
    for (int32_t i = 0; i < size; ++i) bytes_[at + i] = uint8_t(value >> (8 * i));
  }

private:
  uint8_t* bytes_;
  int32_t length_;
};

// Has no bounds check of its own; Decode must have verified the length before calling.
uint32_t Get(const uint8_t* bytes, int32_t at, int32_t size) {
  uint32_t value = 0;
  for (int32_t i = 0; i < size; ++i) value |= uint32_t(bytes[at + i]) << (8 * i);
  return value;
}

// Negative limits keep their two's complement bits through the unsigned cast, and GetBlock's cast
// back restores them.
void PutBlock(tWireWriter& out, int32_t at, const tCSMChannelBlock& b) {
  out.Put(at + 0, uint32_t(b.UpperLimit), 4);
  out.Put(at + 4, uint32_t(b.LowerLimit), 4);
  out.Put(at + 8, uint32_t(b.RangeExtent), 4);
  out.Put(at + 12, uint32_t(b.Offset), 4);
  out.Put(at + 16, b.PingRate, 2);
  out.Put(at + 18, b.BurstLen, 2);
  out.Put(at + 20, b.Gain, 2);
  out.Put(at + 22, b.PulseCode, 2);
  out.Put(at + 24, b.SpareCode, 2);
  out.Put(at + 26, b.Frequency, 1);
  out.Put(at + 27, uint32_t(b.Reserved), 4);
}

// Reserved (offset 27) is not read, so it keeps the value the new record had.
void GetBlock(const uint8_t* p, int32_t at, tCSMChannelBlock& b) {
  b.UpperLimit = int32_t(Get(p, at + 0, 4));
  b.LowerLimit = int32_t(Get(p, at + 4, 4));
  b.RangeExtent = int32_t(Get(p, at + 8, 4));
  b.Offset = int32_t(Get(p, at + 12, 4));
  b.PingRate = uint16_t(Get(p, at + 16, 2));
  b.BurstLen = uint16_t(Get(p, at + 18, 2));
  b.Gain = uint16_t(Get(p, at + 20, 2));
  b.PulseCode = uint16_t(Get(p, at + 22, 2));
  b.SpareCode = uint16_t(Get(p, at + 24, 2));
  b.Frequency = p[at + 26];
}

// The seven words from cycles A to frequency B, in their wire order.
uint16_t* ImagingWords(tCSMImagingBlock& m, int32_t i) {
  // One table serves both PutImaging and GetImaging, so the wire order cannot drift between them.
  // The index must be 0..6.
  uint16_t* const words[7] = {&m.CyclesA,   &m.FrequencyA, &m.PulseWidthB, &m.GainB,
                              &m.GainBCopy, &m.CyclesB,    &m.FrequencyB};
  return words[i];
}

void PutImaging(tWireWriter& out, const tCSMImagingBlock& block) {
  // ImagingWords hands out mutable pointers, hence the local copy of the const block.
  tCSMImagingBlock m = block;
  out.Put(kImagingAt + 0, m.LowerLimit, 4);
  out.Put(kImagingAt + 4, m.UpperLimit, 4);
  out.Put(kImagingAt + 8, m.BurstLen, 2);
  out.Put(kImagingAt + 10, m.Gain, 2);
  // The seven words cover offsets 12..25 of the block, which puts ValueI at 26.
  for (int32_t i = 0; i < 7; ++i) out.Put(kImagingAt + 12 + 2 * i, *ImagingWords(m, i), 2);
  out.Put(kImagingAt + 26, m.ValueI, 4);
  out.Put(kImagingAt + 30, m.ValueJ, 4);
}

void GetImaging(const uint8_t* p, tCSMImagingBlock& m) {
  m.LowerLimit = Get(p, kImagingAt + 0, 4);
  m.UpperLimit = Get(p, kImagingAt + 4, 4);
  m.BurstLen = uint16_t(Get(p, kImagingAt + 8, 2));
  m.Gain = uint16_t(Get(p, kImagingAt + 10, 2));
  for (int32_t i = 0; i < 7; ++i) *ImagingWords(m, i) = uint16_t(Get(p, kImagingAt + 12 + 2 * i, 2));
  m.ValueI = Get(p, kImagingAt + 26, 4);
  m.ValueJ = Get(p, kImagingAt + 30, 4);
}

// Follows the same exactly-1 rule as Bit, so the dump agrees with the flag bits sent.
const char* OnOff(uint8_t field) { return field == 1 ? "On" : "Off"; }

}  // namespace

void tCSMSettings::SetUpperLimit(bool primary, float depth) {
  Block(primary).UpperLimit = TenthsTruncated(depth);
}
void tCSMSettings::SetLowerLimit(bool primary, float depth) {
  Block(primary).LowerLimit = TenthsTruncated(depth);
}
void tCSMSettings::SetRangeExtent(bool primary, float depth) {
  Block(primary).RangeExtent = TenthsTruncated(depth);
}
void tCSMSettings::SetOffset(bool primary, float depth) { Block(primary).Offset = TenthsTruncated(depth); }
void tCSMSettings::SetImagingLowerLimit(float depth) {
  // Multiplies in double and goes through RoundToInt instead of truncating, so the result can
  // differ by a tenth from a channel limit set from the same depth.
  Imaging.LowerLimit = uint32_t(RoundToInt(double(depth) * 10.0));
}
void tCSMSettings::SetImagingUpperLimit(float depth) {
  Imaging.UpperLimit = uint32_t(RoundToInt(double(depth) * 10.0));
}

tRangeCellArray tCSMSettings::Encode(int32_t length, bool fullForm) const {
  tRangeCellArray bytes;
  if (length <= 0 || !bytes.Resize(length)) return bytes;
  // Clearing first gives the gaps, and any field dropped for lack of room, a defined 0.
  std::memset(bytes.Data, 0, size_t(length));
  tWireWriter out(bytes.Data, length);
  PutBlock(out, kPrimaryAt, Primary);
  PutBlock(out, kSecondaryAt, Secondary);
  for (int32_t i = 0; i < 8; ++i) out.Put(kStatusAt + i, 0xFF, 1);
  out.Put(kGainLevelAt, GainLevel, 1);
  // Example: MANUAL_GAIN and the primary GAIN_BOOST at 1 with everything else 0 gives 0x01 + 0x08
  // + 0x40 = 0x49, the last from HoldFlag being 0.
  const uint8_t flags = Bit(MANUAL_GAIN, kFlagManualGain) | Bit(SPLIT_FREQ, kFlagSplitFreq) |
                        Bit(STOP_SNR, kFlagStopSnr) | Bit(Primary.GAIN_BOOST, kFlagPrimaryBoost) |
                        Bit(Secondary.GAIN_BOOST, kFlagSecondaryBoost) | Bit(EventFlag, kFlagEvent) |
                        (HoldFlag == 1 ? 0 : kFlagHoldNotSet) | Bit(Flag7, kFlagBit7);
  out.Put(kFlagsAt, flags, 1);
  out.Put(kActiveAt, 0xFF, 1);
  if (fullForm) PutImaging(out, Imaging);
  return bytes;
}

tCSMSettingsXPtr tCSMSettings::Decode(const uint8_t* payload, int32_t length, bool fullForm) {
  // This single check covers every unchecked read below; a null or short payload yields an empty
  // pointer. A longer payload is accepted and its tail ignored.
  if (payload == nullptr || length < (fullForm ? kFullSize : kShortSize)) return {};
  tCSMSettingsXPtr record = NewCSMSettings();
  if (!record) return record;
  tCSMSettings& s = *record;
  GetBlock(payload, kPrimaryAt, s.Primary);
  GetBlock(payload, kSecondaryAt, s.Secondary);
  // Only the first two of the eight status bytes are kept.
  s.ModuleStatus = uint16_t(Get(payload, kStatusAt, 2));
  s.GainLevel = payload[kGainLevelAt];
  const uint8_t flags = payload[kFlagsAt];
  s.MANUAL_GAIN = (flags & kFlagManualGain) ? 1 : 0;
  s.SPLIT_FREQ = (flags & kFlagSplitFreq) ? 1 : 0;
  s.STOP_SNR = (flags & kFlagStopSnr) ? 1 : 0;
  s.Primary.GAIN_BOOST = (flags & kFlagPrimaryBoost) ? 1 : 0;
  s.Secondary.GAIN_BOOST = (flags & kFlagSecondaryBoost) ? 1 : 0;
  s.EventFlag = (flags & kFlagEvent) ? 1 : 0;
  s.HoldFlag = (flags & kFlagHoldNotSet) ? 0 : 1;
  s.Flag7 = (flags & kFlagBit7) ? 1 : 0;
  // Any non-zero byte becomes 1, the value the exactly-1 tests expect.
  s.PrimaryActive = payload[kActiveAt] != 0 ? 1 : 0;
  if (fullForm) GetImaging(payload, s.Imaging);
  return record;
}

void tCSMSettings::Dump() const {
  static constexpr char kRule[] = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
  static_assert(sizeof(kRule) == 74, "a rule of 73 characters");
  // Limits and GAIN_BOOST come from the active channel's block, while the other flags are shared
  // by both channels.
  const tCSMChannelBlock& active = Active();
  DebugPrint("%s", kRule);
  DebugPrint("UpperLimit = %f", double(active.UpperLimit) / 10.0);
  DebugPrint("LowerLimit = %f", double(active.LowerLimit) / 10.0);
  DebugPrint("SonarFlags...........");
  DebugPrint("MANUAL_GAIN = %s", OnOff(MANUAL_GAIN));
  DebugPrint("GAIN_BOOST  = %s", OnOff(active.GAIN_BOOST));
  DebugPrint("SPLIT_FREQ  = %s", OnOff(SPLIT_FREQ));
  DebugPrint("STOP_SNR    = %s", OnOff(STOP_SNR));
  DebugPrint("%s", kRule);
}

tCSMSettingsXPtr NewCSMSettings() { return tCSMSettingsXPtr::New(); }
