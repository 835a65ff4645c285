/*
 * Gives callers two ways to the tone engine. Tone programs, LockedNoOp and the notice of a written
 * record 104 call the engine directly on the caller's thread; sound options, voices and wave-file
 * commands travel as arena messages to the audio task, whose handlers act on them. A message's
 * fields must be filled in before Send, as the task may read them from then on. When the arena has
 * no room for a message, the call returns without sending and without a sign to the caller.
 */
#include "alarms/PackageAudio.h"

#include <utility>

#include "alarms/AudioEngine.h"
#include "alarms/AudioMessages.h"
#include "alarms/SoundOptions.h"
#include "events/PackageEventGenerator.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/SettingsIds.h"

tPackageAudio::tPackageAudio() : tPackage(kAudioPackageId) {}

void tPackageAudio::PlaySequence(const tAudioSequenceRef& program, int32_t noInterrupt, int32_t& id) {
  AudioEngine.PlayProgram(program, noInterrupt, id);
}

void tPackageAudio::StopSequence(int32_t id) { AudioEngine.StopProgram(id); }

void tPackageAudio::LockedNoOp() { AudioEngine.LockedNoOp(); }

// The record is saved first, then the group manager and the event generator get the same three
// words. The message comes last, so when none can be made those steps are already done and only
// the engine's volume is not updated.
void tPackageAudio::SaveSoundOptions(const tSoundOptions& options) {
  SaveSettings(kSoundOptionsObject, 0, options, &WriteSoundOptions, false);
  int32_t words[3];
  options.ToWords(words);
  tInterfaceGroupManager().SetSoundOptions(words);
  tPackageEventGenerator().SetSoundRecord(words[0], words[1], words[2]);
  tRef<tMsgAUSetSoundOptions> message = tRef<tMsgAUSetSoundOptions>::New();
  if (!message) return;
  for (int i = 0; i < 3; ++i) message->Options[i] = words[i];
  Send(tMessageRef(std::move(message)), 1000);
}

void tPackageAudio::LoadSoundOptions(tSoundOptions& options) {
  // Defaults go in first, so nothing the caller left in options can serve as a starting value for
  // the read.
  options = tSoundOptions{};
  ReadSettingsWithDefaults(kSoundOptionsObject, 0, options, &ReadSoundOptions, &WriteSoundOptions);
}

void tPackageAudio::ReadOption104(tAudioRecord104& record) {
  record = tAudioRecord104{};
  ReadSettingsWithDefaults(kAudioRecord104Object, 0, record, &ReadAudioRecord104, &WriteAudioRecord104);
}

void tPackageAudio::WriteOption104(const tAudioRecord104& record) {
  SaveSettings(kAudioRecord104Object, 0, record, &WriteAudioRecord104, false);
  // Follows the save, since it tells the engine that the record has been written.
  AudioEngine.OnAudioRecord104Written();
}

template <class tMsg>
void tPackageAudio::Post() {
  tRef<tMsg> message = tRef<tMsg>::New();
  if (message) Send(tMessageRef(std::move(message)), 1000);
}

void tPackageAudio::PlayVoice(const tVoiceRecord& voice, int32_t noInterrupt) {
  tRef<tMsgAUPlayVoice> message = tRef<tMsgAUPlayVoice>::New();
  if (!message) return;
  // The copy shares the sample block through its counted handle, so the samples must not be
  // changed once the voice is sent.
  message->Voice = voice;
  message->NoInterrupt = noInterrupt;
  Send(tMessageRef(std::move(message)), 1000);
}

void tPackageAudio::PlayVoiceList(const tVoiceListHeader& list, int32_t noInterrupt,
                                  const tVoiceRecord& voice) {
  tRef<tMsgAUPlayVoiceList> message = tRef<tMsgAUPlayVoiceList>::New();
  if (!message) return;
  message->Header = list;
  message->NoInterrupt = noInterrupt;
  message->Voice = voice;
  Send(tMessageRef(std::move(message)), 1000);
}

void tPackageAudio::PlayFile(const tString& fileName) {
  tRef<tMsgAUPlayFile> message = tRef<tMsgAUPlayFile>::New();
  if (!message) return;
  message->FileName = fileName;
  Send(tMessageRef(std::move(message)), 1000);
}

void tPackageAudio::PlayPlaylist(const tString& name, int32_t value) {
  tRef<tMsgAUPlayPlaylist> message = tRef<tMsgAUPlayPlaylist>::New();
  if (!message) return;
  message->Name = name;
  message->Value = value;
  Send(tMessageRef(std::move(message)), 1000);
}

void tPackageAudio::StopWaveFile() { Post<tMsgAUStopWaveFile>(); }
void tPackageAudio::PauseWaveFile() { Post<tMsgAUPauseWaveFile>(); }
// Of the wave-file commands only the two winding ones make the task call the engine, and that call
// is LockedNoOp.
void tPackageAudio::FastForwardWaveFile() { Post<tMsgAUFastForwardWaveFile>(); }
void tPackageAudio::FastReverseWaveFile() { Post<tMsgAUFastReverseWaveFile>(); }
void tPackageAudio::ResumeWaveFile() { Post<tMsgAUResumeWaveFile>(); }
void tPackageAudio::LoadSavedWaveFileSettings() { Post<tMsgAULoadSavedWaveFileSettings>(); }
void tPackageAudio::NextSong() { Post<tMsgAUNextSong>(); }
void tPackageAudio::PreviousSong() { Post<tMsgAUPreviousSong>(); }
