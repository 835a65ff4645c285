#pragma once
// The group manager's proxy (package 10), as far as it is built here: the
// notice that a stored option changed and the least of the sound options'
// hand-over (the group manager keeps them for its key beep). Built on the
// caller's stack for the call at hand.

#include <cstdint>

#include "kernel/Message.h"
#include "kernel/Package.h"

inline constexpr int32_t kGroupManagerPackageId = 10;
inline constexpr int16_t kMsgGMSetSoundOptions = 14;
inline constexpr int16_t kMsgGMOptionsChanged = 16;

// The sound options as three int32 (key sounds in the low byte of the
// first); the audio package sends them whenever they are saved.
class tMsgGMSetSoundOptions : public tMessage {
public:
  tMsgGMSetSoundOptions() : tMessage(kGroupManagerPackageId, kMsgGMSetSoundOptions) {}
  int32_t Options[3] = {};
};

// Every package sends it after it changed a stored option.
class tMsgGMOptionsChanged : public tMessage {
public:
  tMsgGMOptionsChanged() : tMessage(kGroupManagerPackageId, kMsgGMOptionsChanged) {}
};

class tInterfaceGroupManager : public tPackage {
public:
  tInterfaceGroupManager() : tPackage(kGroupManagerPackageId) {}
  // Posts tMsgGMOptionsChanged; the group manager's result of the send
  // (10000 while no group manager is registered).
  int32_t OptionsChanged();
  // Posts tMsgGMSetSoundOptions; the result of the send.
  int32_t SetSoundOptions(const int32_t (&options)[3]);
};
