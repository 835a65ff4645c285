/*
 * Gives a client its way to reach one component: the target address is looked up at construction,
 * and both send methods use it. SendAndWait attaches the reply mailbox's address, relies on
 * MailboxTable.Send to block until a reply is queued, then receives and checks it. A failed
 * exchange also resets and empties the reply mailbox.
 */
#include "kernel/Package.h"

#include <utility>

#include "kernel/ComponentServer.h"
#include "kernel/MailboxTable.h"

tPackage::tPackage(int32_t componentId) : componentId_(componentId), replyAddress_(replyMailbox_.Address()) {
  targetAddress_ = ComponentServer.PeekPrimaryAddress(componentId);
  connected_ = targetAddress_ != kNoMailAddress;
}

int tPackage::Send(tMessageRef message, int32_t timeout) {
  return MailboxTable.Send(targetAddress_, std::move(message), timeout);
}

int tPackage::SendAndWait(tRef<tCertifiedMessage> request, int16_t expectedNumber, tMessageRef* reply,
                          int32_t timeout) {
  if (!request) return kMailNoDestination;
  request->replyAddress = replyAddress_;
  int result = MailboxTable.Send(targetAddress_, tMessageRef(request), timeout);
  if (result == kMailOk) {
    tMessageRef received;
    result = replyMailbox_.Receive(&received);
    if (result == kMailOk) {
      if (received->packageId == componentId_ && received->number == expectedNumber) {
        if (reply != nullptr) *reply = std::move(received);
      } else {
        result = kMailWrongReply;
      }
    }
  }
  if (result != kMailOk) {
    replyMailbox_.Reset();
    // Read again after Reset, so that the next request carries the mailbox's current address.
    replyAddress_ = replyMailbox_.Address();
    // A reply that slipped in before the move would otherwise answer the
    // next request.
    tMessageRef stale;
    while (replyMailbox_.Receive(&stale) == kMailOk) stale = nullptr;
  }
  return result;
}
