/*
 * Queues messages for one receiver and blocks it until one arrives. A delivery appends under the
 * kernel lock and sets the event; the waiting side wakes, takes the lock again and looks at the
 * queue. Waiting consumes only an error reply at the front, turning it into a return code, so any
 * other message is left for Receive.
 */
#include "kernel/Mailbox.h"

#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/StartupFlags.h"

tMailbox::tMailbox(tWindowHandle window) : window_(window) { MailboxTable.Register(this); }

tMailbox::~tMailbox() {
  MailboxTable.Unregister(this);
  EnterKernelLock();
  queue_.Clear();
  LeaveKernelLock();
}

// The previous alias stays when this mailbox has no valid slot or target is not live.
void tMailbox::Redirect(tMailAddress target) {
  EnterKernelLock();
  if (address_.slot >= 0 && address_.slot < kMailboxSlotCount && MailboxTable.IsLive(target)) {
    alias_ = target;
  }
  LeaveKernelLock();
}

// One hold of the lock spans both table calls, so no thread holding it sees the mailbox between
// two addresses.
void tMailbox::Reset() {
  EnterKernelLock();
  MailboxTable.Unregister(this);
  countdown_ = -1;
  parameters_ = {};
  MailboxTable.Register(this);
  LeaveKernelLock();
}

int tMailbox::Wait(int32_t timeout, tWaitParameters parameters) {
  EnterKernelLock();
  return WaitLocked(timeout, parameters);
}

// Messages still queued win over shutdown, which is answered only for an empty queue.
int tMailbox::ShutdownResultLocked() {
  if (queue_.IsEmpty()) {
    tMessageErrorRef error = tMessageErrorRef::New(static_cast<int16_t>(-1), kMailShutDown);
    if (error) queue_.PushBack(tMessageRef(error));
    LeaveKernelLock();
    return kMailShutDown;
  }
  LeaveKernelLock();
  return kMailOk;
}

int tMailbox::WaitLocked(int32_t timeout, tWaitParameters parameters) {
  if (IsShuttingDown()) return ShutdownResultLocked();
  // With a message already waiting, no countdown is started.
  if (!queue_.IsEmpty()) return TakeErrorReplyLocked();
  parameters_ = parameters;
  if (timeout != -1) countdown_ = timeout;
  if (!(parameters.IsZero() && timeout == -1) && address_.slot >= 0) {
    MailboxTable.AddWaiting(address_.slot);
  }
  // The event is reset before the queue is looked at, and every delivery
  // sets it after queueing, so no delivery between the two is lost.
  for (;;) {
    event_.Reset();
    if (!queue_.IsEmpty()) break;
    // A mailbox taken out of the table (ReleaseAll) is woken without a
    // message and must not block again.
    if (released_) break;
    // Deliveries are made under the kernel lock, so it must be free while this thread blocks.
    LeaveKernelLock();
    event_.Wait();
    EnterKernelLock();
    if (IsShuttingDown()) return ShutdownResultLocked();
  }
  return TakeErrorReplyLocked();
}

int tMailbox::TakeErrorReplyLocked() {
  const tMessageRef& front = queue_.Head();
  const auto* reply = dynamic_cast<const tMessageError*>(front.Get());
  if (reply != nullptr && reply->IsErrorReply()) {
    int code = reply->errorCode;
    tMessageRef error;
    // The code was copied first; the local handle then drops its reference after the lock is left.
    queue_.PopFront(error);
    LeaveKernelLock();
    return code;
  }
  LeaveKernelLock();
  return kMailOk;
}

int tMailbox::Receive(tMessageRef* message) {
  if (IsShuttingDown() || message == nullptr) return kMailNothingToReceive;
  EnterKernelLock();
  queue_.PopFront(*message);
  LeaveKernelLock();
  return *message ? kMailOk : kMailNothingToReceive;
}

tMessageRef tMailbox::PeekFront() {
  tMessageRef front;
  EnterKernelLock();
  queue_.PeekFront(front);
  LeaveKernelLock();
  return front;
}

// Several deliveries may share one wake-up, so the receiver goes by the queue, not by the event.
void tMailbox::DeliverLocked(const tMessageRef& message) {
  queue_.PushBack(message);
  event_.Set();
}
