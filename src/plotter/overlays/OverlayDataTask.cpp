#include "plotter/overlays/OverlayDataTask.h"

#include "kernel/StartupFlags.h"
#include "kernel/Task.h"

tOverlayData& OverlayData() {
  static tOverlayData* data = new tOverlayData;  // lives to the end of the process
  return *data;
}

void tOverlayData::Request(const tOverlayDataRequest& request) {
  {
    tLockScope lock(lock_);
    request_ = request;
  }
  WorkEvent.Set();
}

int32_t tOverlayData::RunOnePass() {
  WorkEvent.WaitAndReset();
  if (IsShuttingDown()) return kNothingServed;
  tOverlayDataRequest request;
  {
    tLockScope lock(lock_);
    request = request_;
  }
  const int32_t result =
      request.Load ? LoadDataOverlayFile(request.Name, request.Device)
                   : SaveDataOverlayFile(request.Device, request.Name, request.SaveFlag, request.SetIndex);
  ++served_;
  return result;
}

void tOverlayData::OverlayDataTask(void*) {
  tOverlayData& data = OverlayData();
  // The task table goes on at once: nothing here waits for the other tasks.
  TaskStartedEvent.Set();
  for (;;) {
    if (IsShuttingDown()) StopTaskForShutdown();
    data.RunOnePass();
  }
}
