/*
 * Finds and decodes the attribute values a chart feature carries. The class's code list gives each
 * attribute a position, the feature's presence set says which positions have a value, and the
 * values lie back to back in that order, so one is reached by passing those before it.
 * NavCoreGetSlotAttribute makes that walk for one code with a stream of its own;
 * NavCoreNextAttribute takes one value a call and keeps its place in the feature, so a new walk
 * must begin with restart. Both end in NavCoreDecodeAttribute, which looks up divisor, unit and
 * type and leaves the bytes to DecodeByType.
 */
#include "chartlib/core/NavAttributes.h"

#include <array>
#include <bit>
#include <cstring>

#include "chartlib/NavPositions.h"
#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

namespace attributes_detail {

constexpr int32_t kAttributeChannel = 3;

// The block's end, kept in 64 bits so that a block near 4 GiB cannot wrap.
inline uint64_t BlockEnd(const NavFeatureRecord& feature) {
  return static_cast<uint64_t>(feature.AttributePosition) + feature.AttributeLength;
}

// Whether n more bytes lie inside the block from the stream's position.
inline bool Fits(const NavFileStream& s, const NavFeatureRecord& feature, uint32_t n) {
  // The first test refuses a stream that stands before the block. For a block at 100 of 8 bytes, 4
  // bytes fit at 104 but not at 105.
  return s.Position >= feature.AttributePosition &&
         static_cast<uint64_t>(s.Position) + n <= BlockEnd(feature);
}

// Each class's position of every attribute code (-1: not in the class), as
// a walk of its list up to the first 0 finds it: the first where a code
// stands twice.
// Features ask for their attributes by code some tens of thousands of
// times a frame; the class lists run to 64 codes.
using ClassPositions = std::array<std::array<int8_t, kNavAttributeEntries>, kNavClassCount>;
constexpr ClassPositions kClassPositions = [] {
  ClassPositions positions{};
  for (auto& row : positions) row.fill(-1);
  for (size_t k = 0; k < kNavClassTable.size(); ++k) {
    const uint16_t* codes = kNavClassTable[k].Codes;
    for (int32_t i = 0; i < kNavClassCodes && codes[i] != 0; ++i)
      if (positions[k][codes[i]] < 0) positions[k][codes[i]] = static_cast<int8_t>(i);
  }
  return positions;
}();

// A code the table has no room for would be found by no look-up.
constexpr bool EveryClassCodeFits() {
  for (const NavClassEntry& entry : kNavClassTable)
    for (const uint16_t code : entry.Codes)
      if (code >= kNavAttributeEntries) return false;
  return true;
}
static_assert(EveryClassCodeFits());

// Position 0 is the top bit of First and position 32 the top bit of Second, so a left shift by a
// position brings its bit to the top.
inline uint64_t PresenceSet(const NavFeatureRecord& feature) {
  return static_cast<uint64_t>(feature.ObjectAttributes.First) << 32 | feature.ObjectAttributes.Second;
}

// Moves past the value of a type, reading only the bytes that say how
// long it is. kNavOk, or kNavAttributeUnsupported for a letter that has no
// known length or a value that runs past the block.
uint32_t SkipValue(uint8_t type, NavFileStream& s, const NavFeatureRecord& feature) {
  // The lengths here must agree with what DecodeByType reads for the same letter: one byte of
  // difference and the values after it would be decoded from the wrong place.
  uint32_t n = 0;
  switch (type) {
    case 'A':
    case 'L':
    case 'S': {
      if (!Fits(s, feature, 1)) return kNavAttributeUnsupported;
      n = NavStreamGetByte(s);
      if (n >= 254) n = 0;
      break;
    }
    case 'E': n = 1; break;
    case 'I':
    case 'K':
    case 'M':
    case 'P': n = 4; break;
    case 'B':
    case 'G':
    case 'H':
    case 'J':
    case 'N':
    case 'O':
    case 'T': n = 2; break;
    case 'D': {
      // An empty band has no bytes in the block, not even a first entry.
      if (feature.HighLevel < feature.LowLevel) return kNavOk;
      if (!Fits(s, feature, 5)) return kNavAttributeUnsupported;
      // The first level has a full entry of 5 bytes, whatever its e. Each further level takes 1
      // byte for a repeat or 5 for a new entry: levels 2 to 5 with two repeats after the first
      // take 5 + 1 + 1 + 5 = 12 bytes.
      NavStreamAdvance(s, 5);
      // The band may be wider than the payload here, so a value that DecodeLevels refuses can
      // still be passed.
      for (int64_t level = static_cast<int64_t>(feature.LowLevel) + 1; level <= feature.HighLevel; ++level) {
        if (!Fits(s, feature, 1)) return kNavAttributeUnsupported;
        if (NavStreamGetByte(s) == 255) continue;
        if (!Fits(s, feature, 4)) return kNavAttributeUnsupported;
        NavStreamAdvance(s, 4);
      }
      return kNavOk;
    }
    default: return kNavAttributeUnsupported;
  }
  if (!Fits(s, feature, n)) return kNavAttributeUnsupported;
  NavStreamAdvance(s, n);
  return kNavOk;
}

// The result of a special value: the kind is set, nothing else.
inline uint32_t Special(NavAttributeValue& value, uint8_t kind, uint32_t raw, uint32_t unknown,
                        uint32_t undefined) {
  value.Kind = kind;
  return raw == unknown ? kNavAttributeUnknown : kNavAttributeUndefined;
}

inline void SetFloat(NavAttributeValue& value, float f) {
  value.Kind = kNavValueFloat;
  value.Value = std::bit_cast<uint32_t>(f);
}

inline float Divided(float raw, int16_t divisor) {
  return divisor == 0 ? raw : raw / static_cast<float>(divisor);
}

// With the markers out the count is at most 253, so it fits the 256-byte payload without a further
// test. No terminator is written: readers must go by Value, as older bytes may follow.
uint32_t DecodeBytes(NavFileStream& s, const NavFeatureRecord& feature, NavAttributeValue& value,
                     uint8_t kind) {
  if (!Fits(s, feature, 1)) return kNavAttributeUnsupported;
  const uint32_t n = NavStreamGetByte(s);
  if (n >= 254) return Special(value, kind, n, 255, 254);
  if (!Fits(s, feature, n)) return kNavAttributeUnsupported;
  for (uint32_t i = 0; i < n; ++i) value.Payload[i] = static_cast<uint8_t>(NavStreamGetByte(s));
  value.Kind = kind;
  value.Value = n;
  return kNavOk;
}

// i must be below kNavMaxLevelEntries: 36 entries of 7 bytes take 252 of the payload's 256. The
// value is split by hand so that the layout does not depend on the machine's byte order: 0x1234 is
// stored as 34 12 00 00.
void PutLevel(NavAttributeValue& value, int32_t i, const NavLevelEntry& entry) {
  uint8_t* at = value.Payload.data() + static_cast<size_t>(i) * kNavLevelEntryBytes;
  at[0] = entry.E;
  at[1] = static_cast<uint8_t>(entry.Value);
  at[2] = static_cast<uint8_t>(entry.Value >> 8);
  at[3] = static_cast<uint8_t>(entry.Value >> 16);
  at[4] = static_cast<uint8_t>(entry.Value >> 24);
  at[5] = entry.First;
  at[6] = entry.Second;
}

// One entry per level of the band; a band wider than the payload is
// refused before anything is read or written.
uint32_t DecodeLevels(NavFileStream& s, const NavFeatureRecord& feature, NavAttributeValue& value) {
  const int64_t count = static_cast<int64_t>(feature.HighLevel) - feature.LowLevel + 1;
  if (count > kNavMaxLevelEntries) return kNavAttributeUnsupported;
  value.Kind = kNavValueLevels;
  // An empty band is a good result with no entries; Value is still the 0 that
  // NavCoreDecodeAttribute set.
  if (count <= 0) return kNavOk;
  NavLevelEntry entry;
  for (int32_t i = 0; i < count; ++i) {
    if (!Fits(s, feature, 1)) return kNavAttributeUnsupported;
    const uint8_t e = static_cast<uint8_t>(NavStreamGetByte(s));
    // 255 is a repeat only when an entry stands before it; at the first level it is an ordinary e
    // with its four bytes behind it. A repeat stores again what the last full entry left in the
    // variable, which is why that is declared outside the loop.
    if (i == 0 || e != 255) {
      if (!Fits(s, feature, 4)) return kNavAttributeUnsupported;
      entry.E = e;
      entry.Value = NavStreamGetU16(s);
      entry.First = static_cast<uint8_t>(NavStreamGetByte(s));
      entry.Second = static_cast<uint8_t>(NavStreamGetByte(s));
    }
    PutLevel(value, i, entry);
  }
  // The count is stored last, so a value that breaks off midway shows no entries although its kind
  // is already set.
  value.Value = static_cast<uint32_t>(count);
  return kNavOk;
}

// The cases test the markers on the raw integer, before the divisor is applied: after a division a
// marker could not be told from a real value.
uint32_t DecodeByType(uint8_t type, int16_t divisor, NavFileStream& s, const NavFeatureRecord& feature,
                      NavAttributeValue& value) {
  auto need = [&](uint32_t n) { return Fits(s, feature, n); };
  switch (type) {
    case 'A':
    case 'S': return DecodeBytes(s, feature, value, kNavValueText);
    case 'L': return DecodeBytes(s, feature, value, kNavValueList);
    case 'E': {
      if (!need(1)) return kNavAttributeUnsupported;
      const uint32_t raw = NavStreamGetByte(s);
      if (raw >= 254) return Special(value, kNavValueEnum, raw, 255, 254);
      value.Kind = kNavValueEnum;
      value.Value = raw;
      return kNavOk;
    }
    case 'B':
    case 'T':
    case 'G': {
      if (!need(2)) return kNavAttributeUnsupported;
      const uint32_t raw = NavStreamGetU16(s);
      const uint8_t kind = type == 'G' ? kNavValueWord : kNavValueTextId;
      // The markers are small numbers here, so 1 and 2 never come back as values, while 0 is an
      // ordinary one.
      if (raw == 1 || raw == 2) return Special(value, kind, raw, 1, 2);
      value.Kind = kind;
      value.Value = raw;
      return kNavOk;
    }
    case 'H':
    case 'J': {
      if (!need(2)) return kNavAttributeUnsupported;
      const uint32_t raw = NavStreamGetU16(s);
      const uint32_t unknown = type == 'H' ? 0x7FFFu : 0xFFFFu;
      if (raw == unknown || raw == unknown - 1)
        return Special(value, kNavValueFloat, raw, unknown, unknown - 1);
      SetFloat(value, Divided(static_cast<float>(raw), divisor));
      return kNavOk;
    }
    case 'K': {
      if (!need(4)) return kNavAttributeUnsupported;
      const uint32_t raw = NavStreamGetU32(s);
      if (raw >= 0xFFFFFFFEu) return Special(value, kNavValueFloat, raw, 0xFFFFFFFFu, 0xFFFFFFFEu);
      SetFloat(value, Divided(static_cast<float>(raw), divisor));
      return kNavOk;
    }
    case 'M':
    case 'I': {
      if (!need(4)) return kNavAttributeUnsupported;
      const uint32_t raw = NavStreamGetU32(s);
      const uint8_t kind = type == 'M' ? kNavValueFloat : kNavValueSigned;
      // The markers are the two largest signed values. A raw 0xFFFFFFFF is no marker here and
      // becomes -1 below.
      if (raw == 0x7FFFFFFFu || raw == 0x7FFFFFFEu)
        return Special(value, kind, raw, 0x7FFFFFFFu, 0x7FFFFFFEu);
      const int32_t v = static_cast<int32_t>(raw);
      if (type == 'M') {
        SetFloat(value, Divided(static_cast<float>(v), divisor));
      } else {
        value.Kind = kNavValueSigned;
        // INT32_MIN / -1 is the one quotient that does not fit.
        const bool overflows = divisor == -1 && v == INT32_MIN;
        // The division truncates toward zero: -15 with divisor 10 gives -1. The quotient that
        // would overflow leaves v undivided.
        value.Value = static_cast<uint32_t>(divisor == 0 || overflows ? v : v / divisor);
      }
      return kNavOk;
    }
    case 'N': {
      if (!need(2)) return kNavAttributeUnsupported;
      // The word is widened without a sign: 0xFFFF is 65535, and the result is negative only with
      // a negative divisor.
      const int32_t v = static_cast<int32_t>(NavStreamGetU16(s));
      value.Kind = kNavValueSigned;
      value.Value = static_cast<uint32_t>(divisor == 0 ? v : v / divisor);
      return kNavOk;
    }
    case 'O':
    case 'P': {
      const uint32_t width = type == 'O' ? 2 : 4;
      if (!need(width)) return kNavAttributeUnsupported;
      const uint32_t raw = type == 'O' ? NavStreamGetU16(s) : NavStreamGetU32(s);
      const uint32_t unknown = type == 'O' ? 0xFFFFu : 0xFFFFFFFFu;
      if (raw == unknown || raw == unknown - 1)
        return Special(value, kNavValueUnsigned, raw, unknown, unknown - 1);
      value.Kind = kNavValueUnsigned;
      // The divisor's 16 bits are taken as unsigned, so -25536 in the table divides by 40000.
      // Converted straight to 32 bits it would be a divisor above four billion.
      value.Value = divisor == 0 ? raw : raw / static_cast<uint32_t>(static_cast<uint16_t>(divisor));
      return kNavOk;
    }
    case 'D': return DecodeLevels(s, feature, value);
    default: value.Kind = kNavValueNone; return kNavAttributeUnsupported;
  }
}

}  // namespace attributes_detail

