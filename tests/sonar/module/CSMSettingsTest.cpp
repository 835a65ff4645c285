/*
 * Checks the module's settings record byte by byte in both directions, and the software version
 * record beside it. DistinctPayload lays out 110 bytes by hand with a recognisable value in each
 * field, so a value taken from a wrong offset shows up as a wrong number; several decode tests
 * start from it and alter single bytes. Encoded output is compared with whole arrays built without
 * the encoder. The layout is two 31-byte channel blocks, status and flag bytes from 62 on, and an
 * imaging block from 76 on that the short form omits.
 */
#include "sonar/module/CSMSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/String.h"
#include "sonar/module/CSMSoftwareInfo.h"
#include "sonar/module/SonarLinkSupport.h"

namespace {

using tBytes = std::vector<uint8_t>;

tBytes Bytes(const tRangeCellArray& a) { return tBytes(a.Data, a.Data + a.Length); }

// A payload with a different value in every field, laid out by hand.
tBytes DistinctPayload() {
  tBytes b(110, 0);
  for (size_t block = 0; block < 2; ++block) {
    const size_t at = block * 31;
    // The added 1000 tells the two blocks apart: gain is 77 in the first and 1077 in the second,
    // so swapped blocks cannot pass.
    const uint32_t k = uint32_t(block * 1000);
    Le(b, at + 0, k + 11, 4);   // upper
    Le(b, at + 4, k + 222, 4);  // lower
    Le(b, at + 8, k + 333, 4);  // extent
    Le(b, at + 12, k + 44, 4);  // offset
    Le(b, at + 16, k + 55, 2);  // ping rate
    Le(b, at + 18, k + 66, 2);  // burst
    Le(b, at + 20, k + 77, 2);  // gain
    Le(b, at + 22, k + 88, 2);  // pulse code
    Le(b, at + 24, k + 99, 2);  // spare code
    // With the top bit set, a byte read as signed would come out as -128 instead of 128.
    b[at + 26] = uint8_t(0x80 + block);
    // Non-zero on purpose: the decode test expects Reserved to stay 0, which proves these bytes
    // are not taken over.
    Le(b, at + 27, 0xDEADBEEF, 4);  // reserved: skipped
  }
  Le(b, 62, 0x1234, 2);
  b[70] = 42;
  // 0xEB is 1110 1011 in binary: only bit 2 (STOP_SNR) and bit 4 (secondary boost) are clear. Bit
  // 6 is set, which means a hold flag of 0.
  b[71] = 0xEB;  // manual gain, split, primary boost, event, hold flag not 1, flag 7
  b[72] = 7;
  // The lower limit comes first here, while the channel blocks start with the upper one.
  const uint32_t imaging[] = {1500, 1600};
  Le(b, 76, imaging[0], 4);
  Le(b, 80, imaging[1], 4);
  Le(b, 84, 31, 2);
  Le(b, 86, 3900, 2);
  for (size_t i = 0; i < 7; ++i) Le(b, 88 + 2 * i, uint32_t(101 + i), 2);
  Le(b, 102, 0x01020304, 4);
  Le(b, 106, 0x05060708, 4);
  return b;
}

TEST(CSMSettings, TheDefaultRecordEncodesToTheModulesBytes) {
  tBytes expected(110, 0);
  for (size_t at : {size_t(0), size_t(31)}) {
    Le(expected, at + 4, 400, 4);
    Le(expected, at + 8, 600, 4);
    Le(expected, at + 16, 100, 2);
    Le(expected, at + 18, 500, 2);
    Le(expected, at + 22, 8, 2);
  }
  // These eight bytes go out as FF whatever the record holds; a decoded ModuleStatus is not sent
  // back either.
  for (size_t i = 62; i < 70; ++i) expected[i] = 0xFF;
  // Bit 6 is clear because the default hold flag is 1 and travels inverted.
  expected[71] = 0x04;  // only STOP_SNR
  expected[72] = 0xFF;
  Le(expected, 76, 600, 4);
  Le(expected, 80, 600, 4);
  Le(expected, 84, 25, 2);
  Le(expected, 86, 4000, 2);
  // The two 4000s are GainB and GainBCopy, which sit next to each other in the record.
  const uint16_t words[7] = {4, 0, 25, 4000, 4000, 4, 0};
  for (size_t i = 0; i < 7; ++i) Le(expected, 88 + 2 * i, words[i], 2);
  EXPECT_EQ(Bytes(tCSMSettings().Encode(110, true)), expected);
  // The short form stops before the imaging block; a shorter array keeps what fits.
  EXPECT_EQ(Bytes(tCSMSettings().Encode(76, false)), tBytes(expected.begin(), expected.begin() + 76));
  // Thirty bytes end inside the first block, one short of its 31, so the cut need not fall on a
  // block or field border.
  EXPECT_EQ(Bytes(tCSMSettings().Encode(30, true)), tBytes(expected.begin(), expected.begin() + 30));
}

TEST(CSMSettings, DecodeReadsEveryFieldAtItsOffset) {
  const tBytes payload = DistinctPayload();
  const tCSMSettingsXPtr s = tCSMSettings::Decode(payload.data(), int32_t(payload.size()), true);
  ASSERT_TRUE(s);
  for (int block = 0; block < 2; ++block) {
    const tCSMChannelBlock& b = s->Block(block == 0);
    const int32_t k = block * 1000;
    EXPECT_EQ(b.UpperLimit, k + 11);
    EXPECT_EQ(b.LowerLimit, k + 222);
    EXPECT_EQ(b.RangeExtent, k + 333);
    EXPECT_EQ(b.Offset, k + 44);
    EXPECT_EQ(b.PingRate, k + 55);
    EXPECT_EQ(b.BurstLen, k + 66);
    EXPECT_EQ(b.Gain, k + 77);
    EXPECT_EQ(b.PulseCode, k + 88);
    EXPECT_EQ(b.SpareCode, k + 99);
    EXPECT_EQ(b.Frequency, 0x80 + block);
    EXPECT_EQ(b.Reserved, 0);
  }
  EXPECT_EQ(s->ModuleStatus, 0x1234);
  EXPECT_EQ(s->GainLevel, 42);
  // One vector comparison checks all eight flags; the zeros are STOP_SNR, the secondary boost and
  // the inverted hold flag.
  EXPECT_EQ((std::vector<int>{s->MANUAL_GAIN, s->SPLIT_FREQ, s->STOP_SNR, s->Primary.GAIN_BOOST,
                              s->Secondary.GAIN_BOOST, s->EventFlag, s->HoldFlag, s->Flag7}),
            (std::vector<int>{1, 1, 0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(s->PrimaryActive, 1);  // any non-zero byte 72
  const tCSMImagingBlock& m = s->Imaging;
  EXPECT_EQ(m.LowerLimit, 1500u);
  EXPECT_EQ(m.UpperLimit, 1600u);
  EXPECT_EQ(m.BurstLen, 31);
  EXPECT_EQ(m.Gain, 3900);
  EXPECT_EQ((std::vector<int>{m.CyclesA, m.FrequencyA, m.PulseWidthB, m.GainB, m.GainBCopy, m.CyclesB,
                              m.FrequencyB}),
            (std::vector<int>{101, 102, 103, 104, 105, 106, 107}));
  EXPECT_EQ(m.ValueI, 0x01020304u);
  EXPECT_EQ(m.ValueJ, 0x05060708u);
  EXPECT_FLOAT_EQ(s->ImagingLowerLimit(), 150.0f);

  // What is read goes out again as read, apart from what only the display writes.
  tBytes again = Bytes(s->Encode(110, true));
  tBytes expected = payload;
  // The reserved fields lie at 27 in each block, hence 27 and 31 + 27 = 58. They were DEADBEEF on
  // the way in and go out as zero.
  for (size_t at : {size_t(27), size_t(58)}) Le(expected, at, 0, 4);
  for (size_t i = 62; i < 70; ++i) expected[i] = 0xFF;
  // Decoding keeps only whether byte 72 was zero, so the 7 that was read returns as FF.
  expected[72] = 0xFF;
  EXPECT_EQ(again, expected);
}

TEST(CSMSettings, AZeroByte72MakesTheSecondaryBlockActive) {
  tBytes payload = DistinctPayload();
  payload[72] = 0;
  Le(payload, 31 + 0, 125, 4);
  Le(payload, 31 + 4, 800, 4);
  payload[71] = 0x10;  // the secondary block's boost only
  const tCSMSettingsXPtr s = tCSMSettings::Decode(payload.data(), 110, true);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->PrimaryActive, 0);
  // Comparing addresses shows that Active refers to the member itself and not to an equal copy.
  EXPECT_EQ(&s->Active(), &s->Secondary);
  // Limits are held in tenths: 125 is traced as 12.5 and 800 as 80. The counts are taken before
  // Dump so that lines traced earlier do not disturb the comparison.
  const int upper = TracedLines("UpperLimit = 12.500000");
  const int lower = TracedLines("LowerLimit = 80.000000");
  const int boost = TracedLines("GAIN_BOOST  = On");
  s->Dump();
  EXPECT_EQ(TracedLines("UpperLimit = 12.500000"), upper + 1);
  EXPECT_EQ(TracedLines("LowerLimit = 80.000000"), lower + 1);
  EXPECT_EQ(TracedLines("GAIN_BOOST  = On"), boost + 1);
  EXPECT_GE(TracedLines(std::string(73, '!')), 2);
}

TEST(CSMSettings, TheHoldFlagTravelsInvertedInBit6) {
  struct {
    // Only the value 1 leaves bit 6 clear; 2 is sent like 0, giving 0x04 + 0x40 = 0x44.
    uint8_t hold;
    uint8_t flags;
  } const sent[] = {{1, 0x04}, {0, 0x44}, {2, 0x44}};
  for (const auto& c : sent) {
    tCSMSettings s;
    s.SetHoldFlag(c.hold);
    EXPECT_EQ(Bytes(s.Encode(110, true))[71], c.flags) << int(c.hold);
  }
  // 0xBF sets every bit except 6 and 0xFF sets them all, so the pair shows that no other bit
  // influences the hold flag.
  for (uint8_t flags : {uint8_t(0x00), uint8_t(0x40), uint8_t(0xBF), uint8_t(0xFF)}) {
    tBytes payload = tBytes(110, 0);
    payload[71] = flags;
    EXPECT_EQ(tCSMSettings::Decode(payload.data(), 110, true)->HoldFlag, (flags & 0x40) ? 0 : 1)
        << int(flags);
  }
}

TEST(CSMSettings, SettersScaleAsTold) {
  struct {
    uint8_t percent;
    uint8_t level;
  } const gains[] = {{0, 0}, {1, 0}, {100, 65}, {255, 165}};
  // The level is 0.65 of the percentage with the fraction dropped: 1 gives 0, and 255 gives
  // 165.75, kept as 165. Input above 100 is not held at 100.
  for (const auto& g : gains) {
    tCSMSettings s;
    s.SetGainLevel(g.percent);
    EXPECT_EQ(s.GainLevel, g.level) << int(g.percent);
  }
  tCSMSettings s;
  // Channel values truncate toward zero, the imaging limits round half away from it.
  s.SetUpperLimit(true, 6.09f);
  // Times ten this is -60.9, which truncates to -60; rounding down would give -61.
  s.SetLowerLimit(true, -6.09f);
  s.SetRangeExtent(false, 123.45f);
  // Far beyond what 32 bits hold, so the result is pinned at the largest value instead of an
  // undefined conversion.
  s.SetOffset(false, 1e30f);
  // 60.5 goes up to 61, while the 20.4 of the next line goes down to 20.
  s.SetImagingLowerLimit(6.05f);
  s.SetImagingUpperLimit(2.04f);
  EXPECT_EQ(s.Primary.UpperLimit, 60);
  EXPECT_EQ(s.Primary.LowerLimit, -60);
  EXPECT_EQ(s.Secondary.RangeExtent, 1234);
  EXPECT_EQ(s.Secondary.Offset, INT32_MAX);
  EXPECT_EQ(s.Imaging.LowerLimit, 61u);
  EXPECT_EQ(s.Imaging.UpperLimit, 20u);
  s.SetGainB(3000);
  EXPECT_EQ(s.Imaging.GainBCopy, 3000);
}

TEST(CSMSettings, TheShortFormLeavesTheImagingBlockAtItsDefaults) {
  const tBytes payload = DistinctPayload();
  // The payload does carry imaging values, 1500 and 3900 among them; the form asked for, not the
  // data present, decides that they are ignored.
  const tCSMSettingsXPtr s = tCSMSettings::Decode(payload.data(), 76, false);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Primary.LowerLimit, 222);
  EXPECT_EQ(s->Imaging.LowerLimit, 600u);
  EXPECT_EQ(s->Imaging.Gain, 4000);
  EXPECT_EQ(s->Imaging.ValueI, 0u);
  // Too short for the form asked: nothing.
  EXPECT_FALSE(tCSMSettings::Decode(payload.data(), 109, true));
  // One byte short in each form: 110 and 76 are the least lengths accepted.
  EXPECT_FALSE(tCSMSettings::Decode(payload.data(), 75, false));
}

TEST(CSMSoftwareInfo, VersionText) {
  tCSMSoftwareInfo info;
  EXPECT_EQ(std::string(FormatCSMSoftwareInfo(info).ToUtf8().Get()), "0.0.0");
  EXPECT_EQ(std::string(info.Name, 6), "~~~~~~");
  const uint8_t payload[12] = {9, 2, 5, 17, 'M', 'O', 'D', 'U', 'L', 'E', 1, 2};
  tCSMSoftwareInfo read;
  // Decoding starts at offset 1, so the leading 9 is skipped: three version bytes, then six name
  // bytes. The trailing 1 and 2 are not read into Spare.
  ASSERT_TRUE(read.Decode(payload, 12, 1));
  EXPECT_EQ(std::string(FormatCSMSoftwareInfo(read).ToUtf8().Get()), "2.5.17");
  EXPECT_EQ(std::string(read.Name, 6), "MODULE");
  EXPECT_EQ(read.Spare, 0);
  EXPECT_TRUE(read.VersionDiffers(info));
  tCSMSoftwareInfo renamed = read;
  // The name takes no part in the comparison; only the version numbers count.
  renamed.Name[0] = 'X';
  EXPECT_FALSE(renamed.VersionDiffers(read));
  EXPECT_FALSE(read.Decode(payload, 12, 4));  // nine bytes do not fit after 4
}

}  // namespace
