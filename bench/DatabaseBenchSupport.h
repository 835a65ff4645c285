// The database's tasks and its card charts as the benchmarks set them up.
#pragma once

#include <thread>

#include "chartlib/NavChartCache.h"
#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/DatabaseTasks.h"
#include "database/OrvanePort.h"
#include "kernel/ComponentServer.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "storage/flash/FlashStore.h"

namespace benchdb {

// Starts the "Database" and "DatabaseDrawing" tasks once a process and waits
// until the database package answers.
inline void StartDatabaseTasks() {
  static const bool started = [] {
    ThreadsStarted = 1;
    static char stack[1];
    new tTask(12, &DatabaseTask, stack, 20240, "Database");  // lives as long as the process
    new tTask(6, &DatabaseDrawingTask, stack, 33000, "DatabaseDrawing");
    AllTasksCreatedEvent.Set();
    while (ComponentServer.PeekPrimaryAddress(kDatabasePackageId).IsNone()) std::this_thread::yield();
    return true;
  }();
  (void)started;
}

// Reads the chart options again over a fresh flash store and chart cache and
// runs the card scan it asks for at once (no 2 s wait, no set-up: the caller
// sets up when it wants).
inline void ReloadCardCharts(tDatabase& database) {
  Orvane::NavChartCache::Instance().ResetForTest();
  GetFlashStore().ResetForTest();
  GetFlashStore().Start();
  database.LoadChartOptions();
  tOrvaneFileScan& scan = OrvaneFileScan();
  scan.Sleep = nullptr;
  scan.SetUp = nullptr;
  if (scan.Pending()) scan.RunOnce();
}

}  // namespace benchdb
