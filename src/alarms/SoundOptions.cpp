/*
 * Converts the sound options between the struct, the three words that messages carry and the
 * stored stream; record 104 has the stream form only. A writer and its reader must keep the same
 * field order, since the stream calls name no fields. Values are not range-checked here:
 * BuildAlarmToneProgram replaces an unknown tone style.
 */
#include "alarms/SoundOptions.h"

#include "kernel/Serialize.h"

void tSoundOptions::ToWords(int32_t (&words)[3]) const {
  words[0] = (KeySounds ? 1 : 0) | (AlarmSounds ? 1 : 0) << 8;
  words[1] = ToneStyle;
  // Unsigned, because a second level of 32768 or more reaches the sign bit when shifted. Both
  // levels at 1024 give 0x04000400.
  words[2] =
      static_cast<int32_t>(static_cast<uint32_t>(VolumeLevel) | static_cast<uint32_t>(SecondLevel) << 16);
}

tSoundOptions tSoundOptions::FromWords(const int32_t (&words)[3]) {
  tSoundOptions options;
  // A flag is set when its byte is not zero: 256 gives KeySounds off and AlarmSounds on.
  options.KeySounds = (words[0] & 0xFF) != 0;
  options.AlarmSounds = (words[0] >> 8 & 0xFF) != 0;
  options.ToneStyle = words[1];
  options.VolumeLevel = static_cast<uint16_t>(static_cast<uint32_t>(words[2]) & 0xFFFF);
  options.SecondLevel = static_cast<uint16_t>(static_cast<uint32_t>(words[2]) >> 16);
  return options;
}

void WriteSoundOptions(tSerialize& stream, const tSoundOptions& options) {
  stream.WriteBool(options.KeySounds)
      .WriteBool(options.AlarmSounds)
      .WriteInt16(static_cast<int16_t>(options.VolumeLevel))
      .WriteInt16(static_cast<int16_t>(options.SecondLevel))
      .WriteInt16(static_cast<int16_t>(options.ToneStyle));
}

void ReadSoundOptions(tSerialize& stream, tSoundOptions& options) {
  // Levels pass through int16 with their bits kept: 40000 is stored as -25536 and cast back to
  // 40000.
  int16_t volume = static_cast<int16_t>(options.VolumeLevel);
  int16_t second = static_cast<int16_t>(options.SecondLevel);
  int16_t style = static_cast<int16_t>(options.ToneStyle);
  stream.ReadBool(options.KeySounds)
      .ReadBool(options.AlarmSounds)
      .ReadInt16(volume)
      .ReadInt16(second)
      .ReadInt16(style);
  options.VolumeLevel = static_cast<uint16_t>(volume);
  options.SecondLevel = static_cast<uint16_t>(second);
  options.ToneStyle = style;
}

void WriteAudioRecord104(tSerialize& stream, const tAudioRecord104& record) {
  for (int16_t value : record.Values) stream.WriteInt16(value);
}

void ReadAudioRecord104(tSerialize& stream, tAudioRecord104& record) {
  for (int16_t& value : record.Values) stream.ReadInt16(value);
}
