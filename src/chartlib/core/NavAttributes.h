#pragma once
// What a chart feature says about itself: its attribute block. A feature's
// attribute pair is a 64-bit presence set (bit i, counted from the most
// significant bit of the first word, says whether its class's i-th
// attribute has a value), and the block holds the present values in class
// order, each in the encoding of its attribute's type letter:
//
//   A, S  u8 length, bytes (255 unknown, 254 undefined)   kind 7
//   L     u8 count, enumeration bytes (same markers)       kind 2
//   E     u8 (255, 254)                                    kind 1
//   B, T  u16 text id (1, 2)                               kind 8
//   G     u16 (1, 2)                                       kind 3
//   H     u16 (0x7FFF, 0x7FFE)        float ÷ divisor      kind 4
//   J     u16 (0xFFFF, 0xFFFE)        float ÷ divisor      kind 4
//   K     u32 (0xFFFFFFFF, ...FE)     float ÷ divisor      kind 4
//   M     i32 (0x7FFFFFFF, ...FE)     float ÷ divisor      kind 4
//   I     i32 (0x7FFFFFFF, ...FE)     signed ÷ divisor     kind 5
//   N     u16 (no markers)            signed ÷ divisor     kind 5
//   O     u16 (0xFFFF, 0xFFFE)        unsigned ÷ divisor   kind 6
//   P     u32 (0xFFFFFFFF, ...FE)     unsigned ÷ divisor   kind 6
//   D     one entry per level of the feature's band: u8 e, then unless e is
//         255 (a repeat of the entry before) u16 value, u8, u8      kind 9
// A divisor of 0 divides by nothing. C, F, Q, R and other letters cannot be
// read (or skipped), so a walk stops at them.
//
// The reader never indexes a block: one attribute is found by skipping the
// present ones before it; NavCoreNextAttribute keeps its read position in
// the feature, so a full walk reads every byte once. Every read stays
// inside the block: a value that would run past its end is an error
// (kNavAttributeUnsupported), and so is a type-D value with more levels than
// the payload holds (nothing is written then).
//
// Plain functions over the caller's records, on the thread that owns the
// chart data set. The readers may throw the chart cache's NavInternalError
// (a byte the file does not have).

#include <array>
#include <cstdint>

#include "chartlib/core/NavAttributeCatalogue.h"
#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavObjects.h"

namespace Orvane {

inline constexpr uint32_t kNavNoAttributeBlock = 0x10008116u;
inline constexpr uint32_t kNavAttributeAbsent = 0x10008117u;
inline constexpr uint32_t kNavNoMoreAttributes = 0x10008118u;
inline constexpr uint32_t kNavAttributeUnknown = 0x10008119u;
inline constexpr uint32_t kNavAttributeUndefined = 0x1000811Au;
inline constexpr uint32_t kNavAttributeUnsupported = 0x811D;  // also: code 0, a value past the block
inline constexpr uint32_t kNavAttributeNotInTable = 0x811E;
inline constexpr uint32_t kNavAttributeNotFound = 0x811F;
inline constexpr uint32_t kNavAttributeNoCode = 0x8120;

// Value kinds.
enum : uint8_t {
  kNavValueNone = 0,
  kNavValueEnum = 1,
  kNavValueList = 2,
  kNavValueWord = 3,
  kNavValueFloat = 4,
  kNavValueSigned = 5,
  kNavValueUnsigned = 6,
  kNavValueText = 7,
  kNavValueTextId = 8,
  kNavValueLevels = 9,
};

inline constexpr int32_t kNavAttributePayload = 256;
// A type-D entry in the payload: e, then the value (32-bit little-endian),
// then the two bytes.
inline constexpr int32_t kNavLevelEntryBytes = 7;
inline constexpr int32_t kNavMaxLevelEntries = kNavAttributePayload / kNavLevelEntryBytes;

struct NavAttributeValue {
  uint16_t Code = 0;
  uint8_t Kind = kNavValueNone;
  uint32_t Value = 0;  // integer, float bits, length or count
  std::array<uint8_t, kNavAttributePayload> Payload = {};
  uint8_t UnitKind = 0;
};

struct NavLevelEntry {
  uint8_t E = 0;
  uint32_t Value = 0;
  uint8_t First = 0;
  uint8_t Second = 0;
};

// The value of kind 4 as a float, of kind 5 as a signed integer; entry i of
// a kind-9 value.
float NavAttributeFloat(const NavAttributeValue& value);
inline int32_t NavAttributeSigned(const NavAttributeValue& value) {
  return static_cast<int32_t>(value.Value);
}
NavLevelEntry NavAttributeLevel(const NavAttributeValue& value, int32_t i);

// Class byte: bits 0-1 the geometry (0 point, 1 line, 2 area), the rest the
// base class.
inline constexpr int32_t NavCoreGeometryKind(uint8_t classByte) { return classByte & 3; }
inline constexpr uint8_t NavCoreBaseClass(uint8_t classByte) {
  return static_cast<uint8_t>(classByte & 0xFC);
}

// Catalogue look-ups.
const char* NavCoreClassName(uint8_t featureClass);
int32_t NavCoreClassAttributeIndex(uint8_t featureClass, uint16_t code);  // -1: not in the class
uint16_t NavCoreClassAttribute(uint8_t featureClass, int32_t position);   // 0 past the list
int32_t NavCoreAttributeIndex(int32_t code);                              // -1: no entry
const char* NavCoreAttributeName(int32_t code);                           // 8 bytes, blank padded
uint8_t NavCoreAttributeType(int32_t code);                               // 0: no entry
int32_t NavCoreAttributeFormat(int32_t code, int16_t& divisor, uint8_t& unitKind, uint8_t& decimals);

// Presence set.
int32_t NavCoreNextPresentAttribute(int32_t position, const NavFeatureRecord& feature);  // 64: none
uint16_t NavCorePresentAttribute(int32_t position, const NavFeatureRecord& feature, uint8_t featureClass);
bool NavCoreHasAttribute(uint16_t code, uint8_t featureClass, const NavFeatureRecord& feature);

// The reader.
uint32_t NavCoreGetSlotAttribute(int32_t slot, const NavFeatureRecord& feature, NavAttributeValue& value,
                                 uint16_t code);
uint32_t NavCoreGetAttribute(const NavChartContext& context, const NavFeatureRecord& feature,
                             NavAttributeValue& value, uint16_t code);
uint32_t NavCoreNextAttribute(int32_t slot, NavFeatureRecord& feature, NavAttributeValue& value,
                              bool restart);
// Decodes the value at the stream's position (inside the feature's block)
// and moves past it.
uint32_t NavCoreDecodeAttribute(uint16_t code, NavFileStream& stream, const NavFeatureRecord& feature,
                                NavAttributeValue& value);

// A point symbol's packed word.
struct NavSymbolWord {
  uint8_t A = 0;
  int32_t B = 0;
  int8_t C = 0;
  int8_t D = 0;
};
uint32_t NavCoreUnpackSymbolWord(const NavSymbolWord& word, int32_t& a65, int32_t& a4, int32_t& a4bit,
                                 int32_t& a7, int32_t& b9, int32_t& b0, int32_t& c, int32_t& d);

}  // namespace Orvane
