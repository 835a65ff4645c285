#pragma once
// A mailbox: the queue of messages of one task, callback package, package
// proxy or window, with the event that wakes its receiver. Reached by its
// tMailAddress through the global tMailboxTable.
//
// Every field is guarded by the kernel lock. Exactly one thread receives from
// a mailbox (its owner); any thread may send to it.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "kernel/RefQueue.h"
#include "platform/ManualResetEvent.h"

// The shell's window that a mailbox belongs to; null for everything else.
using tWindowHandle = void*;

// The record last passed to tMailbox::Wait; kept and cleared, never read.
struct tWaitParameters {
  uint32_t first = 0;
  uint32_t second = 0;
  bool IsZero() const { return first == 0 && second == 0; }
};

class tMailbox {
public:
  // Registers the mailbox; a full table leaves it without an address.
  explicit tMailbox(tWindowHandle window = nullptr);
  ~tMailbox();
  tMailbox(const tMailbox&) = delete;
  tMailbox& operator=(const tMailbox&) = delete;

  // Sends to this mailbox reach target instead, while target stays live.
  void Redirect(tMailAddress target);
  // Re-registers under a new address; every earlier address goes stale.
  void Reset();

  // Blocks until a message waits. 0 (the message stays queued), the code of
  // an error reply taken from the queue (10002 for a time-out), or -1 at
  // shutdown. timeout is in sweep steps, -1 for none.
  int Wait(int32_t timeout = -1, tWaitParameters parameters = {});
  // The same with the kernel lock already held once by the caller; leaves it.
  int WaitLocked(int32_t timeout, tWaitParameters parameters);

  // Takes the oldest message into *message (its previous object released);
  // 10100 when none waits or at shutdown. Never waits.
  int Receive(tMessageRef* message);
  // A counted copy of the oldest message's handle (empty when none).
  tMessageRef PeekFront();

  tMailAddress Address() const { return address_; }
  tMailAddress AliasAddress() const { return alias_; }
  tWindowHandle Window() const { return window_; }
  int32_t QueueCount() const { return queue_.Count(); }
  int32_t Countdown() const { return countdown_; }

private:
  friend class tMailboxTable;

  // Queues a message and wakes the receiver; kernel lock held.
  void DeliverLocked(const tMessageRef& message);
  int ShutdownResultLocked();
  // An error reply at the front is taken out and its code answered, else 0;
  // leaves the kernel lock.
  int TakeErrorReplyLocked();

  tWindowHandle window_ = nullptr;
  tMailAddress address_;
  tMailAddress alias_;
  tRefQueue<tMessage> queue_;
  int32_t countdown_ = -1;  // sweep steps left, -1 when no time-out runs
  tWaitParameters parameters_;
  tManualResetEvent event_;
  bool released_ = false;  // taken out of the table by ReleaseAll
};

using tMailboxRef = tRef<tMailbox>;
