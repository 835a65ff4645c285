/*
 * Opens the station table of a chart component and answers queries on its stations, ports and
 * services. The call order is NavCoreInitStationContext, NavCoreSetIndexFormat, then
 * NavCoreOpenStationTable, which fills Sections with the place of each section by type. The
 * queries go from a station number through its entry in section 10 to its body, and from there to
 * positions in section 8, names in section 9 and services in sections 6 and 7. Bytes are fetched
 * by StationValue, either from memory or through the page cache. The selected List filters the
 * stations, and the cursors in the context let a listing continue.
 */
#include "chartlib/core/NavStationContext.h"

#include <cmath>
#include <cstring>

#include "chartlib/NavChartCache.h"
#include "chartlib/core/NavStaticTables.h"
#include "chartlib/core/NavStream.h"

namespace Orvane {

namespace {

constexpr uint32_t kStationOk = 0x80000000u;
constexpr uint32_t kStationPrefixMagic = 0x081273ABu;

// Station class of bits 5-11 of a type word; 0 for none.
int32_t StationClassOfBits(uint32_t bits) {
  switch (bits) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 9: return 3;
    case 17: return 5;
    case 25: return 6;
    case 33: return 7;
    case 41: return 8;
    case 49: return 9;
    case 57: return 10;
    default: return 0;
  }
}

const NavSection& StationSection(const NavStationContext& c, int32_t type) { return c.Sections[type]; }
// OpenStationTable clears the sections first, so a Start of 0 marks a type that the table did not
// contain.
bool StationHas(const NavStationContext& c, int32_t type) { return c.Sections[type].Start != 0; }

// Position of entry n (from 1) of a section, checked to lie whole inside it.
bool StationEntryAt(const NavStationContext& c, int32_t type, uint32_t n, uint32_t bytes, uint32_t& at) {
  const NavSection& s = StationSection(c, type);
  if (n == 0 || n > s.Count) return false;
  // Computed in 64 bits so that a large count and size cannot wrap past the test against End. With
  // Size 12, entry 3 begins at Start + 36.
  const uint64_t p = uint64_t(s.Start) + 12 + uint64_t(n - 1) * s.Size;
  if (p + bytes > s.End) return false;
  at = static_cast<uint32_t>(p);
  return true;
}

// The record-10 entry of station n: body position and the two indices.
struct StationEntry {
  // Absolute position in the component, already moved on from the section's start.
  uint32_t Body = 0;
  // Byte offset into section 8, not a record number.
  uint32_t PositionIndex = 0;
  // Byte offset into section 9, where a text offset and a link to another station stand side by
  // side.
  uint32_t NameIndex = 0;
};

bool StationReadEntry(const NavStationContext& c, uint32_t n, StationEntry& e) {
  uint32_t at = 0;
  if (!StationEntryAt(c, 10, n, 12, at)) return false;
  uint32_t body = 0;
  if (!NavStationU32(c, at, body) || !NavStationU32(c, at + 4, e.PositionIndex) ||
      !NavStationU32(c, at + 8, e.NameIndex))
    return false;
  const NavSection& s = StationSection(c, 10);
  const uint64_t b = uint64_t(s.Start) + body;
  // The first 6 bytes of a body are the type word and the two position offsets; testing them here
  // covers the accessors that read no further.
  if (b + 6 > s.End) return false;
  e.Body = static_cast<uint32_t>(b);
  return true;
}

// The class test every record accessor ends with.
uint32_t StationClassCheck(const NavStationContext& c, uint32_t body) {
  uint32_t word = 0;
  if (!NavStationU16(c, body, word)) return kNavSectionsShort;
  int32_t cls = 0;
  NavCoreStationClassOfWord(word, cls);
  if (c.List != kNavListAll && c.List != cls) return kNavOtherClass;
  return kStationOk;
}

// Finds the block of a language id in a section of 6-byte entries, a 16-bit id and a 32-bit offset
// from Base. It returns 0 when the id is not listed, and each caller turns that into its own error
// code.
uint32_t StationSelectBlock(const NavStationContext& c, int32_t type, uint32_t id, NavLanguageBlock& out) {
  const NavSection& s = StationSection(c, type);
  if (s.Size < 6) return kNavSectionMissing;
  for (uint32_t i = 1; i <= s.Count; ++i) {
    uint32_t at = 0;
    if (!StationEntryAt(c, type, i, 6, at)) break;
    uint32_t recordId = 0, offset = 0;
    if (!NavStationU16(c, at, recordId) || !NavStationU32(c, at + 2, offset)) break;
    if (recordId != id) continue;
    NavLanguageBlock block;
    const uint64_t start = uint64_t(c.Base) + offset;
    uint32_t table = 0;
    if (start > c.Size || !NavStationU32(c, static_cast<uint32_t>(start), table)) return kNavSectionsShort;
    block.Start = static_cast<uint32_t>(start);
    block.NameTable = block.Start + table;
    if (!NavStationU16(c, block.Start + 8, block.Size) || !NavStationU16(c, block.Start + 10, block.Count))
      return kNavSectionsShort;
    // Assigned only when the whole block header could be read, so a failed selection keeps the
    // language chosen before.
    out = block;
    return kStationOk;
  }
  return 0;
}

// Copies the text at position at into buffer (length includes the 0).
void StationCopyText(const NavStationContext& c, uint32_t at, char* buffer, uint32_t length) {
  if (length == 0) return;
  uint32_t i = 0;
  for (; i + 1 < length; ++i) {
    uint32_t ch = 0;
    if (!NavStationU8(c, at + i, ch) || ch == 0) break;
    buffer[i] = static_cast<char>(ch);
  }
  buffer[i] = 0;
}

// An entry that cannot be read does not pass, so listings and counts step over it instead of
// stopping.
bool StationPasses(const NavStationContext& c, uint32_t n) {
  StationEntry e;
  if (!StationReadEntry(c, n, e)) return false;
  uint32_t word = 0;
  if (!NavStationU16(c, e.Body, word)) return false;
  int32_t cls = 0;
  NavCoreStationClassOfWord(word, cls);
  return c.List == kNavListAll || c.List == cls;
}

}  // namespace

