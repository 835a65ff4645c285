#include "platform/Thread.h"

#include "platform/CrashSignals.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>

static_assert(sizeof(pthread_t) <= sizeof(unsigned long));

namespace platform_detail {
thread_local constinit int32_t ThreadIdCache = 0;

int32_t FetchThreadId() {
  ThreadIdCache = static_cast<int32_t>(syscall(SYS_gettid));
  return ThreadIdCache;
}
}  // namespace platform_detail

bool ThreadHasEnded(int32_t threadId) {
  // Signal 0 only looks the thread up: gone once the kernel has taken it out
  // of the process.
  return syscall(SYS_tgkill, getpid(), threadId, 0) != 0 && errno == ESRCH;
}

void SetCurrentThreadName(const char* name) {
  char shortName[16];
  std::strncpy(shortName, name ? name : "", sizeof(shortName) - 1);
  shortName[sizeof(shortName) - 1] = '\0';
  pthread_setname_np(pthread_self(), shortName);
}

void GetCurrentThreadName(char* out, int size) {
  if (size <= 0) return;
  out[0] = '\0';
  if (pthread_getname_np(pthread_self(), out, static_cast<size_t>(size)) != 0) out[0] = '\0';
}

namespace {
// The threads that took the idle priority, by kernel thread id (0: free).
// Few ever do: the unit has one idle task.
constexpr int kIdleThreadSlots = 16;
std::atomic<int32_t> IdleThreads[kIdleThreadSlots];

void RememberIdleThread(int32_t id) {
  for (std::atomic<int32_t>& slot : IdleThreads) {
    int32_t held = slot.load(std::memory_order_relaxed);
    if (held == id) return;
    // A slot of an ended thread is free again.
    if ((held == 0 || ThreadHasEnded(held)) && slot.compare_exchange_strong(held, id)) return;
  }
}
}  // namespace

void SetCurrentThreadPriority(tThreadPriority priority) {
  if (priority == tThreadPriority::Idle) {
    sched_param param{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0) RememberIdleThread(CurrentThreadId());
    return;
  }
  // Under SCHED_OTHER the nice value of the thread is its priority; raising
  // it fails silently without CAP_SYS_NICE, which is the best effort we want.
  int nice = 0;
  switch (priority) {
    case tThreadPriority::Lowest: nice = 10; break;
    case tThreadPriority::BelowNormal: nice = 5; break;
    case tThreadPriority::AboveNormal: nice = -5; break;
    case tThreadPriority::Highest: nice = -10; break;
    case tThreadPriority::TimeCritical: nice = -15; break;
    default: nice = 0; break;
  }
  if (nice != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(CurrentThreadId()), nice);
}

int32_t RaiseIdleThreadsToNormal() {
  int32_t raised = 0;
  for (std::atomic<int32_t>& slot : IdleThreads) {
    const int32_t id = slot.load(std::memory_order_acquire);
    // An ended thread's id may name another process's thread by now.
    if (id == 0 || ThreadHasEnded(id)) continue;
    sched_param param{};
    if (sched_getscheduler(id) == SCHED_IDLE && sched_setscheduler(id, SCHED_OTHER, &param) == 0) ++raised;
  }
  return raised;
}

namespace {
std::atomic<bool> FailThreadStarts{false};

struct tStartRecord {
  char name[64];
  tThreadPriority priority;
  tThread::tEntry entry;
  void* argument;
};

void* ThreadMain(void* raw) {
  tStartRecord record = *static_cast<tStartRecord*>(raw);
  delete static_cast<tStartRecord*>(raw);
  SetCurrentThreadName(record.name);
  SetCurrentThreadPriority(record.priority);
  PrepareThreadForFatalSignalReport();
  record.entry(record.argument);
  return nullptr;
}
}  // namespace

tThread::~tThread() {
  if (started_) Detach();
}

void FailThreadStartsForTest(bool fail) { FailThreadStarts.store(fail); }

bool tThread::Start(const char* name, tThreadPriority priority, tEntry entry, void* argument) {
  if (started_ || !entry || FailThreadStarts.load()) return false;
  auto* record = new tStartRecord{};
  std::strncpy(record->name, name ? name : "", sizeof(record->name) - 1);
  record->priority = priority;
  record->entry = entry;
  record->argument = argument;
  pthread_t handle{};
  if (pthread_create(&handle, nullptr, ThreadMain, record) != 0) {
    delete record;
    return false;
  }
  handle_ = static_cast<unsigned long>(handle);
  started_ = true;
  return true;
}

void tThread::Join() {
  if (!started_) return;
  pthread_join(static_cast<pthread_t>(handle_), nullptr);
  started_ = false;
}

void tThread::Detach() {
  if (!started_) return;
  pthread_detach(static_cast<pthread_t>(handle_));
  started_ = false;
}
