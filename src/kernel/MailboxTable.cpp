/*
 * Keeps a fixed table of mailboxes and carries messages between them by address. Register pairs a
 * free slot with a running generation number. Send refuses an address whose pair no longer
 * matches, follows the slot's alias once and queues the message in the mailbox it finds; a
 * certified Send then waits on its reply mailbox. Running time-outs sit in a list of slots that
 * SweepTimeouts counts down, and a delivery takes the receiver off that list. Registration,
 * sending, sweeping and release enter the kernel lock themselves, while AddWaiting, StopWaiting
 * and IsLive expect it to be held.
 */
#include "kernel/MailboxTable.h"

#include <atomic>

#include "kernel/KernelLock.h"
#include "kernel/Mailbox.h"
#include "kernel/UpwardHooks.h"

// Initialised at compile time, so a mailbox built during static initialisation can register before
// the dynamic initialisers of this file have run.
constinit tMailboxTable MailboxTable;

namespace {

std::atomic<tWindowPostHook> WindowPostHook{nullptr};
const tUpwardHook WindowPostHookEntry("SetWindowPostHook", [] { return WindowPostHook.load() != nullptr; });

bool SlotInRange(int16_t slot) { return slot >= 0 && slot < kMailboxSlotCount; }

// Time-out replies stop being queued to a mailbox that nobody empties.
constexpr int32_t kTimeoutReplyQueueLimit = 500;

void PostToWindow(tWindowHandle window) {
  if (window == nullptr) return;
  // The acquire load pairs with the release store in SetWindowPostHook, so whatever was written
  // before the hook was set is visible to it.
  if (tWindowPostHook hook = WindowPostHook.load(std::memory_order_acquire)) hook(window);
}

}  // namespace

void SetWindowPostHook(tWindowPostHook hook) { WindowPostHook.store(hook, std::memory_order_release); }

bool tMailboxTable::IsLive(tMailAddress address) const {
  return SlotInRange(address.slot) && slots_[address.slot].mailbox != nullptr &&
         slots_[address.slot].generation == address.generation;
}

tMailbox* tMailboxTable::MailboxAt(int16_t slot) const {
  return SlotInRange(slot) ? slots_[slot].mailbox : nullptr;
}

int16_t tMailboxTable::GenerationAt(int16_t slot) const {
  return SlotInRange(slot) ? slots_[slot].generation : -1;
}

int tMailboxTable::Register(tMailbox* mailbox) {
  EnterKernelLock();
  if (nextFree_ == -1) {
    // No address at all: nothing can reach this mailbox, and its
    // unregistration clears no other mailbox's slot.
    mailbox->address_ = kNoMailAddress;
    mailbox->alias_ = kNoMailAddress;
    LeaveKernelLock();
    return 1;
  }
  const int16_t s = nextFree_;
  const int16_t g = generation_;
  slots_[s].mailbox = mailbox;
  slots_[s].generation = g;
  mailbox->address_ = tMailAddress(s, g);
  mailbox->released_ = false;
  mailbox->alias_ = mailbox->address_;
  nextFree_ = -1;
  // The search starts after the slot just taken and wraps round: after slot 99 it tries 0. If no
  // slot is free, nextFree_ stays -1 and the next Register fails.
  for (int16_t i = static_cast<int16_t>((s + 1) % kMailboxSlotCount); i != s;
       i = static_cast<int16_t>((i + 1) % kMailboxSlotCount)) {
    if (slots_[i].mailbox == nullptr) {
      nextFree_ = i;
      break;
    }
  }
  // The unsigned addition makes the counter wrap, so 32767 is followed by -32768.
  generation_ = static_cast<int16_t>(static_cast<uint16_t>(generation_) + 1u);
  LeaveKernelLock();
  return 0;
}

void tMailboxTable::Unregister(tMailbox* mailbox) {
  EnterKernelLock();
  const tMailAddress own = mailbox->address_;
  // After ReleaseAll the slot may be empty or belong to another mailbox; then nothing matches and
  // the table is left as it is.
  if (SlotInRange(own.slot) && slots_[own.slot].mailbox == mailbox &&
      slots_[own.slot].generation == own.generation) {
    // This must come before the slot is cleared, because StopWaiting reaches the mailbox's
    // countdown through the slot.
    StopWaiting(own.slot);
    slots_[own.slot].mailbox = nullptr;
    slots_[own.slot].generation = -1;
    // A value other than -1 already names a free slot and is kept.
    if (nextFree_ == -1) nextFree_ = own.slot;
  }
  LeaveKernelLock();
}

int16_t tMailboxTable::QueueLength(tMailAddress address) {
  int16_t length = 0;
  EnterKernelLock();
  if (tMailbox* mailbox = MailboxAt(address.slot)) {
    if (tMailbox* target = MailboxAt(mailbox->alias_.slot)) {
      const int32_t count = target->queue_.Count();
      length = static_cast<int16_t>(count > INT16_MAX ? INT16_MAX : count);
    }
  }
  LeaveKernelLock();
  return length;
}

