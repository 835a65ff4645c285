#pragma once
// Messages of the audio package (package 3). Tone programs do not travel as
// messages: the proxy hands them to the engine directly.
//
// A message belongs to its sender until sent, then to the Audio task, which
// handles it and lets it go.

#include <cstdint>

#include "alarms/WaveData.h"
#include "kernel/Message.h"
#include "kernel/String.h"

inline constexpr int32_t kAudioPackageId = 3;

enum : int16_t {
  kMsgAUSetSoundOptions = 1,
  kMsgAUPlayVoice = 3,
  kMsgAUPlayVoiceList = 4,
  kMsgAUWaveDataResult = 5,
  kMsgAUPlayFile = 6,
  kMsgAUStopWaveFile = 8,
  kMsgAUPauseWaveFile = 9,
  kMsgAUFastForwardWaveFile = 10,
  kMsgAUFastReverseWaveFile = 11,
  kMsgAUResumeWaveFile = 12,
  kMsgAULoadSavedWaveFileSettings = 13,
  kMsgAUPlayPlaylist = 14,
  kMsgAUNextSong = 15,
  kMsgAUPreviousSong = 16,
};
// Numbers the Audio task looks up in its handler table.
inline constexpr int16_t kAudioMessageNumbers = 22;

// Sets package 3 and the number.
template <int16_t kNumber>
class tAudioMessage : public tMessage {
public:
  tAudioMessage() : tMessage(kAudioPackageId, kNumber) {}
};

class tMsgAUSetSoundOptions : public tAudioMessage<kMsgAUSetSoundOptions> {
public:
  int32_t Options[3] = {};  // tSoundOptions::ToWords
};

class tMsgAUPlayVoice : public tAudioMessage<kMsgAUPlayVoice> {
public:
  tVoiceRecord Voice;
  int32_t NoInterrupt = 0;
};

// A voice list: a header of two values and a list of 16-byte entries.
struct tVoiceListHeader {
  int32_t First = 0;
  int32_t Second = 0;
  tRef<uint8_t> List;
};

class tMsgAUPlayVoiceList : public tAudioMessage<kMsgAUPlayVoiceList> {
public:
  tVoiceListHeader Header;
  int32_t NoInterrupt = 0;
  tVoiceRecord Voice;
};

class tMsgAUWaveDataResult : public tAudioMessage<kMsgAUWaveDataResult> {
public:
  int16_t First = 0;
  int32_t Second = 0;
};

class tMsgAUPlayFile : public tAudioMessage<kMsgAUPlayFile> {
public:
  tString FileName;
};

class tMsgAUStopWaveFile : public tAudioMessage<kMsgAUStopWaveFile> {};
class tMsgAUPauseWaveFile : public tAudioMessage<kMsgAUPauseWaveFile> {};
class tMsgAUFastForwardWaveFile : public tAudioMessage<kMsgAUFastForwardWaveFile> {};
class tMsgAUFastReverseWaveFile : public tAudioMessage<kMsgAUFastReverseWaveFile> {};
class tMsgAUResumeWaveFile : public tAudioMessage<kMsgAUResumeWaveFile> {};
class tMsgAULoadSavedWaveFileSettings : public tAudioMessage<kMsgAULoadSavedWaveFileSettings> {};

class tMsgAUPlayPlaylist : public tAudioMessage<kMsgAUPlayPlaylist> {
public:
  tString Name;
  int32_t Value = 0;
};

class tMsgAUNextSong : public tAudioMessage<kMsgAUNextSong> {};
class tMsgAUPreviousSong : public tAudioMessage<kMsgAUPreviousSong> {};
