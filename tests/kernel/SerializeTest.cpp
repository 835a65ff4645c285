/*
 * Checks how primitives, packed integers, byte blocks and raw byte runs move through the stream
 * classes. Calls chain on one object and share its Data, Capacity, ReadPos and WritePos. A
 * primitive read that finds too few bytes leaves its target and position as they were, while a
 * write without room moves to another block or starts over, depending on the stream. Expected
 * bytes are spelled out, so these tests pin the stored format.
 */
#include "kernel/Serialize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies up to WritePos, not Capacity, so unused room in the block stays out of the comparison.
std::vector<uint8_t> Written(const tSerialize& s) {
  return std::vector<uint8_t>(s.Data, s.Data + s.WritePos);
}

}  // namespace

TEST(ReadStream, ShortBufferLeavesTargetAndPosition) {
  const uint8_t bytes[] = {1, 2, 3};
  tReadStream s(bytes, 3);
  int32_t value = 77;
  s.ReadInt32(value);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(s.ReadPos, 0);
  uint8_t a = 0, b = 0, c = 0, d = 9;
  // The failed four-byte read consumed nothing, so three bytes are still there one by one; the
  // fourth read finds none and d keeps 9.
  s.ReadUInt8(a).ReadUInt8(b).ReadUInt8(c).ReadUInt8(d);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(d, 9);
  EXPECT_EQ(s.ReadPos, 3);
}

TEST(ReadStream, LittleEndianPrimitives) {
  const uint8_t bytes[] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F,
                           0,    0,    0,    0,    0,    0,    0xF0, 0x3F, 0xFE, 0x02};
  tReadStream s(bytes, sizeof bytes);
  int16_t i16 = 0;
  int32_t i32 = 0;
  float f = 0;
  double d = 0;
  int8_t c = 0;
  bool flag = false;
  // The reads take 2 + 4 + 4 + 8 + 1 + 1 = 20 bytes, the whole array. 00 00 80 3F is 0x3F800000,
  // which is 1.0f, and 0xFE as a signed byte is -2.
  s.ReadInt16(i16).ReadInt32(i32).ReadFloat(f).ReadDouble(d).ReadChar(c).ReadBool(flag);
  EXPECT_EQ(i16, 0x1234);
  EXPECT_EQ(i32, 0x12345678);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(c, -2);
  EXPECT_TRUE(flag);  // any nonzero byte reads true
}

TEST(Serialize, WritersProduceLittleEndianBytes) {
  tPackedOptions s;
  s.WriteBool(true).WriteInt16(-2).WriteUInt32(0x01020304).WriteFloat(1.0f).WriteDouble(-2.0);
  const std::vector<uint8_t> expected = {0x01, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80,
                                         0x3F, 0,    0,    0,    0,    0,    0,    0,    0xC0};
  EXPECT_EQ(Written(s), expected);
}

// One encoded number, the value it must decode to and how many bytes that takes. The arrays are
// padded to four bytes because the reader wants room for the longest form.
struct tCompactCase {
  std::vector<uint8_t> bytes;
  int32_t value;
  int32_t consumed;
};

