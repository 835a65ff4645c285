#pragma once
// The key server's messages (package 11): a key going down or up, posted to
// each subscriber with the key it subscribed under, and the pointer status
// that no part of this system publishes. The group manager handles them.

#include <cstdint>

#include "kernel/Message.h"

inline constexpr int32_t kKeyServerPackageId = 11;

enum eKeyServerMessage : int16_t {
  kMsgKYKeyDown = 0,
  kMsgKYKeyUp = 1,
  kMsgKYMouseStatus = 4,
};

// A key going down (kMsgKYKeyDown) or up (kMsgKYKeyUp): one layout, so a
// receiver reads either through this base.
class tKeyServerKeyMessage : public tMessage {
public:
  tKeyServerKeyMessage(int16_t number, int16_t subscriberKey, int32_t code)
      : tMessage(kKeyServerPackageId, number), SubscriberKey(subscriberKey), KeyCode(code) {}
  int16_t SubscriberKey;
  int32_t KeyCode;
};

class tMsgKYKeyDown : public tKeyServerKeyMessage {
public:
  explicit tMsgKYKeyDown(int16_t subscriberKey = 0, int32_t code = 0)
      : tKeyServerKeyMessage(kMsgKYKeyDown, subscriberKey, code) {}
};

class tMsgKYKeyUp : public tKeyServerKeyMessage {
public:
  explicit tMsgKYKeyUp(int16_t subscriberKey = 0, int32_t code = 0)
      : tKeyServerKeyMessage(kMsgKYKeyUp, subscriberKey, code) {}
};

class tMsgKYMouseStatus : public tMessage {
public:
  tMsgKYMouseStatus() : tMessage(kKeyServerPackageId, kMsgKYMouseStatus) {}
  int16_t SubscriberKey = 0;
  uint8_t ButtonDown = 0;
  int32_t X = 0;
  int32_t Y = 0;
};
