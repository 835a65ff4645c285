#pragma once
// The real "DataSearch" task for a test: started by a case, and waited for
// until it is the package's primary component, so that every proxy built
// afterwards posts to it. Tasks live as long as the process.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define FW_RIG_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FW_RIG_LEAK_CHECK 1
#endif
#endif
#if defined(FW_RIG_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "search/DataSearchMessages.h"
#include "search/DataSearchTask.h"

namespace data_search_rig {

// A task may still answer a case's last request while the program ends:
// the program leaves with the tests' verdict before the globals that task
// reads are destroyed under it.
inline void LeaveBeforeTheGlobalsGo() {
#if defined(FW_RIG_LEAK_CHECK)
  __lsan_do_leak_check();  // the check that leaving this way passes over
#endif
  std::fflush(nullptr);
  std::_Exit(::testing::UnitTest::GetInstance()->Passed() ? 0 : 1);
}

inline void StartDataSearchTask() {
  static const bool registered = std::atexit(&LeaveBeforeTheGlobalsGo) == 0;
  (void)registered;
  ThreadsStarted = 1;
  AllTasksCreatedEvent.Set();
  const tMailAddress before = ComponentServer.PeekPrimaryAddress(kDataSearchPackage);
  static char stack[1];
  new tTask(6, &DataSearchTask, stack, 45000, "DataSearch");  // tasks live as long as the process
  while (ComponentServer.PeekPrimaryAddress(kDataSearchPackage) == before) std::this_thread::yield();
}

}  // namespace data_search_rig
