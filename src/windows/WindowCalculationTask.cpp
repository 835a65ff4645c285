/*
 * Runs slow window computations on a separate task, driven by one event. Clients store or clear
 * objects in the shared job under its lock, and storing one sets the event. Each pass wakes on
 * that event, copies the entries under the lock and hands the copies to the installed hooks after
 * releasing it. An entry whose hook is not installed is skipped.
 */
#include "windows/WindowCalculationTask.h"

#include <atomic>

#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "kernel/UpwardHooks.h"

tWindowCalculation WindowCalculation;

namespace {
std::atomic<tRouteLegTextsHook> RouteLegTexts{nullptr};
std::atomic<tViewItemsHook> ViewItemsOf{nullptr};
const tUpwardHook RouteLegTextsEntry("tWindowCalculation::SetRouteLegTextsHook",
                                     [] { return RouteLegTexts.load() != nullptr; });
const tUpwardHook ViewItemsEntry("tWindowCalculation::SetViewItemsHook",
                                 [] { return ViewItemsOf.load() != nullptr; });
}  // namespace

void tWindowCalculation::SetRouteLegTextsHook(tRouteLegTextsHook hook) { RouteLegTexts = hook; }
void tWindowCalculation::SetViewItemsHook(tViewItemsHook hook) { ViewItemsOf = hook; }

void tWindowCalculation::SetRouteJob(const tRef<tResourceObject>& routeEditor) {
  {
    tLockScope lock(JobLock);
    RouteJob = routeEditor;
  }
  Signal();
}

void tWindowCalculation::ClearRouteJob() {
  tRef<tResourceObject> old;
  {
    tLockScope lock(JobLock);
    // Moved into a handle declared outside the lock's block, so if this was the last reference the
    // destructor runs after the lock is released.
    old = std::move(RouteJob);
  }
}

void tWindowCalculation::SetViewItems(int32_t instance, const tRef<tResourceObject>& view) {
  if (instance < 0 || instance >= kViewCount) return;
  {
    tLockScope lock(JobLock);
    ViewItems[instance] = view;
  }
  Signal();
}

void tWindowCalculation::ClearViewItems(int32_t instance) {
  if (instance < 0 || instance >= kViewCount) return;
  tRef<tResourceObject> old;
  {
    tLockScope lock(JobLock);
    old = std::move(ViewItems[instance]);
  }
}

void tWindowCalculation::RunOnePass() {
  // The event is reset before the entries are copied, so a signal arriving during the computation
  // stays set and causes another pass. Several signals before a wake-up merge into one pass.
  WorkEvent.WaitAndReset();
  if (IsShuttingDown()) return;
  tRef<tResourceObject> route;
  tRef<tResourceObject> views[kViewCount];
  {
    tLockScope lock(JobLock);
    route = RouteJob;
    for (int32_t i = 0; i < kViewCount; ++i) views[i] = ViewItems[i];
  }
  // The last references the client dropped meanwhile go with these copies,
  // outside the lock.
  if (route)
    if (tRouteLegTextsHook hook = RouteLegTexts.load()) hook(*route);
  // The hook is loaded once into a local, so the pointer tested is the one called.
  for (int32_t i = 0; i < kViewCount; ++i)
    if (views[i])
      if (tViewItemsHook hook = ViewItemsOf.load()) hook(*views[i], i);
  ++passes_;
}

void tWindowCalculation::ResetForTest() {
  ClearRouteJob();
  for (int32_t i = 0; i < kViewCount; ++i) ClearViewItems(i);
  // Tested first because waiting on an unsignalled event would block.
  if (WorkEvent.IsSignalled()) WorkEvent.WaitAndReset();
  passes_ = 0;
}

void WindowCalculationTask(void*) {
  // The task table goes on at once: nothing here waits for the other tasks.
  TaskStartedEvent.Set();
  for (;;) {
    if (IsShuttingDown()) StopTaskForShutdown();
    WindowCalculation.RunOnePass();
  }
}
