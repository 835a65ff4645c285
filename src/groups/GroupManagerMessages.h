#pragma once
// The group manager's messages (package 10), numbers 0..34; 5 and 33 have
// no class. All are posted (none is a certified request) by
// tInterfaceGroupManager and handled one at a time by the "GroupManager"
// task, which releases each once handled. Strings and references in a
// payload are shared with the sender, not copied.

#include <cstdint>

#include "groups/InterfaceGroupManager.h"
#include "kernel/Message.h"
#include "kernel/Ref.h"
#include "kernel/String.h"
#include "storage/values/DataIdent.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

enum eGroupManagerMessage : int16_t {
  kMsgGMOpenFirstGroup = 0,
  kMsgGMOpenGroup = 1,
  kMsgGMOpenGroupFlutterSpecified = 2,
  kMsgGMOpenWindow = 3,
  kMsgGMOpenDataWindow = 4,
  kMsgGMAddWindow = 6,
  kMsgGMCloseWindow = 7,
  kMsgGMCloseAllWindows = 8,
  kMsgGMSetWindowVisible = 9,
  kMsgGMSetAllWindowsVisible = 10,
  kMsgGMSelectFocusedWindow = 11,
  kMsgGMSelectWindowForReprogram = 12,
  kMsgGMRequestRedraw = 13,
  kMsgGMSetSoundOptions = 14,
  kMsgGMKeyFlutter = 15,
  kMsgGMOptionsChanged = 16,
  kMsgGMSetKeyRepeat = 17,
  kMsgGMAllowDiagonalKeys = 18,
  kMsgGMSetToolTipOptions = 19,
  kMsgGMProcessKeyCommand = 20,
  kMsgGMShutDown = 21,
  kMsgGMEnterStandby = 22,
  kMsgGMExitStandby = 23,
  kMsgGMSetLanguage = 24,
  kMsgGMSetInitialSetupComplete = 25,
  kMsgGMKeyBeep = 26,
  kMsgGMCycleFocusedWindow = 27,
  kMsgGMRedrawWindow = 28,
  kMsgGMSendBuildContextMenuWindowCommand = 29,
  kMsgGMUpdateSystemStatus = 30,
  kMsgGMRemoveSystemStatusMessage = 31,
  kMsgGMSetVoiceFile = 32,
  kMsgGMCycleGroup = 34,
};
// The handler table's length: numbers 0..34.
inline constexpr int16_t kGroupManagerMessageSlots = 35;

// A message of the group manager without a payload.
template <int16_t Number>
class tGroupManagerMessage : public tMessage {
public:
  static constexpr int16_t kNumber = Number;
  tGroupManagerMessage() : tMessage(kGroupManagerPackageId, Number) {}
};

// A {factory group, window id} pair in front of the payload.
template <int16_t Number>
class tGroupManagerWindowMessage : public tGroupManagerMessage<Number> {
public:
  int32_t Group = 0;
  int32_t WindowId = 0;
  tInt32Pair Pair() const { return {Group, WindowId}; }
};

using tMsgGMOpenFirstGroup = tGroupManagerMessage<kMsgGMOpenFirstGroup>;
using tMsgGMCloseAllWindows = tGroupManagerMessage<kMsgGMCloseAllWindows>;
using tMsgGMSelectFocusedWindow = tGroupManagerMessage<kMsgGMSelectFocusedWindow>;
using tMsgGMKeyFlutter = tGroupManagerMessage<kMsgGMKeyFlutter>;
using tMsgGMOptionsChanged = tGroupManagerMessage<kMsgGMOptionsChanged>;
using tMsgGMShutDown = tGroupManagerMessage<kMsgGMShutDown>;
using tMsgGMExitStandby = tGroupManagerMessage<kMsgGMExitStandby>;
using tMsgGMKeyBeep = tGroupManagerMessage<kMsgGMKeyBeep>;
using tMsgGMCycleFocusedWindow = tGroupManagerMessage<kMsgGMCycleFocusedWindow>;
using tMsgGMSendBuildContextMenuWindowCommand = tGroupManagerMessage<kMsgGMSendBuildContextMenuWindowCommand>;
using tMsgGMCycleGroup = tGroupManagerMessage<kMsgGMCycleGroup>;
using tMsgGMCloseWindow = tGroupManagerWindowMessage<kMsgGMCloseWindow>;

