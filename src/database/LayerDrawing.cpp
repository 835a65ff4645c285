// The database's side of the plotter's layer protocol: a DrawLayer becomes a
// queued job, "DatabaseDrawing" takes the jobs oldest first and draws each
// under its view slot's lock, and every job ends with exactly one LayerDone,
// drawn, aborted or empty. Also DrawView, the synchronous drawing of one
// map object for a page.

#include "chartlib/NavDraw.h"
#include "database/Database.h"
#include "database/OrvaneHelpers.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/MailboxTable.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "kernel/Trace.h"
#include "platform/Clock.h"
#include "plotter/PlotterMessages.h"
#include "plotter/da5/MapDrawJob.h"

namespace {

constexpr int32_t kLayerDoneTimeout = 1000;
constexpr int32_t kOutlineColour = 99;
constexpr uint16_t kFirstOutlinedPartCode = 8;

// The group manager's language for a job; the one not chosen yet draws as
// the first.
int32_t JobLanguage() {
  int32_t language = 0;
  tInterfaceGroupManager().GetLanguage(language);
  return language == kLanguageNotChosen ? 0 : language;
}

// A message that cannot be made or sent is only traced, not tried again, and the caller carries on
// with its own clean-up.
void PostLayerDone(tMailAddress to, int16_t jobNumber, int16_t kind, uint8_t drawn) {
  tRef<tMsgPLLayerDone> done = tRef<tMsgPLLayerDone>::New(jobNumber, kind, drawn);
  if (!done || MailboxTable.Send(to, tMessageRef(std::move(done)), kLayerDoneTimeout) != kMailOk)
    DebugPrint("DatabaseDrawing: answer of layer %d not delivered\n", int(kind));
}

// Gives an empty handle when memory runs out. Callers store it unchecked, so code that uses
// job.Graphics directly tests it first, as DrawWorldSegment does.
tRef<tPackageGraphics> StreamFor(const tResourceID& canvas) {
  tRef<tPackageGraphics> graphics = tRef<tPackageGraphics>::New();
  if (graphics) graphics->SetTarget(canvas);
  return graphics;
}

}  // namespace

// --- the queue ("Database" task)

void tDatabase::QueueDrawJob(int16_t jobNumber, int16_t kind, int16_t viewSlot, const tResourceID& canvas,
                             const tResourceID&, const tResourceID& third, const tViewport& viewport,
                             tMailAddress replyAddress, uint8_t flag, int32_t value) {
  tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
  if (!job) {
    // The layer is still owed its answer.
    DebugPrint("Database: no room for the job of layer %d\n", int(kind));
    PostLayerDone(replyAddress, jobNumber, kind, 0);
    return;
  }
  job->LayerJobNumber = jobNumber;
  job->LayerKind = kind;
  job->ViewSlot = viewSlot;
  job->PerspectiveFlag = viewport.perspective;
  job->JobState = kJobFromLayerRequest;
  job->Canvas = canvas;
  job->ExtraResource = third;
  job->Viewport = viewport;
  job->ReplyAddress = replyAddress;
  job->FrameFlag = flag;
  job->FrameValue = value;
  // The push, the event and the count share one hold of the lock. The drawing task needs the same
  // lock to take the job, so its decrement of QueuedJobs cannot come before this increment.
  tLockScope lock(DrawingLock);
  Jobs.Push(job);
  JobWaiting.Set();
  ++QueuedJobs;
}

void tDatabase::AbortDrawJob(int16_t jobNumber, int16_t kind) {
  tLockScope lock(DrawingLock);
  // Only jobs still in the queue are reached, and just the first match is marked. It stays queued,
  // because the drawing task must still take it to answer it and lower the count.
  for (tRef<tMapDrawJob> job = Jobs.Next({}); job; job = Jobs.Next(job))
    if (job->LayerJobNumber == jobNumber && job->LayerKind == kind) {
      job->Aborted = 1;
      return;
    }
}

