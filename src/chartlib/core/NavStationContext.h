#pragma once
// The station context: one open station component (tide and current
// stations, ports and the other point records of a chart set) with its
// section table, the selected station list, the record-language blocks and
// the working areas of the station readers.
//
// A context opened on a file slot reads the component through the slot's
// paged stream (cache 1 of the chart cache), so a station file of any size
// costs the memory of its slot's cache alone; a read of a page that cannot
// be read raises the chart cache's exception, which the class layer
// catches. A context may also be opened on bytes in memory. Every read is
// checked against the component's size and against the section it belongs
// to, so a count, offset or record size from the file can never lead a
// read outside them.
//
// Thread ownership: a context is a plain value of one caller. A context
// opened on a slot is read on the thread that reads the slot (one at a
// time, NavChartCache.h); two contexts over bytes in memory may predict on
// two threads at once.

#include <cstdint>
#include <string_view>

#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavHarmonic.h"
#include "chartlib/core/NavRect.h"

namespace Orvane {

// Station results.
inline constexpr uint32_t kNavSectionMissing = 0x10008;
inline constexpr uint32_t kNavServicesPastSection = 0x1000C;
inline constexpr uint32_t kNavSectionsShort = 0x1000D;
inline constexpr uint32_t kNavNoClass = 0x1000A;
inline constexpr uint32_t kNavNoStationTable = 0x10010001u;
inline constexpr uint32_t kNavNoLinkedRecord = 0x10010002u;
inline constexpr uint32_t kNavPortNoServices = 0x10010004u;
inline constexpr uint32_t kNavServicesNotAdded = 0x10010005u;
inline constexpr uint32_t kNavNoServiceList = 0x10010006u;
inline constexpr uint32_t kNavLanguageNotFound = 0x10010008u;
inline constexpr uint32_t kNavLanguage2NotFound = 0x10010009u;
inline constexpr uint32_t kNavListNoneFound = 0x1001000Du;
inline constexpr uint32_t kNavTooManyLanguages = 0x10010010u;
inline constexpr uint32_t kNavOutputFull = 0x10010010u;
inline constexpr uint32_t kNavTableHeaderBad = 0x10010011u;
inline constexpr uint32_t kNavOtherClass = 0x10010012u;
inline constexpr uint32_t kNavBadHandle = 0x10010013u;
inline constexpr uint32_t kNavNoStationEntry = 0x10010014u;
inline constexpr uint32_t kNavNoDirectory = 0x10010015u;
inline constexpr uint32_t kNavRangeEmpty = 0x1001000Eu;
inline constexpr uint32_t kNavNoStationsFound = 0x1001000Fu;
inline constexpr uint32_t kNavServiceEntryOutside = 0x1001000Cu;

inline constexpr int32_t kNavSectionTypes = 18;  // types 0..17, 2..17 kept
inline constexpr int32_t kNavListAll = 11;

struct NavSection {
  uint32_t Start = 0;  // file position; 0: absent
  uint32_t End = 0;    // file position one past the section
  uint32_t Count = 0;
  uint32_t Size = 0;
};

struct NavLanguageBlock {
  uint32_t Start = 0;  // 0: none selected
  uint32_t NameTable = 0;
  uint32_t Size = 0;
  uint32_t Count = 0;
};

struct NavStationContext {
  int32_t Slot = -1;  // the chart cache slot read; negative: none
  // The component's resident window as the chart set recorded it: bounds
  // only, no bytes are kept. Equal bounds place the station table at
  // FirstIndexValue; other bounds after the component's header.
  int32_t WindowFirst = -1;
  int32_t WindowLast = -1;
  int32_t List = 3;  // the station class listed; kNavListAll for every class
  // 1: the table behind a header of its own; 2 and 3: placed by the
  // window above, 3 also stepping over a prefix block.
  int32_t IndexFormat = 2;
  uint32_t FirstIndexValue = 0;
  uint32_t Base = 0;  // where the station table's offsets count from
  bool Open = false;
  NavSection Sections[kNavSectionTypes];
  NavLanguageBlock Language;
  NavLanguageBlock Language2;
  NavSection TextTable;  // the current text table of the service values
  // The list window: forward and backward cursors (record numbers).
  uint32_t ForwardCursor = 1;
  uint32_t BackwardCursor = 0;
  // Working areas of the readers.
  int32_t CallerOffset = 0;  // the caller's clock, seconds ahead of UTC
  float DirectionOffset = 0;
  // The component's bytes in memory (not owned), or null when they are
  // read through the slot's paged stream; their count.
  const uint8_t* Bytes = nullptr;
  uint32_t Size = 0;
};

// Bounded little-endian reads of the context's component: false past its
// end. Through a slot they fail as the chart cache's paged reader fails.
bool NavStationU8(const NavStationContext& c, uint32_t at, uint32_t& v);
bool NavStationU16(const NavStationContext& c, uint32_t at, uint32_t& v);
bool NavStationU32(const NavStationContext& c, uint32_t at, uint32_t& v);
// A float of the station data; false for a missing value (four 0xFF bytes),
// a NaN or a read past the end.
bool NavStationFloat(const NavStationContext& c, uint32_t at, float& v);
bool NavIsMissingValue(const uint8_t bytes[4]);

// Every reader's first check: a context that names no slot is refused
// with kNavBadHandle (the first argument is not looked at).
uint32_t NavCheckHandle(uint32_t ignored, int32_t slot);
uint32_t NavCoreInitStationContext(NavStationContext& c);
uint32_t NavCoreSetIndexFormat(NavStationContext& c, int32_t format, uint32_t firstIndexValue);
// Reads the station table of the component in slot, through the slot's
// paged stream; the slot must be active (its file open).
uint32_t NavCoreOpenStationTable(NavStationContext& c, int32_t slot);
// The same over the component's bytes in memory, under slot's number.
uint32_t NavCoreOpenStationTable(NavStationContext& c, int32_t slot, const uint8_t* bytes, uint32_t size);
uint32_t NavCoreSetRecordLanguage(NavStationContext& c, uint32_t id);
uint32_t NavCoreSetRecordLanguage2(NavStationContext& c, uint32_t id);
uint32_t NavCoreListLanguages(const NavStationContext& c, uint32_t& count, uint16_t* ids, uint32_t capacity);

// Records (station codes count from 1).
uint32_t NavCoreStationClassOfWord(uint32_t word, int32_t& cls);
uint32_t NavCoreStationRecordOffset(const NavStationContext& c, uint32_t n, uint32_t& position);
uint32_t NavCoreStationIndexFromOffset(const NavStationContext& c, uint32_t p, uint32_t& n, int32_t* cls);
uint32_t NavCoreStationTypeWord(const NavStationContext& c, uint32_t n, uint32_t& word);
uint32_t NavCoreStationClass(const NavStationContext& c, uint32_t n, int32_t& cls);
uint32_t NavCoreSelectStationList(NavStationContext& c, int32_t list);
uint32_t NavCoreListStations(NavStationContext& c, int32_t request, uint32_t* ids, uint32_t capacity,
                             uint32_t& count);
uint32_t NavCoreCountStationsWithData(const NavStationContext& c, uint32_t& count);
uint32_t NavCoreGetRecordName(const NavStationContext& c, uint32_t n, char* buffer, uint32_t length);
uint32_t NavCoreGetRecordPosition(const NavStationContext& c, uint32_t n, int32_t& x, int32_t& y);
uint32_t NavCoreGetRecordPositionOffset(const NavStationContext& c, uint32_t n, int32_t& x, int32_t& y);
uint32_t NavCoreGetLinkedRecord(const NavStationContext& c, uint32_t n, uint32_t& linked);
// Stations whose position lies in rect and whose class passes the list;
// cursor resumes after kNavOutputFull.
uint32_t NavCoreFindStationsInRect(const NavStationContext& c, const NavRect& rect, bool restart,
                                   uint32_t& cursor, uint32_t* ids, uint32_t capacity, uint32_t& count);

// Ports: the service tree built in a caller's node store.
struct NavServiceNode {
  uint16_t Number = 0;
  uint8_t Flag = 0;  // 1: the port's own service; 0: a parent added on the way
  int16_t FirstChild = -1;
  int16_t NextSibling = -1;
};
inline constexpr int32_t kNavPortNodes = 24;  // 200 bytes of 8-byte nodes, the root included
struct NavPortRecord {
  NavServiceNode Nodes[kNavPortNodes];
  int32_t Used = 0;  // node 0 is the root
};
struct NavServicePair {
  uint16_t Code = 0;
  uint16_t SubCode = 0;
};
uint32_t NavServiceEntryName(const NavStationContext& c, int32_t table, uint32_t entry, uint32_t& name);
int32_t NavServiceTreeSearch(const NavPortRecord& port, int32_t node, uint16_t number, uint8_t flag);
int32_t NavServiceTreeInsert(const NavStationContext& c, NavPortRecord& port, uint16_t number);
uint32_t NavCoreReadPortRecord(const NavStationContext& c, uint32_t n, NavPortRecord& port);
uint32_t NavCoreListPortServices(const NavPortRecord& port, uint32_t& count, NavServicePair* pairs,
                                 uint32_t capacity);
uint32_t NavCoreListPortSubServices(const NavPortRecord& port, uint16_t code, uint16_t subCode,
                                    uint32_t& count, NavServicePair* pairs, uint32_t capacity);
uint32_t NavCoreGetServiceName(const NavStationContext& c, uint16_t code, uint16_t subCode, char* buffer,
                               uint32_t length);

// Settings-language helpers and the category table.
int32_t NavCoreLanguageId(int32_t languageIndex);
bool NavCoreIsShownServiceName(uint32_t kind, const char* name, int32_t languageIndex);
std::string_view NavCoreCategoryName(int32_t key, int32_t languageIndex);
float NavCoreOffsetDirection(const NavStationContext& c, float direction);

}  // namespace Orvane
