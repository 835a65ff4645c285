#pragma once
// The group manager's proxy (package 10), built on the caller's stack for
// the call at hand. Each posting method sends one message to the group
// manager's mailbox and returns at once; a send before the group manager
// has registered is refused by the kernel and dropped, as the unit does.
//
// LEAST VERSION beside OptionsChanged: the posts and reads that the window
// framework makes (OpenFirstGroup, OpenGroup, OpenGroupFlutterSpecified,
// OpenWindow, AddWindow, CloseWindow, CloseAllWindows, RequestRedraw,
// KeyFlutter, SetKeyRepeat, RedrawWindow, GetLanguage, the current page)
// and the sound options the audio package hands over (SetSoundOptions),
// until the group manager's interface is built here in full. The messages are in
// groups/GroupManagerMessages.h.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "kernel/Package.h"

struct tInt32Pair;
struct tWindowKey;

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

// Settings object of the chosen language and its value before any choice.
inline constexpr int32_t kLanguageOptionId = 64;
inline constexpr int16_t kLanguageNotChosen = 34;

class tInterfaceGroupManager : public tPackage {
public:
  tInterfaceGroupManager() : tPackage(kGroupManagerPackageId) {}
  // Posts tMsgGMOptionsChanged; the group manager's result of the send
  // (10000 while no group manager is registered).
  int32_t OptionsChanged();
  // Posts tMsgGMSetSoundOptions; the result of the send.
  int32_t SetSoundOptions(const int32_t (&options)[3]);

  // Opens the first page (the window factory, once its start-up work is
  // done).
  void OpenFirstGroup();
  // Replaces the screen's page by that entry of that mode of the mode tree.
  void OpenGroup(int32_t mode, int32_t entry);
  // The same from the entry's stored layout, handing the byte to every
  // window of the page.
  void OpenGroupFlutterSpecified(int32_t mode, int32_t entry, uint8_t flutter);
  // Opens {group, window id} on the overlay stack (no further parameters).
  void OpenWindow(const tInt32Pair& window);
  // Closes every overlay window.
  void CloseAllWindows();
  // The page the screen shows (mode and entry of the mode tree), which the
  // group manager keeps as it opens pages; the layout edit reads it. Any
  // task.
  static void GetCurrentPage(int32_t& mode, int32_t& entry);
  static void SetCurrentPage(int32_t mode, int32_t entry);
  // A window built and registered by its parent: {group, window id}, its key
  // and its full-screen byte.
  void AddWindow(const tInt32Pair& window, const tWindowKey& key, uint8_t fullScreen);
  // Closes the topmost overlay window of that {group, window id}.
  void CloseWindow(const tInt32Pair& window);
  // Level 2 redraws the whole screen, 1 a part, 0 the dirty windows; handed
  // straight to the group manager's state.
  void RequestRedraw(int32_t level);
  // The short refusal tone of a key press nothing takes.
  void KeyFlutter();
  // Auto-repeat of a key group (0..3, the arrows) for that window.
  void SetKeyRepeat(const tInt32Pair& window, int32_t keyCode, uint8_t on, int32_t intervalMs);
  // Redraws one registered window at the next composition (level 2).
  void RedrawWindow(tMailAddress factory, int32_t sequence, int32_t level);
  // The language option (object 64); 34 before a language was chosen. A
  // missing or unreadable object is written back with 34.
  void GetLanguage(int32_t& language);

private:
  void Post(tMessageRef message);
};
