/*
 * Builds the header for a PCM file and widens voice samples to 16-bit stereo. Both write their
 * numbers through the byte-wise Put helpers, so the result is little-endian whatever the
 * processor's byte order.
 */
#include "alarms/WaveData.h"

#include <cstring>

#include "platform/WaveOut.h"

namespace {

void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

void WriteWaveHeader(uint8_t (&header)[kWaveHeaderSize], int32_t sampleRate, int32_t channels,
                     int32_t bitsPerSample, int32_t frameCount) {
  const uint32_t blockAlign = static_cast<uint32_t>(channels) * static_cast<uint32_t>(bitsPerSample / 8);
  const uint32_t dataBytes = static_cast<uint32_t>(frameCount) * blockAlign;
  std::memcpy(header + 0, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data. For 8000 stereo
  // 16-bit frames the data is 32000 bytes and this field 32036.
  Put32(header + 4, dataBytes + 36);
  std::memcpy(header + 8, "WAVE", 4);
  std::memcpy(header + 12, "fmt ", 4);
  Put32(header + 16, 16);
  Put16(header + 20, 1);  // PCM
  Put16(header + 22, static_cast<uint16_t>(channels));
  Put32(header + 24, static_cast<uint32_t>(sampleRate));
  Put32(header + 28, static_cast<uint32_t>(sampleRate) * blockAlign);
  Put16(header + 32, static_cast<uint16_t>(blockAlign));
  Put16(header + 34, static_cast<uint16_t>(bitsPerSample));
  std::memcpy(header + 36, "data", 4);
  Put32(header + 40, dataBytes);
}

bool ConvertVoiceToStereo16(const tWaveFormat& format, tVoiceRecord& voice) {
  const int bits = format.BitsPerSample;
  const int channels = format.Channels;
  if (bits == 16 && channels == 2) return true;
  if ((bits != 8 && bits != 16) || (channels != 1 && channels != 2) || voice.Length < 0 ||
      (voice.Length > 0 && !voice.Data))
    return false;
  // Output values per input byte (8-bit) or per input value (16-bit).
  const int32_t inputUnits = bits == 8 ? voice.Length : voice.Length / 2;
  // 100 bytes of 8-bit mono give 200 values (400 bytes); 100 bytes of 16-bit mono give 50 inputs
  // and 100 values (200 bytes). An odd last byte of 16-bit data is dropped.
  const int32_t outputValues = inputUnits * (channels == 1 ? 2 : 1);
  tRef<uint8_t> converted;
  // An empty voice still asks for one byte, so the block requested is never of size zero.
  if (!converted.Create(outputValues * 2 > 0 ? outputValues * 2 : 1)) return false;
  const uint8_t* in = voice.Data.Get();
  uint8_t* out = converted.Get();
  for (int32_t i = 0; i < inputUnits; ++i) {
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    const int32_t value =
        bits == 8 ? in[i] * 256 - 32768 : static_cast<int16_t>(in[2 * i] | in[2 * i + 1] << 8);
    const int copies = channels == 1 ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
      Put16(out, static_cast<uint16_t>(value));
      out += 2;
    }
  }
  // The record is changed only after the loop, because in points into the old block and a failure
  // must leave the voice as it was.
  voice.Data = converted;
  voice.Length = outputValues * 2;
  voice.BitsPerSample = 16;
  voice.Channels = 2;
  return true;
}