namespace {

// The n (1 to 4) little-endian bytes at at, when they lie inside the
// component.
bool StationValue(const NavStationContext& c, uint32_t at, uint32_t n, uint32_t& v) {
  // Written as a subtraction because at + n could wrap for a large at. With Size 100 and n 4 the
  // last position allowed is 96.
  if (c.Size < n || at > c.Size - n) return false;
  const uint8_t* bytes = c.Bytes != nullptr ? c.Bytes + at : nullptr;
  if (bytes == nullptr) {
    uint32_t run = 0;
    bytes = NavChartCache::Instance().PagedBytesAt(c.Slot, at, run);
    if (run < n) {
      // The value runs on into the next page.
      NavPagedStream stream{c.Slot, at};
      v = 0;
      for (uint32_t i = 0; i < n; ++i) v |= NavPagedGetByte(stream) << (8 * i);
      return true;
    }
  }
  v = 0;
  for (uint32_t i = 0; i < n; ++i) v |= uint32_t(bytes[i]) << (8 * i);
  return true;
}

}  // namespace

bool NavStationU8(const NavStationContext& c, uint32_t at, uint32_t& v) { return StationValue(c, at, 1, v); }

bool NavStationU16(const NavStationContext& c, uint32_t at, uint32_t& v) { return StationValue(c, at, 2, v); }

bool NavStationU32(const NavStationContext& c, uint32_t at, uint32_t& v) { return StationValue(c, at, 4, v); }

bool NavIsMissingValue(const uint8_t bytes[4]) {
  return bytes[0] == 0xFF && bytes[1] == 0xFF && bytes[2] == 0xFF && bytes[3] == 0xFF;
}

// Leaves v untouched when it returns false, so a caller can set a default beforehand.
bool NavStationFloat(const NavStationContext& c, uint32_t at, float& v) {
  uint32_t bits = 0;
  if (!NavStationU32(c, at, bits) || bits == 0xFFFFFFFFu) return false;
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  // A NaN or an infinity is no value a station can use: missing.
  if (!std::isfinite(f)) return false;
  v = f;
  return true;
}

// The test is on the sign of the slot alone; it does not show whether a table has been opened.
uint32_t NavCheckHandle(uint32_t, int32_t slot) { return slot < 0 ? kNavBadHandle : kStationOk; }

uint32_t NavCoreInitStationContext(NavStationContext& c) {
  // This also drops the index format, so it has to come before NavCoreSetIndexFormat.
  c = NavStationContext{};
  return kStationOk;
}

uint32_t NavCoreSetIndexFormat(NavStationContext& c, int32_t format, uint32_t firstIndexValue) {
  c.IndexFormat = format;
  c.FirstIndexValue = firstIndexValue;
  return kStationOk;
}

