/*
 * Checks how record streams and memory cursors decode little-endian chart bytes. The stream tests
 * open a byte image as a component, set a stream at offset 0 and then read tags, seek a code or
 * take raw values. Both hand-made images and ones built with the record writers are used, and the
 * seeks must also stop on damaged chains. The cursor tests need no component, as they read
 * straight from arrays.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "OrvaneFixture.h"
#include "chartlib/core/NavStream.h"

namespace {

using namespace Orvane;
using orvane::tBytes;
using orvane::tRecordOptions;

class OrvaneStreamTest : public tOrvaneComponentTest {};

TEST_F(OrvaneStreamTest, TagsLengthsAndRecordBounds) {
  // 0x80 and 0xC0 both give a four-byte length; a record of length 0 ends
  // where it starts.
  const std::vector<uint8_t> bytes = {
      0x85, 0x80, 3, 0,    0,    0, 1, 2, 3,  // code 5, 0x80, length 3, head
      0xC5, 0x00, 2, 0,    0,    0, 4, 5,     // code 5, 0xC0, length 2
      0x47, 0x00, 1, 0,    9,                 // code 7, two-byte length 1
      0x0A, 0x84, 0,                          // code 10, selector 4, head, empty
      0x01, 0x00, 2, 0xFF, 0xFF,              // code 1, one-byte length 2
  };
  const int32_t slot = Open(bytes);
  NavRecordStream s;
  NavStreamInit(s, slot, 0);
  struct tExpected {
    int32_t Code;
    uint32_t Length;
    uint8_t Size;
    uint32_t Start;
    int32_t Continuation;
  };
  const tExpected expected[] = {
      {5, 3, 4, 6, 0}, {5, 2, 4, 15, 1}, {7, 1, 2, 21, 1}, {10, 0, 1, 25, 0}, {1, 2, 1, 28, 1}};
  // The first tag is read in place. Later ones are reached with NavStreamNextTag, which must pass
  // the unread data itself: record 0 has data at 6 and length 3, so the next tag is at 9 and its
  // data at 15.
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const int32_t code = i == 0 ? NavStreamReadTag(s) : NavStreamNextTag(s);
    EXPECT_EQ(code, expected[i].Code);
    EXPECT_EQ(s.Length, expected[i].Length);
    EXPECT_EQ(s.LengthSize, expected[i].Size);
    EXPECT_EQ(s.DataStart, expected[i].Start);
    EXPECT_EQ(s.Position, s.DataStart);
    EXPECT_EQ(s.DataEnd, expected[i].Start + expected[i].Length);
    EXPECT_EQ(NavStreamIsContinuation(s), expected[i].Continuation);
    // An empty record has its start equal to its end, so the stream is outside it as soon as the
    // tag is read.
    EXPECT_EQ(NavStreamInRecord(s), expected[i].Length > 0);
  }
  // u16 from a file is unsigned; from memory its high byte is signed.
  EXPECT_EQ(NavStreamGetU16(s), 65535u);
  // The signed high byte gives -1 * 256 + 255 = -1.
  const uint8_t ones[] = {0xFF, 0xFF};
  NavByteCursor cursor{ones};
  EXPECT_EQ(NavMemGetU16(cursor), -1);
  EXPECT_EQ(cursor.At, ones + 2);
  NavStreamSetPos(s, 0);
  EXPECT_EQ(NavStreamGetU32(s), 0x00038085u);
  // Starting at offset 2, the first read takes the length field 3, 0, 0, 0 and the second the data
  // bytes 1, 2 at offset 6, which leaves the position at 8.
  NavPagedStream paged{slot, 2};
  EXPECT_EQ(NavPagedGetU32(paged), 3u);
  EXPECT_EQ(NavPagedGetU16(paged), 0x0201u);
  EXPECT_EQ(paged.Position, 8u);
}

TEST_F(OrvaneStreamTest, SeeksFollowLinksAndEndAtTheEndLink) {
  tBytes b;
  tRecordOptions continuation;
  continuation.Head = false;
  orvane::WriteRecord(b, 5, {1, 2}, continuation);          // the wanted code, but not a head
  const uint32_t link = orvane::WriteLink(b, 0);            // patched to P below
  orvane::WriteRecord(b, 9, std::vector<uint8_t>(300, 0));  // skipped over by the link
  const uint32_t p = b.Size();
  const uint32_t found = orvane::WriteRecord(b, 5, {7});  // at P
  const uint32_t endLink = orvane::WriteLink(b, orvane::kLinkEnd);
  // The target offset is known only once the filler is written, so the link is patched here,
  // before the bytes are opened.
  b.PutU32At(link, p);
  const int32_t slot = Open(b.Data);

  NavRecordStream s;
  NavStreamInit(s, slot, 0);
  EXPECT_EQ(NavStreamSeekRecord(s, 5), 5);
  EXPECT_EQ(s.Position, found);
  EXPECT_EQ(NavStreamGetByte(s), 7u);
  // A code the chain lacks: 0 at the end link, just past its value.
  NavStreamSetPos(s, 0);
  EXPECT_EQ(NavStreamSeekRecord(s, 12), 0);
  EXPECT_EQ(s.Position, endLink + 4);
}

TEST_F(OrvaneStreamTest, EveryWalkEndsOnLoopsAndWrappedRecords) {
  struct tCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
  };
  // In the last case the data starts at 6 and 6 + 0xFFFFFFFA wraps to 0 in 32 bits, so a walk
  // trusting that end would read the same tag forever.
  const tCase cases[] = {
      {"link to itself", {0x00, 0x00, 4, 0, 0, 0, 0}},
      {"two links to each other", {0x00, 0x00, 4, 7, 0, 0, 0, 0x00, 0x00, 4, 0, 0, 0, 0}},
      {"a data end past the component", {0x83, 0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {"a length that wraps back onto the record", {0x83, 0x00, 0xFA, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    NavRecordStream s;
    NavStreamInit(s, Open(c.Bytes), 0);
    EXPECT_EQ(NavStreamSeekRecord(s, 5), kNavRecordMissing);
  }
}

TEST_F(OrvaneStreamTest, SkipCountedMovesPastTheCountedBytes) {
  // The count is two bytes, 3 and 0, so the skip covers 2 + 3 bytes and lands on the 9.
  const int32_t slot = Open(std::vector<uint8_t>{3, 0, 'a', 'b', 'c', 9});
  NavRecordStream s;
  NavStreamInit(s, slot, 0);
  EXPECT_EQ(NavStreamSkipCounted(s), 3u);
  EXPECT_EQ(NavStreamGetByte(s), 9u);
}

TEST(OrvaneMemoryCursorTest, StoredFloatsDecodeWithinTwoToThe32) {
  const float kOnes = std::bit_cast<float>(0xFFFFFFFFu);
  struct tCase {
    uint8_t Bytes[4];
    float Expected;
  };
  // Exponent fields 95 to 159 decode normally, whatever the mantissa, so 1.5 times 2^32 still
  // passes. The fields just outside, 94 and 160, give all ones, and field 0 gives positive zero
  // even with the sign bit set.
  const tCase cases[] = {
      {{0x00, 0x00, 0x80, 0x3F}, 1.0f},      {{0x00, 0x00, 0xC0, 0xBF}, -1.5f},
      {{0x00, 0x00, 0x00, 0x00}, 0.0f},      {{0x00, 0x00, 0x80, 0x4F}, 0x1p32f},   // exponent 127 + 32
      {{0x00, 0x00, 0xC0, 0x4F}, 0x1.8p32f}, {{0x00, 0x00, 0x80, 0x2F}, 0x1p-32f},  // 127 - 32
      {{0x00, 0x00, 0x00, 0x50}, kOnes},                                            // 127 + 33
      {{0x00, 0x00, 0x00, 0x2F}, kOnes},  // 127 - 33: no denormal-like tiny value
      {{0x00, 0x00, 0x80, 0x7F}, kOnes},  // exponent 255: no infinity
      {{0x01, 0x00, 0x00, 0x80}, 0.0f},   // exponent 0 with a sign and mantissa
  };
  for (const tCase& c : cases) {
    NavByteCursor cursor{c.Bytes};
    const float value = NavMemGetFloat(cursor);
    // All ones is a NaN, which never equals itself, so the bits are compared. This also tells 0.0
    // from -0.0.
    EXPECT_EQ(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(c.Expected))
        << static_cast<int>(c.Bytes[3]) << " " << static_cast<int>(c.Bytes[2]);
    EXPECT_EQ(cursor.At, c.Bytes + 4);
  }
  const uint8_t word[] = {0x80, 0xFF, 0x01, 0xF0};
  NavByteCursor cursor{word};
  EXPECT_EQ(NavMemGetByte(cursor), -128);
  EXPECT_EQ(NavMemGetByte(cursor), -1);
  // The two byte reads moved the cursor to word + 2, so it is set back to read all four bytes as
  // one number.
  cursor.At = word;
  EXPECT_EQ(NavMemGetU32(cursor), 0xF001FF80u);
}

}  // namespace
