/*
 * Checks byte for byte the header written in front of PCM data, and the conversion of recorded
 * voice to 16-bit stereo. The conversion works in place: a voice record goes in with its bytes,
 * length and format, and the same record comes out with new data and its fields updated to match.
 * Each input format is one row of a table.
 */
#include "alarms/WaveData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/WaveOut.h"

namespace {

TEST(WaveDataTest, TheWaveHeaderDescribesThePcmData) {
  uint8_t header[kWaveHeaderSize];
  // The last argument counts frames, not bytes: 1120 frames of 2 channels at 2 bytes each make
  // 4480 bytes.
  WriteWaveHeader(header, 8000, 2, 16, 1120);
  const uint8_t expected[kWaveHeaderSize] = {'R',  'I',  'F', 'F', 0xA4, 0x11, 0,   0,  // 4480 + 36
                                             'W',  'A',  'V', 'E', 'f',  'm',  't', ' ',
                                             16,   0,    0,   0,   1,    0,    2,   0,  // PCM, two channels
                                             0x40, 0x1F, 0,   0,                        // 8000 per second
                                             0x00, 0x7D, 0,   0,  // 32000 bytes per second
                                             4,    0,    16,  0,  // block 4, 16 bits
                                             'd',  'a',  't', 'a', 0x80, 0x11, 0,   0};  // 4480 bytes
  EXPECT_EQ(std::memcmp(header, expected, kWaveHeaderSize), 0);
}

// Length is in bytes, so half of it is the number of values. This holds only once the voice is
// 16-bit.
std::vector<int16_t> Values(const tVoiceRecord& voice) {
  std::vector<int16_t> values(static_cast<size_t>(voice.Length / 2));
  std::memcpy(values.data(), voice.Data.Get(), values.size() * 2);
  return values;
}

TEST(WaveDataTest, VoiceDataBecomesSixteenBitStereo) {
  // Eight-bit samples are unsigned around 128: 255 becomes (255 - 128) * 256 = 32512 and 0 becomes
  // -32768. Mono repeats each sample for both channels, so 3 bytes grow to 12. Sixteen-bit input
  // has its low byte first.
  struct tCase {
    const char* Name;
    uint16_t Bits;
    uint16_t Channels;
    std::vector<uint8_t> Input;
    std::vector<int16_t> Output;
  } cases[] = {
      {"8-bit mono", 8, 1, {0, 128, 255}, {-32768, -32768, 0, 0, 32512, 32512}},
      {"8-bit stereo", 8, 2, {0, 255}, {-32768, 32512}},
      {"16-bit mono", 16, 1, {0x34, 0x12, 0xFF, 0xFF}, {0x1234, 0x1234, -1, -1}},
      {"16-bit stereo", 16, 2, {0x34, 0x12, 0xFF, 0xFF}, {0x1234, -1}},
  };
  for (const tCase& c : cases) {
    tVoiceRecord voice;
    ASSERT_TRUE(voice.Data.Create(static_cast<int32_t>(c.Input.size())));
    std::memcpy(voice.Data.Get(), c.Input.data(), c.Input.size());
    voice.Length = static_cast<int32_t>(c.Input.size());
    voice.BitsPerSample = c.Bits;
    voice.Channels = c.Channels;
    tWaveFormat format;
    format.BitsPerSample = c.Bits;
    format.Channels = c.Channels;
    ASSERT_TRUE(ConvertVoiceToStereo16(format, voice)) << c.Name;
    EXPECT_EQ(Values(voice), c.Output) << c.Name;
    EXPECT_EQ(voice.BitsPerSample, 16) << c.Name;
    EXPECT_EQ(voice.Channels, 2) << c.Name;
  }
}

}  // namespace