namespace {

// The table of a component read from bytes, or through slot when bytes is
// null.
uint32_t OpenStationTable(NavStationContext& c, int32_t slot, const uint8_t* bytes, uint32_t size) {
  c.Slot = slot;
  c.Bytes = bytes;
  c.Size = size;
  // Cleared before anything is read and set again only at the end, so a failed open leaves a
  // context that the listing calls refuse.
  c.Open = false;
  for (NavSection& s : c.Sections) s = NavSection{};
  c.Language = NavLanguageBlock{};
  c.Language2 = NavLanguageBlock{};
  if (const uint32_t r = NavCheckHandle(0, slot); r != kStationOk) return r;
  uint32_t base = 0;
  // Three ways to find the base. Format 1 needs a 58-byte header with the base stored at 54. With
  // equal window ends, FirstIndexValue is the base itself and must not be 0. Otherwise it counts
  // from behind the header and its 2-byte length: head 500 and value 40 give 542.
  if (c.IndexFormat == 1) {
    uint32_t head = 0;
    if (!NavStationU16(c, 0, head) || head != 58 || !NavStationU32(c, 54, base) || base < 58)
      return kNavTableHeaderBad;
  } else if (c.WindowFirst == c.WindowLast) {
    if (c.FirstIndexValue == 0) return kNavTableHeaderBad;
    base = c.FirstIndexValue;
  } else {
    uint32_t head = 0;
    if (!NavStationU16(c, 0, head)) return kNavTableHeaderBad;
    base = head + c.FirstIndexValue + 2;
  }
  uint32_t table = base;
  // Format 3 may put a prefix before the table, recognized by its magic number. Only the table
  // moves past it; the section offsets are still counted from base.
  if (c.IndexFormat == 3) {
    uint32_t length = 0, magic = 0;
    if (NavStationU16(c, base, length) && NavStationU32(c, base + 2, magic) && magic == kStationPrefixMagic)
      table = base + length;
  }
  uint32_t n = 0;
  if (!NavStationU16(c, table + 10, n)) return kNavTableHeaderBad;
  // The types 2 to 10 are all required, which takes at least nine sections.
  if (n < 9) return kNavSectionsShort;
  c.Base = base;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t offset = 0, end = 0, type = 0, recordSize = 0, count = 0;
    if (!NavStationU32(c, table + 12 + 4 * i, offset)) return kNavSectionsShort;
    const uint64_t start = uint64_t(base) + offset;
    if (start > c.Size) return kNavSectionsShort;
    const uint32_t s = static_cast<uint32_t>(start);
    // A section starts with a 12-byte header: its length, then type, record size and count in 16
    // bits each from offset 4. The value read into end is a length and becomes a position only
    // when the section is stored.
    if (!NavStationU32(c, s, end) || !NavStationU16(c, s + 4, type) || !NavStationU16(c, s + 6, recordSize) ||
        !NavStationU16(c, s + 8, count))
      return kNavSectionsShort;
    // A section must lie in the component and hold its header; entries
    // outside it are refused where they are read.
    if (end < 12 || uint64_t(s) + end > c.Size) return kNavSectionsShort;
    // Types outside the array are passed over, not refused. When a type occurs twice, the later
    // section replaces the earlier one.
    if (type < 2 || type >= kNavSectionTypes) continue;
    // A record size of 0 would make every record the same one.
    if (count != 0 && recordSize == 0) return kNavSectionsShort;
    c.Sections[type] = NavSection{s, s + end, count, recordSize};
  }
  for (int32_t type = 2; type <= 10; ++type)
    if (!StationHas(c, type)) return kNavSectionsShort;
  c.Open = true;
  c.ForwardCursor = 1;
  // With 0 here, request 3 of NavCoreListStations finds nothing until a list is selected or
  // request 1 has run.
  c.BackwardCursor = 0;
  return NavCheckHandle(0, c.Slot);
}

}  // namespace

uint32_t NavCoreOpenStationTable(NavStationContext& c, int32_t slot) {
  // Null bytes make StationValue read through the slot's pages; a negative slot gets size 0 and is
  // refused by the handle check.
  return OpenStationTable(c, slot, nullptr, slot < 0 ? 0 : NavStreamComponentBytes(slot));
}

