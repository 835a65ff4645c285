// The block table: records, the chosen symbol set's part, and the damage
// that drops every block.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "da5/DA5Writer.h"
#include "database/da5/DA5Library.h"
#include "database/da5/DA5TestSupport.h"

namespace {

tDA5BlockSpec Block(uint8_t flags, const std::vector<std::vector<std::pair<uint16_t, uint8_t>>>& parts) {
  tDA5BlockSpec block;
  block.Flags = flags;
  block.Kind = 2;
  block.West = 10, block.South = 20, block.East = 30, block.North = 40;
  block.Name = std::string(1, 'B');  // not from a literal: GCC 12 sees a false overlap at -O3
  block.Points = {{10, 20}, {30, 40}};
  for (size_t i = 0; i < parts.size(); ++i) {
    tDA5BlockSpec::tPart part;
    part.Values[0] = 100.0 * double(i + 1);
    part.LayerKinds = parts[i];
    block.Parts.push_back(part);
  }
  block.Data.U32(0xDA7A);
  return block;
}

class BlockTableTest : public tChartFilesTest {
protected:
  // Every file is written before the first load starts the devices.
  void WriteBlocks(const std::string& name, const tDA5Bytes& table) {
    tDA5FileSpec spec = MakeSmallLibrary(12);
    spec.Sections[kBlocks] = table;
    Write(name, WriteDA5File(spec));
  }
  tDA5Library& LoadBlocks(const std::string& name) {
    Load(library_, name);
    EXPECT_TRUE(library_.IsUsable()) << "block damage never fails the load";
    return library_;
  }
  tDA5Library library_;
};

TEST_F(BlockTableTest, BlocksKeepTheChosenSetsScalesAndLayerKinds) {
  tDA5BlockSpec outline = Block(1, {{{400, 1}}});
  outline.Data = {};
  WriteBlocks("blocks.da5", WriteBlockTable(12, {Block(1, {{{400, 1}}, {{401, 3}, {402, 2}}}),
                                                 Block(0x08 | 16, {{{5, 1}}}), outline}));
  const tDA5Library& library = LoadBlocks("blocks.da5");
  ASSERT_EQ(library.Blocks.Count, 3);
  const tDA5Block& first = library.Blocks.Elements[0];
  EXPECT_EQ(first.Kind, 2);
  EXPECT_EQ(first.Bounds, (tMercatorRect{20, 10, 40, 30}));
  ASSERT_EQ(first.Points.Count, 2);
  EXPECT_EQ(first.Scales[0], 200.0f) << "set 1 is chosen";
  ASSERT_EQ(first.LayerKinds.Count, 2);
  EXPECT_EQ(first.LayerKinds.Elements[1].LayerKind, 402);
  EXPECT_EQ(first.LayerKinds.Elements[1].MaximumPass, 2);
  // The data offset is made absolute: the block's data starts there.
  tFileRead stream;
  ASSERT_TRUE(stream.Open(library.FileIndex, false));
  stream.Seek(first.DataOffset);
  uint32_t data = 0;
  stream.ReadUInt32(data);
  EXPECT_EQ(data, 0xDA7Au);
  // A block with one part only reads that part for the chosen set.
  const tDA5Block& second = library.Blocks.Elements[1];
  EXPECT_EQ(second.Scales[0], 100.0f);
  EXPECT_EQ(second.LayerKinds.Elements[0].LayerKind, 5);
  EXPECT_EQ(library.EditionDated, 1) << "flags bit 3";
  // An outline block has no data after its parts: no tile grid to read
  // (its parts would be read as one).
  EXPECT_EQ(library.Blocks.Elements[2].DataOffset, 0);
}

TEST_F(BlockTableTest, ADamagedBlockDropsEveryBlock) {
  // A block without any set part.
  tDA5Bytes noSets = WriteBlockTable(12, {Block(1, {{{400, 1}}}), Block(1, {})});
  // A chosen-set offset above 0x20000000: patch the second pair's offset.
  tDA5Bytes farSet = WriteBlockTable(12, {Block(1, {{{400, 1}}, {{401, 1}}})});
  // table: count (1 byte), offset (4), value (1); record: flags, v12 byte,
  // kind, byte, 16 bounds, word, name (2), set count (1), first pair (8)
  const size_t secondPair = 1 + 4 + 1 + 4 + 16 + 2 + 2 + 1 + 8;
  farSet.PatchU32(secondPair, 0x20000001);
  // A record offset past the end of the file.
  tDA5Bytes outside = WriteBlockTable(12, {Block(1, {{{400, 1}}})});
  outside.PatchU32(1, 0x7FFFFF8);
  const std::pair<const char*, tDA5Bytes> cases[] = {
      {"nosets.da5", noSets}, {"farset.da5", farSet}, {"outside.da5", outside}};
  for (const auto& [name, table] : cases) WriteBlocks(name, table);
  for (const auto& [name, table] : cases) {
    SCOPED_TRACE(name);
    const tDA5Library& library = LoadBlocks(name);
    EXPECT_EQ(library.Blocks.Count, 0);
  }
}

}  // namespace
