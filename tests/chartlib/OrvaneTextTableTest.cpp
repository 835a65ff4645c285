/*
 * Checks how a table of numbered texts is filled from a written component and how a text is
 * fetched by its id. Load writes blocks of id ranges, opens them and runs NavCoreInitCell and
 * NavCoreLoadCell on table_; Text then asks NavCoreGetText and turns either outcome into a string
 * to compare. The table's Key ties the calls together: it holds the slot last tried, and that slot
 * is not read again until the table is initialised or Key is set to -1. SelectedBlock has to be
 * set before the load that should use it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OrvaneFixture.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavTextTable.h"

namespace {

using namespace Orvane;

// Ranges of four ids from first on, each holding the texts of its first
// and third id ("T<id>").
orvane::tTextBlock Block(uint16_t first, int ranges, uint8_t encoding = 0) {
  // Block(9, 2) covers 9 to 12 with T9 and T11, then 13 to 16 with T13 and T15; 10 and 12 lie in a
  // range but have no text.
  orvane::tTextBlock block;
  block.Encoding = encoding;
  for (int r = 0; r < ranges; ++r) {
    const auto id = static_cast<uint16_t>(first + r * 4);
    block.Ranges.push_back(
        {id,
         static_cast<uint16_t>(id + 3),
         {{id, "T" + std::to_string(id)}, {static_cast<uint16_t>(id + 2), "T" + std::to_string(id + 2)}}});
  }
  return block;
}

class OrvaneTextTableTest : public tOrvaneComponentTest {
protected:
  // The table is large: one per test, on the heap.
  std::unique_ptr<NavTextTable> table_ = std::make_unique<NavTextTable>();

  uint32_t Load(const std::vector<orvane::tTextBlock>& blocks, int32_t& count) {
    orvane::tComponent c;
    c.TextBlocks = blocks;
    NavCoreInitCell(*table_);
    return NavCoreLoadCell(*table_, Open(c), count);
  }
  // The text of id, or the result code when there is none.
  std::string Text(uint32_t id, int32_t capacity = 64) {
    // length goes in as the room in the buffer and comes back as the text's length, so the string
    // is built from it and needs no closing zero.
    std::vector<char> buffer(static_cast<size_t>(capacity) + 1, '#');
    int32_t length = capacity;
    const uint32_t result = NavCoreGetText(id, *table_, buffer.data(), length);
    if (result != kNavOk && result != kNavBuiltInText)
      return "result " + std::to_string(result) + " length " + std::to_string(length);
    return std::string(buffer.data(), static_cast<size_t>(length));
  }
};

TEST_F(OrvaneTextTableTest, TextsAreFoundByRangeAndByScan) {
  int32_t count = 0;
  ASSERT_EQ(Load({Block(9, 5)}, count), kNavOk);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(table_->RangeCount, 5);
  const std::string missing = "result " + std::to_string(kNavTextNotFound) + " length 0";
  const std::pair<uint32_t, std::string> cases[] = {
      {9, "T9"},         {11, "T11"}, {25, "T25"}, {27, "T27"}, {13, "T13"},  // first, third, last range
      {10, missing},                                                          // inside a range, not stored
      {28, missing},                                                          // the last range's last id
      {29, missing},  // beyond the last range: scanned
      {100000, missing},
  };
  for (const auto& [id, text] : cases) EXPECT_EQ(Text(id), text) << id;
  EXPECT_EQ(Text(25, 1), "T");
}

TEST_F(OrvaneTextTableTest, BuiltInTextsNeedNoFile) {
  EXPECT_EQ(table_->Key, -1);
  std::vector<char> buffer(32, '#');
  int32_t length = 32;
  EXPECT_EQ(NavCoreGetText(8, *table_, buffer.data(), length), kNavBuiltInText);
  // Built without a length over a buffer of '#', so it also shows that a zero follows the text.
  EXPECT_EQ(std::string(buffer.data()), "Cairn");
  EXPECT_EQ(length, 5);
  length = 4;
  EXPECT_EQ(NavCoreGetText(0, *table_, buffer.data(), length), kNavBuiltInText);
  EXPECT_EQ(std::string(buffer.data(), 4), "ERRO");
  length = 32;
  EXPECT_EQ(NavCoreGetText(9, *table_, buffer.data(), length), kNavTextNotFound) << "id 9 needs the file";
}

TEST_F(OrvaneTextTableTest, RangeAndBlockLimits) {
  int32_t count = 0;
  ASSERT_EQ(Load({Block(9, kNavTextRanges)}, count), kNavOk);
  EXPECT_EQ(table_->RangeCount, kNavTextRanges);
  EXPECT_EQ(Text(9 + 4 * (kNavTextRanges - 1) + 2), "T" + std::to_string(9 + 4 * (kNavTextRanges - 1) + 2));

  EXPECT_EQ(Load({Block(9, kNavTextRanges + 1)}, count), kNavTooManyTextRanges);
  EXPECT_EQ(table_->RangeCount, kNavTextRanges);

  // More blocks than the table holds: the first ten are kept.
  std::vector<orvane::tTextBlock> blocks;
  for (int b = 0; b < 12; ++b) blocks.push_back(Block(static_cast<uint16_t>(100 * (b + 1)), 1));
  ASSERT_EQ(Load(blocks, count), kNavOk);
  EXPECT_EQ(count, kNavTextBlocks);
  EXPECT_EQ(table_->BlockCount, kNavTextBlocks);
  EXPECT_EQ(Text(100), "T100");
}

TEST_F(OrvaneTextTableTest, ASelectedBlockFallsBackToBlockZero) {
  int32_t count = 0;
  orvane::tComponent c;
  c.TextBlocks = {Block(9, 2), Block(40, 2, kNavWideTextEncoding), Block(60, 1)};
  const int32_t slot = Open(c);
  NavCoreInitCell(*table_);
  table_->SelectedBlock = 2;
  ASSERT_EQ(NavCoreLoadCell(*table_, slot, count), kNavOk);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Text(60), "T60");
  EXPECT_EQ(Text(11), "T11") << "not in block 2: block 0 is scanned";
  // Texts of 16-bit units are not handed to an 8-bit caller.
  table_->SelectedBlock = 1;
  // Makes the next load read the same slot again, while SelectedBlock keeps its new value.
  table_->Key = -1;
  ASSERT_EQ(NavCoreLoadCell(*table_, slot, count), kNavOk);
  // T40 is stored in block 1, but in the wide encoding, and block 0 holds only ids from 9 to 16.
  EXPECT_EQ(Text(40), "result " + std::to_string(kNavTextNotFound) + " length 0");
  EXPECT_EQ(Text(9), "T9");

  table_->SelectedBlock = 3;
  table_->Key = -1;
  EXPECT_EQ(NavCoreLoadCell(*table_, slot, count), kNavTextBlockBeyond);
}

TEST_F(OrvaneTextTableTest, AFailedLoadKeepsItsKeyUntilInitialised) {
  orvane::tComponent none;
  none.WithTextTable = false;
  const int32_t slot = Open(none);
  int32_t count = 0;
  EXPECT_EQ(NavCoreLoadCell(*table_, slot, count), kNavNoTextTable);
  EXPECT_EQ(table_->Key, slot);
  // kNavOk here means only that this slot was tried before; no table was loaded.
  EXPECT_EQ(NavCoreLoadCell(*table_, slot, count), kNavOk) << "the same file is not read again";
  NavCoreInitCell(*table_);
  EXPECT_EQ(NavCoreLoadCell(*table_, slot, count), kNavNoTextTable);

  // A block whose walk meets a record wrapping past 4 GiB is no block.
  orvane::tBytes b;
  // The last four bytes are the offset of the block: 3 bytes of record head and 7 of body put the
  // range record at 10.
  orvane::WriteRecord(b, kNavTextBlockTableCode, {0, 0, 0, 10, 0, 0, 0});
  orvane::WriteRecord(b, kNavTextRangeCode, {9, 0, 9, 0}, {.Head = false});
  // The body would start at 23, and 23 + 0xFFFFFFF0 wraps to 7 in 32 bits, which would send the
  // walk backwards.
  b.Raw({0xB0, 0x00, 0xF0, 0xFF, 0xFF, 0xFF});  // code 48, four-byte length
  NavCoreInitCell(*table_);
  EXPECT_EQ(NavCoreLoadCell(*table_, Open(b.Data), count), kNavNoTextTable);
}

}  // namespace