uint32_t NavCoreOpenStationTable(NavStationContext& c, int32_t slot, const uint8_t* bytes, uint32_t size) {
  // Bytes of nothing read nothing, whatever their count.
  return OpenStationTable(c, slot, bytes, bytes == nullptr ? 0 : size);
}

// Selects the block from which NavCoreGetServiceName takes its texts; without it that call returns
// kNavSectionMissing.
uint32_t NavCoreSetRecordLanguage(NavStationContext& c, uint32_t id) {
  if (const uint32_t r = NavCheckHandle(0, c.Slot); r != kStationOk) return r;
  if (!StationHas(c, 2)) return kNavSectionMissing;
  const uint32_t r = StationSelectBlock(c, 2, id, c.Language);
  return r == 0 ? kNavLanguageNotFound : r;
}

uint32_t NavCoreSetRecordLanguage2(NavStationContext& c, uint32_t id) {
  if (const uint32_t r = NavCheckHandle(0, c.Slot); r != kStationOk) return r;
  if (!StationHas(c, 4)) return kNavSectionMissing;
  const uint32_t r = StationSelectBlock(c, 4, id, c.Language2);
  return r == 0 ? kNavLanguage2NotFound : r;
}

// Lists the ids of section 4, the ones NavCoreSetRecordLanguage2 searches. If there are more than
// capacity, the first ones are kept and kNavTooManyLanguages is returned.
uint32_t NavCoreListLanguages(const NavStationContext& c, uint32_t& count, uint16_t* ids, uint32_t capacity) {
  count = 0;
  if (const uint32_t r = NavCheckHandle(0, c.Slot); r != kStationOk) return r;
  if (!StationHas(c, 4)) return kNavSectionMissing;
  const NavSection& s = StationSection(c, 4);
  for (uint32_t i = 1; i <= s.Count; ++i) {
    uint32_t at = 0, id = 0;
    if (!StationEntryAt(c, 4, i, 2, at) || !NavStationU16(c, at, id)) return kNavSectionsShort;
    if (count == capacity) return kNavTooManyLanguages;
    ids[count++] = static_cast<uint16_t>(id);
  }
  return kStationOk;
}

uint32_t NavCoreStationClassOfWord(uint32_t word, int32_t& cls) {
  // Takes the seven bits from bit 5 upward: word 0x0120 gives 9, which is class 3.
  cls = StationClassOfBits((word >> 5) & 0x7F);
  return cls == 0 ? kNavNoClass : kStationOk;
}

uint32_t NavCoreStationRecordOffset(const NavStationContext& c, uint32_t n, uint32_t& position) {
  // The offset is relative to the start of section 10. With Size 12, station 3 is at 36, and
  // NavCoreStationIndexFromOffset turns 36 back into (36 - 12) / 12 + 1 = 3.
  position = (n - 1) * StationSection(c, 10).Size + 12;
  return kStationOk;
}

uint32_t NavCoreStationIndexFromOffset(const NavStationContext& c, uint32_t p, uint32_t& n, int32_t* cls) {
  const uint32_t size = StationSection(c, 10).Size;
  n = size == 0 ? 0 : (p - 12) / size + 1;
  // The class is optional. With a null pointer nothing is read from the component and only the
  // division is done.
  if (cls == nullptr) return kStationOk;
  *cls = 0;
  const NavSection& s = StationSection(c, 10);
  uint32_t d = 0, word = 0;
  if (uint64_t(s.Start) + p + 4 > s.End || !NavStationU32(c, s.Start + p, d)) return kNavSectionsShort;
  if (uint64_t(s.Start) + d + 2 > s.End || !NavStationU16(c, s.Start + d, word)) return kNavSectionsShort;
  return NavCoreStationClassOfWord(word, *cls);
}

uint32_t NavCoreStationTypeWord(const NavStationContext& c, uint32_t n, uint32_t& word) {
  if (const uint32_t r = NavCheckHandle(0, c.Slot); r != kStationOk) return r;
  StationEntry e;
  if (!StationReadEntry(c, n, e) || !NavStationU16(c, e.Body, word)) return kNavSectionsShort;
  const uint32_t bits = (word >> 5) & 0x7F;
  // The numbers compared are the raw bits, not classes: list 1 wants bits 0, list 2 bits 1 and
  // list 4 bits 2, as in StationClassOfBits. The word is already filled in when kNavOtherClass is
  // returned.
  if ((c.List == 1 && bits != 0) || (c.List == 2 && bits != 1) || (c.List == 4 && bits != 2))
    return kNavOtherClass;
  return kStationOk;
}

