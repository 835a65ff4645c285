/*
 * Keeps a short list of subscribers and sends each of them a message when a key goes down or up.
 * Both publish calls end in Publish, which sets the key-pressed mark and copies the list under the
 * kernel lock, then sends from the copy after releasing it. A subscriber added or removed during
 * the sends therefore counts only from the next key on.
 */
#include "groups/KeyServer.h"

#include <cstdio>

#include "diagnostics/PackageTests.h"
#include "kernel/CallbackPackage.h"
#include "kernel/Checksum.h"
#include "kernel/ComPort.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"

namespace {

constexpr int16_t kNmeaPort = 0;
constexpr int32_t kKeySendTimeoutMs = 1000;

}  // namespace

void tKeyServer::Subscribe(int16_t subscriberKey, tMailAddress address) {
  tKernelLockScope lock;
  if (count_ >= kMaxSubscribers) return;
  // Duplicates are not looked for: the same key and address subscribed twice fill two places and
  // get two messages per key.
  subscribers_[count_++] = tSubscriber{subscriberKey, address};
}

void tKeyServer::Unsubscribe(int16_t subscriberKey, tMailAddress address) {
  tKernelLockScope lock;
  for (int i = 0; i < count_; ++i)
    if (subscribers_[i].Key == subscriberKey && subscribers_[i].Address == address) {
      // Closes the gap so the rest keep their order. Only the first match goes, so a pair
      // subscribed twice needs two calls.
      for (int j = i + 1; j < count_; ++j) subscribers_[j - 1] = subscribers_[j];
      --count_;
      return;
    }
}

int tKeyServer::SubscriberCount() const {
  tKernelLockScope lock;
  return count_;
}

void tKeyServer::PublishKeyDown(int32_t keyCode) {
  if (tPackageTests::KeyEchoOn()) {
    const tCharRef text = FormatKeyEcho(keyCode).ToUtf8();
    Serial.Send(kNmeaPort, text.Get(), text.Length());
  }
  Publish(kMsgKYKeyDown, keyCode);
}

void tKeyServer::PublishKeyUp(int32_t keyCode) { Publish(kMsgKYKeyUp, keyCode); }

bool tKeyServer::TakeKeyPressed() {
  tKernelLockScope lock;
  // Read and clear share one lock, so a mark set by another thread in between cannot be lost.
  bool pressed = keyPressed_;
  keyPressed_ = false;
  return pressed;
}

void tKeyServer::ResetForTest() {
  tKernelLockScope lock;
  count_ = 0;
  keyPressed_ = false;
}

void tKeyServer::Publish(int16_t messageNumber, int32_t keyCode) {
  // A copy of the list: a subscriber may leave while the keys travel.
  tSubscriber subscribers[kMaxSubscribers];
  int count = 0;
  {
    tKernelLockScope lock;
    keyPressed_ = true;
    count = count_;
    for (int i = 0; i < count; ++i) subscribers[i] = subscribers_[i];
  }
  for (int i = 0; i < count; ++i) {
    tMessageRef message;
    if (messageNumber == kMsgKYKeyDown)
      message = tMessageRef(tRef<tMsgKYKeyDown>::New(subscribers[i].Key, keyCode));
    else
      message = tMessageRef(tRef<tMsgKYKeyUp>::New(subscribers[i].Key, keyCode));
    // A subscriber whose mailbox is gone misses the key; the others still
    // get it.
    if (message) MailboxTable.Send(subscribers[i].Address, std::move(message), kKeySendTimeoutMs);
  }
}

tString FormatKeyEcho(int32_t keyCode) {
  char body[32];
  // The checksum is appended before the "$" goes in front, since NMEA leaves that sign out of the
  // sum. The longest body, for -2147483648, has 19 characters.
  std::snprintf(body, sizeof body, "PQXVKEY,%i", int(keyCode));
  tString text(body);
  AppendNmeaChecksum(text);
  char sentence[48];
  const tCharRef bytes = text.ToUtf8();
  std::snprintf(sentence, sizeof sentence, "$%s\r\n", bytes.Get());
  return tString(sentence);
}

tKeyServer& GetKeyServer() {
  static tKeyServer server;
  return server;
}

void KeyServerTask(void* registrationRecord) {
  RegisterCallbackPackage(registrationRecord, kKeyServerPackageId, true);
}
