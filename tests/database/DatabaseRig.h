#pragma once
// The chart database through its real tasks: "Database" and
// "DatabaseDrawing" beside the plotter's "Plotter" and "PlotterDrawing". A
// test inbox stands in for the group manager and the event generator (it
// receives the rescan's notices) and for the plotter's answers to layer
// jobs the test sends itself. A draw hook records every job the drawing
// task draws (and every DrawView) and can hold one kind's job inside its
// view slot's lock until released.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/DatabaseTasks.h"
#include "database/PackageDatabase.h"
#include "events/Messages.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/ComponentServer.h"
#include "kernel/MailboxTable.h"
#include "kernel/MessagingFixture.h"
#include "kernel/Task.h"
#include "platform/Clock.h"
#include "plotter/PlotterRig.h"
#include "plotter/da5/MapDrawJob.h"

namespace database_rig {

inline constexpr int16_t kNoKind = -32768;

// What the drawing saw, and the one kind it holds.
struct tDrawTranscript {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> lines;  // "kind slot" and " aborted" when so
  int16_t held = kNoKind;
  bool holding = false;
  bool released = false;
};
inline tDrawTranscript& Transcript() {
  static tDrawTranscript transcript;
  return transcript;
}

inline void RecordDraw(const tMapDrawJob& job) {
  tDrawTranscript& t = Transcript();
  std::unique_lock<std::mutex> lock(t.mutex);
  t.lines.push_back(std::to_string(job.LayerKind) + " " + std::to_string(job.ViewSlot) +
                    (job.Aborted ? " aborted" : ""));
  if (job.LayerKind != t.held || t.released) return;
  t.holding = true;
  t.changed.notify_all();
  t.changed.wait(lock, [&t] { return t.released; });
  t.holding = false;
}

inline void Hold(int16_t kind) {
  std::lock_guard<std::mutex> lock(Transcript().mutex);
  Transcript().held = kind;
  Transcript().released = false;
}
inline void WaitUntilHolding() {
  tDrawTranscript& t = Transcript();
  std::unique_lock<std::mutex> lock(t.mutex);
  t.changed.wait(lock, [&t] { return t.holding; });
}
inline void Release() {
  {
    std::lock_guard<std::mutex> lock(Transcript().mutex);
    Transcript().released = true;
  }
  Transcript().changed.notify_all();
}
inline std::vector<std::string> Drawn() {
  std::lock_guard<std::mutex> lock(Transcript().mutex);
  return Transcript().lines;
}

// The tasks StartDatabaseTasks started, until StopDatabaseTasks.
inline tTask* RigDatabaseTask = nullptr;
inline tTask* RigDatabaseDrawingTask = nullptr;

// Starts the plotter's and the database's tasks and waits until the
// database registered. They run until StopDatabaseTasks, or to the end of
// the process.
inline void StartDatabaseTasks() {
  plotter_rig::StartPlotterTasks();
  GetDatabase().DrawHookForTest.store(&RecordDraw);
  static char stack[1];
  RigDatabaseTask = new tTask(12, &DatabaseTask, stack, 20240, "Database");
  RigDatabaseDrawingTask = new tTask(6, &DatabaseDrawingTask, stack, 33000, "DatabaseDrawing");
  while (ComponentServer.PeekPrimaryAddress(kDatabasePackageId).IsNone()) std::this_thread::yield();
}

// Stops the database's and the plotter's tasks as the unit's shutdown does,
// then takes the process out of the shutdown: no package registered, and the
// plotter, the database's job queue and the draw transcript as a new
// process has them, so that the next case may start the tasks again. The
// libraries loaded stay until the next rescan.
inline void StopDatabaseTasks() {
  if (RigDatabaseTask == nullptr) return;
  SetShuttingDown();
  plotter_rig::WaitForRigTasksToStop({RigDatabaseTask, RigDatabaseDrawingTask}, "the database's tasks");
  delete RigDatabaseTask;
  delete RigDatabaseDrawingTask;
  RigDatabaseTask = RigDatabaseDrawingTask = nullptr;
  tDatabase& database = GetDatabase();
  database.DrawHookForTest.store(nullptr);
  {
    tLockScope lock(database.DrawingLock);
    database.Jobs.Clear();
    database.QueuedJobs = 0;
  }
  {
    std::lock_guard<std::mutex> lock(Transcript().mutex);
    Transcript().lines.clear();
    Transcript().held = kNoKind;
    Transcript().holding = Transcript().released = false;
  }
  plotter_rig::StopPlotterTasks();
}

// Stops the rig's tasks when a case's scope ends, however the case ends.
struct tStopDatabaseTasksAtEnd {
  tStopDatabaseTasksAtEnd() = default;
  tStopDatabaseTasksAtEnd(const tStopDatabaseTasksAtEnd&) = delete;
  tStopDatabaseTasksAtEnd& operator=(const tStopDatabaseTasksAtEnd&) = delete;
  ~tStopDatabaseTasksAtEnd() { StopDatabaseTasks(); }
};

// Returns once the "Database" task has handled every message sent to it
// before (a rescan ends after its last notice): a certified request is
// answered in turn. Tests settle before they end, so that no rescan still
// runs while the process takes its globals down.
inline void Settle() {
  tOrvanePortInformation information;
  tPackageDatabase().GetOrvanePortInformation(tResourceID(), information);
}

inline tMailAddress DatabaseAddress() { return ComponentServer.PeekPrimaryAddress(kDatabasePackageId); }

// A test inbox that also receives the group manager's and the event
// generator's messages.
inline tMailboxRef NewInbox() {
  tMailboxRef inbox = tMailboxRef::New();
  ComponentServer.RegisterComponent(kGroupManagerPackageId, kPackagePriority, inbox->Address());
  ComponentServer.RegisterComponent(kEventGeneratorPackage, kPackagePriority, inbox->Address());
  return inbox;
}

inline void SendDrawLayer(tMailAddress replyTo, int16_t jobId, int16_t kind, int16_t slot = 1) {
  tRef<tMsgPLDrawLayer> layer = tRef<tMsgPLDrawLayer>::New();
  layer->jobId = jobId;
  layer->layerKind = kind;
  layer->viewSlot = slot;
  layer->replyAddress = replyTo;
  ASSERT_EQ(MailboxTable.Send(DatabaseAddress(), tMessageRef(std::move(layer)), 0), kMailOk);
}

inline void SendAbortLayer(int16_t jobId, int16_t kind) {
  ASSERT_EQ(MailboxTable.Send(DatabaseAddress(), tMessageRef(tRef<tMsgPLAbortLayer>::New(jobId, kind)), 0),
            kMailOk);
}

// The inbox's next message as text: "done job kind flags" for a LayerDone,
// "rescanned" for the group manager's context menu notice, "redraw n" for
// the event generator's redraw event, else "package/number".
inline std::string Describe(const tMessageRef& m) {
  if (m->packageId == kPlotterPackageId && m->number == kMsgPLLayerDone) {
    const auto* done = MessageAs<tMsgPLLayerDone>(m);
    return "done " + std::to_string(done->jobId) + " " + std::to_string(done->layerKind) + " " +
           std::to_string(done->layerFlags);
  }
  if (m->packageId == kGroupManagerPackageId && m->number == kMsgGMSendBuildContextMenuWindowCommand)
    return "rescanned";
  if (m->packageId == kEventGeneratorPackage && m->number == kMsgEGRedrawEvent)
    return "redraw " + std::to_string(MessageAs<tMsgEGRedrawEvent>(m)->event);
  return std::to_string(m->packageId) + "/" + std::to_string(m->number);
}

inline std::string Next(tMailbox& inbox) { return Describe(plotter_rig::Take(inbox)); }

}  // namespace database_rig