uint32_t NavCoreStationClass(const NavStationContext& c, uint32_t n, int32_t& cls) {
  if (const uint32_t r = NavCheckHandle(0, c.Slot); r != kStationOk) return r;
  StationEntry e;
  uint32_t word = 0;
  if (!StationReadEntry(c, n, e) || !NavStationU16(c, e.Body, word)) return kNavSectionsShort;
  const uint32_t r = NavCoreStationClassOfWord(word, cls);
  // A word without a class is reported here even under kNavListAll, whereas StationClassCheck lets
  // it through in that case.
  if (r != kStationOk) return r;
  if (c.List != kNavListAll && c.List != cls) return kNavOtherClass;
  return kStationOk;
}

uint32_t NavCoreSelectStationList(NavStationContext& c, int32_t list) {
  if (!c.Open) return kNavNoStationTable;
  c.List = list;
  // Both cursors are moved to their ends, so requests 2 and 3 start afresh with the new list.
  c.ForwardCursor = 1;
  c.BackwardCursor = StationSection(c, 10).Count;
  return kStationOk;
}

uint32_t NavCoreListStations(NavStationContext& c, int32_t request, uint32_t* ids, uint32_t capacity,
                             uint32_t& count) {
  count = 0;
  if (!c.Open) return kNavNoStationTable;
  const uint32_t total = StationSection(c, 10).Count;
  // Requests 0 and 1 start from the first and the last station; 2 and 3 continue forward and
  // backward from the cursors. Another request gives an empty list without an error.
  if (request > 3 || request < 0) return kStationOk;
  if (request == 0 || request == 2) {
    uint32_t i = request == 0 ? 1 : c.ForwardCursor;
    for (; i <= total && count < capacity; ++i)
      if (StationPasses(c, i)) ids[count++] = i;
    // The cursor is the first station not yet looked at, so the next request 2 neither repeats nor
    // misses one.
    c.ForwardCursor = i;
    return count == 0 ? kNavListNoneFound : kStationOk;
  }
  // Backward: fill from the end of the output, then move to the front.
  uint32_t i = request == 1 ? total : c.BackwardCursor;
  // Filling from the end keeps the ids ascending. With 10 stations that all pass and a capacity of
  // 3, request 1 gives 8, 9, 10 and leaves the cursor at 7; request 3 then gives 5, 6, 7.
  uint32_t at = capacity;
  for (; i >= 1 && at > 0; --i)
    if (StationPasses(c, i)) ids[--at] = i;
  c.BackwardCursor = i;
  count = capacity - at;
  std::memmove(ids, ids + at, count * sizeof *ids);
  return count == 0 ? kNavListNoneFound : kStationOk;
}

// Counts the stations that pass the selected list, by the same test as the listings.
uint32_t NavCoreCountStationsWithData(const NavStationContext& c, uint32_t& count) {
  count = 0;
  if (const uint32_t r = NavCheckHandle(0, c.Slot); r != kStationOk) return r;
  const uint32_t total = StationSection(c, 10).Count;
  for (uint32_t i = 1; i <= total; ++i)
    if (StationPasses(c, i)) ++count;
  return kStationOk;
}

uint32_t NavCoreGetRecordName(const NavStationContext& c, uint32_t n, char* buffer, uint32_t length) {
  if (length > 0) buffer[0] = 0;
  if (const uint32_t r = NavCheckHandle(0, c.Slot); r != kStationOk) return r;
  if (!StationHas(c, 9) || !StationHas(c, 10)) return kNavSectionMissing;
  StationEntry e;
  if (!StationReadEntry(c, n, e)) return kNavSectionsShort;
  const NavSection& names = StationSection(c, 9);
  uint32_t offset = 0;
  // The 8 bytes tested are the text offset, used here, and the link that NavCoreGetLinkedRecord
  // reads.
  if (uint64_t(names.Start) + e.NameIndex + 8 > names.End ||
      !NavStationU32(c, names.Start + e.NameIndex, offset))
    return kNavSectionsShort;
  if (uint64_t(names.Start) + offset >= names.End) return kNavSectionsShort;
  StationCopyText(c, names.Start + offset, buffer, length);
  return StationClassCheck(c, e.Body);
}

