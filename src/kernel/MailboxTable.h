#pragma once
// The global table of 100 mailbox slots. The generation stored with each
// registration makes an address stale once its mailbox leaves, so a late
// message is refused instead of reaching whichever mailbox took the slot.
//
// Guarded by the kernel lock; usable from static initialisation on.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Message.h"

class tMailbox;
using tWindowHandle = void*;

inline constexpr int16_t kMailboxSlotCount = 100;

class tMailboxTable {
public:
  constexpr tMailboxTable() = default;
  tMailboxTable(const tMailboxTable&) = delete;
  tMailboxTable& operator=(const tMailboxTable&) = delete;

  // 0, or 1 when every slot is taken (the mailbox then has no address).
  int Register(tMailbox* mailbox);
  void Unregister(tMailbox* mailbox);
  // Messages waiting in the mailbox the address reaches, alias followed.
  int16_t QueueLength(tMailAddress address);
  // The waiting list of running countdowns; the caller holds the kernel lock.
  void AddWaiting(int16_t slot);
  void StopWaiting(int16_t slot);
  // Empties the table and wakes every receiver.
  void ReleaseAll();
  // Wakes every mailbox's waiter; once the unit shuts down each wait then
  // returns with the shutdown result.
  void WakeAllForShutdown();
  // The messages in use and their peak, as the system-information page
  // shows them: this kernel counts neither and answers 1 and 0.
  int GetUsed() const { return 1; }
  int GetPeak() const { return 0; }

  // Delivers message to the mailbox destination reaches (the handle is
  // released in every case). A certified request then waits, outside the
  // kernel lock, until its reply is queued in its reply mailbox; its caller
  // must not hold the kernel lock (the wait leaves it once only). There is no
  // time-out unless something calls SweepTimeouts: a peer that has gone is
  // refused at once by its address's generation. timeout is in sweep steps,
  // -1 for none.
  int Send(const tMailAddress& destination, tMessageRef message, int32_t timeout = -1);

  // One step of every running time-out countdown; an expired wait receives a
  // time-out reply (10002).
  void SweepTimeouts();

  // Inspection.
  tMailAddress LastDestination() const { return lastDestination_; }
  int16_t NextFreeSlot() const { return nextFree_; }
  int16_t GenerationCounter() const { return generation_; }
  int16_t WaitingCount() const { return waitingCount_; }
  tMailbox* MailboxAt(int16_t slot) const;
  int16_t GenerationAt(int16_t slot) const;

  // True when the address's slot holds a mailbox registered under its
  // generation. Kernel lock held.
  bool IsLive(tMailAddress address) const;

private:
  struct tSlot {
    tMailbox* mailbox = nullptr;
    int16_t generation = 0;  // -1 after the slot was cleared
  };

  int16_t nextFree_ = 0;
  tSlot slots_[kMailboxSlotCount]{};
  int16_t waitingCount_ = 0;
  int16_t waiting_[kMailboxSlotCount]{};
  int16_t generation_ = 0;
  int32_t activeSends_ = 0;
  tMailAddress lastDestination_;
};

extern tMailboxTable MailboxTable;

// The shell wakes a window's loop when its mailbox receives a message; the
// hook is called under the kernel lock and must not block.
using tWindowPostHook = void (*)(tWindowHandle window);
void SetWindowPostHook(tWindowPostHook hook);
