#pragma once
// A port's service values (power outlets, amperage, crane, lift ...): the
// port's service blocks are found through the table directory and the
// port's references, each block's header names its services and says how
// each value is encoded, and the value stream holds the values in order.
//
// Scaled numbers are decimal: the scale patterns 0x20, 0x40 and 0x60
// divide by 10, 100 and 1000.
//
// Tables not held as sections (the service tables, text table n as id
// 0xFF00 + n) are found through the table positions of section 17.

#include <cstdint>

#include "chartlib/core/NavStationReaders.h"

namespace Orvane {

inline constexpr uint32_t kNavValueRead = 0x10010010u;
inline constexpr uint32_t kNavValueNotApplicable = 0x10010023u;
inline constexpr uint32_t kNavNoBlockLeft = 0x10010022u;
inline constexpr uint32_t kNavUnknownEncoding = 0x10025;
inline constexpr int32_t kNavServiceSlots = 256;
inline constexpr int32_t kNavServiceSlotBytes = 128;
inline constexpr int32_t kNavKindListSection = 12;
inline constexpr int32_t kNavTablePositionsSection = 17;
inline constexpr uint32_t kNavTextTableId = 0xFF00;

enum NavServiceValueType : int32_t {
  kNavServiceSigned = 0,
  kNavServiceFloat = 1,
  kNavServiceUnsigned = 2,
  kNavServiceInteger = 3,
  kNavServiceText = 4,
};

struct NavServiceValue {
  char Name[128] = {};
  int32_t Type = 0;
  int32_t Count = 0;
  union Slot {
    int32_t Integer;
    uint32_t Unsigned;
    float Float;
    char Text[kNavServiceSlotBytes];
  } Values[kNavServiceSlots] = {};
  // Reader state.
  uint16_t TableEntry = 0;
  uint32_t ValueStart = 0, ValuePosition = 0;
  uint32_t HeaderStart = 0, HeaderEnd = 0;
  int64_t HeaderPosition = -1;
};

// Table id 0xFF00 + n of text table n; 0x10008 when absent.
uint32_t NavSelectTextTable(NavStationContext& c, int32_t n);
uint32_t NavReadTextByIndex(const NavStationContext& c, uint32_t index, char* buffer, uint32_t length);
uint32_t NavScaleDivisor(uint32_t base, uint32_t scaleBits);
uint32_t NavFindServiceKind(const NavStationContext& c, uint32_t kind, uint32_t& index);
uint32_t NavNextServiceBlock(const NavStationContext& c, uint32_t port, NavServiceValue& record);
uint32_t NavReadServiceValue(const NavStationContext& c, NavServiceValue& record, uint32_t t, uint32_t k);
uint32_t NavSkipServiceValue(const NavStationContext& c, NavServiceValue& record, uint32_t t, uint32_t k);
uint32_t NavFindServiceValue(NavStationContext& c, uint32_t port, NavServiceValue& record, const char* name);
// Clears the record and reads the port's value of the named service.
uint32_t NavCoreGetPortValue(NavStationContext& c, uint32_t port, const char* name, NavServiceValue& record);

}  // namespace Orvane