uint32_t NavCoreGetRecordPosition(const NavStationContext& c, uint32_t n, int32_t& x, int32_t& y) {
  if (const uint32_t r = NavCheckHandle(0, c.Slot); r != kStationOk) return r;
  if (!StationHas(c, 8) || !StationHas(c, 10)) return kNavSectionMissing;
  StationEntry e;
  if (!StationReadEntry(c, n, e)) return kNavSectionsShort;
  const NavSection& s = StationSection(c, 8);
  uint32_t ux = 0, uy = 0;
  if (uint64_t(s.Start) + e.PositionIndex + 8 > s.End || !NavStationU32(c, s.Start + e.PositionIndex, ux) ||
      !NavStationU32(c, s.Start + e.PositionIndex + 4, uy))
    return kNavSectionsShort;
  // The coordinates are stored as 32-bit two's complement, so the casts restore negative values.
  x = static_cast<int32_t>(ux);
  y = static_cast<int32_t>(uy);
  return StationClassCheck(c, e.Body);
}

uint32_t NavCoreGetRecordPositionOffset(const NavStationContext& c, uint32_t n, int32_t& x, int32_t& y) {
  const uint32_t r = NavCoreGetRecordPosition(c, n, x, y);
  if (NavIsError(r)) return r;
  StationEntry e;
  uint32_t dx = 0, dy = 0;
  if (!StationReadEntry(c, n, e) || !NavStationU16(c, e.Body + 2, dx) || !NavStationU16(c, e.Body + 4, dy))
    return kNavSectionsShort;
  // The two offsets are signed 16-bit values: 0xFFFE moves the coordinate by -2, not by 65534.
  x += static_cast<int16_t>(dx);
  y += static_cast<int16_t>(dy);
  return r;
}

uint32_t NavCoreGetLinkedRecord(const NavStationContext& c, uint32_t n, uint32_t& linked) {
  linked = 0;
  if (const uint32_t r = NavCheckHandle(0, c.Slot); r != kStationOk) return r;
  if (!StationHas(c, 9) || !StationHas(c, 10)) return kNavSectionMissing;
  StationEntry e;
  if (!StationReadEntry(c, n, e)) return kNavSectionsShort;
  const NavSection& names = StationSection(c, 9);
  uint32_t link = 0;
  if (uint64_t(names.Start) + e.NameIndex + 8 > names.End ||
      !NavStationU32(c, names.Start + e.NameIndex + 4, link))
    return kNavSectionsShort;
  // The link is a byte offset into section 10 and not a station number, so 0 can mean "no link"
  // before it is converted.
  if (link == 0) return kNavNoLinkedRecord;
  NavCoreStationIndexFromOffset(c, link, linked, nullptr);
  return StationClassCheck(c, e.Body);
}

uint32_t NavCoreFindStationsInRect(const NavStationContext& c, const NavRect& rect, bool restart,
                                   uint32_t& cursor, uint32_t* ids, uint32_t capacity, uint32_t& count) {
  count = 0;
  if (!c.Open) return kNavNoStationTable;
  const uint32_t total = StationSection(c, 10).Count;
  if (total == 0) return kNavRangeEmpty;
  if (restart) cursor = 1;
  for (; cursor <= total; ++cursor) {
    if (!StationPasses(c, cursor)) continue;
    int32_t x = 0, y = 0;
    if (NavIsError(NavCoreGetRecordPosition(c, cursor, x, y))) continue;
    if (NavRectOutcodeWrapped(x, y, rect) != 0) continue;
    // Returns without advancing, so the station that did not fit is the first of the next call
    // with restart false. With matches 4, 9, 15 and a capacity of 2, the first call gives 4 and 9
    // and the second gives 15.
    if (count == capacity) return kNavOutputFull;
    ids[count++] = cursor;
  }
  return count == 0 ? kNavNoStationsFound : kStationOk;
}

uint32_t NavServiceEntryName(const NavStationContext& c, int32_t table, uint32_t entry, uint32_t& name) {
  const int32_t type = table == 1 ? 6 : 7;
  uint32_t at = 0;
  // Service entries are 18 bytes long, with the name index at 14 and, in section 7, the parent's
  // number at 16.
  if (!StationEntryAt(c, type, entry, 18, at)) return kNavServiceEntryOutside;
  return NavStationU16(c, at + 14, name) ? kStationOk : kNavServiceEntryOutside;
}

