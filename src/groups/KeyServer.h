#pragma once
// The key server (package 11): the entry of the unit's keys into the
// firmware. The shell calls PublishKeyDown / PublishKeyUp for every key going
// down or up; each subscriber is posted tMsgKYKeyDown / tMsgKYKeyUp with the
// key it subscribed under. While the tests package's key-echo flag is set,
// every key press is also echoed on serial port 0 as "$PQXVKEY,<code>*hh".
//
// Thread ownership: publishing runs on the caller's thread (the shell's
// window thread); Subscribe and Unsubscribe may run on any thread. The
// subscriber list and the key-pressed flag are guarded by the kernel lock;
// the posts and the echo happen outside it.

#include <cstdint>

#include "groups/KeyServerMessages.h"
#include "kernel/KeyCode.h"
#include "kernel/MailAddress.h"
#include "kernel/String.h"

class tKeyServer {
public:
  static constexpr int kMaxSubscribers = 2;

  struct tSubscriber {
    int16_t Key;
    tMailAddress Address;
  };

  // With kMaxSubscribers present the subscription is refused silently. The
  // same address may subscribe under several keys.
  void Subscribe(int16_t subscriberKey, tMailAddress address);
  void Unsubscribe(int16_t subscriberKey, tMailAddress address);

  void PublishKeyDown(int32_t keyCode);
  void PublishKeyUp(int32_t keyCode);

  int SubscriberCount() const;
  // The event generator's "a key was pressed" mark, read and cleared by
  // the demo tour.
  bool TakeKeyPressed();
  // Back to the state of a fresh program (tests).
  void ResetForTest();

private:
  void Publish(int16_t messageNumber, int32_t keyCode);

  tSubscriber subscribers_[kMaxSubscribers] = {};
  int count_ = 0;
  bool keyPressed_ = false;
};

// The key server's one state object.
tKeyServer& GetKeyServer();

// "$PQXVKEY,<code>*hh\r\n": the echo of a key press on serial port 0.
tString FormatKeyEcho(int32_t keyCode);

// Entry of the "KeyServer" callback package: registers package 11 on the
// "Initialization" thread with the shared callback mailbox; every message it
// receives is dropped, since the key server handles none.
void KeyServerTask(void* registrationRecord);
