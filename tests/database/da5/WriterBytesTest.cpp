// The writer against bytes written by hand from the format's tables, so that
// the writer and the readers cannot share a misreading.

#include <gtest/gtest.h>

#include <vector>

#include "da5/DA5AttributeWriter.h"
#include "da5/DA5Bytes.h"
#include "da5/DA5Writer.h"
#include "kernel/Checksum.h"

namespace {

std::vector<uint8_t> V(std::initializer_list<int> bytes) {
  std::vector<uint8_t> out;
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
  return out;
}

TEST(DA5Writer, Encodings) {
  struct tCase {
    const char* What;
    tDA5Bytes Bytes;
    std::vector<uint8_t> Expected;
  } cases[] = {
      {"compact 1 byte", tDA5Bytes().Compact(5), V({0x0B})},
      {"compact 2 bytes", tDA5Bytes().Compact(300), V({0xB2, 0x04})},
      {"compact 3 bytes", tDA5Bytes().Compact(20000), V({0x04, 0x71, 0x02})},
      {"compact 4 bytes", tDA5Bytes().Compact(3000000), V({0x00, 0x36, 0x6E, 0x01})},
      {"compact -1", tDA5Bytes().Compact(-1), V({0xF8, 0xFF, 0xFF, 0xFF})},
      {"signed compact -2", tDA5Bytes().CompactSigned(-2), V({0xFD})},
      {"signed compact -300", tDA5Bytes().CompactSigned(-300), V({0x52, 0xFB})},
      {"compact int16 -128", tDA5Bytes().CompactInt16(-128), V({0x80, 0x80, 0xFF})},
      {"compact uint16 300", tDA5Bytes().CompactUInt16(300), V({0xFF, 0x2C, 0x01})},
      {"chart string", tDA5Bytes().ChartString("Ab"), V({0x02, 'A', 'b'})},
      {"8.8 fixed -1.75", tDA5Bytes().Fixed88(-1.75), V({0x40, 0xFE, 0xFF})},
      {"24.8 -1", tDA5Bytes().F248(-1), V({0x00, 0xFF, 0xFF, 0xFF})},
      {"40-bit", tDA5Bytes().Bit40(0x1FFFFFFFFull), V({0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
      {"shape record run 20",
       [] {
         tDA5Bytes b;
         WriteShapeRecord(b, {4, 20, {1, -1}});
         return b;
       }(),
       V({0x4F, 20, 0x03, 0xFF})},
  };
  for (const tCase& c : cases) EXPECT_EQ(c.Bytes.Data, c.Expected) << c.What;
}

TEST(DA5Writer, Version6PreambleAndHeaderChecks) {
  tDA5FileSpec spec;
  spec.Version = 6;
  spec.Name = "N";
  spec.CheckedWord = 5;
  spec.Kept[0] = 0x01020304;
  for (tDA5Bytes& section : spec.Sections) section.U8(0xAB);
  tDA5Layout layout;
  const std::vector<uint8_t> file = WriteDA5File(spec, &layout);
  ASSERT_EQ(layout.PreambleLength, 44);
  // Three names (2 + 1 + 1 bytes) and the 132-byte fixed part of version 6.
  ASSERT_EQ(layout.HeaderLength, 4 + 132);
  const std::vector<uint8_t> preamble(file.begin(), file.begin() + 24);
  const int headerLength = 136;
  const int sizeA = headerLength + kSectionCount;  // one byte a section
  EXPECT_EQ(preamble,
            V({0x55, 0xAA, 5, 0, 6, 0, 0, 0, sizeA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, headerLength, 0, 0, 0}));
  const uint16_t crc = Crc16(file.data() + 44, headerLength);
  EXPECT_EQ(file[26] | file[27] << 8, crc);
  EXPECT_EQ(file[28], 0x04);
  // The check word: one's complement of the sum of bytes 0..23 and 26..43.
  uint32_t sum = 0;
  for (int i = 0; i < 24; ++i) sum += file[i];
  for (int i = 26; i < 44; ++i) sum += file[i];
  EXPECT_EQ(file[24] | file[25] << 8, ~sum & 0xFFFF);
  // Names "N", "", "", then the fixed part: block offset (word 40) one past
  // the block section (the fourth, at 3) while the CRC is tested.
  EXPECT_EQ(file[44], 1);
  EXPECT_EQ(file[45], 'N');
  const size_t fixed = 44 + 4;
  EXPECT_EQ(file[46], 0);
  EXPECT_EQ(file[fixed + 40], 3 + 1);
  EXPECT_EQ(file[fixed + 128], 5) << "CheckedWord";
  EXPECT_EQ(layout.SectionStart[3], layout.DataBase + 3);
}

TEST(DA5Writer, Tables) {
  // Symbol sets: count, then width, height, kind, class.
  EXPECT_EQ(WriteSymbolSetTable({{800, 480, 1, 64}}).Data, V({0x03, 0x20, 0x03, 0xE0, 0x01, 1, 64, 0}));
  // Version 12: a word, the byte, the count, "I" with one pair {0, 2}, the record.
  tDA5Bytes record = tDA5Bytes().U8(7).U8(8);
  EXPECT_EQ(WriteIndexedTable(12, 9, {{"I", {record}}}).Data,
            V({0, 0, 0, 0, 9, 1, 0, 0, 0, 0x01, 'I', 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 7, 8}));
  // Texts: count, offsets from the first text, texts.
  EXPECT_EQ(WriteTextTable({"a", "bc"}).Data, V({0x05, 0, 0, 0, 0, 2, 0, 0, 0, 1, 'a', 2, 'b', 'c'}));
  // Search tables: the item-list offset in the four-byte compact form.
  tDA5SearchTable table;
  table.Category = "C";
  table.FeatureNumbers = {3};
  table.ItemCount = 1;
  table.Items.U8(0xEE);
  EXPECT_EQ(WriteSearchTables({table}).Data,
            V({0x03, 0x01, 'C', 0x00, 0x03, 3, 0, 0, 0, 0, 0, 0x01, 0x03, 0xEE}));
  // A point list with multiplier 10: point 0 stored, then offsets.
  tDA5Bytes list;
  WritePointList(list, 0x1, {{100, 200}, {1, -2}}, true);
  EXPECT_EQ(list.Data, V({0x05, 100, 0, 0, 0, 200, 0, 0, 0, 1, 0xFE}));
}

}  // namespace