// Looks below node for a number and flag and returns its place in Nodes, or -1. The node itself is
// not compared, so the root can be passed without ever being the answer.
int32_t NavServiceTreeSearch(const NavPortRecord& port, int32_t node, uint16_t number, uint8_t flag) {
  // Depth first, children before siblings; iterative with a bounded stack
  // (the tree has at most kNavPortNodes nodes).
  int32_t stack[kNavPortNodes];
  int32_t depth = 0;
  if (node < 0 || node >= port.Used) return -1;
  stack[depth++] = port.Nodes[node].FirstChild;
  while (depth > 0) {
    const int32_t at = stack[--depth];
    if (at < 0 || at >= port.Used) continue;
    const NavServiceNode& n = port.Nodes[at];
    if (n.Number == number && n.Flag == flag) return at;
    if (depth + 2 > kNavPortNodes) return -1;
    // The sibling is pushed first so that the child is taken off first.
    stack[depth++] = n.NextSibling;
    stack[depth++] = n.FirstChild;
  }
  return -1;
}

// Adds a service with the parents it lacks. If 40 has parent 12, and 12 has parent 3, an empty
// tree gets node 1 for 40, node 2 for 12 and node 3 for 3, which is hung below root 0. A later 41
// with parent 12 finds node 2 and is hung there. Services carry flag 1 and parents flag 0.
int32_t NavServiceTreeInsert(const NavStationContext& c, NavPortRecord& port, uint16_t number) {
  if (port.Used == 0) {
    port.Nodes[0] = NavServiceNode{};
    port.Used = 1;
  }
  if (port.Used >= kNavPortNodes) return 0;
  const int32_t first = port.Used;
  int32_t last = port.Used++;
  port.Nodes[last] = NavServiceNode{number, 1, -1, -1};
  int32_t parentNode = 0;
  uint32_t parent = 0;
  uint32_t guard = 0;
  auto readParent = [&](uint32_t n) {
    uint32_t at = 0;
    // Reset first, so a number outside section 7 counts as having no parent and ends up below the
    // root.
    parent = 0;
    if (StationEntryAt(c, 7, n, 18, at)) NavStationU16(c, at + 16, parent);
  };
  readParent(number);
  while (parent != 0) {
    const int32_t found = NavServiceTreeSearch(port, 0, static_cast<uint16_t>(parent), 0);
    if (found >= 0) {
      parentNode = found;
      break;
    }
    // A parent chain that loops can add at most the store's size.
    if (port.Used >= kNavPortNodes || ++guard > kNavPortNodes) {
      // The new chain is not linked to the tree yet, so lowering Used is enough to drop it. A loop
      // among the parents is not seen by the search for that same reason, which is why the guard
      // is needed.
      port.Used = first;
      return 0;
    }
    const int32_t node = port.Used++;
    port.Nodes[node] = NavServiceNode{static_cast<uint16_t>(parent), 0, static_cast<int16_t>(last), -1};
    last = node;
    readParent(parent);
  }
  NavServiceNode& p = port.Nodes[parentNode];
  // The new child goes in front of its siblings, so services inserted later are listed first.
  port.Nodes[last].NextSibling = p.FirstChild;
  p.FirstChild = static_cast<int16_t>(last);
  return 1;
}

uint32_t NavCoreReadPortRecord(const NavStationContext& c, uint32_t n, NavPortRecord& port) {
  port = NavPortRecord{};
  if (const uint32_t r = NavCheckHandle(0, c.Slot); r != kStationOk) return r;
  if (!StationHas(c, 10) || !StationHas(c, 7) || !StationHas(c, 6)) return kNavSectionMissing;
  if (StationSection(c, 6).Count == 0 || StationSection(c, 7).Count == 0) return kNavNoServiceList;
  StationEntry e;
  if (!StationReadEntry(c, n, e)) return kNavSectionsShort;
  uint32_t services = 0;
  if (!NavStationU16(c, e.Body + 6, services)) return kNavServicesPastSection;
  if (services == 0) return kNavPortNoServices;
  // The body has the number of references at 6 and then 6 bytes for each, starting with the code.
  // The test covers them all, so the loop need not check its reads.
  if (uint64_t(e.Body) + 8 + uint64_t(services) * 6 > StationSection(c, 10).End)
    return kNavServicesPastSection;
  bool all = true;
  for (uint32_t i = 0; i < services; ++i) {
    uint32_t code = 0;
    NavStationU16(c, e.Body + 8 + 6 * i, code);
    // Codes with the top bit name a table of the port's values, not a service.
    if (code & 0x8000) continue;
    // A code that occurs twice is added once. On the first pass the tree is empty, the search
    // gives -1 and the insertion creates the root.
    if (NavServiceTreeSearch(port, 0, static_cast<uint16_t>(code), 1) >= 0) continue;
    if (NavServiceTreeInsert(c, port, static_cast<uint16_t>(code)) == 0) all = false;
  }
  const uint32_t r = StationClassCheck(c, e.Body);
  // A service that did not fit outranks the class result; the port still holds those that were
  // added.
  if (!all) return kNavServicesNotAdded;
  return r;
}

