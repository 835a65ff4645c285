#pragma once
// The key server (package 11): the entry of the unit's keys into the
// firmware. The shell calls PublishKeyDown / PublishKeyUp for every key going
// down or up; each subscriber receives the key with the key it subscribed
// under.
//
// Until mailboxes can carry tMsgKYKeyDown / tMsgKYKeyUp, a delivery hook
// stands for the post to the subscriber's address.
//
// Thread ownership: publishing runs on the caller's thread (the shell's
// window thread) with the kernel lock held; Subscribe and Unsubscribe may run
// on any thread. The subscriber list is guarded by the kernel lock.

#include <cstdint>

#include "kernel/MailAddress.h"

// Message numbers of package 11.
inline constexpr int32_t kKeyServerPackageId = 11;
inline constexpr int32_t kMsgKYKeyDown = 0;
inline constexpr int32_t kMsgKYKeyUp = 1;
inline constexpr int32_t kMsgKYMouseStatus = 4;

class tKeyServer {
public:
  static constexpr int kMaxSubscribers = 2;

  struct tSubscriber {
    int16_t Key;
    tMailAddress Address;
  };

  // Stand-in for posting {subscriber key, key code} as message number to
  // the address. Null drops the keys (no package listens yet).
  using tDeliveryHook = void (*)(tMailAddress address, int32_t messageNumber, int16_t subscriberKey,
                                 int32_t keyCode);

  // With kMaxSubscribers present the subscription is refused silently.
  void Subscribe(int16_t subscriberKey, tMailAddress address);
  void Unsubscribe(int16_t subscriberKey, tMailAddress address);

  void PublishKeyDown(int32_t keyCode);
  void PublishKeyUp(int32_t keyCode);

  int SubscriberCount() const { return count_; }
  void SetDeliveryHook(tDeliveryHook hook) { deliver_ = hook; }
  // The event generator's "a key was pressed" mark, read and cleared by
  // the demo tour.
  bool TakeKeyPressed();

private:
  void Publish(int32_t messageNumber, int32_t keyCode);

  tSubscriber subscribers_[kMaxSubscribers] = {};
  int count_ = 0;
  tDeliveryHook deliver_ = nullptr;
  bool keyPressed_ = false;
};

// The key server's one state object.
tKeyServer& GetKeyServer();

// Entry of the "KeyServer" callback package: registers package 11 on the
// "Initialization" thread with the shared callback mailbox; every message it
// receives is dropped, since the key server handles none.
void KeyServerTask(void* registrationRecord);
