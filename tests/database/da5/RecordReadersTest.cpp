/*
 * Checks the readers that turn record bytes into numbers, strings, arrays and whole records. Each
 * test writes bytes by hand or with the tDA5Bytes writers, wraps them in a tRecordStream together
 * with a format version, and runs one reader on it. Besides the values, many checks look at the
 * bytes left over, since a reader that takes too few or too many would shift everything read after
 * it.
 */
#include <gtest/gtest.h>

#include <string>

#include "da5/DA5Bytes.h"
#include "database/da5/CountedArrays.h"
#include "database/da5/DA5TestSupport.h"
#include "database/da5/NumberReaders.h"
#include "database/da5/RecordReaders.h"
#include "database/da5/StationRecords.h"

namespace {

tDA5Bytes Hex(std::initializer_list<int> bytes) {
  tDA5Bytes out;
  for (int b : bytes) out.U8(static_cast<uint32_t>(b));
  return out;
}

TEST(RecordReaders, NumberEncodings) {
  int32_t bits24 = 0;
  // Numbers are stored low byte first, so 01 02 03 reads as 0x030201.
  tRecordStream s24(Hex({0x01, 0x02, 0x03}), 12);
  Read24Bit(s24.Stream(), bits24);
  EXPECT_EQ(bits24, 3 * 65536 + 2 * 256 + 1);
  double bits40 = 0;
  // The value is 2^33 - 1, more than 32 bits can hold, while a double still holds it exactly.
  tRecordStream s40(Hex({0xFF, 0xFF, 0xFF, 0xFF, 0x01}), 12);
  Read40Bit(s40.Stream(), bits40);
  EXPECT_DOUBLE_EQ(bits40, 8589934591.0);
  double fixed1616 = 0;
  tRecordStream s1616(Hex({0x00, 0x80, 0x01, 0x00}), 12);
  Read1616(s1616.Stream(), fixed1616);
  EXPECT_DOUBLE_EQ(fixed1616, 1.5);
  float short88 = 0;
  tRecordStream s88(Hex({0x80, 0x01}), 12);
  Read88Short(s88.Stream(), short88);
  EXPECT_FLOAT_EQ(short88, 1.5f);
  float f248 = 0;
  // The four bytes form the signed number -256, and dividing by 256 gives -1.
  tRecordStream s248(Hex({0x00, 0xFF, 0xFF, 0xFF}), 12);
  Read248(s248.Stream(), f248);
  EXPECT_FLOAT_EQ(f248, -1.0f);
  // 8.8 fixed: the fraction byte first, then the integer.
  t88Fixed fixed;
  // The fraction is added upwards even to a negative integer: 0x40 is 64 / 256 = 0.25, and -2 +
  // 0.25 = -1.75.
  tRecordStream sFixed(Hex({0x40, 0xFE, 0xFF}), 12);
  Read88Fixed(sFixed.Stream(), fixed);
  EXPECT_EQ(fixed.Integer, -2);
  EXPECT_DOUBLE_EQ(fixed.AsDouble(), -1.75);
  tMercatorPoint point;
  tRecordStream sPoint(Hex({0x01, 0, 0, 0, 0x02, 0, 0, 0}), 12);
  ReadInt64Pair(sPoint.Stream(), point);
  EXPECT_EQ(point, (tMercatorPoint{2, 1})) << "easting first in the file";
}

TEST(RecordReaders, ChartStrings) {
  struct tCase {
    const char* What;
    tDA5Bytes Bytes;
    std::string Text;
    int32_t Left;
  };
  // Holds 30 letters despite its name; the 31st byte is the 0xC1 added below, which reads as 0x41,
  // 'A', once its top bit is cleared.
  std::string thirtyOne(30, 'a');
  tDA5Bytes high = Hex({31});
  high.Raw(thirtyOne).U8(0xC1);
  // A first byte of 0xFF announces a 16-bit length, here 0x4E20. The string is refused after the
  // length is read, so the three letters stay in the stream.
  tDA5Bytes longer = Hex({0xFF, 0x20, 0x4E});  // 20000
  longer.Raw("abc");
  tCase cases[] = {
      {"empty", Hex({0x00, 'x'}), "", 1},
      {"20000", longer, "", 3},
      {"31 bytes, top bit of the last cleared", high, thirtyOne + "A", 0},
      {"UTF-8", Hex({0x03, 'N', 0xC3, 0xB8}).U8(0), "N\xC3\xB8", 1},
      {"longer than the stream", Hex({0x09, 'a', 'b'}), "", 2},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Starting from "old" shows that the reader replaces the text even when it refuses the string.
    tString text("old");
    tRecordStream stream(c.Bytes, 12);
    ReadChartString(stream.Stream(), text);
    EXPECT_STREQ(text.ToUtf8().Get(), c.Text.c_str());
    EXPECT_EQ(stream.Left(), c.Left);
  }
}

TEST(RecordReaders, CountedArraysTakeOnlyCountsThatFit) {
  tCountedArray<tUInt32Pair> table;
  for (int count : {0, 40000}) {
    tRecordStream stream(tDA5Bytes().Compact(count).U32(1).U32(2), 12);
    ReadSymbolSetPairTable(stream.Stream(), table);
    EXPECT_EQ(table.Count, 0) << count;
  }
  tRecordStream good(tDA5Bytes().Compact(1).U32(1).U32(2), 12);
  ReadSymbolSetPairTable(good.Stream(), table);
  // The test has to stop here on a wrong count, because At returns null past the end and the next
  // line dereferences it.
  ASSERT_EQ(table.Count, 1);
  EXPECT_EQ(table.At(0)->Second, 2u);
  tCountedArray<tMercatorPoint> points;
  tRecordStream many(tDA5Bytes().Compact(70000).Point(1, 1), 12);
  ReadPointList(many.Stream(), points);
  EXPECT_EQ(points.Count, 0);
  // A count beyond what the record holds reads as none, and nothing after it.
  tCountedArray<uint32_t> list;
  // Four values need 16 bytes and 8 are there. The count is consumed, the values are not.
  tRecordStream beyond(tDA5Bytes().Compact(4).U32(7).U32(8), 12);
  ReadCompactUInt32List(beyond.Stream(), list);
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(beyond.Left(), 8);
  // Has to exist before the call to At, so that the one assertion message falls after the mark.
  tTraceMark mark;
  EXPECT_EQ(list.At(0), nullptr);
  EXPECT_EQ(mark.Count("Assertion failed"), 1);
}

TEST(RecordReaders, RoadSegmentsByVersion) {
  // From version 8 a 32-bit number follows A and B: 7 fills both C and D, while -1 means that each
  // has its own number after it. Version 7 has a compact number there, which is consumed but not
  // kept, so C and D are -1.
  struct tCase {
    int32_t Version;
    tDA5Bytes Bytes;
    int32_t C, D;
  } cases[] = {
      {8, tDA5Bytes().Compact(1).Compact(2).I32(7), 7, 7},
      {8, tDA5Bytes().Compact(1).Compact(2).I32(-1).I32(5).I32(6), 5, 6},
      {7, tDA5Bytes().Compact(1).Compact(2).Compact(99), -1, -1},
  };
  for (const tCase& c : cases) {
    tRoadSegment segment;
    tRecordStream stream(c.Bytes, c.Version);
    ReadRoadSegment(stream.Stream(), segment);
    EXPECT_EQ(stream.Left(), 0);
    EXPECT_EQ(segment.A, 1);
    EXPECT_EQ(segment.B, 2);
    EXPECT_EQ(segment.C, c.C);
    EXPECT_EQ(segment.D, c.D);
  }
}

TEST(RecordReaders, RegionRecordsConsumePairsTheyCannotHold) {
  tDA5Bytes bytes;
  bytes.Point(1, 2).Point(3, 4).I16(5).I16(6).Compact(2).Compact(7).Compact(8).Compact(9).Compact(10);
  tRegionRecord region;
  tRecordStream stream(bytes, 12);
  ReadRegionRecord(stream.Stream(), region);
  EXPECT_EQ(stream.Left(), 0);
  EXPECT_EQ(region.Corner2, (tMercatorPoint{4, 3}));
  ASSERT_EQ(region.Pairs.Count, 2);
  EXPECT_EQ(region.Pairs.At(1)->Second, 10);
  // A count beyond the record: what is there is read and dropped.
  tDA5Bytes big;
  big.Point(0, 0).Point(0, 0).I16(0).I16(0).Compact(5000).Compact(1).Compact(2);
  tRecordStream bigStream(big, 12);
  // Reuses the region that still holds two pairs, so a count of 0 shows that the old ones are
  // dropped.
  ReadRegionRecord(bigStream.Stream(), region);
  EXPECT_EQ(region.Pairs.Count, 0);
  EXPECT_LE(bigStream.Left(), 0);
}

TEST(RecordReaders, NameRecordsStationsAndTables) {
  tDA5Bytes name;
  name.ChartString("A").ChartString("").ChartString("C").ChartString("").Bit24(0x010203);
  tDA5NameRecord first, second;
  tRecordStream a(name, 12), b(name, 12);
  ReadDA5NameRecord(a.Stream(), first);
  ReadDA5NameRecord(b.Stream(), second);
  EXPECT_EQ(first.Value, 0x010203);
  EXPECT_TRUE(first == second);
  // The fourth name was empty in both records; changing it alone shows that the comparison reaches
  // the last name.
  second.Names[3] = tString("D");
  EXPECT_FALSE(first == second);

  tDA5Bytes index;
  index.U16(3).U32(0x100).ChartString("Bay");
  for (int version : {7, 8}) {
    tNamedIndexEntry entry;
    tRecordStream stream(index, version);
    ReadNamedIndexEntry(stream.Stream(), entry);
    // Version 7 leaves the name unread: its length byte and three letters are the 4 bytes left.
    EXPECT_EQ(stream.Left(), version < 8 ? 4 : 0);
    EXPECT_EQ(entry.Offset, 0x100u);
  }

  tDA5Bytes tide;
  tide.U8(1).I8(-1).I8(2).I8(3).I8(4).Short88(1.5).Short88(-2).Short88(0).Short88(0).U16(9);
  tTideStationFileRecord station;
  tRecordStream tideStream(tide, 12);
  ReadTideStationRecord(tideStream.Stream(), station);
  EXPECT_EQ(tideStream.Left(), 0);
  // The leading U8 is not part of Bytes, which starts at the first signed byte.
  EXPECT_EQ(station.Bytes[0], -1);
  EXPECT_FLOAT_EQ(station.Values[1], -2.0f);
  EXPECT_EQ(station.ValueTable, 9);

  tDA5Bytes table;
  table.U16(2024).U8(1).Compact(2).F1616(1.5).F1616(-0.5).F1616(2).F1616(3);
  tStationValueTable values;
  tRecordStream tableStream(table, 12);
  ReadStationValueTable(tableStream.Stream(), values);
  EXPECT_EQ(tableStream.Left(), 0);
  // The compact 2 counts pairs, not numbers: the pairs are (1.5, -0.5) and (2, 3).
  EXPECT_DOUBLE_EQ(values.Values.At(0).Second, -0.5);
  EXPECT_DOUBLE_EQ(values.Values.At(1).First, 2);
  EXPECT_DOUBLE_EQ(values.Values.At(7).First, 0) << "outside the array reads as 0";
}

}  // namespace
