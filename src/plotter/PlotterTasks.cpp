/*
 * Receives the plotter's messages on a task of its own and hands each to the shared tPlotter
 * object. PlotterTask gives the plotter its mailbox address, signals that it has started, waits
 * until all tasks are created, and only then registers the layer kinds and the component. From
 * there it loops, passing each received message to Dispatch, which sorts by package and then by
 * message number.
 */
#include "plotter/PlotterTasks.h"

#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "platform/Clock.h"
#include "plotter/PlotterMessages.h"
#include "storage/flash/FlashMessages.h"

namespace {

void Dispatch(tPlotter& plotter, const tMessageRef& message) {
  if (message->packageId == kPlotterPackageId) {
    switch (message->number) {
      case kMsgPLDrawLayer: plotter.QueueDrawJob(*MessageAs<tMsgPLDrawLayer>(message)); break;
      case kMsgPLAbortLayer: {
        const auto* abort = MessageAs<tMsgPLAbortLayer>(message);
        plotter.AbortDrawJob(abort->jobId, abort->layerKind);
        break;
      }
      case kMsgPLLayerDone: {
        const auto* done = MessageAs<tMsgPLLayerDone>(message);
        plotter.OnLayerDone(done->jobId, done->layerKind, done->layerFlags);
        break;
      }
      default: break;
    }
  } else if (message->packageId == kFlashPackageId && message->number == kMsgFLFlashFilesChanged) {
    // Nothing of the plotter depends on the files yet; the notice is only
    // taken in turn with the frames.
    tLockScope lock(plotter.Lock());
  }
}

}  // namespace

void PlotterTask(void*) {
  tPlotter& plotter = Plotter();
  // A task that starts while the unit shuts down makes no mailbox.
  tMailboxRef mailbox;
  if (!IsShuttingDown()) mailbox = tMailboxRef::New();
  if (mailbox) plotter.SetOwnAddress(mailbox->Address());
  TaskStartedEvent.Set();
  AllTasksCreatedEvent.Wait();
  if (mailbox) {
    plotter.RegisterOwnLayerKinds();
    ComponentServer.RegisterComponent(kPlotterPackageId, kPackagePriority, mailbox->Address());
  }
  tMessageRef message;
  for (;;) {
    // Without a mailbox, or once shutdown begins, the task idles in 50 ms sleeps; it never
    // returns.
    if (IsShuttingDown() || !mailbox) {
      SleepMilliseconds(50);
      continue;
    }
    if (mailbox->Wait() != 0 || mailbox->Receive(&message) != kMailOk || !message) continue;
    Dispatch(plotter, message);
    // Drops the reference before the next Wait, so a handled message isn't held while the task
    // blocks.
    message.Clear();
  }
}

