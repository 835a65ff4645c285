/*
 * Keeps one list of registered mail addresses per component type, highest priority first, and
 * notifies mailboxes that subscribed to the type. The head of a list is the type's primary
 * component. RegisterComponent inserts an entry, reports it to the new-component subscribers and,
 * if the head changed, to the primary subscribers. lock_ guards lists and subscribers; a
 * registration also takes the kernel lock inside it while it links the entry, so code holding the
 * kernel lock should not go on to take lock_.
 */
#include "kernel/ComponentServer.h"

#include "kernel/ComponentServerMessages.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"

tComponentServer ComponentServer;

namespace {

void SendNotification(int16_t number, int32_t type, tMailAddress to, tMailAddress address) {
  // A subscriber whose mailbox has gone simply misses the notice.
  if (number == kMsgCPNewComponent) {
    MailboxTable.Send(to, tMessageRef(tMsgCPNewComponentRef::New(type, address)), kNotificationTimeout);
  } else {
    MailboxTable.Send(to, tMessageRef(tMsgCPNewPrimaryComponentRef::New(type, address)),
                      kNotificationTimeout);
  }
}

void RemoveSubscriber(tCriticalSection& lock, tKeyedList& subscribers, int32_t type,
                      tMailAddress subscriber) {
  lock.Acquire();
  subscribers.Remove(type, subscriber);
  lock.Release();
}

}  // namespace

void tComponentList::Insert(const tRef<tComponentEntry>& entry) {
  for (tRef<tComponentEntry> at = first; at; at = at->next) {
    // With <= a newcomer goes in front of entries of equal priority: adding 3 to 5, 3, 3 puts it
    // second, and adding 5 makes it the new head.
    if (at->priority <= entry->priority) {
      InsertBefore(at, entry);
      return;
    }
  }
  LinkAfter(last, entry);
}

void tComponentList::InsertBefore(tRef<tComponentEntry> position, tRef<tComponentEntry> entry) {
  if (!position) {
    LinkAfter(last, entry);
    return;
  }
  entry->next = position;
  entry->previous = position->previous;
  if (position->previous)
    position->previous->next = entry;
  else
    first = entry;
  position->previous = entry;
  ++count;
}

// The handles come by value because callers pass last itself. By reference, last = entry would
// change position too, and position->next = entry would then link the entry to itself.
void tComponentList::LinkAfter(tRef<tComponentEntry> position, tRef<tComponentEntry> entry) {
  if (!position) {
    // In front of everything (an empty list, or no position given).
    entry->previous = nullptr;
    entry->next = first;
    if (first)
      first->previous = entry;
    else
      last = entry;
    first = entry;
    ++count;
    return;
  }
  entry->previous = position;
  entry->next = position->next;
  if (position->next)
    position->next->previous = entry;
  else
    last = entry;
  position->next = entry;
  ++count;
}

void tComponentList::Clear() {
  // From the tail, so no release recurses along the chain.
  while (last) {
    tRef<tComponentEntry> entry = last;
    last = entry->previous;
    entry->previous = nullptr;
    entry->next = nullptr;
  }
  first = nullptr;
  count = 0;
}

// Makes new entries, as the links live in the entry and cannot serve two lists. Appending keeps
// the order, where Insert would turn round entries of equal priority. If an allocation fails, the
// copy ends early with the highest priorities.
void tComponentList::CopyFrom(const tComponentList& other) {
  if (&other == this) return;
  Clear();
  for (tRef<tComponentEntry> at = other.first; at; at = at->next) {
    tRef<tComponentEntry> copy = tRef<tComponentEntry>::New();
    if (!copy) break;
    copy->priority = at->priority;
    copy->address = at->address;
    LinkAfter(last, copy);
  }
}

tComponentServer::tComponentServer() = default;

tComponentServer::~tComponentServer() {
  newSubscribers_.RemoveAll();
  plainSubscribers_.RemoveAll();
  primarySubscribers_.RemoveAll();
  for (tComponentList& list : lists_) list.Clear();
}

void tComponentServer::ResetForTest() {
  lock_.Acquire();
  newSubscribers_.RemoveAll();
  plainSubscribers_.RemoveAll();
  primarySubscribers_.RemoveAll();
  for (tComponentList& list : lists_) list.Clear();
  lock_.Release();
}

void tComponentServer::NotifyLocked(const tKeyedList& subscribers, int32_t type, bool primary,
                                    tMailAddress address) {
  for (int32_t i = 0; i < subscribers.Count(); ++i) {
    const tKeyedEntry* entry = subscribers.At(i);
    if (entry->key != type) continue;
    SendNotification(primary ? kMsgCPNewPrimaryComponent : kMsgCPNewComponent, type, entry->address, address);
  }
}

