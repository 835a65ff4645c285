#pragma once
// Messages: counted objects that travel by handle into the queue of the
// destination mailbox. Numbers 0..9999 are ordinary messages; 10000 and up
// are certified requests, which carry a reply address and whose sender
// blocks until the reply has arrived.
//
// A message lives in its sender's handle, then in exactly one mailbox queue
// (guarded by the kernel lock), then in its receiver's handle.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Ref.h"

// Result codes of sending and receiving.
enum : int {
  kMailOk = 0,
  kMailNoDestination = 10000,     // the destination is not a live mailbox
  kMailTimedOut = 10002,          // a time-out reply was taken from the queue
  kMailNothingToReceive = 10100,  // empty queue, or shutting down
  kMailNoReplyAddress = 10201,    // a certified request without a live reply address
  kMailWrongReply = 10300,        // a reply of another package or number
  kMailShutDown = -1,             // a wait ended by shutdown
};

inline constexpr int16_t kFirstCertifiedNumber = 10000;

class tMessage {
public:
  tMessage() = default;
  tMessage(int32_t package, int16_t messageNumber) : packageId(package), number(messageNumber) {}
  virtual ~tMessage() = default;
  tMessage(const tMessage&) = delete;
  tMessage& operator=(const tMessage&) = delete;

  bool IsCertified() const { return number >= kFirstCertifiedNumber; }

  int32_t packageId = 0;  // the owning package; 0 for error replies
  int16_t number = 0;
  int16_t targetSlot = -1;  // the slot the sender addressed, before any alias
  // Queue links; declared so that the previous link is released first.
  tRef<tMessage> next;
  tRef<tMessage> previous;
};

class tCertifiedMessage : public tMessage {
public:
  tCertifiedMessage() = default;
  tCertifiedMessage(int32_t package, int16_t messageNumber) : tMessage(package, messageNumber) {}

  tMailAddress replyAddress;
};

// Queued by the kernel itself: number 0 for a time-out (code 10002), number
// -1 for a wait at shutdown.
class tMessageError : public tMessage {
public:
  tMessageError() = default;
  tMessageError(int16_t messageNumber, int32_t code) : tMessage(0, messageNumber), errorCode(code) {}

  bool IsErrorReply() const { return packageId == 0 && number == 0; }

  int32_t errorCode = 0;
};

using tMessageRef = tRef<tMessage>;
using tCertifiedMessageRef = tRef<tCertifiedMessage>;
using tMessageErrorRef = tRef<tMessageError>;

// A message handle of a derived class, for reading a received message whose
// package and number the receiver has checked.
template <class T>
T* MessageAs(const tMessageRef& message) {
  return static_cast<T*>(message.Get());
}
