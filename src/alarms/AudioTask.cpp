#include "alarms/AudioTask.h"

#include "alarms/AudioEngine.h"
#include "alarms/AudioMessages.h"
#include "alarms/SoundOptions.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"

namespace {

using tHandler = void (*)(const tMessageRef& message);

void SetSoundOptions(const tMessageRef& message) {
  AudioEngine.SetVolume(tSoundOptions::FromWords(MessageAs<tMsgAUSetSoundOptions>(message)->Options));
}

void PlayVoice(const tMessageRef& message) {
  const auto* voice = MessageAs<tMsgAUPlayVoice>(message);
  AudioEngine.PlayWaveData(voice->Voice, voice->NoInterrupt);
}

// Winding a wave file waits only until no engine operation runs.
void WindWaveFile(const tMessageRef&) { AudioEngine.LockedNoOp(); }

// Wave files, playlists and voice lists are not played by this unit.
void NoAction(const tMessageRef&) {}

constexpr tHandler MessageHandlers[kAudioMessageNumbers] = {
    nullptr,  // 0
    &SetSoundOptions,
    nullptr,  // 2
    &PlayVoice,
    &NoAction,      // 4 voice list
    &NoAction,      // 5 wave data result
    &NoAction,      // 6 play file
    nullptr,        // 7
    &NoAction,      // 8 stop wave file
    &NoAction,      // 9 pause
    &WindWaveFile,  // 10 fast forward
    &WindWaveFile,  // 11 fast reverse
    &NoAction,      // 12 resume
    &NoAction,      // 13 saved wave-file settings
    &NoAction,      // 14 playlist
    &NoAction,      // 15 next song
    &NoAction,      // 16 previous song
};

}  // namespace

void HandleAudioMessage(const tMessageRef& message) {
  if (message.IsEmpty() || message->packageId != kAudioPackageId) return;
  const int16_t number = message->number;
  if (number < 0 || number >= kAudioMessageNumbers || MessageHandlers[number] == nullptr) return;
  MessageHandlers[number](message);
}

void AudioTask(void*) {
  tMailboxRef mailbox = tMailboxRef::New();
  if (mailbox) AudioEngine.SetTaskAddress(mailbox->Address());
  TaskStartedEvent.Set();
  AllTasksCreatedEvent.Wait();
  AudioEngine.StartThread();
  if (mailbox.IsEmpty()) return;
  ComponentServer.RegisterComponent(kAudioPackageId, kPackagePriority, mailbox->Address());
  // After shutdown a wait returns at once and nothing can be taken: the
  // task ends rather than spin.
  while (!IsShuttingDown()) {
    if (mailbox->Wait() != kMailOk) continue;
    tMessageRef message;
    if (mailbox->Receive(&message) != kMailOk) continue;
    HandleAudioMessage(message);
  }
}
