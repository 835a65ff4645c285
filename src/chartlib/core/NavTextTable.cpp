/*
 * Finds a chart component's texts by id and copies them out as 8-bit characters, with ids 0 to 8
 * answered from constants. Loading a slot reads its block table and then the selected block's
 * ranges into the parallel Range arrays. A lookup picks a range by binary search and walks its
 * entries; ids the index does not reach, and a second try in block 0, go through the records one
 * by one. Stored texts can be found only after a load, and length is the capacity on the way in
 * and the count on the way out.
 */
#include "chartlib/core/NavTextTable.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavStream.h"

namespace Orvane {

namespace {

// Indexed by id. The views cover string literals, so data() is null-terminated and
// NavCoreBuiltInText can return it as a C string.
constexpr std::array<std::string_view, kNavBuiltInTexts> kBuiltInTexts = {
    "ERROR TEXT (ENGLISH)",
    "Data not available",
    "Unknown",
    "Stake, pole, perch, post",
    "Withy",
    "Beacon tower",
    "Lattice beacon",
    "Pile beacon",
    "Cairn",
};

// Copies n bytes at most, terminating when there is room.
void CopyBuiltInText(std::string_view text, char* buffer, int32_t& length) {
  const int32_t n = length < 0 ? 0 : std::min(length, static_cast<int32_t>(text.size()));
  if (n > 0) std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  // length still holds the capacity here. "Withy" into 6 bytes gets its terminator at index 5;
  // into 5 bytes it fills the buffer and has none.
  if (n < length) buffer[n] = '\0';
  length = n;
}

// Reads the text whose {u16 length} is at the stream's position.
uint32_t ReadStoredText(NavRecordStream& s, uint8_t encoding, char* buffer, int32_t& length) {
  const uint32_t stored = NavStreamGetU16(s);
  if (encoding == kNavWideTextEncoding) return kNavTextNotFound;  // 16-bit units for an 8-bit caller
  // A text longer than the buffer is cut without an error.
  const int32_t n = std::min(length, static_cast<int32_t>(stored));
  for (int32_t i = 0; i < n; ++i) buffer[i] = static_cast<char>(NavStreamGetByte(s));
  if (n >= 0 && n < length) buffer[n] = '\0';
  length = n < 0 ? 0 : n;
  return kNavOk;
}

uint32_t IndexedLookup(uint32_t id, const NavTextTable& table, char* buffer, int32_t& length) {
  int32_t low = 0;
  int32_t high = table.RangeCount - 1;
  while (low < high) {
    // Rounded up so that low = probe makes progress: for 3 and 4 the probe is 4, where rounding
    // down would give 3 again and never end.
    const int32_t probe = (low + high + 1) / 2;
    if (id < table.RangeFirst[static_cast<size_t>(probe)])
      high = probe - 1;
    else
      low = probe;
  }
  const auto at = static_cast<size_t>(low);
  // The search yields the last range starting at or below id, or else range 0, so id may still lie
  // before it or in the gap after it.
  if (id < table.RangeFirst[at] || id > table.RangeLast[at]) return kNavTextNotFound;
  NavRecordStream s;
  NavStreamInit(s, table.Key, table.RangePositions[at]);
  // Each pair moves on by 4 bytes at least, so the scan ends at the file's
  // end at the latest (the chart cache refuses a byte past it).
  for (;;) {
    const uint32_t stored = NavStreamGetU16(s);
    // Ids ascend, so a greater one means that the wanted one is absent.
    if (stored > id) return kNavTextNotFound;
    if (stored == id) return ReadStoredText(s, table.Blocks[table.SelectedBlock].Encoding, buffer, length);
    NavStreamSkipCounted(s);
  }
}

uint32_t SequentialScan(uint32_t id, const NavTextTable& table, uint32_t start, uint8_t encoding,
                        char* buffer, int32_t& length) {
  NavRecordStream s;
  NavStreamInit(s, table.Key, start);
  const uint32_t bytes = NavStreamComponentBytes(table.Key);
  // The component's size limits the number of steps, so the walk ends even if no link record is
  // met.
  for (uint32_t step = 0; step <= bytes / 3; ++step) {
    const int32_t code = step == 0 ? NavStreamReadTag(s) : NavStreamNextTag(s);
    if (code == kNavLinkCode || NavStreamRecordOutside(s, bytes)) return kNavTextNotFound;
    if (code != kNavTextRangeCode) continue;
    const uint32_t first = NavStreamGetU16(s);
    const uint32_t last = NavStreamGetU16(s);
    if (id < first || id > last) continue;
    while (NavStreamInRecord(s)) {
      if (NavStreamGetU16(s) == id) return ReadStoredText(s, encoding, buffer, length);
      NavStreamSkipCounted(s);
    }
    // The first range that covers id decides; later ones are not tried.
    return kNavTextNotFound;
  }
  return kNavTextNotFound;
}

}  // namespace

const char* NavCoreBuiltInText(uint32_t id) {
  return id < kNavBuiltInTexts ? kBuiltInTexts[id].data() : nullptr;
}

uint32_t NavCoreInitCell(NavTextTable& table) {
  table.Key = -1;
  table.SelectedBlock = 0;
  table.Blocks = {};
  table.BlockCount = 0;
  table.RangeCount = 0;
  table.IndexedEnd = 0;
  return kNavOk;
}

uint32_t NavCoreReadCellTable(int32_t slot, NavTextTable& table, int32_t& count) {
  NavRecordStream s;
  NavStreamInit(s, slot, 0);
  if (NavStreamSeekRecord(s, kNavTextBlockTableCode) != kNavTextBlockTableCode) return kNavNoTextTable;
  // An entry is three single bytes and a u32, 7 in all: a record of 75 bytes gives 10 entries and
  // its last 5 bytes are ignored.
  const uint32_t entries = s.Length / kNavTextBlockEntryBytes;
  table.BlockCount = static_cast<int32_t>(std::min<uint32_t>(entries, kNavTextBlocks));
  for (int32_t i = 0; i < table.BlockCount; ++i) {
    NavTextBlock& block = table.Blocks[static_cast<size_t>(i)];
    block.First = static_cast<uint8_t>(NavStreamGetByte(s));
    block.Second = static_cast<uint8_t>(NavStreamGetByte(s));
    block.Encoding = static_cast<uint8_t>(NavStreamGetByte(s));
    block.Position = NavStreamGetU32(s);
  }
  count = table.BlockCount;
  return kNavOk;
}

uint32_t NavCoreReadCellRecord(NavTextTable& table) {
  if (table.SelectedBlock >= table.BlockCount) return kNavTextBlockBeyond;
  NavRecordStream s;
  NavStreamInit(s, table.Key, table.Blocks[table.SelectedBlock].Position);
  table.RangeCount = 0;
  const uint32_t bytes = NavStreamComponentBytes(table.Key);
  for (uint32_t step = 0; step <= bytes / 3; ++step) {
    const int32_t code = step == 0 ? NavStreamReadTag(s) : NavStreamNextTag(s);
    if (NavStreamRecordOutside(s, bytes)) break;
    table.IndexedEnd = s.DataEnd;
    if (code == kNavLinkCode) return kNavOk;
    if (code != kNavTextRangeCode) continue;
    if (table.RangeCount == kNavTextRanges) return kNavTooManyTextRanges;
    const auto at = static_cast<size_t>(table.RangeCount++);
    table.RangeFirst[at] = static_cast<uint16_t>(NavStreamGetU16(s));
    table.RangeLast[at] = static_cast<uint16_t>(NavStreamGetU16(s));
    // Just after the two limits, where the first id and length pair starts and IndexedLookup
    // begins reading.
    table.RangePositions[at] = s.Position;
  }
  // The block never reached its end record: it is not a block at all.
  table.RangeCount = 0;
  return kNavNoTextTable;
}

uint32_t NavCoreLoadCell(NavTextTable& table, int32_t slot, int32_t& count) {
  // A slot already held is not read again; -1 stands for no slot and never counts as held.
  if (table.Key != -1 && table.Key == slot) {
    count = table.BlockCount;
    return kNavOk;
  }
  table.Key = slot;
  table.BlockCount = 0;
  table.RangeCount = 0;
  const uint32_t result = NavCoreReadCellTable(slot, table, count);
  if (result != kNavOk) return result;
  return NavCoreReadCellRecord(table);
}

uint32_t NavCoreGetText(uint32_t id, const NavTextTable& table, char* buffer, int32_t& length) {
  if (id < kNavBuiltInTexts) {
    CopyBuiltInText(kBuiltInTexts[id], buffer, length);
    return kNavBuiltInText;
  }
  uint32_t result = kNavTextNotFound;
  const int32_t capacity = length;
  if (table.Key != -1 && table.SelectedBlock < table.BlockCount) {
    const NavTextBlock& block = table.Blocks[table.SelectedBlock];
    if (table.RangeCount > 0 && id <= table.RangeLast[static_cast<size_t>(table.RangeCount - 1)])
      result = IndexedLookup(id, table, buffer, length);
    else
      result = SequentialScan(id, table, table.RangeCount > 0 ? table.IndexedEnd : block.Position,
                              block.Encoding, buffer, length);
    // Block 0 is the fallback for a text that the selected block lacks or holds in 16-bit units.
    if (result != kNavOk && table.SelectedBlock != 0) {
      length = capacity;
      result = SequentialScan(id, table, table.Blocks[0].Position, table.Blocks[0].Encoding, buffer, length);
    }
  }
  // A failed lookup has not written to buffer, not even a terminator, so callers must go by the
  // result or the count.
  if (result != kNavOk) length = 0;
  return result;
}

}  // namespace Orvane
