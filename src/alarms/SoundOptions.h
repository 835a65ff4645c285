#pragma once
// The sound options (settings object 3) and the audio record (settings
// object 104), as the audio package keeps and stores them.
//
// Values: copied freely; the stored copies belong to data storage.

#include <cstdint>

class tSerialize;

inline constexpr int32_t kSoundOptionsObject = 3;
inline constexpr int32_t kAudioRecord104Object = 104;
// Full level of the volume and of the envelope levels.
inline constexpr uint16_t kFullVolume = 1024;

struct tSoundOptions {
  bool KeySounds = true;    // the group manager's key beep
  bool AlarmSounds = true;  // alarms sound their tones
  int32_t ToneStyle = 0;    // 0..2
  uint16_t VolumeLevel = kFullVolume;
  uint16_t SecondLevel = kFullVolume;  // kept and passed along

  // As the three int32 that messages and the other packages carry: the two
  // flags in the low bytes of the first, the style, then the volume in the
  // low and the second level in the high half of the third.
  void ToWords(int32_t (&words)[3]) const;
  static tSoundOptions FromWords(const int32_t (&words)[3]);
};

// Stored order: the two flags, volume, second level, tone style.
void WriteSoundOptions(tSerialize& stream, const tSoundOptions& options);
void ReadSoundOptions(tSerialize& stream, tSoundOptions& options);

// Seven int16 whose meaning the unit leaves open.
struct tAudioRecord104 {
  int16_t Values[7] = {-3, 0, 0, 0, 0, 0, 0};
};

void WriteAudioRecord104(tSerialize& stream, const tAudioRecord104& record);
void ReadAudioRecord104(tSerialize& stream, tAudioRecord104& record);
