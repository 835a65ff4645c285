#include "plotter/PlotterTasks.h"

#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/PackageTask.h"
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
  tPackageTaskSteps steps;
  steps.PackageId = kPlotterPackageId;
  steps.OwnAddress = [&plotter](tMailAddress address) { plotter.SetOwnAddress(address); };
  steps.BeforeRegistering = [&plotter] { plotter.RegisterOwnLayerKinds(); };
  steps.Handle = [&plotter](const tMessageRef& message) { Dispatch(plotter, message); };
  RunPackageTask(steps);
}
