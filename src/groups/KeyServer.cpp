#include "groups/KeyServer.h"

#include "kernel/KernelLock.h"
#include "kernel/PackageStandIn.h"
#include "kernel/Trace.h"

void tKeyServer::Subscribe(int16_t subscriberKey, tMailAddress address) {
  tKernelLockScope lock;
  if (count_ >= kMaxSubscribers) return;
  subscribers_[count_++] = tSubscriber{subscriberKey, address};
}

void tKeyServer::Unsubscribe(int16_t subscriberKey, tMailAddress address) {
  tKernelLockScope lock;
  for (int i = 0; i < count_; ++i)
    if (subscribers_[i].Key == subscriberKey && subscribers_[i].Address == address) {
      for (int j = i + 1; j < count_; ++j) subscribers_[j - 1] = subscribers_[j];
      --count_;
      return;
    }
}

void tKeyServer::PublishKeyDown(int32_t keyCode) { Publish(kMsgKYKeyDown, keyCode); }

void tKeyServer::PublishKeyUp(int32_t keyCode) { Publish(kMsgKYKeyUp, keyCode); }

bool tKeyServer::TakeKeyPressed() {
  tKernelLockScope lock;
  bool pressed = keyPressed_;
  keyPressed_ = false;
  return pressed;
}

void tKeyServer::Publish(int32_t messageNumber, int32_t keyCode) {
  tKernelLockScope lock;
  keyPressed_ = true;
  DebugPrint("KeyServer: key %s %i\n", messageNumber == kMsgKYKeyDown ? "down" : "up", keyCode);
  // Copy first: a delivery may change the list (a subscriber leaving).
  tSubscriber subscribers[kMaxSubscribers];
  int count = count_;
  for (int i = 0; i < count; ++i) subscribers[i] = subscribers_[i];
  if (!deliver_) return;
  for (int i = 0; i < count; ++i)
    deliver_(subscribers[i].Address, messageNumber, subscribers[i].Key, keyCode);
}

tKeyServer& GetKeyServer() {
  static tKeyServer server;
  return server;
}

void KeyServerTask(void* registrationRecord) {
  StartCallbackPackageStandIn(registrationRecord, kKeyServerPackageId, true);
}
