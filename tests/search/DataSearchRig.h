#pragma once
// The real "DataSearch" task for a test (each test runs in a process of its
// own): started once, and waited for until it is the package's primary
// component, so that every proxy built afterwards posts to it.

#include <thread>

#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "search/DataSearchMessages.h"
#include "search/DataSearchTask.h"

namespace data_search_rig {

inline void StartDataSearchTask() {
  ThreadsStarted = 1;
  AllTasksCreatedEvent.Set();
  const tMailAddress before = ComponentServer.PeekPrimaryAddress(kDataSearchPackage);
  static char stack[1];
  new tTask(6, &DataSearchTask, stack, 45000, "DataSearch");  // tasks live as long as the process
  while (ComponentServer.PeekPrimaryAddress(kDataSearchPackage) == before) std::this_thread::yield();
}

}  // namespace data_search_rig
