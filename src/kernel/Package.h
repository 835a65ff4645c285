#pragma once
// The base of every package proxy ("tPackage..." / "tInterface..."): built on
// the caller's stack with the package id, it looks up the package's primary
// component once and owns a private reply mailbox for certified requests.
//
// A proxy and its reply mailbox belong to the thread that built it; only that
// thread sends through it and waits on it. It holds one of the 100 mailbox
// slots while it lives, so it is built for the call at hand and dropped.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Mailbox.h"
#include "kernel/Message.h"

class tPackage {
public:
  explicit tPackage(int32_t componentId);
  virtual ~tPackage() = default;
  tPackage(const tPackage&) = delete;
  tPackage& operator=(const tPackage&) = delete;

  // The primary component's address at construction, {-1, 0} when none.
  tMailAddress GetAddress() const { return targetAddress_; }
  bool IsConnected() const { return connected_; }
  int32_t ComponentId() const { return componentId_; }
  tMailAddress ReplyAddress() const { return replyAddress_; }

  // Sends a certified request to the package and waits for its reply, which
  // must be of this package with number expectedNumber (else 10300). After
  // any failure the reply mailbox moves to a new address, so a late reply is
  // refused. On success *reply holds the reply.
  int SendAndWait(tRef<tCertifiedMessage> request, int16_t expectedNumber, tMessageRef* reply,
                  int32_t timeout = -1);

  // An ordinary message to the package.
  int Send(tMessageRef message, int32_t timeout = -1);

protected:
  bool connected_ = false;
  int32_t componentId_ = 0;
  tMailAddress targetAddress_;
  tMailbox replyMailbox_;
  tMailAddress replyAddress_;
};