void tDatabase::AbortAllDrawJobs() {
  tLockScope lock(DrawingLock);
  for (tRef<tMapDrawJob> job = Jobs.Next({}); job; job = Jobs.Next(job)) job->Aborted = 1;
}

bool tDatabase::TakeJob(tRef<tMapDrawJob>& job) {
  tLockScope lock(DrawingLock);
  return Jobs.Pop(job);
}

// --- the drawing task ("DatabaseDrawing")

void tDatabase::DrawingTask() {
  TaskStartedEvent.Set();
  tRef<tMapDrawJob> job;
  for (;;) {
    if (IsShuttingDown()) StopTaskForShutdown();
    // One event may stand for several pushes, hence the inner loop until the queue is empty. A
    // push during that loop sets the event again, which at worst costs a wake-up with nothing to
    // take.
    JobWaiting.WaitAndReset();
    if (IsShuttingDown()) StopTaskForShutdown();
    while (TakeJob(job)) {
      job->Graphics = StreamFor(job->Canvas);
      // Read when the job is taken, not when it was queued, so a language change in between still
      // counts.
      job->Language = JobLanguage();
      // A bad slot skips the lock and the drawing, but not the answer below.
      if (IsViewSlot(job->ViewSlot)) {
        // Lock order: the slot's lock first, then DrawingLock, which the feature outlines take
        // while this one is held. Taking them the other way round elsewhere could deadlock.
        tLockScope slot(ViewSlotLocks[job->ViewSlot]);
        if (const tDrawHook hook = DrawHookForTest.load()) hook(*job);
        DrawLayer(*job);
      }
      CompleteDrawJob(*job);
      job.Clear();
    }
  }
}

void tDatabase::DrawLayer(tMapDrawJob& job) {
  switch (job.LayerKind) {
    case kViewPreparationLayer:
      job.PrepareView();
      Labels[job.ViewSlot].Clear();
      // Raised last, so whoever sees the flag finds the view prepared and the old labels gone.
      ViewFlags[job.ViewSlot].ViewPrepared.store(1);
      break;
    case kOrvaneLayerMode3: DrawOrvaneMaps(job, 3); break;
    case kOrvaneLayerMode4: DrawOrvaneMaps(job, 4); break;
    case kOrvaneLayerMode1: DrawOrvaneMaps(job, 1); break;
    case kLibraryOutlineLayer1:
    case kLibraryOutlineLayer2: DrawLibraryOutlines(job); break;
    // Listed so that they do not fall into the default's draw passes; CompleteDrawJob still
    // answers them.
    case kEmptyLayer1:
    case kEmptyLayer2: break;
    case kFeatureOutlineLayer: DrawOrvaneFeatureOutlines(job); break;
    default:
      HighlightSelectedFeatures(job);
      job.DrawPasses();
      break;
  }
}

void tDatabase::CompleteDrawJob(tMapDrawJob& job) {
  tLockScope lock(DrawingLock);
  // The stream and the canvas are let go before the answer is sent, so the job no longer holds
  // them when the plotter hears of it.
  job.Graphics.Clear();
  job.Canvas = tResourceID();
  uint8_t drawn = 0;
  if (IsViewSlot(job.ViewSlot)) {
    // The byte comes from the slot's flags, not from what this job drew: 1 only with
    // ZoomedPastDetail set and OptionalSectionListed clear. An aborted job is answered by the same
    // rule, a bad slot with 0.
    const tViewFlags& flags = ViewFlags[job.ViewSlot];
    drawn = flags.ZoomedPastDetail.load() && !flags.OptionalSectionListed.load() ? 1 : 0;
  }
  PostLayerDone(job.ReplyAddress, job.LayerJobNumber, job.LayerKind, drawn);
  --QueuedJobs;
}

// --- single map objects (the page's thread)

