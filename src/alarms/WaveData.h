#pragma once
// Ready PCM data for the wave output (voice messages) and the RIFF/WAVE
// header that describes PCM data in a file.
//
// A voice record is a value that travels in the audio messages; its data
// block is a counted arena array shared with the engine's output slot.

#include <cstdint>

#include "kernel/Ref.h"

struct tWaveFormat;

struct tVoiceRecord {
  tRef<uint8_t> Data;
  int32_t Length = 0;  // bytes
  int32_t SampleRate = 0;
  int32_t BitsPerSample = 0;
  int32_t Channels = 0;
};

inline constexpr int32_t kWaveHeaderSize = 44;

// Fills the standard 44-byte header of PCM data, little-endian.
void WriteWaveHeader(uint8_t (&header)[kWaveHeaderSize], int32_t sampleRate, int32_t channels,
                     int32_t bitsPerSample, int32_t frameCount);

// Makes 8-bit or mono PCM 16-bit stereo in a new block that the voice then
// refers to; 16-bit stereo is left alone. False (voice unchanged) for other
// formats or when the arena has no room.
bool ConvertVoiceToStereo16(const tWaveFormat& format, tVoiceRecord& voice);