// The low bits of the first byte give the length: 1 means one byte, 10 two, 100 three and 000
// four. The rest is the value, so 0x03 >> 1 is 1 and 0xFFFE >> 2 is 16383. The four-byte form is
// not sign-extended: 0xFFFFFFF0 >> 3 gives 0x1FFFFFFE. Only with all value bits set, 0x1FFFFFFF,
// does it read as -1.
TEST(Serialize, CompactInt32Forms) {
  const tCompactCase cases[] = {
      {{0x03, 0, 0, 0}, 1, 1},
      {{0x06, 0x00, 0, 0}, 1, 2},
      {{0x04, 0x00, 0x00, 0}, 0, 3},
      {{0xF8, 0xFF, 0xFF, 0xFF}, -1, 4},
      {{0xFF, 0, 0, 0}, 127, 1},
      {{0xFE, 0xFF, 0, 0}, 16383, 2},
      {{0xFC, 0xFF, 0xFF, 0}, 0x1FFFFF, 3},
      {{0xF0, 0xFF, 0xFF, 0xFF}, 0x1FFFFFFE, 4},
  };
  for (const auto& c : cases) {
    tReadStream s(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    int32_t v = 12345;
    s.ReadCompactInt32(v);
    EXPECT_EQ(v, c.value) << "first byte " << int(c.bytes[0]);
    EXPECT_EQ(s.ReadPos, c.consumed) << "first byte " << int(c.bytes[0]);
  }
}

// The lengths are coded as above, but the top value bit is the sign: 0x81 >> 1 leaves 1000000 in
// seven bits, which is -64, while 0x7F gives 63.
TEST(Serialize, CompactSignedInt32Forms) {
  const tCompactCase cases[] = {
      {{0xFF, 0, 0, 0}, -1, 1},  {{0xFE, 0xFF, 0, 0}, -1, 2},       {{0x7F, 0, 0, 0}, 63, 1},
      {{0x81, 0, 0, 0}, -64, 1}, {{0xF8, 0xFF, 0xFF, 0xFF}, -1, 4}, {{0xF8, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF, 4},
  };
  for (const auto& c : cases) {
    tReadStream s(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    int32_t v = 12345;
    s.ReadCompactSInt32(v);
    EXPECT_EQ(v, c.value) << "first byte " << int(c.bytes[0]);
    EXPECT_EQ(s.ReadPos, c.consumed);
  }
}

// A signed value takes one byte unless that byte is 0x80, which announces two more, low byte
// first. Unsigned values use 0xFF for this, so 0xFE is still plain 254. The pair reads two such
// values in a row, here 1 + 3 = 4 bytes.
TEST(Serialize, CompactInt16Forms) {
  {
    const uint8_t b[] = {0x80, 0x34, 0x12, 0xFF, 0, 0};
    tReadStream s(b, sizeof b);
    int16_t v1 = 0, v2 = 0;
    s.ReadCompactInt16(v1).ReadCompactInt16(v2);
    EXPECT_EQ(v1, 0x1234);
    EXPECT_EQ(v2, -1);
    EXPECT_EQ(s.ReadPos, 4);
  }
  {
    const uint8_t b[] = {0xFF, 0x34, 0x12, 0xFE, 0, 0};
    tReadStream s(b, sizeof b);
    uint16_t v1 = 0, v2 = 0;
    s.ReadCompactUInt16(v1).ReadCompactUInt16(v2);
    EXPECT_EQ(v1, 0x1234);
    EXPECT_EQ(v2, 254);
  }
  {
    const uint8_t b[] = {0x05, 0x80, 0x00, 0x01, 0, 0};
    tReadStream s(b, sizeof b);
    int16_t a = 0, c = 0;
    s.ReadCompactInt16Pair(a, c);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(c, 256);
    EXPECT_EQ(s.ReadPos, 4);
  }
}

TEST(Serialize, CompactReadersNeedTheLongestForm) {
  // The one-byte value is there, but the reader asks for four bytes first.
  const uint8_t b[] = {0x03};
  tReadStream s(b, 1);
  int32_t v = 99;
  s.ReadCompactInt32(v);
  EXPECT_EQ(v, 99);
  EXPECT_EQ(s.ReadPos, 0);
}

TEST(PackedOptions, GrowsTo256ThenTo4096KeepingBytes) {
  tPackedOptions s;
  s.WriteInt16(0x0102);
  EXPECT_EQ(s.Capacity, 256);
  // Together with the first write this makes 128 * 2 = 256 bytes, which fill the block exactly
  // without growing it.
  for (int i = 1; i < 128; ++i) s.WriteInt16(static_cast<int16_t>(i));
  EXPECT_EQ(s.Capacity, 256);
  s.WriteUInt8(0xAA);
  EXPECT_EQ(s.Capacity, 4096);
  EXPECT_EQ(s.WritePos, 257);
  EXPECT_EQ(s.Data[0], 0x02);
  EXPECT_EQ(s.Data[1], 0x01);
  EXPECT_EQ(s.Data[255], 0);
  EXPECT_EQ(s.Data[254], 127);
  EXPECT_EQ(s.Data[256], 0xAA);
}

TEST(PackedOptions, WritePast4096StartsOverInFallbackBlock) {
  tPackedOptions s;
  for (int i = 0; i < 1024; ++i) s.WriteInt32(i);
  EXPECT_EQ(s.WritePos, 4096);
  // These four bytes do not fit in 4096, so the earlier contents are given up and writing restarts
  // at 0 in a 256-byte block.
  s.WriteInt32(0x11223344);
  EXPECT_EQ(s.Capacity, 256);
  EXPECT_EQ(s.WritePos, 4);
  EXPECT_EQ(s.Data[0], 0x44);
}

TEST(PackedOptions, ReadPastEndSetsFlagAndLeavesTarget) {
  tPackedOptions s;
  const uint8_t record[] = {7, 0};
  ASSERT_TRUE(s.SetContents(record, 2));
  int16_t a = 0;
  int32_t b = -5;
  s.ReadInt16(a).ReadInt32(b);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, -5);
  EXPECT_EQ(s.ReadPastEnd, 1);
  s.Empty();
  EXPECT_EQ(s.Capacity, 0);
  // The size must be refused before any copying, as record holds just two bytes.
  EXPECT_FALSE(s.SetContents(record, 5000));
}

TEST(WriteStream, OverflowKeepsOnlyBytesAfterTheLastOverflow) {
  tWriteStream s;
  for (int i = 0; i < 1024; ++i) s.WriteInt32(i);
  EXPECT_EQ(s.WritePos, 4096);
  s.WriteInt16(0x0A0B);
  // Unlike tPackedOptions above, this stream keeps its 4096-byte block and only restarts the
  // position.
  EXPECT_EQ(s.Capacity, 4096);
  EXPECT_EQ(s.WritePos, 2);
  EXPECT_EQ(s.Data[0], 0x0B);
}

TEST(ReadStream, WritingIntoAFixedBlockFallsBackWithoutTouchingIt) {
  uint8_t block[2] = {0x55, 0x55};
  tReadStream s(block, 2);
  s.WriteInt32(-1);
  EXPECT_EQ(block[0], 0x55);
  EXPECT_EQ(s.Capacity, 256);
  EXPECT_EQ(s.WritePos, 4);
}

TEST(Serialize, ReadBytesReportsEnd) {
  const uint8_t b[] = {1, 2, 3, 4, 5};
  tReadStream s(b, 5);
  uint8_t out[8] = {};
  uint8_t end = 0;
  EXPECT_EQ(s.ReadBytes(out, 3, &end), 3);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(s.ReadBytes(out, 8, &end), 2);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(out[1], 5);
}

TEST(ByteBlock, RoundTripAndCorruptLengths) {
  const uint8_t payload[] = {9, 8, 7};
  tByteBlock block(payload, 3);
  tPackedOptions s;
  s.WriteByteBlock(block);
  ASSERT_EQ(s.WritePos, 7);
  tReadStream r(s.Data, s.WritePos);
  tByteBlock back;
  r.ReadByteBlock(back);
  EXPECT_EQ(back, block);
  tByteBlock copy = back;
  copy.Bytes()[0] = 1;
  EXPECT_NE(copy, back);  // copies never share bytes

  // A negative length reads as empty; a length past the data keeps zeros.
  const uint8_t negative[] = {0xFF, 0xFF, 0xFF, 0xFF, 1};
  tReadStream n(negative, sizeof negative);
  n.ReadByteBlock(back);
  EXPECT_EQ(back.Length(), 0);
  const uint8_t shortData[] = {4, 0, 0, 0, 0x11};
  tReadStream t(shortData, sizeof shortData);
  t.ReadByteBlock(back);
  ASSERT_EQ(back.Length(), 4);
  EXPECT_EQ(back.Bytes()[0], 0x11);
  EXPECT_EQ(back.Bytes()[3], 0);
}

namespace {

// A stream whose refill claims success without supplying bytes: reads must
// still stay inside the buffer.
class tLyingStream : public tSerialize {
public:
  explicit tLyingStream(const uint8_t* b, int32_t n) { SetBuffer(const_cast<uint8_t*>(b), n); }
  bool Refill(uint8_t*) override { return true; }
  bool Flush() override { return true; }
};

}  // namespace

TEST(Serialize, RefillThatSuppliesNothingNeverReadsPastBuffer) {
  const uint8_t b[] = {1, 2};
  tLyingStream s(b, 2);
  s.RefillAlwaysSupplies = 1;
  int32_t v = 5;
  double d = 1.5;
  s.ReadInt32(v).ReadDouble(d);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(d, 1.5);
  uint8_t out[4];
  // Both refused reads consumed nothing, so the two bytes are still delivered.
  EXPECT_EQ(s.ReadBytes(out, 4), 2);
  // A flush that claims room it does not have falls back to the own block.
  s.WriteInt32(7);
  EXPECT_EQ(s.Capacity, 256);
}