// Answers 1 only for a type out of range. An address already listed keeps its old priority and
// place, but the new-component subscribers are still notified.
int tComponentServer::RegisterComponent(int32_t type, int16_t priority, tMailAddress address) {
  if (!TypeInRange(type)) return 1;
  lock_.Acquire();
  tComponentList& list = lists_[type];
  // Compared with the head after the insertion: with priorities 5, 3 a new 4 leaves the head
  // alone, while a new 5 replaces it and sends the primary notice.
  const tRef<tComponentEntry> oldHead = list.first;
  bool present = false;
  for (tRef<tComponentEntry> at = list.first; at; at = at->next) {
    if (at->address == address) {
      present = true;
      break;
    }
  }
  if (!present) {
    tRef<tComponentEntry> entry = tRef<tComponentEntry>::New();
    if (entry) {
      entry->priority = priority;
      entry->address = address;
      // PeekPrimaryAddress reads the list's head under the kernel lock
      // alone: the links change under it too.
      tKernelLockScope kernel;
      list.Insert(entry);
    }
  }
  NotifyLocked(newSubscribers_, type, false, address);
  if (list.first != oldHead) {
    NotifyLocked(primarySubscribers_, type, true, list.first ? list.first->address : kNoMailAddress);
  }
  lock_.Release();
  return 0;
}

// Reading the head and adding the subscriber under one hold of lock_ leaves no gap between them
// for a registration to change the head unnoticed.
void tComponentServer::SubscribeToComponent(int32_t type, tMailAddress subscriber) {
  if (!TypeInRange(type)) return;
  lock_.Acquire();
  const tRef<tComponentEntry> head = lists_[type].first;
  // A full list drops the subscription silently.
  primarySubscribers_.Add(type, subscriber);
  lock_.Release();
  if (head) SendNotification(kMsgCPNewPrimaryComponent, type, subscriber, head->address);
}

void tComponentServer::SubscribeToNewComponents(int32_t type, tMailAddress subscriber) {
  if (!TypeInRange(type)) return;
  lock_.Acquire();
  newSubscribers_.Add(type, subscriber);
  // The existing components are sent in list order while lock_ is held, so no registration can
  // change the list or send its own notice in between.
  for (tRef<tComponentEntry> at = lists_[type].first; at; at = at->next) {
    SendNotification(kMsgCPNewComponent, type, subscriber, at->address);
  }
  lock_.Release();
}

void tComponentServer::Subscribe(int32_t type, tMailAddress subscriber) {
  if (!TypeInRange(type)) return;
  lock_.Acquire();
  plainSubscribers_.Add(type, subscriber);
  lock_.Release();
}

// Ends what SubscribeToNewComponents began; Unsubscribe2 belongs to Subscribe and Unsubscribe3 to
// SubscribeToComponent.
void tComponentServer::Unsubscribe(int32_t type, tMailAddress subscriber) {
  RemoveSubscriber(lock_, newSubscribers_, type, subscriber);
}

void tComponentServer::Unsubscribe2(int32_t type, tMailAddress subscriber) {
  RemoveSubscriber(lock_, plainSubscribers_, type, subscriber);
}

void tComponentServer::Unsubscribe3(int32_t type, tMailAddress subscriber) {
  RemoveSubscriber(lock_, primarySubscribers_, type, subscriber);
}

// Returns 0 when the type has a component, else 1 with kNoMailAddress as the output. Test the
// result rather than the address, since a component may register one that is no real mailbox.
int tComponentServer::GetPrimaryComponent(int32_t type, tMailAddress* address) {
  tMailAddress found = kNoMailAddress;
  int result = 1;
  if (TypeInRange(type)) {
    lock_.Acquire();
    // A package reached only by direct calls registers {-1, 0}: it still
    // has a primary component.
    if (lists_[type].first) {
      found = lists_[type].first->address;
      result = 0;
    }
    lock_.Release();
  }
  if (address != nullptr) *address = found;
  return result;
}

void tComponentServer::GetComponentCount(int32_t type, int32_t* count) {
  int32_t n = 0;
  if (TypeInRange(type)) {
    lock_.Acquire();
    n = lists_[type].count;
    lock_.Release();
  }
  if (count != nullptr) *count = n;
}

// Index 0 is the primary component; a negative or too large index answers 1. An index holds only
// until the next registration, as a newcomer in front shifts the later entries by one.
int tComponentServer::GetComponentAddress(int32_t type, int32_t index, tMailAddress* address) {
  tMailAddress found = kNoMailAddress;
  int result = 1;
  if (TypeInRange(type)) {
    lock_.Acquire();
    int32_t position = 0;
    for (tRef<tComponentEntry> at = lists_[type].first; at; at = at->next, ++position) {
      if (position == index) {
        found = at->address;
        result = 0;
        break;
      }
    }
    lock_.Release();
  }
  if (address != nullptr) *address = found;
  return result;
}

// Does without lock_, which a registration keeps while it sends its notices, so this call does not
// wait for them.
tMailAddress tComponentServer::PeekPrimaryAddress(int32_t type) const {
  if (!TypeInRange(type)) return kNoMailAddress;
  // Entries are never removed, so the head read here stays valid; the kernel
  // lock orders the read against the handle assignments of a registration.
  EnterKernelLock();
  const tComponentEntry* head = lists_[type].first.Get();
  const tMailAddress address = head != nullptr ? head->address : kNoMailAddress;
  LeaveKernelLock();
  return address;
}
