#pragma once
// The lock-order check of the test builds.
//
// Every lock of the kernel (critical sections, the package locks built on
// them, the kernel lock, the arena's lock) tells the check, per thread,
// which locks it holds. Taking B while holding A records "A before B" for
// the whole process; the first time a new order closes a cycle (B before A
// was seen, directly or through other locks) the check reports both threads'
// held locks and their call stacks and ends the process, because two
// threads taking those paths can stop each other for good whatever the
// timing. One test taking A then B and another taking B then A find it
// without ever running together.
//
// Orders are kept between lock classes, not lock objects: a lock's class is
// its number when it has one (every window shares 4702, every copy of a
// package's state shares its number), else its name, else the place in the
// sources where it is made. A lock taken again by its holder adds no order;
// neither does a second lock of the class a thread already holds.
//
// Beside the orders seen, the check knows the unit's lock order
// (docs/architecture.md, "Lock order"): taking a lock of that table while
// holding one further down it is reported the first time, even when no
// thread has taken the two the other way yet.
//
// Compiled into the locks only where FW_LOCK_ORDER_CHECK is set (the
// sanitizer and ThreadSanitizer trees); the functions exist in every build
// so that the benchmark can time them. Any thread.

#include <atomic>
#include <cstdint>

#if defined(FW_LOCK_ORDER_CHECK)
inline constexpr bool kLockOrderCheck = true;
#else
inline constexpr bool kLockOrderCheck = false;
#endif

// A lock's class key and the class number the check gave it on first use.
class tLockOrderSite {
public:
  constexpr tLockOrderSite(int32_t id, const char* name, const char* file, uint32_t line) noexcept
      : id_(id), name_(name), file_(file), line_(line) {}
  tLockOrderSite(const tLockOrderSite&) = delete;
  tLockOrderSite& operator=(const tLockOrderSite&) = delete;

  int32_t Id() const { return id_; }
  const char* Name() const { return name_; }
  const char* File() const { return file_; }
  uint32_t Line() const { return line_; }

private:
  friend class tLockOrderGraph;
  int32_t id_;
  const char* name_;
  const char* file_;
  uint32_t line_;
  std::atomic<int16_t> class_{-1};  // -1 until first taken
};

// Called before a thread waits for lock (not when it already holds it):
// checks and records the orders against the locks the thread holds, then
// counts lock as held. Reports an order that closes a cycle.
void LockOrderAcquire(const void* lock, tLockOrderSite& site);
// Called when the thread lets go of lock for good (its last leave), and
// when a lock object ends, in case its thread still held it.
void LockOrderRelease(const void* lock);

// The row of a lock (by number, or by name when it has none) in the unit's
// lock order, outermost 0; -1 for a lock not in it.
int LockOrderRank(int32_t id, const char* name);

struct tLockOrderReport {
  // The lock being taken and the held one it would be taken after.
  int32_t TakenId;
  const char* TakenName;
  int32_t HeldId;
  const char* HeldName;
  // The whole report: both threads' held locks and call stacks.
  const char* Text;
};

// Without a hook a report is written to standard error and the process
// aborts; with one (tests) the hook gets it, the order is not recorded and
// the thread goes on. Each order is reported once. Returns the previous hook.
using tLockOrderReportHook = void (*)(const tLockOrderReport& report);
tLockOrderReportHook SetLockOrderReportHook(tLockOrderReportHook hook);
