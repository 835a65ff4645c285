#pragma once
// Firmware tasks on host threads, and the start-up events they meet on.
//
// A tTask is built by the "Initialization" task from a row of the task table
// and never destroyed; its constructor returns only once the new thread runs,
// so tasks start in table order.

#include <atomic>
#include <cstdint>

#include "kernel/Event.h"
#include "platform/ManualResetEvent.h"
#include "platform/Thread.h"

// A task's (or callback package's) entry. Threaded tasks get a null argument;
// callback packages get the address of their registration record.
using tTaskEntry = void (*)(void* argument);

// Every threaded task sets it once it runs.
extern tEvent TaskStartedEvent;
// Set by the "Initialization" task when every row of the task table has been
// started; threaded tasks wait for it before they register their package.
extern tEvent AllTasksCreatedEvent;
// Set by the "Idle" task on each of its turns while IdleRequested is 1.
extern tEvent IdleEvent;
extern std::atomic<uint8_t> IdleRequested;
// Set by the "Idle" task on each of its turns (every 50 ms while it gets
// processor time); the event generator's tick reads and clears it to tell
// how busy the unit is.
extern std::atomic<uint8_t> IdleFlag;
// Clears the idle flag and answers what it was. A cleared flag lets the
// "Idle" task take its next turn (no sooner than 50 ms after its last):
// while nobody clears it, the task has nothing to tell and sleeps.
uint8_t TakeIdleFlag();
// The "Idle" task's wait after a turn: at least 50 ms, then until the flag
// was taken, an idle turn is asked for (IdleRequested, seen at the latest a
// second later) or a second has passed.
void WaitForNextIdleTurn();

// Names the calling thread for debuggers and the host's tools.
void SetThreadName(const char* name);

// The task threads at shutdown. Once the unit shuts down, every task leaves
// its work: a task whose entry returns has stopped, and a loop that may not
// return (its objects are still reached by others) stops itself here and
// then sleeps until the process ends. The shell waits for every task to
// have stopped before the process ends, so that none is cut off in the
// middle of its work.
[[noreturn]] void StopTaskForShutdown();
// Waits up to ms for every task thread made since the start to have
// stopped. The names of those still running, in the order they were made
// and separated by ", ", go to stillRunning (at most size bytes with the
// terminator); taskCount is the number of task threads.
bool WaitForTasksToStop(uint32_t ms, char* stillRunning, int size, int32_t& taskCount);
// Waits up to ms for the threads of the tasks whose entry returned to be
// gone; answers whether they all are. The process's end waits for them in
// any case, and the thread that ends last takes the process's memory down:
// on a busy host the "Idle" task's thread, at idle priority, would take
// tens of seconds for it.
bool WaitForEndedTaskThreads(uint32_t ms);
// Sleeps ms, less when the unit shuts down meanwhile: for a task's pause
// between polls, which would otherwise keep it from stopping.
void SleepUnlessShuttingDown(uint32_t ms);
// Wakes the "Idle" task's wait and every SleepUnlessShuttingDown, so that
// they see the shutdown at once.
void WakeIdleTaskForShutdown();

class tTask {
public:
  // Firmware priority 0 gives an idle-priority thread, any other a normal
  // one. The stack area and size of the unit are accepted; host threads get
  // the host's default stack. When the host refuses the thread nothing waits
  // and Started() answers false.
  tTask(uint8_t priority, tTaskEntry entry, void* stackArea, int32_t stackSize, const char* name);
  tTask(const tTask&) = delete;
  tTask& operator=(const tTask&) = delete;

  bool Started() const { return started_; }
  // True once the thread has stopped (its entry returned, or it stopped for
  // the shutdown); also when it never started. A thread past the list's room
  // is never known to stop.
  bool Stopped() const;
  const char* Name() const { return name_; }
  uint8_t Priority() const { return priority_; }
  int32_t StackReservation() const { return stackReservation_; }

  // The thread's start parameter.
  struct tStartRecord {
    tTaskEntry entry;
    void* argument;
    tManualResetEvent startEvent;
    const char* name;
    int32_t index;  // in the list of task threads; -1 when not listed
  };

private:
  int32_t stackReservation_;
  tTaskEntry entry_;
  const char* name_;
  uint8_t priority_;
  bool started_ = false;
  tStartRecord record_;
  tThread thread_;
};

// The start routine of every task thread: names the thread, signals the
// creator and runs the entry.
void TaskThreadStart(void* startRecord);