using namespace attributes_detail;

float NavAttributeFloat(const NavAttributeValue& value) { return std::bit_cast<float>(value.Value); }

// Undoes PutLevel. An i outside the payload gives an entry of zeros, but one between the value's
// count and 35 returns whatever bytes are there, so callers stay below value.Value.
NavLevelEntry NavAttributeLevel(const NavAttributeValue& value, int32_t i) {
  NavLevelEntry entry;
  if (i < 0 || i >= kNavMaxLevelEntries) return entry;
  const uint8_t* at = value.Payload.data() + static_cast<size_t>(i) * kNavLevelEntryBytes;
  entry.E = at[0];
  entry.Value = static_cast<uint32_t>(at[1]) | static_cast<uint32_t>(at[2]) << 8 |
                static_cast<uint32_t>(at[3]) << 16 | static_cast<uint32_t>(at[4]) << 24;
  entry.First = at[5];
  entry.Second = at[6];
  return entry;
}

const char* NavCoreClassName(uint8_t featureClass) { return kNavClassTable[featureClass].Name; }

// The code is tested first because a larger one would index past the end of the class's row.
int32_t NavCoreClassAttributeIndex(uint8_t featureClass, uint16_t code) {
  return code < kNavAttributeEntries ? kClassPositions[featureClass][code] : -1;
}

