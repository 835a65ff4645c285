#pragma once
// Messages of the group manager (package 10) that are built so far; the
// numbers are the package's own. Each is posted by tInterfaceGroupManager
// and released by the group manager's task once handled.
//
// LEAST VERSION: the messages the window framework posts, until the group
// manager's message set is built here in full.

#include <cstdint>

#include "groups/InterfaceGroupManager.h"
#include "kernel/Message.h"
#include "windows/WindowKey.h"

enum eGroupManagerMessage : int16_t {
  kMsgGMOpenFirstGroup = 0,
  kMsgGMOpenGroup = 1,
  kMsgGMOpenGroupFlutterSpecified = 2,
  kMsgGMOpenWindow = 3,
  kMsgGMAddWindow = 6,
  kMsgGMCloseWindow = 7,
  kMsgGMCloseAllWindows = 8,
  kMsgGMKeyFlutter = 15,
  kMsgGMSetKeyRepeat = 17,
  kMsgGMRedrawWindow = 28,
};

class tMsgGMOpenFirstGroup : public tMessage {
public:
  tMsgGMOpenFirstGroup() : tMessage(kGroupManagerPackageId, kMsgGMOpenFirstGroup) {}
};

class tMsgGMOpenGroup : public tMessage {
public:
  tMsgGMOpenGroup() : tMessage(kGroupManagerPackageId, kMsgGMOpenGroup) {}
  int32_t Mode = 0;
  int32_t Entry = 0;
};

class tMsgGMOpenGroupFlutterSpecified : public tMessage {
public:
  tMsgGMOpenGroupFlutterSpecified() : tMessage(kGroupManagerPackageId, kMsgGMOpenGroupFlutterSpecified) {}
  int32_t Mode = 0;
  int32_t Entry = 0;
  uint8_t Parameter = 0;
};

class tMsgGMOpenWindow : public tMessage {
public:
  tMsgGMOpenWindow() : tMessage(kGroupManagerPackageId, kMsgGMOpenWindow) {}
  int32_t Group = 0;
  int32_t WindowId = 0;
};

class tMsgGMCloseAllWindows : public tMessage {
public:
  tMsgGMCloseAllWindows() : tMessage(kGroupManagerPackageId, kMsgGMCloseAllWindows) {}
};

class tMsgGMAddWindow : public tMessage {
public:
  tMsgGMAddWindow() : tMessage(kGroupManagerPackageId, kMsgGMAddWindow) {}
  int32_t Group = 0;
  int32_t WindowId = 0;
  tWindowKey Key;  // its id holds the window
  uint8_t FullScreen = 0;
};

class tMsgGMCloseWindow : public tMessage {
public:
  tMsgGMCloseWindow() : tMessage(kGroupManagerPackageId, kMsgGMCloseWindow) {}
  int32_t Group = 0;
  int32_t WindowId = 0;
};

class tMsgGMKeyFlutter : public tMessage {
public:
  tMsgGMKeyFlutter() : tMessage(kGroupManagerPackageId, kMsgGMKeyFlutter) {}
};

class tMsgGMSetKeyRepeat : public tMessage {
public:
  tMsgGMSetKeyRepeat() : tMessage(kGroupManagerPackageId, kMsgGMSetKeyRepeat) {}
  int32_t Group = 0;
  int32_t WindowId = 0;
  int32_t KeyCode = 0;
  uint8_t On = 0;
  int32_t IntervalMs = 0;
};

class tMsgGMRedrawWindow : public tMessage {
public:
  tMsgGMRedrawWindow() : tMessage(kGroupManagerPackageId, kMsgGMRedrawWindow) {}
  tMailAddress Factory;
  int32_t Sequence = 0;
  int32_t Level = 0;
};
