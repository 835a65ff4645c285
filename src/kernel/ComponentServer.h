#pragma once
// The component server: packages register their mailbox under their package
// id (the component type) with a priority; the highest-priority registration
// is the type's primary component. Subscribers are told by message of new
// registrations and of primary changes.
//
// One global object; every operation is a direct call under the server's own
// lock, and notifications are sent while it is held (server lock, then kernel
// lock). Its task only registers the server and drains its mailbox. Like the
// kernel lock, the server's lock stays live after ShuttingDown (it is taken
// with Acquire/Release): tasks that are still starting register and subscribe
// then, and a holder never waits (notifications are plain sends).

#include <cstdint>

#include "kernel/CriticalSection.h"
#include "kernel/KeyedList.h"
#include "kernel/MailAddress.h"
#include "kernel/Ref.h"

inline constexpr int32_t kComponentTypeCount = 40;
// Every package of the unit registers with this priority.
inline constexpr int16_t kPackagePriority = 128;
inline constexpr int16_t kSubscriberListCapacity = 50;
// Time-out of the notification sends, in sweep steps.
inline constexpr int32_t kNotificationTimeout = 1000;

struct tComponentEntry {
  int16_t priority = 0;
  tMailAddress address;
  tRef<tComponentEntry> next;
  tRef<tComponentEntry> previous;
};

// One type's registrations in descending priority; the head is the primary.
class tComponentList {
public:
  tComponentList() = default;
  ~tComponentList() { Clear(); }
  tComponentList(const tComponentList&) = delete;
  tComponentList& operator=(const tComponentList&) = delete;

  // The handles are taken by value: callers pass the list's own first and
  // last, which the linking changes.
  // In front of the first entry of lower or equal priority (so of equal
  // priorities the newest comes first), else at the end.
  void Insert(const tRef<tComponentEntry>& entry);
  void InsertBefore(tRef<tComponentEntry> position, tRef<tComponentEntry> entry);
  void LinkAfter(tRef<tComponentEntry> position, tRef<tComponentEntry> entry);
  tRef<tComponentEntry> GetHead() const { return first; }
  void Clear();
  // Replaces the list by copies of other's entries.
  void CopyFrom(const tComponentList& other);

  int32_t count = 0;
  tRef<tComponentEntry> first;
  tRef<tComponentEntry> last;
};

class tComponentServer {
public:
  tComponentServer();
  ~tComponentServer();
  tComponentServer(const tComponentServer&) = delete;
  tComponentServer& operator=(const tComponentServer&) = delete;

  // 0, or 1 for a type above 39.
  int RegisterComponent(int32_t type, int16_t priority, tMailAddress address);
  // Primary-component changes; a type with a component answers at once.
  void SubscribeToComponent(int32_t type, tMailAddress subscriber);
  // Every registration; the existing ones are told at once.
  void SubscribeToNewComponents(int32_t type, tMailAddress subscriber);
  // Recorded only; nothing is ever sent to these.
  void Subscribe(int32_t type, tMailAddress subscriber);
  void Unsubscribe(int32_t type, tMailAddress subscriber);   // new-component list
  void Unsubscribe2(int32_t type, tMailAddress subscriber);  // plain list
  void Unsubscribe3(int32_t type, tMailAddress subscriber);  // primary list

  // 0 with the primary's address, or 1 with {-1, 0}.
  int GetPrimaryComponent(int32_t type, tMailAddress* address);
  void GetComponentCount(int32_t type, int32_t* count);
  // 0 with the address of the entry at index (0 = primary), or 1 with {-1, 0}.
  int GetComponentAddress(int32_t type, int32_t index, tMailAddress* address);

  // The primary's address read without the server's lock (the handle copy
  // alone is made under the kernel lock): what a proxy reads at construction.
  tMailAddress PeekPrimaryAddress(int32_t type) const;

  // Forgets every registration and subscription: the state of a new
  // process, for tests that run one after another in one process.
  void ResetForTest();

private:
  static bool TypeInRange(int32_t type) { return type >= 0 && type < kComponentTypeCount; }
  void NotifyLocked(const tKeyedList& subscribers, int32_t type, bool primary, tMailAddress address);

  tComponentList lists_[kComponentTypeCount];
  tCriticalSection lock_{10000, "ComponentServer"};
  tKeyedList newSubscribers_{kSubscriberListCapacity};
  tKeyedList plainSubscribers_{kSubscriberListCapacity};
  tKeyedList primarySubscribers_{kSubscriberListCapacity};
};

extern tComponentServer ComponentServer;

// Entry of the "ComponentServer" task.
void ComponentServerTask(void* argument);