uint16_t NavCoreClassAttribute(uint8_t featureClass, int32_t position) {
  if (position < 0 || position >= kNavClassCodes) return 0;
  return kNavClassTable[featureClass].Codes[position];
}

int32_t NavCoreAttributeIndex(int32_t code) { return code >= 0 && code < kNavAttributeEntries ? code : -1; }

const char* NavCoreAttributeName(int32_t code) {
  const int32_t i = NavCoreAttributeIndex(code);
  return i < 0 ? nullptr : kNavAttributeTable[static_cast<size_t>(i)].Name;
}

uint8_t NavCoreAttributeType(int32_t code) {
  const int32_t i = NavCoreAttributeIndex(code);
  return i < 0 ? 0 : kNavAttributeTable[static_cast<size_t>(i)].Type;
}

// Returns 0 with the three outputs set, or -1 with them untouched, so the result must be tested
// before they are used.
int32_t NavCoreAttributeFormat(int32_t code, int16_t& divisor, uint8_t& unitKind, uint8_t& decimals) {
  const int32_t i = NavCoreAttributeIndex(code);
  if (i < 0) return -1;
  const NavAttributeEntry& entry = kNavAttributeTable[static_cast<size_t>(i)];
  divisor = entry.Parameter;
  unitKind = entry.UnitKind;
  decimals = entry.Decimals;
  return 0;
}

