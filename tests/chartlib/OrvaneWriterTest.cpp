#include <gtest/gtest.h>

#include <vector>

#include "orvane/OrvaneWriter.h"

namespace {

void Append(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }

// One record of each code, laid out by hand as the readers expect them.
TEST(OrvaneWriterTest, AComponentMatchesItsBytesLaidOutByHand) {
  orvane::tComponent c;
  c.Mode = 1;
  c.HeaderFlag = true;
  c.Cells = {{-2, 3, 0x01020304, -0x01020304, 5, 6, 7, 8, 0x0A0B0C0D}};
  c.TextBlocks = {{1, 2, 0, {{9, 9, {{9, "Quay"}}}}}};
  c.WithIndex = true;
  c.Index = {0xCAFE};
  orvane::tLayout layout;
  const std::vector<uint8_t> written = orvane::WriteComponent(c, &layout);

  std::vector<uint8_t> hand;
  Append(hand, {0x10, 0x80, 160});  // code 16, head, one-byte length 160
  hand.resize(163, 0);
  hand[144] = 0x01;                             // mode 1
  hand[145] = 0x10;                             // bit 12
  Append(hand, {0x04, 0x80, 4, 170, 0, 0, 0});  // cell list: the header at 170
  Append(hand, {0x11, 0x80, 52, 0, 0, 0, 0});   // cell header
  Append(hand, {0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 4, 3, 2, 1, 0xFC, 0xFC, 0xFD, 0xFE});
  Append(hand, {0, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0});
  Append(hand, {0x0D, 0x0C, 0x0B, 0x0A});
  // The index comes before the text blocks: a seek ends at a block's end.
  Append(hand, {0x06, 0x80, 4, 0xFE, 0xCA, 0, 0});                             // index
  Append(hand, {0x05, 0x80, 7, 1, 2, 0, 242, 0, 0, 0});                        // text-block table
  Append(hand, {0x30, 0x80, 12, 9, 0, 9, 0, 9, 0, 4, 0, 'Q', 'u', 'a', 'y'});  // text range
  Append(hand, {0x00, 0x80, 4, 0xFF, 0xFF, 0xFF, 0xFF});                       // the block's end
  Append(hand, {0x00, 0x80, 4, 0xFF, 0xFF, 0xFF, 0xFF});                       // the component's end
  // The resident part: the cell list and the cell headers.
  hand[148] = 163;
  hand[152] = 224;

  EXPECT_EQ(written, hand);
  EXPECT_EQ(layout.CellList, 166u);
  EXPECT_EQ(layout.TextBlocks, std::vector<uint32_t>{242});
  EXPECT_EQ(layout.Index, 228u);
}

TEST(OrvaneWriterTest, RecordsOfEveryLengthWidth) {
  struct tCase {
    orvane::tRecordOptions Options;
    size_t Length;
    std::vector<uint8_t> Head;
  };
  const tCase cases[] = {
      {{}, 255, {0x03, 0x80, 0xFF}},
      {{}, 256, {0x43, 0x80, 0x00, 0x01}},
      {{}, 65536, {0x83, 0x80, 0x00, 0x00, 0x01, 0x00}},
      {{.LengthWidth = 4, .WideAsC0 = true}, 1, {0xC3, 0x80, 1, 0, 0, 0}},
      {{.Head = false, .Selector = 5, .RecordFlag = true}, 0, {0x03, 0x45, 0}},
  };
  for (const tCase& t : cases) {
    orvane::tBytes out;
    const uint32_t start = orvane::WriteRecord(out, 3, std::vector<uint8_t>(t.Length, 0xEE), t.Options);
    EXPECT_EQ(start, t.Head.size());
    EXPECT_EQ(std::vector<uint8_t>(out.Data.begin(), out.Data.begin() + static_cast<long>(t.Head.size())),
              t.Head);
    EXPECT_EQ(out.Size(), t.Head.size() + t.Length);
  }
  orvane::tBytes station;
  station.Raw(orvane::WriteStationHeader(6, true, 0x100, 0x1FF, 30));
  EXPECT_EQ(station.Size(), 30u);
  EXPECT_EQ(station.Data[14], 6);
  EXPECT_EQ(station.Data[15], 0x10);
  EXPECT_EQ(station.Data[17], 1);
  EXPECT_EQ(station.Data[21], 1);
  EXPECT_EQ(station.Data[20], 0xFF);
}

}  // namespace