int32_t tDatabase::DrawView(int16_t viewSlot, const tResourceID& canvas, tScreenPoint offset,
                            const tViewport& viewport, const tResourceID& object, int32_t extra) {
  if (!IsViewSlot(viewSlot)) return 1;
  tLockScope slot(ViewSlotLocks[viewSlot]);
  // This job lives on the stack and never enters the queue, so it is not counted, cannot be
  // aborted through the queue and gets no LayerDone. The slot's lock keeps it apart from queued
  // layers.
  tMapDrawJob job;
  job.ViewSlot = viewSlot;
  job.Viewport = viewport;
  job.Canvas = canvas;
  job.Graphics = StreamFor(canvas);
  job.Language = JobLanguage();
  if (const tDrawHook hook = DrawHookForTest.load()) hook(job);
  job.DrawMapObject(object, offset, extra);
  return 0;
}

// --- the outlines of found Orvane features (layer 901)

void tDatabase::DrawWorldSegment(tMapDrawJob& job, const tMercatorPoint& from, const tMercatorPoint& to) {
  if (!job.Graphics) return;
  bool visible[2] = {false, false};
  tScreenPoint pieces[2][2];
  // Clipping can leave two pieces where the world wraps round; each has its own visible flag and
  // pair of end points.
  job.Viewport.ClipWorldSegmentWrapped(from, to, visible[0], pieces[0], visible[1], pieces[1]);
  for (int32_t i = 0; i < 2; ++i)
    if (visible[i])
      job.Graphics->DrawLine(pieces[i][0].x, pieces[i][0].y, pieces[i][1].x, pieces[i][1].y, 0, true);
}

void tDatabase::DrawOrvaneFeatureOutlines(tMapDrawJob& job) {
  if (!IsViewSlot(job.ViewSlot) || job.Aborted || ViewFlags[job.ViewSlot].OrvaneInUse.load()) return;
  {
    tLockScope lock(DrawingLock);
    if (!OrvaneDraw) return;
  }
  // From here the claim must be given back with kOrvaneFree on every way out, including the one
  // without a draw object.
  if (!RequestOrvaneState(kOrvaneOutlinesOrSetUp, 0, 1)) return;
  Orvane::NavDraw* draw = nullptr;
  {
    tLockScope lock(DrawingLock);
    // Read again because the pointer may have changed between the first look and the claim.
    draw = OrvaneDraw;  // the claim keeps it from here on
  }
  if (!draw) {
    RequestOrvaneState(kOrvaneFree, 0, 1);
    return;
  }
  if (job.Graphics) job.Graphics->SetColour(0, kOutlineColour);
  auto outline = [&](const Orvane::NavExtent& e) {
    // The first corner is repeated as the fifth, so four segments close the box.
    const tMercatorPoint corners[5] = {OrvaneToMercator2({e.X1, e.Y2}), OrvaneToMercator2({e.X1, e.Y1}),
                                       OrvaneToMercator2({e.X2, e.Y1}), OrvaneToMercator2({e.X2, e.Y2}),
                                       OrvaneToMercator2({e.X1, e.Y2})};
    for (int32_t i = 0; i < 4; ++i) DrawWorldSegment(job, corners[i], corners[i + 1]);
  };
  const int32_t found = draw->QueryFeatures();
  for (int32_t n = 0; n < found; ++n) {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    if (draw->GetFoundExtent(n, top, left, bottom, right))
      outline(Orvane::NavExtent{left, bottom, right, top});
    // The result serves as the number of parts to walk, whatever the method's name suggests.
    const int32_t parts = draw->GetFoundKind(n);
    for (int32_t m = 0; m < parts; ++m) {
      const Orvane::NavCellDescriptor* part = draw->GetFoundAttribute(n, m);
      // A missing part is passed over; code 7 gets no outline, code 8 does.
      if (part && part->Slot >= kFirstOutlinedPartCode)
        outline(Orvane::NavExtent{part->X0, part->Y0, part->X1, part->Y1});
    }
  }
  RequestOrvaneState(kOrvaneFree, 0, 1);
}
