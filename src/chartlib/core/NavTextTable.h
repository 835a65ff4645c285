#pragma once
// A component's text table: the text-block table (up to 10 blocks), and for
// the selected block the index of its text ranges, so that a text is found
// by one binary search and a short scan. Texts come from code-48 records
// {u16 first id, u16 last id, then {u16 id, u16 length, bytes} in ascending
// id order}; a block's records end at a link record.
//
// A text-block table of more than 10 entries keeps its first 10. A failed
// load keeps the new key, so a retry needs NavCoreInitCell first.
//
// Thread ownership: a text table belongs to one chart data set and its one
// drawing or querying thread; no lock.

#include <array>
#include <cstdint>

namespace Orvane {

inline constexpr int32_t kNavTextBlockTableCode = 5;
inline constexpr int32_t kNavTextRangeCode = 48;
inline constexpr int32_t kNavTextBlocks = 10;
inline constexpr int32_t kNavTextRanges = 4500;
inline constexpr uint32_t kNavTextBlockEntryBytes = 7;
inline constexpr uint8_t kNavWideTextEncoding = 1;  // texts in 16-bit units
inline constexpr uint32_t kNavBuiltInTexts = 9;     // ids 0..8

struct NavTextBlock {
  uint8_t First = 0;
  uint8_t Second = 0;
  uint8_t Encoding = 0;
  uint32_t Position = 0;
};

struct NavTextTable {
  int32_t Key = -1;  // the file slot whose texts are held
  uint16_t SelectedBlock = 0;
  int32_t BlockCount = 0;
  std::array<NavTextBlock, kNavTextBlocks> Blocks = {};
  int32_t RangeCount = 0;
  uint32_t IndexedEnd = 0;  // just after the selected block's last record
  std::array<uint32_t, kNavTextRanges> RangePositions = {};
  std::array<uint16_t, kNavTextRanges> RangeFirst = {};
  std::array<uint16_t, kNavTextRanges> RangeLast = {};
};

uint32_t NavCoreInitCell(NavTextTable& table);
uint32_t NavCoreLoadCell(NavTextTable& table, int32_t slot, int32_t& count);
uint32_t NavCoreReadCellTable(int32_t slot, NavTextTable& table, int32_t& count);
uint32_t NavCoreReadCellRecord(NavTextTable& table);

// The text of an id as 8-bit characters into buffer (length bytes at most;
// length becomes the count copied, and a terminator follows when there is
// room).
uint32_t NavCoreGetText(uint32_t id, const NavTextTable& table, char* buffer, int32_t& length);
// The built-in English text of ids 0 to 8 (null-terminated), else null.
const char* NavCoreBuiltInText(uint32_t id);

}  // namespace Orvane