// The search includes position itself, so a walk goes on from the last hit + 1. With First
// 0x50000000 and Second 0 it finds 1 from 0, 3 from 2, and 64 from 4.
int32_t NavCoreNextPresentAttribute(int32_t position, const NavFeatureRecord& feature) {
  if (position < 0) position = 0;
  if (position >= 64) return 64;
  // The second word holds positions 32..63: an empty one ends the search there.
  const uint64_t set = feature.ObjectAttributes.Second == 0
                           ? static_cast<uint64_t>(feature.ObjectAttributes.First) << 32
                           : PresenceSet(feature);
  const uint64_t rest = set << position;
  return rest == 0 ? 64 : position + std::countl_zero(rest);
}

uint16_t NavCorePresentAttribute(int32_t position, const NavFeatureRecord& feature, uint8_t featureClass) {
  if (position < 0 || position >= 64) return 0;
  if (((PresenceSet(feature) << position) >> 63) == 0) return 0;
  return kNavClassTable[featureClass].Codes[position];
}

// The index is tested before the shift, since the -1 of a code outside the class is no valid shift
// count.
bool NavCoreHasAttribute(uint16_t code, uint8_t featureClass, const NavFeatureRecord& feature) {
  const int32_t i = NavCoreClassAttributeIndex(featureClass, code);
  return i >= 0 && ((PresenceSet(feature) << i) >> 63) != 0;
}

