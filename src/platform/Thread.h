#pragma once
// Named host threads with the unit's priority levels.
//
// A tThread is owned by the thread that started it; Join may be called once.

#include <cstdint>

enum class tThreadPriority : int8_t {
  Idle,  // runs only when nothing else wants the processor (SCHED_IDLE)
  Lowest,
  BelowNormal,
  Normal,
  AboveNormal,
  Highest,
  TimeCritical,  // the tick thread; best effort without real-time rights
};

namespace platform_detail {
// 0 until the thread first asks for its id.
extern thread_local constinit int32_t ThreadIdCache;
int32_t FetchThreadId();
}  // namespace platform_detail

// Small kernel thread id of the calling thread (never 0 or -1). Cheap: the
// locks ask for it on every enter and leave.
inline int32_t CurrentThreadId() {
  const int32_t id = platform_detail::ThreadIdCache;
  return id != 0 ? id : platform_detail::FetchThreadId();
}

// Whether the thread of this process with that id has ended for good: the
// process's own end no longer waits for it to be given the processor.
bool ThreadHasEnded(int32_t threadId);

// Names the calling thread (the host keeps the first 15 characters).
void SetCurrentThreadName(const char* name);
// The calling thread's name into out (at least 16 bytes), "" when unknown.
void GetCurrentThreadName(char* out, int size);

// Best effort: levels above Normal need rights a user process seldom has and
// then stay at Normal.
void SetCurrentThreadPriority(tThreadPriority priority);

// Gives every thread of the process that took the idle priority the normal
// one back, so that at the shutdown none waits for a turn that a host with
// every core busy may not give it for seconds. Best effort, as raising a
// priority is: without the right to, they stay idle. Answers how many were
// raised.
int32_t RaiseIdleThreadsToNormal();

// Tests: makes every later tThread::Start fail as if the host had refused
// the thread, until called with false.
void FailThreadStartsForTest(bool fail);

class tThread {
public:
  using tEntry = void (*)(void* argument);

  tThread() = default;
  ~tThread();  // detaches a thread that was never joined
  tThread(const tThread&) = delete;
  tThread& operator=(const tThread&) = delete;

  // Starts entry(argument) on a new thread that names itself and takes the
  // priority before entry runs. False when the host refuses the thread.
  bool Start(const char* name, tThreadPriority priority, tEntry entry, void* argument);

  bool Started() const { return started_; }
  // Waits for the thread to end.
  void Join();
  // Lets the thread run on without anyone joining it.
  void Detach();

private:
  unsigned long handle_ = 0;  // pthread_t
  bool started_ = false;
};
