#pragma once
// The least of the audio package's proxy (package 3) that the event
// generator needs until the sound package is built here: the start of a
// tone program and the sound options' reload. No tone engine runs yet, so
// a program is accepted and not played.
//
// Built on the caller's stack; any task.

#include <cstdint>

#include "kernel/Package.h"
#include "kernel/Ref.h"

class tAudioSequence;

inline constexpr int32_t kAudioPackageId = 3;

// Settings record 3; in memory three 32-bit words: the two flags (and two
// spare bytes), the tone style, the two levels.
struct tSoundOptions {
  uint8_t KeySounds = 1;
  uint8_t AlarmSounds = 1;
  int32_t ToneStyle = 0;
  int16_t Volume = 1024;
  int16_t VolumeBeforeMute = 1024;
};

class tPackageAudio : public tPackage {
public:
  tPackageAudio() : tPackage(kAudioPackageId) {}

  // Hands the program to the tone engine; id is the play id, -1 when
  // refused.
  void PlaySequence(const tRef<tAudioSequence>& program, bool noInterrupt, int32_t& id);
  // The stored sound options (the defaults while none are kept).
  void LoadSoundOptions(tSoundOptions& options);
  // Stores the options and spreads them to the event generator.
  void SaveSoundOptions(const tSoundOptions& options);
};
