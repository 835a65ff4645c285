#pragma once
// The audio package's proxy (package 3), built on the caller's stack for the
// call at hand. Tone programs start and stop in the tone engine directly, on
// the caller's task and under the engine's lock; everything else is posted
// to the "Audio" task. The sound options live in data storage (object 3)
// and are spread to the group manager, the event generator and the engine.

#include <cstdint>

#include "alarms/AudioSequence.h"
#include "kernel/Package.h"

class tString;
struct tSoundOptions;
struct tAudioRecord104;
struct tVoiceRecord;
struct tVoiceListHeader;

class tPackageAudio : public tPackage {
public:
  tPackageAudio();

  // Hands the program to the engine; id is its play id, or -1 when refused.
  void PlaySequence(const tAudioSequenceRef& program, int32_t noInterrupt, int32_t& id);
  void StopSequence(int32_t id);
  // Waits until no engine operation runs (the shutdown path).
  void LockedNoOp();

  // Stores the options and hands them to the group manager (key beep), the
  // event generator (alarm sounds, tone style) and the Audio task (volume).
  void SaveSoundOptions(const tSoundOptions& options);
  // Defaults, then what object 3 holds; a missing or short record is
  // written back whole.
  void LoadSoundOptions(tSoundOptions& options);
  void ReadOption104(tAudioRecord104& record);
  void WriteOption104(const tAudioRecord104& record);

  // Posted to the Audio task; send failures are not reported.
  void PlayVoice(const tVoiceRecord& voice, int32_t noInterrupt);
  void PlayVoiceList(const tVoiceListHeader& list, int32_t noInterrupt, const tVoiceRecord& voice);
  void PlayFile(const tString& fileName);
  void StopWaveFile();
  void PauseWaveFile();
  void FastForwardWaveFile();
  void FastReverseWaveFile();
  void ResumeWaveFile();
  void LoadSavedWaveFileSettings();
  void PlayPlaylist(const tString& name, int32_t value);
  void NextSong();
  void PreviousSong();

private:
  template <class tMsg>
  void Post();
};
