/*
 * Turns incoming messages into calls on the chart database, which both tasks reach through
 * GetDatabase. Dispatch, the step given to RunPackageTask, sorts by package first: package 4 goes
 * through HandlerOf and its two tables, while plotter, flash and component server messages are
 * matched by number as well. Layer jobs are only queued or aborted here; the drawing runs in the
 * second task.
 */
#include "database/DatabaseTasks.h"

#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "kernel/ComponentServer.h"
#include "kernel/ComponentServerMessages.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/PackageTask.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "platform/Clock.h"
#include "plotter/PlotterMessages.h"
#include "storage/flash/FlashMessages.h"

namespace {

constexpr int32_t kReplyTimeout = 1000;

using tHandler = void (*)(tDatabase& database, const tMessageRef& message);

void OnScanFiles(tDatabase& database, const tMessageRef&) { database.Reload(); }

// A missing feature is still answered, as the result code travels in the reply. Only when no reply
// can be allocated does the handler return without sending anything.
void OnPortInformation(tDatabase& database, const tMessageRef& message) {
  const auto* request = MessageAs<tMsgDBGetOrvanePortInformation>(message);
  tRef<tMsgDBGetOrvanePortInformationReturn> reply = tRef<tMsgDBGetOrvanePortInformationReturn>::New();
  if (!reply) return;
  reply->Result = database.GetOrvanePortInformation(request->Feature, reply->Information);
  MailboxTable.Send(request->replyAddress, tMessageRef(std::move(reply)), kReplyTimeout);
}

// The entries and their count are written straight into the reply, which holds the array by
// handle, so sending it copies no entry.
void OnPointInformation(tDatabase& database, const tMessageRef& message) {
  const auto* request = MessageAs<tMsgDBGetOrvanePointInformation>(message);
  tRef<tMsgDBGetOrvanePointInformationReturn> reply = tRef<tMsgDBGetOrvanePointInformationReturn>::New();
  if (!reply) return;
  reply->Result = database.GetOrvanePointInformation(request->Feature, reply->Entries, reply->Count);
  MailboxTable.Send(request->replyAddress, tMessageRef(std::move(reply)), kReplyTimeout);
}

// Package 4's messages 0..16 and its certified requests 10000..10011.
constexpr tHandler kHandlers[17] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, &OnScanFiles};
// Indexed by the number less kFirstCertifiedNumber: 10008 gives slot 8 and 10009 gives slot 9. The
// ten entries written out leave slots 10 and 11 null.
constexpr tHandler kCertifiedHandlers[12] = {nullptr,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             &OnPortInformation,
                                             &OnPointInformation};

// Null stands for an empty slot as well as for a number outside both tables: 11 finds OnScanFiles,
// 9 an empty slot, and 17 is past the first table and negative after the subtraction.
tHandler HandlerOf(int16_t number) {
  if (number >= 0 && number < int16_t(std::size(kHandlers))) return kHandlers[number];
  const int32_t certified = number - kFirstCertifiedNumber;
  if (certified >= 0 && certified < int32_t(std::size(kCertifiedHandlers)))
    return kCertifiedHandlers[certified];
  return nullptr;
}

// Package and number are both checked before MessageAs names the concrete class, so each branch
// must pair a number with its own message type. A message that no branch or handler takes is
// dropped.
void Dispatch(tDatabase& database, const tMessageRef& message) {
  const int32_t package = message->packageId;
  const int16_t number = message->number;
  if (package == kDatabasePackageId) {
    if (const tHandler handler = HandlerOf(number)) handler(database, message);
  } else if (package == kPlotterPackageId && number == kMsgPLDrawLayer) {
    const auto* layer = MessageAs<tMsgPLDrawLayer>(message);
    database.QueueDrawJob(layer->jobId, layer->layerKind, layer->viewSlot, layer->layerCanvas,
                          layer->baseCanvas, layer->firstCanvas, layer->view, layer->replyAddress,
                          layer->progressive, layer->clearColour);
  } else if (package == kPlotterPackageId && number == kMsgPLAbortLayer) {
    const auto* abort = MessageAs<tMsgPLAbortLayer>(message);
    database.AbortDrawJob(abort->jobId, abort->layerKind);
  } else if (package == kFlashPackageId && number == kMsgFLFlashFilesChanged) {
    // The rescan runs inside this task, so the next message waits until Reload returns.
    database.Reload();
  } else if (package == kComponentServerPackageId && number == kMsgCPNewPrimaryComponent) {
    const auto* component = MessageAs<tMsgCPNewPrimaryComponent>(message);
    database.OnComponentReady(component->type, component->address);
  }
}

}  // namespace

void DatabaseTask(void*) {
  tDatabase& database = GetDatabase();
  // The steps live in this stack frame and must outlast the RunPackageTask call that uses them.
  tPackageTaskSteps steps;
  steps.PackageId = kDatabasePackageId;
  steps.OwnAddress = [&database](tMailAddress address) { database.SetOwnAddress(address); };
  steps.BeforeRegistering = [&database] { database.SubscribeToPackages(); };
  steps.Handle = [&database](const tMessageRef& message) { Dispatch(database, message); };
  RunPackageTask(steps);
}

void DatabaseDrawingTask(void*) { GetDatabase().DrawingTask(); }