uint32_t NavCoreDecodeAttribute(uint16_t code, NavFileStream& stream, const NavFeatureRecord& feature,
                                NavAttributeValue& value) {
  // Reset first, so that a failure cannot show the number of the last value decoded into the same
  // record. The payload is not cleared.
  value.Value = 0;
  value.Code = code;
  value.Kind = kNavValueNone;
  if (code == 0) return kNavAttributeUnsupported;
  int16_t divisor = 0;
  uint8_t unitKind = 0;
  uint8_t decimals = 0;
  if (NavCoreAttributeFormat(code, divisor, unitKind, decimals) != 0) return kNavAttributeNotInTable;
  // Metres in the table give way to the feature's own unit when it has one; other units stand.
  // Only the label changes, the number is not converted.
  if (unitKind == kNavUnitMetres && feature.UnitKind != kNavUnitNone)
    unitKind = static_cast<uint8_t>(feature.UnitKind);
  value.UnitKind = unitKind;
  return DecodeByType(NavCoreAttributeType(code), divisor, stream, feature, value);
}

uint32_t NavCoreGetSlotAttribute(int32_t slot, const NavFeatureRecord& feature, NavAttributeValue& value,
                                 uint16_t code) {
  value.Code = 0;
  value.Kind = kNavValueNone;
  if (feature.AttributeLength == 0) return kNavNoAttributeBlock;
  const uint8_t featureClass = feature.FeatureClass;
  // Tested on the presence set alone, so an absent attribute costs no read of the block.
  if (!NavCoreHasAttribute(code, featureClass, feature)) return kNavAttributeAbsent;
  NavFileStream s{slot, feature.AttributePosition, kAttributeChannel};
  for (int32_t position = NavCoreNextPresentAttribute(0, feature); position < 64;
       position = NavCoreNextPresentAttribute(position + 1, feature)) {
    const uint16_t c = kNavClassTable[featureClass].Codes[position];
    // A set bit with no code in the class list has no type to tell a length, and is taken to have
    // no bytes in the block.
    if (c == 0) continue;
    if (c == code) return NavCoreDecodeAttribute(c, s, feature, value);
    const uint32_t skipped = SkipValue(NavCoreAttributeType(c), s, feature);
    if (skipped != kNavOk) return skipped;
  }
  return kNavAttributeNotFound;
}

uint32_t NavCoreGetAttribute(const NavChartContext& context, const NavFeatureRecord& feature,
                             NavAttributeValue& value, uint16_t code) {
  return NavCoreGetSlotAttribute(context.Stream.Slot, feature, value, code);
}

uint32_t NavCoreNextAttribute(int32_t slot, NavFeatureRecord& feature, NavAttributeValue& value,
                              bool restart) {
  if (restart) {
    feature.AttributeReadPosition = feature.AttributePosition;
    feature.AttributeLastPosition = -1;
  }
  const int32_t p = NavCoreNextPresentAttribute(feature.AttributeLastPosition + 1, feature);
  if (p > 63) return kNavNoMoreAttributes;
  const uint16_t c = NavCoreClassAttribute(feature.FeatureClass, p);
  // Noted before the value is read, so a bit without a code is reported once and the next call
  // goes on after it, with the read position unmoved.
  feature.AttributeLastPosition = p;
  if (c == 0) return kNavAttributeNoCode;
  NavFileStream s{slot, feature.AttributeReadPosition, kAttributeChannel};
  const uint32_t result = NavCoreDecodeAttribute(c, s, feature, value);
  feature.AttributeReadPosition = s.Position;
  // Past a value that could not be read nothing after it can be placed: the
  // walk ends rather than decode the bytes that follow as the next value.
  if (NavIsError(result)) feature.AttributeLastPosition = 63;
  return result;
}

// A is split into bits 0-3, bit 4, bits 5-6 and bit 7: 0xB5 gives a4 = 5, a4bit = 1, a65 = 1 and
// a7 = 1. B gives bits 0-8 and 9-13, and higher bits are dropped: 1029 is 2 x 512 + 5, so b9 = 2
// and b0 = 5.
uint32_t NavCoreUnpackSymbolWord(const NavSymbolWord& word, int32_t& a65, int32_t& a4, int32_t& a4bit,
                                 int32_t& a7, int32_t& b9, int32_t& b0, int32_t& c, int32_t& d) {
  a65 = (word.A >> 5) & 3;
  a4 = word.A & 15;
  a4bit = (word.A >> 4) & 1;
  a7 = word.A >> 7;
  b9 = (word.B >> 9) & 31;
  b0 = word.B & 511;
  c = word.C;
  d = word.D;
  return kNavOk;
}

}  // namespace Orvane
