#include "groups/KeyServer.h"

#include "kernel/KernelLock.h"
#include "kernel/PackageStandIn.h"
#include "kernel/Trace.h"

void tKeyServer::Subscribe(int16_t subscriberKey, tMailAddress address) {
  tKernelLockScope lock;
  if (Count >= kMaxSubscribers) return;
  Subscribers[Count++] = tSubscriber{subscriberKey, address};
}

void tKeyServer::Unsubscribe(int16_t subscriberKey, tMailAddress address) {
  tKernelLockScope lock;
  for (int i = 0; i < Count; ++i)
    if (Subscribers[i].Key == subscriberKey && Subscribers[i].Address == address) {
      for (int j = i + 1; j < Count; ++j) Subscribers[j - 1] = Subscribers[j];
      --Count;
      return;
    }
}

void tKeyServer::PublishKeyDown(int32_t keyCode) { Publish(kMsgKYKeyDown, keyCode); }

void tKeyServer::PublishKeyUp(int32_t keyCode) { Publish(kMsgKYKeyUp, keyCode); }

bool tKeyServer::TakeKeyPressed() {
  tKernelLockScope lock;
  bool pressed = KeyPressed;
  KeyPressed = false;
  return pressed;
}

void tKeyServer::Publish(int32_t messageNumber, int32_t keyCode) {
  tKernelLockScope lock;
  KeyPressed = true;
  DebugPrint("KeyServer: key %s %i\n", messageNumber == kMsgKYKeyDown ? "down" : "up", keyCode);
  // Copy first: a delivery may change the list (a subscriber leaving).
  tSubscriber subscribers[kMaxSubscribers];
  int count = Count;
  for (int i = 0; i < count; ++i) subscribers[i] = Subscribers[i];
  if (!Deliver) return;
  for (int i = 0; i < count; ++i) Deliver(subscribers[i].Address, messageNumber, subscribers[i].Key, keyCode);
}

tKeyServer& GetKeyServer() {
  static tKeyServer server;
  return server;
}

void KeyServerTask(void* registrationRecord) {
  StartCallbackPackageStandIn(registrationRecord, kKeyServerPackageId, true);
}
