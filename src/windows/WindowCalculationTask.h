#pragma once
// The "WindowCalculation" task: window contents too slow for the group
// manager's task (the distance and bearing texts of the legs of the route
// being edited, the items of the chart views) are computed here whenever a
// client signals that its data changed. There is no mailbox: clients talk
// to the task through the one job object. The computations themselves are
// the clients' own, installed as hooks by their subsystems.
//
// Thread ownership: the route job and the view entries are guarded by the
// job lock (4800); the task copies them under the lock and computes on its
// copies outside it, so a client may replace or clear an entry meanwhile
// (the old object lives until the task drops its copy).

#include <atomic>
#include <cstdint>

#include "kernel/CriticalSection.h"
#include "kernel/Event.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"

// The route editor's leg texts, and a chart view's items (instance 0..3).
using tRouteLegTextsHook = void (*)(tResourceObject& routeEditor);
using tViewItemsHook = void (*)(tResourceObject& view, int32_t instance);

class tWindowCalculation {
public:
  static constexpr int32_t kViewCount = 4;

  tWindowCalculation() = default;
  tWindowCalculation(const tWindowCalculation&) = delete;
  tWindowCalculation& operator=(const tWindowCalculation&) = delete;

  // The route editor makes itself the job once it has a route with a point
  // and clears it when it deactivates; the chart page keeps its view in the
  // entry of its view instance. Setting an entry signals the task.
  void SetRouteJob(const tRef<tResourceObject>& routeEditor);
  void ClearRouteJob();
  void SetViewItems(int32_t instance, const tRef<tResourceObject>& view);
  void ClearViewItems(int32_t instance);
  // Asks for one more pass over every present entry.
  void Signal() { WorkEvent.Set(); }

  // One turn of the task: waits for a signal (resetting it), copies the
  // entries under the job lock and computes them outside it.
  void RunOnePass();
  // Passes made so far (for tests and diagnostics).
  int32_t PassCount() const { return passes_.load(); }
  // For tests: no entries, no pending signal, no passes. No pass may be
  // running.
  void ResetForTest();

  static void SetRouteLegTextsHook(tRouteLegTextsHook hook);
  static void SetViewItemsHook(tViewItemsHook hook);

  tEvent WorkEvent;
  tRef<tResourceObject> RouteJob;
  tRef<tResourceObject> ViewItems[kViewCount];
  tCriticalSection JobLock{4800, "ComponentServer"};

private:
  std::atomic<int32_t> passes_{0};
};

extern tWindowCalculation WindowCalculation;

// Entry of the "WindowCalculation" task (its own thread, no mailbox).
void WindowCalculationTask(void* argument);