namespace {
uint32_t StationListChildren(const NavPortRecord& port, int32_t node, uint32_t& count, NavServicePair* pairs,
                             uint32_t capacity) {
  count = 0;
  int32_t guard = 0;
  // The guard ends the walk should the sibling links form a loop.
  for (int32_t at = port.Nodes[node].FirstChild; at >= 0 && at < port.Used && guard < kNavPortNodes;
       at = port.Nodes[at].NextSibling, ++guard) {
    if (count == capacity) return kNavServicesNotAdded;
    pairs[count++] = NavServicePair{port.Nodes[at].Number, port.Nodes[at].Flag};
  }
  return count == 0 ? kNavNoServiceList : kStationOk;
}
}  // namespace

uint32_t NavCoreListPortServices(const NavPortRecord& port, uint32_t& count, NavServicePair* pairs,
                                 uint32_t capacity) {
  count = 0;
  if (port.Used == 0) return kNavNoServiceList;
  return StationListChildren(port, 0, count, pairs, capacity);
}

uint32_t NavCoreListPortSubServices(const NavPortRecord& port, uint16_t code, uint16_t subCode,
                                    uint32_t& count, NavServicePair* pairs, uint32_t capacity) {
  count = 0;
  if (port.Used == 0) return kNavNoServiceList;
  // The pair is the one returned by a listing: subCode is its flag, which tells a parent from a
  // service of the same number.
  const int32_t node = NavServiceTreeSearch(port, 0, code, static_cast<uint8_t>(subCode));
  if (node < 0) return kNavNoServiceList;
  return StationListChildren(port, node, count, pairs, capacity);
}

uint32_t NavCoreGetServiceName(const NavStationContext& c, uint16_t code, uint16_t, char* buffer,
                               uint32_t length) {
  if (length > 0) buffer[0] = 0;
  if (const uint32_t r = NavCheckHandle(0, c.Slot); r != kStationOk) return r;
  if (!StationHas(c, 6) || !StationHas(c, 7) || c.Language.Start == 0) return kNavSectionMissing;
  uint32_t name = 0;
  // The code is an entry number in section 7. Its name index counts from 1 in the language block,
  // whose entries are 16-bit text offsets relative to the block's start.
  if (const uint32_t r = NavServiceEntryName(c, 2, code, name); r != kStationOk) return r;
  if (name == 0 || name > c.Language.Count) return kNavServiceEntryOutside;
  uint32_t offset = 0;
  if (!NavStationU16(c, c.Language.Start + 12 + (name - 1) * c.Language.Size, offset))
    return kNavSectionsShort;
  StationCopyText(c, c.Language.Start + offset, buffer, length);
  return kStationOk;
}

// The ids do not follow the order of the indices: index 2 gives 5 and index 4 gives 2, so an index
// cannot be passed where an id is wanted.
int32_t NavCoreLanguageId(int32_t languageIndex) {
  switch (languageIndex) {
    case 1: return 3;
    case 2: return 5;
    case 3: return 4;
    case 4: return 2;
    default: return 1;
  }
}

bool NavCoreIsShownServiceName(uint32_t kind, const char* name, int32_t languageIndex) {
  // Kinds above 1 are hidden whatever their title.
  if (kind > 1) return false;
  return !NavIsSkippedSection(name, languageIndex);
}

std::string_view NavCoreCategoryName(int32_t key, int32_t languageIndex) {
  return NavCategoryName(key, languageIndex);
}

float NavCoreOffsetDirection(const NavStationContext& c, float direction) {
  // A direction of 0 or below is returned unturned, as is any direction when there is no offset.
  if (direction <= 0 || c.DirectionOffset == 0) return direction;
  float r = direction + c.DirectionOffset;
  // Brings the sum into 0 to below 360: 350 + 20 becomes 10, and 10 - 30 becomes 340. The two
  // tests after it catch rounding, since a tiny negative sum plus 360 can come out as exactly 360.
  r = r - std::floor(r / 360.0f) * 360.0f;
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

}  // namespace Orvane