void tMailboxTable::AddWaiting(int16_t slot) {
  if (!SlotInRange(slot)) return;
  for (int16_t i = 0; i < waitingCount_; ++i) {
    if (waiting_[i] == slot) return;  // a slot is listed at most once
  }
  // The entries are distinct slots in 0..99, so the 100 places cannot run out.
  waiting_[waitingCount_++] = slot;
}

void tMailboxTable::StopWaiting(int16_t slot) {
  if (!SlotInRange(slot)) return;
  if (tMailbox* mailbox = slots_[slot].mailbox) {
    mailbox->countdown_ = -1;
    mailbox->parameters_ = {};
  }
  for (int16_t i = 0; i < waitingCount_; ++i) {
    if (waiting_[i] == slot) {
      for (int16_t k = i; k + 1 < waitingCount_; ++k) waiting_[k] = waiting_[k + 1];
      --waitingCount_;
      return;
    }
  }
}

void tMailboxTable::WakeAllForShutdown() {
  EnterKernelLock();
  for (int16_t s = 0; s < kMailboxSlotCount; ++s)
    if (tMailbox* mailbox = slots_[s].mailbox) mailbox->event_.Set();
  LeaveKernelLock();
}

void tMailboxTable::ReleaseAll() {
  EnterKernelLock();
  for (int16_t s = 0; s < kMailboxSlotCount; ++s) {
    tMailbox* mailbox = slots_[s].mailbox;
    if (mailbox == nullptr) continue;
    StopWaiting(s);
    slots_[s].mailbox = nullptr;
    slots_[s].generation = -1;
    mailbox->released_ = true;
    mailbox->event_.Set();
  }
  nextFree_ = 0;
  generation_ = 0;
  waitingCount_ = 0;
  LeaveKernelLock();
}

int tMailboxTable::Send(const tMailAddress& destination, tMessageRef message, int32_t timeout) {
  EnterKernelLock();
  ++activeSends_;
  int result = kMailNoDestination;
  tMailAddress reply = kNoMailAddress;
  const bool certified = message && message->IsCertified();
  if (certified) {
    reply = static_cast<const tCertifiedMessage*>(message.Get())->replyAddress;
    if (!IsLive(reply)) {
      --activeSends_;
      LeaveKernelLock();
      return kMailNoReplyAddress;
    }
  }
  lastDestination_ = destination;
  const int16_t d = destination.slot;
  // A stale generation leaves kMailNoDestination in result. The alias carries a generation of its
  // own, so IsLive tests the address again once it has been followed.
  if (message && SlotInRange(d) && slots_[d].generation == destination.generation) {
    tMailAddress deliverTo = destination;
    if (slots_[d].mailbox != nullptr) deliverTo = slots_[d].mailbox->alias_;
    if (IsLive(deliverTo)) {
      tMailbox* receiver = slots_[deliverTo.slot].mailbox;
      // Ends the receiver's countdown, so a later sweep adds no time-out reply to a wait that
      // already has its message.
      StopWaiting(deliverTo.slot);
      // A message sent to slot 5 whose alias is slot 8 is queued in 8 but keeps 5 here.
      message->targetSlot = d;
      receiver->DeliverLocked(message);
      PostToWindow(receiver->window_);
      result = kMailOk;
    }
  }
  --activeSends_;
  // A count still above zero means this call runs inside another Send; it then returns kMailOk
  // without waiting.
  if (activeSends_ == 0 && result == kMailOk && certified) {
    // Still live: the kernel lock has been held since the check above.
    tMailbox* replyBox = slots_[reply.slot].mailbox;
    // This path has no LeaveKernelLock of its own, since the wait gives up the lock.
    result = replyBox->WaitLocked(timeout, {});
    message.Clear();
    return result;
  }
  LeaveKernelLock();
  message.Clear();
  return result;
}

void tMailboxTable::SweepTimeouts() {
  EnterKernelLock();
  int16_t i = 0;
  while (i < waitingCount_) {
    const int16_t slot = waiting_[i];
    tMailbox* mailbox = slots_[slot].mailbox;
    if (mailbox == nullptr || mailbox->countdown_ == -1) {
      ++i;
      continue;
    }
    // A countdown of 3 expires in the third sweep; the two before only lower it.
    if (--mailbox->countdown_ != 0) {
      ++i;
      continue;
    }
    StopWaiting(slot);  // removes entry i; the next entry moves into place i
    if (mailbox->queue_.Count() < kTimeoutReplyQueueLimit) {
      tMessageErrorRef error = tMessageErrorRef::New(static_cast<int16_t>(0), kMailTimedOut);
      if (error) {
        mailbox->DeliverLocked(tMessageRef(std::move(error)));
        PostToWindow(mailbox->window_);
      }
    }
  }
  LeaveKernelLock();
}
