#pragma once
// The group manager's proxy (package 10), as far as it is built here: the
// notice that a stored option changed, the redraw request and the chosen
// language (the least of both until the group manager is built). Built on
// the caller's stack for the call at hand.

#include <cstdint>

#include "kernel/Message.h"
#include "kernel/Package.h"

inline constexpr int32_t kGroupManagerPackageId = 10;
inline constexpr int16_t kMsgGMOptionsChanged = 16;
// The language option's answer while no language was chosen.
inline constexpr int32_t kNoLanguageChosenOption = 34;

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
  // Level 2 a full redraw, 1 partial, 0 the dirty windows.
  void RequestRedraw(int32_t level);
  // The chosen language (option 64); 34 while none was chosen.
  int32_t GetLanguage(int32_t& language);
};