class tMsgGMOpenGroup : public tGroupManagerMessage<kMsgGMOpenGroup> {
public:
  int32_t Mode = 0;
  int32_t Entry = 0;
};

class tMsgGMOpenGroupFlutterSpecified : public tGroupManagerMessage<kMsgGMOpenGroupFlutterSpecified> {
public:
  int32_t Mode = 0;
  int32_t Entry = 0;
  uint8_t Parameter = 0;
};

class tMsgGMOpenWindow : public tGroupManagerWindowMessage<kMsgGMOpenWindow> {
public:
  tRef<tAdditionalWindowCreationParameters> Parameters;
};

class tMsgGMOpenDataWindow : public tGroupManagerWindowMessage<kMsgGMOpenDataWindow> {
public:
  tDeviceDataIdent DataSource;
};

// A window built and registered by its parent: its key holds its id.
class tMsgGMAddWindow : public tGroupManagerWindowMessage<kMsgGMAddWindow> {
public:
  tWindowKey Key;
  uint8_t FullScreen = 0;
};

class tMsgGMSetWindowVisible : public tGroupManagerWindowMessage<kMsgGMSetWindowVisible> {
public:
  uint8_t Visible = 0;
};

class tMsgGMSetAllWindowsVisible : public tGroupManagerMessage<kMsgGMSetAllWindowsVisible> {
public:
  int32_t Visible = 0;  // a byte in a 32-bit field
};

class tMsgGMSelectWindowForReprogram : public tGroupManagerMessage<kMsgGMSelectWindowForReprogram> {
public:
  int16_t X = 0;
  int16_t Y = 0;
};

class tMsgGMRequestRedraw : public tGroupManagerMessage<kMsgGMRequestRedraw> {
public:
  int32_t Level = 0;
};

// The key-sound options as three int32: byte 0 of the first switches the
// key beep, byte 1 the key flutter.
class tMsgGMSetSoundOptions : public tGroupManagerMessage<kMsgGMSetSoundOptions> {
public:
  int32_t Options[3] = {};
};

class tMsgGMSetKeyRepeat : public tGroupManagerWindowMessage<kMsgGMSetKeyRepeat> {
public:
  int32_t KeyCode = 0;
  uint8_t On = 0;
  int32_t IntervalMs = 0;
};

class tMsgGMAllowDiagonalKeys : public tGroupManagerWindowMessage<kMsgGMAllowDiagonalKeys> {
public:
  uint8_t Allow = 0;
};

class tMsgGMSetToolTipOptions : public tGroupManagerMessage<kMsgGMSetToolTipOptions> {
public:
  uint8_t Enabled = 0;
};

class tMsgGMProcessKeyCommand : public tGroupManagerMessage<kMsgGMProcessKeyCommand> {
public:
  int32_t Command = 0;
};

class tMsgGMEnterStandby : public tGroupManagerMessage<kMsgGMEnterStandby> {
public:
  uint8_t ShutDown = 0;
};

class tMsgGMSetLanguage : public tGroupManagerMessage<kMsgGMSetLanguage> {
public:
  int32_t Language = 0;
};

class tMsgGMSetInitialSetupComplete : public tGroupManagerMessage<kMsgGMSetInitialSetupComplete> {
public:
  uint8_t Complete = 0;
};

// The window key without its id: the factory's address and the number the
// factory stamped on the window.
class tMsgGMRedrawWindow : public tGroupManagerMessage<kMsgGMRedrawWindow> {
public:
  tMailAddress Factory;
  int32_t Sequence = 0;
  int32_t Level = 0;
};

class tMsgGMUpdateSystemStatus : public tGroupManagerMessage<kMsgGMUpdateSystemStatus> {
public:
  tString Text;
  int32_t Value = 0;
};

class tMsgGMRemoveSystemStatusMessage : public tGroupManagerMessage<kMsgGMRemoveSystemStatusMessage> {
public:
  tString Text;
};

class tMsgGMSetVoiceFile : public tGroupManagerMessage<kMsgGMSetVoiceFile> {
public:
  tString Path;
};
