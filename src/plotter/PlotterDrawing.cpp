// The drawing worker of the plotter's own layer kinds.
// LEAST VERSION: every job is answered at once and nothing is drawn, so
// frames finish; the layers themselves grow here.

#include "kernel/MailboxTable.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "kernel/Trace.h"
#include "platform/Clock.h"
#include "plotter/Plotter.h"
#include "plotter/PlotterMessages.h"

bool tPlotter::TakeDrawJob(tDrawJob& job) {
  tLockScope lock(lock_);
  if (jobs_.empty()) return false;
  job = jobs_.front();
  jobs_.pop_front();
  return true;
}

void tPlotter::QueueDrawJob(const tMsgPLDrawLayer& message) {
  {
    tLockScope lock(lock_);
    tDrawJob& job = jobs_.emplace_back();
    job.layerCanvas = message.layerCanvas;
    job.baseCanvas = message.baseCanvas;
    job.viewSlot = message.viewSlot;
    job.view = message.view;
    job.jobId = message.jobId;
    job.layerKind = message.layerKind;
    job.replyAddress = message.replyAddress;
  }
  workerEvent_.Set();
}

void tPlotter::AbortDrawJob(int16_t jobId, int16_t kind) {
  tLockScope lock(lock_);
  for (tDrawJob& job : jobs_)
    if (job.jobId == jobId && job.layerKind == kind) {
      job.aborted = 1;
      return;
    }
}

void tPlotter::CompleteDrawJob(tDrawJob& job) {
  job.layerCanvas = tResourceID();
  job.baseCanvas = tResourceID();
  tRef<tMsgPLLayerDone> done = tRef<tMsgPLLayerDone>::New(job.jobId, job.layerKind, uint8_t(0));
  if (!done || MailboxTable.Send(job.replyAddress, tMessageRef(std::move(done)), 1000) != kMailOk)
    DebugPrint("PlotterDrawing: answer of layer %d not delivered\n", int(job.layerKind));
}

void tPlotter::DrawingTask(void*) {
  // The worker does not wait for the other tasks: jobs come only once the
  // "Plotter" task runs.
  TaskStartedEvent.Set();
  tPlotter& plotter = Plotter();
  for (;;) {
    if (IsShuttingDown()) {
      SleepMilliseconds(50);
      continue;
    }
    plotter.workerEvent_.WaitAndReset();
    tDrawJob job;
    while (plotter.TakeDrawJob(job)) plotter.CompleteDrawJob(job);
  }
}
