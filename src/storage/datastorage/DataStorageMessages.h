#pragma once
// The messages of the DataStorage package (package 6). Nearly every request
// runs synchronously through the proxy; these three are posted for work the
// caller wants done later on the "DataStorage" task's own thread.

#include <cstdint>
#include <cstring>

#include "kernel/Message.h"

inline constexpr int32_t kDataStoragePackage = 6;

enum : int16_t {
  kMsgDSDeleteAllWaypointsExceptInRoute = 22,
  kMsgDSSaveModeTree = 124,
  kMsgDSReceiveVoxaMessage = 152,
};

class tMsgDSDeleteAllWaypointsExceptInRoute : public tMessage {
public:
  tMsgDSDeleteAllWaypointsExceptInRoute()
      : tMessage(kDataStoragePackage, kMsgDSDeleteAllWaypointsExceptInRoute) {}
};

class tMsgDSSaveModeTree : public tMessage {
public:
  tMsgDSSaveModeTree() : tMessage(kDataStoragePackage, kMsgDSSaveModeTree) {}
};

class tMsgDSReceiveVoxaMessage : public tMessage {
public:
  static constexpr int32_t kDataBytes = 512;
  tMsgDSReceiveVoxaMessage() : tMessage(kDataStoragePackage, kMsgDSReceiveVoxaMessage) {}
  tMsgDSReceiveVoxaMessage(const uint8_t (&bytes)[kDataBytes], uint16_t length)
      : tMessage(kDataStoragePackage, kMsgDSReceiveVoxaMessage), Length(length) {
    memcpy(Data, bytes, sizeof Data);
  }

  uint8_t Data[kDataBytes] = {};
  uint16_t Length = 0;
};

// The task's handling of one message taken from its mailbox: a message of
// another package or with a number that has no handler is released without
// effect. Exposed for the tests; the task calls it for every message.
void HandleDataStorageMessage(const tMessageRef& message);
